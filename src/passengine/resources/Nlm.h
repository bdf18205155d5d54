// NLM, the nozzle-line map: head kind and colour code of every nozzle line,
// the heads in use per head kind and the vertical head shifts they give.
#ifndef QZ_PASSENGINE_NLM_H
#define QZ_PASSENGINE_NLM_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

// One head kind's used-head list, in the order NLM_SetChipUsed received it; count is 0 for a kind
// with no heads.
struct NLM_USED_HEADS {
  int16_t count;
  uint16_t* heads;
};

// Filled in order by the prepare call, the head-kind load and the colour-code setters, and then
// one NLM_SetChipUsed per kind; the getters only read it.
struct NLM_MAP {
  uint8_t enable;
  // Clamped to 0 .. 32767 and used only to derive the shifts.
  int16_t headNum;
  // Length of headKinds, lineCodes and lineShifts, fixed by the first prepare call.
  int16_t lineNum;
  uint16_t* headKinds;  // 1 or 2 per line
  uint8_t kindsPresent;
  uint8_t* lineCodes;
  // Set by the first NLM_SetChipUsed call and required by NLM_IsValid.
  uint8_t chipsSet;
  NLM_USED_HEADS used[2];  // head kind 1, head kind 2
  // headNum - 1 minus the largest used head of each kind.
  int16_t kindShift[2];    // in heads
  uint16_t* lineShifts;
  uint8_t hasKind2;
  // The line whose shift NLM_GetBaseHeadVerticalShiftAmount returns.
  int16_t baseLine;
  IRACS_ENGINE_CALLBACKS callbacks;
};

// Codes returned by the functions below; 0 means success.
constexpr uint32_t kNlmErrAllocate = 980;  // the object itself
constexpr uint32_t kNlmErrHeadKinds = 981;
constexpr uint32_t kNlmErrUsedHeads = 982;
constexpr uint32_t kNlmErrLineShifts = 983;
constexpr uint32_t kNlmErrLineCodes = 984;
constexpr uint32_t kNlmErrTooFewCodes = 985;
constexpr uint32_t kNlmErrSplitNoBlocks = 986;
constexpr uint32_t kNlmErrSplitTooFew = 987;

uint32_t NLM_Allocate(NLM_MAP** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void NLM_Free(NLM_MAP** map, const IRACS_ENGINE_CALLBACKS* callbacks);

void NLM_SetArrayOfHeadKindOfNozzleLineExistence(int32_t present, NLM_MAP* map);
uint32_t NLM_PrepareBeforeLoadingResource(int32_t headNum, int32_t lineNum, int32_t kindsPresent, NLM_MAP* map);
uint32_t NLM_LoadHeadKindOfNozzleLine(RSC_CURSOR* cursor, NLM_MAP* map);
uint16_t* NLM_GetHeadKindOfNozzleLinePointer(uint16_t* lineNum, uint8_t* present, NLM_MAP* map);
uint32_t NLM_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, NLM_MAP* map);
uint32_t NLM_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, NLM_MAP* map);
uint32_t NLM_SetChipUsed(int32_t kind, uint32_t count, const uint16_t* usedHeads, NLM_MAP* map);
uint8_t NLM_IsValid(const NLM_MAP* map);
void NLM_GetUseHeadRange(uint32_t code, uint16_t* first, uint16_t* last, const NLM_MAP* map);
uint16_t NLM_GetHeadVerticalShiftAmount(uint32_t code, const NLM_MAP* map);
uint16_t NLM_GetBaseHeadVerticalShiftAmount(const NLM_MAP* map);
int16_t NLM_GetHeadTopShiftAmount(uint32_t code, const NLM_MAP* map);

#endif
