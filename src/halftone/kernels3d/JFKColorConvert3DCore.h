// Pieces every three-input kernel is built from, written once: the random
// state and its bit fields, the block offset rule, the node index, the packed
// node entry with its byte-wise averages, the two-offset lookup, the
// smoothing memory, the flat test, the band reader and the plane lines.
// Included only by the geometry templates.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DCORE_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DCORE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

namespace jfk3d {

// ---- Random state -------------------------------------------------------
// One linear congruential step per block (per output column in ReduceH);
// every random choice of a block comes from the value it starts with.
inline uint32_t NextRand(uint32_t s) { return s * 69069u + 62003u; }
// Bits 25-31: the block offset, an even value 0 .. 254.
inline uint32_t RandOffset(uint32_t s) { return (s >> 24) & 0xFEu; }
// Bits 23-24: rounding term of the four-pixel means.
inline uint32_t RandMeanTerm(uint32_t s) { return (s >> 23) & 3u; }
// Bit 22: rounding bit of the two-offset lookup.
inline uint32_t RandLookupBit(uint32_t s) { return (s >> 22) & 1u; }
// Bit 20: rounding bit of the smoothing step.
inline uint32_t RandSmoothBit(uint32_t s) { return (s >> 20) & 1u; }

// ---- Block offset ---------------------------------------------------------
// A block whose column has the deciding bit clear draws a new offset from the
// random state and remembers it; a block with the bit set takes the
// remembered offset XOR 128, half a node step away. The deciding bit is bit 1
// of the absolute output column for two-column blocks, bit 0 of the output
// column for the one-column steps of ReduceH.
class BlockOffset {
 public:
  explicit BlockOffset(uint32_t seed) : remembered_(RandOffset(seed)) {}
  uint32_t Next(bool second, uint32_t s) {
    if (second) return remembered_ ^ 0x80u;
    remembered_ = RandOffset(s);
    return remembered_;
  }

 private:
  uint32_t remembered_;
};

// ---- Pixels ---------------------------------------------------------------
// A pixel's three components (0 .. 255) sit in 12-bit fields of one word, so
// that the means and the range tests work on all three at once: a sum of four
// pixels plus 3 stays below 4096, and a biased difference stays positive.
struct Pixel {
  uint64_t c;       // component k in bits 12k .. 12k + 11
  uint32_t intent;  // intent byte, carried unchanged

  int32_t C(int k) const { return static_cast<int32_t>((c >> (12 * k)) & 0xFFu); }
};

constexpr uint64_t kFieldOnes = 1ull | 1ull << 12 | 1ull << 24;

constexpr uint64_t PackColour(uint32_t c0, uint32_t c1, uint32_t c2) {
  return c0 | static_cast<uint64_t>(c1) << 12 | static_cast<uint64_t>(c2) << 24;
}

// Non-zero unless every component of a - b lies within -L_k .. L_k, with
// limits of at most 25. Per field v = 1024 + L + a - b (always 769 .. 1304,
// so no field borrows from the next): in range when v >= 1024 (bit 10) and
// v + 1023 - 2L < 2048 (bit 11 clear). Results are combined with OR, so a
// test of several differences stays free of branches.
template <uint32_t L0, uint32_t L1, uint32_t L2>
[[gnu::always_inline]] inline uint64_t OutOfRange(uint64_t a, uint64_t b) {
  constexpr uint64_t kBias = PackColour(1024 + L0, 1024 + L1, 1024 + L2);
  constexpr uint64_t kTop = PackColour(1023 - 2 * L0, 1023 - 2 * L1, 1023 - 2 * L2);
  const uint64_t v = a + kBias - b;
  const uint64_t w = v + kTop;
  return ((v & (0x400 * kFieldOnes)) ^ (0x400 * kFieldOnes)) | (w & (0x800 * kFieldOnes));
}

// Intent class 1 selects element 1 of the LUT pair; classes 0, 2, 3 element 0.
[[gnu::always_inline]] inline uint32_t ClassFlag(uint32_t intent) { return (intent & 3u) == 1u ? 1u : 0u; }

// Calls f(std::integral_constant<int, k>()) for k = 0 .. N - 1, so that every
// per-ink position is a constant and the loops over inks (and over the three
// components) unroll.
template <int N, class F>
[[gnu::always_inline]] inline void ForInks(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, K>()), ...);
  }
  (std::make_integer_sequence<int, N>());
}

// ---- Node entries -----------------------------------------------------------
// A node entry is ceil(N/4) little-endian words; ink k is byte k/4*4 + {0,2,1,3}[k%4]
// of the entry. The entry is held as 64-bit chunks so that one byte-wise
// average covers eight inks; each ink's result is the same as averaging it
// alone, whatever the packing.
template <int N>
struct Entry {
  static constexpr int kWords = JFKGetLutUnitSizeU32(N);
  static constexpr int kChunks = (kWords + 1) / 2;
  uint64_t chunk[kChunks];

  [[gnu::always_inline]] static Entry Load(const uint32_t* words) {
    Entry e;
    e.chunk[kChunks - 1] = 0;
    std::memcpy(e.chunk, words, sizeof(uint32_t) * kWords);
    return e;
  }
  uint32_t Ink(int k) const {
    const int b = JFKSortIndexLutResToRebuildLut(k);
    return static_cast<uint32_t>(chunk[b / 8] >> (8 * (b % 8))) & 0xFFu;
  }
  template <int K>
  [[gnu::always_inline]] uint32_t Ink(std::integral_constant<int, K>) const {
    constexpr int b = JFKSortIndexLutResToRebuildLut(K);
    return static_cast<uint32_t>(chunk[b / 8] >> (8 * (b % 8))) & 0xFFu;
  }
  void SetInk(int k, uint32_t v) {
    const int b = JFKSortIndexLutResToRebuildLut(k);
    const int shift = 8 * (b % 8);
    chunk[b / 8] = (chunk[b / 8] & ~(0xFFull << shift)) | (static_cast<uint64_t>(v & 0xFFu) << shift);
  }
};

// (a + b + r) >> 1 for every byte at once, r = 0 or 1 for all bytes:
// a + b = 2 (a & b) + (a ^ b), so the byte mean is (a & b) + ((a ^ b) >> 1)
// plus r where a ^ b is odd; no byte carries into the next.
[[gnu::always_inline]] inline uint64_t ByteMean(uint64_t a, uint64_t b, uint32_t r) {
  const uint64_t x = a ^ b;
  const uint64_t roundMask = 0x0101010101010101ull & (0 - static_cast<uint64_t>(r));
  return (a & b) + ((x >> 1) & 0x7F7F7F7F7F7F7F7Full) + (x & roundMask);
}

template <int N>
[[gnu::always_inline]] inline Entry<N> EntryMean(const Entry<N>& a, const Entry<N>& b, uint32_t r) {
  Entry<N> m;
  for (int i = 0; i < Entry<N>::kChunks; ++i) m.chunk[i] = ByteMean(a.chunk[i], b.chunk[i], r);
  return m;
}

// ---- LUT access -------------------------------------------------------------
// Grid positions come from element 0's position table for every pixel; the
// entries from the grid of the element the pixel's class selects.
template <int N>
class LutView {
 public:
  explicit LutView(JFKColorCvtLut* const* pair) : pos_(pair[0]->preTable), grid_{pair[0]->grid, pair[1]->grid} {}

  // Node index (c; o) = q0 << 12 | q1 << 6 | q2 with q = (P[c] + o) >> 8.
  // Positions lie in 0 .. 16128 and offsets in 0 .. 255, so q is 0 .. 63;
  // the mask only keeps a damaged table inside the grid.
  [[gnu::always_inline]] static uint32_t NodeIndex(int32_t p0, int32_t p1, int32_t p2, int32_t o) {
    const uint32_t q0 = static_cast<uint32_t>((p0 + o) >> 8) & 63u;
    const uint32_t q1 = static_cast<uint32_t>((p1 + o) >> 8) & 63u;
    const uint32_t q2 = static_cast<uint32_t>((p2 + o) >> 8) & 63u;
    return q0 << 12 | q1 << 6 | q2;
  }
  [[gnu::always_inline]] Entry<N> At(uint32_t element, uint32_t index) const {
    return Entry<N>::Load(grid_[element] + static_cast<size_t>(index) * Entry<N>::kWords);
  }
  // Per-pixel lookup with the block offset d.
  [[gnu::always_inline]] Entry<N> Pixel(const jfk3d::Pixel& px, uint32_t d) const {
    const int32_t o = static_cast<int32_t>(d);
    return At(ClassFlag(px.intent), NodeIndex(pos_[px.C(0)], pos_[px.C(1)], pos_[px.C(2)], o));
  }
  // Two-offset lookup of colour m with class flag f: entries at d/2 and
  // d/2 + 128, one in each half of the node step, averaged with bit 22.
  [[gnu::always_inline]] void TwoOffset(const int32_t m[3], uint32_t f, uint32_t d, Entry<N>& e1, Entry<N>& e2) const {
    const int32_t o1 = static_cast<int32_t>(d >> 1);
    const int32_t p0 = pos_[m[0]], p1 = pos_[m[1]], p2 = pos_[m[2]];
    e1 = At(f, NodeIndex(p0, p1, p2, o1));
    e2 = At(f, NodeIndex(p0, p1, p2, o1 + 128));
  }

 private:
  const int32_t* pos_;
  const uint32_t* grid_[2];
};

// ---- Smoothing memory ---------------------------------------------------------
// A flat result is averaged (bit 20) with the previous flat result when the
// reference pixel lies within 8, 8, 20 of the previous reference pixel and has
// the same class flag; the memory then holds the result and the reference.
template <int N>
class Smoothing {
 public:
  void Invalidate() { valid_ = false; }
  [[gnu::always_inline]] Entry<N> Apply(const Entry<N>& fresh, uint64_t ref, uint32_t flag, uint32_t s) {
    // Whether to smooth depends on noise in the image, so it is a select,
    // not a branch.
    const bool near = (static_cast<uint64_t>(!valid_) | (flag ^ flag_) | OutOfRange<8, 8, 20>(ref, ref_)) == 0;
    const Entry<N> mean = EntryMean(last_, fresh, RandSmoothBit(s));
    const uint64_t keep = 0 - static_cast<uint64_t>(near);
    for (int i = 0; i < Entry<N>::kChunks; ++i)
      last_.chunk[i] = fresh.chunk[i] ^ ((mean.chunk[i] ^ fresh.chunk[i]) & keep);
    ref_ = ref;
    flag_ = flag;
    valid_ = true;
    return last_;
  }

 private:
  bool valid_ = false;
  uint32_t flag_ = 0;
  uint64_t ref_ = 0;
  Entry<N> last_{};
};

// ---- Flat test ------------------------------------------------------------------
// Two-column block: TL - BR, TR - TL and TR - BL within -25 .. 25 on every
// component (BL - BR is not tested) and the four class flags equal.
[[gnu::always_inline]] inline bool FlatQuad(const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br) {
  const uint32_t f = ClassFlag(tl.intent);
  const uint64_t classes = (f ^ ClassFlag(tr.intent)) | (f ^ ClassFlag(bl.intent)) | (f ^ ClassFlag(br.intent));
  return (classes | OutOfRange<25, 25, 25>(tl.c, br.c) | OutOfRange<25, 25, 25>(tr.c, tl.c) |
          OutOfRange<25, 25, 25>(tr.c, bl.c)) == 0;
}
// One-column block: TL - BL within -25 .. 25 and the two class flags equal.
[[gnu::always_inline]] inline bool FlatPair(const Pixel& tl, const Pixel& bl) {
  return ((ClassFlag(tl.intent) ^ ClassFlag(bl.intent)) | OutOfRange<25, 25, 25>(tl.c, bl.c)) == 0;
}

// ---- Lookups through a form ------------------------------------------------------
// Four-pixel means, with the rounding term t = bits 23-24 of the state.
[[gnu::always_inline]] inline void Means(const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br, uint32_t s,
                                         int32_t m[3]) {
  const uint64_t sum = tl.c + tr.c + bl.c + br.c + RandMeanTerm(s) * kFieldOnes;
  ForInks<3>([&](auto k) __attribute__((always_inline)) { m[k] = static_cast<int32_t>((sum >> (12 * k + 2)) & 0xFF); });
}

// Two-offset lookup of a colour with class flag f, each entry through the
// form's transform, averaged with bit 22 of the state.
template <int N, class Form>
[[gnu::always_inline]] inline Entry<N> FlatLookup(const LutView<N>& lut, Form& form, const int32_t colour[3],
                                                  uint32_t f, uint32_t d, uint32_t s) {
  Entry<N> e1, e2;
  lut.TwoOffset(colour, f, d, e1, e2);
  const int32_t largest = std::max({colour[0], colour[1], colour[2]});
  form.Transform(e1, f, largest);
  form.Transform(e2, f, largest);
  return EntryMean(e1, e2, RandLookupBit(s));
}

// Entry of one pixel of a block that is not flat: the form's own, or the
// per-pixel lookup with the block offset through the form's transform.
template <int N, class Form>
[[gnu::always_inline]] inline Entry<N> PixelLookup(const LutView<N>& lut, Form& form, const Pixel& px, uint32_t d) {
  Entry<N> e;
  if (!form.OwnEntry(px, e)) {
    e = lut.Pixel(px, d);
    form.Transform(e, ClassFlag(px.intent), std::max({px.C(0), px.C(1), px.C(2)}));
  }
  return e;
}

// ---- Input band -----------------------------------------------------------------
// Reads pixels by index from the six component pointers and two intent
// pointers without moving them; a 16-bit sample is read by its high byte.
// Without an intent step every pixel of a line has the intent byte the
// line's pointer shows, read once (SteppedIntent false).
template <bool SteppedIntent>
class Band {
 public:
  Band(const uint8_t* const* comps, const uint8_t* const* intent, int32_t pixelOffset, int32_t bytesPerSample,
       int32_t intentStep)
      : stride_(static_cast<int64_t>(pixelOffset) * bytesPerSample),
        intentStep_(intentStep),
        intent_{intent[0], intent[1]},
        fixedIntent_{SteppedIntent ? 0u : intent[0][0], SteppedIntent ? 0u : intent[1][0]} {
    // Pointing at the high byte of the first sample makes 8- and 16-bit
    // samples one read.
    for (int i = 0; i < 6; ++i) comp_[i] = comps[i] + (bytesPerSample - 1);
  }
  [[gnu::always_inline]] Pixel Read(int line, int64_t i) const {
    const int64_t at = i * stride_;
    const uint8_t* const* c = comp_ + 3 * line;
    return Pixel{PackColour(c[0][at], c[1][at], c[2][at]),
                 SteppedIntent ? intent_[line][i * intentStep_] : fixedIntent_[line]};
  }

 private:
  int64_t stride_;
  int64_t intentStep_;
  const uint8_t* comp_[6];
  const uint8_t* intent_[2];
  uint32_t fixedIntent_[2];
};

// Calls run(band) with the band reader that suits the intent step.
template <class Run>
[[gnu::always_inline]] inline void WithBand(const uint8_t* const* comps, const uint8_t* const* intent,
                                            int32_t pixelOffset, int32_t bytesPerSample, int32_t intentStep,
                                            Run&& run) {
  if (intentStep != 0) {
    run(Band<true>(comps, intent, pixelOffset, bytesPerSample, intentStep));
  } else {
    run(Band<false>(comps, intent, pixelOffset, bytesPerSample, intentStep));
  }
}

// ---- Output lines ---------------------------------------------------------------
// The plane lines of the N inks for lines 0 and 1 (Lines = 2) or line 0 only
// (Lines = 1), and the intent lines.
template <int N, int Lines>
struct Planes {
  uint8_t* ink[Lines][N];
  uint8_t* intent[Lines];

  explicit Planes(JFKIntermediateData* interm) {
    for (int k = 0; k < N; ++k) {
      for (int l = 0; l < Lines; ++l) ink[l][k] = JFKGetInkQuantityBuf(interm, k, static_cast<uint32_t>(l));
    }
    for (int l = 0; l < Lines; ++l) intent[l] = JFKGetIntentBuf(interm, static_cast<uint32_t>(l));
  }
  bool HasIntent() const {
    for (int l = 0; l < Lines; ++l) {
      if (!intent[l]) return false;
    }
    return true;
  }
};

}  // namespace jfk3d

#endif
