// The host-side halftoning data set: per intent the LUT slice, the SML,
// dither and UBEC data managers, and the user colour table. Built once per
// job; colour conversion and binarisation read it through the getters.
#ifndef QZ_HALFTONE_JFKZRAS2DATA_H
#define QZ_HALFTONE_JFKZRAS2DATA_H

#include <cstdint>

#include "jfk_engine.h"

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

// The intent's SML data manager of set 0 or 1, dither data manager and UBEC
// data manager; null for a null set, an intent or set other than 0 or 1, or
// an empty slot.
JFKZRAS2SmlDataMgr* JFKGetSmlDataMgr(const JFKZRAS2Data* set, uint32_t intent, uint32_t smlSet);
JFKZRAS2DthDataMgr* JFKGetDthDataMgr(const JFKZRAS2Data* set, uint32_t intent);
JFKZRAS2UBECDataMgr* JFKGetUBECDataMgr(const JFKZRAS2Data* set, uint32_t intent);

constexpr uint32_t kJFKZRAS2DataErrDutyNotBlock = 6151;
constexpr uint32_t kJFKZRAS2DataErrDutyFactor = 6152;
// SML factors are in 1/1024; a word above this is no SML factor.
constexpr uint32_t kJFKZRAS2SmlDutyMax = 4096;

// Which duty factor the set applies. The two 12-word blocks (one per
// intent, null = none) are per-colour SML factors when every word is at
// most 4096: then *applySml is set and 0 returned. Otherwise they carry a
// duty-factor block for the LUT instead, so the option record's LUT block
// must check valid under the mode text: 6151 when it is not a block, 6152
// when its factor is out of range (both recorded); 0 with *applySml clear
// when it is valid.
uint32_t JFKChooseZRAS2DutyFactor(const uint32_t* const smlDuty[2], const _JFK_OPTION_INFO* option,
                                  const char* mode, bool* applySml);

#endif
