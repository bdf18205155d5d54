// Pass scheduler: the head table of one pass. Every layer of the mode adds
// to the table through the builder that its type and the pass's phase
// choose (one table, kBuilders, below); then the POL numbers and parity,
// the folded position and the trimming of the used nozzle bounds.
#include <algorithm>
#include <cmath>

#include "passengine/scheduler/MleLayer.h"

using namespace mle;

namespace {

// Each value names one builder action that Run performs for a layer record. Some values run two
// builders, one after the other, over the same layer.
enum class B : uint8_t {
  None,
  Append1,        // Append with state 1
  Append1Update,  // Append with state 1, then Update over the same layer
  Append2,
  Append3,
  Update,
  Pol3,           // POL side 3 and the default POL number
  Pol2,
  PolSplit,       // type 4 in phase 5 with a split record
  UpperPol,       // type 11 in phase 0, default POL number
  Priority3,
  Priority2,
  PolAppend2,
  PolAppend3,
  Footer,
  FooterUpdate,
  NormalUpdate,
  MwswAppend,
  MwswUpdate,
  MwswPol6,
  MwswPol7,
  MwswPolUpdate6,
  MwswPolUpdate7,
  FTransAppend,   // FTrans append and FTransPOL over the same layer
  FTransPol,
  HeadsAppend,
  HeadsFooter,
};

// Builders by layer type (rows) and phase (columns), first sweep. Phase 3
// and phase 5 have further sweeps (SecondSweep, ThirdSweep).
constexpr B kBuilders[20][kMlePhaseNum] = {
    /* 0 */ {B::Append1Update, B::None, B::None, B::None, B::None, B::None},
    /* 1 */ {B::Update, B::Update, B::Append1, B::None, B::None, B::None},
    /* 2 */ {B::None, B::None, B::FooterUpdate, B::None, B::None, B::Footer},
    /* 3 */ {B::Pol3, B::Pol3, B::Append2, B::None, B::None, B::None},
    /* 4 */ {B::None, B::None, B::Append3, B::None, B::Pol2, B::Pol2},
    /* 5 */ {B::None, B::None, B::None, B::None, B::None, B::None},
    /* 6 */ {B::None, B::None, B::MwswUpdate, B::MwswAppend, B::None, B::None},
    /* 7 */ {B::None, B::None, B::MwswPol7, B::None, B::None, B::None},
    /* 8 */ {B::None, B::None, B::MwswPol6, B::None, B::None, B::None},
    /* 9 */ {B::Update, B::Append1Update, B::None, B::None, B::None, B::None},
    /* 10 */ {B::None, B::None, B::None, B::None, B::FTransAppend, B::FTransPol},
    /* 11 */ {B::UpperPol, B::Append2, B::None, B::None, B::None, B::None},
    /* 12 */ {B::None, B::None, B::None, B::None, B::None, B::None},
    /* 13 */ {B::Priority3, B::Priority3, B::PolAppend2, B::None, B::None, B::None},
    /* 14 */ {B::None, B::None, B::PolAppend3, B::None, B::Priority2, B::Priority2},
    /* 15 */ {B::HeadsAppend, B::None, B::None, B::None, B::None, B::None},
    /* 16 */ {B::None, B::None, B::HeadsAppend, B::HeadsAppend, B::None, B::None},
    /* 17 */ {B::None, B::None, B::None, B::None, B::None, B::HeadsFooter},
    /* 18 */ {B::None, B::HeadsAppend, B::None, B::None, B::None, B::None},
    /* 19 */ {B::None, B::None, B::None, B::None, B::HeadsFooter, B::None},
};

// Phase 3: second and third sweeps; phase 5 without a split record: second.
B Phase3Second(int type) {
  // In phase 3's second sweep, types 1 and 4 both mark against the normal layer.
  switch (type) {
    case 1: case 4: return B::NormalUpdate;
    case 2: return B::FooterUpdate;
    case 6: return B::MwswUpdate;
    case 7: return B::MwswPol7;
    case 8: return B::MwswPol6;
    default: return B::None;
  }
}
// The third sweep swaps the states: type 7, which set state 7 in the second sweep, now turns its
// state-5 nozzles into state 6, and type 8 turns them into state 7.
B Phase3Third(int type) { return type == 7 ? B::MwswPolUpdate6 : type == 8 ? B::MwswPolUpdate7 : B::None; }
B Phase5Second(int type) {
  switch (type) {
    case 6: return B::MwswUpdate;
    case 1: return B::NormalUpdate;
    case 7: return B::MwswPol7;
    case 8: return B::MwswPol6;
    default: return B::None;
  }
}
// The builder of sweep k (0..2) for a layer type in a phase; split: phase 5
// with a split record, whose one sweep has only the footer, the split POL
// and the footer head overlap.
B SweepBuilder(int k, int type, int phase, bool split) {
  // With a split record there is a single sweep, and only types 2, 4 and 17 build anything in it.
  if (split) return k != 0 ? B::None : type == 2 ? B::Footer : type == 4 ? B::PolSplit : type == 17 ? B::HeadsFooter : B::None;
  // The first sweep comes from the table, whose rows are layer types and whose columns are phases.
  if (k == 0) return kBuilders[type][phase];
  if (phase == 3) return k == 1 ? Phase3Second(type) : Phase3Third(type);
  return phase == 5 && k == 1 ? Phase5Second(type) : B::None;
}
// Sweeps over the layer records: three in phase 3, two in phase 5 without
// a split record, one elsewhere.
int SweepCount(int phase, bool split) { return split ? 1 : phase == 3 ? 3 : phase == 5 ? 2 : 1; }

// Types that copy head 0's mask group and sub-mask to every head after
// their builder.
bool CopiesEntry(int type, int phase) {
  // These type and phase pairs set head 0's entry through the pass's own layer; Run then copies
  // that entry to every other head.
  return (type == 0 && phase == 0) || (type == 9 && phase == 1) || (type == 10 && phase == 4) ||
         (type == 2 && phase == 5);
}

// Holds the state of building one pass's head table. It refers into the context's schedule and
// head table, and builders change the per-nozzle arrays in place. tp is the pass's index within
// its phase, and largest is the length of the per-nozzle arrays.
struct Table {
  MLE_CONTEXT* c;
  MLE_SCHEDULE& s;
  MLE_HEAD_TABLE& h;
  int pitch;
  int largest;
  int heads;
  int phase;
  int64_t tp;
  int64_t p;  // position of the pass

  // MakeHeadTable starts firstUsed at largest and endUsed at 0, so the first range to be widened
  // sets both bounds.
  void Widen(int a, int b) {
    h.firstUsed = static_cast<int16_t>(std::min<int>(h.firstUsed, a));
    h.endUsed = static_cast<int16_t>(std::max<int>(h.endUsed, b));
  }
  void Set(int n, int state, int32_t offset, int head, uint16_t mask) {
    h.nozzleStates[n] = static_cast<uint8_t>(state);
    h.nozzleOffsets[n] = offset;
    h.nozzleHeads[n] = static_cast<uint16_t>(head);
    h.nozzleMasks[n] = mask;
  }
  // A cleared nozzle matches the reset that MakeHeadTable does: state 0, offset 0, head 0, mask
  // 0xFFFF.
  void Clear(int n) { Set(n, 0, 0, 0, 0xFFFF); }
  int Clip(int n) const { return std::clamp(n, 0, largest); }
  // Upper bound of the common walk.
  int64_t UsedLimit(const MLE_MW_LAYER& l) const {
    // This is the raster under the last used nozzle, p + (endUsed - 1) * pitch, capped at the
    // layer's end. For example p 1000, endUsed 180 and pitch 2 give 1358.
    return std::min<int64_t>(l.endRaster, p + int64_t{h.endUsed - 1} * pitch);
  }
  // This is the lowest position of a pass whose head can still reach the rasters of the pass at p.
  int64_t WindowLow() const { return p - int64_t{largest - 1} * pitch; }
  int64_t WindowHigh(const MLE_MW_LAYER& l) const {
    return std::min<int64_t>(l.endRaster, p + int64_t{largest - 1} * pitch);
  }
  int NormalCount() const { return s.phaseCount[2]; }
  int MwswCount() const { return s.phaseCount[3]; }
  // The POL number is kept only if no earlier builder set it, and is otherwise the width of the
  // pass's feed range. A range 20..60 gives 40.
  void DefaultPol(const MLE_MW_LAYER& l, int head) {
    if (h.polNumbers[head] != 0) return;
    const int64_t f = FeedIndex(l, tp);
    h.polNumbers[head] = static_cast<uint16_t>(std::max(0, RangeEnd(l, f) - RangeFirst(l, f)));
  }

  // In state 1 the pass's own layer sets the position, the mask group and the sub-mask. Appends in
  // other states keep the existing values.
  void Append(const MLE_MW_LAYER& l, MLE_HEAD_ENTRY& e, int state, int head) {
    const int64_t f = FeedIndex(l, tp);
    if (state == 1) {
      h.position = static_cast<int32_t>(PassPosition(l, tp));
      p = h.position;
      e.maskGroup = static_cast<uint16_t>(Group(l, l.maskPhase + tp));
      e.subMask = static_cast<uint16_t>(Sub(l, l.subMaskPhase + tp));
    }
    const int a = Clip(RangeFirst(l, f)), b = Clip(RangeEnd(l, f));
    // An empty or fully clipped range changes nothing, the used bounds included.
    if (a >= b) return;
    Widen(a, b);
    for (int n = a; n < b; ++n) {
      h.nozzleStates[n] = static_cast<uint8_t>(state);
      // The offset counts from the start of the pass's range, so the range 40..60 gives offsets
      // 0..19.
      h.nozzleOffsets[n] = n - a;
      h.nozzleHeads[n] = static_cast<uint16_t>(head);
      // Without overlap masks, the nozzles keep the 0xFFFF mask from the reset.
      if (HasOverlapMasks(l)) h.nozzleMasks[n] = OverlapMask(l, f);
    }
  }

  void Update(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e) {
    // The walk covers passes of l after the current position, up to the last used nozzle's raster.
    // A state-1 nozzle whose raster a later pass of the same mask group also covers goes back to
    // state 0.
    Walk(l, l.startRaster, std::max(p + 1, WindowLow()), UsedLimit(l), [&](int64_t c, int64_t x, int64_t f) {
      if (Group(l, l.maskPhase + c) == e.maskGroup)
        MapRange(x, p, pitch, RangeFirst(l, f), RangeEnd(l, f), largest, [&](int n, int32_t) {
          if (h.nozzleStates[n] == 1) h.nozzleStates[n] = 0;
        });
      return true;
    });
  }

  // POL side 2 or 3 (and the upper POL form with state 3 and B := c - c1).
  void Pol(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int side, int head, bool upper) {
    bool changed = false;
    int64_t last = 0;
    // Side 3 looks only at passes after the current one. Side 2 also takes earlier passes within
    // the head window.
    const int64_t from = side == 3 ? std::max(p + 1, WindowLow()) : WindowLow();
    Walk(l, l.startRaster, from, UsedLimit(l), [&](int64_t c, int64_t x, int64_t f) {
      if (Group(l, l.maskPhase + c) != e.maskGroup) return true;
      // Only nozzles still in state 1 become POL nozzles. last keeps the index of the last pass
      // that changed one of them.
      MapRange(x, p, pitch, RangeFirst(l, f), RangeEnd(l, f), largest, [&](int n, int32_t offset) {
        if (h.nozzleStates[n] != 1) return;
        Set(n, side, offset, head, OverlapMask(l, f));
        changed = true;
        last = c;
      });
      return true;
    });
    if (!changed) return;
    // In the upper form the pass index is counted from the end of phase 1, by subtracting
    // phaseCount[1].
    if (upper)
      h.polPassB = static_cast<int32_t>(last - s.phaseCount[1]);
    else if (side == 2)
      h.polPassA = static_cast<int32_t>(last);
    else
      h.polPassB = static_cast<int32_t>(last);
  }

  // FirstOfKind and LastOfKind compare the raw layerKind, while LastOfType compares
  // Type(layerKind). Each returns null when nothing matches.
  const MLE_MW_LAYER* FirstOfKind(int kind) const {
    for (int32_t i = 0; i < s.mode.layerNum; ++i)
      if (s.mode.layers[i].layerKind == kind) return &s.mode.layers[i];
    return nullptr;
  }
  const MLE_MW_LAYER* LastOfType(int type) const {
    const MLE_MW_LAYER* found = nullptr;
    for (int32_t i = 0; i < s.mode.layerNum; ++i)
      if (Type(s.mode.layers[i].layerKind) == type) found = &s.mode.layers[i];
    return found;
  }
  const MLE_MW_LAYER* LastOfKind(int kind) const {
    const MLE_MW_LAYER* found = nullptr;
    for (int32_t i = 0; i < s.mode.layerNum; ++i)
      if (s.mode.layers[i].layerKind == kind) found = &s.mode.layers[i];
    return found;
  }

  void Priority(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int side, int head) {
    // Priority walks the passes of the normal layer in slot 2. Without that layer it does nothing.
    const MLE_MW_LAYER* n = s.slots[2];
    if (n == nullptr) return;
    const MLE_MW_LAYER* partner = side == 3 ? FirstOfKind(3) : LastOfType(4);
    const int64_t from = side == 3 ? std::max<int64_t>({l.startRaster, p + 1, WindowLow()})
                                   : std::max<int64_t>(l.startRaster, WindowLow());
    // L's feed index counts N's passes from the first one at or after L's
    // start, wherever the walk itself begins (as the POL append counts them).
    const int64_t before = PassCount(*n, n->startRaster, int64_t{l.startRaster} - 1);
    Walk(*n, n->startRaster, from, UsedLimit(l), [&](int64_t c, int64_t x, int64_t) {
      // A pass counts only if its mask group matches and its offset from p is a whole number of
      // pitches.
      if (Group(l, l.maskPhase + c) != e.maskGroup || (x - p) % pitch != 0) return true;
      const int64_t fl = FeedIndex(l, c - before);
      // d is that offset in nozzles. With x - p = 6 and pitch 2, d is 3, and a range 10..40 maps
      // onto nozzles 13..43.
      const int64_t d = (x - p) / pitch;
      const int64_t a = RangeFirst(l, fl) + d, b = RangeEnd(l, fl) + d;
      // A range lying fully outside the used bounds is skipped.
      if (b <= h.firstUsed || a >= h.endUsed) return true;
      int64_t pa = a, pb = b;
      if (partner != nullptr) {
        const int64_t fp = FeedIndex(*partner, c);
        pa = RangeFirst(*partner, fp) + d, pb = RangeEnd(*partner, fp) + d;
      }
      // Between the partner's first nozzle and a, side-2 nozzles are cleared. [a, b) takes this
      // side, and between b and the partner's end, side-3 nozzles are cleared.
      for (int64_t k = std::max<int64_t>(pa, 0); k < std::min<int64_t>(a, largest); ++k)
        if (h.nozzleStates[k] == 2) Clear(static_cast<int>(k));
      bool set = false;
      for (int64_t k = std::max<int64_t>(a, 0); k < std::min<int64_t>(b, largest); ++k) {
        Set(static_cast<int>(k), side, static_cast<int32_t>(k - a), head, OverlapMask(l, fl));
        set = true;
      }
      for (int64_t k = std::max<int64_t>(b, 0); k < std::min<int64_t>(pb, largest); ++k)
        if (h.nozzleStates[k] == 3) Clear(static_cast<int>(k));
      if (set) (side == 2 ? h.polPassA : h.polPassB) = static_cast<int32_t>(c);
      return true;
    });
  }

  void PolAppend(const MLE_MW_LAYER& l, int side, int head) {
    // Only a pass positioned inside l's raster span gets a POL append.
    if (p < l.startRaster || p > l.endRaster) return;
    const MLE_MW_LAYER* n = LastOfKind(1);
    if (n == nullptr) return;
    const MLE_MW_LAYER* partner = side == 2 ? FirstOfKind(3) : LastOfType(4);
    // m is the number of normal-layer passes before l starts. The feed index of l is shifted back
    // by m.
    const int64_t m = PassCount(*n, n->startRaster, int64_t{l.startRaster} - 1);
    const int64_t f = Mod(l.feedPhase + tp - m, l.feedNum);
    const int a = Clip(RangeFirst(l, f)), b = Clip(RangeEnd(l, f));
    int pc = a, pe = b;
    if (partner != nullptr) {
      const int64_t fp = FeedIndex(*partner, tp);
      pc = Clip(RangeFirst(*partner, fp)), pe = Clip(RangeEnd(*partner, fp));
    }
    // [a, b) becomes POL side `side`. Partner nozzles outside [a, b) go back to state 1 with the
    // 0xFFFF mask, and the second loop starts at b or later so that it never overwrites [a, b).
    for (int k = a; k < b; ++k) Set(k, side, k - a, head, OverlapMask(l, f));
    for (int k = pc; k < a; ++k) Set(k, 1, 0, head, 0xFFFF);
    for (int k = std::max(b, pc); k < pe; ++k) Set(k, 1, 0, head, 0xFFFF);
  }

  const MLE_NOZZLE_RANGE* FooterEntry(int64_t k) const {
    // Both lookups give null outside the prepared entries, which means beyond phaseCount[5] footer
    // passes or phaseCount[4] FTrans passes.
    return s.footer != nullptr && k >= 0 && k < s.phaseCount[5] ? &s.footer[k] : nullptr;
  }
  const MLE_FTRANS_ENTRY* FTransEntry(int64_t k) const {
    return s.ftrans != nullptr && k >= 0 && k < s.phaseCount[4] ? &s.ftrans[k] : nullptr;
  }

  // A bottom pass: its position from its layer, its mask group and
  // sub-mask from its prepared entry.
  template <typename Entry>
  const Entry* Bottom(const MLE_MW_LAYER& l, MLE_HEAD_ENTRY& e, const Entry* r) {
    h.position = static_cast<int32_t>(PassPosition(l, tp));
    p = h.position;
    // Without an entry only the position is set, and the entry's mask group and sub-mask stay
    // unchanged.
    if (r != nullptr) {
      e.maskGroup = r->maskGroup;
      e.subMask = r->subMask;
    }
    return r;
  }

  void Footer(const MLE_MW_LAYER& l, MLE_HEAD_ENTRY& e, int head) {
    const MLE_NOZZLE_RANGE* r = Bottom(l, e, FooterEntry(tp));
    if (r == nullptr) return;
    const int a = Clip(r->first), b = Clip(r->end);
    if (a >= b) return;
    Widen(a, b);
    // Footer nozzles get state 1 with offsets counted from the entry's first nozzle, and their
    // masks are left as they are.
    for (int n = a; n < b; ++n) {
      h.nozzleStates[n] = 1;
      h.nozzleOffsets[n] = n - a;
      h.nozzleHeads[n] = static_cast<uint16_t>(head);
    }
  }

  // Marks (state 5) or clears the nozzles of the current pass whose rasters
  // passes of l nearby also print. kind: 0 FooterUpdate, 1 NormalUpdate,
  // 2 MWSWUpdate.
  void Mark(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int kind) {
    // Without an MWSW phase nothing is marked.
    if (MwswCount() < 1) return;
    int64_t high = WindowHigh(l);
    if (kind == 2) high = std::min<int64_t>(high, l.endRaster);
    bool sameSeen = false;
    Walk(l, l.startRaster, WindowLow(), high, [&](int64_t c, int64_t x, int64_t f) {
      // MWSW marking looks only at the first MwswCount passes of l.
      if (kind == 2 && c >= MwswCount()) return false;
      int a = RangeFirst(l, f), b = RangeEnd(l, f), group = Group(l, l.maskPhase + c), sub = Sub(l, l.subMaskPhase + c);
      if (kind == 0) {
        // Footer entries end with the footer count: so do the passes to pair.
        const MLE_NOZZLE_RANGE* r = FooterEntry(c);
        // The walk stops at the first pass that has no footer entry.
        if (r == nullptr) return false;
        a = r->first, b = r->end, group = r->maskGroup, sub = r->subMask;
      }
      // The pass at the current position, and passes of another mask group, are never paired.
      if (x == p || group != e.maskGroup) return true;
      int mark = 5;
      if (kind == 1) {
        // For the normal layer, once a pass with the same sub-mask has appeared, that pass and
        // every later one clear nozzles to 0 instead of marking them 5. The other kinds skip
        // passes that share the sub-mask.
        sameSeen |= sub == e.subMask;
        if (sameSeen) mark = 0;
      } else if (sub == e.subMask) {
        return true;
      }
      MapRange(x, p, pitch, a, b, largest, [&](int n, int32_t) {
        // Only nozzles in states 1..3 change. Their state-5 marks are later consumed by
        // MwswPolUpdate in phase 3's third sweep.
        if (h.nozzleStates[n] >= 1 && h.nozzleStates[n] <= 3) h.nozzleStates[n] = static_cast<uint8_t>(mark);
      });
      return true;
    });
  }

  void MwswPol(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int state, int head) {
    if (MwswCount() < 1) return;
    Walk(l, l.startRaster, WindowLow(), WindowHigh(l), [&](int64_t c, int64_t x, int64_t f) {
      if (c >= MwswCount()) return false;
      // Only passes with the same mask group but a different sub-mask turn the pass's non-zero
      // nozzles into MWSW POL nozzles.
      if (x == p || Group(l, l.maskPhase + c) != e.maskGroup || Sub(l, l.subMaskPhase + c) == e.subMask) return true;
      MapRange(x, p, pitch, RangeFirst(l, f), RangeEnd(l, f), largest, [&](int n, int32_t offset) {
        if (h.nozzleStates[n] != 0) Set(n, state, offset, head, OverlapMask(l, f));
      });
      return true;
    });
  }

  void MwswPolUpdate(const MLE_MW_LAYER& l, int state, int head) {
    const int64_t f = FeedIndex(l, tp);
    const int a = Clip(RangeFirst(l, f)), b = Clip(RangeEnd(l, f));
    for (int n = a; n < b; ++n)
      if (h.nozzleStates[n] == 5) Set(n, state, n - a, head, OverlapMask(l, f));
  }

  void FTransAppend(const MLE_MW_LAYER& l, MLE_HEAD_ENTRY& e, int head) {
    const MLE_FTRANS_ENTRY* r = Bottom(l, e, FTransEntry(tp));
    if (r == nullptr) return;
    const int a = Clip(r->first), o = Clip(r->overlapStart), b = Clip(r->end);
    if (a < b) Widen(a, b);
    // The nozzles before overlapStart print alone in state 1. From overlapStart to end they take
    // state 3 with the entry's mask. first 0, overlapStart 150 and end 180 give state 1 on 0..149
    // and state 3 with offsets 0..29 on 150..179.
    for (int n = a; n < std::min(o, b); ++n) Set(n, 1, n - a, head, 0xFFFF);
    for (int n = std::max(a, o); n < b; ++n) Set(n, 3, n - o, head, r->overlapMask);
    // polPassB counts after the normal phase and is shifted by one POL cycle.
    if (std::max(a, o) < b) h.polPassB = static_cast<int32_t>(s.polCycle + tp + NormalCount());
  }

  void FTransPol(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int head) {
    Walk(l, l.startRaster, WindowLow(), UsedLimit(l), [&](int64_t k, int64_t x, int64_t) {
      const MLE_FTRANS_ENTRY* r = FTransEntry(k);
      if (r == nullptr) return false;  // past the FTrans entries, nothing pairs
      if (r->maskGroup != e.maskGroup) return true;
      bool changed = false;
      // FTrans passes of the same group turn the nozzles still in state 1 under their trimmed
      // overlap into state 2. polPassA then counts from after the normal phase.
      MapRange(x, p, pitch, r->trimmedOverlapStart, r->end, largest, [&](int n, int32_t offset) {
        if (h.nozzleStates[n] != 1) return;
        Set(n, 2, offset, head, r->overlapMask);
        changed = true;
      });
      if (changed) h.polPassA = static_cast<int32_t>(k + NormalCount());
      return true;
    });
  }

  void SplitPol(const MLE_MW_LAYER& l, const MLE_HEAD_ENTRY& e, int head) {
    MLE_SPLIT_RECORD& sp = *s.split;
    const MLE_NOZZLE_RANGE* r = FooterEntry(tp);
    if (r == nullptr) return;
    int64_t splitPoint = r->first;
    Walk(l, l.startRaster, WindowLow(), UsedLimit(l), [&](int64_t c, int64_t x, int64_t f) {
      if (Group(l, l.maskPhase + c) != e.maskGroup) return true;
      bool any = false;
      int mappedEnd = 0;
      // State-1 nozzles covered by a matching pass take its head and mask, while their state is
      // left as it is. mappedEnd is one past the last nozzle this pass mapped.
      MapRange(x, p, pitch, RangeFirst(l, f), RangeEnd(l, f), largest, [&](int n, int32_t) {
        mappedEnd = n + 1;
        if (h.nozzleStates[n] != 1) return;
        h.nozzleHeads[n] = static_cast<uint16_t>(head);
        h.nozzleMasks[n] = OverlapMask(l, f);
        any = true;
      });
      if (any) {
        h.polPassA = h.polPassB = static_cast<int32_t>(c);
        // The split point only moves up, from the footer entry's first nozzle to the furthest end
        // of any mapped range.
        splitPoint = std::max<int64_t>(splitPoint, mappedEnd);
        sp.partnerFeed = static_cast<int32_t>(f);
      }
      return true;
    });
    sp.splitPoint = static_cast<int32_t>(std::min<int64_t>(splitPoint, largest));
    // partnerFeed keeps its earlier value when no pass matched.
    const int width = std::max(1, RangeEnd(l, sp.partnerFeed) - RangeFirst(l, sp.partnerFeed));
    // From the footer's first nozzle up to the split point, the first width nozzles take state 2
    // and the rest take state 3, with offsets that wrap at width. first 100, split point 160 and
    // width 40 give state 2 with offsets 0..39 on 100..139, then state 3 with offsets 0..19 on
    // 140..159.
    for (int n = Clip(r->first); n < sp.splitPoint; ++n) {
      const int i = n - r->first;
      h.nozzleStates[n] = static_cast<uint8_t>(i < width ? 2 : 3);
      h.nozzleOffsets[n] = i % width;
    }
  }

  void HeadsOverlap(const MLE_MW_LAYER& l, int head, bool footer) {
    if (heads < 2 || head >= heads) return;
    const int64_t f = FeedIndex(l, tp);
    MLE_HEAD_ENTRY& e = h.entries[head];
    if (footer) {
      // The footer form takes head 0's mask group and sub-mask. The other form takes them from the
      // layer at this pass.
      e.maskGroup = h.entries[0].maskGroup;
      e.subMask = h.entries[0].subMask;
    } else {
      e.maskGroup = static_cast<uint16_t>(Group(l, l.maskPhase + tp));
      e.subMask = static_cast<uint16_t>(Sub(l, l.subMaskPhase + tp));
    }
    const int a = RangeFirst(l, f), b = RangeEnd(l, f);
    e.first = static_cast<uint16_t>(a);
    e.end = static_cast<uint16_t>(b);
    // Overlap masks are written only for a head after the first whose previous head has a POL
    // number. They cover the non-zero nozzles inside the previous seam's window [origin, origin +
    // width), and the mask array is indexed from origin.
    if (head < 1 || h.polNumbers[head - 1] < 1 || a >= b) return;
    uint16_t* masks = h.overlapMasks[head - 1];
    const int origin = h.origins[head - 1][0], width = h.origins[head - 1][1] - origin;
    for (int n = std::max(a, origin); n < std::min({b, origin + width, largest}); ++n)
      if (h.nozzleStates[n] != 0 && masks != nullptr) masks[n - origin] = OverlapMask(l, f);
  }

  void Run(B which, const MLE_MW_LAYER& l) {
    // A layer whose head is not in the table is skipped.
    const int head = HeadOf(l.layerKind);
    if (head >= heads) return;
    MLE_HEAD_ENTRY& e = h.entries[head];
    switch (which) {
      case B::None: break;
      case B::Append1: Append(l, e, 1, head); break;
      // A comma-joined pair runs left to right, so for example the Update sees the position and
      // mask group that the Append has just set.
      case B::Append1Update: Append(l, e, 1, head), Update(l, e); break;
      case B::Append2: Append(l, e, 2, head); break;
      case B::Append3: Append(l, e, 3, head), DefaultPol(l, head); break;
      case B::Update: Update(l, e); break;
      case B::Pol3: Pol(l, e, 3, head, false), DefaultPol(l, head); break;
      case B::Pol2: Pol(l, e, 2, head, false); break;
      case B::PolSplit: SplitPol(l, e, head); break;
      case B::UpperPol: Pol(l, e, 3, head, true), DefaultPol(l, head); break;
      case B::Priority3: Priority(l, e, 3, head); break;
      case B::Priority2: Priority(l, e, 2, head); break;
      case B::PolAppend2: PolAppend(l, 2, head); break;
      case B::PolAppend3: PolAppend(l, 3, head); break;
      case B::Footer: Footer(l, e, head); break;
      case B::FooterUpdate: Mark(l, e, 0); break;
      case B::NormalUpdate: Mark(l, e, 1); break;
      case B::MwswAppend: Append(l, e, 1, head); break;
      case B::MwswUpdate: Mark(l, e, 2); break;
      case B::MwswPol6: MwswPol(l, e, 6, head); break;
      case B::MwswPol7: MwswPol(l, e, 7, head); break;
      case B::MwswPolUpdate6: MwswPolUpdate(l, 6, head); break;
      case B::MwswPolUpdate7: MwswPolUpdate(l, 7, head); break;
      case B::FTransAppend: FTransAppend(l, e, head), FTransPol(l, e, head); break;
      case B::FTransPol: FTransPol(l, e, head); break;
      case B::HeadsAppend: HeadsOverlap(l, head, false); break;
      case B::HeadsFooter: HeadsOverlap(l, head, true); break;
    }
    // This copy runs after the builder, so every head shares the mask group and sub-mask that head
    // 0's builder chose.
    if (CopiesEntry(Type(l.layerKind), phase))
      for (int k = 1; k < heads; ++k) {
        h.entries[k].maskGroup = h.entries[0].maskGroup;
        h.entries[k].subMask = h.entries[0].subMask;
      }
  }

  void Sweeps(bool split) {
    // Each sweep goes through all the layers in mode order, so a later sweep sees every state set
    // by the one before it.
    for (int k = 0; k < SweepCount(phase, split); ++k)
      for (int32_t i = 0; i < s.mode.layerNum; ++i) {
        const MLE_MW_LAYER& l = s.mode.layers[i];
        Run(SweepBuilder(k, Type(l.layerKind), phase, split), l);
      }
  }
};

int ParityOf(int64_t v, int cycle) {
  // The parity is 1 when the cycle count's evenness plus the remainder is even. v 7 and cycle 4
  // give q 1 and r 3, so the sum 4 is even and the result is 1.
  const int64_t q = v / cycle, r = v % cycle;
  return (Mod(q, 2) + r) % 2 == 0 ? 1 : 0;
}

// Fits the used bounds to the nozzle states.
void Trim(MLE_HEAD_TABLE& h, int largest) {
  const uint8_t* st = h.nozzleStates;
  int first = h.firstUsed, end = h.endUsed;
  const int oldFirst = first;
  // If the first bound sits on a zero state, it moves up past the zeros. Otherwise it moves down
  // over non-zero neighbours. The end bound does the same in the other direction and never goes
  // below the original first bound.
  if (first < largest && first >= 0 && st[first] == 0) {
    while (first < end && st[first] == 0) ++first;
  } else {
    while (first > 0 && st[first - 1] != 0) --first;
  }
  if (end > 0 && end <= largest && st[end - 1] == 0) {
    while (end > oldFirst && end > 0 && st[end - 1] == 0) --end;
  } else {
    while (end < largest && end >= 0 && st[end] != 0) ++end;
  }
  h.firstUsed = static_cast<int16_t>(first);
  h.endUsed = static_cast<int16_t>(end);
}

}  // namespace

void SetHeadDefaultPOLNum(int16_t headNum, uint16_t* polNumbers) {
  // Every head after the first that has no POL number takes head 0's.
  for (int h = 1; h < headNum; ++h)
    if (polNumbers[h] == 0) polNumbers[h] = polNumbers[0];
}

int MakeHeadTable(MLE_CONTEXT* context, int64_t pass) {
  MLE_SCHEDULE& s = context->schedule;
  MLE_HEAD_TABLE& h = context->head;
  const int64_t total = MleTotalPasses(context);
  // It returns 0 for a pass outside the schedule, or before the per-nozzle arrays and the mode's
  // layers exist.
  if (pass < 0 || pass >= total || h.nozzleStates == nullptr || s.mode.layers == nullptr) return 0;
  const int heads = std::max<int>(context->table->headNum, 1);
  const int largest = s.largestNozzleEnd;
  const int pitch = s.mode.nozzlePitch;
  const int cycle = std::max<int>(s.polCycle, 1);
  const bool folded = (s.mode.modeFlags & 0x0100) != 0;

  // Folding: passes before and after the normal phase repeat its cycle.
  int64_t t = pass;
  const int64_t passCycle = std::max<int>(context->table->mirNum, 1);
  const int64_t u = int64_t{s.phaseCount[0]} + s.phaseCount[1], v = u + s.phaseCount[2];
  if (folded) {
    // Passes outside the normal phase are folded onto one pass cycle of it. With u 10 and a cycle
    // of 4, pass 8 becomes 12; with v 30, pass 33 becomes 10 + 23 mod 4 = 13.
    if (t < u)
      t = u + passCycle - Mod(u - t, passCycle);
    else if (t >= v)
      t = u + Mod(t - u, passCycle);
  }

  // Every nozzle is reset first, because builders only change the nozzles that their ranges reach.
  for (int n = 0; n < largest; ++n) {
    h.nozzleStates[n] = 0;
    h.nozzleOffsets[n] = 0;
    h.nozzleHeads[n] = 0;
    h.nozzleMasks[n] = 0xFFFF;
  }
  for (int k = 0; k < heads; ++k) h.polNumbers[k] = 0;
  h.endUsed = 0;
  h.firstUsed = static_cast<int16_t>(largest);
  h.passShift = 0;

  int phase = 0;
  int64_t tp = t;
  while (phase < kMlePhaseNum - 1 && tp >= s.phaseCount[phase]) tp -= s.phaseCount[phase++];
  Table b{context, s, h, pitch, largest, heads, phase, tp, 0};
  // The pass's own position first, so that builders of records before the
  // phase's layer already see it.
  constexpr int kPhaseSlot[kMlePhaseNum] = {0, 1, 2, 6, 8, 10};
  // kPhaseSlot maps each phase to the slot of its own layer. Without that layer, p stays 0 until
  // an append sets it.
  if (const MLE_MW_LAYER* own = s.slots[kPhaseSlot[phase]]; own != nullptr) {
    b.p = PassPosition(*own, tp);
    h.position = static_cast<int32_t>(b.p);
  }
  const bool split = phase == 5 && s.split != nullptr;
  if (split) {
    // The split point starts at the footer entry's first nozzle in every
    // footer pass; only the split POL layer moves it.
    const MLE_NOZZLE_RANGE* r = b.FooterEntry(tp);
    s.split->splitPoint = r != nullptr ? r->first : 0;
  }
  b.Sweeps(split);

  switch (phase) {
    case 0:
    case 1:
      SetHeadDefaultPOLNum(static_cast<int16_t>(heads), h.polNumbers);
      // In phases 0 and 1 the parity follows polPassB, and in phase 1 polPassA counts back from
      // the end of phase 1 and so is negative.
      if (h.polPassB != -1) h.polParity = static_cast<uint16_t>(ParityOf(h.polPassB, cycle));
      if (phase == 1) h.polPassA = static_cast<int32_t>(tp - s.phaseCount[1]);
      break;
    case 2:
      SetHeadDefaultPOLNum(static_cast<int16_t>(heads), h.polNumbers);
      h.polPassA = static_cast<int32_t>(tp);
      h.polPassB = static_cast<int32_t>(cycle + tp);
      // With cycle 4 and tp 5, Mod(5,4) is 1 and 5/4 is 1, so the parity is (1 + 1) % 2 = 0.
      h.polParity = static_cast<uint16_t>((Mod(tp, cycle) + Mod(tp / cycle, 2)) % 2);
      break;
    case 4:
    case 5:
      if (split) SetHeadDefaultPOLNum(static_cast<int16_t>(heads), h.polNumbers);
      if (h.polPassA != -1) {
        // In the bottom phases the parity comes from polPassA, which then moves one POL cycle on.
        h.polParity = static_cast<uint16_t>(ParityOf(h.polPassA, cycle));
        h.polPassA += cycle;
      }
      break;
    default:
      break;
  }
  // In flagged split passes, the nozzles from the split point to the footer's end print nothing.
  if (split && s.split->passFlags != nullptr && s.split->passFlags[tp] != 0) {
    const MLE_NOZZLE_RANGE* r = b.FooterEntry(tp);
    for (int n = std::max<int>(s.split->splitPoint, 0); r != nullptr && n < std::min<int>(r->end, largest); ++n)
      h.nozzleStates[n] = 0;
  }

  if (folded) {
    // The POL pass indexes are moved back from the folded pass to the real one, by pass - t.
    if (t != pass) {
      h.polPassA = static_cast<int32_t>(h.polPassA + (pass - t));
      h.polPassB = static_cast<int32_t>(h.polPassB + (pass - t));
    }
    // A folded table returns here without the trim, and a normal-phase pass needs no shift.
    if (pass >= u && pass < v) return 1;
    const MLE_MW_LAYER* n = s.slots[2];
    if (n == nullptr) return 0;
    const int64_t extrapolated = PassPosition(*n, pass - u);
    // The real position, from the layer of the pass's phase.
    const MLE_MW_LAYER* l = nullptr;
    int64_t within = pass;
    if (pass < s.phaseCount[0]) {
      l = s.slots[0];
    } else if (pass < u) {
      l = s.slots[1], within = pass - s.phaseCount[0];
    } else if (pass < v + s.phaseCount[4]) {
      l = s.slots[8], within = pass - v;
    } else {
      l = s.slots[10], within = pass - v - s.phaseCount[4];
    }
    const int64_t real = l != nullptr ? PassPosition(*l, within) : extrapolated;
    // The shift must be a whole number of pitches, or else the pass fails. Extrapolated 1200, real
    // 1180 and pitch 4 give passShift 5.
    if ((extrapolated - real) % pitch != 0) return 0;
    h.passShift = static_cast<int16_t>((extrapolated - real) / pitch);
    h.position = static_cast<int32_t>(real);
    return 1;
  }
  Trim(h, largest);
  return 1;
}

namespace {

// Widest nozzle range of a layer, within the per-nozzle arrays.
int64_t RangeWidth(const MLE_MW_LAYER& l, int largest) {
  int64_t w = 0;
  // The widest range is capped at the length of the per-nozzle arrays, because MapRange writes
  // only within them.
  for (int f = 0; f < l.feedNum; ++f) w = std::max<int64_t>(w, RangeEnd(l, f) - RangeFirst(l, f));
  return std::min<int64_t>(w, largest);
}

// Passes of l that one walk can visit: those within the walk's window (a
// head height either side of the pass), and no more than l has or than
// the table the walk pairs them with (cap).
double WalkPasses(const MLE_MW_LAYER& l, int largest, int pitch, double cap) {
  const double cycle = std::max<int>(l.feedSum, 1), feeds = std::max<int>(l.feedNum, 1);
  // A pass can be reached when it lies within a head height either side, so about 2 * largest *
  // pitch / feedSum cycles of feedNum passes are in range. largest 180, pitch 2, feedSum 60 and
  // feedNum 4 give (12 + 2) * 4 = 56.
  const double window = (2.0 * largest * pitch / cycle + 2) * feeds;
  const double all = static_cast<double>(PassCount(l, l.startRaster, l.endRaster)) + feeds;
  return std::min({window, all, cap + feeds});
}

}  // namespace

// Estimates the nozzle writes of one MakeHeadTable call per pass, added up over every pass. Each
// phase's cost for one pass is multiplied by the number of passes in it.
double MleHeadTableWork(const MLE_CONTEXT* context) {
  const MLE_SCHEDULE& s = context->schedule;
  const MLE_MW_MODE& m = s.mode;
  const int largest = std::max<int>(s.largestNozzleEnd, 1);
  const int pitch = std::max<int>(m.nozzlePitch, 1);
  const int heads = std::max<int>(context->table->headNum, 1);
  const double layers = std::max<int32_t>(m.layerNum, 0);
  const double unbounded = INFINITY;
  double work = 0;
  for (int phase = 0; phase < kMlePhaseNum; ++phase) {
    if (s.phaseCount[phase] <= 0) continue;
    const bool split = phase == 5 && s.split != nullptr;
    const bool mwsw = s.phaseCount[3] >= 1;
    // The reset and the trim of the per-nozzle arrays, the POL numbers.
    double pass = 2.0 * largest + heads;
    for (int k = 0; k < SweepCount(phase, split); ++k)
      for (int32_t i = 0; i < m.layerNum; ++i) {
        const MLE_MW_LAYER& l = m.layers[i];
        const double width = static_cast<double>(RangeWidth(l, largest));
        // A walk over l: every visited pass maps at most l's widest range.
        auto walk = [&](double cap) { return WalkPasses(l, largest, pitch, cap) * (1 + width); };
        // Each layer record costs one step per sweep, even when its builder is None.
        pass += 1;
        switch (SweepBuilder(k, Type(l.layerKind), phase, split)) {
          case B::None: break;
          case B::Update: case B::Pol3: case B::Pol2: case B::PolSplit: case B::UpperPol:
            pass += walk(unbounded);
            break;
          case B::Append1Update:
            pass += largest + walk(unbounded);
            break;
          case B::NormalUpdate:
            // Mark and MwswPol return at once without MWSW passes, and their walks stop at the
            // MWSW count, or at the footer count for footer marking, which is why those counts are
            // the caps.
            if (mwsw) pass += walk(unbounded);
            break;
          case B::MwswUpdate: case B::MwswPol6: case B::MwswPol7:
            if (mwsw) pass += walk(s.phaseCount[3]);
            break;
          case B::FooterUpdate:
            if (mwsw) pass += walk(s.phaseCount[5]);
            break;
          case B::FTransAppend: case B::FTransPol:
            // FTrans appends and POL both walk up to the FTrans count, and each adds one range of
            // up to largest nozzles.
            pass += largest + walk(s.phaseCount[4]);
            break;
          case B::Priority3: case B::Priority2:
            // The normal layer's passes, each clearing and setting up to
            // three ranges, and the partner looked up among the layers.
            if (s.slots[2] != nullptr)
              pass += layers + WalkPasses(*s.slots[2], largest, pitch, unbounded) * (1 + 3.0 * largest);
            break;
          case B::PolAppend2: case B::PolAppend3:
            // PolAppend looks up the partner and the normal layer among all the layers, then sets
            // up to largest nozzles.
            pass += layers + largest;
            break;
          default:  // appends, footer, overlap copies: one range each
            pass += largest;
            break;
        }
      }
    work += pass * s.phaseCount[phase];
  }
  return work;
}
