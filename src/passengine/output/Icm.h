// ICM, the band engine: keeps the page's halftoned lines in the raster ring
// and, after every stored line, emits each pass whose rasters are all
// present as feed, position and raster commands. This header holds its
// context, its result codes and every ICM operation: the job and page
// lifecycle (IcmJob.cpp, IcmPage.cpp), the pass output loop
// (IcmPassLoop.cpp), the per-row mask set-up (IcmMaskSetup.cpp) and the
// value queries and settings (IcmValues.cpp).
#ifndef QZ_PASSENGINE_ICM_H
#define QZ_PASSENGINE_ICM_H

#include <cstdint>

#include "passengine/frontend/IracEntry.h"
#include "passengine/frontend/IracTypes.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/output/IcmScheduler.h"
#include "passengine/output/PassMasks.h"
#include "passengine/output/PmmMaskSets.h"
#include "passengine/output/QzcEncoder.h"
#include "passengine/output/RasterRing.h"
#include "passengine/resources/Rsc.h"

#include "passengine/complement/Lnc.h"

// Engine states.
constexpr uint32_t kIcmStateJob = 1;
constexpr uint32_t kIcmStatePage = 2;
constexpr uint32_t kIcmStateDrawFailed = 3;
constexpr uint32_t kIcmStatePageFailed = 4;

// Result codes of the band engine (the mask module shares the block).
constexpr int kIcmErrJobArgument = 9;
constexpr int kIcmErrPixelShift = 10;
constexpr int kIcmErrPageArgument = 11;
constexpr int kIcmErrUnsupported = 13;  // colour/mono unit flag, or a row's shift count out of range
constexpr int kIcmErrDrawArgument = 14;
constexpr int kIcmErrSplitCode = 16;
constexpr int kIcmErrInkCode = 17;
constexpr int kIcmErrLayerCode = 18;
constexpr int kIcmErrSpecRefused = 25;
constexpr int kIcmErrSlotCodes = 28;
constexpr int kIcmErrSlotGrids = 29;
constexpr int kIcmErrColorCodes = 30;
constexpr int kIcmErrContext = 31;
constexpr int kIcmErrLineBuffer = 32;
constexpr int kIcmErrMultiLineBuffer = 35;
constexpr int kIcmErrArcBlock = 41;
constexpr int kIcmErrOffsetBlock = 42;
constexpr int kIcmErrAutoBottomBlock = 43;
constexpr int kIcmErrColorMonoBlock = 44;
constexpr int kIcmErrBlankSkipBlock = 45;
constexpr int kIcmErrStartPageState = 52;
constexpr int kIcmErrEndPageState = 53;
constexpr int kIcmErrDrawState = 54;
constexpr int kIcmErrQueryState = 55;
constexpr int kIcmErrSpecState = 58;
constexpr int kIcmErrSettingState = 59;
constexpr int kIcmErrNoBrs = 61;
constexpr int kIcmErrBrsRefused = 62;
constexpr int kIcmErrPassStarted = 63;
constexpr int kIcmErrSpecTwice = 64;
constexpr int kIcmErrSpecDisabled = 65;
constexpr int kIcmErrMaskCount = 66;
constexpr int kIcmErrMaskFewer = 67;
constexpr int kIcmErrPageShrunk = 80;
constexpr int kIcmErrUnitRaster = 81;
constexpr int kIcmErrLength = 82;
constexpr int kIcmErrNoUseHead = 93;

// Unit-flag feature bits.
constexpr uint32_t kIcmFeatureBlankSkip = 0x1;
constexpr uint32_t kIcmFeatureAutoBottom = 0x2;
constexpr uint32_t kIcmFeatureTc = 0x4;
constexpr uint32_t kIcmFeatureLayered = 0x40;
constexpr uint32_t kIcmFeatureArc = 0x100;
constexpr uint32_t kIcmFeatureSplit = 0x200;
constexpr uint32_t kIcmFeatureColorMono = 0x400;
constexpr uint32_t kIcmFeatureOffsetList = 0x2000;
constexpr uint32_t kIcmFeatureCuring = 0x4000;

struct ICM_BLANK_SKIP {
  uint8_t active;  // never set: blank skip stays inert
  uint8_t limitFlag;
  int32_t limit;
  int32_t state;
  int32_t windowEnd;
};

struct ICM_AUTO_BOTTOM {
  uint8_t present;
  uint8_t used;
  int32_t top;
  int32_t bottom;
};

struct ICM_OFFSET_LIST {
  uint16_t index;
  uint32_t counter;
};

struct ICM_ARC {
  uint16_t counter;
  int32_t last;
};

struct ICM_SWITCH_RECORD {
  uint32_t mode;
  int32_t switchPosition;
  int32_t target;
  int32_t searchStart;
};

using ICM_MASKER = void (*)(const uint8_t* source, int32_t count, const PMM_MASK_WORK* work, uint8_t* destination);

// What the mask set-up of one row leaves for the masker.
struct ICM_MASK_INFO {
  uint16_t gradationIndex;
  uint16_t reading[4];  // A-first, A-second, B-first, B-second
  PMM_MASK_WORK work;   // masks, lengths, reading positions; the repeating pattern
  ICM_MASKER masker;
};

// A data row as the pass walk leaves it: the ring row it is read from and
// the mask it gets (a copy of the row's mask work: the set-up of the next
// row moves the shared one).
struct ICM_STORED_ROW {
  const uint8_t* ring;  // null: a blank row
  ICM_MASKER masker;    // null: the row goes as stored
  PMM_MASK_WORK work;
};

// One row of a head coded off the walk: what the walk found, then what
// coding found.
struct ICM_HELD_ROW {
  ICM_STORED_ROW row;
  uint64_t* note;       // the ring row's note of its count (masked rows)
  uint32_t stored;      // the count of the row as stored (masked rows)
  uint32_t coded;       // bytes coded into the row's slot, kQzcNotEncoded
  uint8_t noted;        // `stored` came from the note
  uint16_t reading[4];  // the mask reading positions after the row's set-up
};

class IcmHeadPool;

struct ICM_FEATURES {
  uint8_t blankSkip;
  uint8_t colorMono;
  uint8_t autoBottom;
  uint8_t offsetList;
  uint8_t arc;
  uint8_t similar;  // always 0: the similar-colour maskers are never installed
  uint8_t split;
  uint8_t curing;
  uint8_t layered;
  uint8_t tcPending;
};

// The missing-nozzle complement of the band engine: the per-nozzle mask
// arrays (sized when value key 10 switches it on) and, while a page runs
// with it, the page's layout tables for the store and the PMC mask rows.
struct ICM_COMPLEMENT {
  uint8_t active;          // the page's work areas exist
  uint8_t* maskBytes;      // per nozzle of one head: PMC's mask bytes
  uint32_t* maskValues;    // per nozzle: the PMC mask row, 0xFFFFFFFF for none
  int32_t nozzleNum;       // entries of the two arrays
  uint8_t valuesSet;       // they hold the values of the head and colour being sent
  int32_t valuesNum;       // nozzles they were filled for
  int16_t lineIndex[32];
  uint8_t* codes;          // per head, per colour: the colour's code (plain layout)
  uint16_t positions[32];  // per colour: its position in the split codes
  CCMN_LINE_TABLE line;
  CCMN_SPLIT_TABLE split;
  const uint8_t* maskTable;  // PMC mask rows, maskWidth bytes each
  uint32_t maskTotal;
  uint32_t maskWidth;
  uint32_t maskRows;
};

struct ICM_CONTEXT {
  IRAC_INSTANCE_DEF base;  // mode byte 0
  IRAC_JOB_IDENTITY identity;
  IRAC_PRINTDATA printData;
  IRAC_OPTION_COPY option;
  int8_t shifts[32];
  uint16_t verticalUnit;
  uint16_t lengthA;
  uint16_t lengthB;
  IRACS_ENGINE_CALLBACKS callbacks;
  RSC_ICM_TABLE* table;
  uint32_t state;
  // Colour tables.
  uint8_t* colorCodes;
  uint16_t* gridA;  // layers x slots, 0xFFFF empty
  uint16_t* gridB;
  uint8_t* slotCodes;
  int32_t layerNum;
  int32_t slotNum;
  int32_t headNum;
  int32_t engineColorNum;
  int32_t slotCodeNum;
  int16_t splitPositions[32];  // per slot: its code's position in the table's colour list
  // Page counters.
  int32_t pageLength;
  int32_t vpos;
  int32_t bufferingEnd;
  uint32_t passCount;
  uint8_t pageGrown;
  uint8_t done;
  int32_t writePosition;
  uint32_t nextLine;
  uint16_t switchFill;
  uint16_t switchAct;
  ICM_SWITCH_RECORD switches[2];
  // Ring and masks.
  uint32_t ringHeight;  // also the buffering margin in use
  uint32_t ringLines;   // lines the ring stores (at most ringHeight)
  ICM_MASK_INFO mask;
  PMM_POL_STATE* pol;
  uint16_t repeatNum;
  uint32_t lineBufferSize;
  uint8_t* lineBuffer;
  uint8_t* zeroBuffer;  // repeat x line buffer size, zero
  // A head's rows coded ahead of their header, one slot per row, their
  // sizes and records; made on first use for the largest head.
  uint8_t* heldRows;
  uint64_t heldBytes;
  uint32_t* heldSizes;
  ICM_HELD_ROW* heldWork;
  uint32_t heldCapacity;
  // The workers that code a head's rows side by side: lanes wanted (1: all
  // on the calling thread), heads of fewer row bytes stay on the calling
  // thread; the pool and one line buffer per worker, made on first use.
  int32_t headLanes;
  uint64_t headPoolFrom;
  IcmHeadPool* headPool;
  uint8_t* laneBuffers;
  // While a cancelled page drains (key 11): the dots of the rows its passes
  // would send are added here, 3 per colour, and nothing is sent; null
  // otherwise.
  uint64_t* droppedDots;
  uint32_t droppedColors;
  ICM_FEATURES features;
  ICM_BLANK_SKIP* blankSkip;
  void* colorMonoBlock;
  ICM_AUTO_BOTTOM* autoBottom;
  ICM_OFFSET_LIST* offsetList;
  ICM_ARC* arc;
  SSS_TABLE* sss;
  LNC_HANDLE* complement;
  ICM_COMPLEMENT lnc;
  uint32_t switchingPair[2];
  // Value queries.
  IRACS_USE_HEAD useHead;
  uint32_t unitRaster;
  uint16_t offArea[2];
  uint8_t specChanged;
  // Modules.
  RSC_CONTEXT* rsc;
  MLE_CONTEXT* mle;
  QZC_CONTEXT* qzc;
  RBM_CONTEXT* rbm;
};

// Entries (the band engine's row of IRAC_ENGINE_ENTRIES).
int ICM_StartJob(IRAC_INSTANCE_DEF** out, const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                 const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* callbacks);
int ICM_StartPage(ICM_CONTEXT* context, int leftOffset, const int8_t* inkCodes);
int ICM_DrawData(ICM_CONTEXT* context, const IRAC_DRAWDATA* data);
int ICM_EndPage(ICM_CONTEXT* context);
int ICM_EndJob(ICM_CONTEXT* context);
int ICM_AbortJob(ICM_CONTEXT* context);
extern const IRAC_ENGINE_ENTRIES kIcmEngineEntries;

// Feature bytes from the table's unit flags (job and page start).
void ICM_DeriveFeatures(ICM_CONTEXT* context);
// Whether the ring keeps every line of a page of this many lines apart
// while the buffering margin is in use (a page set longer than the job's
// page length may not fit a ring sized by that length).
bool ICM_RingHoldsPage(const ICM_CONTEXT* context, int64_t length);
void ICM_Updata_Bufferingarea(ICM_CONTEXT* context, MLE_CONTEXT* mle);
// Sets the page length within a page (the upper skip, a growing page,
// the new length of a mid-page weave change) and makes it the scheduler's printable end. The
// scheduler clips every nozzle range to the printable end it was given at
// page start: a page that grows must print its new rasters, and a page cut
// short must print nothing past its new end, where the ring still holds
// lines of one ring height further up and the host sent none.
void ICM_SetPageLength(ICM_CONTEXT* context, int32_t length);
int ICM_Calc_ARC_vpos(ICM_CONTEXT* context, uint32_t vpos);

// Pass output loop.
int ICM_Draw_Rasterdata(ICM_CONTEXT* context);
void ICM_IsBlank(int32_t slot, int32_t head, ICM_CONTEXT* context, uint8_t* blank, uint32_t* leftSpace,
                 uint32_t* rightSpace, uint16_t* shift);
int32_t ICM_Calc_hpos(const RBM_CONTEXT* rbm, const ICM_CONTEXT* context, int32_t shift, int32_t rasterTop);
uint8_t ICM_IsRLECompress(ICM_CONTEXT* context, int32_t slot, int32_t head, int32_t rasterTop, uint32_t bytes);
int ICM_Set_Rasterdata(const RSC_ICM_TABLE* table, QZC_CONTEXT* qzc, const uint8_t* row);
int ICM_Set_NullRasterdata(const RSC_ICM_TABLE* table, const uint8_t* zeroRow, QZC_CONTEXT* qzc);
// Joins the head workers and releases the held rows (job end).
void ICM_EndHeadWork(ICM_CONTEXT* context);
// Most lanes (the calling thread and workers) that code a head's rows, and
// the row bytes of a head below which it is coded on the calling thread
// alone: smaller heads cost more to hand out than they take to code.
constexpr int kIcmMaxHeadLanes = 8;
constexpr uint64_t kIcmHeadPoolFrom = 64 * 1024;

// Mask set-up of one row.
void ICM_SetGradDisPOLMaskInfo(uint16_t* gradationIndex, uint32_t count, const MLE_CONTEXT* mle, int32_t slot,
                               int32_t offset);
void ICM_SetReadingPositionPOLMaskInfo(ICM_MASK_INFO* work, const PMM_POL_STATE* pol, const uint8_t* table,
                                       int32_t tableNum, const MLE_CONTEXT* mle, int32_t slot, uint16_t maskIndex);
int ICM_SetMaskInfo(int32_t rasterTop, int32_t row, int32_t color, const MLE_NOZZLE_INFO* block,
                    ICM_CONTEXT* context, uint32_t* level);
int ICM_SetMaskInfoToHeadConnection(int32_t rasterTop, int32_t row, int32_t color, const MLE_NOZZLE_INFO* block,
                                    ICM_CONTEXT* context, uint8_t* flag, uint32_t* level);
void ICM_Masking_RasterData_similar4color1(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*);
void ICM_Masking_RasterData_similar4color2(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*);
void ICM_Masking_RasterData_similar4color3(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*);

// The missing-nozzle complement (IcmComplement.cpp): set-up of a page's
// work areas (after its schedule and masks exist) and their end; before
// each real pass the host's loss list and the search; after it the step;
// a rebuilt schedule empties the planned mask values. Per head and colour
// (and split code) the arrays take the pass's values; a lost nozzle sends
// a null row, a value selects a PMC mask row instead of the overlap mask.
int ICM_StartComplement(ICM_CONTEXT* context);
void ICM_EndComplement(ICM_CONTEXT* context);
int ICM_ComplementPass(ICM_CONTEXT* context);
void ICM_ComplementNext(ICM_CONTEXT* context);
void ICM_ResetComplement(ICM_CONTEXT* context);
uint8_t ICM_ComplementCode(const ICM_CONTEXT* context, int32_t color, int32_t head);
int ICM_ComplementMasks(ICM_CONTEXT* context, int32_t color, int32_t head, int32_t nozzles, uint8_t code);
bool ICM_ComplementLost(const ICM_CONTEXT* context, int32_t color, int32_t head, int32_t nozzle, uint8_t code);
uint32_t ICM_ComplementValue(const ICM_CONTEXT* context, int32_t nozzle);

// Value queries and settings by key (IRAC_GetValue / IRAC_SetValue): the
// handler's status, 22 / 20 for a key the band engine lacks.
int ICM_GetValue(ICM_CONTEXT* context, int key, void* record);
int ICM_SetValue(ICM_CONTEXT* context, int key, void* value);
int ICM_ChangeSpecification(ICM_CONTEXT* context, uint32_t passesBack, int32_t length);

#endif
