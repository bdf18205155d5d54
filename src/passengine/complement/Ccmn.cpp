// Loss-nozzle store: work area, the host's loss list, the search state and
// the field accessors.
#include "passengine/complement/Ccmn.h"

#include <algorithm>
#include <iterator>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

// Checks against areaInkNum, the ink count the per-ink arrays were allocated for, rather than
// inkNum, so an accepted ink always has arrays behind it.
bool InkInRange(const CCMN_CONTEXT* c, int16_t ink) { return ink >= 0 && ink < c->areaInkNum; }

// No bounds check: index must be below areaPerInk, the number of complement records allocated per
// ink.
CCMN_COMPLEMENT_RASTER& Record(const CCMN_CONTEXT* c, int16_t ink, int32_t index) {
  return c->complement[ink][index];
}

// A pass offset p uses byte p / 8 and bit p % 8 of each bitmap; for example, offset 11 is byte 1
// with mask 0x08.
uint8_t BitMask(int16_t passOffset) { return static_cast<uint8_t>(1u << (passOffset % 8)); }

// The colour code is one of the first t codes of the layout's list.
bool CodeListed(const CCMN_CONTEXT* c, uint8_t code) {
  const CCMN_LINE_TABLE* l = c->lineTable;
  int t = 0;
  const uint8_t* codes = nullptr;
  if (c->split != 0) {
    // In split mode the list length is splitHeadNum × n × positionsPerHead; for example, 2 heads ×
    // 2 × 4 gives 16 codes.
    t = static_cast<int16_t>(l->splitHeadNum * c->splitTable->n * c->positionsPerHead);
    codes = c->splitTable->colorCodes;
  } else {
    t = l->codeNum;
    codes = l->colorCodes;
  }
  // An empty or absent list lists no code, so CCMN_UpdateLossNozzleInfo rejects every entry with
  // the colour-code error.
  if (t < 1 || codes == nullptr) return false;
  return std::find(codes, codes + t, code) != codes + t;
}

}  // namespace

// Values above 32767 read as negative and are refused. CCMN_InitWorkArea divides the stored
// maximum among the inks, so it must be set before that call.
uint32_t CCMN_SetLossNozzleMax(uint16_t value, CCMN_CONTEXT* context) {
  if (static_cast<int16_t>(value) < 0) return kCcmnErrLossNozzleMax;
  context->lossMax = value;
  return 0;
}

// Parameters are stored before they are checked, so a refused call still leaves them changed.
uint32_t CCMN_InitWorkArea(CCMN_CONTEXT* c, int16_t inkNum, int16_t headNum, int16_t positionsPerHead,
                           const CCMN_LINE_TABLE* lineTable, int8_t split, const CCMN_SPLIT_TABLE* splitTable,
                           const void* polMaskInfo, const void* polMaskTable, uint16_t virtualNozzleNum) {
  if (c == nullptr) return kCcmnErrArgument;
  // A second initialisation is refused until CCMN_ExitWorkArea has cleared the flag.
  if (c->workArea != 0) return kComplementErrWorkArea;
  c->inkNum = inkNum;
  c->headNum = headNum;
  c->positionsPerHead = positionsPerHead;
  c->lineTable = lineTable;
  c->split = static_cast<uint8_t>(split);
  c->splitTable = splitTable;
  c->polMaskInfo = polMaskInfo;
  c->polMaskTable = polMaskTable;
  // Pass capacity and bitmap size come from the fixed constants, not from the arguments.
  c->passMax = kCcmnPassMax;
  c->bitmapBytes = kCcmnBitmapBytes;
  c->virtualNozzleNum = virtualNozzleNum;
  // The per-ink arrays are indexed by ink and line index, the split codes
  // by n: none of them may be out of shape.
  if (inkNum < 1 || headNum < 1 || lineTable == nullptr || lineTable->lineIndex == nullptr) return kCcmnErrArgument;
  // Each ink's line index must name an ink, because it is used to index the per-ink arrays.
  for (int i = 0; i < inkNum; ++i)
    if (lineTable->lineIndex[i] < 0 || lineTable->lineIndex[i] >= inkNum) return kCcmnErrArgument;
  if (split != 0 && (splitTable == nullptr || splitTable->n == 0 || splitTable->positions == nullptr))
    return kCcmnErrArgument;
  // The maximum is split evenly, and the remainder is lost: lossMax 100 over 3 inks gives 33 each.
  // A maximum below the ink count gives 0, which is stored and then refused.
  const auto perInk = static_cast<uint16_t>(c->lossMax / static_cast<uint32_t>(inkNum));
  c->lossMaxPerInk = perInk;
  if (perInk == 0) return kCcmnErrPerInkMax;

  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  const auto inks = static_cast<uint64_t>(inkNum);
  // The flag and the allocated sizes are recorded before any allocation. A failure partway
  // therefore returns with workArea set and a partial area, which CCMN_ExitWorkArea releases using
  // these sizes.
  c->workArea = 1;
  c->areaInkNum = inkNum;
  c->areaPerInk = perInk;
  c->areaHeadNum = headNum;
  c->searchStart = EngineAlloc<uint32_t>(cb, inks);
  c->searchEnd = EngineAlloc<uint32_t>(cb, inks);
  c->baseRaster = EngineAlloc<int32_t>(cb, inks);
  if (c->searchStart == nullptr || c->searchEnd == nullptr || c->baseRaster == nullptr) return kCcmnErrSearchMemory;
  if ((c->lossNum = EngineAlloc<uint16_t>(cb, inks)) == nullptr) return kCcmnErrLossMemory;
  if ((c->complementNum = EngineAlloc<uint16_t>(cb, inks)) == nullptr) return kCcmnErrComplementMemory;
  if ((c->loss = EngineAlloc<CCMN_LOSS_NOZZLE*>(cb, inks)) == nullptr) return kCcmnErrLossMemory;
  if ((c->complement = EngineAlloc<CCMN_COMPLEMENT_RASTER*>(cb, inks)) == nullptr) return kCcmnErrComplementMemory;
  // Each ink gets perInk loss records and perInk complement records. Each complement record owns
  // one bitmap per kind, of kCcmnBitmapBytes each, and a stack-number array indexed by pass
  // offset.
  for (int i = 0; i < inkNum; ++i) {
    if ((c->loss[i] = EngineAlloc<CCMN_LOSS_NOZZLE>(cb, perInk)) == nullptr) return kCcmnErrLossMemory;
    if ((c->complement[i] = EngineAlloc<CCMN_COMPLEMENT_RASTER>(cb, perInk)) == nullptr)
      return kCcmnErrComplementMemory;
    for (int r = 0; r < perInk; ++r) {
      CCMN_COMPLEMENT_RASTER& rec = c->complement[i][r];
      for (uint8_t*& bitmap : rec.bitmaps)
        if ((bitmap = EngineAlloc<uint8_t>(cb, kCcmnBitmapBytes)) == nullptr) return kCcmnErrComplementMemory;
      if ((rec.stackNo = EngineAlloc<uint8_t>(cb, kCcmnPassMax)) == nullptr) return kCcmnErrComplementMemory;
    }
  }
  // Head positions are indexed by pass offset and shared by all inks.
  if ((c->headPositions = EngineAlloc<uint32_t>(cb, kCcmnPassMax)) == nullptr) return kCcmnErrHeadPositionMemory;
  // Head-info records are allocated per ink and per head, and areaHeadNum bounds the heads that
  // later lookups may use.
  if ((c->headInfo = EngineAlloc<CCMN_HEAD_INFO*>(cb, inks)) == nullptr) return kCcmnErrHeadInfoMemory;
  for (int i = 0; i < inkNum; ++i)
    if ((c->headInfo[i] = EngineAlloc<CCMN_HEAD_INFO>(cb, static_cast<uint64_t>(headNum))) == nullptr)
      return kCcmnErrHeadInfoMemory;
  return 0;
}

// Frees by the recorded area sizes rather than by inkNum. The pointer fields keep their old
// values, so no accessor may be used before a new CCMN_InitWorkArea.
void CCMN_ExitWorkArea(CCMN_CONTEXT* c) {
  if (c == nullptr) return;
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  EngineFree(cb, c->searchStart);
  EngineFree(cb, c->searchEnd);
  EngineFree(cb, c->baseRaster);
  EngineFree(cb, c->lossNum);
  EngineFree(cb, c->complementNum);
  if (c->loss != nullptr)
    for (int i = 0; i < c->areaInkNum; ++i) EngineFree(cb, c->loss[i]);
  EngineFree(cb, c->loss);
  if (c->complement != nullptr) {
    for (int i = 0; i < c->areaInkNum; ++i) {
      if (c->complement[i] == nullptr) continue;
      for (int r = 0; r < c->areaPerInk; ++r) {
        CCMN_COMPLEMENT_RASTER& rec = c->complement[i][r];
        for (uint8_t*& bitmap : rec.bitmaps) EngineFree(cb, bitmap);
        EngineFree(cb, rec.stackNo);
      }
      EngineFree(cb, c->complement[i]);
    }
  }
  EngineFree(cb, c->complement);
  EngineFree(cb, c->headPositions);
  if (c->headInfo != nullptr)
    for (int i = 0; i < c->areaInkNum; ++i) EngineFree(cb, c->headInfo[i]);
  EngineFree(cb, c->headInfo);
  // Clearing the flag is what lets CCMN_InitWorkArea run again.
  c->workArea = 0;
  c->areaInkNum = 0;
  c->areaPerInk = 0;
  c->areaHeadNum = 0;
}

// The first integer is ignored; b, cc and d go to the host's query. A query returning 0 is an
// error, while an empty answer succeeds without changing anything. An invalid entry ends the
// update at once, and the entries before it stay applied.
uint32_t CCMN_UpdateLossNozzleInfo(CCMN_CONTEXT* c, MLE_CONTEXT* mle, int32_t, int32_t b, int32_t cc, int32_t d) {
  if (c->callbacks == nullptr || c->callbacks->LossNozzleQuery == nullptr) return kCcmnErrQuery;
  void* answer = nullptr;
  if (c->callbacks->LossNozzleQuery(0, 0, &answer, b, cc, d) == 0) return kCcmnErrQuery;
  const auto* list = static_cast<const CCMN_LOSS_NOZZLE_LIST*>(answer);
  if (list == nullptr || list->count == 0) return 0;
  if (list->entries == nullptr || c->workArea == 0) return kCcmnErrArgument;
  // Heads beyond the store's head-info records cannot be looked at.
  const int heads = std::min<int>(static_cast<int16_t>(MLE_GetHeadNum(mle)), c->areaHeadNum);
  // Without split, the nozzle count is asked for with a factor of 1.
  const uint32_t n = c->split != 0 ? c->splitTable->n : 1;
  for (uint16_t e = 0; e < list->count; ++e) {
    const CCMN_LOSS_NOZZLE_ENTRY& in = list->entries[e];
    if (in.head < 0 || in.head >= heads) return kCcmnErrHead;
    if (in.nozzle < 0 || static_cast<uint32_t>(in.nozzle) >= MLE_GetNozzleNum(mle, in.head, n)) return kCcmnErrNozzle;
    if (!CodeListed(c, in.colorCode)) return kCcmnErrColorCode;
    int16_t ink = 0;
    if (uint32_t rc = CCMN_ConvertInputInkIndex(c, in.colorCode, &ink); rc != 0) return rc;
    CCMN_LOSS_NOZZLE* records = c->loss[ink];
    uint16_t& count = c->lossNum[ink];
    // A record matches only when colour code, head and nozzle are all equal.
    int found = -1;
    for (int j = 0; j < count && found < 0; ++j)
      if (records[j].colorCode == in.colorCode && records[j].head == in.head && records[j].nozzle == in.nozzle)
        found = j;
    if (found >= 0) {
      // An entry that is still lost and already listed changes nothing, so repeats in the answer
      // are never added twice.
      if (in.state == 1) continue;
      // A nozzle that is no longer lost is removed by shifting the later records down, which keeps
      // the list dense and in order. The freed last slot is then cleared.
      std::copy(records + found + 1, records + count, records + found);
      --count;
      records[count] = CCMN_LOSS_NOZZLE{};
      continue;
    }
    // A nozzle that is not lost and not listed is ignored.
    if (in.state != 1 || count >= c->lossMaxPerInk) continue;  // a full list drops the nozzle
    CCMN_LOSS_NOZZLE& r = records[count];
    r = CCMN_LOSS_NOZZLE{};
    r.head = in.head;
    r.colorCode = in.colorCode;
    r.nozzle = in.nozzle;
    r.state = 1;
    const int32_t base = c->baseRaster[ink];
    // Complementing starts at the ink's base raster, with negative values clamped: a base of -5
    // gives 0.
    r.startRaster = base < 0 ? 0 : static_cast<uint32_t>(base);
    CCMN_ConvertVirtualNozzleOffset(c, mle, in.head, in.nozzle, in.colorCode, &r.virtualOffset);
    ++count;
  }
  return 0;
}

// Returns 1 only when the nozzle is in the ink's loss list. Without a work area, or for an ink out
// of range, it returns 0.
uint8_t CCMN_GetNozzleState(const CCMN_CONTEXT* c, int16_t ink, int16_t head, int16_t nozzle, uint8_t colorCode) {
  if (c->workArea == 0 || !InkInRange(c, ink)) return 0;
  const CCMN_LOSS_NOZZLE* records = c->loss[ink];
  for (int j = 0; j < c->lossNum[ink]; ++j)
    if (records[j].head == head && records[j].colorCode == colorCode && records[j].nozzle == nozzle) return 1;
  return 0;
}

// Returns 0, meaning keep searching, while some ink's search end reaches that ink's offset nozzle
// plus the head-table position. For example, end 120 with offset 20 and position 90 gives start
// 110 ≤ 120, so the result is 0. Ends above INT32_MAX read as negative and never keep the loop
// going.
uint8_t CCMN_JudgeSearchLoopEnd(const CCMN_CONTEXT* c, MLE_CONTEXT* mle, uint32_t headTablePosition) {
  if (c->inkNum < 1 || c->workArea == 0) return 1;
  for (int16_t i = 0; i < c->areaInkNum; ++i) {
    const auto end = static_cast<int32_t>(c->searchEnd[i]);
    // The sum is taken in 64 bits, so a large position cannot wrap.
    const int64_t start = int64_t{static_cast<int16_t>(MLE_GetOffsetNozzle(mle, i))} +
                          static_cast<int32_t>(headTablePosition);
    if (end >= 0 && end >= start) return 0;
  }
  return 1;
}

// Only the counts are cleared. Record contents are cleared when CCMN_SetComplateRasterInfo reuses
// a slot.
void CCMN_ResetComplateRasterInfo(CCMN_CONTEXT* c) {
  for (int i = 0; c->workArea != 0 && i < c->areaInkNum; ++i) c->complementNum[i] = 0;
}

// Appends a raster to the ink's complement list, tied to an existing loss record. lossIndex must
// be below the ink's current loss count. A full list still returns success.
uint32_t CCMN_SetComplateRasterInfo(int16_t ink, int16_t lossIndex, uint32_t raster, uint16_t headTableWord,
                                    uint8_t type, CCMN_CONTEXT* c) {
  if (c->inkNum == 0 || c->workArea == 0 || !InkInRange(c, ink) || lossIndex < 0 || lossIndex >= c->lossNum[ink])
    return kCcmnErrArgument;
  uint16_t& count = c->complementNum[ink];
  if (count >= c->lossMaxPerInk) return 0;  // a full list drops the raster
  CCMN_COMPLEMENT_RASTER& r = c->complement[ink][count];
  r.raster = raster;
  r.headTableWord = headTableWord;
  r.cmsType = type;
  // The record points into the ink's loss array rather than holding a copy of the nozzle.
  r.lossNozzle = &c->loss[ink][lossIndex];
  // No pass is known to cover the raster until the pass watch has seen it
  // (a record must not read as lost from what a former raster of the slot
  // left).
  for (uint8_t* bitmap : r.bitmaps) std::fill(bitmap, bitmap + c->bitmapBytes, uint8_t{0});
  r.covered = r.printed = 0;
  ++count;
  return 0;
}

// These maxima are meaningful after CCMN_InitWorkArea; the per-ink one is the share computed
// there.
uint16_t CCMN_GetComplatePassNumMax(const CCMN_CONTEXT* c) { return c->passMax; }
uint16_t CCMN_GetLossNozzleMax(const CCMN_CONTEXT* c) { return c->lossMax; }
uint16_t CCMN_GetLossNozzleMaxPerInk(const CCMN_CONTEXT* c) { return c->lossMaxPerInk; }

void CCMN_GetInkInfo(const CCMN_CONTEXT* c, uint16_t* inkNum, uint16_t* positionsPerHead) {
  *inkNum = static_cast<uint16_t>(c->inkNum);
  *positionsPerHead = static_cast<uint16_t>(c->positionsPerHead);
}

void CCMN_GetSplitInfo(const CCMN_CONTEXT* c, uint8_t* split, const CCMN_SPLIT_TABLE** table) {
  *split = c->split;
  *table = c->splitTable;
}

void CCMN_GetPOLMaskInfo(const CCMN_CONTEXT* c, const void** info, const void** table) {
  *info = c->polMaskInfo;
  *table = c->polMaskTable;
}

// Like the accessors below, these do no range check. ink must be below areaInkNum and passOffset
// below kCcmnPassMax.
void CCMN_SetBaseRaster(CCMN_CONTEXT* c, int16_t ink, int32_t value) { c->baseRaster[ink] = value; }
int32_t CCMN_GetBaseRaster(const CCMN_CONTEXT* c, int16_t ink) { return c->baseRaster[ink]; }

void CCMN_SetSearchArea(CCMN_CONTEXT* c, int16_t ink, uint32_t start, uint32_t end) {
  c->searchStart[ink] = start;
  c->searchEnd[ink] = end;
}

void CCMN_GetSearchArea(const CCMN_CONTEXT* c, int16_t ink, uint32_t* start, uint32_t* end) {
  *start = c->searchStart[ink];
  *end = c->searchEnd[ink];
}

void CCMN_SetVirtualHeadPos(CCMN_CONTEXT* c, int16_t passOffset, uint32_t value) {
  c->headPositions[passOffset] = value;
}
uint32_t CCMN_GetVirtualHeadPos(const CCMN_CONTEXT* c, int16_t passOffset) { return c->headPositions[passOffset]; }

uint16_t CCMN_GetLossNozzleNum(const CCMN_CONTEXT* c, int16_t ink) { return c->lossNum[ink]; }

// Each ink holds at most lossMaxPerInk records, so the total is at most lossMaxPerInk × inks ≤
// lossMax, which fits 16 bits.
uint16_t CCMN_GetLossNozzleNumTotal(const CCMN_CONTEXT* c) {
  if (c->inkNum < 1 || c->workArea == 0) return 0;
  uint32_t total = 0;
  for (int i = 0; i < c->areaInkNum; ++i) total += c->lossNum[i];
  return static_cast<uint16_t>(total);
}

// Heads are stored only after being checked as non-negative, so the unsigned result keeps the
// value.
uint16_t CCMN_GetLossNozzleHead(const CCMN_CONTEXT* c, int16_t ink, int16_t lossIndex) {
  return static_cast<uint16_t>(c->loss[ink][lossIndex].head);
}
uint16_t CCMN_GetLossNozzleOffset(const CCMN_CONTEXT* c, int16_t ink, int16_t lossIndex) {
  return c->loss[ink][lossIndex].virtualOffset;
}
uint32_t CCMN_GetComplateStartRaster(const CCMN_CONTEXT* c, int16_t ink, int16_t lossIndex) {
  return c->loss[ink][lossIndex].startRaster;
}
void CCMN_SetLossNozzleStackNo(CCMN_CONTEXT* c, int16_t ink, int16_t lossIndex, uint8_t value) {
  c->loss[ink][lossIndex].stackNo = value;
}
uint8_t CCMN_GetLossNozzleStackNo(const CCMN_CONTEXT* c, int16_t ink, int16_t lossIndex) {
  return c->loss[ink][lossIndex].stackNo;
}

void CCMN_GetHeadInfo(const CCMN_CONTEXT* c, int16_t ink, int16_t head, CCMN_HEAD_INFO* out) {
  *out = c->headInfo[ink][head];
}

uint16_t CCMN_GetComplateRasterNum(const CCMN_CONTEXT* c, int16_t ink) { return c->complementNum[ink]; }

void CCMN_GetComplateRasterPos(const CCMN_CONTEXT* c, int16_t ink, int32_t index, uint32_t* raster, uint16_t* word) {
  const CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  *raster = r.raster;
  *word = r.headTableWord;
}

void CCMN_SetCMSComplateType(CCMN_CONTEXT* c, int16_t ink, int32_t index, uint8_t value) {
  Record(c, ink, index).cmsType = value;
}
uint8_t CCMN_GetCMSComplateType(const CCMN_CONTEXT* c, int16_t ink, int32_t index) {
  return Record(c, ink, index).cmsType;
}

// stack indexes the record's per-stack arrays unchecked.
void CCMN_SetComplatePMCKind(CCMN_CONTEXT* c, int16_t ink, int32_t index, int8_t stack, uint8_t value) {
  Record(c, ink, index).pmcKind[stack] = value;
}
uint8_t CCMN_GetComplatePMCKind(const CCMN_CONTEXT* c, int16_t ink, int32_t index, int8_t stack) {
  return Record(c, ink, index).pmcKind[stack];
}

void CCMN_SetComplateStackPassNum(CCMN_CONTEXT* c, int16_t ink, int32_t index, int8_t stack, uint8_t value) {
  Record(c, ink, index).stackPassNum[stack] = value;
}
uint8_t CCMN_GetComplateStackPassNum(const CCMN_CONTEXT* c, int16_t ink, int32_t index, int8_t stack) {
  return Record(c, ink, index).stackPassNum[stack];
}

// The stack number is kept per pass offset, in the array of kCcmnPassMax entries allocated for
// each record.
void CCMN_SetComplateStackNo(CCMN_CONTEXT* c, int16_t ink, int32_t index, int16_t passOffset, uint8_t value) {
  Record(c, ink, index).stackNo[passOffset] = value;
}
uint8_t CCMN_GetComplateStackNo(const CCMN_CONTEXT* c, int16_t ink, int32_t index, int16_t passOffset) {
  return Record(c, ink, index).stackNo[passOffset];
}

// Gives the loss record the complement record points at, not a copy.
void CCMN_GetLossNozzleInfo(const CCMN_CONTEXT* c, int16_t ink, int32_t index, CCMN_LOSS_NOZZLE** out) {
  *out = Record(c, ink, index).lossNozzle;
}

// Clears the pass bitmaps, stack pass counts and cover flags. CMS type, PMC kinds and stack
// numbers are kept.
void CCMN_ResetLossPattern(CCMN_CONTEXT* c, int16_t ink, int32_t index) {
  CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  for (uint8_t* bitmap : r.bitmaps) std::fill(bitmap, bitmap + c->bitmapBytes, uint8_t{0});
  std::fill(std::begin(r.stackPassNum), std::end(r.stackPassNum), uint8_t{0});
  r.covered = r.printed = 0;
}

// Marks the pass as covering the raster and records which nozzles are lost there. A lost secondary
// is recorded only when a secondary is present.
void CCMN_UpdateLossPattern(CCMN_CONTEXT* c, int16_t ink, int32_t index, int16_t passOffset, uint8_t secondaryPresent,
                            uint8_t primaryLost, uint8_t secondaryLost) {
  CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  const int at = passOffset / 8;
  const uint8_t mask = BitMask(passOffset);
  r.bitmaps[kCcmnCovered][at] |= mask;
  if (primaryLost == 1) r.bitmaps[kCcmnPrimaryLost][at] |= mask;
  if (secondaryPresent == 1) r.bitmaps[kCcmnSecondaryPresent][at] |= mask;
  if (secondaryPresent == 1 && secondaryLost == 1) r.bitmaps[kCcmnSecondaryLost][at] |= mask;
}

// Byte i of each bitmap fills bits 8i to 8i+7, so pass offset p becomes bit p. Example: covered
// 0111, primary lost 0110, secondary present 0100, secondary lost 0000 gives lost 0010. Pass 2 is
// saved by its working second nozzle, and pass 0 had a working primary.
void CCMN_GetLostPasses(const CCMN_CONTEXT* c, int16_t ink, int32_t index, uint32_t* covered, uint32_t* lost) {
  const CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  const auto word = [&r](CcmnBitmap b) {
    uint32_t w = 0;
    for (int i = 0; i < kCcmnBitmapBytes; ++i) w |= uint32_t{r.bitmaps[b][i]} << (8 * i);
    return w;
  };
  // Where a second head shares the raster, the pass loses it only with
  // both nozzles.
  *covered = word(kCcmnCovered);
  *lost = *covered & word(kCcmnPrimaryLost) & (word(kCcmnSecondaryLost) | ~word(kCcmnSecondaryPresent));
}

// printed is set once any pass prints the raster, with a working primary or a present, working
// secondary. It stays set until the record is reset.
void CCMN_UpdateRasterCover(CCMN_CONTEXT* c, int16_t ink, int32_t index, uint8_t secondaryPresent, uint8_t primaryLost,
                            uint8_t secondaryLost) {
  CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  r.covered = 1;
  if (primaryLost != 1 || (secondaryPresent == 1 && secondaryLost != 1)) r.printed = 1;
}

// A raster is lost only when some pass covered it and none printed it. A raster no pass has
// reached is not lost.
bool CCMN_IsComplateRasterLost(const CCMN_CONTEXT* c, int16_t ink, int32_t index) {
  const CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  return r.covered != 0 && r.printed == 0;
}

// Counts lost rasters per ink, with each raster value counted once within an ink. For example,
// records for rasters 10 (lost), 12 and 10 (lost) count 1. The same raster lost in two inks counts
// twice.
uint32_t CCMN_GetLostRasterNum(const CCMN_CONTEXT* c) {
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(c, &inks, &positions);
  uint32_t n = 0;
  for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i) {
    const uint16_t count = CCMN_GetComplateRasterNum(c, i);
    for (int32_t r = 0; r < count; ++r) {
      if (!CCMN_IsComplateRasterLost(c, i, r)) continue;
      // Counted by its first lost record.
      const uint32_t raster = Record(c, i, r).raster;
      bool first = true;
      // Scans the earlier records for a lost one with the same raster; finding one means this
      // record is not the first.
      for (int32_t o = 0; o < r && first; ++o)
        first = Record(c, i, o).raster != raster || !CCMN_IsComplateRasterLost(c, i, o);
      n += first ? 1 : 0;
    }
  }
  return n;
}

// Reads back one pass's bits, as CCMN_UpdateLossPattern set them.
void CCMN_GetLossPattern(const CCMN_CONTEXT* c, int16_t ink, int32_t index, int16_t passOffset, uint8_t* primaryLost,
                         uint8_t* secondaryLost, uint8_t* covered, uint8_t* secondaryPresent) {
  const CCMN_COMPLEMENT_RASTER& r = Record(c, ink, index);
  const int at = passOffset / 8;
  const uint8_t mask = BitMask(passOffset);
  *primaryLost = (r.bitmaps[kCcmnPrimaryLost][at] & mask) != 0 ? 1 : 0;
  *secondaryLost = (r.bitmaps[kCcmnSecondaryLost][at] & mask) != 0 ? 1 : 0;
  *covered = (r.bitmaps[kCcmnCovered][at] & mask) != 0 ? 1 : 0;
  *secondaryPresent = (r.bitmaps[kCcmnSecondaryPresent][at] & mask) != 0 ? 1 : 0;
}
