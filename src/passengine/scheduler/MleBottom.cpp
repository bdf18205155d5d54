// Pass scheduler: the bottom-of-page tables. The dummy layers continue the
// regular weave beyond its phase; every FTrans and footer pass takes over
// the dummy nozzles that would have printed its rasters, and each dummy
// nozzle is taken once, so the bottom passes neither overprint nor leave
// out what the regular weave would have printed.
#include <algorithm>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleLayer.h"

using namespace mle;

namespace {

struct Bottom {
  MLE_CONTEXT* c;
  MLE_SCHEDULE& s;
  int pitch;
  int dummies;       // dummy layers (columns of the dummy head table)
  int rows;          // dummy passes
  int64_t startPass; // the dummy layer's pass of row 0
  int topShift;
  int passCycle;

  MLE_NOZZLE_RANGE& Dummy(int64_t row, int j) { return s.dummyHeads[row * dummies + j]; }
  const MLE_MW_LAYER* Slot(int k) const { return s.slots[k]; }

  // Row r's entry of dummy layer j: the layer's range, mask group and
  // sub-mask at its phases advanced by the start pass + r.
  void MakeDummyHeadTable(int64_t start) {
    startPass = start;
    for (int j = 0; j < dummies; ++j) {
      const MLE_MW_LAYER& l = *s.dummyLayers[j];
      for (int64_t r = 0; r < rows; ++r) {
        const int64_t k = start + r;
        const int64_t f = FeedIndex(l, k);
        Dummy(r, j) = {static_cast<uint16_t>(RangeFirst(l, f)), static_cast<uint16_t>(RangeEnd(l, f)),
                       static_cast<uint8_t>(Group(l, l.maskPhase + k)), static_cast<uint8_t>(Sub(l, l.subMaskPhase + k))};
      }
    }
  }

  // The dummy entry whose first nozzle prints the target raster (mask group
  // 0 matches any); it gives up its nozzles up to the limit raster, and an
  // entry used up passes the rest of the limit on to the entry that prints
  // the raster after its end. Returns the index of the first entry found
  // (row in *row), or -1.
  int64_t SearchNozzle(int64_t target, int64_t limit, int group, int64_t startOffset, int64_t* row) {
    if (dummies < 1 || s.dummyLayers == nullptr) return -1;
    const MLE_MW_LAYER& l = *s.dummyLayers[0];
    int64_t first = -1;
    for (int guard = 0; guard < rows * dummies + 1; ++guard) {
      int64_t hit = -1, hitRow = 0, x = 0;
      for (int64_t r = 0; r < rows && hit < 0; ++r) {
        x = PassPosition(l, int64_t{l.startRaster} + startOffset, startPass + r);
        if (x > l.endRaster || x > target) break;
        if ((target - x) % pitch != 0 || target < x) continue;
        for (int j = 0; j < dummies; ++j) {
          const MLE_NOZZLE_RANGE& e = Dummy(r, j);
          if (e.first < e.end && (group == 0 || e.maskGroup == group) && x + int64_t{e.first} * pitch == target) {
            hit = r * dummies + j, hitRow = r;
            break;
          }
        }
      }
      if (hit < 0) return first;
      if (first < 0) first = hit, *row = hitRow;
      MLE_NOZZLE_RANGE& e = s.dummyHeads[hit];
      const int64_t q = (limit - x) / pitch;
      if (q <= e.end) {
        e.first = static_cast<uint16_t>(std::max<int64_t>(q, e.first));
        return first;
      }
      // Used up: the rest from the raster after its end.
      group = e.maskGroup;
      target = x + int64_t{e.end} * pitch;
      e.first = e.end;
    }
    return first;
  }

  // Searches the pass's range [a, b) upwards for the first nozzle that a
  // dummy entry hands over; -1 when none does. The nozzle is the lowest n
  // at which an entry's first nozzle prints the pass's raster of n (the
  // first such entry in row order, as the search would find it), found in
  // one walk over the dummy rows instead of one search per nozzle of the
  // range; only then does the search hand it over.
  int64_t FirstTaken(int64_t x, int a, int b, int group, int64_t* entry, int64_t* row) {
    if (dummies < 1 || s.dummyLayers == nullptr || a >= b) return -1;
    const MLE_MW_LAYER& l = *s.dummyLayers[0];
    int64_t best = b;
    int64_t xr = PassPosition(l, l.startRaster, startPass);
    for (int64_t r = 0; r < rows; xr += Feed(l, l.feedPhase + startPass + r), ++r) {
      // Row positions only grow: past the layer's end, or past the last
      // raster the range can still improve on, no row prints a target.
      if (xr > l.endRaster || xr > x + (best - 1) * pitch) break;
      const int64_t d = xr - x;
      if (Mod(d, pitch) != 0) continue;
      for (int j = 0; j < dummies; ++j) {
        const MLE_NOZZLE_RANGE& e = Dummy(r, j);
        if (e.first >= e.end || (group != 0 && e.maskGroup != group)) continue;
        const int64_t n = FloorDiv(d, pitch) + e.first;
        if (n >= a && n < best) best = n;
      }
    }
    if (best >= b) return -1;
    *entry = SearchNozzle(x + best * pitch, x + int64_t{b} * pitch, group, 0, row);
    return *entry >= 0 ? best : -1;
  }

  // Mask groups of the bottom passes from the normal and the kind-21
  // layers, in blocks (0x8000) or interleaved (0x4000), then repeated every
  // pass cycle.
  template <typename SetGroup>
  void Preassign(int count, int64_t base, SetGroup&& set) {
    const uint16_t flags = s.mode.modeFlags;
    const MLE_MW_LAYER* n = Slot(kS1);
    const MLE_MW_LAYER* k21 = Slot(kS21);
    if (n == nullptr || (flags & (kFlagBlocks | kFlagInterleaved)) == 0) return;
    const int pc = passCycle;
    const int g = std::max(1, pc / 4), r = std::max(1, (pc / 2) / g);
    auto put = [&](int64_t i, int group) {
      if (i >= 0 && i < count) set(i, group);
    };
    int64_t first = 0, second = int64_t{r} * g;
    for (int k = 0; k < r; ++k) {
      for (int i = 0; i < g; ++i) {
        const int64_t index = n->maskPhase + base + i;
        if ((flags & kFlagBlocks) != 0) {
          put(first + i, Group(*n, index));
          if (k21 != nullptr) put(second + i, Group(*k21, index));
        } else {
          put(first + i, Group(*n, index));
          if (k21 != nullptr) put(first + g + i, Group(*k21, index));
        }
      }
      base += g;
      first += (flags & kFlagBlocks) != 0 ? g : 2 * g;
      second += g;
    }
    for (int64_t i = pc; i < count; ++i) set(i, -1 - Mod(i, pc));  // copy of entry i mod pc
  }

  void PreassignFooter() {
    const int count = s.phaseCount[5];
    auto set = [&](int64_t i, int group) {
      s.footer[i].maskGroup = static_cast<uint8_t>(group < 0 ? s.footer[-1 - group].maskGroup : group);
    };
    if (s.phaseCount[4] == 0) {
      Preassign(count, int64_t{passCycle} + s.phaseCount[2] - passCycle / 2, set);
    } else if (s.phaseCount[4] >= passCycle && (s.mode.modeFlags & (kFlagBlocks | kFlagInterleaved)) != 0 &&
               s.ftrans != nullptr) {
      for (int i = 0; i < count; ++i) s.footer[i].maskGroup = s.ftrans[Mod(i + s.phaseCount[4], passCycle)].maskGroup;
    }
  }

  // Every footer pass searches its range upwards; the first nozzle that a
  // dummy entry hands over opens the pass's entry, up to the range end.
  void FillFooter() {
    const MLE_MW_LAYER* f = Slot(kS2);
    if (f == nullptr) return;
    int64_t k = 0;
    Walk(*f, int64_t{f->startRaster} + topShift, INT64_MIN, f->endRaster, [&](int64_t, int64_t x, int64_t fi) {
      if (k >= s.phaseCount[5]) return false;
      MLE_NOZZLE_RANGE& e = s.footer[k++];
      const int a = RangeFirst(*f, fi), b = RangeEnd(*f, fi);
      int64_t entry = 0, row = 0;
      const int64_t n = FirstTaken(x, a, b, e.maskGroup, &entry, &row);
      if (n < 0) return true;
      const MLE_NOZZLE_RANGE& d = s.dummyHeads[entry];
      e = {static_cast<uint16_t>(n), static_cast<uint16_t>(b), d.maskGroup, d.subMask};
      return true;
    });
  }

  void MakeFooterTable(int64_t start) {
    MakeDummyHeadTable(start);
    if (Slot(kS1) != nullptr) PreassignFooter();
    const MLE_MW_LAYER* t = Slot(kS10);
    if (t != nullptr && s.phaseCount[4] > 0 && s.ftrans != nullptr) {
      int64_t k = 0;
      Walk(*t, int64_t{t->startRaster} + topShift, INT64_MIN, t->endRaster, [&](int64_t, int64_t x, int64_t) {
        if (k >= s.phaseCount[4]) return false;
        const MLE_FTRANS_ENTRY& e = s.ftrans[k++];
        int64_t entry = 0, row = 0;
        FirstTaken(x, e.first, e.overlapStart, e.maskGroup, &entry, &row);
        return true;
      });
    }
    FillFooter();
  }

  // Footer entries widened where the normal and the MWSW weave overlap.
  void UpdateNozzle(const MLE_MW_LAYER& f, int64_t raster, int group, int sub) {
    int64_t k = 0;
    Walk(f, int64_t{f.startRaster} + topShift, INT64_MIN, f.endRaster, [&](int64_t, int64_t x, int64_t) {
      if (k >= s.phaseCount[5]) return false;
      MLE_NOZZLE_RANGE& e = s.footer[k++];
      if (e.maskGroup != group || e.subMask == sub || (raster - x) % pitch != 0 || e.first >= e.end) return true;
      e.first = static_cast<uint16_t>(std::min<int64_t>(e.first, std::max<int64_t>(0, (raster - x) / pitch)));
      return false;
    });
  }

  void WidenForMwsw() {
    const MLE_MW_LAYER* n = Slot(kS1);
    if (n == nullptr) return;
    const MLE_MW_LAYER& m = Slot(kS6) != nullptr ? *Slot(kS6) : *n;
    const MLE_MW_LAYER& p3 = Slot(kS3) != nullptr ? *Slot(kS3) : *n;
    const MLE_MW_LAYER& p4 = Slot(kS4) != nullptr ? *Slot(kS4) : *n;
    const MLE_MW_LAYER& p7 = Slot(kS7) != nullptr ? *Slot(kS7) : m;
    const MLE_MW_LAYER& f = Slot(kS2) != nullptr ? *Slot(kS2) : *n;
    const int64_t nc = s.phaseCount[2];
    auto lastPrints = [&](int64_t q) {
      return PassPosition(*n, q) + int64_t{RangeEnd(p4, FeedIndex(p4, q)) - 1} * pitch < f.startRaster;
    };
    if (lastPrints(nc)) return;
    int64_t p = nc - 1;
    while (p >= 1 && !lastPrints(p)) --p;
    if (p < 1) return;
    for (int64_t q = p + 1; PassPosition(*n, q) <= n->endRaster; ++q) {
      const int64_t x = PassPosition(*n, q);
      const int64_t raster = int64_t{RangeFirst(p3, FeedIndex(p3, q))} * pitch + x;
      const int group = Group(*n, n->maskPhase + q), sub = Sub(*n, n->subMaskPhase + q);
      bool skip = false;
      if (m.endRaster >= m.startRaster)
        Walk(m, m.startRaster, INT64_MIN, m.endRaster, [&](int64_t c, int64_t y, int64_t) {
          skip = Group(m, m.maskPhase + c) == group && Sub(m, m.subMaskPhase + c) != sub && (y - x) % pitch == 0;
          return !skip;
        });
      if (!skip) UpdateNozzle(f, raster, group, sub);
    }
    if (s.phaseCount[3] >= passCycle) return;
    Walk(m, m.startRaster, INT64_MIN, m.endRaster, [&](int64_t c, int64_t y, int64_t fm) {
      int64_t raster = int64_t{RangeFirst(p7, fm)} * pitch + y;
      const int group = Group(m, m.maskPhase + c), sub = Sub(m, m.subMaskPhase + c);
      if (PassPosition(*n, p + 1) <= n->endRaster)
        for (int64_t q = p + 1; PassPosition(*n, q) <= n->endRaster; ++q) {
          const int64_t x = PassPosition(*n, q);
          if (Group(*n, n->maskPhase + q) == group && Sub(*n, n->subMaskPhase + q) != sub && (x - y) % pitch == 0) {
            raster = std::max<int64_t>(raster, int64_t{RangeEnd(p4, FeedIndex(p4, q))} * pitch + x);
            break;
          }
        }
      UpdateNozzle(f, raster, group, sub);
      return true;
    });
  }

  // Overlap width of FTrans pass i found in dummy row `row`.
  int OverlapWidth(int64_t i, int64_t x, int64_t previousX, int rangeEnd, int64_t row) {
    const MLE_MW_LAYER* k12 = Slot(kS12);
    if ((s.mode.modeFlags & kFlagFTransWidth) == 0) {
      if (k12 == nullptr) return 0;
      const int64_t f = Mod(i, k12->feedNum);
      return std::max(0, RangeEnd(*k12, f) - RangeFirst(*k12, f));
    }
    const MLE_MW_LAYER& n = *Slot(kS1);
    const int64_t nc = s.phaseCount[2];
    const int64_t feed = x - previousX;
    const int64_t g = Feed(n, nc + row - 1);
    const int64_t growth = (feed - g - pitch + 1) / pitch;
    int64_t width;
    if (i == 0) {
      const int64_t f = Mod(nc + row, n.feedNum);
      const int64_t from = Slot(kS4) != nullptr ? RangeFirst(*Slot(kS4), f) : RangeEnd(n, f);
      width = rangeEnd - from + growth;
    } else {
      const MLE_FTRANS_ENTRY& prev = s.ftrans[i - 1];
      width = prev.end - prev.trimmedOverlapStart;
      if ((s.mode.modeFlags & kFlagFTransGrow) != 0 || i < passCycle - 1) width += growth;
    }
    return static_cast<int>(std::max<int64_t>(width, 0));
  }

  void MakeFTransTable() {
    const MLE_MW_LAYER& t = *Slot(kS10);
    const MLE_MW_LAYER* k12 = Slot(kS12);
    const int count = s.phaseCount[4];
    MakeDummyHeadTable(s.phaseCount[2]);
    Preassign(count, int64_t{s.phaseCount[2]} + passCycle - passCycle / 2, [&](int64_t i, int group) {
      s.ftrans[i].maskGroup = static_cast<uint8_t>(group < 0 ? s.ftrans[-1 - group].maskGroup : group);
    });
    const MLE_MW_LAYER* n = Slot(kS1);
    int64_t i = 0, previous = n != nullptr ? PassPosition(*n, s.phaseCount[2] - 1) : t.startRaster;
    Walk(t, t.startRaster, INT64_MIN, t.endRaster, [&](int64_t, int64_t x, int64_t f) {
      if (i >= count) return false;
      MLE_FTRANS_ENTRY& e = s.ftrans[i];
      const int a = RangeFirst(t, f), b = RangeEnd(t, f);
      int64_t entry = 0, row = 0;
      const int64_t first = FirstTaken(x, a, b, e.maskGroup, &entry, &row);
      if (first >= 0) {
        const MLE_NOZZLE_RANGE& d = s.dummyHeads[entry];
        const int width = n != nullptr ? OverlapWidth(i, x, previous, b, row) : 0;
        const auto start = static_cast<uint16_t>(std::max(b - width, 0));
        uint16_t mask = 0xFFFF;
        if (width >= 1 && k12 != nullptr)
          mask = OverlapMask(*k12, (s.mode.modeFlags & kFlagFTransWidth) != 0 ? f : Mod(i, k12->feedNum));
        e = {static_cast<int32_t>(x), static_cast<uint16_t>(first), start, start, static_cast<uint16_t>(b),
             d.maskGroup, d.subMask, mask};
      }
      previous = x;
      ++i;
      return true;
    });
    // An earlier pass of the same group that prints the same rasters
    // shortens the later pass's overlap.
    for (int a = 0; a < count; ++a)
      for (int b = a + 1; b < count; ++b) {
        MLE_FTRANS_ENTRY& e = s.ftrans[a];
        MLE_FTRANS_ENTRY& l = s.ftrans[b];
        // An earlier pass without an overlap part shares nothing: trimming
        // against it would put the later pass's own rasters under a mask
        // with no partner.
        if (e.trimmedOverlapStart >= e.end) continue;
        if (e.maskGroup != l.maskGroup || (l.position - e.position) % pitch != 0) continue;
        const int64_t d = (l.position - e.position) / pitch;
        if (e.end - d < 0) continue;
        l.trimmedOverlapStart =
            static_cast<uint16_t>(std::min<int64_t>(l.trimmedOverlapStart, std::max<int64_t>(0, e.trimmedOverlapStart - d)));
        break;
      }
  }

  // Groups of dummy entries beyond the repeat count are emptied, then every
  // footer pass takes its first nozzle from the dummies. The same takeover
  // without the emptying is kept in `reference` first: what the split must
  // still print.
  void SplitFooter(MLE_NOZZLE_RANGE* reference) {
    const int count = s.phaseCount[5];
    MakeDummyHeadTable(s.phaseCount[2]);
    FillFooter();
    std::copy(s.footer, s.footer + count, reference);
    std::fill(s.footer, s.footer + count, MLE_NOZZLE_RANGE{});
    MakeDummyHeadTable(s.phaseCount[2]);
    const int repeat = s.split->repeat;
    for (int g = 1; g <= passCycle / pitch; ++g) {
      int64_t seen = 0;
      for (int64_t k = 0; k < int64_t{rows} * dummies; ++k) {
        MLE_NOZZLE_RANGE& e = s.dummyHeads[k];
        if (e.maskGroup != g) continue;
        if (seen++ >= int64_t{repeat - 1} * pitch) e.first = e.end;
      }
    }
    FillFooter();
  }

  void FooterCount() {
    const MLE_MW_LAYER* f = Slot(kS2);
    if (f == nullptr) return;
    const MleHighest h = MleHighestColour(c);
    int64_t last = -1, k = 0;
    Walk(*f, int64_t{f->startRaster} + h.offset, INT64_MIN, f->endRaster + int64_t{h.offset}, [&](int64_t, int64_t x, int64_t) {
      if (k >= s.phaseCount[5]) return false;
      const MLE_NOZZLE_RANGE& e = s.footer[k];
      if (e.first < e.end && x + int64_t{e.first + h.shift} * pitch < s.pageLength) last = k;
      ++k;
      return true;
    });
    s.phaseCount[5] = static_cast<int32_t>(last < 0 ? 1 : last + 1);
  }

  // Whether nozzle n of a pass at x prints a raster of the page for some
  // colour of the page.
  bool PrintsInPage(int64_t x, int n) const {
    for (int i = 0; i < c->colorNum && i < kMleMaxColors; ++i) {
      const int64_t raster = x + c->uniqueOffset[c->uniqueOf[i]] + int64_t{n + c->nozzleShift[i]} * pitch;
      if (raster >= 0 && raster < s.pageLength) return true;
    }
    return false;
  }

  // Whether the split leaves what every footer pass prints inside the page
  // as it is without the split: for each footer pass the head table is
  // built twice, once without the split record over the reference table
  // (the takeover without the emptying) and once as the page will print
  // it, and every nozzle that prints a raster of the page must have the
  // same state and mask in both. The split drops nozzles (emptied dummies,
  // flagged passes) and its phase-5 sweep leaves out the FTrans, MWSW and
  // POL priority builders, so a difference is a lost raster or a broken
  // overlap pair. `print` holds one pass's in-page states and masks.
  bool SplitPrintsAsWithout(MLE_NOZZLE_RANGE* reference, int count, uint32_t* print) {
    MLE_HEAD_TABLE& h = c->head;
    const int32_t a = h.polPassA, b = h.polPassB;
    const uint16_t parity = h.polParity;
    int64_t before = 0;
    for (int k = 0; k < 5; ++k) before += s.phaseCount[k];
    const int largest = std::max<int>(s.largestNozzleEnd, 1);
    MLE_NOZZLE_RANGE* const footer = s.footer;
    MLE_SPLIT_RECORD* const split = s.split;
    const int32_t splitCount = s.phaseCount[5];
    // State and mask of nozzle n when it prints inside the page, else 0.
    auto printed = [&](int n) -> uint32_t {
      if (h.nozzleStates[n] == 0 || !PrintsInPage(h.position, n)) return 0;
      return uint32_t{h.nozzleStates[n]} << 16 | h.nozzleMasks[n];
    };
    bool same = true;
    for (int k = 0; same && k < count; ++k) {
      s.footer = reference, s.split = nullptr, s.phaseCount[5] = count;
      const int built = MakeHeadTable(c, before + k);
      for (int n = 0; n < largest; ++n) print[n] = built != 0 ? printed(n) : 0;
      s.footer = footer, s.split = split, s.phaseCount[5] = splitCount;
      same = built != 0;
      if (k < splitCount && same && MakeHeadTable(c, before + k) != 0) {
        for (int n = 0; n < largest; ++n) same = same && printed(n) == print[n];
      } else {
        for (int n = 0; n < largest; ++n) same = same && print[n] == 0;
      }
    }
    h.polPassA = a, h.polPassB = b, h.polParity = parity;
    return same;
  }

  uint32_t SplitFlags(const IRACS_ENGINE_CALLBACKS* cb) {
    const int count = s.phaseCount[5];
    s.split->passFlags = EngineAlloc<uint8_t>(cb, static_cast<uint64_t>(std::max(count, 1)));
    int largestGroup = 0;
    for (int i = 0; i < count; ++i) largestGroup = std::max<int>(largestGroup, s.footer[i].maskGroup);
    if (s.split->passFlags == nullptr) return kMleErrScheduleAlloc;
    // One counter per (mask group, raster residue modulo the pitch).
    int32_t* counters = EngineAlloc<int32_t>(cb, uint64_t{static_cast<uint32_t>(std::max(largestGroup, 1))} * pitch);
    if (counters == nullptr) return kMleErrScheduleAlloc;
    const MLE_MW_LAYER* f = Slot(kS2);
    int64_t x = f != nullptr ? int64_t{f->startRaster} + topShift : 0, fi = f != nullptr ? f->feedPhase : 0;
    for (int i = 0; f != nullptr && i < count; ++i) {
      const int g = s.footer[i].maskGroup;
      if (g < 1) continue;
      int32_t& counter = counters[static_cast<size_t>(g - 1) * pitch + Mod(x, pitch)];
      if (++counter > s.split->repeat) counter = 0;
      s.split->passFlags[i] = counter < s.split->repeat - 1 ? 1 : 0;
      x += Feed(*f, fi++);
    }
    EngineFree(cb, counters);
    return 0;
  }
};

// The footer passes up to the first one that prints no raster of the page
// for any colour (at least one). The footer count drops that pass and every
// later one (they stand lower still), and the dummy nozzles they would take
// over print below the page, so nothing is sized, searched or compared for
// them: a footer layer running far below a short page costs nothing.
int32_t FooterPassesInPage(const MLE_CONTEXT* c, const MLE_SCHEDULE& s, int topShift) {
  const MLE_MW_LAYER* f = s.slots[kS2];
  if (f == nullptr || s.phaseCount[5] <= 1) return s.phaseCount[5];
  // Raster of nozzle 0 of the highest colour, from the fill's pass position.
  const MleHighest h = MleHighestColour(c);
  const int64_t lowest = int64_t{h.offset} + int64_t{h.shift} * s.mode.nozzlePitch - topShift;
  int64_t k = 0;
  Walk(*f, int64_t{f->startRaster} + topShift, INT64_MIN, INT64_MAX, [&](int64_t, int64_t x, int64_t) {
    if (k >= s.phaseCount[5] || x + lowest >= s.pageLength) return false;
    ++k;
    return true;
  });
  return static_cast<int32_t>(std::max<int64_t>(k, 1));
}

// Rows of the dummy head table from the takeover's start pass down to the
// last that stands above the page's end for the highest colour. A row below
// prints nothing of the page, and any nozzle taken from it prints below
// the page too, so the table stops there rather than at the dummy layer's
// end: a dummy layer running far below a short page sizes nothing.
int32_t DummyRowsInPage(const MLE_CONTEXT* c, const MLE_SCHEDULE& s, int topShift, int64_t start) {
  if (s.dummyPassNum <= 0 || s.dummyLayers == nullptr || s.dummyLayers[0] == nullptr) return s.dummyPassNum;
  const MLE_MW_LAYER& l = *s.dummyLayers[0];
  const MleHighest h = MleHighestColour(c);
  const int64_t lowest = int64_t{h.offset} + int64_t{h.shift} * s.mode.nozzlePitch - topShift;
  const int64_t last = std::min<int64_t>(l.endRaster, int64_t{s.pageLength} - std::min<int64_t>(lowest, 0) - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(PassCount(l, l.startRaster, last) - start, 0, s.dummyPassNum));
}

}  // namespace

uint32_t MakeBottomTables(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks) {
  MLE_SCHEDULE& s = context->schedule;
  int smallest = 0;
  for (int u = 0; u < context->uniqueNum && u < kMleMaxColors; ++u) smallest = std::min<int>(smallest, context->uniqueOffset[u]);
  s.phaseCount[5] = FooterPassesInPage(context, s, smallest);
  s.footer = EngineAlloc<MLE_NOZZLE_RANGE>(callbacks, static_cast<uint64_t>(s.phaseCount[5]));
  if (s.footer == nullptr) return kMleErrScheduleAlloc;
  int dummies = 0;
  for (int32_t i = 0; i < s.mode.layerNum; ++i) dummies += Type(s.mode.layers[i].layerKind) == 5;
  // Without a dummy layer, or with one that stops before the regular phase
  // it continues, the footer passes have nothing to take over: the rasters
  // below the regular phase would be lost. No dummy pass left is sound: the
  // continued weave has no pass inside the page (the regular phase's last
  // pass already reaches the page end), so every footer entry stays empty
  // and the footer count falls to one pass that prints nothing.
  if (dummies == 0 || s.dummyPassNum < 0) return kMleErrDummyPasses;
  const bool ftrans = s.slots[kS10] != nullptr, mwsw = s.slots[kS6] != nullptr;
  const int32_t rows = DummyRowsInPage(context, s, smallest, s.phaseCount[!ftrans && mwsw ? 3 : 2]);
  if (const uint32_t work = MleCheckHeadTableWork(context, int64_t{rows} * dummies); work != 0) return work;
  if (rows > 0) {
    s.dummyHeads = EngineAlloc<MLE_NOZZLE_RANGE>(callbacks, uint64_t{static_cast<uint32_t>(rows)} * dummies);
    if (s.dummyHeads == nullptr || s.dummyLayers == nullptr) return kMleErrScheduleAlloc;
  }
  Bottom b{context, s, s.mode.nozzlePitch, dummies, rows, 0, smallest, std::max<int>(context->table->mirNum, 1)};
  const int footerPasses = s.phaseCount[5];
  MLE_NOZZLE_RANGE* reference = nullptr;
  if (s.split != nullptr && (reference = EngineAlloc<MLE_NOZZLE_RANGE>(callbacks, static_cast<uint64_t>(footerPasses))) == nullptr)
    return kMleErrScheduleAlloc;
  if (!ftrans && !mwsw && s.split == nullptr) {
    b.MakeFooterTable(s.phaseCount[2]);
  } else if (!ftrans && !mwsw) {
    b.SplitFooter(reference);
  } else if (!ftrans) {
    b.MakeFooterTable(s.phaseCount[3]);
    b.WidenForMwsw();
  } else {
    s.ftrans = EngineAlloc<MLE_FTRANS_ENTRY>(callbacks, static_cast<uint64_t>(s.phaseCount[4]));
    if (s.ftrans == nullptr && s.phaseCount[4] > 0) {
      EngineFree(callbacks, reference);
      return kMleErrScheduleAlloc;
    }
    if (s.phaseCount[4] > 0) b.MakeFTransTable();
    b.MakeFooterTable(s.phaseCount[2]);
  }
  EngineFree(callbacks, s.dummyHeads);
  EngineFree(callbacks, s.dummyLayers);
  // Only the split-footer takeover empties dummies; elsewhere the split
  // leaves the footer table as it is.
  if (reference != nullptr && (ftrans || mwsw)) std::copy(s.footer, s.footer + footerPasses, reference);
  b.FooterCount();
  uint32_t rc = s.split != nullptr ? b.SplitFlags(callbacks) : 0;
  // A page whose split footer would print otherwise than without the split
  // is refused before anything of it is printed.
  if (rc == 0 && reference != nullptr) {
    uint32_t* print = EngineAlloc<uint32_t>(callbacks, static_cast<uint64_t>(std::max<int>(s.largestNozzleEnd, 1)));
    if (print == nullptr) rc = kMleErrScheduleAlloc;
    else if (!b.SplitPrintsAsWithout(reference, footerPasses, print)) rc = kMleErrMode;
    EngineFree(callbacks, print);
  }
  EngineFree(callbacks, reference);
  return rc;
}
