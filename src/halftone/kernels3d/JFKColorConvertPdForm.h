// The pattern-dither form, over any form of either family (the plain one,
// the user table, under-white): on a flat result whose ink at LUT colour
// order 0 or 2 is non-zero and at most that order's upper value (of the LUT
// the class flag chose), the amount is replaced by a re-lookup of the same
// colour at a decaying offset instead of the block's random one, cached
// along runs of one colour.
//  - The offset starts at Dim::kPdOffset and is shifted right by
//    Dim::kPdShift before every re-lookup, which takes Dim::kPdEntries
//    entries at o + 256 k / kPdEntries from the element of the class flag
//    and averages them truncating (no rounding term); both cached amounts
//    (orders 0 and 2) are refreshed, whichever triggered.
//  - A triggering result hits the cache when the block before was a flat
//    block that triggered and this colour and class flag equal the key that
//    block left: its reference pixel (TL in Normal, the pixel in
//    ExpandH2NxV2, the means in ReduceH) and class flag. A hit looks nothing
//    up.
//  - A triggering flat result leaves its reference and class flag as the
//    key; one that does not trigger, and every block that is not flat,
//    leaves no key (a key no colour matches).
// The smoothing memory keeps the unreplaced amounts (AfterFlat works on a
// copy). All state lives for one call.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERTPDFORM_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERTPDFORM_H

#include <cstdint>
#include <type_traits>

#include "halftone/kernels3d/JFKColorConvertForm.h"

template <class Dim, class Base>
struct JFKColorConvertPdForm : Base {
  JFKColorConvertPdForm(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm,
                        int inkCount)
      : Base(lutPair, formBlock, interm, inkCount),
        upper0_{lutPair[0]->patternDitherUpper[0], lutPair[1]->patternDitherUpper[0]},
        upper2_{lutPair[0]->patternDitherUpper[2], lutPair[1]->patternDitherUpper[2]} {}

  template <int N, class Lut>
  [[gnu::always_inline]] void AfterFlat(const Lut& lut, jfk3d::Entry<N>& inks, uint64_t colour, uint32_t flag,
                                        const jfk3d::Pixel& ref) {
    // Orders 0 and 2 are bytes of the first chunk. A value v triggers when
    // 1 <= v <= upper, which is v - 1 < upper in unsigned arithmetic (v = 0
    // wraps to the largest value, which is below no upper value).
    const uint64_t low = inks.chunk[0];
    const uint32_t slot0 = static_cast<uint32_t>(low >> kShift0) & 0xFFu;
    const uint32_t slot2 = static_cast<uint32_t>(low >> kShift2) & 0xFFu;
    const uint64_t replace = (kMask0 & (0 - static_cast<uint64_t>(slot0 - 1u < upper0_[flag]))) |
                             (kMask2 & (0 - static_cast<uint64_t>(slot2 - 1u < upper2_[flag])));
    if (replace != 0) {
      const uint64_t look = colour | static_cast<uint64_t>(flag) << kFlagShift;
      if (look != key_) {
        offset_ >>= Dim::kPdShift;
        cached_ = Relookup(lut, look, flag, offset_);
      }
      inks.chunk[0] = (low & ~replace) | (cached_ & replace);
    }
    // A result that did not trigger leaves no key: the next one re-looks up.
    key_ = replace != 0 ? (ref.c | static_cast<uint64_t>(flag) << kFlagShift) : kNoKey;
    // The base form's step (under-white clearing) comes last and changes
    // only the written bytes: the trigger, the cache and the key saw the
    // block before it.
    Base::AfterFlat(lut, inks, colour, flag, ref);
  }

  void AfterNonFlat() {
    Base::AfterNonFlat();
    key_ = kNoKey;
  }

 private:
  static constexpr int kShift0 = 8 * JFKSortIndexLutResToRebuildLut(0);
  static constexpr int kShift2 = 8 * JFKSortIndexLutResToRebuildLut(2);
  static_assert(kShift0 < 32 && kShift2 < 32, "orders 0 and 2 lie in the first word");
  static constexpr uint64_t kMask0 = 0xFFull << kShift0;
  static constexpr uint64_t kMask2 = 0xFFull << kShift2;
  // The key: the reference's components (12 bits each) and the class flag
  // above them; kNoKey equals no key, so the next triggering result
  // re-looks up.
  static constexpr int kFlagShift = 12 * Dim::kComponents;
  static constexpr uint64_t kNoKey = ~0ull;

  // The re-lookup of the colour in `look` at offset o: the truncating means
  // of orders 0 and 2 over the dimension's entries, at their places in the
  // first chunk. Both orders lie in the first word of a node entry, so only
  // that word of each entry is read.
  template <class Lut>
  [[gnu::always_inline]] static uint64_t Relookup(const Lut& lut, uint64_t look, uint32_t flag, int32_t o) {
    constexpr int kEntries = Dim::kPdEntries;
    int32_t colour[Dim::kComponents];
    jfk3d::ForInks<Dim::kComponents>([&](auto k) __attribute__((always_inline)) {
      colour[k] = static_cast<int32_t>((look >> (12 * k)) & 0xFFu);
    });
    int32_t p[Dim::kComponents];
    lut.Positions(colour, p);
    uint32_t sum0 = 0, sum2 = 0;
    for (int k = 0; k < kEntries; ++k) {
      const uint32_t word = lut.FirstWord(flag, Lut::NodeIndex(p, o + k * (256 / kEntries)));
      sum0 += (word >> kShift0) & 0xFFu;
      sum2 += (word >> kShift2) & 0xFFu;
    }
    return static_cast<uint64_t>(sum0 / kEntries) << kShift0 | static_cast<uint64_t>(sum2 / kEntries) << kShift2;
  }

  uint32_t upper0_[2];
  uint32_t upper2_[2];
  int32_t offset_ = Dim::kPdOffset;
  uint64_t cached_ = 0;
  uint64_t key_ = kNoKey;
};

#endif
