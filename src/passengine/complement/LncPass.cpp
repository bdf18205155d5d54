// The complement facade per pass: the search for complement rasters of the
// current pass and the passes ahead, the step after the pass, and the gates
// to PMC.
#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Lnc.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

bool PmcOn(const LNC_HANDLE* h) { return h != nullptr && h->pmc != nullptr && PMC_GetOnOff(h->pmc) == 1; }

// Records the rasters the ink's lost nozzles print in pass offset n (head
// position P, head-table word W) within the ink's search area, each typed
// by CMS when it is on. Past the offsets the records can describe, a raster
// that would be recorded ends the search with 956.
uint32_t SearchInk(LNC_HANDLE* h, const LNC_RESOURCE_HOLDER* holder, MLE_CONTEXT* mle, int16_t i, int32_t n,
                   uint32_t P, uint16_t W) {
  CCMN_CONTEXT* store = h->ccmn;
  const int32_t O = static_cast<int16_t>(MLE_GetOffsetNozzle(mle, i));
  uint32_t start = 0, end = 0;
  CCMN_GetSearchArea(store, i, &start, &end);
  for (int16_t j = 0; j < static_cast<int16_t>(CCMN_GetLossNozzleNum(store, i)); ++j) {
    const auto r = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(CCMN_GetLossNozzleOffset(store, i, j))) +
                                        P + static_cast<uint32_t>(O));
    if (r < static_cast<int32_t>(start) || r < static_cast<int32_t>(CCMN_GetComplateStartRaster(store, i, j)) ||
        r > static_cast<int32_t>(end))
      continue;
    const uint8_t cmsOn = CMS_GetOnOff(h->cms);
    uint8_t hit = 0;
    uint16_t v = 0;
    if (uint32_t rc = CCMN_CalcVirtualNozzleNo(store, mle, i, static_cast<uint32_t>(r), P, &hit, &v); rc != 0) return rc;
    if (hit == 0) continue;  // the pitch is no longer the one the nozzle was reported under
    CCMN_HEAD_INFO info{};
    const auto head = static_cast<int16_t>(CCMN_GetLossNozzleHead(store, i, j));
    CCMN_GetHeadInfo(store, i, head, &info);
    if (info.used[0] == 0 && info.used[1] == 0) continue;
    const auto k = static_cast<int16_t>(v - info.headOffset);
    if (k < info.used[0] || k >= info.used[1]) continue;
    if (n >= CCMN_GetComplatePassNumMax(store)) return kLncErrSearchWindow;
    const int stack = info.nozzleEntries != nullptr ? static_cast<int8_t>(info.nozzleEntries[k - info.used[0]] & 0xFF) : 0;
    CCMN_SetLossNozzleStackNo(store, i, j, static_cast<uint8_t>(stack));
    const uint16_t before = CCMN_GetComplateRasterNum(store, i);
    if (uint32_t rc = CCMN_SetComplateRasterInfo(i, j, static_cast<uint32_t>(r), W, 0, store); rc != 0) return rc;
    const uint16_t after = CCMN_GetComplateRasterNum(store, i);
    if (cmsOn == 1 && after != before) {
      const int32_t pass = static_cast<int32_t>(mle->passIndex) + n;
      if (uint32_t rc = CMS_Proc(h->cms, holder != nullptr ? holder->cms : nullptr, store, mle, i,
                                 static_cast<int16_t>(after - 1), head, k, pass);
          rc != 0)
        return rc;
    }
  }
  return 0;
}

}  // namespace

uint32_t LNC_UpdateLossNozzleInfo(LNC_HANDLE* h, MLE_CONTEXT* mle, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (h == nullptr || h->ccmn == nullptr) return kLncErrAllocate;
  return CCMN_UpdateLossNozzleInfo(h->ccmn, mle, a, b, c, d);
}

uint32_t LNC_Proc(LNC_HANDLE* h, const LNC_RESOURCE_HOLDER* holder, MLE_CONTEXT* mle) {
  if (h == nullptr || h->ccmn == nullptr) return kLncErrAllocate;
  CCMN_CONTEXT* store = h->ccmn;
  if (CCMN_GetLossNozzleNumTotal(store) == 0) return 0;
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i)
    CCMN_SetSearchArea(store, i, static_cast<uint32_t>(CCMN_GetBaseRaster(store, i)), MLE_GetNozzleEndPosition(mle, i));
  const uint16_t passMax = CCMN_GetComplatePassNumMax(store);
  CCMN_ResetComplateRasterInfo(store);
  // The window closes when no ink's search end reaches the start of its
  // nozzle line any more. It may stay open longer than the 32 pass offsets
  // the records describe (a footer that feeds a raster at a time); those
  // passes are only looked at for a raster that would need recording.
  for (int32_t n = 0;; ++n) {
    uint8_t present = 0;
    uint32_t P = 0, T = 0, firstHead = 0;
    uint16_t W = 0;
    if (uint32_t rc = MLE_GetHeadPosAfterPass(mle, n, &present, &P, &T, &firstHead, &W); rc != 0) return rc;
    if (present == 0 || CCMN_JudgeSearchLoopEnd(store, mle, T) == 1) break;
    if (n < passMax) CCMN_SetVirtualHeadPos(store, static_cast<int16_t>(n), P);
    CCMN_CollectHeadInfo(mle, store);
    for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i)
      if (uint32_t rc = SearchInk(h, holder, mle, i, n, P, W); rc != 0) return rc;
  }
  // The pass watch runs before the notification and the ring: what it saw
  // counts the rasters no working nozzle prints.
  const uint8_t cmsOn = CMS_GetOnOff(h->cms);
  const bool pmcOn = PmcOn(h);
  const PMC_RESOURCE* pmc = holder != nullptr ? holder->pmc : nullptr;
  if (uint32_t rc = PMC_Watch(pmc, store, mle, cmsOn, pmcOn); rc != 0) return rc;
  const uint32_t lost = CCMN_GetLostRasterNum(store);
  h->unprinted = lost > UINT32_MAX - h->unprinted ? UINT32_MAX : h->unprinted + lost;
  if (h->nhc != nullptr && NHC_GetOnOff(h->nhc) == 1)
    if (uint32_t rc = NHC_Proc(h->nhc, store, cmsOn); rc != 0) return rc;
  if (pmcOn) return PMC_SetPMCInfo(mle, h->pmc, pmc, store, cmsOn);
  return 0;
}

void LNC_Next(LNC_HANDLE* h, MLE_CONTEXT* mle) {
  if (h == nullptr || h->ccmn == nullptr || h->ccmn->workArea == 0) return;
  if (PmcOn(h)) PMC_Next(h->pmc, h->ccmn, mle);
  CCMN_CONTEXT* store = h->ccmn;
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i) {
    const int32_t base = CCMN_GetBaseRaster(store, i);
    const auto end = static_cast<int32_t>(MLE_GetNozzleEndPosition(mle, i));
    if (base > end) continue;  // also a line without nozzles (end all ones)
    CCMN_SetBaseRaster(store, i, end == 0 ? 0 : end + 1);
  }
}

void LNC_SetMaskIndex(LNC_HANDLE* h, int8_t index) {
  if (PmcOn(h)) PMC_SetMaskIndex(h->pmc, static_cast<uint8_t>(index));
}

uint8_t LNC_GetMaskIndex(const LNC_HANDLE* h) { return PmcOn(h) ? PMC_GetMaskIndex(h->pmc) : 0; }

uint32_t LNC_UpdatePassMaskInfo(LNC_HANDLE* h, MLE_CONTEXT* mle, int16_t ink, int16_t head, int32_t nozzleNum,
                                int8_t colorCode, uint8_t* maskBytes, uint32_t* maskValues) {
  if (!PmcOn(h)) return 0;
  return PMC_UpdatePassMaskInfo(h->pmc, h->ccmn, mle, ink, static_cast<uint16_t>(head), nozzleNum,
                                static_cast<uint8_t>(colorCode), maskBytes, maskValues);
}

uint32_t LNC_GetPOLMaskTable(const LNC_HANDLE* h, const LNC_RESOURCE_HOLDER* holder, uint32_t* total, uint32_t* width,
                             uint32_t* rows, const uint8_t** table) {
  if (!PmcOn(h)) return 0;
  PMC_GetPOLMaskTable(holder != nullptr ? holder->pmc : nullptr, total, width, rows, table);
  return 0;
}

uint32_t LNC_ResetPassComplateInfo(LNC_HANDLE* h) {
  if (PmcOn(h)) PMC_ResetPassComplateInfo(h->pmc, h->ccmn);
  return 0;
}

uint8_t LNC_IsSkipOlMaskProc(LNC_HANDLE* h, MLE_CONTEXT* mle, int16_t ink, int16_t head, int16_t nozzle,
                             int8_t colorCode) {
  return PmcOn(h) ? PMC_IsSkipOlMaskProc(h->pmc, h->ccmn, mle, ink, head, nozzle, colorCode) : 0;
}

uint32_t LNC_GetUnprintedRasters(const LNC_HANDLE* h) { return h != nullptr ? h->unprinted : 0; }

uint16_t LNC_GetPassMaskEntryNum(const LNC_HANDLE* h, int16_t ink) {
  return PmcOn(h) ? PMC_GetPassComplateNum(h->pmc, ink) : 0;
}
