// Pass scheduler queries that read the table, the page's colour maps and
// the current head table without building a head table of their own.
#ifndef QZ_PASSENGINE_MLEQUERIES_H
#define QZ_PASSENGINE_MLEQUERIES_H

#include <cstdint>

#include "passengine/scheduler/Mle.h"

constexpr uint32_t kMleErrAutoBottomPhase = 240;
constexpr uint32_t kMleErrAutoBottomLayer = 241;
constexpr uint32_t kMleErrAutoBottomTarget = 245;
constexpr uint32_t kMleErrMinLength = 281;
constexpr uint32_t kMleErrPreBuffer = 290;

uint32_t MLE_GetMinLength(const MLE_CONTEXT* context, uint32_t* out);
uint32_t MLE_GetPreBuffringRasterPos(const MLE_CONTEXT* context, uint32_t* out);
bool MLE_IsBRSCalculationMethod(const MLE_CONTEXT* context);
bool MLE_BRS(const MLE_CONTEXT* context);
uint8_t MLE_BRSUpper(const MLE_CONTEXT* context);
uint8_t MLE_BRSLower(const MLE_CONTEXT* context);
uint8_t MLE_BRSAutoLower(const MLE_CONTEXT* context);
uint8_t MLE_BRSPositioning(const MLE_CONTEXT* context);
// The automatic bottom range of the page: where its last printing band
// starts and how long it is; also records the auto-bottom end raster. 241
// also for a reference layer whose feeds sum to 0 and for a missing mode-3
// record when the table gives no fixed offset.
uint32_t MLE_GetAutoBottomRange(MLE_CONTEXT* context, uint32_t* start, uint32_t* length);
uint32_t MLE_GetHeadTopPosition(const MLE_CONTEXT* context);
uint32_t MLE_GetHeadheight(const MLE_CONTEXT* context);

uint16_t MLE_GetOffsetNozzle(const MLE_CONTEXT* context, int32_t colour);
uint16_t MLE_GetOffsetNozzleMax(const MLE_CONTEXT* context);
uint16_t MLE_GetIndexNozzle(const MLE_CONTEXT* context, int32_t colour);
uint16_t MLE_GetUpperColumnIndex(const MLE_CONTEXT* context);
uint16_t MLE_GetNozzleOffsetZRAS(const MLE_CONTEXT* context, uint8_t code);
void MLE_GetZRASColorCode(const MLE_CONTEXT* context, uint32_t* count, uint8_t* codes);
uint32_t MLE_GetUNDIndex(const MLE_CONTEXT* context, int32_t value);
uint32_t MLE_GetNozzleMax(const MLE_CONTEXT* context);
uint16_t MLE_GetNormalMaxFeed(const MLE_CONTEXT* context);
uint16_t MLE_GetNozzlePitchIncludedNozzleInfo(const MLE_CONTEXT* context);
uint8_t MLE_GetLayeredHTEnable(const MLE_CONTEXT* context);
void MLE_GetPOLPassNo(const MLE_CONTEXT* context, uint32_t* a, uint32_t* b);
uint8_t MLE_FindPOLIndex(const MLE_CONTEXT* context, int32_t pol);

// The FTrans nozzle-range table, read only when it exists and the mode copy
// has flag 0x10.
uint32_t MLE_GetFtransCalcPassNum(const MLE_CONTEXT* context);
uint16_t MLE_GetFtransCalcPOL(const MLE_CONTEXT* context, uint32_t pol);
uint32_t MLE_GetFtransCalcPOLIndex(const MLE_CONTEXT* context);
void MLE_SetFtransCalcPOLIndex(MLE_CONTEXT* context, int64_t first);

uint32_t MLE_SetYdsCorrectionArray(MLE_CONTEXT* context, int32_t columns, int32_t entries,
                                   const int16_t* const* numerators, const int16_t* const* denominators);
uint32_t MLE_SetNlmChipUsed(MLE_CONTEXT* context, int32_t kind, int32_t count, const uint16_t* heads);
uint32_t MLE_SetRlsDischargeTiming(MLE_CONTEXT* context, int32_t timing);

uint16_t MLE_GetEndHeadNo(const MLE_CONTEXT* context, int32_t colour);
uint16_t MLE_GetHeadOffsetSize(const MLE_CONTEXT* context, int32_t head);
uint16_t MLE_GetHeadNum(const MLE_CONTEXT* context);
// 0 for a head outside the table or a divisor of 0.
uint32_t MLE_GetNozzleNum(const MLE_CONTEXT* context, int32_t head, uint32_t divisor);
uint16_t MLE_GetVirtualNozzleNum(const MLE_CONTEXT* context);

// Queries that build the head table of another pass; the caller restores
// the current pass with MLE_MakeHeadTable.
uint32_t MLE_GetFooterTopPosition(MLE_CONTEXT* context, uint32_t* position, uint8_t* present);
uint32_t MLE_GetHeadPosAfterPass(MLE_CONTEXT* context, int32_t ahead, uint8_t* present, uint32_t* vpos,
                                 uint32_t* position, uint32_t* firstHeadVpos, uint16_t* maskGroup);
uint32_t MLE_BRSPositioningGap(MLE_CONTEXT* context, uint32_t* gap);
// 252 also for a mode copy of fewer than two layers when MWSW passes exist.
uint32_t MLE_BRSCorrectLowerPosition(MLE_CONTEXT* context, uint32_t* position);
uint32_t MLE_GetHTMaskSwitchingPosition(MLE_CONTEXT* context, uint32_t* start, uint32_t* position);
// The last raster the colour can print in the current pass (0xFFFFFFFF:
// none); leaves the nozzle-info block filled for its last used head.
uint32_t MLE_GetNozzleEndPosition(MLE_CONTEXT* context, int32_t colour);
uint16_t MLE_GetHeadOffset(MLE_CONTEXT* context, int32_t colour, uint32_t head);
void MLE_GetHeadInfo(MLE_CONTEXT* context, int32_t colour, uint32_t head, int16_t* offset, int16_t* nozzles,
                     uint16_t range[2], uint16_t previous[2], uint16_t next[2], uint8_t** states,
                     uint16_t** halftones);
// The largest memory need of the schedules of the table's modes (selects
// and frees every mode's schedule).
uint32_t MLE_SumAllocateMemorySize(MLE_CONTEXT* context, uint32_t* size);
// Fills a MIR entry's per-pass values: 0 for a null pass of the layer type,
// else the next of the values, cyclically from (start + count - 1) mod count.
void SetMIRProcess(MLE_MIR_ENTRY* entry, uint16_t layerType, int32_t count, const uint16_t* values, int32_t start,
                   uint32_t value, const MLE_MW_MODE* nullPasses);
// Builds (first call) and fills the MIR block (206, 271); the entry array
// holds exactly the entries written.
uint32_t MLE_GetMIR(MLE_CONTEXT* context, MLE_MIR** out);

#endif
