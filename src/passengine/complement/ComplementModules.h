// The four complement modules' contexts and their lifecycle family. Every
// context begins with its on byte and keeps the callback table it was
// allocated with; _Allocate obtains it through slot 0 and zero-fills it
// through slot 3 (so it starts switched off), _Free releases it through
// slot 1 of the table it is given.
#ifndef QZ_PASSENGINE_COMPLEMENT_COMPLEMENTMODULES_H
#define QZ_PASSENGINE_COMPLEMENT_COMPLEMENTMODULES_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"

// Loss-nozzle store.
struct CCMN_CONTEXT {
  uint8_t on;
  int16_t lossNozzleMax;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

// Complement-method selection.
struct CMS_CONTEXT {
  uint8_t on;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

// Pass-mask complement.
struct PMC_CONTEXT {
  uint8_t on;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

// Complement-raster notification.
struct NHC_CONTEXT {
  uint8_t on;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

constexpr uint32_t kCcmnErrAllocate = 931;
constexpr uint32_t kCcmnErrLossNozzleMax = 942;
constexpr uint32_t kCmsErrAllocate = 945;
constexpr uint32_t kPmcErrAllocate = 950;
constexpr uint32_t kNhcErrAllocate = 960;

uint32_t CCMN_Allocate(CCMN_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void CCMN_Free(CCMN_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* callbacks);
void CCMN_SetOnOff(int flag, CCMN_CONTEXT* context);
uint8_t CCMN_GetOnOff(const CCMN_CONTEXT* context);
// 942 for a value negative as a signed 16-bit number (the maximum is kept).
uint32_t CCMN_SetLossNozzleMax(uint16_t value, CCMN_CONTEXT* context);

uint32_t CMS_Allocate(CMS_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void CMS_Free(CMS_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* callbacks);
void CMS_SetOnOff(int flag, CMS_CONTEXT* context);
uint8_t CMS_GetOnOff(const CMS_CONTEXT* context);

uint32_t PMC_Allocate(PMC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void PMC_Free(PMC_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* callbacks);
void PMC_SetOnOff(int flag, PMC_CONTEXT* context);
uint8_t PMC_GetOnOff(const PMC_CONTEXT* context);

uint32_t NHC_Allocate(NHC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void NHC_Free(NHC_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* callbacks);
void NHC_SetOnOff(int flag, NHC_CONTEXT* context);
uint8_t NHC_GetOnOff(const NHC_CONTEXT* context);

#endif
