/*
 * Gives each of the four complement modules the same allocate, free, switch and query operations
 * by instantiating one set of templates with the module's context type and, for allocation, the
 * module's own error code. Every context type used here must carry a callbacks pointer and an on
 * byte, which these helpers fill in. A context's switch changes only through SetOnOff, which the
 * facade in Lnc.cpp calls with 0 or 1.
 */
#include "passengine/complement/ComplementModules.h"

#include "passengine/frontend/EngineMemory.h"

namespace {

template <typename Context, uint32_t kCode>
uint32_t Allocate(Context** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  // A null table fails before *out is written, so the caller's pointer is left as it was.
  if (callbacks == nullptr) return kCode;
  // The result goes into *out before the null check, so a failed allocation leaves the caller
  // holding null.
  Context* c = EngineAlloc<Context>(callbacks);
  *out = c;
  if (c == nullptr) return kCode;
  // The table is kept so that later work-area code can allocate through the context alone, as
  // NHC_InitWorkArea does.
  c->callbacks = callbacks;
  return 0;
}

template <typename Context>
void Free(Context** context, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (context == nullptr || *context == nullptr) return;
  (*context)->callbacks = nullptr;
  EngineFree(callbacks, *context);
}

// The switch is the low byte of the argument.
template <typename Context>
void SetOnOff(int flag, Context* context) {
  // For example, 257 stores 1, while 2 stores 2, which the == 1 tests in LNC_InitWorkArea treat as
  // off.
  context->on = static_cast<uint8_t>(flag);
}

}  // namespace

uint32_t CCMN_Allocate(CCMN_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* cb) { return Allocate<CCMN_CONTEXT, kCcmnErrAllocate>(out, cb); }
void CCMN_Free(CCMN_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* cb) { Free(context, cb); }
void CCMN_SetOnOff(int flag, CCMN_CONTEXT* context) { SetOnOff(flag, context); }
uint8_t CCMN_GetOnOff(const CCMN_CONTEXT* context) { return context->on; }

uint32_t CMS_Allocate(CMS_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* cb) { return Allocate<CMS_CONTEXT, kCmsErrAllocate>(out, cb); }
void CMS_Free(CMS_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* cb) { Free(context, cb); }
void CMS_SetOnOff(int flag, CMS_CONTEXT* context) { SetOnOff(flag, context); }
uint8_t CMS_GetOnOff(const CMS_CONTEXT* context) { return context->on; }

uint32_t PMC_Allocate(PMC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* cb) { return Allocate<PMC_CONTEXT, kPmcErrAllocate>(out, cb); }
void PMC_Free(PMC_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* cb) { Free(context, cb); }
void PMC_SetOnOff(int flag, PMC_CONTEXT* context) { SetOnOff(flag, context); }
uint8_t PMC_GetOnOff(const PMC_CONTEXT* context) { return context->on; }

uint32_t NHC_Allocate(NHC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* cb) { return Allocate<NHC_CONTEXT, kNhcErrAllocate>(out, cb); }
void NHC_Free(NHC_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* cb) { Free(context, cb); }
void NHC_SetOnOff(int flag, NHC_CONTEXT* context) { SetOnOff(flag, context); }
uint8_t NHC_GetOnOff(const NHC_CONTEXT* context) { return context->on; }
