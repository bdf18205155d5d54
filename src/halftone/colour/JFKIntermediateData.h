// The halftone intermediate data: the per-instance buffer into which colour
// conversion writes one band (two lines) of ink quantities and intent bytes,
// and from which binarisation reads them. The kernels reach it only through
// the getters below, once per band and plane.
#ifndef QZ_HALFTONE_JFKINTERMEDIATEDATA_H
#define QZ_HALFTONE_JFKINTERMEDIATEDATA_H

#include <cstddef>
#include <cstdint>

struct JFKMemMgr;

constexpr int kJFKIntermMaxInks = 12;

struct JFKIntermediateData {
  int32_t colorNum;         // ink planes N, 1..12
  uint32_t pixelsPerLine;   // W = (width + 8) & ~7: at least one spare column
  uint32_t elementSize;     // 1 (8-bit ink quantities) or 2 (16-bit)
  uint8_t* inkBuf;          // N planes x 2 lines x W elements, then the intent lines
  uint8_t* intentBuf;       // 2 lines x W bytes, null without an intent plane
  uint32_t reductionMethod; // 0 plain mean, 1 mean in the linear domain
  uint32_t writtenStart;    // written columns [start, end) of the band
  uint32_t writtenEnd;
  uint32_t vExpansion;      // 1: line 1 is line 0 (only line 0 is stored)
  uint32_t valid[kJFKIntermMaxInks][2];  // plane line may be written
  uint32_t directInkOff[kJFKIntermMaxInks];
  int32_t clearPos;         // LUT order of the under-white clear ink, -1 none
};

// New block from the memory manager, or null: count outside 1..12, width <= 0,
// element size other than 1 or 2, intent flag >= 2, a clear position outside
// -1..count-1 (the under-white kernels index the inks with it), a buffer that
// would not fit 32 bits, or no memory. offFlags holds count flags (null: all
// 0). Every plane line of planes 0..count-1 starts valid. Both blocks go
// with the memory manager.
JFKIntermediateData* JFKCreateIntermediateData(int32_t colorNum, int32_t width,
                                               uint32_t elementSize, uint32_t intentPresent,
                                               const uint32_t* offFlags, int32_t clearPos,
                                               JFKMemMgr* mem);

// 0, or 1 for a null block or a value of 2 or more.
uint32_t JFKSetReductionMethod(JFKIntermediateData* data, uint32_t method);
uint32_t JFKGetReductionMethod(const JFKIntermediateData* data);  // 0 for null
uint32_t JFKSetVExpansion(JFKIntermediateData* data, uint32_t flag);
// Marks plane line (c, l) valid when pointer l x N + c of planes is non-null;
// with one line, line 1 of every plane becomes invalid. 0, or 1 for a null
// argument or a line count other than 1 or 2.
uint32_t JFKSetValidInput(JFKIntermediateData* data, const void* const* planes, uint32_t lines);

// Records [start, end) as the written columns: 0, or 1 (area unchanged) for a
// null block, start > end, start < 0 or end > W.
uint32_t JFKSetWritingArea(JFKIntermediateData* data, int32_t start, int32_t end);
// 0 with the start column and the width end - start; 1 for a null pointer.
uint32_t JFKGetWrittenArea(const JFKIntermediateData* data, uint32_t* start, uint32_t* width);

// Address of the ink line of plane c and line l (line 0 under V-expansion);
// null for a null block, c outside 0..N-1, l > 1, another element size, or a
// plane line that is not valid.
uint8_t* JFKGetInkQuantityBuf(JFKIntermediateData* data, int32_t c, uint32_t l);
uint16_t* JFKGetInkQuantityBuf16(JFKIntermediateData* data, int32_t c, uint32_t l);
// Intent line l (line 0 under V-expansion); null for a null block, l > 1 or no
// intent plane.
uint8_t* JFKGetIntentBuf(JFKIntermediateData* data, uint32_t l);

int32_t JFKGetIntermClearPos(const JFKIntermediateData* data);         // 0 for null
int32_t JFKGet1Color1LinePixelSize(const JFKIntermediateData* data);   // W, 0 for null
int32_t JFKGetInkNum(const JFKIntermediateData* data);                 // N, 0 for null
uint32_t JFKGetInkElementSize(const JFKIntermediateData* data);        // 0xFFFFFFFF for null
// Direct-ink-off flag of plane c; 0 for a null block or c outside 0..N-1.
uint32_t JFKGetInkDirectInkOffFlag(const JFKIntermediateData* data, int32_t c);

#endif
