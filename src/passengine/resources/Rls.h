// RLS, the discharge-timing nozzle areas: for nozzle lines of the second
// head kind, which nozzle areas may fire at the current discharge timing.
#ifndef QZ_PASSENGINE_RLS_H
#define QZ_PASSENGINE_RLS_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

struct RLS_AREA {
  int16_t count;
  uint16_t* areas;  // nozzle-area numbers that may fire
};

struct RLS_TABLE {
  uint8_t enable;
  int16_t lineNum;
  uint16_t* headKinds;
  uint8_t kindsPresent;
  uint8_t* lineCodes;
  int16_t areaNum;
  RLS_AREA* areas;  // one per discharge timing
  uint8_t areasPresent;
  int16_t timing;
  uint8_t timingSet;
  int16_t kind2Num;
  uint16_t* kind2Lines;  // ascending line indexes of head kind 2
  IRACS_ENGINE_CALLBACKS callbacks;
};

constexpr uint32_t kRlsErrAllocate = 990;  // the object itself
constexpr uint32_t kRlsErrHeadKinds = 991;
constexpr uint32_t kRlsErrAreas = 992;
constexpr uint32_t kRlsErrAreaList = 993;
constexpr uint32_t kRlsErrKind2Lines = 994;
constexpr uint32_t kRlsErrLineCodes = 995;
constexpr uint32_t kRlsErrTooFewCodes = 996;
constexpr uint32_t kRlsErrSplitNoBlocks = 997;
constexpr uint32_t kRlsErrSplitTooFew = 998;

uint32_t RLS_Allocate(RLS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void RLS_Free(RLS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks);

void RLS_SetNozzleLineNum(int32_t lineNum, RLS_TABLE* table);
uint32_t RLS_PrepareBeforeLoadingModelResource(int32_t lineNum, uint32_t kindsPresent, RLS_TABLE* table);
uint32_t RLS_CopyHeadKindOfNozzleLine(const uint16_t* kinds, uint32_t lineNum, uint32_t present, RLS_TABLE* table);
uint32_t RLS_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, RLS_TABLE* table);
uint32_t RLS_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, RLS_TABLE* table);
void RLS_SetArrayOfNozzleAreaOfDischargeTimingExistence(int32_t flag, RLS_TABLE* table);
uint32_t RLS_LoadNozzleAreaOfEachDischargeTiming(RSC_CURSOR* cursor, RLS_TABLE* table);
uint32_t RLS_SetDischargeTiming(int32_t timing, RLS_TABLE* table);
uint8_t RLS_IsValid(const RLS_TABLE* table);
// 1 when the nozzle area must not fire at the current timing.
uint8_t RLS_JudgedDisableNozzleArea(int32_t code, int32_t nozzleArea, const RLS_TABLE* table);

#endif
