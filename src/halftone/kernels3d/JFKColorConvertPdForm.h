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
//    block that triggered (the valid flag) and this colour and class flag
//    equal the key that block left: its reference pixel (TL in Normal, the
//    pixel in ExpandH2NxV2, the means in ReduceH). A hit looks nothing up.
//  - Every flat result leaves its reference as the key; one that does not
//    trigger, and every block that is not flat, clears the valid flag.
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
  [[gnu::always_inline]] void AfterFlat(const Lut& lut, jfk3d::Entry<N>& inks, const int32_t* colour, uint32_t flag,
                                        const jfk3d::Pixel& ref) {
    const uint32_t slot0 = inks.Ink(std::integral_constant<int, 0>());
    const uint32_t slot2 = inks.Ink(std::integral_constant<int, 2>());
    const bool trigger0 = slot0 != 0 && slot0 <= upper0_[flag];
    const bool trigger2 = slot2 != 0 && slot2 <= upper2_[flag];
    if (trigger0 || trigger2) {
      uint64_t packed = 0;
      for (int k = Dim::kComponents - 1; k >= 0; --k) packed = packed << 12 | static_cast<uint64_t>(colour[k]);
      if (!(valid_ && packed == key_ && flag == keyFlag_)) Relookup(lut, colour, flag);
      if (trigger0) inks.SetInk(0, cached0_);
      if (trigger2) inks.SetInk(2, cached2_);
    }
    valid_ = trigger0 || trigger2;
    key_ = ref.c;
    keyFlag_ = flag;
    // The base form's step (under-white clearing) comes last and changes
    // only the written bytes: the trigger, the cache and the key saw the
    // block before it.
    Base::AfterFlat(lut, inks, colour, flag, ref);
  }

  void AfterNonFlat() {
    Base::AfterNonFlat();
    valid_ = false;
  }

 private:
  // Out of line: a re-lookup is rare along uniform runs, and one copy per
  // ink count keeps the kernels small.
  template <class Lut>
  [[gnu::noinline]] void Relookup(const Lut& lut, const int32_t* colour, uint32_t flag) {
    constexpr int kEntries = Dim::kPdEntries;
    offset_ >>= Dim::kPdShift;
    int32_t p[Dim::kComponents];
    lut.Positions(colour, p);
    decltype(lut.At(0, 0)) e[kEntries];
    // Entries at d / E + 256 k / E: d = E o puts the first at o.
    lut.template Entries<kEntries>(p, flag, static_cast<uint32_t>(offset_ * kEntries), e);
    const auto mean = jfk3d::LookupMean<kEntries>(e, 0);  // state 0: no rounding term
    cached0_ = mean.Ink(std::integral_constant<int, 0>());
    cached2_ = mean.Ink(std::integral_constant<int, 2>());
  }

  uint32_t upper0_[2];
  uint32_t upper2_[2];
  int32_t offset_ = Dim::kPdOffset;
  bool valid_ = false;
  uint32_t cached0_ = 0, cached2_ = 0;
  uint64_t key_ = 0;
  uint32_t keyFlag_ = ~0u;
};

#endif
