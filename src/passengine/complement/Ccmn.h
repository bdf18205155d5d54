// CCMN, the loss-nozzle store: the common memory of the complement modules.
// Per ink it keeps the lost nozzles the host reports (loss records), the
// rasters of the page a lost nozzle would print in the current pass or one
// of the 31 passes ahead (complement records, rebuilt by every search), what
// the pass-mask complement learns about each of them pass by pass (four pass
// bitmaps, stack numbers, per-stack kinds and pass counts), and copies of
// the scheduler's head geometry. It holds no policy: the facade, the search,
// CMS, PMC and NHC read and write it through the operations below.
//
// Units: a raster is one dot row in the scheduler's vertical numbering; a
// virtual nozzle numbers the nozzles of one nozzle line over all heads (the
// virtual number of a head's nozzle k is the head's offset plus k); a pass
// offset is 0 for the current pass and n for the n-th pass after it. The
// ink index is also the nozzle-line (colour) index of the scheduler.
//
// Layouts: plain, every head carries one code per ink (line table); split,
// each head has `positions per head` positions whose nozzles alternate
// between n sub-lines, each a colour of its own (split table), and a nozzle
// is counted in the head's nozzles divided by n.
#ifndef QZ_PASSENGINE_COMPLEMENT_CCMN_H
#define QZ_PASSENGINE_COMPLEMENT_CCMN_H

#include <cstddef>
#include <cstdint>

#include "passengine/frontend/IracTypes.h"

struct MLE_CONTEXT;

constexpr int kCcmnPassMax = 32;     // pass offsets the records describe
constexpr int kCcmnBitmapBytes = 4;  // one bit per pass offset

// Given by the caller of CCMN_InitWorkArea (not owned).
struct CCMN_LINE_TABLE {
  const int16_t* lineIndex;   // per ink: the index its head-info records are kept under
  const uint8_t* colorCodes;  // plain layout: codes per head codes, head after head
  int16_t codesPerHead;
  int16_t splitHeadNum;       // split layout: heads of the split colour codes
  int16_t splitInkNum;        // split layout: entries of the split table's position list
  int16_t codeNum;            // plain layout: codes searched for an ink (may run over several heads)
};

struct CCMN_SPLIT_TABLE {
  uint16_t n;                 // sub-lines per position
  const uint8_t* colorCodes;  // (head x positions per head + position) x n + sub-line
  const uint16_t* positions;  // per ink: its position
};

struct CCMN_LOSS_NOZZLE {
  int16_t head;
  uint8_t colorCode;
  int16_t nozzle;         // within the head, counted in nozzles divided by n
  uint8_t state;          // 1: lost (only such records are kept)
  uint16_t virtualOffset;  // virtual nozzle x pitch, in rasters
  uint32_t startRaster;   // no raster before it is complemented
  uint8_t stackNo;        // written by the search
};

// Pass bitmaps of a complement record, in this order.
enum CcmnBitmap { kCcmnPrimaryLost, kCcmnSecondaryLost, kCcmnCovered, kCcmnSecondaryPresent, kCcmnBitmapNum };

struct CCMN_COMPLEMENT_RASTER {
  uint32_t raster;
  uint16_t headTableWord;  // of the pass the raster was found in
  uint8_t pmcKind[kCcmnPassMax];       // per stack number
  uint8_t stackPassNum[kCcmnPassMax];  // per stack number
  uint8_t* bitmaps[kCcmnBitmapNum];    // 4 bytes each
  uint8_t* stackNo;                    // per pass offset, 32 bytes
  uint8_t cmsType;
  CCMN_LOSS_NOZZLE* lossNozzle;
  // What the pass watch saw of the raster over every pass, whatever the
  // record's type and head-table word: a nozzle of the ink prints it in
  // some pass, and a working one does.
  uint8_t covered;
  uint8_t printed;
};

// One head of one ink in the pass last collected.
struct CCMN_HEAD_INFO {
  uint16_t headIndex;  // set only in the copies CCMN_GetIncludeHeadInfo hands out
  int16_t headOffset;  // virtual nozzle of the head's nozzle 0
  int16_t span;        // virtual nozzles from the offset
  int16_t used[2];     // first, end of the nozzles used in the pass
  int16_t firstOverlap[2];   // shared with the previous head: start, end (excluded)
  int16_t secondOverlap[2];  // shared with the next head
  const uint8_t* maskKinds;       // the scheduler's per-nozzle kinds from the used first
  const uint16_t* nozzleEntries;  // per used nozzle; low byte the stack number (null: stack 0)
};

struct CCMN_REAL_NOZZLE {
  uint16_t head;
  uint8_t colorCode;
  uint16_t nozzle;
};

// The host's list (read only): count, and at byte 8 the entries.
struct CCMN_LOSS_NOZZLE_ENTRY {
  int16_t head;
  uint8_t colorCode;
  uint8_t reserved1;
  int16_t nozzle;
  uint8_t state;  // 1 lost; anything else: no longer lost
  uint8_t reserved2;
};
struct CCMN_LOSS_NOZZLE_LIST {
  uint16_t count;
  const CCMN_LOSS_NOZZLE_ENTRY* entries;
};
static_assert(sizeof(CCMN_LOSS_NOZZLE_ENTRY) == 8 && offsetof(CCMN_LOSS_NOZZLE_ENTRY, nozzle) == 4 &&
                  offsetof(CCMN_LOSS_NOZZLE_ENTRY, state) == 6,
              "host loss-nozzle entry");
static_assert(offsetof(CCMN_LOSS_NOZZLE_LIST, entries) == 8, "host loss-nozzle list");

struct CCMN_CONTEXT {
  uint8_t on;
  uint8_t workArea;  // 1 from CCMN_InitWorkArea until CCMN_ExitWorkArea
  int16_t inkNum;
  int16_t headNum;
  int16_t positionsPerHead;
  const CCMN_LINE_TABLE* lineTable;
  uint8_t split;
  const CCMN_SPLIT_TABLE* splitTable;
  const void* polMaskInfo;   // handed on to the POL-mask lookup
  const void* polMaskTable;
  uint32_t* searchStart;
  uint32_t* searchEnd;
  uint16_t passMax;
  uint16_t lossMax;
  uint16_t lossMaxPerInk;
  uint16_t virtualNozzleNum;  // 0 when not known
  int32_t* baseRaster;
  uint16_t* lossNum;
  CCMN_LOSS_NOZZLE** loss;
  uint16_t bitmapBytes;
  uint16_t* complementNum;
  CCMN_COMPLEMENT_RASTER** complement;
  CCMN_HEAD_INFO** headInfo;
  uint32_t* headPositions;  // per pass offset
  // What the work area was built for (its release follows these).
  int16_t areaInkNum;
  uint16_t areaPerInk;
  int16_t areaHeadNum;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

// Shared by every module: an init while the module's work area exists.
constexpr uint32_t kComplementErrWorkArea = 930;
constexpr uint32_t kCcmnErrAllocate = 931;
constexpr uint32_t kCcmnErrLossMemory = 932;
constexpr uint32_t kCcmnErrComplementMemory = 933;
constexpr uint32_t kCcmnErrHeadPositionMemory = 934;
constexpr uint32_t kCcmnErrHeadInfoMemory = 935;
constexpr uint32_t kCcmnErrVirtualNozzle = 936;
constexpr uint32_t kCcmnErrHead = 937;
constexpr uint32_t kCcmnErrNozzle = 938;
constexpr uint32_t kCcmnErrColorCode = 939;
constexpr uint32_t kCcmnErrInkIndex = 940;
constexpr uint32_t kCcmnErrArgument = 941;
constexpr uint32_t kCcmnErrLossNozzleMax = 942;
constexpr uint32_t kCcmnErrPerInkMax = 943;
constexpr uint32_t kCcmnErrSearchMemory = 944;
constexpr uint32_t kCcmnErrQuery = 959;

// 942 for a value negative as a signed 16-bit number (the maximum is kept).
uint32_t CCMN_SetLossNozzleMax(uint16_t value, CCMN_CONTEXT* context);
// Stores the layout and sizes the per-ink arrays: per-ink max = loss max /
// ink count (943 for 0). 941 for an ink count below 1, a null line table,
// a line index outside the inks, or a split layout without a split table or
// with n = 0. The virtual nozzle count (0: not known) bounds PMC's lists.
// Whatever was obtained before a failure stays for CCMN_ExitWorkArea.
uint32_t CCMN_InitWorkArea(CCMN_CONTEXT* context, int16_t inkNum, int16_t headNum, int16_t positionsPerHead,
                           const CCMN_LINE_TABLE* lineTable, int8_t split, const CCMN_SPLIT_TABLE* splitTable,
                           const void* polMaskInfo, const void* polMaskTable, uint16_t virtualNozzleNum = 0);
// Releases every block that exists; null context: nothing.
void CCMN_ExitWorkArea(CCMN_CONTEXT* context);

// Geometry and conversions (CcmnGeometry.cpp).
uint32_t CCMN_CalcVirtualNozzleNo(const CCMN_CONTEXT* context, MLE_CONTEXT* mle, int16_t ink, uint32_t raster,
                                  uint32_t headPosition, uint8_t* hit, uint16_t* virtualNozzle);
void CCMN_GetIncludeHeadInfo(const CCMN_CONTEXT* context, uint16_t virtualNozzle, int16_t line, uint8_t* flag,
                             CCMN_HEAD_INFO* first, CCMN_HEAD_INFO* second);
void CCMN_CollectHeadInfo(MLE_CONTEXT* mle, CCMN_CONTEXT* context);
uint32_t CCMN_ConvertRealNozzleInfo(const CCMN_CONTEXT* context, MLE_CONTEXT* mle, int16_t line,
                                    uint16_t virtualNozzle, uint8_t* flag, CCMN_REAL_NOZZLE* first,
                                    CCMN_REAL_NOZZLE* second);
uint32_t CCMN_ConvertInputInkIndex(const CCMN_CONTEXT* context, uint8_t colorCode, int16_t* ink);
uint8_t CCMN_ConvertColorCode(const CCMN_CONTEXT* context, int16_t ink);
void CCMN_ConvertVirtualNozzleOffset(const CCMN_CONTEXT* context, MLE_CONTEXT* mle, int16_t head, int16_t nozzle,
                                     uint8_t colorCode, uint16_t* offset);

// Loss list: asks the host through callback slot 15 with (0, 0, &list, b,
// c, d) and takes its entries in; `a` is not used.
uint32_t CCMN_UpdateLossNozzleInfo(CCMN_CONTEXT* context, MLE_CONTEXT* mle, int32_t a, int32_t b, int32_t c,
                                   int32_t d);
uint8_t CCMN_GetNozzleState(const CCMN_CONTEXT* context, int16_t ink, int16_t head, int16_t nozzle,
                            uint8_t colorCode);

// Search state.
uint8_t CCMN_JudgeSearchLoopEnd(const CCMN_CONTEXT* context, MLE_CONTEXT* mle, uint32_t headTablePosition);
void CCMN_ResetComplateRasterInfo(CCMN_CONTEXT* context);
uint32_t CCMN_SetComplateRasterInfo(int16_t ink, int16_t lossIndex, uint32_t raster, uint16_t headTableWord,
                                    uint8_t type, CCMN_CONTEXT* context);

// Field accessors: plain reads and writes for indexes the caller took from
// the counts.
uint16_t CCMN_GetComplatePassNumMax(const CCMN_CONTEXT* context);
uint16_t CCMN_GetLossNozzleMax(const CCMN_CONTEXT* context);
uint16_t CCMN_GetLossNozzleMaxPerInk(const CCMN_CONTEXT* context);
void CCMN_GetInkInfo(const CCMN_CONTEXT* context, uint16_t* inkNum, uint16_t* positionsPerHead);
void CCMN_GetSplitInfo(const CCMN_CONTEXT* context, uint8_t* split, const CCMN_SPLIT_TABLE** table);
void CCMN_GetPOLMaskInfo(const CCMN_CONTEXT* context, const void** info, const void** table);
void CCMN_SetBaseRaster(CCMN_CONTEXT* context, int16_t ink, int32_t value);
int32_t CCMN_GetBaseRaster(const CCMN_CONTEXT* context, int16_t ink);
void CCMN_SetSearchArea(CCMN_CONTEXT* context, int16_t ink, uint32_t start, uint32_t end);
void CCMN_GetSearchArea(const CCMN_CONTEXT* context, int16_t ink, uint32_t* start, uint32_t* end);
void CCMN_SetVirtualHeadPos(CCMN_CONTEXT* context, int16_t passOffset, uint32_t value);
uint32_t CCMN_GetVirtualHeadPos(const CCMN_CONTEXT* context, int16_t passOffset);
uint16_t CCMN_GetLossNozzleNum(const CCMN_CONTEXT* context, int16_t ink);
uint16_t CCMN_GetLossNozzleNumTotal(const CCMN_CONTEXT* context);
uint16_t CCMN_GetLossNozzleHead(const CCMN_CONTEXT* context, int16_t ink, int16_t lossIndex);
uint16_t CCMN_GetLossNozzleOffset(const CCMN_CONTEXT* context, int16_t ink, int16_t lossIndex);
uint32_t CCMN_GetComplateStartRaster(const CCMN_CONTEXT* context, int16_t ink, int16_t lossIndex);
void CCMN_SetLossNozzleStackNo(CCMN_CONTEXT* context, int16_t ink, int16_t lossIndex, uint8_t value);
uint8_t CCMN_GetLossNozzleStackNo(const CCMN_CONTEXT* context, int16_t ink, int16_t lossIndex);
void CCMN_GetHeadInfo(const CCMN_CONTEXT* context, int16_t ink, int16_t head, CCMN_HEAD_INFO* out);
uint16_t CCMN_GetComplateRasterNum(const CCMN_CONTEXT* context, int16_t ink);
void CCMN_GetComplateRasterPos(const CCMN_CONTEXT* context, int16_t ink, int32_t index, uint32_t* raster,
                               uint16_t* word);
void CCMN_SetCMSComplateType(CCMN_CONTEXT* context, int16_t ink, int32_t index, uint8_t value);
uint8_t CCMN_GetCMSComplateType(const CCMN_CONTEXT* context, int16_t ink, int32_t index);
void CCMN_SetComplatePMCKind(CCMN_CONTEXT* context, int16_t ink, int32_t index, int8_t stack, uint8_t value);
uint8_t CCMN_GetComplatePMCKind(const CCMN_CONTEXT* context, int16_t ink, int32_t index, int8_t stack);
void CCMN_SetComplateStackPassNum(CCMN_CONTEXT* context, int16_t ink, int32_t index, int8_t stack, uint8_t value);
uint8_t CCMN_GetComplateStackPassNum(const CCMN_CONTEXT* context, int16_t ink, int32_t index, int8_t stack);
void CCMN_SetComplateStackNo(CCMN_CONTEXT* context, int16_t ink, int32_t index, int16_t passOffset, uint8_t value);
uint8_t CCMN_GetComplateStackNo(const CCMN_CONTEXT* context, int16_t ink, int32_t index, int16_t passOffset);
void CCMN_GetLossNozzleInfo(const CCMN_CONTEXT* context, int16_t ink, int32_t index, CCMN_LOSS_NOZZLE** out);
void CCMN_ResetLossPattern(CCMN_CONTEXT* context, int16_t ink, int32_t index);
void CCMN_UpdateLossPattern(CCMN_CONTEXT* context, int16_t ink, int32_t index, int16_t passOffset,
                            uint8_t secondaryPresent, uint8_t primaryLost, uint8_t secondaryLost);
void CCMN_GetLossPattern(const CCMN_CONTEXT* context, int16_t ink, int32_t index, int16_t passOffset,
                         uint8_t* primaryLost, uint8_t* secondaryLost, uint8_t* covered, uint8_t* secondaryPresent);
// The pass offsets (bit n for offset n) under which the pass watch saw the
// record's raster, and those of them that lost it: its nozzle is lost and,
// where a second head shares the raster, that head's nozzle too.
void CCMN_GetLostPasses(const CCMN_CONTEXT* context, int16_t ink, int32_t index, uint32_t* covered, uint32_t* lost);
// A pass prints the record's raster with a nozzle of the ink (the pass
// watch, for every record and every pass it looks at); the pass loses it
// when that nozzle is lost and, where a second head shares the raster, that
// head's nozzle too. CCMN_ResetLossPattern forgets it.
void CCMN_UpdateRasterCover(CCMN_CONTEXT* context, int16_t ink, int32_t index, uint8_t secondaryPresent,
                            uint8_t primaryLost, uint8_t secondaryLost);
// True when the watch saw a pass print the raster and every such pass lose
// it: no working nozzle prints the raster. A record the watch has not seen
// since it was recorded answers false.
bool CCMN_IsComplateRasterLost(const CCMN_CONTEXT* context, int16_t ink, int32_t index);
// The rasters of the complement records that no working nozzle prints, one
// for each ink and raster however many records (lost nozzles, heads,
// passes) name it.
uint32_t CCMN_GetLostRasterNum(const CCMN_CONTEXT* context);

#endif
