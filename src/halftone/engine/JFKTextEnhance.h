// Text enhancement in the halving mode: after binarisation, where a pure
// black source pixel stands beside a pure white one within a pixel pair,
// the pair's output dot is taken off every plane and set in the black
// plane as the middle dot (code 2), so black text keeps a crisp edge.
#ifndef QZ_HALFTONE_JFKTEXTENHANCE_H
#define QZ_HALFTONE_JFKTEXTENHANCE_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKClrMgr;

// The values the pass reads from the halftone controller and the colour
// manager.
struct JFKTextEnhanceParam {
  uint32_t colorCvtMode;     // 1 = three-component LUT conversion
  uint32_t textEnhanceMode;  // 0 = off; 3 = the edge rewrite
  uint32_t inkElementSize;   // bytes per ink quantity
  uint32_t pixelStep;        // samples from one source pixel to the next
  uint32_t bytesPerSample;   // 1, or 2 (little-endian, high byte read)
  int32_t blackPlane;        // halftone plane of black, -1 = none
  uint32_t halftoneNum;      // planes per line in the output rows
};

// The plane of ink code 0, else of ink code 12 (-1 when neither is output).
int32_t JFKGetTextEnhanceBlackPlane(const JFKClrMgr* clr);

// 1 when the scale halves (0x20001), the output dot code is 34, 2 or 66 and
// the output colour count is 1, 4 or 5; else 0 (also for a null argument).
uint32_t IsTextEdge07Condition(const _JFK_HALFTONE_INFO* ht, const JFKClrMgr* clr);

// The gate: does nothing (0) unless the conversion is mode 1 with text
// enhancement on, 1-byte ink quantities and a black plane; then runs
// JFKTextEnhanceColor.
uint32_t JFKTextEnhanceByValues(const JFKTextEnhanceParam* p, const uint8_t* const* in,
                                uint8_t* const* out, int32_t width, int32_t start, int32_t lines);

// The pass over source pixel pairs x, x + 1 (x = start, start + 2, ... while
// x + 1 < start + width) of each line. `in` holds three component pointers
// per line (line 0's, then line 1's), each at source pixel 0; `out` holds
// line l's halftone plane i at l * halftoneNum + i, packed 2 bits per dot
// with the first dot in bits 7-6. 0 when done; 1 at the first edge in a mode
// other than 3, or for a null pointer or values out of range.
uint32_t JFKTextEnhanceColor(const JFKTextEnhanceParam* p, const uint8_t* const* in,
                             uint8_t* const* out, int32_t width, int32_t start, int32_t lines);

#endif
