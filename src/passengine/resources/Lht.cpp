/*
 * Builds, for each virtual nozzle array, the layer and halftone index of every nozzle from
 * per-layer start tables read from a resource. The calls expected are LHT_Allocate, then
 * LHT_SetVirtualNozzleArrayNum (the array count A sizes every pointer array and is frozen once
 * they exist), then LHT_LoadFromResource for the layer starts and halftone indices, then
 * LHT_CreateLayerArrayOfVirtualNozzleArray, whose per-nozzle arrays the getters return. The enable
 * flag decides whether anything is loaded and whether the mapping is filled or zeroed.
 */
#include "passengine/resources/Lht.h"

#include "passengine/frontend/EngineMemory.h"

namespace {

// Frees A arrays and their pointer array.
void FreeArrays(const IRACS_ENGINE_CALLBACKS* cb, uint16_t**& arrays, int count) {
  if (arrays == nullptr) return;
  for (int a = 0; a < count; ++a) EngineFree(cb, arrays[a]);
  EngineFree(cb, arrays);
}

// A pointer array of count arrays of n u16 each (none for n 0).
uint32_t AllocArrays(const IRACS_ENGINE_CALLBACKS* cb, uint16_t**& arrays, int count, int n,
                     uint32_t pointerCode, uint32_t arrayCode) {
  // The pointer array is made even when n < 1; in that case no per-array storage follows and 0 is
  // returned.
  arrays = EngineAlloc<uint16_t*>(cb, static_cast<uint64_t>(count));
  if (arrays == nullptr) return pointerCode;
  if (n < 1) return 0;
  for (int a = 0; a < count; ++a) {
    arrays[a] = EngineAlloc<uint16_t>(cb, static_cast<uint64_t>(n));
    if (arrays[a] == nullptr) return arrayCode;
  }
  return 0;
}

// True from 1.3 on: major 1 needs minor 3 or more, and any major of 2 or more passes.
bool VersionAtLeast13(int32_t major, int32_t minor) { return major >= 2 || (major == 1 && minor > 2); }

}  // namespace

uint32_t LHT_Allocate(LHT_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  // *out is written before the check, so it is null on failure; the table keeps its own copy of
  // the callbacks for later allocations.
  LHT_TABLE* t = EngineAlloc<LHT_TABLE>(callbacks);
  *out = t;
  if (t == nullptr) return kLhtErrAllocate;
  t->callbacks = *callbacks;
  return 0;
}

void LHT_Free_p_layer_array(LHT_TABLE* table) {
  if (table == nullptr) return;
  FreeArrays(&table->callbacks, table->nozzleLayers, table->arrayNum);
  FreeArrays(&table->callbacks, table->nozzleHalftones, table->arrayNum);
  table->nozzleNum = 0;
}

void LHT_Free(LHT_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (table == nullptr || *table == nullptr) return;
  LHT_TABLE* t = *table;
  FreeArrays(callbacks, t->layerStarts, t->arrayNum);
  FreeArrays(callbacks, t->layerHalftones, t->arrayNum);
  FreeArrays(callbacks, t->nozzleLayers, t->arrayNum);
  FreeArrays(callbacks, t->nozzleHalftones, t->arrayNum);
  EngineFree(callbacks, *table);
}

void LHT_SetOnOff(uint8_t flag, LHT_TABLE* table) { table->enable = flag; }

void LHT_SetVirtualNozzleArrayNum(int32_t count, LHT_TABLE* table) {
  // The count sizes every pointer array; it cannot change once they exist.
  if (table->layerStarts != nullptr || table->nozzleLayers != nullptr) return;
  table->arrayNum = static_cast<int16_t>(count < 0 ? 0 : (count > INT16_MAX ? INT16_MAX : count));
}

uint32_t LHT_LoadFromResource(RSC_CURSOR* cursor, int32_t major, int32_t minor, LHT_TABLE* table) {
  // A disabled table reads nothing and leaves the cursor where it was.
  if (table->enable == 0) return 0;
  // Reads go through a copy that is written back only at the end, so any format error leaves the
  // caller's cursor unmoved.
  RSC_CURSOR c = *cursor;
  uint16_t layers = 0;
  if (!c.U16(&layers) || layers > INT16_MAX) return kRscErrFormat;
  const int a = table->arrayNum;
  if (a >= 1) {
    // Both tables must be present in full: 2 tables × 2 bytes × A arrays × layers; A 2 with 3
    // layers needs 24 bytes.
    if (!c.Has(uint64_t{2} * 2 * static_cast<uint64_t>(a) * layers)) return kRscErrFormat;
    if (table->layerStarts != nullptr) return kRscErrFormat;  // loaded once per job
    table->layerNum = static_cast<int16_t>(layers);
    uint32_t rc = AllocArrays(&table->callbacks, table->layerStarts, a, layers, kLhtErrStartPointers,
                              kLhtErrStartArray);
    if (rc != 0) return rc;
    rc = AllocArrays(&table->callbacks, table->layerHalftones, a, layers, kLhtErrHalftonePointers,
                     kLhtErrHalftoneArray);
    if (rc != 0) return rc;
    if (layers > 0) {
      // The layer starts of all arrays come first, then the halftone indices of all arrays.
      for (int i = 0; i < a; ++i) c.U16s(table->layerStarts[i], layers);
      for (int i = 0; i < a; ++i) c.U16s(table->layerHalftones[i], layers);
    }
  } else {
    // With no arrays only the layer count is read; no table bytes are consumed.
    table->layerNum = static_cast<int16_t>(layers);
  }
  // The stacked flag byte is read only from format 1.3 on.
  if (VersionAtLeast13(major, minor) && !c.U8(&table->stacked)) return kRscErrFormat;
  *cursor = c;
  return 0;
}

uint32_t LHT_CreateLayerArrayOfVirtualNozzleArray(int32_t nozzleNum, LHT_TABLE* table) {
  const int a = table->arrayNum;
  const int n = nozzleNum < 0 ? 0 : (nozzleNum > INT16_MAX ? INT16_MAX : nozzleNum);
  // Arrays are rebuilt only when the nozzle count changed or none exist; otherwise they are
  // refilled in place.
  if (n != table->nozzleNum || table->nozzleLayers == nullptr) {
    LHT_Free_p_layer_array(table);
    if (a < 1) return 0;
    uint32_t rc = AllocArrays(&table->callbacks, table->nozzleLayers, a, n, kLhtErrStartPointers,
                              kLhtErrStartArray);
    if (rc == 0)
      rc = AllocArrays(&table->callbacks, table->nozzleHalftones, a, n, kLhtErrHalftonePointers,
                       kLhtErrHalftoneArray);
    if (rc != 0) {
      LHT_Free_p_layer_array(table);
      return rc;
    }
    table->nozzleNum = static_cast<int16_t>(n);
  }
  if (n < 1) return 0;
  const int layers = table->layerNum;
  for (int i = 0; i < a; ++i) {
    uint16_t* layer = table->nozzleLayers[i];
    uint16_t* halftone = table->nozzleHalftones[i];
    // A disabled, layerless or unloaded table maps every nozzle to layer 0 with halftone 0.
    if (table->enable == 0 || layers < 1 || table->layerStarts == nullptr) {
      for (int k = 0; k < n; ++k) layer[k] = halftone[k] = 0;
      continue;
    }
    const uint16_t* start = table->layerStarts[i];
    const uint16_t* ht = table->layerHalftones[i];
    int nozzle = n - 1;
    // From the top layer down: a nozzle belongs to the highest layer whose
    // start it reaches; nozzles below layer 0's start stay in layer 0.
    for (int k = layers - 1; k >= 0; --k) {
      // Example n 10, starts {2, 6}: layer 1 takes nozzles 9 to 6, layer 0 takes 5 to 2, and the
      // loop below puts 1 and 0 in layer 0 with ht[0]. A layer whose start lies above every nozzle
      // still unassigned claims none.
      while (nozzle >= 0 && static_cast<int16_t>(nozzle) >= static_cast<int16_t>(start[k])) {
        layer[nozzle] = static_cast<uint16_t>(k);
        halftone[nozzle] = ht[k];
        --nozzle;
      }
    }
    for (; nozzle >= 0; --nozzle) {
      layer[nozzle] = 0;
      halftone[nozzle] = ht[0];
    }
  }
  return 0;
}

uint8_t LHT_GetEnable(const LHT_TABLE* table) { return table->enable; }

uint16_t* LHT_GetLayerArrayOfVirtualNozzleArray(int32_t array, const LHT_TABLE* table) {
  // Null for an array outside [0, A) or before the mapping exists.
  if (array < 0 || array >= table->arrayNum || table->nozzleLayers == nullptr) return nullptr;
  return table->nozzleLayers[array];
}

uint16_t* LHT_GetHalftoneIndexArrayOfVirtualNozzleArray(int32_t array, const LHT_TABLE* table) {
  if (array < 0 || array >= table->arrayNum || table->nozzleHalftones == nullptr) return nullptr;
  return table->nozzleHalftones[array];
}

// Both return the same stacked flag read by LHT_LoadFromResource.
uint8_t LHT_GetStackedHTEachNozzleLineFlag(const LHT_TABLE* table) { return table->stacked; }
uint8_t LHT_IsValidStackedHTEachNozzleLine(const LHT_TABLE* table) { return table->stacked; }
