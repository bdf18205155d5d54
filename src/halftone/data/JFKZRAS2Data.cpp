// Host-side halftoning data set: the getters and the duty-factor choice.
#include "halftone/data/JFKZRAS2Data.h"

#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/resources/JFKClrMgr.h"

namespace {

// Bounds the intent once for the three LUT getters below; a null set or an intent above 1 gives
// null instead of indexing lutSlc.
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

uint32_t* JFKGetLutUserData(const JFKZRAS2Data* set) {
  return set == nullptr ? nullptr : set->userLut;
}

// Set 0 reads smlDataMgr and set 1 reads smlDataMgr2; both are indexed by intent after the bound
// checks.
JFKZRAS2SmlDataMgr* JFKGetSmlDataMgr(const JFKZRAS2Data* set, uint32_t intent, uint32_t smlSet) {
  if (set == nullptr || intent > 1 || smlSet > 1) return nullptr;
  return smlSet == 0 ? set->smlDataMgr[intent] : set->smlDataMgr2[intent];
}

JFKZRAS2DthDataMgr* JFKGetDthDataMgr(const JFKZRAS2Data* set, uint32_t intent) {
  if (set == nullptr || intent > 1) return nullptr;
  return set->dthDataMgr[intent];
}

JFKZRAS2UBECDataMgr* JFKGetUBECDataMgr(const JFKZRAS2Data* set, uint32_t intent) {
  if (set == nullptr || intent > 1) return nullptr;
  return set->ubecDataMgr[intent];
}

uint32_t JFKChooseZRAS2DutyFactor(const uint32_t* const smlDuty[2], const _JFK_OPTION_INFO* option,
                                  const char* mode, bool* applySml) {
  // smlFactors starts true, so a null smlDuty or two null blocks choose SML factors and return 0
  // without checking the option's LUT block; any word above 4096 in either block flips the choice.
  bool smlFactors = true;
  for (int i = 0; i < 2; ++i) {
    if (smlDuty == nullptr || smlDuty[i] == nullptr) continue;
    for (int c = 0; c < 12; ++c)
      if (smlDuty[i][c] > kJFKZRAS2SmlDutyMax) smlFactors = false;
  }
  *applySml = smlFactors;
  if (smlFactors) return 0;
  const uint32_t check =
      JFKCheckDutyFactorParam(option == nullptr ? nullptr : option->aucDutyFactor, mode);
  if (check == 0) return 0;
  // A check result of 1 means the option's block is not a duty-factor block; any other nonzero
  // result counts as an out-of-range factor.
  const uint32_t code = check == 1 ? kJFKZRAS2DataErrDutyNotBlock : kJFKZRAS2DataErrDutyFactor;
  JFKSetErrorInfo(code);
  return code;
}

uint32_t JFKCheckZRAS2MultiDuty(const uint32_t* const smlDuty[2], const _JFK_OPTION_INFO* option,
                                const JFKClrMgr* clr, uint32_t notBlock, uint32_t badFactor, bool* apply) {
  const uint32_t colours = JFKGetOutputColorNum(clr);
  *apply = smlDuty != nullptr && colours >= 1 && colours <= 12;
  // Stops at the first block that fails, so both blocks must exist and pass for *apply to stay
  // set; one null block sends the choice to the option's LUT block.
  for (int i = 0; i < 2 && *apply; ++i)
    *apply = smlDuty[i] != nullptr && JFK8CheckZRAS2SmlMDFParam(smlDuty[i]) == 0;
  if (*apply) return 0;
  // Checks under the fixed kJFKDutyFactorMode text, not a caller's mode text.
  const uint32_t check = JFKCheckDutyFactorParam(option == nullptr ? nullptr : option->aucDutyFactor,
                                                 kJFKDutyFactorMode);
  if (check == 0) return 0;
  const uint32_t code = check == 1 ? notBlock : badFactor;
  JFKSetErrorInfo(code);
  return code;
}
