#include "passengine/complement/Lnc.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/complement/ComplementResource.h"

uint32_t LNC_Allocate(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (callbacks == nullptr) return kLncErrAllocate;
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
  return CCMN_SetLossNozzleMax(static_cast<uint16_t>(value), handle->ccmn);
}
