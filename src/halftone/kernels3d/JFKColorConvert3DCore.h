// Pieces every colour-conversion kernel is built from, written once for the
// three- and the four-input families: the random state and its bit fields,
// the block offset rule, the packed pixel, the node index, the packed node
// entry with its byte-wise means, the lookups, the smoothing memory, the
// flat test, the band reader and the plane lines. What differs between the
// families is a dimension policy, Dim3 or Dim4: components, node bits, the
// entries a detailed pixel and a flat colour are looked up with, the
// smoothing window and the user-table component. Included only by the
// geometry templates and the forms.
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
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"

namespace jfk3d {

// ---- Random state -------------------------------------------------------
// One linear congruential step per block (per output column in ReduceH);
// every random choice of a block comes from the value it starts with.
inline uint32_t NextRand(uint32_t s) { return s * 69069u + 62003u; }
// Bits 25-31: the block offset, an even value 0 .. 254.
inline uint32_t RandOffset(uint32_t s) { return (s >> 24) & 0xFEu; }
// Bits 23-24: rounding term of the four-pixel means.
inline uint32_t RandMeanTerm(uint32_t s) { return (s >> 23) & 3u; }
// Bit 22: rounding bit of a two-entry lookup.
inline uint32_t RandLookupBit(uint32_t s) { return (s >> 22) & 1u; }
// Bits 21-22: rounding term of a four-entry lookup.
inline uint32_t RandQuadTerm(uint32_t s) { return (s >> 21) & 3u; }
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
// A pixel's K components (0 .. 255) sit in 12-bit fields of one word, so
// that the means and the range tests work on all of them at once: a sum of
// four pixels plus 3 stays below 4096, and a biased difference stays
// positive. Four fields fit as well as three.
struct Pixel {
  uint64_t c;       // component k in bits 12k .. 12k + 11
  uint32_t intent;  // intent byte, carried unchanged

  int32_t C(int k) const { return static_cast<int32_t>((c >> (12 * k)) & 0xFFu); }
};

template <class... V>
constexpr uint64_t PackColour(V... v) {
  uint64_t packed = 0;
  int k = 0;
  ((packed |= static_cast<uint64_t>(v) << (12 * k++)), ...);
  return packed;
}

// A one in every field of K components.
template <int K>
constexpr uint64_t kFieldOnes = K == 3 ? PackColour(1, 1, 1) : PackColour(1, 1, 1, 1);

// Non-zero unless every component k of a - b lies within -L_k .. L_k, with
// limits of at most 25. Per field v = 1024 + L + a - b (always 769 .. 1304,
// so no field borrows from the next): in range when v >= 1024 (bit 10) and
// v + 1023 - 2L < 2048 (bit 11 clear). Results are combined with OR, so a
// test of several differences stays free of branches.
template <uint32_t... L>
[[gnu::always_inline]] inline uint64_t OutOfRange(uint64_t a, uint64_t b) {
  constexpr uint64_t kOnes = kFieldOnes<sizeof...(L)>;
  constexpr uint64_t kBias = PackColour((1024 + L)...);
  constexpr uint64_t kTop = PackColour((1023 - 2 * L)...);
  const uint64_t v = a + kBias - b;
  const uint64_t w = v + kTop;
  return ((v & (0x400 * kOnes)) ^ (0x400 * kOnes)) | (w & (0x800 * kOnes));
}

// Intent class 1 selects element 1 of the LUT pair; classes 0, 2, 3 element 0.
[[gnu::always_inline]] inline uint32_t ClassFlag(uint32_t intent) { return (intent & 3u) == 1u ? 1u : 0u; }

// Calls f(std::integral_constant<int, k>()) for k = 0 .. N - 1, so that every
// per-ink position is a constant and the loops over inks (and over the
// components) unroll.
template <int N, class F>
[[gnu::always_inline]] inline void ForInks(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, K>()), ...);
  }
  (std::make_integer_sequence<int, N>());
}

// ---- Dimension policies ------------------------------------------------------
// A lookup of E entries (1, 2 or 4) at offset d takes the entries at
// d / E + k * 256 / E, k = 0 .. E - 1, and averages them per ink with the
// rounding term of E entries (none, bit 22, bits 21-22).
struct Dim3 {
  static constexpr int kComponents = 3;
  static constexpr int kNodeBits = 6;        // 64 nodes per axis
  static constexpr int kPixelEntries = 1;    // a detailed pixel: the entry at d
  static constexpr int kFlatEntries = 2;     // a flat colour: d/2 and d/2 + 128
  static constexpr int kUserComponent = 2;   // the component naming a user-table entry
  // Pattern dither: the re-lookup offset starts at 192 and is shifted right
  // by 1 before each re-lookup of 2 entries at o + 128 k.
  static constexpr int32_t kPdOffset = 192;
  static constexpr int kPdShift = 1;
  static constexpr int kPdEntries = 2;
  static constexpr bool IsInkCount(int n) { return JFKColorConvert3DIsInkCount(n); }
  [[gnu::always_inline]] static uint64_t OutOfFlatRange(uint64_t a, uint64_t b) { return OutOfRange<25, 25, 25>(a, b); }
  [[gnu::always_inline]] static uint64_t OutOfSmoothRange(uint64_t a, uint64_t b) { return OutOfRange<8, 8, 20>(a, b); }
};

struct Dim4 {
  static constexpr int kComponents = 4;
  static constexpr int kNodeBits = 5;        // 32 nodes per axis
  static constexpr int kPixelEntries = 2;    // a detailed pixel: d/2 and d/2 + 128
  static constexpr int kFlatEntries = 4;     // a flat colour: d/4 + 64 q
  static constexpr int kUserComponent = 3;
  // Pattern dither: offset from 64, shifted right by 2, 4 entries at o + 64 k.
  static constexpr int32_t kPdOffset = 64;
  static constexpr int kPdShift = 2;
  static constexpr int kPdEntries = 4;
  static constexpr bool IsInkCount(int n) { return JFKColorConvert4DIsInkCount(n); }
  [[gnu::always_inline]] static uint64_t OutOfFlatRange(uint64_t a, uint64_t b) {
    return OutOfRange<25, 25, 25, 25>(a, b);
  }
  [[gnu::always_inline]] static uint64_t OutOfSmoothRange(uint64_t a, uint64_t b) {
    return OutOfRange<8, 8, 20, 8>(a, b);
  }
};

// ---- Node entries -----------------------------------------------------------
// A node entry is ceil(N/4) little-endian words; ink k is byte k/4*4 + {0,2,1,3}[k%4]
// of the entry. The entry is held as 64-bit chunks so that one byte-wise
// mean covers eight inks; each ink's result is the same as averaging it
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

// (a + b + c + e + r) >> 2 for every byte at once, r = 0 .. 3: the even and
// the odd bytes are summed in 16-bit lanes (at most 1023, no carry into the
// next lane). Two nested byte means are not this: they round twice.
[[gnu::always_inline]] inline uint64_t ByteMean4(uint64_t a, uint64_t b, uint64_t c, uint64_t e, uint32_t r) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  const uint64_t round = static_cast<uint64_t>(r) * 0x0001000100010001ull;
  const uint64_t even = (a & kLow) + (b & kLow) + (c & kLow) + (e & kLow) + round;
  const uint64_t odd = ((a >> 8) & kLow) + ((b >> 8) & kLow) + ((c >> 8) & kLow) + ((e >> 8) & kLow) + round;
  return ((even >> 2) & kLow) | (((odd >> 2) & kLow) << 8);
}

template <int N>
[[gnu::always_inline]] inline Entry<N> EntryMean(const Entry<N>& a, const Entry<N>& b, uint32_t r) {
  Entry<N> m;
  for (int i = 0; i < Entry<N>::kChunks; ++i) m.chunk[i] = ByteMean(a.chunk[i], b.chunk[i], r);
  return m;
}

// The mean of the E entries of one lookup, with that lookup's rounding term
// from the random state s.
template <int E, int N>
[[gnu::always_inline]] inline Entry<N> LookupMean(const Entry<N> (&e)[E], uint32_t s) {
  static_assert(E == 1 || E == 2 || E == 4);
  if constexpr (E == 1) {
    return e[0];
  } else if constexpr (E == 2) {
    return EntryMean(e[0], e[1], RandLookupBit(s));
  } else {
    Entry<N> m;
    const uint32_t r = RandQuadTerm(s);
    for (int i = 0; i < Entry<N>::kChunks; ++i) m.chunk[i] = ByteMean4(e[0].chunk[i], e[1].chunk[i], e[2].chunk[i], e[3].chunk[i], r);
    return m;
  }
}

// ---- LUT access -------------------------------------------------------------
// Grid positions come from element 0's position table for every pixel; the
// entries from the grid of the element the pixel's class selects.
template <class Dim, int N>
class LutView {
 public:
  static constexpr int K = Dim::kComponents;

  explicit LutView(JFKColorCvtLut* const* pair) : pos_(pair[0]->preTable), grid_{pair[0]->grid, pair[1]->grid} {}

  // Grid positions (in 1/256 node steps) of a colour.
  [[gnu::always_inline]] void Positions(const int32_t colour[K], int32_t p[K]) const {
    ForInks<K>([&](auto k) __attribute__((always_inline)) { p[k] = pos_[colour[k]]; });
  }
  // Node index (p; o): q_k = (p_k + o) >> 8, component 0 the most
  // significant. Positions lie within the grid and offsets in 0 .. 255; the
  // mask only keeps a damaged table inside the grid.
  [[gnu::always_inline]] static uint32_t NodeIndex(const int32_t p[K], int32_t o) {
    constexpr uint32_t kMask = (1u << Dim::kNodeBits) - 1;
    uint32_t index = 0;
    ForInks<K>([&](auto k) __attribute__((always_inline)) {
      index = index << Dim::kNodeBits | (static_cast<uint32_t>((p[k] + o) >> 8) & kMask);
    });
    return index;
  }
  // The first word of the entry at index (inks 0 .. 3).
  [[gnu::always_inline]] uint32_t FirstWord(uint32_t element, uint32_t index) const {
    return grid_[element][static_cast<size_t>(index) * Entry<N>::kWords];
  }
  [[gnu::always_inline]] Entry<N> At(uint32_t element, uint32_t index) const {
    return Entry<N>::Load(grid_[element] + static_cast<size_t>(index) * Entry<N>::kWords);
  }
  // The E entries of a lookup at offset d: d / E + k * 256 / E.
  template <int E>
  [[gnu::always_inline]] void Entries(const int32_t p[K], uint32_t element, uint32_t d, Entry<N> (&e)[E]) const {
    const int32_t base = static_cast<int32_t>(d / E);
    for (int k = 0; k < E; ++k) e[k] = At(element, NodeIndex(p, base + k * (256 / E)));
  }

 private:
  const int32_t* pos_;
  const uint32_t* grid_[2];
};

// ---- Smoothing memory ---------------------------------------------------------
// A flat result is averaged (bit 20) with the previous flat result when the
// reference pixel lies within the dimension's window of the previous
// reference pixel and has the same class flag; the memory then holds the
// result and the reference.
template <class Dim, int N>
class Smoothing {
 public:
  void Invalidate() { valid_ = false; }
  [[gnu::always_inline]] Entry<N> Apply(const Entry<N>& fresh, uint64_t ref, uint32_t flag, uint32_t s) {
    // Whether to smooth depends on noise in the image, so it is a select,
    // not a branch.
    const bool near = (static_cast<uint64_t>(!valid_) | (flag ^ flag_) | Dim::OutOfSmoothRange(ref, ref_)) == 0;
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
template <class Dim>
[[gnu::always_inline]] inline bool FlatQuad(const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br) {
  const uint32_t f = ClassFlag(tl.intent);
  const uint64_t classes = (f ^ ClassFlag(tr.intent)) | (f ^ ClassFlag(bl.intent)) | (f ^ ClassFlag(br.intent));
  return (classes | Dim::OutOfFlatRange(tl.c, br.c) | Dim::OutOfFlatRange(tr.c, tl.c) |
          Dim::OutOfFlatRange(tr.c, bl.c)) == 0;
}
// One-column block: TL - BL within -25 .. 25 and the two class flags equal.
template <class Dim>
[[gnu::always_inline]] inline bool FlatPair(const Pixel& tl, const Pixel& bl) {
  return ((ClassFlag(tl.intent) ^ ClassFlag(bl.intent)) | Dim::OutOfFlatRange(tl.c, bl.c)) == 0;
}

// ---- Lookups through a form ------------------------------------------------------
// Four-pixel means, with the rounding term t = bits 23-24 of the state; the
// means also come back packed as a pixel's components.
template <class Dim>
[[gnu::always_inline]] inline uint64_t Means(const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br,
                                             uint32_t s, int32_t m[Dim::kComponents]) {
  constexpr uint64_t kOnes = kFieldOnes<Dim::kComponents>;
  const uint64_t sum = tl.c + tr.c + bl.c + br.c + RandMeanTerm(s) * kOnes;
  ForInks<Dim::kComponents>(
      [&](auto k) __attribute__((always_inline)) { m[k] = static_cast<int32_t>((sum >> (12 * k + 2)) & 0xFF); });
  return (sum >> 2) & (0xFF * kOnes);
}

template <int K>
[[gnu::always_inline]] inline int32_t Largest(const int32_t colour[K]) {
  int32_t largest = colour[0];
  for (int k = 1; k < K; ++k) largest = std::max(largest, colour[k]);
  return largest;
}

// A lookup of E entries of a colour with class flag f at offset d, each
// entry through the form's transform, averaged with the rounding term of E.
template <int E, class Dim, int N, class Form>
[[gnu::always_inline]] inline Entry<N> Lookup(const LutView<Dim, N>& lut, Form& form, const int32_t* colour, uint32_t f,
                                              uint32_t d, uint32_t s) {
  int32_t p[Dim::kComponents];
  lut.Positions(colour, p);
  Entry<N> e[E];
  lut.template Entries<E>(p, f, d, e);
  const int32_t largest = Largest<Dim::kComponents>(colour);
  for (Entry<N>& x : e) form.Transform(x, f, largest);
  return LookupMean<E>(e, s);
}

// The lookup of a flat colour (block means, or an expanded pixel).
template <class Dim, int N, class Form>
[[gnu::always_inline]] inline Entry<N> FlatLookup(const LutView<Dim, N>& lut, Form& form, const int32_t* colour,
                                                  uint32_t f, uint32_t d, uint32_t s) {
  return Lookup<Dim::kFlatEntries>(lut, form, colour, f, d, s);
}

// Entry of one pixel of a block that is not flat: the form's own, or the
// detailed-pixel lookup with the block offset.
template <class Dim, int N, class Form>
[[gnu::always_inline]] inline Entry<N> PixelLookup(const LutView<Dim, N>& lut, Form& form, const Pixel& px, uint32_t d,
                                                   uint32_t s) {
  Entry<N> e;
  if (!form.OwnEntry(px, e)) {
    int32_t colour[Dim::kComponents];
    ForInks<Dim::kComponents>([&](auto k) __attribute__((always_inline)) { colour[k] = px.C(k); });
    e = Lookup<Dim::kPixelEntries>(lut, form, colour, ClassFlag(px.intent), d, s);
  }
  return e;
}

// ---- Input band -----------------------------------------------------------------
// Reads pixels by index from the 2K component pointers and two intent
// pointers without moving them; a 16-bit sample is read by its high byte.
// Without an intent step every pixel of a line has the intent byte the
// line's pointer shows, read once (SteppedIntent false).
template <int K, bool SteppedIntent>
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
    for (int i = 0; i < 2 * K; ++i) comp_[i] = comps[i] + (bytesPerSample - 1);
  }
  [[gnu::always_inline]] Pixel Read(int line, int64_t i) const {
    const int64_t at = i * stride_;
    const uint8_t* const* c = comp_ + K * line;
    uint64_t packed = 0;
    ForInks<K>([&](auto k) __attribute__((always_inline)) { packed |= static_cast<uint64_t>(c[k][at]) << (12 * k); });
    return Pixel{packed, SteppedIntent ? intent_[line][i * intentStep_] : fixedIntent_[line]};
  }

 private:
  int64_t stride_;
  int64_t intentStep_;
  const uint8_t* comp_[2 * K];
  const uint8_t* intent_[2];
  uint32_t fixedIntent_[2];
};

// Calls run(band) with the band reader that suits the intent step.
template <int K, class Run>
[[gnu::always_inline]] inline void WithBand(const uint8_t* const* comps, const uint8_t* const* intent,
                                            int32_t pixelOffset, int32_t bytesPerSample, int32_t intentStep,
                                            Run&& run) {
  if (intentStep != 0) {
    run(Band<K, true>(comps, intent, pixelOffset, bytesPerSample, intentStep));
  } else {
    run(Band<K, false>(comps, intent, pixelOffset, bytesPerSample, intentStep));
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
