// MLE, the pass scheduler: where the print head stands on the paper for each
// nozzle pass of a page. This file holds its context and records and the
// operations built so far: construction (head offsets of the virtual
// nozzle column), page start (colour maps, head top position), mode
// selection with its checks, the schedule's release, stepping state and
// null passes.
//
// Virtual nozzles: nozzle n of head h is offset[h] + n, offset[0] = 0,
// offset[h + 1] = offset[h] + nozzles[h] - overlap[h].
#ifndef QZ_PASSENGINE_MLE_H
#define QZ_PASSENGINE_MLE_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/Rsc.h"

constexpr int kMleMaxColors = 32;
constexpr int kMlePhaseNum = 6;  // upper, upper transition, normal, MWSW, FTrans, footer

// Layer types (kind modulo 20) that open the six phases, in phase order.
constexpr int16_t kMlePhaseKinds[kMlePhaseNum] = {0, 9, 1, 6, 10, 2};
// Kinds filed in the schedule's layer slots, in slot order.
constexpr int16_t kMleSlotKinds[] = {0, 9, 1, 21, 3, 4, 6, 7, 10, 12, 2};
constexpr int kMleSlotNum = sizeof kMleSlotKinds / sizeof kMleSlotKinds[0];

// Bottom-of-page records, built with the bottom tables. An entry with
// first >= end prints nothing.
struct MLE_NOZZLE_RANGE {
  uint16_t first;
  uint16_t end;
  uint8_t maskGroup;
  uint8_t subMask;
};

struct MLE_FTRANS_ENTRY {
  int32_t position;
  uint16_t first;
  uint16_t overlapStart;
  uint16_t trimmedOverlapStart;  // end - this is the pass's POL width
  uint16_t end;
  uint8_t maskGroup;
  uint8_t subMask;
  uint16_t overlapMask;  // 0xFFFF: none; the entry's POL index
};
// The MIR block of the MIR query: per phase the feed (or 0 for a null
// pass) of every pass of one cycle.
struct MLE_MIR_ENTRY {
  uint32_t phaseId;  // phase + 1
  uint32_t length;
  uint32_t* values;
};
struct MLE_MIR {
  uint32_t entryNum;
  MLE_MIR_ENTRY* entries;
  uint32_t flaggedPhase;
  uint32_t passDistance;
};

struct MLE_SPLIT_RECORD {
  uint8_t repeat;
  int16_t firstShare;
  int16_t secondShare;
  uint8_t kind;  // 2 or 3
  int32_t splitPoint;
  int32_t partnerFeed;
  uint8_t* passFlags;  // one per footer pass
};

struct MLE_SCHEDULE {
  MLE_FTRANS_ENTRY* ftrans;       // phase-4 count entries
  MLE_NOZZLE_RANGE* footer;       // phase-5 count entries
  MLE_NOZZLE_RANGE* dummyHeads;   // only during the build
  MLE_MW_LAYER** dummyLayers;     // only during the build
  int32_t phaseCount[kMlePhaseNum];
  int32_t dummyPassNum;
  MLE_MW_LAYER* slots[kMleSlotNum];
  MLE_MW_MODE mode;  // private copy; mode.layers is the owned private layer array
  int16_t deltaNum;
  int16_t* delta;
  uint16_t* footerFeeds;
  uint16_t* ftransFeeds;
  uint16_t* kind12Feeds;
  int32_t layerStart[5];  // kinds 9, 1, 6, 10, 2
  int16_t largestNozzleEnd;
  int32_t pageLength;
  uint16_t polCycle;
  MLE_SPLIT_RECORD* split;
  int32_t pageEndAnchor;
  int32_t phaseAnchor;
  uint16_t pageExtent;
};

struct MLE_HEAD_ENTRY {
  uint16_t maskGroup;
  uint16_t subMask;
  uint16_t first;  // overlap window
  uint16_t end;
};

struct MLE_HEAD_TABLE {
  int32_t position;
  MLE_HEAD_ENTRY* entries;    // one per head
  uint16_t** overlapMasks;    // head h + 1's mask array at index h (null without overlap)
  uint16_t (*origins)[2];     // head-gap pairs: virtual nozzles both heads cover
  int16_t* offsets;           // first virtual nozzle of each head
  int16_t firstUsed;
  int16_t endUsed;
  int16_t passShift;
  uint16_t polParity;
  int32_t polPassA;
  int32_t polPassB;
  uint16_t* polNumbers;       // per head
  int32_t* nozzleOffsets;     // per-nozzle arrays, largest nozzle end long
  uint16_t* nozzleHeads;
  uint16_t* nozzleMasks;
  uint8_t* nozzleStates;
  uint8_t* lhtStates;
};

struct MLE_NOZZLE_INFO {
  int16_t head;
  uint16_t nozzleNum;
  uint16_t prevOverlapFirst;
  uint16_t prevOverlapEnd;
  uint16_t nextOverlapFirst;
  uint16_t nextOverlapEnd;
  int16_t pitch;
  uint16_t maskGroup;
  uint16_t subMask;
  uint16_t* prevOverlapMask;
  uint16_t* nextOverlapMask;
  uint16_t polParity;
  uint32_t headPosition;
  int16_t firstNozzle;
  int16_t endNozzle;
  int32_t* offsets;
  uint16_t* heads;
  uint16_t* masks;
  uint8_t* states;
  uint16_t* lhtLayers;
  uint16_t* lhtHalftones;
  uint16_t polNumber;
  uint8_t splitPresent;
  uint8_t splitKind;
  int32_t splitSecondShare;
  uint16_t ydsShift;
};

// The page's colours: one code and one reverse table position per colour.
struct MLE_COLOR_BLOCK {
  uint16_t count;
  uint8_t* codes;
  uint16_t* positions;
};

struct MLE_CONTEXT {
  int16_t option;
  IRACS_ENGINE_CALLBACKS callbacks;
  uint32_t autoBottomEnd;
  RSC_MLE_TABLE* table;
  // Page colour maps.
  int16_t uniqueNum;
  int16_t rank[kMleMaxColors];
  int16_t uniqueOffset[kMleMaxColors];
  int16_t lowestIndex;
  int16_t upperIndex;
  int16_t smallestNegatedRaw;
  int16_t colorNum;
  int16_t uniqueOf[kMleMaxColors];
  int16_t nozzleShift[kMleMaxColors];
  int16_t highestTop;
  int16_t lowestTop;
  MLE_COLOR_BLOCK* colors;
  uint32_t vpos;
  uint32_t passIndex;
  int32_t weaveShift;
  MLE_SCHEDULE schedule;
  int32_t printStart;
  int32_t printEnd;
  uint32_t schedulePageLength;
  MLE_HEAD_TABLE head;
  MLE_NOZZLE_INFO info;
  MLE_MIR* mir;
  LHT_TABLE* lht;
  YDS_TABLE* yds;
  NLM_MAP* nlm;
  RLS_TABLE* rls;
};

constexpr uint32_t kMleErrAllocate = 201;
constexpr uint32_t kMleErrLayerCopy = 202;
constexpr uint32_t kMleErrScheduleAlloc = 203;
constexpr uint32_t kMleErrHeadEntries = 204;
constexpr uint32_t kMleErrHeadOverlaps = 205;
constexpr uint32_t kMleErrMirAlloc = 206;
constexpr uint32_t kMleErrNextHeadTable = 222;
constexpr uint32_t kMleErrWeaveHeadTable = 223;
constexpr uint32_t kMleErrCreateHeadTable = 225;
constexpr uint32_t kMleErrFooterTop = 224;
constexpr uint32_t kMleErrMakeHeadTable = 226;
constexpr uint32_t kMleErrNoMode = 242;
constexpr uint32_t kMleErrColor = 243;
constexpr uint32_t kMleErrDummyPasses = 244;
constexpr uint32_t kMleErrPageOffset = 246;
constexpr uint32_t kMleErrFeedTable = 247;
constexpr uint32_t kMleErrModulatedFeed = 248;
constexpr uint32_t kMleErrMode = 249;  // a selected mode the scheduler cannot walk
constexpr uint32_t kMleErrLowerFTrans = 251;
constexpr uint32_t kMleErrLowerHeadTable = 252;
constexpr uint32_t kMleErrGapNegative = 253;
constexpr uint32_t kMleErrGapHeadTable = 254;
constexpr uint32_t kMleErrPassesBack = 260;
constexpr uint32_t kMleErrPassIndex = 261;
constexpr uint32_t kMleErrSpecHeadTable = 262;
constexpr uint32_t kMleErrMirHeadTable = 271;
constexpr uint32_t kMleErrSwitchStart = 282;
constexpr uint32_t kMleErrSwitchHeadTable = 283;
constexpr uint32_t kMleErrSwitchNoHead = 284;
constexpr uint32_t kMleErrLookAhead = 957;

uint32_t MLE_Constructor(MLE_CONTEXT** out, uint32_t option, const IRACS_ENGINE_CALLBACKS* callbacks,
                         RSC_CONTEXT* resource);
void MLE_Destructor(MLE_CONTEXT* context);

// Prepares the page: colour block and maps, head top position. 243 for a
// colour the table's colour list lacks (or more than 32 colours), 201 when
// the colour block's arrays cannot be allocated.
uint32_t MLE_StartPage(MLE_CONTEXT* context, uint32_t pageLength, int16_t colorNum, const uint8_t* colorCodes,
                       uint32_t ignored, uint32_t* headTop);
// Shift adjustment: the largest line offset M of the listed colours when
// the option value and unit flag bit 12 ask for it and M > 0, else 0.
int MLE_ShiftAdjustBase(const MLE_CONTEXT* context);
// The nozzle offset of the table colour at position: its negated raw
// offset, moved by the shift adjustment when that is active.
int16_t MLE_ColorOffset(const MLE_CONTEXT* context, int position);
// The page's head top position.
int16_t CalcHeadTopPosition(const MLE_CONTEXT* context);

// Selects and copies the mode record of mode number 0..3 (242 without one,
// 202 when the layer copy cannot be allocated, 249 for a mode the
// scheduler cannot walk).
uint32_t GetResouceData(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks, int32_t modeNumber);
// Frees everything the schedule owns (null-safe, repeatable).
void FreeSchedule(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks);
void MLE_EndPage(MLE_CONTEXT* context);

// Selects the mode record of the mode number, builds the page's schedule
// and the head table of the current pass, and writes its VPos (225 when
// that head table cannot be built, 249 for a page whose footer split would
// leave a raster unprinted).
uint32_t MLE_CreateSchedulingTable(MLE_CONTEXT* context, int32_t mode, uint32_t* vpos);
// Steps to the next pass: end flag 1 (VPos untouched) once past the last
// pass; 222 when the next head table cannot be built.
uint32_t MLE_Next(MLE_CONTEXT* context, uint32_t* vpos, uint8_t* end);
// Rebuilds the current pass's head table and VPos and primes the nozzle-info
// block for head 0 (226).
uint32_t MLE_MakeHeadTable(MLE_CONTEXT* context);
// Fills the nozzle-info block for the head and colour in the current pass
// and hands out its address (also when the fill fails).
uint32_t MLE_GetNozzleInfo(MLE_CONTEXT* context, int32_t head, int32_t colour, MLE_NOZZLE_INFO** out);
// Rebuilds within a page: kind -1 new page length, 0-2 weave shift (pass
// index back to 0), 3 auto-bottom end (223).
uint32_t MLE_ChangeMicroWeaveLogic(MLE_CONTEXT* context, int32_t kind, uint32_t value, uint32_t* vpos);
// New page length keeping the position `back` passes earlier (260, 261, 262).
uint32_t MLE_ChangeSpecification(MLE_CONTEXT* context, uint32_t* headTop, uint32_t* vpos, uint32_t length,
                                 int32_t back);
// The same operation under a name of its own (the entry above forwards here).
uint32_t MLE_ChangePageLength(MLE_CONTEXT* context, uint32_t* headTop, uint32_t* vpos, uint32_t length,
                              int32_t back);
uint32_t MLE_ReCreateSchedulingTable(MLE_CONTEXT* context, uint32_t length);

uint8_t MLE_IsLastPass(const MLE_CONTEXT* context);
uint32_t MLE_GetVPos(const MLE_CONTEXT* context);
void MLE_SetNotPrintRaster(MLE_CONTEXT* context, int32_t start, int32_t end);
// Whether the pass (counted as the band engine counts, null passes
// included) moves the paper without printing.
uint8_t MLE_IsInsertNullPass(const MLE_CONTEXT* context, uint32_t pass);
uint32_t MLE_GetInsertNullPassNum(const MLE_CONTEXT* context, uint32_t first, int32_t count);
// 1 when the list has an entry of the layer type with the pass index.
uint8_t IsInsertNullPass(const MLE_MW_MODE* mode, uint16_t layerType, uint32_t pass);

#endif
