// Pass scheduler: the schedule of one page. Layer slots, the weave phase of
// the page end (plain, MWSW, FTrans and modulated-feed procedures), layer
// positions and pass counts, the split record, the folded schedule and the
// fit of the last regular phase to the page end.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleLayer.h"

using namespace mle;

namespace {

struct Build {
  MLE_CONTEXT* c;
  MLE_SCHEDULE& s;
  const IRACS_ENGINE_CALLBACKS* cb;
  int64_t pageLength;
  int allocate;
  int topShift = 0;
  MLE_MW_LAYER* Slot(Slot k) const { return s.slots[k]; }
};

// The seven values that position the layers.
struct Range {
  int64_t weavePhase = 0, footerBase = 0, footerShift = 0, ftransPhase = 0, ftransBase = 0, ftransShift = 0;
};

int64_t SumOf(const uint16_t* a, int n) {
  int64_t s = 0;
  for (int i = 0; a != nullptr && i < n; ++i) s += static_cast<int16_t>(a[i]);
  return s;
}
int At(const uint16_t* a, int n, int64_t i) { return a != nullptr && n > 0 ? static_cast<int16_t>(a[Mod(i, n)]) : 0; }

bool IsMwswKind(int k) { return k == 6 || k == 7 || k == 8; }

// Layer starts and ends resolved against the page (fixed = the FixedFTrans
// footer-positioning variant).
void SetMovingRange(Build& b, const Range& r, bool fixed) {
  MLE_MW_MODE& m = b.s.mode;
  const bool mwsw = b.Slot(kS6) != nullptr, ftrans = b.Slot(kS10) != nullptr;
  const int64_t L = b.pageLength;
  const int64_t weaveForm = L - r.weavePhase;
  const int64_t ftransForm = r.ftransShift + (L - r.ftransPhase + r.ftransBase);
  const int64_t footerForm = r.footerShift + r.footerBase + weaveForm;
  for (int32_t i = 0; i < m.layerNum; ++i) {
    MLE_MW_LAYER& l = m.layers[i];
    const int k = l.layerKind, t = Type(l.layerKind);
    int64_t start = l.startRaster, end = l.endRaster;
    if (start >= 0) {
      start -= m.topOffset;
    } else if (k == 2) {
      start += footerForm;
    } else if (fixed) {
      start += (k == 10 || k == 12) ? ftransForm : weaveForm;
    } else if (k == 10 || k == 12 || IsMwswKind(k) || (k == 5 && mwsw)) {
      start += ftransForm;
    } else {
      start += weaveForm;
    }
    if (end == 0) {
      end = L - 1;
    } else if (end > 0) {
      end -= m.topOffset;
    } else if (k == 2) {
      end += footerForm;
    } else if (fixed) {
      if (k == 10 || k == 12)
        end += ftransForm;
      else if (t == 1 || t == 3 || t == 4)
        end += L - r.ftransPhase + r.ftransBase;
      else
        end += r.footerBase + weaveForm;
    } else if ((k == 1 || k == 3 || k == 4) && (mwsw || ftrans)) {
      end += L - r.ftransPhase + r.ftransBase;
    } else {
      end += r.footerBase + weaveForm;
    }
    l.startRaster = static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN / 2, INT32_MAX / 2));
    l.endRaster = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN / 2, INT32_MAX / 2));
  }
}

// The most passes a layer can use on this page: its cycles over the page,
// the head's height above and below it and the top offsets, and one cycle
// more. A layer that reaches further lies outside the page; nothing may be
// sized or walked by its pass count.
int64_t PassLimit(const Build& b, const MLE_MW_LAYER& l) {
  const MLE_MW_MODE& m = b.s.mode;
  const int64_t head = (int64_t{b.s.largestNozzleEnd} + 1) * std::max<int64_t>(m.nozzlePitch, 1);
  const int64_t offsets = std::abs(int64_t{m.topOffset}) - std::min<int64_t>(b.topShift, 0);
  const int64_t cycle = std::max<int64_t>(l.feedSum, 1);
  const int64_t reach = b.pageLength + 2 * (head + offsets) + cycle;
  return (reach / cycle + 1) * std::max<int64_t>(l.feedNum, 1);
}

uint32_t SetLayerParam(Build& b, int64_t ftransIndex, int64_t footerIndex) {
  MLE_SCHEDULE& s = b.s;
  MLE_MW_MODE& m = s.mode;
  const MLE_MW_LAYER* n = b.Slot(kS1);
  const bool mwsw = b.Slot(kS6) != nullptr;
  int dummies = 0;
  const int pitch = m.nozzlePitch;
  for (int32_t i = 0; i < m.layerNum; ++i) {
    MLE_MW_LAYER& l = m.layers[i];
    const int k = l.layerKind, t = Type(l.layerKind);
    l.feedPhase = l.maskPhase = l.subMaskPhase = 0;
    if (k == 10 || k == 12 || t == 19)
      l.feedPhase = static_cast<int16_t>(Mod(ftransIndex, l.feedNum));
    else if (k == 2 || t == 17)
      l.feedPhase = static_cast<int16_t>(Mod(footerIndex, l.feedNum));
    else if (k >= 5 && k <= 8 && mwsw)
      l.feedPhase = static_cast<int16_t>(Mod(ftransIndex, l.feedNum));
    if (PassCount(l, l.startRaster, l.endRaster) > PassLimit(b, l)) return kMleErrPageOffset;
    const bool counted = k == 0 || k == 9 || k == 1 || k == 6 || k == 10 || k == 2 || k == 5;
    if (counted) {
      const int64_t start = l.startRaster + ((k == 2 || k == 5) ? b.topShift : 0);
      if (l.endRaster < start) return kMleErrPageOffset;
      const auto passes = static_cast<int32_t>(std::min<int64_t>(PassCount(l, start, l.endRaster), INT32_MAX / 4));
      const int phase = k == 0 ? 0 : k == 9 ? 1 : k == 1 ? 2 : k == 6 ? 3 : k == 10 ? 4 : k == 2 ? 5 : -1;
      if (phase >= 0) s.phaseCount[phase] = passes;
      const int slot = k == 9 ? 0 : k == 1 ? 1 : k == 6 ? 2 : k == 10 ? 3 : k == 2 ? 4 : -1;
      if (slot >= 0) s.layerStart[slot] = l.startRaster;
      if (k == 5) {
        if (mwsw && n != nullptr) {
          s.dummyPassNum = passes - s.phaseCount[3];
          l.maskPhase = static_cast<int16_t>(Mod(n->maskPhase + s.phaseCount[2], std::max<int>(n->maskNum, 1)));
          l.subMaskPhase =
              static_cast<int16_t>(Mod(n->subMaskPhase + s.phaseCount[2], std::max<int>(n->subMaskNum, 1)));
        } else {
          s.dummyPassNum = passes - s.phaseCount[2];
        }
      }
    }
    if (t == 5 && b.allocate && s.dummyLayers != nullptr) s.dummyLayers[dummies++] = &l;
    if (k == 3) {
      // Passes until one with the first pass's mask group lies on a raster
      // of the start's residue; the pattern repeats after nF x nK x pitch.
      const int g0 = Group(l, l.maskPhase);
      const int64_t bound = int64_t{l.feedNum} * std::max<int>(l.maskNum, 1) * pitch;
      int64_t x = l.startRaster;
      for (int64_t c = 1; c <= bound; ++c) {
        x += Feed(l, l.feedPhase + c - 1);
        if (x > l.endRaster) break;
        if (Group(l, l.maskPhase + c) == g0 && (x - l.startRaster) % pitch == 0) {
          s.polCycle = static_cast<uint16_t>(std::min<int64_t>(c, 0xFFFF));
          break;
        }
      }
    }
    if (k == 14 && n != nullptr) {
      const int64_t mPasses = PassCount(l, l.startRaster, l.endRaster);
      const int64_t first = s.phaseCount[2] - mPasses;
      const int64_t start = PassPosition(*n, first);
      l.startRaster = static_cast<int32_t>(start);
      l.endRaster = static_cast<int32_t>(PassPosition(*n, first + std::max<int64_t>(mPasses - 1, 0)));
    }
    if (IsMwswKind(k) && n != nullptr) {
      l.maskPhase = static_cast<int16_t>(Mod(n->maskPhase + s.phaseCount[2], std::max<int>(n->maskNum, 1)));
      l.subMaskPhase = static_cast<int16_t>(Mod(n->subMaskPhase + s.phaseCount[2], std::max<int>(n->subMaskNum, 1)));
    }
  }
  return 0;
}

// Walks A1 cyclically from index a while the phase left covers the next
// feed; returns the stopping index and the consumed sum.
struct AWalk {
  int64_t index, consumed;
};
AWalk WalkA(const MLE_MW_MODE& m, int64_t a, int64_t phase, int64_t advance) {
  const int nA = m.normalFeedNum;
  int64_t acc = 0, i = a;
  const int64_t sumA = SumOf(m.normalFeeds, nA);
  if (sumA > 0 && phase - advance > sumA) {  // whole cycles at once
    const int64_t cycles = (phase - advance) / sumA - 1;
    if (cycles > 0) acc = cycles * sumA;
  }
  for (int steps = 0; steps <= 4 * nA + 4 && phase - acc - advance >= At(m.normalFeeds, nA, i); ++steps)
    acc += At(m.normalFeeds, nA, i++);
  return {Mod(i, nA), acc};
}

// The FTrans feed table (B) at the page end: FTrans phase = offset mod the
// B sum, B1 feeds consumed while the remainder covers the next one (the
// stopping index j), FTrans base = their sum, FTrans shift = B3[j] plus the
// remainder when B2[j] is set.
uint32_t WalkB(const MLE_MW_MODE& m, int64_t offset, Range& r, int64_t& j) {
  const int nB = m.ftransFeedNum;
  const int64_t sumB = SumOf(m.ftransFeeds, nB);
  if (nB < 1 || sumB < 1) return kMleErrFeedTable;
  if (offset < 0) return kMleErrPageOffset;
  r.ftransPhase = offset % sumB;
  j = 0;
  while (j < nB - 1 && r.ftransPhase - r.ftransBase >= At(m.ftransFeeds, nB, j)) r.ftransBase += At(m.ftransFeeds, nB, j++);
  const int64_t remainder = r.ftransPhase - r.ftransBase;
  r.ftransShift = At(m.ftransValues, nB, j) + (At(m.ftransRemainders, nB, j) != 0 ? remainder : 0);
  return 0;
}

uint32_t Position(Build& b, const Range& r, int64_t ftransIndex, int64_t footerIndex, bool fixed) {
  SetMovingRange(b, r, fixed);
  if (const uint32_t rc = SetLayerParam(b, ftransIndex, footerIndex); rc != 0) return rc;
  b.s.pageEndAnchor = static_cast<int32_t>(b.pageLength - r.weavePhase);
  b.s.phaseAnchor = static_cast<int32_t>(r.ftransPhase);
  return 0;
}

// The weave phase without modulated feeds.
uint32_t PlainWeave(Build& b) {
  MLE_MW_MODE& m = b.s.mode;
  const MLE_MW_LAYER* n = b.Slot(kS1);
  const MLE_MW_LAYER* footer = b.Slot(kS2);
  const MLE_MW_LAYER* ftrans = b.Slot(kS10);
  const MLE_MW_LAYER* mwsw = b.Slot(kS6);
  const int nA = m.normalFeedNum;
  const int64_t sumA = SumOf(m.normalFeeds, nA);
  if (nA < 1 || sumA < 1) return kMleErrFeedTable;
  const int64_t footerStart = footer != nullptr ? footer->startRaster : 0;
  const int64_t lastFeed = (m.modeFlags & kFlagNoLastFeed) != 0 ? 0 : n->feeds[n->feedNum - 1];
  Range r;
  int64_t aIndex = 0, startIndex = 0, advance = 0;
  const bool grow = (m.modeFlags & kFlagFTransGrow) != 0, phaseFlag = (m.modeFlags & kFlagFTransPhase) != 0;
  if (ftrans == nullptr && mwsw == nullptr) {
    const int64_t offset = int64_t{m.topOffset} - n->startRaster + footerStart + b.pageLength;
    if (offset < 0) return kMleErrPageOffset;
    r.weavePhase = offset % sumA;
  } else if (ftrans == nullptr) {
    const int nC = m.mwswFeedNum;
    int64_t sumC = SumOf(m.mwswFeeds, nC);
    if (nC < 1 || sumC == 0) sumC = 1;
    const int64_t offset = m.topOffset + lastFeed - n->startRaster + mwsw->startRaster + b.pageLength;
    if (offset < 0) return kMleErrPageOffset;
    r.ftransPhase = Mod(offset, sumC);
    int64_t j = 0, accC2 = 0;
    if (nC >= 1) {
      while (j < nC && r.ftransPhase - r.ftransBase >= At(m.mwswFeeds, nC, j)) {
        r.ftransBase += At(m.mwswFeeds, nC, j);
        accC2 += At(m.mwswValues, nC, j);
        ++j;
      }
    }
    r.ftransShift = At(m.mwswValues, nC, j);
    const int64_t remaining = r.ftransPhase - r.ftransBase;
    r.weavePhase = Mod(footerStart - mwsw->startRaster + remaining, sumA);
    const int64_t sumC2 = SumOf(m.mwswValues, nC);
    if (nC >= 1 && sumC2 > 0)
      for (int64_t i = j; r.weavePhase >= advance + At(m.mwswValues, nC, i) && At(m.mwswValues, nC, i) >= 0; ++i) {
        if (At(m.mwswValues, nC, i) == 0 && i - j > nC) break;
        advance += At(m.mwswValues, nC, i);
      }
    const int64_t covered = Mod(accC2 + advance, sumA);
    for (int64_t acc = 0; aIndex < nA && acc + At(m.normalFeeds, nA, aIndex) <= covered; ++aIndex)
      acc += At(m.normalFeeds, nA, aIndex);
    startIndex = At(m.mwswLayers, nC, j);
  } else {
    int64_t j = 0;
    const int64_t offset = m.topOffset + lastFeed - n->startRaster + ftrans->startRaster + b.pageLength;
    if (const uint32_t rc = WalkB(m, offset, r, j); rc != 0) return rc;
    const int64_t remainder = r.ftransPhase - r.ftransBase;
    const int64_t k = Mod(At(m.ftransLayers, m.ftransFeedNum, j), ftrans->feedNum);
    if (!phaseFlag) {
      r.weavePhase = Mod(remainder - ftrans->startRaster + footerStart, sumA);
      // The FTrans feeds from its last index round to k, each advancing
      // the A index past the A1 feeds it covers.
      for (int64_t f = ftrans->feedNum - 1, steps = 0; steps < ftrans->feedNum && Mod(f, ftrans->feedNum) != k;
           ++f, ++steps) {
        int64_t left = Feed(*ftrans, f);
        for (int guard = 0; guard < nA && left >= At(m.normalFeeds, nA, aIndex); ++guard)
          left -= At(m.normalFeeds, nA, aIndex), aIndex = Mod(aIndex + 1, nA);
      }
      startIndex = k + 1;
    } else if (!grow) {
      r.weavePhase = r.ftransPhase;
      startIndex = k;
    } else {
      // FTrans pass positions from its start: below the end the feed at a
      // second index (k + 1 onwards) is added; every further position up
      // to the end advances that index by one.
      int64_t second = k + 1, x = int64_t{ftrans->startRaster} - m.topOffset;
      const int64_t end = ftrans->endRaster <= 0 ? b.pageLength - 1 : int64_t{ftrans->endRaster} - m.topOffset;
      for (int64_t guard = 0; x < end && guard < 1 << 20; ++guard) {
        const int feed = Feed(*ftrans, second++);
        if (feed <= 0) break;
        x += feed;
      }
      if (x == end) ++second;
      aIndex = Mod(second, ftrans->feedNum);
      r.weavePhase = 0;
      startIndex = k + 1;
    }
  }
  const AWalk a = WalkA(m, aIndex, r.weavePhase, advance);
  r.footerShift = At(m.normalValues, nA, a.index) +
                  (At(m.normalRemainders, nA, a.index) != 0 ? r.weavePhase - a.consumed : 0);
  const int64_t footerIndex = m.normalLayers != nullptr ? At(m.normalLayers, nA, a.index) : 0;
  if (ftrans == nullptr || !(grow && phaseFlag)) {
    r.footerBase = a.consumed;
    if (mwsw != nullptr) r.weavePhase -= advance;
  } else {
    r.weavePhase = r.ftransPhase - r.ftransBase - r.ftransShift;
  }
  const bool fixed = (m.modeFlags & kFlagFixedFooter) != 0 && phaseFlag;
  if (const uint32_t rc = Position(b, r, startIndex, footerIndex, fixed); rc != 0) return rc;
  if (ftrans != nullptr && grow && phaseFlag) b.Slot(kS10)->endRaster = b.Slot(kS10)->startRaster;
  return 0;
}

// The index after the normal feed at which the running sum of normal feeds
// from index 0 first exceeds `base`.
int64_t DeltaIndex(const MLE_MW_LAYER& n, int64_t base) {
  const int64_t cycles = base > 0 ? base / n.feedSum : 0;
  int64_t sum = cycles * n.feedSum, i = 0;
  for (; i <= n.feedNum; ++i) {
    sum += n.feeds[Mod(i, n.feedNum)];
    if (sum > base) break;
  }
  return Mod(i + 1, n.feedNum);
}

// Owned copy of a layer's feeds, so that modulation never touches the
// resource.
uint16_t* CopyFeeds(Build& b, MLE_MW_LAYER* l, uint16_t*& slot) {
  if (l == nullptr) return nullptr;
  if (slot == nullptr) {
    slot = EngineAlloc<uint16_t>(b.cb, static_cast<uint64_t>(l->feedNum));
    if (slot == nullptr) return nullptr;
    for (int f = 0; f < l->feedNum; ++f) slot[f] = l->feeds[f];
  }
  l->feeds = slot;
  return slot;
}

// The weave phase with modulated feeds: FTrans, kind-12 and footer feeds
// follow the normal layer's variation around the base feed.
uint32_t ModulatedWeave(Build& b) {
  MLE_SCHEDULE& s = b.s;
  MLE_MW_MODE& m = s.mode;
  MLE_MW_LAYER* n = b.Slot(kS1);
  MLE_MW_LAYER* footer = b.Slot(kS2);
  MLE_MW_LAYER* ftrans = b.Slot(kS10);
  MLE_MW_LAYER* k12 = b.Slot(kS12);
  if (footer == nullptr) return kMleErrMode;
  const int nA = m.normalFeedNum;
  const int64_t sumA = SumOf(m.normalFeeds, nA);
  if (nA < 1 || sumA < 1) return kMleErrFeedTable;
  s.deltaNum = n->feedNum;
  s.delta = EngineAlloc<int16_t>(b.cb, static_cast<uint64_t>(n->feedNum));
  if (s.delta == nullptr) return kMleErrScheduleAlloc;
  for (int i = 0; i < n->feedNum; ++i) s.delta[i] = static_cast<int16_t>(n->feeds[i] - m.baseFeed);
  if ((ftrans != nullptr && CopyFeeds(b, ftrans, s.ftransFeeds) == nullptr) ||
      (k12 != nullptr && CopyFeeds(b, k12, s.kind12Feeds) == nullptr) ||
      (footer != nullptr && CopyFeeds(b, footer, s.footerFeeds) == nullptr))
    return kMleErrScheduleAlloc;
  const int64_t footerStart = footer != nullptr ? footer->startRaster : 0;
  Range r;
  int64_t k = 0, deltaIndex = 0;
  // Adds the deltas to a layer's feeds; a feed that leaves 0..0x7FFF, or a
  // cycle that no longer advances, cannot be walked (248).
  auto modulate = [&](MLE_MW_LAYER& l, int64_t first, int64_t di) {
    int64_t sum = 0;
    for (int i = 0; i < l.feedNum; ++i) {
      uint16_t& f = l.feeds[Mod(first + i, l.feedNum)];
      const int64_t v = int64_t{f} + s.delta[Mod(di + i, s.deltaNum)];
      if (v < 0 || v > 0x7FFF) return false;
      f = static_cast<uint16_t>(v);
    }
    for (int i = 0; i < l.feedNum; ++i) sum += l.feeds[i];
    if (sum < 1 || sum > INT16_MAX) return false;
    l.feedSum = static_cast<int16_t>(sum);
    return true;
  };
  if (ftrans == nullptr) {
    const int64_t offset = int64_t{m.topOffset} - n->startRaster + footerStart + b.pageLength;
    if (offset < 0) return kMleErrPageOffset;
    r.weavePhase = offset % sumA;
  } else {
    int64_t j = 0;
    const int64_t offset = int64_t{m.topOffset} - n->startRaster + ftrans->startRaster + b.pageLength;
    if (const uint32_t rc = WalkB(m, offset, r, j); rc != 0) return rc;
    k = At(m.ftransLayers, m.ftransFeedNum, j);
    deltaIndex = DeltaIndex(*n, r.ftransBase);
    // Only the slot layers have private feeds; the resource is never written.
    if (!modulate(*ftrans, k, deltaIndex) || (k12 != nullptr && !modulate(*k12, k, deltaIndex)))
      return kMleErrModulatedFeed;
    int64_t span = 0;
    for (int64_t i = 0; i + 1 < m.ftransPassNum; ++i) span += Feed(*ftrans, k + i);
    if (span < 0) return kMleErrModulatedFeed;
    // The FTrans cycle sum for the walks of every FTrans-type layer; their
    // feeds stay their own, so a layer whose own feeds sum otherwise keeps
    // its own sum (a walk needs the sum of the feeds it adds).
    const int64_t ftransSum = CycleSum(*ftrans);
    for (int32_t i = 0; i < m.layerNum; ++i) {
      MLE_MW_LAYER& l = m.layers[i];
      if (l.layerKind != 10 && l.layerKind != 12 && Type(l.layerKind) != 19) continue;
      if (CycleSum(l) == ftransSum) l.feedSum = static_cast<int16_t>(ftransSum);
      l.endRaster = static_cast<int32_t>(l.startRaster + span);
    }
    r.weavePhase = r.ftransPhase - ftrans->startRaster + footerStart - (span + r.ftransShift);
  }
  const AWalk a = WalkA(m, 0, r.weavePhase, 0);
  r.footerBase = a.consumed;
  r.footerShift = At(m.normalValues, nA, a.index) +
                  (At(m.normalRemainders, nA, a.index) != 0 ? r.weavePhase - a.consumed : 0);
  const int64_t footerIndex = At(m.normalLayers, nA, a.index);
  deltaIndex = ftrans == nullptr ? DeltaIndex(*n, r.footerBase) : deltaIndex + m.ftransPassNum;
  if (footer->feedNum % n->feedNum != 0 || !modulate(*footer, footerIndex, Mod(deltaIndex, s.deltaNum)))
    return kMleErrModulatedFeed;
  return Position(b, r, k, footerIndex, ftrans != nullptr);
}

// The split record of the footer passes.
uint32_t MakeSplitRecord(Build& b) {
  MLE_SCHEDULE& s = b.s;
  const RSC_MLE_TABLE* t = b.c->table;
  s.split = EngineAlloc<MLE_SPLIT_RECORD>(b.cb);
  if (s.split == nullptr) return kMleErrScheduleAlloc;
  s.split->repeat = t->footerSplitRepeat;
  const MLE_MW_LAYER* p = &s.mode.layers[0];
  int count = 0;
  for (int32_t i = 0; i < s.mode.layerNum; ++i)
    if (Type(s.mode.layers[i].layerKind) == 3) p = &s.mode.layers[i], ++count;
  const int64_t n = std::max<int64_t>(1, t->mirNum / std::max(count, 1));
  int64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += Feed(*p, i);
  const int pitch = s.mode.nozzlePitch;
  const auto range = static_cast<int16_t>(RangeEnd(*p, 0) - RangeFirst(*p, 0));
  const auto v = static_cast<int16_t>(static_cast<int16_t>(range * pitch - sum) / pitch);
  if (v < 1) {
    s.split->firstShare = static_cast<int16_t>(range + v);
    s.split->secondShare = static_cast<int16_t>(-v);
    s.split->kind = 3;
  } else {
    s.split->firstShare = v;
    s.split->secondShare = static_cast<int16_t>(range - v);
    s.split->kind = 2;
  }
  return 0;
}

// The last pass of l at or below q whose first nozzle, of any of the range
// layers given, prints inside the page; -1 when none does. Pass q takes its
// range from index (phase + q) of the range layer, so the passes of one
// index share their first nozzle, and as positions never fall the last of
// them inside the page follows from the page end by arithmetic (whole feed
// cycles, then the feeds of the last one) instead of a search pass by pass
// from the layer's end, which a layer running far below a short page made
// long.
int64_t LastPassInPage(const Build& b, const MLE_MW_LAYER& l, std::initializer_list<const MLE_MW_LAYER*> ranges,
                       int64_t q, uint32_t* rc) {
  const int nF = std::max<int>(l.feedNum, 1);
  int32_t* prefix = EngineAlloc<int32_t>(b.cb, nF + 1);
  if (prefix == nullptr) {
    *rc = kMleErrScheduleAlloc;
    return -1;
  }
  prefix[0] = 0;
  for (int k = 0; k < nF; ++k) prefix[k + 1] = prefix[k] + Feed(l, l.feedPhase + k);
  // Passes of l whose position is at most e.
  auto passesTo = [&](int64_t e) -> int64_t {
    if (e < l.startRaster) return 0;
    const int64_t cycles = (e - l.startRaster) / l.feedSum, rest = e - l.startRaster - cycles * l.feedSum;
    return cycles * nF + (std::upper_bound(prefix, prefix + nF, rest) - prefix);
  };
  const MleHighest h = MleHighestColour(b.c);
  const int64_t pitch = b.s.mode.nozzlePitch;
  const int64_t offset = h.offset + int64_t{h.shift} * pitch;
  int64_t last = -1;
  for (const MLE_MW_LAYER* r : ranges) {
    if (r == nullptr) continue;
    const int nR = std::max<int>(r->feedNum, 1);
    for (int c = 0; c < nR; ++c) {
      const int64_t first = RangeFirst(*r, r->feedPhase + c);
      const int64_t below = std::min(q, passesTo(b.pageLength - offset - first * pitch - 1) - 1);
      if (below >= 0) last = std::max(last, below - Mod(below - c, nR));
    }
  }
  EngineFree(b.cb, prefix);
  return last;
}

// Without footer passes the last regular phase ends with its last pass
// that still prints inside the page.
uint32_t FitEnd(Build& b) {
  MLE_SCHEDULE& s = b.s;
  const MLE_MW_LAYER* p3 = b.Slot(kS3);
  uint32_t rc = 0;
  if (s.phaseCount[3] == 0 && s.phaseCount[2] != 0 && b.Slot(kS1) != nullptr) {
    const MLE_MW_LAYER& n = *b.Slot(kS1);
    int64_t q = s.phaseCount[2];
    if (b.topShift != 0) q = PassCount(n, int64_t{n.startRaster} + b.topShift, n.endRaster);
    s.phaseCount[2] = static_cast<int32_t>(LastPassInPage(b, n, {p3 != nullptr ? p3 : &n}, q, &rc) + 1);
  } else if (s.phaseCount[3] != 0 && b.Slot(kS6) != nullptr) {
    const MLE_MW_LAYER& m = *b.Slot(kS6);
    s.phaseCount[3] = static_cast<int32_t>(LastPassInPage(b, m, {&m, b.Slot(kS7)}, s.phaseCount[3], &rc) + 1);
  }
  return rc;
}

// Folded schedule with footer passes: the normal layer continues until its
// first nozzle leaves the page; the footer count follows from there. 249
// when that walk takes more steps than the page may ask for.
uint32_t FoldFooter(Build& b) {
  MLE_SCHEDULE& s = b.s;
  const MLE_MW_LAYER* n = b.Slot(kS1);
  if (n == nullptr) return 0;
  const MLE_MW_LAYER& r = b.Slot(kS3) != nullptr ? *b.Slot(kS3) : *n;
  const MleHighest h = MleHighestColour(b.c);
  const int64_t pitch = b.s.mode.nozzlePitch;
  const double budget = MleScheduleStepBudget(b.c);
  int64_t q = s.phaseCount[2];
  int64_t x = PassPosition(*n, q) + h.offset;
  for (double steps = 0; x < b.pageLength && x + int64_t{RangeFirst(r, r.feedPhase + q) + h.shift} * pitch < b.pageLength &&
                         q < int64_t{INT32_MAX} / 4;
       ++steps) {
    if (steps >= budget) return kMleErrMode;
    x += Feed(*n, n->feedPhase + q);
    ++q;
  }
  s.phaseCount[5] = static_cast<int32_t>(std::max<int64_t>(0, q - s.phaseCount[2] - s.phaseCount[4]));
  return 0;
}

}  // namespace

// Steps the page's schedule may take: a fixed number for each line of the
// page, and as many for a fixed number of lines more that the head takes to
// enter and leave it. A pass's head table walks the passes of the layers
// within a head height of it. The weaves of a real head take a few hundred
// steps a line (the model's four-pass weave with its footer about 430 on a
// 200-line page, its other weaves under 100) and a few thousand for the
// head's way in and out (the model's upper-layer weave 2,238 on a one-line
// page; an upper layer over a head of 1,440 nozzles at pitch 8, 11,520
// rasters tall, fed 180 rasters a pass, about 6.5 million, under 800 of
// the fixed lines). A weave that would take more (a tall head fed a raster
// or a few at a time, every pass walking tens of thousands of others) is no
// weave a head prints with, and is refused before its first pass instead
// of keeping the page busy for seconds or minutes. Nothing in the records
// bounds the walks otherwise: feeds, ranges, the pitch and the nozzle count
// are each a head's own, so none of them raises the budget.
constexpr double kScheduleStepsPerLine = 8192;
constexpr double kScheduleHeadLines = 2048;

uint32_t MleCheckHeadTableWork(const MLE_CONTEXT* context, int64_t dummyEntries) {
  const MLE_SCHEDULE& s = context->schedule;
  // The bottom tables: every FTrans and footer pass, and every consumed
  // dummy entry, searches the dummy head table from its first row.
  const double bottom = static_cast<double>(dummyEntries) *
                        (static_cast<double>(s.phaseCount[4]) + s.phaseCount[5] + 2 + static_cast<double>(dummyEntries));
  const double work = MleHeadTableWork(context) + bottom;
  return work > MleScheduleStepBudget(context) ? kMleErrMode : 0;
}

double MleScheduleStepBudget(const MLE_CONTEXT* context) {
  const MLE_SCHEDULE& s = context->schedule;
  return kScheduleStepsPerLine * (std::max<int32_t>(s.pageLength, 0) + kScheduleHeadLines);
}

MleHighest MleHighestColour(const MLE_CONTEXT* context) {
  const MLE_CONTEXT* c = context;
  const int pitch = c->schedule.mode.nozzlePitch;
  MleHighest best{0, 0};
  bool any = false;
  for (int i = 0; i < c->colorNum && i < kMleMaxColors; ++i) {
    const int offset = c->uniqueOffset[c->uniqueOf[i]], shift = c->nozzleShift[i];
    if (!any || shift * pitch + offset < best.shift * pitch + best.offset) best = {offset, shift};
    any = true;
  }
  return best;
}

int64_t MleTotalPasses(const MLE_CONTEXT* context) {
  int64_t total = 0;
  for (int32_t count : context->schedule.phaseCount) total += count;
  return total;
}

uint32_t CreateSchedule(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks, int32_t pageLength,
                        int allocate) {
  MLE_SCHEDULE& s = context->schedule;
  Build b{context, s, callbacks, pageLength, allocate};
  for (int32_t& count : s.phaseCount) count = 0;
  s.dummyPassNum = 0;
  s.largestNozzleEnd = 0;
  s.pageExtent = 0;
  s.pageLength = pageLength;
  s.polCycle = 1;
  for (MLE_MW_LAYER*& slot : s.slots) slot = nullptr;
  MLE_MW_MODE& m = s.mode;
  if (m.layers == nullptr || m.layerNum < 1) return kMleErrMode;
  int dummies = 0;
  const int lastExtent = m.extentNum > 0 && m.extents != nullptr ? m.extents[m.extentNum - 1] : 0;
  for (int32_t i = 0; i < m.layerNum; ++i) {
    MLE_MW_LAYER& l = m.layers[i];
    l.feedSum = static_cast<int16_t>(CycleSum(l));
    for (int f = 0; f < l.feedNum; ++f)
      s.largestNozzleEnd = std::max<int16_t>(s.largestNozzleEnd, static_cast<int16_t>(RangeEnd(l, f)));
    s.pageExtent = static_cast<uint16_t>(s.largestNozzleEnd + lastExtent);
    for (int k = 0; k < kMleSlotNum; ++k)
      if (l.layerKind == kMleSlotKinds[k]) s.slots[k] = &l;
    dummies += Type(l.layerKind) == 5;
  }
  MLE_HEAD_TABLE& h = context->head;
  const int largest = std::max<int>(s.largestNozzleEnd, 1);
  if (allocate) {
    if (dummies > 0 && (s.dummyLayers = EngineAlloc<MLE_MW_LAYER*>(callbacks, dummies)) == nullptr)
      return kMleErrScheduleAlloc;
    const int heads = std::max<int>(context->table->headNum, 1);
    h.nozzleOffsets = EngineAlloc<int32_t>(callbacks, largest);
    h.nozzleHeads = EngineAlloc<uint16_t>(callbacks, largest);
    h.nozzleMasks = EngineAlloc<uint16_t>(callbacks, largest);
    h.nozzleStates = EngineAlloc<uint8_t>(callbacks, largest);
    h.polNumbers = EngineAlloc<uint16_t>(callbacks, heads);
    if (h.nozzleOffsets == nullptr || h.nozzleHeads == nullptr || h.nozzleMasks == nullptr ||
        h.nozzleStates == nullptr || h.polNumbers == nullptr)
      return kMleErrScheduleAlloc;
    if (context->lht != nullptr && LHT_GetEnable(context->lht) != 0 &&
        (h.lhtStates = EngineAlloc<uint8_t>(callbacks, largest)) == nullptr)
      return kMleErrScheduleAlloc;
  }
  // Memory sizing (allocate = 0) leaves the layered-halftone arrays alone.
  if (context->lht != nullptr && allocate)
    if (const uint32_t rc = LHT_CreateLayerArrayOfVirtualNozzleArray(s.largestNozzleEnd, context->lht); rc != 0)
      return rc;
  int smallest = 0;
  for (int u = 0; u < context->uniqueNum && u < kMleMaxColors; ++u) smallest = std::min<int>(smallest, context->uniqueOffset[u]);
  b.topShift = smallest < 1 ? smallest : 0;
  const uint32_t rc = (m.modeFlags & kFlagModulated) != 0 ? ModulatedWeave(b) : PlainWeave(b);
  if (rc != 0 || !allocate) return rc;
  if (context->table->footerSplitEnable != 0)
    if (const uint32_t split = MakeSplitRecord(b); split != 0) return split;
  const bool folded = (m.modeFlags & kFlagFolded) != 0;
  if (folded && s.phaseCount[5] != 0) {
    if (const uint32_t fold = FoldFooter(b); fold != 0) return fold;
    if (const uint32_t work = MleCheckHeadTableWork(context, 0); work != 0) return work;
  } else if (s.phaseCount[5] == 0) {
    if (const uint32_t fit = FitEnd(b); fit != 0) return fit;
    if (const uint32_t work = MleCheckHeadTableWork(context, 0); work != 0) return work;
  } else if (const uint32_t bottom = MakeBottomTables(context, callbacks); bottom != 0) {
    return bottom;
  }
  EngineFree(callbacks, s.dummyHeads);
  EngineFree(callbacks, s.dummyLayers);
  return 0;
}
