/*
 * Builds and tears down the facade handle and its four module contexts, routes the on/off switches
 * to them, and sets up or ends their work areas. The switches must be set before LNC_InitWorkArea,
 * which reads them to decide which work areas to build. CCMN's context is the shared store that
 * PMC and NHC receive both when their work areas start and when they end, so it is set up first
 * and ended last.
 */
#include "passengine/complement/Lnc.h"

#include "passengine/complement/ComplementResource.h"
#include "passengine/frontend/EngineMemory.h"

uint32_t LNC_Allocate(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (callbacks == nullptr) return kLncErrAllocate;
  // The handle is stored before the null check, so the caller sees null on failure.
  LNC_HANDLE* h = EngineAlloc<LNC_HANDLE>(callbacks);
  *slot = h;
  if (h == nullptr) return kLncErrAllocate;
  h->callbacks = callbacks;
  uint32_t rc = CCMN_Allocate(&h->ccmn, callbacks);
  if (rc == 0) rc = CMS_Allocate(&h->cms, callbacks);
  if (rc == 0) rc = NHC_Allocate(&h->nhc, callbacks);
  if (rc == 0) rc = PMC_Allocate(&h->pmc, callbacks);
  return rc;
}

void LNC_Free(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (slot == nullptr || *slot == nullptr) return;
  LNC_HANDLE* h = *slot;
  CCMN_Free(&h->ccmn, callbacks);
  CMS_Free(&h->cms, callbacks);
  NHC_Free(&h->nhc, callbacks);
  PMC_Free(&h->pmc, callbacks);
  h->callbacks = nullptr;
  EngineFree(callbacks, *slot);
}

void LNC_SetOnOff(int bits, LNC_HANDLE* handle) {
  if (handle == nullptr) return;
  const auto on = [bits](int bit) { return (bits & bit) != 0 ? 1 : 0; };
  if (handle->cms != nullptr) CMS_SetOnOff(on(kLncModuleCms), handle->cms);
  if (handle->nhc != nullptr) NHC_SetOnOff(on(kLncModuleNhc), handle->nhc);
  if (handle->pmc != nullptr) PMC_SetOnOff(on(kLncModulePmc), handle->pmc);
  // Example: bits 10 (CMS and PMC) switches CMS and PMC on, NHC off, and the facade and CCMN on.
  // Bits 1 alone switches everything off, since bit 1 is not one of the bits looked at.
  const int any = on(kLncModuleCms | kLncModuleNhc | kLncModulePmc);
  handle->on = static_cast<uint8_t>(any);
  if (handle->ccmn != nullptr) CCMN_SetOnOff(any, handle->ccmn);
}

uint8_t LNC_GetOnOff(int kind, const LNC_HANDLE* handle) {
  if (handle == nullptr) return 0;
  switch (kind) {
    case kLncModuleLnc: return handle->on;
    case kLncModulePmc: return handle->pmc != nullptr ? PMC_GetOnOff(handle->pmc) : 0;
    case kLncModuleNhc: return handle->nhc != nullptr ? NHC_GetOnOff(handle->nhc) : 0;
    case kLncModuleCms: return handle->cms != nullptr ? CMS_GetOnOff(handle->cms) : 0;
    default: return 0;
  }
}

uint32_t LNC_SetLossNozzleMax(int value, LNC_HANDLE* handle) {
  if (handle == nullptr || handle->ccmn == nullptr) return kLncErrAllocate;
  // The value is cut to 16 bits, so 70,000 becomes 4,464; NHC_InitWorkArea sizes its records from
  // this maximum.
  return CCMN_SetLossNozzleMax(static_cast<uint16_t>(value), handle->ccmn);
}

bool LNC_HasWorkArea(const LNC_HANDLE* h) {
  return h != nullptr && ((h->ccmn != nullptr && h->ccmn->workArea != 0) || (h->cms != nullptr && h->cms->workArea != 0) ||
                          (h->pmc != nullptr && (h->pmc->passNum != nullptr || h->pmc->passLists != nullptr)) ||
                          (h->nhc != nullptr && h->nhc->records != nullptr));
}

uint32_t LNC_InitWorkArea(LNC_HANDLE* h, int16_t inkNum, int16_t headNum, int16_t positionsPerHead,
                          const CCMN_LINE_TABLE* lineTable, int8_t split, const CCMN_SPLIT_TABLE* splitTable,
                          const void* polMaskInfo, const void* polMaskTable, uint16_t virtualNozzleNum) {
  if (h == nullptr || h->ccmn == nullptr || h->cms == nullptr || h->pmc == nullptr || h->nhc == nullptr)
    return kLncErrAllocate;
  // After a partial failure the work areas already built count here too, so a retry answers this
  // error until LNC_ExitWorkArea has run.
  if (LNC_HasWorkArea(h)) return kComplementErrWorkArea;
  h->unprinted = 0;
  // CCMN follows the facade byte rather than its own switch; LNC_SetOnOff sets both to the same
  // value.
  if (h->on == 1)
    if (uint32_t rc = CCMN_InitWorkArea(h->ccmn, inkNum, headNum, positionsPerHead, lineTable, split, splitTable,
                                        polMaskInfo, polMaskTable, virtualNozzleNum);
        rc != 0)
      return rc;
  if (CMS_GetOnOff(h->cms) == 1)
    if (uint32_t rc = CMS_InitWorkArea(h->cms); rc != 0) return rc;
  if (PMC_GetOnOff(h->pmc) == 1)
    if (uint32_t rc = PMC_InitWorkArea(h->pmc, h->ccmn); rc != 0) return rc;
  if (NHC_GetOnOff(h->nhc) == 1) return NHC_InitWorkArea(h->nhc, h->ccmn);
  return 0;
}

void LNC_ExitWorkArea(LNC_HANDLE* h) {
  if (h == nullptr) return;
  PMC_ExitWorkArea(h->pmc, h->ccmn);
  NHC_ExitWorkArea(h->nhc, h->ccmn);
  CMS_ExitWorkArea(h->cms);
  CCMN_ExitWorkArea(h->ccmn);
}
