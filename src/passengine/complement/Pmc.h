// PMC, the pass-mask complement: follows each complement raster through the
// passes ahead (at most 32 pass offsets), notes which nozzle prints it in
// each, whether that nozzle or its overlap partner is lost and under which
// stack number, picks distribution tables from the PMC model and writes
// mask values into a ring of per-pass lists. Ring slot (ring index + n) mod
// 32 holds the entries of the pass n passes after the current one. When a
// pass is masked the current slot's values go into the pass's per-nozzle
// mask arrays; the slot is emptied and the ring stepped after the pass.
#ifndef QZ_PASSENGINE_COMPLEMENT_PMC_H
#define QZ_PASSENGINE_COMPLEMENT_PMC_H

#include <cstdint>

#include "passengine/complement/Ccmn.h"
#include "passengine/frontend/IracTypes.h"

struct PMC_RESOURCE;

// One entry of a pass list: a virtual nozzle with its mask value in its
// primary head and in the overlapping secondary head.
struct PMC_PASS_ENTRY {
  uint16_t virtualNozzle;
  uint16_t primary;
  uint16_t secondary;
};

// No value: the nozzle's mask stays as it is.
constexpr uint16_t kPmcNoValue = 0xFFFF;

struct PMC_CONTEXT {
  uint8_t on;
  uint16_t** passNum;           // per ring slot: entries per ink
  PMC_PASS_ENTRY*** passLists;  // per ring slot: per ink a list
  uint8_t maskIndex;            // top three bits of every mask byte written
  uint8_t ringIndex;
  // What the work area was built for.
  int16_t slotNum;
  int16_t inkNum;
  uint32_t listCapacity;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

constexpr uint32_t kPmcErrAllocate = 950;
constexpr uint32_t kPmcErrWorkAreaMemory = 952;
constexpr uint32_t kPmcErrNozzleCount = 953;
constexpr uint32_t kPmcErrModel = 954;
constexpr uint32_t kPmcErrPassOffset = 955;
constexpr uint32_t kPmcErrContext = 958;

// Off: 0, nothing allocated. On: the ring, its lists sized 32 x the store's
// per-ink maximum, or the virtual nozzle count when smaller (entries are
// unique per nozzle); 930 while it exists.
uint32_t PMC_InitWorkArea(PMC_CONTEXT* context, const CCMN_CONTEXT* store);
void PMC_ExitWorkArea(PMC_CONTEXT* context, const CCMN_CONTEXT* store);

// PMC_Watch, then PMC_SetPMCInfo.
uint32_t PMC_Proc(PMC_CONTEXT* context, const PMC_RESOURCE* resource, CCMN_CONTEXT* store, MLE_CONTEXT* mle,
                  uint8_t cmsOn);
// The pass watch over the store's complement rasters, pass by pass through
// the search window. For every record, whether a nozzle of the ink prints
// its raster in some pass and whether a working one does
// (CCMN_IsComplateRasterLost). With `complement`, for the records PMC
// complements (with the CMS on byte 1 only those of type 1) under the
// passes of their head-table word: per pass offset whether a nozzle prints
// the raster, whether it (and its overlap partner) is lost and its stack,
// into the record's pass fields. It leaves the ring alone, so the search
// can count the rasters no working nozzle prints before the ring takes any
// entry.
uint32_t PMC_Watch(const PMC_RESOURCE* resource, CCMN_CONTEXT* store, MLE_CONTEXT* mle, uint8_t cmsOn, bool complement);
uint32_t PMC_SetPMCInfo(MLE_CONTEXT* mle, PMC_CONTEXT* context, const PMC_RESOURCE* resource, CCMN_CONTEXT* store,
                        uint8_t cmsOn);
// Appends to the list of the slot `passOffset` ahead; a full list and a
// nozzle already listed drop the entry. Always 0.
uint32_t PMC_SetPassComplateInfo(PMC_CONTEXT* context, const CCMN_CONTEXT* store, int16_t passOffset, int16_t ink,
                                 uint16_t virtualNozzle, uint16_t primary, uint16_t secondary);
// Writes the current slot's values of one ink into the per-nozzle arrays of
// one head and colour code (nozzleNum entries each).
uint32_t PMC_UpdatePassMaskInfo(PMC_CONTEXT* context, CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink,
                                uint16_t head, int32_t nozzleNum, uint8_t colorCode, uint8_t* maskBytes,
                                uint32_t* maskValues);
// 1 when the current slot lists the nozzle with no value for one head.
uint8_t PMC_IsSkipOlMaskProc(PMC_CONTEXT* context, CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink, int16_t head,
                             int16_t nozzle, int8_t colorCode);
void PMC_SetMaskIndex(PMC_CONTEXT* context, uint8_t index);
uint8_t PMC_GetMaskIndex(const PMC_CONTEXT* context);
// The model's mask table: bytes per row, rows, their product and the rows.
void PMC_GetPOLMaskTable(const PMC_RESOURCE* resource, uint32_t* total, uint32_t* width, uint32_t* rows,
                         const uint8_t** table);
void PMC_ResetPassComplateInfo(PMC_CONTEXT* context, const CCMN_CONTEXT* store);
void PMC_Next(PMC_CONTEXT* context, const CCMN_CONTEXT* store, MLE_CONTEXT* mle);
// Entries of the current slot for the ink (0 without a work area).
uint16_t PMC_GetPassComplateNum(const PMC_CONTEXT* context, int16_t ink);

#endif
