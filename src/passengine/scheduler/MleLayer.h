// Reading one microweave layer as the scheduler walks it: cyclic feeds,
// nozzle ranges, mask groups and sub-masks, pass positions, and the walk
// over the passes that can reach a given pass. Shared by the schedule, the
// head tables and the bottom tables.
//
// A layer's pass t stands at start + cycle sum x (t / nF) + the feeds from
// its feed phase up to feed index (feed phase + t) mod nF. Mode selection
// has checked nF >= 1, feeds and range ends <= 0x7FFF and a positive cycle
// sum, so every walk below ends.
#ifndef QZ_PASSENGINE_MLELAYER_H
#define QZ_PASSENGINE_MLELAYER_H

#include <algorithm>
#include <cstdint>

#include "passengine/scheduler/Mle.h"

namespace mle {

// Layer slots of the schedule, in the order of kMleSlotKinds.
enum Slot { kS0, kS9, kS1, kS21, kS3, kS4, kS6, kS7, kS10, kS12, kS2 };

// Mode flags.
constexpr uint16_t kFlagFixedFooter = 0x0001;   // with 0x0020: FixedFTrans footer positioning
constexpr uint16_t kFlagFTransGrow = 0x0002;    // FTrans overlap widths grow in every FTrans pass
constexpr uint16_t kFlagNoLastFeed = 0x0004;
constexpr uint16_t kFlagFTransWidth = 0x0010;   // FTrans overlap widths follow the feed difference
constexpr uint16_t kFlagFTransPhase = 0x0020;
constexpr uint16_t kFlagModulated = 0x0040;
constexpr uint16_t kFlagFolded = 0x0100;
constexpr uint16_t kFlagInterleaved = 0x4000;   // bottom mask groups: heads alternate by blocks
constexpr uint16_t kFlagBlocks = 0x8000;        // bottom mask groups: consecutive blocks

inline int64_t Mod(int64_t a, int64_t n) { return n <= 0 ? 0 : ((a % n) + n) % n; }
inline int64_t FloorDiv(int64_t a, int64_t n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

inline int Type(int16_t kind) { return static_cast<int>(Mod(kind, 20)); }
inline int HeadOf(int16_t kind) { return kind < 0 ? 0 : kind / 20; }

inline int NF(const MLE_MW_LAYER& l) { return l.feedNum; }
inline int Feed(const MLE_MW_LAYER& l, int64_t i) { return l.feeds[Mod(i, l.feedNum)]; }
inline int RangeFirst(const MLE_MW_LAYER& l, int64_t f) { return l.nozzleRanges[2 * Mod(f, l.feedNum)]; }
inline int RangeEnd(const MLE_MW_LAYER& l, int64_t f) { return l.nozzleRanges[2 * Mod(f, l.feedNum) + 1]; }
// Mask group and sub-mask at a cyclic index; an empty list reads as 0.
inline int Group(const MLE_MW_LAYER& l, int64_t i) {
  return l.maskNum > 0 && l.masks != nullptr ? l.masks[Mod(i, l.maskNum)] : 0;
}
inline int Sub(const MLE_MW_LAYER& l, int64_t i) {
  return l.subMaskNum > 0 && l.subMasks != nullptr ? l.subMasks[Mod(i, l.subMaskNum)] : 0;
}
inline bool HasOverlapMasks(const MLE_MW_LAYER& l) { return l.alternateFlag != 0 && l.alternates != nullptr; }
inline uint16_t OverlapMask(const MLE_MW_LAYER& l, int64_t f) {
  return HasOverlapMasks(l) ? l.alternates[Mod(f, l.feedNum)] : 0xFFFF;
}
// Feed index of pass t.
inline int64_t FeedIndex(const MLE_MW_LAYER& l, int64_t t) { return Mod(l.feedPhase + t, l.feedNum); }
inline int64_t CycleSum(const MLE_MW_LAYER& l) {
  int64_t s = 0;
  for (int f = 0; f < l.feedNum; ++f) s += l.feeds[f];
  return s;
}

// Position of pass t (t may be negative) counted from start.
inline int64_t PassPosition(const MLE_MW_LAYER& l, int64_t start, int64_t t) {
  const int nF = l.feedNum;
  const int64_t cycles = FloorDiv(t, nF);
  int64_t x = start + cycles * l.feedSum;
  for (int64_t k = 0, r = t - cycles * nF; k < r; ++k) x += Feed(l, l.feedPhase + k);
  return x;
}
inline int64_t PassPosition(const MLE_MW_LAYER& l, int64_t t) { return PassPosition(l, l.startRaster, t); }

// Passes from start to end: every pass position at or below the end.
inline int64_t PassCount(const MLE_MW_LAYER& l, int64_t start, int64_t end) {
  if (end < start) return 0;
  const int nF = l.feedNum;
  const int64_t cycles = (end - start) / l.feedSum;
  int64_t n = cycles * nF;
  for (int64_t x = start + cycles * l.feedSum; x <= end; ++n) x += Feed(l, l.feedPhase + n);
  return n;
}

// Visits the passes of l, from its first pass at or after `from` while the
// position is at or below `limit`: visit(c, x, f) with c the pass number
// counted from start, x its position and f its feed index; a false answer
// stops the walk. Whole cycles before `from` are skipped arithmetically.
template <typename Visit>
void Walk(const MLE_MW_LAYER& l, int64_t start, int64_t from, int64_t limit, Visit&& visit) {
  int64_t c = 0, x = start;
  if (from > x) {
    const int64_t cycles = (from - x) / l.feedSum;
    c = cycles * l.feedNum;
    x += cycles * l.feedSum;
    while (x < from) x += Feed(l, l.feedPhase + c++);
  }
  for (; x <= limit; ++c) {
    const int64_t f = FeedIndex(l, c);
    if (!visit(c, x, f)) return;
    x += l.feeds[f];
  }
}

// The nozzles of the current pass at P that a pass at x prints with its
// range [a, b): each(n, offset) for the mapped nozzles within [0, largest).
template <typename Each>
bool MapRange(int64_t x, int64_t p, int pitch, int a, int b, int largest, Each&& each) {
  if ((x - p) % pitch != 0) return false;
  const int64_t d = (x - p) / pitch;
  const int64_t lo = std::max<int64_t>(a + d, 0), hi = std::min<int64_t>(b + d, largest);
  for (int64_t n = lo; n < hi; ++n) each(static_cast<int>(n), static_cast<int32_t>(n - d - a));
  return lo < hi;
}

}  // namespace mle

// Internal scheduler operations shared between its files.
// Builds the schedule of the page (allocate = 0: positions and phase
// counts only).
uint32_t CreateSchedule(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks, int32_t pageLength,
                        int allocate);
// Builds the bottom-of-page tables of the schedule; 249 when the footer
// split would leave a raster of the page unprinted.
uint32_t MakeBottomTables(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks);
// 1 when the head table of pass t was built, 0 when t lies outside the page
// or a folded position is not a whole number of nozzles away.
int MakeHeadTable(MLE_CONTEXT* context, int64_t pass);
uint32_t GetNozzleInfo(MLE_CONTEXT* context, int32_t head, int32_t colour);
// An upper bound of the steps that building every head table of the
// schedule's page takes (walks, ranges, resets).
double MleHeadTableWork(const MLE_CONTEXT* context);
// 249 when that work, with the bottom tables' searches over the dummy
// entries, is more than the page can ask for (MleSchedule.cpp).
uint32_t MleCheckHeadTableWork(const MLE_CONTEXT* context, int64_t dummyEntries);
// The most steps the schedule of the context's page may take: a fixed
// number for each line of the page and for a fixed number of lines more,
// whatever the head.
double MleScheduleStepBudget(const MLE_CONTEXT* context);
void SetHeadDefaultPOLNum(int16_t headNum, uint16_t* polNumbers);
int64_t MleTotalPasses(const MLE_CONTEXT* context);
// The colour whose first nozzle lies highest on the page (smallest nozzle
// shift x pitch + line offset) and its offset and shift.
struct MleHighest {
  int offset;
  int shift;
};
MleHighest MleHighestColour(const MLE_CONTEXT* context);

#endif
