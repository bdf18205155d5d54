// The colour LUT of one intent class, built at job start from the LUT
// resource: read in the clear-ink mode's read mode, adjusted (colour
// settings, duty factor), given its double-gamma tables and rebuilt onto the
// kernels' fixed grid.
#ifndef QZ_HALFTONE_JFKZRAS2LUTCOLORDATA_H
#define QZ_HALFTONE_JFKZRAS2LUTCOLORDATA_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKColorCvtLut;
struct JFKLutResParser;
struct JFKMemMgr;

// Build failures recorded in the engine's error record.
enum : uint32_t {
  kJFKLutBuildErrInkNum = 6351,       // "clut" ink count differs from the LUT colour count
  kJFKLutBuildErrInkCode = 6352,
  kJFKLutBuildErrDimension = 6353,
  kJFKLutBuildErrGridNum = 6354,      // grid count outside 2..32
  kJFKLutBuildErrGamma = 6355,        // "gama" missing or outside 50..300
  kJFKLutBuildErrMonoInkNum = 6356,
  kJFKLutBuildErrMonoInkCode = 6357,
  kJFKLutBuildErrMonoDimension = 6358,
  kJFKLutBuildErrMonoGridNum = 6359,
  kJFKLutBuildErrGrayInkNum = 6360,
  kJFKLutBuildErrGrayInkCode = 6361,
  kJFKLutBuildErrGrayDimension = 6362,
  kJFKLutBuildErrGrayGridNum = 6363,
  kJFKLutBuildErrGrayMaxValue = 6364,  // also a gray value outside 0..255
  kJFKLutBuildErrGrayGamma = 6365,
  kJFKLutBuildErrType = 6366,          // LUT dimension differs from the requested type
  kJFKLutBuildErrDblGamma0 = 6367,
  kJFKLutBuildErrDblGamma255 = 6368,   // also a double-gamma pair that makes unsound tables
  kJFKLutErrDeleteNull = 6301,
};

// Which inks of the resource LUT a clear-ink mode (1..5) reads, and whether
// the clear ink is removed at the paper-white corner; clearOrder is the LUT
// colour order of ink code 10 (-1: every mode reads every ink).
struct JFKLutReadMode {
  int32_t mode;       // 0 every ink, 1 all but ink k, 2 only ink k
  int32_t k;
  int32_t clearFlag;
};
JFKLutReadMode JFKGetLutReadMode(int32_t clearMode, int32_t clearOrder);

// Colour LUT of type 3 or 4 onto targetGrid nodes per axis (64 or 32 for
// three components, 32 for four); the mono LUT (ink set 0) as a
// three-component LUT on its diagonal. adjust holds the seven colour
// adjustment words, duty the 48-byte duty-factor block (or anything else:
// inactive). Null on failure, with the cause recorded where it has a code.
JFKColorCvtLut* JFKCreateZRAS2LutColorData(const JFKLutResParser* parser, uint32_t type,
                                           int32_t targetGrid, const _JFK_HALFTONE_INFO* ht,
                                           const int32_t* adjust, const uint8_t* duty,
                                           int32_t clearMode, const JFKClrMgr* clr,
                                           JFKMemMgr* mem);
// A LUT holding only the double-gamma tables: colour gammas for a colour
// ink set, mono gammas for ink set 0.
JFKColorCvtLut* JFKCreateZRAS2LutColorDataOnlyDbg(const JFKLutResParser* parser,
                                                  const _JFK_HALFTONE_INFO* ht, JFKMemMgr* mem);
// 6301 for null; else frees the grid data, then the object (the other
// blocks go with the memory manager) and returns the free result.
uint32_t JFKDeleteZRAS2LutColorData(JFKColorCvtLut* lut, JFKMemMgr* mem);

#endif
