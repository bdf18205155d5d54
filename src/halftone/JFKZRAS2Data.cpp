// Host-side halftoning data set: the LUT getters.
#include "halftone/JFKZRAS2Data.h"

#include "halftone/JFKZRAS2LutSlc.h"

namespace {

// Null for a null set or an intent above 1. The typed getters then return null for a null slice.
const JFKZRAS2LutSlc* Slice(const JFKZRAS2Data* set, uint32_t intent) {
  if (set == nullptr || intent > 1) return nullptr;
  return set->lutSlc[intent];
}

}  // namespace

JFKColorCvtLut* JFKGetLut3DData(const JFKZRAS2Data* set, uint32_t intent) {
  return JFKGetZRAS2Lut3DColor(Slice(set, intent));
}

JFKColorCvtLut* JFKGetLut4DData(const JFKZRAS2Data* set, uint32_t intent) {
  return JFKGetZRAS2Lut4DColor(Slice(set, intent));
}

JFKZRAS2LutGRYXData* JFKGetLutGRYXData(const JFKZRAS2Data* set, uint32_t intent) {
  return JFKGetZRAS2LutGRYX(Slice(set, intent));
}

// The set's user colour table, or null for a null set.
uint32_t* JFKGetLutUserData(const JFKZRAS2Data* set) {
  return set == nullptr ? nullptr : set->userLut;
}
