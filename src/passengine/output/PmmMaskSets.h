// POL mask sets: the mask rows of every pass-overlap kind of the unit, made
// once per job and remade at page start only where a kind's row count
// changed, the feed-transfer table that names the set of each POL index and
// colour group, and the single mask values the complement module reads.
//
// Where the sets come from in the engine resource:
//   kind records     the unit's nozzle groups; kind word = group flags; a
//                    group's u16 values: [0] row count (0: the scheduler's
//                    feed-transfer POL width), [1], [2] level range or
//                    threshold (first, last)
//   mask index table `unitArray`, `unitArrayWidth` entries per POL index:
//                    entry = list[(colour mod width) + POL index x width]
//   pattern data     gradation pairs `modelWords0` (high, low), fixed
//                    dispersion pattern `modelWords1` pair 0 (step 1) and
//                    `modelWords2` pair 0 (step 2), threshold matrix
//                    `modelMatrices` [part 0x40 .a] with row step part .b,
//                    pattern table `modelPatterns` [part 0x200 .a],
//                    gradation phases = `modelBytes5` (signed phase offsets),
//                    reading table `modelBytes6`
// A kind that names data the resource lacks makes no rows (its rows print
// unmasked through the solid or level-0 path).
#ifndef QZ_PASSENGINE_PMMMASKSETS_H
#define QZ_PASSENGINE_PMMMASKSETS_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/scheduler/Mle.h"
#include "passengine/resources/RscTables.h"

// One POL kind's masks.
struct PMM_POL_ENTRY {
  uint16_t index;    // POL index (nozzle-group number); 0xFFFF free
  uint16_t kind;     // kind word
  int16_t group;     // nozzle-group index
  uint32_t length;   // bytes of one row (one pattern)
  int32_t count;     // rows of one gradation phase; -1 while free
  uint32_t stride;   // bytes of one gradation phase
  uint32_t phases;   // gradation phases (1 for other kinds)
  uint8_t* setA;     // mask rows (owned)
  uint8_t* setB;     // complement rows (owned)
};

struct PMM_POL_STATE {
  const RSC_ICM_TABLE* table;
  PMM_POL_ENTRY* entries;  // one per nozzle group, then one per extra feed-transfer pass
  int32_t entryNum;
  int32_t groupEntries;    // entries of the nozzle groups
  // Feed-transfer table: rows x groups u16 set numbers (0xFFFF none).
  uint16_t* ftrans;
  int32_t ftransRows;
  int32_t ftransGroups;
  uint16_t polCycle;
  // Per-colour offset table of the reading positions: the resource gives
  // none, so it stays null and every reading position is 0.
  const int8_t* offsets;
  int32_t offsetWidth;
  uint8_t order32[32];
  uint8_t orderBuilt;
};

constexpr uint32_t kPmmErrDispersion = 26;
constexpr uint32_t kPmmErrFtrans = 27;
constexpr uint32_t kPmmErrGradationRows = 36;
constexpr uint32_t kPmmErrFixedRows = 38;
constexpr uint32_t kPmmErrMatrixRows = 48;
constexpr uint32_t kPmmErrPatternAlloc = 76;
constexpr uint32_t kPmmErrKindTable = 77;
constexpr uint32_t kPmmErrSets = 78;
constexpr uint32_t kPmmErrNozzle = 92;

bool PMM_CheckKindPOLMaskPatternExists(uint32_t kind);
bool PMM_CheckKindGradationDispersionPOL(uint32_t kind);

uint32_t PMM_Alloc_POLMaskPattern(PMM_POL_STATE** out, const RSC_ICM_TABLE* table, MLE_CONTEXT* mle,
                                  const IRACS_ENGINE_CALLBACKS* callbacks);
uint32_t PMM_ReAlloc_POLMaskPattern(PMM_POL_STATE* state, MLE_CONTEXT* mle, const IRACS_ENGINE_CALLBACKS* callbacks);
void PMM_Free_POLMaskPattern(PMM_POL_STATE** state, const IRACS_ENGINE_CALLBACKS* callbacks);

// The feed-transfer table: one row per POL index of the resource and one per
// extra feed-transfer pass, one u16 per colour group, 0xFFFF before filling.
uint32_t PMM_Alloc_CRPMTable(PMM_POL_STATE* state, MLE_CONTEXT* mle, const IRACS_ENGINE_CALLBACKS* callbacks);
void PMM_SetInfo_FtransPOLMask(PMM_POL_STATE* state, MLE_CONTEXT* mle);

// The entry for a row of a colour, through the mask index table; null when
// the table has none.
const PMM_POL_ENTRY* PMM_EntryFor(const PMM_POL_STATE* state, int32_t color, uint32_t polIndex);

// The mask kind of a nozzle (head x colours + colour, nozzle within the
// head) in the pass of the given (absolute) number, and for the shared
// kinds the gradation of its mask row; the scheduler is back at its current
// pass afterwards. The split and callback arguments are not read.
uint32_t PMM_GetPOLMaskGrad(MLE_CONTEXT* mle, int32_t, int32_t, const PMM_POL_STATE* state,
                            const RSC_NOZZLE_GROUP* layers, int32_t pass, int16_t headColor, int16_t nozzle, int32_t,
                            uint8_t* kind, uint8_t* value);

#endif
