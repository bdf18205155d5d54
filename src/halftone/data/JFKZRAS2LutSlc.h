// LUT slice: the typed wrapper of one intent's LUT in the host-side data set.
#ifndef QZ_HALFTONE_JFKZRAS2LUTSLC_H
#define QZ_HALFTONE_JFKZRAS2LUTSLC_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKAdditionalLut;
struct JFKClrMgr;
struct JFKColorCvtLut;
struct JFKLutResParser;
struct JFKMemMgr;
struct JFKZRAS2LutGRYXData;

constexpr uint32_t kJFKLutSlcType3D = 3;
constexpr uint32_t kJFKLutSlcType4D = 4;
constexpr uint32_t kJFKLutSlcTypeGRYX = 17;

struct JFKZRAS2LutSlc {
  void* lut;      // JFKColorCvtLut (types 3, 4) or JFKZRAS2LutGRYXData (17)
  uint32_t type;
  uint32_t shared = 0;  // 1: the LUT is another set's, read here and never changed or freed
};
static_assert(sizeof(JFKZRAS2LutSlc) == 16);

constexpr uint32_t kJFKLutSlcErrNull = 6201;
constexpr uint32_t kJFKLutSlcErrType = 6202;

// The LUT slice of one intent: types 3 and 4 a colour LUT onto targetGrid
// nodes per axis, 17 the monochrome-photo LUT; any other type gives null.
// option holds the option record's first sixteen words (colour adjustment
// 0-6, monochrome-photo parameters 7-15); duty is the 48-byte duty-factor
// block; clearMode the intent's clear-ink mode. The grid-info type is
// accepted for the callers' argument list and not used.
JFKZRAS2LutSlc* JFKCreateZRAS2LutSlc(const JFKLutResParser* parser, uint32_t type,
                                     int32_t targetGrid, uint32_t gridInfoType,
                                     const _JFK_HALFTONE_INFO* ht, const int32_t* option,
                                     const uint8_t* duty, int32_t clearMode,
                                     const JFKClrMgr* clr, JFKMemMgr* mem);
// A type-3 slice whose LUT holds only the double-gamma tables; only for
// colour-convert modes 1, 2 and 5.
JFKZRAS2LutSlc* JFKCreateZRAS2LutSlcOnlyDbg(const JFKLutResParser* parser, uint32_t ccMode,
                                            const _JFK_HALFTONE_INFO* ht, JFKMemMgr* mem);
// A slice of another set that reads the colour LUT of `from` (type 3 or 4)
// instead of building its own: null for a null or GRYX slice or no memory.
// The LUT stays the owner's: it must outlive this slice, which never writes
// it, so instances halftoning side by side can read it at once.
JFKZRAS2LutSlc* JFKShareZRAS2LutSlc(const JFKZRAS2LutSlc* from, JFKMemMgr* mem);
// 6201 null slice, 6202 unknown type, else frees the LUT (unless shared) and
// the slice.
uint32_t JFKDeleteZRAS2LutSlc(JFKZRAS2LutSlc* slc, JFKMemMgr* mem);
// Stores a duty-scaled copy of the host's additional LUT in a colour LUT:
// 0, or 1 for a null, GRYX or shared slice or a refused copy.
uint32_t JFK8SetZRAS2LutSlcCopyAdditionalLUT(JFKZRAS2LutSlc* slc, const JFKAdditionalLut* add,
                                             int32_t entryCount, const uint8_t* duty,
                                             const char* mode, const JFKClrMgr* clr,
                                             JFKMemMgr* mem);

// The slice's LUT when it has the getter's type; null for a null slice or
// another type.
JFKColorCvtLut* JFKGetZRAS2Lut3DColor(const JFKZRAS2LutSlc* slc);
JFKColorCvtLut* JFKGetZRAS2Lut4DColor(const JFKZRAS2LutSlc* slc);
JFKZRAS2LutGRYXData* JFKGetZRAS2LutGRYX(const JFKZRAS2LutSlc* slc);
// Tables of a colour LUT (type 3 or 4); null for a null slice or type 17.
uint32_t* JFKGetZRAS2LutDbgDecTable(const JFKZRAS2LutSlc* slc);
uint32_t* JFKGetZRAS2LutDbgEncTable(const JFKZRAS2LutSlc* slc);
uint32_t* JFKGetZRAS2LutGridPosTable(const JFKZRAS2LutSlc* slc);
// Stores the pattern-dither upper value of a LUT colour order (0..11): 1, or
// 0 for a null slice, type 17 or an order outside 0..11. A shared slice
// stores nothing: 1 when its owner stored the same value, else 0.
uint32_t JFKSetZRAS2LUTSlcPatternDitherUpperValue(JFKZRAS2LutSlc* slc, uint32_t value,
                                                  int32_t order);

#endif
