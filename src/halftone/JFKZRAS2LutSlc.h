// LUT slice: the typed wrapper of one intent's LUT in the host-side data set.
#ifndef QZ_HALFTONE_JFKZRAS2LUTSLC_H
#define QZ_HALFTONE_JFKZRAS2LUTSLC_H

#include <cstdint>

struct JFKColorCvtLut;
struct JFKZRAS2LutGRYXData;

constexpr uint32_t kJFKLutSlcType3D = 3;
constexpr uint32_t kJFKLutSlcType4D = 4;
constexpr uint32_t kJFKLutSlcTypeGRYX = 17;

struct JFKZRAS2LutSlc {
  void* lut;      // JFKColorCvtLut (types 3, 4) or JFKZRAS2LutGRYXData (17)
  uint32_t type;
};
static_assert(sizeof(JFKZRAS2LutSlc) == 16);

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
// 0 for a null slice, type 17 or an order outside 0..11.
uint32_t JFKSetZRAS2LUTSlcPatternDitherUpperValue(JFKZRAS2LutSlc* slc, uint32_t value,
                                                  int32_t order);

#endif
