// STM, the direct band engine: prints a page in plain bands without
// microweave. It collects a fixed number of lines (the band height of
// resource 768) in one band buffer per colour, each line trimmed to its
// first data byte and shifted to the page's left offset once when it
// arrives; when a band is full it sends, per colour that holds data in it,
// one raster block: feed to the band, horizontal position of the band's
// leftmost data, one raster header, the rows raw or run-length coded
// (whichever is smaller) and a carriage return. With option flag 0x10 it
// also builds the resource module and the scheduler, only to answer the
// page queries and to accept a page length.
//
// This header holds the context, the result codes and every STM operation:
// job lifecycle (StmJob.cpp), page and line hand-over (StmPage.cpp), band
// emission (StmBand.cpp) and the value handlers (StmValues.cpp).
#ifndef QZ_PASSENGINE_DIRECT_STM_H
#define QZ_PASSENGINE_DIRECT_STM_H

#include <cstdint>

#include "passengine/direct/Str.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/IracEntry.h"
#include "passengine/frontend/IracTypes.h"
#include "passengine/output/QzcEncoder.h"
#include "passengine/resources/Rsc.h"
#include "passengine/scheduler/Mle.h"

// Engine states.
constexpr int32_t kStmStateJob = 1;
constexpr int32_t kStmStatePage = 2;
constexpr int32_t kStmStateDrawFailed = 3;
constexpr int32_t kStmStateEnded = 4;  // page start or page end failed, or an end outside a page

// Result codes (the value handlers also use 55, 59, 61, 81 and 82 with the
// band engine's meanings).
constexpr int kStmErrContext = 601;
constexpr int kStmErrNullArgument = 602;
constexpr int kStmErrArgument = 603;
constexpr int kStmErrColorCodes = 604;
constexpr int kStmErrLineArrays = 605;
constexpr int kStmErrColorMap = 606;
constexpr int kStmErrPageArgument = 609;
constexpr int kStmErrBits = 610;
constexpr int kStmErrInkCodes = 611;
constexpr int kStmErrNullDraw = 615;
constexpr int kStmErrDrawArgument = 616;
constexpr int kStmErrBandWidth = 617;
constexpr int kStmErrDrawState = 618;
constexpr int kStmErrStartPageState = 621;
constexpr int kStmErrEndPageState = 623;
constexpr int kStmErrBandBuffers = 625;
constexpr int kStmErrNoUseHead = 630;
constexpr int kStmErrNoScheduler = 631;
constexpr int kStmErrLayers = 632;
constexpr int kStmErrLayerCounts = 633;
constexpr int kStmErrNullInks = 634;
constexpr int kStmErrInkBits = 635;
constexpr int kStmErrForm = 636;
constexpr int kStmErrQueryState = 55;
constexpr int kStmErrSettingState = 59;
constexpr int kStmErrNoBrs = 61;
constexpr int kStmErrUnitRaster = 81;
constexpr int kStmErrLength = 82;

constexpr int kStmMaxColors = 32;

struct STM_CONTEXT {
  IRAC_INSTANCE_DEF base;  // mode byte 1
  int32_t state;
  IRAC_JOB_IDENTITY identity;
  IRAC_PRINTDATA printData;
  IRAC_OPTION_COPY option;
  IRACS_ENGINE_CALLBACKS callbacks;
  // Modules; the resource module and the scheduler only with flag 0x10.
  STR_HANDLE* str;
  QZC_CONTEXT* qzc;
  RSC_CONTEXT* rsc;
  RSC_ICM_TABLE* table;
  MLE_CONTEXT* mle;
  // Page geometry: the left offset as a base on a whole unit of 8 x bits
  // dots, and the rest of it as a byte offset and a bit shift in the band.
  uint32_t leftBase;
  uint32_t byteOffset;
  uint32_t bitShift;
  uint32_t bitsSquared;  // bits^2: bytes of spare room and the step of a block's left edge
  uint32_t unitDots;     // 8 x bits
  uint8_t* colorCodes;   // colour count, each the raster-header code from resource 768
  // Band buffers (made at the first page, kept for the job).
  uint32_t lineNum;      // band line count
  uint32_t stride;       // T = bits^2 + line width + 1 bytes per band line
  uint64_t bandSize;     // lineNum x T
  uint8_t* bands[kStmMaxColors];
  uint8_t* blankLine;    // T zero bytes
  uint32_t* left;        // colour c, band line s at c x lineNum + s: first data byte
  uint32_t* right;       // the same: zero bytes at the end of the band line
  uint32_t* lineColors;  // per band line, bit c set when colour c has data in it
  uint32_t lineCounter;  // lines received on the page
  uint32_t bandStart;    // page line of the band being collected
  uint8_t bandEmitted;   // a band of the page has been emitted
  // Settings.
  uint32_t bits;         // bits per dot, 1 or 2; 0 until set
  uint32_t unitRaster;   // 0 = none
  uint8_t multiRow;      // raster header form: 1 multi-row (14 bytes), 0 short (9)
  uint32_t switchingPair[2];
  IRACS_USE_HEAD useHead;
};

// Lifecycle.
int STM_Constructor(IRAC_INSTANCE_DEF** out, const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                    const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* callbacks);
int STM_StartPage(STM_CONTEXT* context, int leftOffset, const int8_t* inkCodes);
int STM_DrawRasterData(STM_CONTEXT* context, const IRAC_DRAWDATA* data);
int STM_EndPage(STM_CONTEXT* context);
// Both end an open page (its scheduler page too) and release everything,
// in every state; the caller forgets the instance afterwards.
void STM_AbortJob(STM_CONTEXT* context);
void STM_Destructor(STM_CONTEXT* context);
extern const IRAC_ENGINE_ENTRIES kStmEngineEntries;

// Band emission: the lines collected since the band start, one raster block
// per colour that has data in them; band start := line counter.
int STM_DrawRastergraphics(STM_CONTEXT* context);
// Stores line `k` of the draw record at the line counter's band line.
void STM_StoreLine(STM_CONTEXT* context, const IRAC_DRAWDATA* data, int k);

// Value records of the engine's own keys.
struct STM_LAYERS_INKCODE {  // query key 100
  uint32_t layers;           // 1-4
  uint32_t inks;             // inks per layer, 1-32
  const uint8_t* inkCodes;   // inks codes
  int16_t total;             // layers x inks, 1-32
  uint8_t* outputCodes;      // total codes: ink code | layer prefix
};

struct ICM_BRS_STARTJOB;
struct ICM_BRS_STARTPAGE;
struct ICM_SWITCHING;

// Value handlers (0 or a code).
int STM_GetValue_BRS_STARTJOB(STM_CONTEXT* c, ICM_BRS_STARTJOB* r);
int STM_GetValue_BRS_STARTPAGE(STM_CONTEXT* c, ICM_BRS_STARTPAGE* r);
int STM_GetValue_MINIMUM_LENGTH(STM_CONTEXT* c, uint32_t* r);
int STM_GetValue_SWITCHING_POSITION(STM_CONTEXT* c, ICM_SWITCHING* r);
int STM_GetValue_USE_HEAD(STM_CONTEXT* c, void** r);
int STM_GetValue_LAYERS_INKCODE(STM_CONTEXT* c, STM_LAYERS_INKCODE* r);
// Value key 11 (a cancelled page, state 2, else 55): the dots of the
// unfinished band's lines (IRACS_DROPPED_DOTS); the band is dropped and the
// page ends as STM_EndPage ends it, with nothing left to send.
int STM_GetValue_DROPPED_DOTS(STM_CONTEXT* c, IRACS_DROPPED_DOTS* r);
int STM_SetValue_UNITRASTER(STM_CONTEXT* c, uint32_t value);
int STM_SetValue_LENGTH(STM_CONTEXT* c, int32_t length);
int STM_SetValue_BITLEN(STM_CONTEXT* c, uint32_t value);
int STM_SetValue_ESCiFORM(STM_CONTEXT* c, int8_t value);

// The value keys of the direct engine (IRAC_GetValue / IRAC_SetValue).
int STM_GetValue(STM_CONTEXT* c, int key, void* record);
int STM_SetValue(STM_CONTEXT* c, int key, void* value);

#endif
