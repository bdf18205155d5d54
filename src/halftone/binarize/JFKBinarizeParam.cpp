/*
 * Answers the binarisation controller's parameter queries, either fixed or worked out from the
 * controller. Fixed answers come from two-entry tables that ByKind indexes by controller kind,
 * giving 0 for a null controller or an out-of-range kind. Computed answers follow the chain from
 * controller to every-colour binariser to dither binariser. EveryColour ends that chain with null
 * for any kind other than 1. The dither data type and the UBEC flag both rest on AllUBEC, which
 * takes the colour count from the colour manager.
 */
#include "halftone/binarize/JFKBinarizeParam.h"

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/binarize/JFKBnrzCtrl.h"

namespace {

// Answers by kind: entry 0 for kind 1, entry 1 for kind 2 (a kind that is
// never created).
using KindTable = uint32_t[2];
constexpr KindTable kSmlGradNum = {256, 0};
constexpr KindTable kUseDth = {1, 0};
constexpr KindTable kDthOrder = {1, 0};
constexpr KindTable kDthDataBytes = {2, 0};
constexpr KindTable kDthThreshUpdatePixel = {4, 0};
constexpr KindTable kUBECBlockSize = {1, 0};
constexpr KindTable kUBECEncodeStep = {1, 0};
constexpr KindTable kUBECTableType = {1, 0};

// Kind 1 reads entry 0 and kind 2 reads entry 1, which is 0 in every table, so only kind 1 ever
// gets a non-zero answer.
uint32_t ByKind(const KindTable& table, const JFKBnrzCtrl* ctrl) {
  if (ctrl == nullptr || ctrl->kind < 1 || ctrl->kind > 2) return 0;
  return table[ctrl->kind - 1];
}

const JFKBnrzEvrClr* EveryColour(const JFKBnrzCtrl* ctrl) {
  return ctrl != nullptr && ctrl->kind == 1 ? ctrl->evrClr : nullptr;
}

// 1 when the every-colour binariser has halftone colours and all of them
// are UBEC-binarised.
bool AllUBEC(const JFKBnrzEvrClr* evrClr) {
  // Callers test evrClr for null before calling, because it is dereferenced here without a check.
  const uint32_t n = JFKGetHalftoneColorNum(evrClr->clrMgr);
  if (n == 0) return false;
  // The loop also stops at kJFKBnrzMaxColors, since mode holds only 12 entries; with a larger
  // colour count, only the first 12 modes decide.
  for (uint32_t i = 0; i < n && i < kJFKBnrzMaxColors; ++i) {
    if (evrClr->mode[i] != kJFKBnrzModeUBEC) return false;
  }
  return true;
}

}  // namespace

uint32_t JFKGetBnrzSmlGradNum(const JFKBnrzCtrl* ctrl) { return ByKind(kSmlGradNum, ctrl); }
uint32_t JFKIfUseDth(const JFKBnrzCtrl* ctrl) { return ByKind(kUseDth, ctrl); }
uint32_t JFKGetBnrzDthOrder(const JFKBnrzCtrl* ctrl) { return ByKind(kDthOrder, ctrl); }
uint32_t JFKGetBnrzDthDataBytes(const JFKBnrzCtrl* ctrl) { return ByKind(kDthDataBytes, ctrl); }
uint32_t JFKGetBnrzDthThreshUpdatePixel(const JFKBnrzCtrl* ctrl) { return ByKind(kDthThreshUpdatePixel, ctrl); }
uint32_t JFKGetBnrzUBECBlockSize(const JFKBnrzCtrl* ctrl) { return ByKind(kUBECBlockSize, ctrl); }
uint32_t JFKGetBnrzUBECEncodeStep(const JFKBnrzCtrl* ctrl) { return ByKind(kUBECEncodeStep, ctrl); }
uint32_t JFKGetBnrzUBECTableType(const JFKBnrzCtrl* ctrl) { return ByKind(kUBECTableType, ctrl); }

// 0x2000 is the offset the dither kernel expects in each stored threshold (raw + 0x2000).
uint32_t JFKGetBnrzDitherDthThreshAddition(const JFKBnrzDither* dither) { return dither != nullptr ? 0x2000u : 0u; }

uint32_t JFKGetBnrzEvrClrDthThreshAddition(const JFKBnrzEvrClr* evrClr) {
  return evrClr != nullptr ? JFKGetBnrzDitherDthThreshAddition(evrClr->dither) : 0;
}

uint32_t JFKGetBnrzDthThreshAddition(const JFKBnrzCtrl* ctrl) {
  return EveryColour(ctrl) != nullptr ? JFKGetBnrzEvrClrDthThreshAddition(ctrl->evrClr) : 0;
}

uint32_t JFKGetBnrzEvrClrDthDataType(const JFKBnrzEvrClr* evrClr) {
  // A zero count returns 0 here rather than 1, because AllUBEC alone would give false. Example:
  // four colours all in mode 4 give 2; if one of them is in mode 1, the result is 1.
  if (evrClr == nullptr || JFKGetHalftoneColorNum(evrClr->clrMgr) == 0) return 0;
  return AllUBEC(evrClr) ? 2 : 1;
}

uint32_t JFKGetBnrzDthDataType(const JFKBnrzCtrl* ctrl) {
  return EveryColour(ctrl) != nullptr ? JFKGetBnrzEvrClrDthDataType(ctrl->evrClr) : 0;
}

uint32_t JFKGetBnrzEvrClrUsingUBECTable(const JFKBnrzEvrClr* evrClr) {
  return evrClr != nullptr && AllUBEC(evrClr) ? 1 : 0;
}

uint32_t JFKIfUseUBEC(const JFKBnrzCtrl* ctrl) {
  return EveryColour(ctrl) != nullptr ? JFKGetBnrzEvrClrUsingUBECTable(ctrl->evrClr) : 0;
}

uint32_t JFKBnrzIfAddBiggerDotRate() { return 0; }
uint32_t JFKIfExecUBECSmlCalib() { return 0; }
