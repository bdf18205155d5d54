// LHT, the layered-halftone table: per virtual nozzle array (one per colour
// of the resource's colour list) the layers' start nozzles and halftone
// indexes, and, built on demand for the schedule's nozzle count, the layer
// number and halftone index of every nozzle.
#ifndef QZ_PASSENGINE_LHT_H
#define QZ_PASSENGINE_LHT_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

struct LHT_TABLE {
  uint8_t enable;
  int16_t arrayNum;           // A
  int16_t layerNum;           // L
  uint16_t** layerStarts;     // A arrays of L (ascending start nozzles)
  uint16_t** layerHalftones;  // A arrays of L
  int16_t nozzleNum;          // N of the per-nozzle arrays
  uint16_t** nozzleLayers;    // A arrays of N
  uint16_t** nozzleHalftones; // A arrays of N
  uint8_t stacked;
  IRACS_ENGINE_CALLBACKS callbacks;
};

constexpr uint32_t kLhtErrAllocate = 901;       // the object itself
constexpr uint32_t kLhtErrStartPointers = 902;
constexpr uint32_t kLhtErrStartArray = 903;
constexpr uint32_t kLhtErrHalftonePointers = 904;
constexpr uint32_t kLhtErrHalftoneArray = 905;

uint32_t LHT_Allocate(LHT_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void LHT_Free(LHT_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks);
void LHT_Free_p_layer_array(LHT_TABLE* table);

void LHT_SetOnOff(uint8_t flag, LHT_TABLE* table);
void LHT_SetVirtualNozzleArrayNum(int32_t count, LHT_TABLE* table);
// Reads nothing when disabled: u16 L, A x L start nozzles, A x L halftone
// indexes, and from version 1.3 the stacked flag byte.
uint32_t LHT_LoadFromResource(RSC_CURSOR* cursor, int32_t major, int32_t minor, LHT_TABLE* table);
// Builds (when N changed) and fills the per-nozzle arrays.
uint32_t LHT_CreateLayerArrayOfVirtualNozzleArray(int32_t nozzleNum, LHT_TABLE* table);

uint8_t LHT_GetEnable(const LHT_TABLE* table);
// Null for an array index outside 0 .. A - 1 or before the arrays exist.
uint16_t* LHT_GetLayerArrayOfVirtualNozzleArray(int32_t array, const LHT_TABLE* table);
uint16_t* LHT_GetHalftoneIndexArrayOfVirtualNozzleArray(int32_t array, const LHT_TABLE* table);
uint8_t LHT_GetStackedHTEachNozzleLineFlag(const LHT_TABLE* table);
uint8_t LHT_IsValidStackedHTEachNozzleLine(const LHT_TABLE* table);

#endif
