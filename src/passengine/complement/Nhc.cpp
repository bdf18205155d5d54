/*
 * Hands the host a list of complement rasters for each pass. The work area is one record array
 * sized from CCMN's loss nozzle maximum. NHC_Proc fills that array from the store's complement
 * rasters and passes it to the host's ComplementNotify callback.
 */
#include "passengine/complement/Nhc.h"

#include "passengine/complement/Cms.h"
#include "passengine/frontend/EngineMemory.h"

uint32_t NHC_InitWorkArea(NHC_CONTEXT* context, const CCMN_CONTEXT* store) {
  if (context == nullptr) return kNhcErrContext;
  // When switched off, no records are allocated, and NHC_Proc would refuse to run.
  if (context->on != 1) return 0;
  if (context->records != nullptr) return kComplementErrWorkArea;
  const uint16_t n = CCMN_GetLossNozzleMax(store);
  context->records = EngineAlloc<NHC_COMPLEMENT_RECORD>(context->callbacks, n);
  if (context->records == nullptr) return kNhcErrMemory;
  context->recordNum = n;
  return 0;
}

void NHC_ExitWorkArea(NHC_CONTEXT* context, const CCMN_CONTEXT*) {
  if (context == nullptr) return;
  EngineFree(context->callbacks, context->records);
  context->recordNum = 0;
}

uint32_t NHC_Proc(NHC_CONTEXT* context, const CCMN_CONTEXT* store, uint8_t cmsOn) {
  if (context->records == nullptr) return kNhcErrContext;
  uint16_t k = 0;
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  for (int16_t i = 0; static_cast<int16_t>(inks) >= 1 && i < static_cast<int16_t>(inks); ++i) {
    const uint16_t n = CCMN_GetComplateRasterNum(store, i);
    // The record count caps the list across all inks: with CMS off, inks of 3 and 2 rasters and 4
    // records take ink 0's three and ink 1's first, dropping the last.
    for (int32_t r = 0; r < n && k < context->recordNum; ++r) {
      if (cmsOn == 1 && CCMN_GetCMSComplateType(store, i, r) != kCmsTypeHost) continue;
      NHC_COMPLEMENT_RECORD& out = context->records[k++];
      uint32_t raster = 0;
      uint16_t word = 0;
      CCMN_GetComplateRasterPos(store, i, r, &raster, &word);
      CCMN_GetLossNozzleInfo(store, i, r, &out.lossNozzle);
      out.raster = raster;
      out.stackNo = out.lossNozzle != nullptr ? out.lossNozzle->stackNo : 0;
      out.headTableWord = static_cast<uint8_t>(word - 1);
    }
  }
  NHC_COMPLEMENT_LIST list{};
  list.count = k;
  list.records = context->records;
  const IRACS_ENGINE_CALLBACKS* cb = context->callbacks;
  if (cb == nullptr || cb->ComplementNotify == nullptr) return kNhcErrRefused;
  // A nonzero answer from the host means accepted; zero, like a missing callback, gives
  // kNhcErrRefused.
  return cb->ComplementNotify(kNhcNotifyComplement, &list, cb) != 0 ? 0 : kNhcErrRefused;
}
