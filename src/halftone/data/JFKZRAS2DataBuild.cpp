// Host-side halftoning data set: the once-per-job build from the read
// controller's parsers, in the order LUT slices, SML data managers, dither
// data managers, UBEC data managers, pattern-dither upper values.
#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2LutUserData.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/data/JFKZRAS2UBECData.h"

namespace {

// Takes one of three paths: full colour LUT slices when a LUT is needed, double-gamma-only slices
// when only UBEC is needed, or none at all (true with every slot null).
bool BuildLuts(JFKZRAS2Data* set, const JFKResReadController* ctrl, uint32_t intents,
               const JFKZRAS2DataNeeds& n, const _JFK_HALFTONE_INFO* ht,
               const _JFK_OPTION_INFO* option, const JFKClrMgr* clr, JFKMemMgr* mem,
               const JFKZRAS2Data* lutsFrom) {
  if (n.needLut != 0) {
    // The adjustment block is the option record's first sixteen words.
    const auto* adjust = reinterpret_cast<const int32_t*>(option);
    for (uint32_t i = 0; i < intents; ++i) {
      const JFKLutResParser* p = JFKGetLutParser(ctrl, i);
      if (p == nullptr) continue;
      // A slice is shared only from a source of the same type that is not itself shared, and only
      // for 3D and 4D types, so sharing never chains past one level; every other case builds the
      // slice anew.
      const JFKZRAS2LutSlc* from = lutsFrom != nullptr ? lutsFrom->lutSlc[i] : nullptr;
      if (from != nullptr && from->type == n.lutType && from->shared == 0 &&
          (n.lutType == kJFKLutSlcType3D || n.lutType == kJFKLutSlcType4D)) {
        set->lutSlc[i] = JFKShareZRAS2LutSlc(from, mem);
      } else {
        set->lutSlc[i] = JFKCreateZRAS2LutSlc(p, n.lutType, n.lutGridNum, n.lutGridInfoType, ht,
                                              adjust, option->aucDutyFactor, n.clearMode[i], clr,
                                              mem);
      }
      // An intent without a LUT parser leaves its slot null, but a present parser whose slice
      // fails aborts the whole build.
      if (set->lutSlc[i] == nullptr) return false;
    }
    if (set->lutSlc[0] == nullptr) return false;
    // The user colour table is built with intent 0's clear-ink mode whatever the intent count.
    if (option->pucUserColor != nullptr) {
      set->userLut = JFKCreateZRAS2LutUserData(option->pucUserColor, n.clearMode[0], clr, mem);
      if (set->userLut == nullptr) return false;
    }
    return true;
  }
  if (n.needUbec != 0) {
    // UBEC reads only the double-gamma tables of the LUT.
    for (uint32_t i = 0; i < intents; ++i) {
      const JFKLutResParser* p = JFKGetLutParser(ctrl, i);
      if (p == nullptr) continue;
      set->lutSlc[i] = JFKCreateZRAS2LutSlcOnlyDbg(p, n.colorCvtMode, ht, mem);
      if (set->lutSlc[i] == nullptr) return false;
    }
    return set->lutSlc[0] != nullptr;
  }
  return true;
}

// Builds set 0 for every intent, then set 1. A manager that comes back null with err 0 counts as
// absent and is skipped; a nonzero err aborts.
bool BuildSml(JFKZRAS2Data* set, const JFKResReadController* ctrl, uint32_t intents,
              const JFKZRAS2DataNeeds& n, bool applyDuty, const uint32_t* const smlDuty[2],
              const _JFK_HALFTONE_INFO* ht, const _JFK_OPTION_INFO* option,
              const _JFK_CALLBACK_FUNC* cb, const JFKClrMgr* clr, JFKMemMgr* mem) {
  for (uint32_t smlSet = 0; smlSet < 2; ++smlSet) {
    JFKZRAS2SmlDataMgr** slots = smlSet == 0 ? set->smlDataMgr : set->smlDataMgr2;
    for (uint32_t i = 0; i < intents; ++i) {
      uint32_t err = 0;
      slots[i] = JFKCreateZRAS2SmlDataMgr(ctrl, i, smlSet, n.smlGradNum, n.needLut, ht,
                                          option->pucCalibTable, option->pucPrinterId, cb, clr,
                                          mem, &err);
      if (err != 0) return false;
      if (slots[i] == nullptr) continue;
      // Each intent's manager takes the factor block of the same index, and only when the duty
      // choice selected SML factors.
      if (applyDuty && smlDuty != nullptr && smlDuty[i] != nullptr &&
          JFKExecMultyDutyFactor(slots[i], smlDuty[i]) != 0)
        return false;
    }
    // A second SML is optional; the main one of intent 0 is not.
    if (smlSet == 0 && slots[0] == nullptr) return false;
  }
  return true;
}

// When dither is needed every intent must get a manager, but only intent 0's areas are checked for
// data and offsets below.
bool BuildDither(JFKZRAS2Data* set, const JFKResReadController* ctrl, uint32_t intents,
                 const JFKZRAS2DataNeeds& n, const JFKClrMgr* clr, JFKMemMgr* mem) {
  if (n.needDth == 0) return true;
  for (uint32_t i = 0; i < intents; ++i) {
    set->dthDataMgr[i] = JFKCreateZRAS2DthDataMgr(ctrl, i, n.dthOrder, n.dthThreshAddition,
                                                  n.dthDataBytes, n.dthUpdatePixel,
                                                  n.ubecBlockKind, n.dthDataType, clr, mem);
    if (set->dthDataMgr[i] == nullptr) return false;
  }
  // Binarisation reads intent 0's areas without checking them.
  const JFKZRAS2DthDataMgr* m = set->dthDataMgr[0];
  for (int32_t a = 0; a < m->areaNum; ++a)
    if (m->data[a] == nullptr || m->off[a] == nullptr) return false;
  return true;
}

// Intents with dither areas get UBEC data; intent 0's must exist and hold
// data for each of its areas.
bool BuildUbec(JFKZRAS2Data* set, uint32_t intents, const JFKZRAS2DataNeeds& n, const JFKClrMgr* clr,
               JFKMemMgr* mem) {
  if (n.needUbec == 0) return true;
  for (uint32_t i = 0; i < intents; ++i) {
    // JFKGetZRAS2DthAreaNum returns -1 for a null manager, so intent 1 is skipped both without a
    // dither manager and with zero areas; intent 0 is always built.
    if (i > 0 && JFKGetZRAS2DthAreaNum(set->dthDataMgr[i]) < 1) continue;
    set->ubecDataMgr[i] = JFKCreateZRAS2UBECDataMgr(set->lutSlc[i], set->smlDataMgr[i], set->dthDataMgr[i],
                                                    n.ubecEncodeStep, n.ubecSmlCalib, n.ubecTableType, clr, mem);
    if (set->ubecDataMgr[i] == nullptr) return false;
  }
  // Intent 0's manager is non-null here because the loop never skips intent 0 and a null result
  // has already returned false.
  const JFKZRAS2UBECDataMgr* m = set->ubecDataMgr[0];
  for (int32_t a = 0; a < m->areaNum; ++a)
    if (m->data[a] == nullptr) return false;
  return true;
}

// Only 3D and 4D LUTs take upper values. The halftone index k maps to an output order for the SML
// query, while the slice is addressed by the LUT order of k's colour code, so the two orders may
// differ.
bool StorePatternDitherUpper(JFKZRAS2Data* set, uint32_t intents, const JFKZRAS2DataNeeds& n,
                             const JFKClrMgr* clr, JFKMemMgr* mem) {
  if (n.needLut == 0 || (n.lutType != kJFKLutSlcType3D && n.lutType != kJFKLutSlcType4D))
    return true;
  const uint32_t colours = JFKGetHalftoneColorNum(clr);
  for (uint32_t i = 0; i < intents; ++i) {
    if (set->lutSlc[i] == nullptr) continue;
    // At most 12 halftone colours per intent, the width of patternDitherLevel's rows.
    for (uint32_t k = 0; k < colours && k < 12; ++k) {
      const int32_t out = JFKGetOutputColorOrderByHalftoneIndex(clr, k);
      if (out < 0) return false;
      const uint32_t upper = JFKCalibPatternDitherUpperValue(
          set->smlDataMgr[i], static_cast<uint32_t>(out), n.patternDitherLevel[i][k], mem);
      // The SML manager's query reports failure as 0xFFFFFFFF, the slice setter as 0.
      if (upper == 0xFFFFFFFFu) return false;
      const uint32_t code = static_cast<uint32_t>(JFKGetHalftoneColorCode(clr, k));
      const int32_t order = JFKGetLutColorOrder(clr, code);
      if (JFKSetZRAS2LUTSlcPatternDitherUpperValue(set->lutSlc[i], upper, order) == 0)
        return false;
    }
  }
  return true;
}

}  // namespace

// Every non-null member is deleted even after a failure; keep stores only the first nonzero code,
// and the set itself is freed last.
uint32_t JFKDeleteZRAS2Data(JFKZRAS2Data* set, JFKMemMgr* mem) {
  if (set == nullptr) return 1;
  uint32_t first = 0;
  auto keep = [&first](uint32_t r) { first = first != 0 ? first : r; };
  for (int i = 0; i < 2; ++i) {
    if (set->lutSlc[i] != nullptr) keep(JFKDeleteZRAS2LutSlc(set->lutSlc[i], mem));
    if (set->smlDataMgr[i] != nullptr) keep(JFKDeleteZRAS2SmlDataMgr(set->smlDataMgr[i], mem));
    if (set->smlDataMgr2[i] != nullptr) keep(JFKDeleteZRAS2SmlDataMgr(set->smlDataMgr2[i], mem));
    if (set->dthDataMgr[i] != nullptr) keep(JFKDeleteZRAS2DthDataMgr(set->dthDataMgr[i], mem));
    if (set->ubecDataMgr[i] != nullptr) keep(JFKDeleteZRAS2UBECDataMgr(set->ubecDataMgr[i], mem));
  }
  if (set->userLut != nullptr) keep(JFKFreeMem(mem, set->userLut));
  keep(JFKFreeMem(mem, set));
  return first;
}

// The stages run in a short-circuit chain, so each runs only after the earlier ones succeed, and
// on failure the partly built set goes through JFKDeleteZRAS2Data.
JFKZRAS2Data* JFKCreateZRAS2DataFromNeeds(const JFKResReadController* ctrl,
                                          const JFKZRAS2DataNeeds* needs,
                                          const _JFK_HALFTONE_INFO* ht,
                                          const _JFK_OPTION_INFO* option,
                                          const uint32_t* const smlDuty[2],
                                          const _JFK_CALLBACK_FUNC* callbacks,
                                          const JFKClrMgr* clr, JFKMemMgr* mem, const char* mode,
                                          const JFKZRAS2Data* lutsFrom) {
  if (ctrl == nullptr || needs == nullptr || ht == nullptr || option == nullptr || clr == nullptr)
    return nullptr;
  auto* set = static_cast<JFKZRAS2Data*>(JFKAllocMem(mem, sizeof(JFKZRAS2Data)));
  if (set == nullptr) return nullptr;
  bool applyDuty = false;
  // The intent count is checked after the duty choice, so a bad duty block is reported even with a
  // bad intent count.
  const uint32_t intents = JFKGetIntentNum(ctrl);
  const bool ok =
      JFKChooseZRAS2DutyFactor(smlDuty, option, mode, &applyDuty) == 0 &&
      (intents == 1 || intents == 2) &&
      BuildLuts(set, ctrl, intents, *needs, ht, option, clr, mem, lutsFrom) &&
      BuildSml(set, ctrl, intents, *needs, applyDuty, smlDuty, ht, option, callbacks, clr, mem) &&
      BuildDither(set, ctrl, intents, *needs, clr, mem) && BuildUbec(set, intents, *needs, clr, mem) &&
      StorePatternDitherUpper(set, intents, *needs, clr, mem);
  if (ok) return set;
  JFKDeleteZRAS2Data(set, mem);
  return nullptr;
}

uint32_t JFKCheckCoordinationSml(const JFKZRAS2Data* set, uint32_t intent) {
  if (set == nullptr || intent > 1) return 1;
  // Without a second SML manager there is nothing to coordinate, so 0; otherwise the two managers
  // of the intent are compared.
  if (set->smlDataMgr2[intent] == nullptr) return 0;
  return JFKCheckSDMCoordinationSml(set->smlDataMgr[intent], set->smlDataMgr2[intent]);
}
