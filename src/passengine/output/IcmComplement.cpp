// The band engine's use of the missing-nozzle complement: the switch (value
// key 10), the page's layout tables for the store, the search before every
// pass, the per-nozzle mask values of a head and colour, and the step after
// the pass.
#include <algorithm>

#include "passengine/complement/ComplementResource.h"
#include "passengine/frontend/EngineMemory.h"
#include "passengine/output/Icm.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

constexpr uint32_t kNoValue = 0xFFFFFFFF;

int32_t LargestHeadNozzles(const ICM_CONTEXT* c) {
  const RSC_MLE_TABLE* mt = c->table->headNumRef;
  int32_t largest = 0;
  for (int h = 0; mt != nullptr && mt->headNozzles != nullptr && h < mt->headNum; ++h)
    largest = std::max<int32_t>(largest, mt->headNozzles[h]);
  return largest;
}

// The largest nozzle pitch of the job's modes.
int32_t LargestPitch(const MLE_CONTEXT* mle) {
  const RSC_MLE_TABLE* t = mle->table;
  int32_t largest = 1;
  for (int i = 0; t->modes != nullptr && i < t->modeNum; ++i) largest = std::max<int32_t>(largest, t->modes[i].nozzlePitch);
  return largest;
}

// The model's tables must hold every index the pass-mask complement can
// form: entry k - 1 serves stacks of k passes with patterns of k bits, so
// each of its tables needs k x 2^min(k, 8) values; the kind table needs a
// kind for every head offset plus virtual nozzle.
bool ModelComplete(const PMC_RESOURCE* p, const MLE_CONTEXT* mle) {
  if (p == nullptr || p->kindTable == nullptr) return false;
  for (int k = 1; k <= p->entryCount; ++k) {
    const PMC_MODEL_ENTRY& e = p->entries[k - 1];
    const uint32_t need = static_cast<uint32_t>(k) << std::min(k, 8);
    const auto complete = [need](uint16_t a, uint16_t b, int count, uint16_t* const* tables) {
      for (int t = 0; t < count; ++t)
        if (tables == nullptr || tables[t] == nullptr || ((uint32_t{a} * b) & 0xFFFF) < need) return false;
      return true;
    };
    if (!complete(e.kind1DimA, e.kind1DimB, e.kind1Count, e.kind1Tables) ||
        !complete(e.kind2DimA, e.kind2DimB, e.kind2Count, e.kind2Tables))
      return false;
  }
  const RSC_MLE_TABLE* t = mle->table;
  int64_t offset = 0;
  for (int h = 0; h < t->headNum && mle->head.offsets != nullptr; ++h)
    offset = std::max<int64_t>(offset, int64_t{mle->head.offsets[h]} * LargestPitch(mle));
  return p->kindCount >= offset + MLE_GetVirtualNozzleNum(mle);
}

// The code of colour `color` on head `head` in the plain layout: the slot's
// per-head code, the colour's own code for layered colours.
uint8_t PlainCode(const ICM_CONTEXT* c, int32_t color, int32_t head) {
  if (c->features.layered == 0 && color < c->slotNum && head * c->slotNum + color < c->slotCodeNum)
    return c->slotCodes[head * c->slotNum + color];
  return c->colorCodes[color];
}

}  // namespace

int ICM_SetValue_COMPLEMENT(ICM_CONTEXT* c, const ICM_PMC_PARAM* p) {
  if (c->state != kIcmStateJob) return kIcmErrQueryState;
  if (c->callbacks.LossNozzleQuery == nullptr) return 20;
  const LNC_RESOURCE_HOLDER* holder = c->table->complementResources;
  int bits = p->modules & (kLncModulePmc | kLncModuleNhc | kLncModuleCms);
  if ((bits & kLncModulePmc) != 0 && !ModelComplete(holder != nullptr ? holder->pmc : nullptr, c->mle))
    return static_cast<int>(kPmcErrModel);
  // The store keeps a nozzle's raster offset in 16 bits.
  if (bits != 0 && int64_t{MLE_GetVirtualNozzleNum(c->mle)} * LargestPitch(c->mle) > 0x7FFF)
    return static_cast<int>(kCcmnErrLossNozzleMax);
  // Types come from the CMS unit table, the notification needs the host.
  if (holder == nullptr || holder->cms == nullptr) bits &= ~kLncModuleCms;
  if (c->callbacks.ComplementNotify == nullptr) bits &= ~kLncModuleNhc;
  if (int rc = ICM_SetValue_PMC_PARAM(c, &p->lossNozzleMax); rc != 0) return rc;
  ICM_COMPLEMENT& lc = c->lnc;
  if (bits != 0 && lc.maskValues == nullptr) {
    lc.nozzleNum = std::max(LargestHeadNozzles(c), 1);
    lc.maskBytes = EngineAlloc<uint8_t>(&c->callbacks, static_cast<uint64_t>(lc.nozzleNum));
    lc.maskValues = EngineAlloc<uint32_t>(&c->callbacks, static_cast<uint64_t>(lc.nozzleNum));
    if (lc.maskBytes == nullptr || lc.maskValues == nullptr) {
      EngineFree(&c->callbacks, lc.maskBytes);
      EngineFree(&c->callbacks, lc.maskValues);
      return kIcmErrLineBuffer;
    }
  }
  LNC_SetOnOff(bits, c->complement);
  return 0;
}

int ICM_StartComplement(ICM_CONTEXT* c) {
  ICM_COMPLEMENT& lc = c->lnc;
  if (LNC_GetOnOff(kLncModuleLnc, c->complement) == 0) return 0;
  const RSC_ICM_TABLE* t = c->table;
  const int32_t inks = c->engineColorNum;
  const int32_t heads = std::max(c->headNum, 1);
  for (int32_t i = 0; i < inks && i < 32; ++i) lc.lineIndex[i] = static_cast<int16_t>(i);
  lc.codes = EngineAlloc<uint8_t>(&c->callbacks, uint64_t{static_cast<uint32_t>(heads)} * static_cast<uint32_t>(inks));
  if (lc.codes == nullptr) return kIcmErrColorCodes;
  for (int32_t h = 0; h < heads; ++h)
    for (int32_t i = 0; i < inks; ++i) lc.codes[h * inks + i] = PlainCode(c, i, h);
  // A head's own codes name its nozzles: every head's list is searched.
  lc.line = {lc.lineIndex, lc.codes, static_cast<int16_t>(inks), static_cast<int16_t>(heads), static_cast<int16_t>(inks),
             static_cast<int16_t>(heads * inks)};
  const RSC_SPLIT_RECORD* r = t->splitRecord;
  const bool split = c->features.split != 0 && r != nullptr && r->splitNum > 0 && r->codes != nullptr;
  if (split) {
    for (int32_t i = 0; i < inks && i < 32; ++i) lc.positions[i] = static_cast<uint16_t>(c->splitPositions[i]);
    lc.split = {r->splitNum, r->codes, lc.positions};
  }
  if (uint32_t rc = LNC_InitWorkArea(c->complement, static_cast<int16_t>(inks), static_cast<int16_t>(heads), t->colorNum,
                                     &lc.line, split ? 1 : 0, split ? &lc.split : nullptr, c->pol, t->nozzleGroups,
                                     MLE_GetVirtualNozzleNum(c->mle));
      rc != 0)
    return static_cast<int>(rc);
  LNC_GetPOLMaskTable(c->complement, t->complementResources, &lc.maskTotal, &lc.maskWidth, &lc.maskRows,
                      &lc.maskTable);
  lc.active = 1;
  return 0;
}

void ICM_EndComplement(ICM_CONTEXT* c) {
  ICM_COMPLEMENT& lc = c->lnc;
  LNC_ExitWorkArea(c->complement);
  EngineFree(&c->callbacks, lc.codes);
  lc.active = 0;
  lc.valuesSet = 0;
  lc.maskTable = nullptr;
  lc.maskTotal = lc.maskWidth = lc.maskRows = 0;
}

int ICM_ComplementPass(ICM_CONTEXT* c) {
  if (c->lnc.active == 0) return 0;
  if (uint32_t rc = LNC_UpdateLossNozzleInfo(c->complement, c->mle, 0, static_cast<int32_t>(c->passCount), c->vpos, 0);
      rc != 0)
    return static_cast<int>(rc);
  return static_cast<int>(LNC_Proc(c->complement, c->table->complementResources, c->mle));
}

void ICM_ComplementNext(ICM_CONTEXT* c) {
  if (c->lnc.active != 0) LNC_Next(c->complement, c->mle);
}

void ICM_ResetComplement(ICM_CONTEXT* c) {
  if (c->lnc.active != 0) LNC_ResetPassComplateInfo(c->complement);
}

uint8_t ICM_ComplementCode(const ICM_CONTEXT* c, int32_t color, int32_t head) {
  return c->lnc.codes != nullptr ? c->lnc.codes[head * c->engineColorNum + color] : 0;
}

int ICM_ComplementMasks(ICM_CONTEXT* c, int32_t color, int32_t head, int32_t nozzles, uint8_t code) {
  ICM_COMPLEMENT& lc = c->lnc;
  lc.valuesSet = 0;
  if (lc.active == 0 || LNC_GetPassMaskEntryNum(c->complement, static_cast<int16_t>(color)) == 0) return 0;
  const int32_t n = std::min(nozzles, lc.nozzleNum);
  std::fill(lc.maskBytes, lc.maskBytes + n, uint8_t{0});
  std::fill(lc.maskValues, lc.maskValues + n, kNoValue);
  if (uint32_t rc = LNC_UpdatePassMaskInfo(c->complement, c->mle, static_cast<int16_t>(color),
                                           static_cast<int16_t>(head), n, static_cast<int8_t>(code), lc.maskBytes,
                                           lc.maskValues);
      rc != 0)
    return static_cast<int>(rc);
  lc.valuesSet = 1;
  lc.valuesNum = n;
  return 0;
}

bool ICM_ComplementLost(const ICM_CONTEXT* c, int32_t color, int32_t head, int32_t nozzle, uint8_t code) {
  return c->lnc.active != 0 && CCMN_GetNozzleState(c->complement->ccmn, static_cast<int16_t>(color),
                                                   static_cast<int16_t>(head), static_cast<int16_t>(nozzle), code) != 0;
}

uint32_t ICM_ComplementValue(const ICM_CONTEXT* c, int32_t nozzle) {
  const ICM_COMPLEMENT& lc = c->lnc;
  return lc.valuesSet != 0 && nozzle >= 0 && nozzle < lc.valuesNum ? lc.maskValues[nozzle] : kNoValue;
}
