// SSS, the sub-scan shift table: a shift resolution and a list of shifts
// that the band engine's value queries read out.
#ifndef QZ_PASSENGINE_SSS_H
#define QZ_PASSENGINE_SSS_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

struct SSS_TABLE {
  uint8_t enable;
  uint16_t resolution;
  int16_t shiftNum;
  uint16_t* shifts;
  IRACS_ENGINE_CALLBACKS callbacks;
};

constexpr uint32_t kSssErrAllocate = 921;  // the object itself
constexpr uint32_t kSssErrShifts = 922;

uint32_t SSS_Allocate(SSS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void SSS_Free(SSS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks);
void SSS_SetOnOff(uint8_t flag, SSS_TABLE* table);
// Reads nothing when disabled: u16 resolution, i16 count, count u16 shifts.
uint32_t SSS_LoadFromResource(RSC_CURSOR* cursor, SSS_TABLE* table);
uint8_t SSS_GetEnable(const SSS_TABLE* table);
uint16_t SSS_GetShiftResolution(const SSS_TABLE* table);
uint16_t SSS_GetShiftNum(const SSS_TABLE* table);
// 0 for an index outside 0 .. count - 1.
uint16_t SSS_GetShift(int32_t index, const SSS_TABLE* table);

#endif
