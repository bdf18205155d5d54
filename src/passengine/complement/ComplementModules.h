// The lifecycle family of the four complement modules. Every context begins
// with its on byte and keeps the callback table it was allocated with;
// _Allocate obtains it through slot 0 and zero-fills it through slot 3 (so
// it starts switched off), _Free releases it through slot 1 of the table it
// is given. Neither touches a work area.
#ifndef QZ_PASSENGINE_COMPLEMENT_COMPLEMENTMODULES_H
#define QZ_PASSENGINE_COMPLEMENT_COMPLEMENTMODULES_H

#include <cstdint>

#include "passengine/complement/Ccmn.h"
#include "passengine/complement/Cms.h"
#include "passengine/complement/Nhc.h"
#include "passengine/complement/Pmc.h"
#include "passengine/frontend/IracTypes.h"

uint32_t CCMN_Allocate(CCMN_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void CCMN_Free(CCMN_CONTEXT** context, const IRACS_ENGINE_CALLBACKS* callbacks);
void CCMN_SetOnOff(int flag, CCMN_CONTEXT* context);
uint8_t CCMN_GetOnOff(const CCMN_CONTEXT* context);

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
