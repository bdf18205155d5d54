// The complement facade: one handle through which the pass engine creates,
// switches and frees the four complement modules.
#ifndef QZ_PASSENGINE_COMPLEMENT_LNC_H
#define QZ_PASSENGINE_COMPLEMENT_LNC_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/complement/ComplementModules.h"

struct LNC_HANDLE {
  uint8_t on;  // module bit 1: the facade and CCMN
  CCMN_CONTEXT* ccmn;
  CMS_CONTEXT* cms;
  PMC_CONTEXT* pmc;
  NHC_CONTEXT* nhc;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

constexpr uint32_t kLncErrAllocate = 930;

// Handle, then CCMN, CMS, NHC, PMC; the first failing code is returned and
// what was allocated stays in the handle for LNC_Free.
uint32_t LNC_Allocate(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks);
void LNC_Free(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks);
// Bits 8 CMS, 4 NHC, 2 PMC; the facade and CCMN are on exactly when one of
// them is. Nothing for a null handle.
void LNC_SetOnOff(int bits, LNC_HANDLE* handle);
// One module bit: 1, 2, 4 or 8; anything else, or a null handle, answers 0.
uint8_t LNC_GetOnOff(int kind, const LNC_HANDLE* handle);
uint32_t LNC_SetLossNozzleMax(int value, LNC_HANDLE* handle);

#endif
