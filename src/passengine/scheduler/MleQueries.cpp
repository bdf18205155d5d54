/*
 * Answers the pass scheduler's queries about one page. Most functions read the resource table
 * through context->table, the schedule's copy of the selected mode in context->schedule.mode, or
 * the per-colour maps uniqueOf, uniqueOffset and rank. Functions that can fail write their result
 * through an out-pointer and return 0 or a kMleErr code. Mode numbers reach mode records through
 * modeIndex, and the FTrans queries read schedule.ftrans only while FTransEntries allows it.
 * MLE_GetAutoBottomRange stores autoBottomEnd and MLE_SetFtransCalcPOLIndex rewrites overlap
 * masks; the Set functions forward to the context's YDS, NLM and RLS objects.
 */
#include "passengine/scheduler/MleQueries.h"

#include <algorithm>

namespace {

// Bit of modeFlags2 in the record that mode number 0 selects, tested by MLE_BRS.
constexpr uint16_t kBrsFlag = 0x8000;
// Record-40 value that MLE_GetZRASColorCode skips rather than reporting as a colour code.
constexpr uint8_t kNoLogicalCode = 255;

// The mode record that mode number n selects, or null.
const MLE_MW_MODE* ModeOf(const RSC_MLE_TABLE* t, int n) {
  // Null when the index is negative, reaches modeNum, or the table has no mode array; n itself is
  // not range-checked.
  const int16_t i = t->modeIndex[n];
  return i >= 0 && i < t->modeNum && t->modes != nullptr ? &t->modes[i] : nullptr;
}

// False for a null mode or a mode without layers, so callers can pass ModeOf's result unchecked.
bool HasLayerKind(const MLE_MW_MODE* m, int16_t kind) {
  if (m == nullptr || m->layers == nullptr) return false;
  for (int32_t i = 0; i < m->layerNum; ++i)
    if (m->layers[i].layerKind == kind) return true;
  return false;
}

// True only for 0 <= colour < min(colorNum, kMleMaxColors), which keeps the uniqueOf lookups
// inside the array.
bool ColourInPage(const MLE_CONTEXT* c, int32_t colour) { return colour >= 0 && colour < c->colorNum && colour < kMleMaxColors; }

// Table virtual nozzle count: head 0's nozzles plus every later head's
// nozzles beyond its overlap with the head before.
int VirtualNozzles(const RSC_MLE_TABLE* t) {
  // Example: two heads of 180 nozzles overlapping by 20 give 180 + (180 - 20) = 340.
  if (t->headNum < 1 || t->headNozzles == nullptr) return 0;
  int v = t->headNozzles[0];
  for (int h = 1; h < t->headNum; ++h) v += t->headNozzles[h] - t->headOverlaps[h - 1];
  return v;
}

// Reads modes[0] directly, not the record that modeIndex selects; 0 when the table has no modes.
int16_t FirstPitch(const RSC_MLE_TABLE* t) {
  return t->modeNum > 0 && t->modes != nullptr ? static_cast<int16_t>(t->modes[0].nozzlePitch) : 0;
}

}  // namespace

// The value is written even when it is 0 and the call fails.
uint32_t MLE_GetMinLength(const MLE_CONTEXT* context, uint32_t* out) {
  *out = context->table->minimumLength;
  return *out == 0 ? kMleErrMinLength : 0;
}

// -1 is accepted and reads as 0xFFFFFFFF; anything lower is still written but reported as an
// error.
uint32_t MLE_GetPreBuffringRasterPos(const MLE_CONTEXT* context, uint32_t* out) {
  const int32_t v = context->table->preBufferRaster;
  *out = static_cast<uint32_t>(v);
  return v < -1 ? kMleErrPreBuffer : 0;
}

// Only the value 1 selects the method.
bool MLE_IsBRSCalculationMethod(const MLE_CONTEXT* context) { return context->table->brsCalcMethod == 1; }

bool MLE_BRS(const MLE_CONTEXT* context) {
  const MLE_MW_MODE* m = ModeOf(context->table, 0);
  return m != nullptr && (m->modeFlags2 & kBrsFlag) != 0;
}

// Upper means a kind-0 layer in mode number 0's record; the lower query below looks for kind 2.
uint8_t MLE_BRSUpper(const MLE_CONTEXT* context) { return HasLayerKind(ModeOf(context->table, 0), 0) ? 1 : 0; }
uint8_t MLE_BRSLower(const MLE_CONTEXT* context) { return HasLayerKind(ModeOf(context->table, 0), 2) ? 1 : 0; }
// Tests only that mode number 3 maps to a non-negative index.
uint8_t MLE_BRSAutoLower(const MLE_CONTEXT* context) { return context->table->modeIndex[3] >= 0 ? 1 : 0; }

// Bit 0 of modeFlags of mode number 0's record.
uint8_t MLE_BRSPositioning(const MLE_CONTEXT* context) {
  const MLE_MW_MODE* m = ModeOf(context->table, 0);
  return m != nullptr ? static_cast<uint8_t>(m->modeFlags & 1) : 0;
}

uint32_t MLE_GetAutoBottomRange(MLE_CONTEXT* context, uint32_t* start, uint32_t* length) {
  MLE_CONTEXT* c = context;
  const RSC_MLE_TABLE* t = c->table;
  // Guards the division below.
  if (t->modelResolution == 0) return kMleErrAutoBottomLayer;
  // Rounds up; e.g. vertical 720, length 5 and model 360 give (3600 + 359) / 360 = 10 rasters.
  const int64_t extension =
      (int64_t{t->verticalResolution} * t->autoBottomLength + t->modelResolution - 1) / t->modelResolution;
  const auto base = static_cast<int32_t>(int64_t{c->schedulePageLength} + extension);
  int64_t end = base;
  // A fixed offset in the table takes precedence over the mode-3 layer geometry.
  if (t->autoBottomOffset != 0) {
    end += t->autoBottomOffset;
  } else {
    const MLE_MW_MODE* m3 = ModeOf(t, 3);
    if (m3 == nullptr) return kMleErrAutoBottomLayer;
    // smallestEnd starts at 0, so only negative end rasters lower it.
    int32_t largestStart = -32768, smallestEnd = 0;
    for (int32_t i = 0; i < m3->layerNum && m3->layers != nullptr; ++i) {
      const MLE_MW_LAYER& l = m3->layers[i];
      if (l.layerKind != 2) continue;
      largestStart = std::max(largestStart, l.startRaster);
      smallestEnd = std::min(smallestEnd, l.endRaster);
    }
    // E.g. kind-2 layers starting at -40 with smallest end -10 move the end by -40 - (-10) = -30.
    end += int64_t{largestStart} - smallestEnd;
  }
  // Stored before the later checks, so it stays set even when the call then fails.
  c->autoBottomEnd = static_cast<uint32_t>(end);

  const MLE_MW_MODE& m = c->schedule.mode;
  const MLE_MW_LAYER* ref = nullptr;
  // The last layer of kind 6, 3 or 1 in layer order wins.
  for (int32_t i = 0; i < m.layerNum && m.layers != nullptr; ++i) {
    const int16_t k = m.layers[i].layerKind;
    if (k == 6 || k == 3 || k == 1) ref = &m.layers[i];
  }
  if (ref == nullptr || ref->feedNum < 1) return kMleErrAutoBottomLayer;
  const int nF = ref->feedNum;
  int64_t sum = 0;
  for (int f = 0; f < nF; ++f) sum += ref->feeds[f];
  // A zero cycle sum would divide by zero below.
  if (sum == 0) return kMleErrAutoBottomLayer;
  const int64_t pitch = m.nozzlePitch;
  // An out-of-range phase restarts the feed walk at index 0.
  const int phase = ref->feedPhase >= 0 && ref->feedPhase < nF ? ref->feedPhase : 0;
  const auto firstNozzle = [ref](int f) { return int64_t{ref->nozzleRanges[2 * f]}; };
  // The lowest colour group's offset is added to the start returned to the caller.
  const int64_t lowest = c->uniqueOffset[c->lowestIndex];
  int64_t position;
  // With bit 1 of scheduleFlags the start is the layer's own start plus the first nozzle of its
  // phase feed, with no walk.
  if ((t->scheduleFlags & 0x2) != 0) {
    position = ref->startRaster + pitch * firstNozzle(phase);
  } else {
    // E.g. base 1000 with 340 virtual nozzles at pitch 2 gives 1000 - 339 * 2 = 322.
    const int64_t target = base + (1 - int64_t{VirtualNozzles(t)}) * pitch;
    if (target < ref->startRaster) return kMleErrAutoBottomTarget;
    // Whole cycles first, then single feeds of the last cycle.
    int64_t n = (target - ref->startRaster) / sum * nF;
    position = ref->startRaster + (n / nF) * sum;
    // At most nF + 1 steps; continuing the example, feeds reach 310, 320 and 330 (n = 33), then
    // the first nozzle of the feed index reached is added.
    for (int step = 0, f = phase; step <= nF; ++step, f = (f + 1) % nF) {
      if (target <= position) {
        position += pitch * firstNozzle(f);
        break;
      }
      ++n;
      position += ref->feeds[f];
    }
    // n counts passes from the layer start; it may not exceed that layer's phase count, and kind-3
    // references are not checked.
    if ((ref->layerKind == 6 && n >= c->schedule.phaseCount[3]) ||
        (ref->layerKind == 1 && n >= c->schedule.phaseCount[2]))
      return kMleErrAutoBottomPhase;
  }
  *start = static_cast<uint32_t>(lowest + position);
  *length = static_cast<uint32_t>(end - position);
  return 0;
}

uint32_t MLE_GetHeadTopPosition(const MLE_CONTEXT* context) {
  // A negative head top comes back as a large unsigned value.
  return static_cast<uint32_t>(static_cast<int32_t>(CalcHeadTopPosition(context)));
}

uint32_t MLE_GetHeadheight(const MLE_CONTEXT* context) {
  const RSC_MLE_TABLE* t = context->table;
  int largest = 0, smallest = 0;
  // Loops over the table's colorNum, not the page's; both extremes start at 0, so 0 is always
  // within the spread.
  for (int j = 0; j < t->colorNum; ++j) {
    const int offset = MLE_ColorOffset(context, j);
    largest = std::max(largest, offset);
    smallest = std::min(smallest, offset);
  }
  // E.g. offsets spanning 0..12 with 340 nozzles at pitch 2 give 12 + 678 + 1 = 691.
  const int64_t h = int64_t{largest} - smallest + int64_t{VirtualNozzles(t) - 1} * FirstPitch(t) + 1;
  return static_cast<uint32_t>(h);
}

uint16_t MLE_GetOffsetNozzle(const MLE_CONTEXT* context, int32_t colour) {
  // Colours outside the page give 0.
  if (!ColourInPage(context, colour)) return 0;
  return static_cast<uint16_t>(context->uniqueOffset[context->uniqueOf[colour]]);
}

uint16_t MLE_GetOffsetNozzleMax(const MLE_CONTEXT* context) {
  return static_cast<uint16_t>(context->uniqueOffset[context->lowestIndex]);
}

uint16_t MLE_GetIndexNozzle(const MLE_CONTEXT* context, int32_t colour) {
  if (!ColourInPage(context, colour)) return 0;
  return static_cast<uint16_t>(context->rank[context->uniqueOf[colour]]);
}

uint16_t MLE_GetUpperColumnIndex(const MLE_CONTEXT* context) { return static_cast<uint16_t>(context->upperIndex); }

// Returns the first matching value, truncated to 16 bits; 0 when no code matches or the arrays are
// absent.
uint16_t MLE_GetNozzleOffsetZRAS(const MLE_CONTEXT* context, uint8_t code) {
  const RSC_MLE_TABLE* t = context->table;
  for (int j = 0; j < t->colorNum && t->colorCodes != nullptr && t->colorValues != nullptr; ++j)
    if (t->colorCodes[j] == code) return t->colorValues[j];
  return 0;
}

// codes must have room for record40->n entries or for colorNum entries, depending on unit flag
// 0x40.
void MLE_GetZRASColorCode(const MLE_CONTEXT* context, uint32_t* count, uint8_t* codes) {
  const RSC_MLE_TABLE* t = context->table;
  uint32_t n = 0;
  if ((t->unitFlags & 0x40) != 0 && t->record40 != nullptr) {
    for (int k = 0; k < t->record40->n; ++k)
      if (t->record40->values[k] != kNoLogicalCode) codes[n++] = t->record40->values[k];
  } else {
    for (int j = 0; j < t->colorNum && t->colorCodes != nullptr; ++j) codes[n++] = t->colorCodes[j];
  }
  *count = n;
}

// Returns the index of the last threshold not above value, thresholds read from shifts[1] on;
// shifts[0] is never read.
uint32_t MLE_GetUNDIndex(const MLE_CONTEXT* context, int32_t value) {
  const RSC_MLE_TABLE* t = context->table;
  const RSC_RECORD40* r = t->record40;
  if ((t->unitFlags & 0x40) == 0 || r == nullptr || r->value < 2) return 0;
  // The entry count, read as far as the thresholds reach.
  const int entries = std::min<int>(r->value, std::max<int>(r->n, 0));
  const auto threshold = [r](int i) { return static_cast<int16_t>(r->shifts[i]); };
  // E.g. thresholds 10, 20, 30 with 4 entries: value 5 gives 0, 25 gives 2, 40 gives 3.
  if (entries < 2 || value < threshold(1)) return 0;
  for (int i = 2; i < entries; ++i)
    if (threshold(i) > value) return static_cast<uint32_t>(i - 1);
  return static_cast<uint32_t>(entries - 1);
}

uint32_t MLE_GetNozzleMax(const MLE_CONTEXT* context) {
  const RSC_MLE_TABLE* t = context->table;
  uint32_t n = 0;
  // The largest single head, not the virtual nozzle count; 0 with no heads.
  for (int h = 0; h < t->headNum && t->headNozzles != nullptr; ++h) n = std::max<uint32_t>(n, t->headNozzles[h]);
  return n;
}

// Only the first kind-1 layer of the schedule's mode copy counts; 0 when there is none.
uint16_t MLE_GetNormalMaxFeed(const MLE_CONTEXT* context) {
  const MLE_MW_MODE& m = context->schedule.mode;
  for (int32_t i = 0; i < m.layerNum && m.layers != nullptr; ++i) {
    const MLE_MW_LAYER& l = m.layers[i];
    if (l.layerKind != 1) continue;
    uint16_t most = 0;
    for (int f = 0; f < l.feedNum && l.feeds != nullptr; ++f) most = std::max(most, l.feeds[f]);
    return most;
  }
  return 0;
}

uint16_t MLE_GetNozzlePitchIncludedNozzleInfo(const MLE_CONTEXT* context) {
  // A negative pitch reads as 0.
  return context->info.pitch < 0 ? 0 : static_cast<uint16_t>(context->info.pitch);
}

uint8_t MLE_GetLayeredHTEnable(const MLE_CONTEXT* context) {
  return context->lht != nullptr ? LHT_GetEnable(context->lht) : 0;
}

void MLE_GetPOLPassNo(const MLE_CONTEXT* context, uint32_t* a, uint32_t* b) {
  *a = static_cast<uint32_t>(context->head.polPassA);
  *b = static_cast<uint32_t>(context->head.polPassB);
}

// Searches every mode of the table, not just the scheduled one, reading feedNum alternates from
// each layer with alternateFlag set.
uint8_t MLE_FindPOLIndex(const MLE_CONTEXT* context, int32_t pol) {
  const RSC_MLE_TABLE* t = context->table;
  for (int i = 0; i < t->modeNum && t->modes != nullptr; ++i) {
    const MLE_MW_MODE& m = t->modes[i];
    for (int32_t j = 0; j < m.layerNum && m.layers != nullptr; ++j) {
      const MLE_MW_LAYER& l = m.layers[j];
      if (l.alternateFlag == 0 || l.alternates == nullptr) continue;
      for (int f = 0; f < l.feedNum; ++f)
        if (l.alternates[f] == pol) return 1;
    }
  }
  return 0;
}

namespace {
// Bit of the mode copy's modeFlags that enables the FTrans calculation queries.
constexpr uint16_t kFTransCalcFlag = 0x10;

// The FTrans table and its length when the queries may read it.
int FTransEntries(const MLE_CONTEXT* c) {
  const MLE_SCHEDULE& s = c->schedule;
  if (s.ftrans == nullptr || (s.mode.modeFlags & kFTransCalcFlag) == 0) return 0;
  return s.phaseCount[4] < 0 ? 0 : s.phaseCount[4];
}
}  // namespace

uint32_t MLE_GetFtransCalcPassNum(const MLE_CONTEXT* context) {
  return static_cast<uint32_t>(FTransEntries(context));
}

// First entry whose mask equals pol; its length is end minus trimmed overlap start, truncated to
// 16 bits.
uint16_t MLE_GetFtransCalcPOL(const MLE_CONTEXT* context, uint32_t pol) {
  const int n = FTransEntries(context);
  for (int i = 0; i < n; ++i) {
    const MLE_FTRANS_ENTRY& e = context->schedule.ftrans[i];
    if (e.overlapMask == pol) return static_cast<uint16_t>(e.end - e.trimmedOverlapStart);
  }
  return 0;
}

uint32_t MLE_GetFtransCalcPOLIndex(const MLE_CONTEXT* context) {
  // 0xFFFFFFFF when no entries may be read.
  return FTransEntries(context) > 0 ? context->schedule.ftrans[0].overlapMask : 0xFFFFFFFFu;
}

void MLE_SetFtransCalcPOLIndex(MLE_CONTEXT* context, int64_t first) {
  const int n = FTransEntries(context);
  // Entry 0 keeps its mask; e.g. first = 5 with 4 entries gives masks 5, 6, 7 to entries 1 to 3.
  for (int i = 1; i < n; ++i) context->schedule.ftrans[i].overlapMask = static_cast<uint16_t>(first + i - 1);
}

uint32_t MLE_SetYdsCorrectionArray(MLE_CONTEXT* context, int32_t columns, int32_t entries,
                                   const int16_t* const* numerators, const int16_t* const* denominators) {
  return YDS_SetCorrectionArray(static_cast<uint32_t>(columns), static_cast<uint32_t>(entries), numerators,
                                denominators, context->yds);
}

uint32_t MLE_SetNlmChipUsed(MLE_CONTEXT* context, int32_t kind, int32_t count, const uint16_t* heads) {
  return NLM_SetChipUsed(kind, static_cast<uint32_t>(count), heads, context->nlm);
}

uint32_t MLE_SetRlsDischargeTiming(MLE_CONTEXT* context, int32_t timing) {
  return RLS_SetDischargeTiming(timing, context->rls);
}

uint16_t MLE_GetEndHeadNo(const MLE_CONTEXT* context, int32_t colour) {
  const int heads = context->table->headNum;
  // Falls back to the last head of the table when NLM is absent or invalid, the colour is off the
  // page, or there are no colour codes.
  if (context->nlm == nullptr || NLM_IsValid(context->nlm) == 0 || !ColourInPage(context, colour) ||
      context->colors == nullptr || context->colors->codes == nullptr)
    return static_cast<uint16_t>(heads - 1);
  uint16_t first = 0, last = 0;
  NLM_GetUseHeadRange(context->colors->codes[context->uniqueOf[colour]], &first, &last, context->nlm);
  return last;
}

uint16_t MLE_GetHeadOffsetSize(const MLE_CONTEXT* context, int32_t head) {
  const RSC_MLE_TABLE* t = context->table;
  // Single-head tables and unknown heads give 0.
  if (t->headNum < 2 || head < 0 || head >= t->headNum || context->head.offsets == nullptr) return 0;
  // E.g. head offset 160 at pitch 2 gives 320 rasters.
  return static_cast<uint16_t>(context->head.offsets[head] * context->schedule.mode.nozzlePitch);
}

uint16_t MLE_GetHeadNum(const MLE_CONTEXT* context) { return static_cast<uint16_t>(context->table->headNum); }

uint32_t MLE_GetNozzleNum(const MLE_CONTEXT* context, int32_t head, uint32_t divisor) {
  const RSC_MLE_TABLE* t = context->table;
  // Both head and divisor are cut to 16 bits before the checks, so a divisor of 0x10000 counts as
  // 0.
  const auto d = static_cast<int16_t>(divisor);
  const auto h = static_cast<int16_t>(head);
  if (h < 0 || h >= t->headNum || d == 0 || t->headNozzles == nullptr) return 0;
  return static_cast<uint32_t>(static_cast<int16_t>(t->headNozzles[h]) / d);
}

uint16_t MLE_GetVirtualNozzleNum(const MLE_CONTEXT* context) {
  const RSC_MLE_TABLE* t = context->table;
  if (t->headNum < 1 || t->headNozzles == nullptr) return 0;
  const int last = t->headNum - 1;
  if (last == 0) return t->headNozzles[0];
  // Uses the head table's offset of the last head rather than table overlaps; e.g. offset 160 plus
  // 180 nozzles gives 340.
  return static_cast<uint16_t>(context->head.offsets[last] + t->headNozzles[last]);
}
