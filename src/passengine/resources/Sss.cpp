/*
 * Keeps a table of sub-scan shifts. SSS_Allocate copies the engine callbacks into the object, and
 * later allocations use that copy. SSS_SetOnOff gates SSS_LoadFromResource, which reads the
 * resolution and the shifts from the resource. The getters return what was loaded, and stay at 0
 * if nothing was. Calls run in the order Allocate, SetOnOff, Load, the getters, then Free.
 */
#include "passengine/resources/Sss.h"

#include "passengine/frontend/EngineMemory.h"

uint32_t SSS_Allocate(SSS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  SSS_TABLE* t = EngineAlloc<SSS_TABLE>(callbacks);
  *out = t;
  if (t == nullptr) return kSssErrAllocate;
  t->callbacks = *callbacks;
  return 0;
}

void SSS_Free(SSS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (table == nullptr || *table == nullptr) return;
  EngineFree(callbacks, (*table)->shifts);
  EngineFree(callbacks, *table);
}

void SSS_SetOnOff(uint8_t flag, SSS_TABLE* table) { table->enable = flag; }

uint32_t SSS_LoadFromResource(RSC_CURSOR* cursor, SSS_TABLE* table) {
  if (table->enable == 0) return 0;
  if (table->shifts != nullptr) return kRscErrFormat;  // loaded once per job
  // The parse works on a copy, so the caller's cursor only moves once the whole section has been
  // read.
  RSC_CURSOR c = *cursor;
  uint16_t resolution = 0;
  int16_t n = 0;
  if (!c.U16(&resolution) || !c.I16(&n)) return kRscErrFormat;
  // All 2 x n shift bytes must be present before anything is allocated, so a short resource fails
  // with nothing to undo.
  if (n >= 1 && !c.Has(uint64_t{2} * static_cast<uint64_t>(n))) return kRscErrFormat;
  table->resolution = resolution;
  if (n >= 1) {
    table->shifts = EngineAlloc<uint16_t>(&table->callbacks, static_cast<uint64_t>(n));
    if (table->shifts == nullptr) return kSssErrShifts;
    c.U16s(table->shifts, static_cast<uint64_t>(n));
  }
  // A negative count is stored as 0, so the getters see an empty list.
  table->shiftNum = n < 0 ? 0 : n;
  *cursor = c;
  return 0;
}

uint8_t SSS_GetEnable(const SSS_TABLE* table) { return table->enable; }
uint16_t SSS_GetShiftResolution(const SSS_TABLE* table) { return table->resolution; }
uint16_t SSS_GetShiftNum(const SSS_TABLE* table) { return static_cast<uint16_t>(table->shiftNum); }

uint16_t SSS_GetShift(int32_t index, const SSS_TABLE* table) {
  if (index < 0 || index >= table->shiftNum || table->shifts == nullptr) return 0;
  return table->shifts[index];
}
