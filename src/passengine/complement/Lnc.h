// The complement facade: one handle through which the pass engine creates,
// switches, sizes and frees the four complement modules, and drives the
// per-pass work (search, notification, pass-mask complement, ring step).
// Operations that return a code answer 930 for a null handle; the others
// do nothing or answer 0.
#ifndef QZ_PASSENGINE_COMPLEMENT_LNC_H
#define QZ_PASSENGINE_COMPLEMENT_LNC_H

#include <cstdint>

#include "passengine/complement/ComplementModules.h"
#include "passengine/frontend/IracTypes.h"

struct LNC_RESOURCE_HOLDER;

struct LNC_HANDLE {
  uint8_t on;  // module bit 1: the facade and CCMN
  CCMN_CONTEXT* ccmn;
  CMS_CONTEXT* cms;
  PMC_CONTEXT* pmc;
  NHC_CONTEXT* nhc;
  const IRACS_ENGINE_CALLBACKS* callbacks;
  // Rasters no working nozzle prints, one for each ink and raster, over the
  // searches since the work areas were set up; saturates.
  uint32_t unprinted;
};

constexpr uint32_t kLncErrAllocate = 930;
constexpr uint32_t kLncErrSearchWindow = 956;

// Handle, then CCMN, CMS, NHC, PMC; the first failing code is returned and
// what was allocated stays in the handle for LNC_Free.
uint32_t LNC_Allocate(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks);
// Frees the contexts and the handle (not the work areas: end them first).
void LNC_Free(LNC_HANDLE** slot, const IRACS_ENGINE_CALLBACKS* callbacks);
// Bits 8 CMS, 4 NHC, 2 PMC; the facade and CCMN are on exactly when one of
// them is.
void LNC_SetOnOff(int bits, LNC_HANDLE* handle);
// One module bit: 1, 2, 4 or 8; anything else answers 0.
uint8_t LNC_GetOnOff(int kind, const LNC_HANDLE* handle);
uint32_t LNC_SetLossNozzleMax(int value, LNC_HANDLE* handle);

// Sets up the work areas of the modules switched on, in the order CCMN,
// CMS, PMC, NHC; the first failing code is returned (930 while any work
// area exists). The values after the handle are CCMN_InitWorkArea's.
uint32_t LNC_InitWorkArea(LNC_HANDLE* handle, int16_t inkNum, int16_t headNum, int16_t positionsPerHead,
                          const CCMN_LINE_TABLE* lineTable, int8_t split, const CCMN_SPLIT_TABLE* splitTable,
                          const void* polMaskInfo, const void* polMaskTable, uint16_t virtualNozzleNum = 0);
// Ends every work area that exists, whatever the switches say now.
void LNC_ExitWorkArea(LNC_HANDLE* handle);
// True while a module's work area exists.
bool LNC_HasWorkArea(const LNC_HANDLE* handle);

// Per pass (LncPass.cpp): the host's loss list into the store; the search
// of the current pass and the passes ahead, with CMS, NHC and PMC; the
// step to the next pass (before the scheduler's own step).
uint32_t LNC_UpdateLossNozzleInfo(LNC_HANDLE* handle, MLE_CONTEXT* mle, int32_t a, int32_t b, int32_t c, int32_t d);
uint32_t LNC_Proc(LNC_HANDLE* handle, const LNC_RESOURCE_HOLDER* holder, MLE_CONTEXT* mle);
void LNC_Next(LNC_HANDLE* handle, MLE_CONTEXT* mle);

// Gates to PMC: forwarded only while PMC is on.
void LNC_SetMaskIndex(LNC_HANDLE* handle, int8_t index);
uint8_t LNC_GetMaskIndex(const LNC_HANDLE* handle);
uint32_t LNC_UpdatePassMaskInfo(LNC_HANDLE* handle, MLE_CONTEXT* mle, int16_t ink, int16_t head, int32_t nozzleNum,
                                int8_t colorCode, uint8_t* maskBytes, uint32_t* maskValues);
uint32_t LNC_GetPOLMaskTable(const LNC_HANDLE* handle, const LNC_RESOURCE_HOLDER* holder, uint32_t* total,
                             uint32_t* width, uint32_t* rows, const uint8_t** table);
uint32_t LNC_ResetPassComplateInfo(LNC_HANDLE* handle);
uint8_t LNC_IsSkipOlMaskProc(LNC_HANDLE* handle, MLE_CONTEXT* mle, int16_t ink, int16_t head, int16_t nozzle,
                             int8_t colorCode);
// The rasters the searches since LNC_InitWorkArea found that no working
// nozzle prints (a lost nozzle alone, or lost in every pass over the
// raster, with both heads where two share it): one for each ink and
// raster, whatever the notification lists; kept after LNC_ExitWorkArea.
uint32_t LNC_GetUnprintedRasters(const LNC_HANDLE* handle);
// Entries the current pass has for the ink (0 with PMC off).
uint16_t LNC_GetPassMaskEntryNum(const LNC_HANDLE* handle, int16_t ink);

#endif
