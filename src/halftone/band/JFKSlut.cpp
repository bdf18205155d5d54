// Screen table of the page-image route: the data sets it is made from are
// built once at engine job start, written into the blob, and freed again;
// the blob stays with the engine instance.
#include <cstdint>
#include <initializer_list>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/band/JFKSlut.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"

namespace {

// A monochrome-photo job sends its GRYX dot rates at 512 tones.
bool ExpandGRYX(JFKZRAS2Data* set, const JFKClrMgr* clr) {
  const uint32_t colours = JFKGetOutputColorNum(clr);
  for (int i = 0; i < 2; ++i)
    for (JFKZRAS2SmlDataMgr* mgr : {set->smlDataMgr[i], set->smlDataMgr2[i]}) {
      if (mgr == nullptr || mgr->gryx == nullptr) continue;
      for (uint32_t o = 0; o < colours && o < kJFKSmlColors; ++o)
        if (mgr->gryx[o].rate != nullptr && JFKExpandZRAS2SmlMgrGRYXDotRate(mgr, o) != 0) return false;
    }
  return true;
}

// Sizes the blob, allocates it and writes it; null when a pass fails or the
// two passes disagree.
JFKZRAS3Data* WriteBlob(const JFKSlutSource& src, JFKMemMgr* mem) {
  const uint32_t size = CreateSlutResource(nullptr, 0, src);
  if (size == 0) return nullptr;
  auto* data = static_cast<uint8_t*>(JFKAllocMem(mem, size));
  if (data == nullptr) return nullptr;
  auto* blob = static_cast<JFKZRAS3Data*>(JFKAllocMem(mem, sizeof(JFKZRAS3Data)));
  if (blob == nullptr || CreateSlutResource(data, size, src) != size) {
    JFKFreeMem(mem, blob);
    JFKFreeMem(mem, data);
    return nullptr;
  }
  blob->data = data;
  blob->size = size;
  return blob;
}

}  // namespace

JFKZRAS3Data* JFKCreateZRAS3Data(const JFKResReadController* ctrl, const JFKZRAS2DataNeeds* needs,
                                 const _JFK_HALFTONE_INFO* ht, const uint32_t* const smlDuty[2],
                                 const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr,
                                 JFKMemMgr* mem, const _JFK_OPTION_INFO* option) {
  if (ctrl == nullptr || needs == nullptr || ht == nullptr || callbacks == nullptr || clr == nullptr ||
      option == nullptr)
    return nullptr;
  bool applyDuty = false;
  if (JFKCheckZRAS2MultiDuty(smlDuty, option, clr, kJFKZRAS3ErrDutyNotBlock, kJFKZRAS3ErrDutyFactor, &applyDuty) !=
      0)
    return nullptr;
  const uint32_t intents = JFKGetIntentNum(ctrl);
  if ((intents != 1 && intents != 2) || needs->needLut == 0 || needs->needDth == 0 ||
      (intents == 2 && needs->lutType != kJFKLutSlcType3D))
    return nullptr;

  // The printer receives each matrix as its raw thresholds row by row: order
  // kind 1 without row extension (update pixel 1), no threshold addition,
  // 16-bit entries, plain matrices only. No user colour table, no pattern
  // dither on this route.
  JFKZRAS2DataNeeds route = *needs;
  route.dthOrder = 1;
  route.dthThreshAddition = 0;
  route.dthDataBytes = 2;
  route.dthUpdatePixel = 1;
  route.ubecBlockKind = 1;
  route.dthDataType = 1;
  route.needUbec = 0;
  for (auto& intent : route.patternDitherLevel)
    for (uint32_t& level : intent) level = 0;
  _JFK_OPTION_INFO opt = *option;
  opt.pucUserColor = nullptr;
  const uint32_t* const none[2] = {nullptr, nullptr};
  JFKZRAS2Data* set = JFKCreateZRAS2DataFromNeeds(ctrl, &route, ht, &opt, applyDuty ? smlDuty : none,
                                                  callbacks, clr, mem, kJFKDutyFactorMode);
  if (set == nullptr) return nullptr;

  JFKZRAS3Data* blob = nullptr;
  if (needs->lutType != kJFKLutSlcTypeGRYX || ExpandGRYX(set, clr)) {
    const JFKSlutSource src{set,
                            ctrl,
                            clr,
                            static_cast<uint32_t>(needs->lutGridNum),
                            ht->ulInkSetId,
                            ht->ulOutputDotCode,
                            needs->lutType,
                            mem};
    blob = WriteBlob(src, mem);
  }
  if (JFKDeleteZRAS2Data(set, mem) != 0 && blob != nullptr) {
    JFKDeleteZRAS3Data(blob, mem);
    return nullptr;
  }
  return blob;
}

uint32_t JFKDeleteZRAS3Data(JFKZRAS3Data* blob, JFKMemMgr* mem) {
  if (blob == nullptr) return kJFKSlutErrNull;
  const uint32_t r = JFKFreeMem(mem, blob->data);
  const uint32_t r2 = JFKFreeMem(mem, blob);
  return r != 0 ? r : r2;
}

uint32_t JFKGetSlut(const JFKZRAS3Data* blob, uint8_t** data, uint32_t* size) {
  if (blob == nullptr || data == nullptr || size == nullptr) return kJFKSlutErrNull;
  *data = blob->data;
  *size = blob->size;
  return 0;
}
