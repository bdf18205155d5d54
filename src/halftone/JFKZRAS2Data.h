// The host-side halftoning data set: per intent the LUT slice, the SML,
// dither and UBEC data managers, and the user colour table. Built once per
// job; colour conversion and binarisation read it through the getters.
#ifndef QZ_HALFTONE_JFKZRAS2DATA_H
#define QZ_HALFTONE_JFKZRAS2DATA_H

#include <cstdint>

struct JFKZRAS2LutSlc;
struct JFKZRAS2SmlDataMgr;
struct JFKZRAS2DthDataMgr;
struct JFKZRAS2UBECDataMgr;
struct JFKColorCvtLut;
struct JFKZRAS2LutGRYXData;

// Eleven pointers in this order; the slots of an absent intent are null.
struct JFKZRAS2Data {
  JFKZRAS2LutSlc* lutSlc[2];
  JFKZRAS2SmlDataMgr* smlDataMgr[2];   // set 0 of intent 0 and 1
  JFKZRAS2SmlDataMgr* smlDataMgr2[2];  // set 1 (lines printed by two heads)
  JFKZRAS2DthDataMgr* dthDataMgr[2];
  JFKZRAS2UBECDataMgr* ubecDataMgr[2];
  uint32_t* userLut;                   // 256 packed entries, or null
};
static_assert(sizeof(JFKZRAS2Data) == 11 * sizeof(void*));

// The LUT of the intent's slice when the slice has that type; null for a null
// set, an intent other than 0 or 1, no slice or another type.
JFKColorCvtLut* JFKGetLut3DData(const JFKZRAS2Data* set, uint32_t intent);
JFKColorCvtLut* JFKGetLut4DData(const JFKZRAS2Data* set, uint32_t intent);
JFKZRAS2LutGRYXData* JFKGetLutGRYXData(const JFKZRAS2Data* set, uint32_t intent);
// The user colour table, null for a null set or none.
uint32_t* JFKGetLutUserData(const JFKZRAS2Data* set);

#endif
