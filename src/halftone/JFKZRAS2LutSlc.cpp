// LUT slice: typed access to the LUT of one intent.
#include "halftone/JFKZRAS2LutSlc.h"

#include "halftone/JFKColorCvtLut.h"

namespace {

// Either colour type, 3 or 4, gives the LUT. A GRYX slice (17) gives null, so the table getters
// and the dither setter refuse it.
JFKColorCvtLut* ColorLut(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr) return nullptr;
  if (slc->type != kJFKLutSlcType3D && slc->type != kJFKLutSlcType4D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

}  // namespace

// A 4D slice gives null here even though it holds the same LUT type.
JFKColorCvtLut* JFKGetZRAS2Lut3DColor(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcType3D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

JFKColorCvtLut* JFKGetZRAS2Lut4DColor(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcType4D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

JFKZRAS2LutGRYXData* JFKGetZRAS2LutGRYX(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcTypeGRYX) return nullptr;
  return static_cast<JFKZRAS2LutGRYXData*>(slc->lut);
}

uint32_t* JFKGetZRAS2LutDbgDecTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->decTable;
}

uint32_t* JFKGetZRAS2LutDbgEncTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->encTable;
}

uint32_t* JFKGetZRAS2LutGridPosTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->srcGridIndex;
}

uint32_t JFKSetZRAS2LUTSlcPatternDitherUpperValue(JFKZRAS2LutSlc* slc, uint32_t value,
                                                  int32_t order) {
  JFKColorCvtLut* lut = ColorLut(slc);
  // Writes nothing and returns 0 for a missing colour LUT or an order outside 0..11. It returns 1
  // once the value is stored.
  if (lut == nullptr || order < 0 || order >= 12) return 0;
  lut->patternDitherUpper[order] = value;
  return 1;
}
