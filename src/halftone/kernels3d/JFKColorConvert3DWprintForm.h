// The white-print form. Every fetched LUT entry passes the white-print step
// before it is averaged, smoothed or written:
//  1. decode each ink to its linear amount (decode table of the element
//     that served the lookup);
//  2. with the derivation set (flag bit 0), replace the W ink's amount:
//     S = sum of min(amount x weight, cap) over the inks (W adds 0), base =
//     U - S while S < U - L, else L; x = base x gain; w = the upper clamp
//     when x exceeds it, else max(x, lower clamp); amount = (w + 2048) >> 12;
//  3. with the reduction set (flag bit 1) and the largest component M of
//     the colour at or below T: q = (255 M + T / 2) / T (factors 0 for T
//     0), every ink scaled by curve entry q (the W curve for W, the ink
//     curve for the others), (amount x factor + 2048) >> 12;
//  4. encode every amount (encode table of the same element), held at
//     65535, which is where the table ends.
// With neither flag the entry passes unchanged. The planes are then written
// by the output mode: 0 only W (every other plane 0), 1 every plane but W
// (W 0), 2 every plane.
//
// Products and sums are taken in 64 bits; the block's ranges (set at the
// value interface, checked at job start) keep them far from overflow.
//
// The step's result depends only on the raw entry, the LUT pair element
// and the reduction curve entry (or none), and neighbouring lookups mostly
// fetch the same few nodes; so each call keeps a small memo of stepped
// entries by that key.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DWPRINTFORM_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DWPRINTFORM_H

#include <algorithm>
#include <cstdint>

#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/kernels3d/JFKColorConvertForm.h"

struct JFKColorConvert3DWprintForm : JFKColorConvert3DPlainForm {
  JFKColorConvert3DWprintForm(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm,
                              int inkCount)
      : JFKColorConvert3DPlainForm(lutPair, nullptr, interm, inkCount),
        p_(*static_cast<const JFKWPrintParam*>(formBlock)),
        lut_{lutPair[0], lutPair[1]},
        w_(p_.wInkIndex) {
    // The byte of every entry chunk that each mode keeps: mode 0 the W
    // ink's alone, mode 1 every byte but it, mode 2 all.
    const int b = JFKSortIndexLutResToRebuildLut(w_);
    for (int i = 0; i < kMaxChunks; ++i) {
      const uint64_t wByte = i == b / 8 ? 0xFFull << (8 * (b % 8)) : 0;
      keep_[i] = p_.outputMode == 0 ? wByte : p_.outputMode == 1 ? ~wByte : ~0ull;
    }
    // The curve entry of every largest component M: q = (255 M + T / 2) / T
    // at or below T (0 for T = 0, whose factors are 0), none above.
    const bool reduce = (p_.flags & 2u) != 0;
    const int32_t t = static_cast<int32_t>(p_.maxValue);
    zeroFactors_ = t == 0;
    for (int32_t m = 0; m < 256; ++m) {
      curveEntry_[m] = static_cast<uint16_t>(!reduce || m > t ? kUnreduced : t == 0 ? 0 : (m * 255 + (t >> 1)) / t);
    }
    for (Memo& slot : memo_) slot.tag = ~0u;
  }

  template <int N>
  [[gnu::always_inline]] void Transform(jfk3d::Entry<N>& entry, uint32_t element, int32_t largest) {
    if (p_.flags == 0) return;
    constexpr int kChunks = jfk3d::Entry<N>::kChunks;
    const uint32_t q = curveEntry_[largest & 255];
    const uint32_t tag = element << 9 | q;
    uint64_t h = entry.chunk[0] ^ tag;
    if constexpr (kChunks > 1) h ^= entry.chunk[1] * 0xC2B2AE3D27D4EB4Full;
    Memo& slot = memo_[(h * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits)];
    bool same = slot.tag == tag;
    for (int i = 0; i < kChunks; ++i) same = same && slot.key[i] == entry.chunk[i];
    if (same) {
      for (int i = 0; i < kChunks; ++i) entry.chunk[i] = slot.value[i];
      return;
    }
    uint64_t key[kChunks];
    for (int i = 0; i < kChunks; ++i) key[i] = entry.chunk[i];
    Step<N>(entry, element, q);
    slot.tag = tag;
    for (int i = 0; i < kChunks; ++i) {
      slot.key[i] = key[i];
      slot.value[i] = entry.chunk[i];
    }
  }

  template <int N>
  [[gnu::always_inline]] void Write(uint8_t* const* line, int64_t x, const jfk3d::Entry<N>& left,
                                    const jfk3d::Entry<N>& right) const {
    JFKColorConvert3DPlainForm::Write<N>(line, x, Kept(left), Kept(right));
  }
  template <int N>
  [[gnu::always_inline]] void WriteColumn(uint8_t* const* line, int64_t o, const jfk3d::Entry<N>& inks) const {
    JFKColorConvert3DPlainForm::WriteColumn<N>(line, o, Kept(inks));
  }

 private:
  // The step itself, out of line: it runs only when the memo misses, and
  // one copy per ink count keeps the kernels small.
  template <int N>
  [[gnu::noinline]] void Step(jfk3d::Entry<N>& entry, uint32_t element, uint32_t q) const {
    const JFKColorCvtLut* lut = lut_[element];
    uint64_t a[N];
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) { a[k] = lut->decTable[entry.Ink(k)]; });
    if ((p_.flags & 1u) != 0) a[w_] = Derived<N>(a);
    if (q != kUnreduced) Reduce<N>(a, q);
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) {
      entry.SetInk(k, JFKEncodeDoubleGamma(lut->encTable, static_cast<uint32_t>(std::min<uint64_t>(a[k], 65535))));
    });
  }

  static constexpr int kMaxChunks = jfk3d::Entry<12>::kChunks;
  static constexpr uint32_t kUnreduced = 256;
  static constexpr int kMemoBits = 4;

  struct Memo {
    uint32_t tag;  // element << 9 | curve entry; all bits set: empty
    uint64_t key[kMaxChunks];
    uint64_t value[kMaxChunks];
  };

  template <int N>
  [[gnu::always_inline]] uint64_t Derived(const uint64_t* a) const {
    uint64_t sum = 0;
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) {
      sum += std::min<uint64_t>(a[k] * p_.weight[k], p_.cap[k]);
    });
    const uint64_t upper = p_.upper, lower = p_.lower;
    const uint64_t base = sum < upper - lower ? upper - sum : lower;
    const uint64_t x = base * p_.multiplier;
    const uint64_t w = x > p_.upperScaled ? uint64_t{p_.upperScaled} : std::max<uint64_t>(x, p_.lowerScaled);
    return (w + 2048) >> 12;
  }

  template <int N>
  [[gnu::always_inline]] void Reduce(uint64_t* a, uint32_t q) const {
    const uint64_t inkFactor = zeroFactors_ ? 0 : p_.curve[0][q];
    const uint64_t wFactor = zeroFactors_ ? 0 : p_.curve[1][q];
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) {
      a[k] = (a[k] * (k == w_ ? wFactor : inkFactor) + 2048) >> 12;
    });
  }

  template <int N>
  [[gnu::always_inline]] jfk3d::Entry<N> Kept(const jfk3d::Entry<N>& e) const {
    jfk3d::Entry<N> out;
    for (int i = 0; i < jfk3d::Entry<N>::kChunks; ++i) out.chunk[i] = e.chunk[i] & keep_[i];
    return out;
  }

  // A copy: the planes are written through byte pointers, which may alias
  // anything the block's memory holds, so the copy keeps the words in
  // registers across the writes.
  const JFKWPrintParam p_;
  const JFKColorCvtLut* lut_[2];
  bool zeroFactors_;
  uint16_t curveEntry_[256];
  Memo memo_[1 << kMemoBits];
  int w_;
  uint64_t keep_[kMaxChunks];
};

#endif
