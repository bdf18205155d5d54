// The forms of the colour-conversion kernels: one template over the
// dimension policy and the form bits (kJFKCvtForm*), and the points at which
// a form changes what the geometry templates do. A geometry asks its form:
//  - the constructor (lutPair, formBlock, interm, N): made once per call,
//    after the writing area is set;
//  - MayBeFlat: whether a block whose intent bytes OR to `intents` may be
//    converted as a flat block (user-table pixels never are);
//  - OwnEntry: whether the form supplies a pixel's entry itself instead of
//    the LUT (user-table pixels, entry [component Dim::kUserComponent]);
//  - Transform: a step every fetched LUT entry passes before it is averaged
//    or written, given the LUT pair element and the largest component of
//    the colour it was fetched for;
//  - AfterFlat: a step on a flat result after smoothing (the smoothing
//    memory keeps what came before it), given the LUT view, the colour the
//    result was looked up with (block means, or the expanded pixel; packed
//    as a pixel's components) and its class flag, and the reference pixel: TL in Normal, the pixel in
//    ExpandH2NxV2, the packed means with TL's intent byte in ReduceH;
//  - AfterDetailed: a step on the four pixel entries of a block that is not
//    flat (TL, TR, BL, BR; a one-column block repeats TL and BL), given the
//    four pixels, before they are written;
//  - AfterNonFlat: the notice that a block was not flat;
//  - Write / WriteColumn: how the inks reach the N plane lines of one line.
// Every hook is inline, so a form that does nothing at a point carries no
// trace of it.
//
// Built here: the plain form, the user-table form and the under-white form,
// alone or together. Under-white clears one ink, the one at the
// intermediate data's clear position, of every pixel whose components are
// all 0 and whose intent byte has neither 0x04 nor 0x10: per pixel in a
// block that is not flat, by the flat colour and the reference's intent
// byte in a flat one. A clear position outside 0 .. N - 1 switches it off.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERTFORM_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERTFORM_H

#include <cstdint>
#include <cstring>

#include "halftone/kernels3d/JFKColorConvert3DCore.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

template <class Dim, uint32_t Bits>
struct JFKColorConvertForm {
  static_assert((Bits & ~(kJFKCvtFormUser | kJFKCvtFormUnderWhite)) == 0, "a form these hooks do not build");
  static constexpr bool kUser = (Bits & kJFKCvtFormUser) != 0;
  static constexpr bool kUnderWhite = (Bits & kJFKCvtFormUnderWhite) != 0;
  // Intent bits that keep a blank pixel's under-white ink.
  static constexpr uint32_t kKeepWhite = 0x14;
  static constexpr uint32_t kUserMark = 0x04;

  JFKColorConvertForm(JFKColorCvtLut* const* /*lutPair*/, const void* formBlock, JFKIntermediateData* interm,
                      int inkCount)
      : userTable_(static_cast<const uint32_t*>(formBlock)) {
    if constexpr (kUnderWhite) {
      const int32_t at = JFKGetIntermClearPos(interm);
      if (at >= 0 && at < inkCount) {
        const int b = JFKSortIndexLutResToRebuildLut(at);
        clearChunk_ = b / 8;
        clearMask_ = 0xFFull << (8 * (b % 8));
      }
    }
  }

  bool MayBeFlat(uint32_t intents) const { return !kUser || (intents & kUserMark) == 0; }

  template <int N>
  [[gnu::always_inline]] bool OwnEntry(const jfk3d::Pixel& px, jfk3d::Entry<N>& entry) const {
    if constexpr (kUser) {
      if ((px.intent & kUserMark) != 0) {
        entry = jfk3d::Entry<N>::Load(userTable_ + static_cast<size_t>(px.C(Dim::kUserComponent)) *
                                                       jfk3d::Entry<N>::kWords);
        return true;
      }
    }
    return false;
  }

  template <int N>
  static void Transform(jfk3d::Entry<N>& /*entry*/, uint32_t /*element*/, int32_t /*largest*/) {}

  template <int N, class Lut>
  [[gnu::always_inline]] void AfterFlat(const Lut& /*lut*/, jfk3d::Entry<N>& inks, uint64_t colour,
                                        uint32_t /*flag*/, const jfk3d::Pixel& ref) const {
    if constexpr (kUnderWhite) Clear(inks, (colour | (ref.intent & kKeepWhite)) == 0);
  }

  template <int N>
  [[gnu::always_inline]] void AfterDetailed(jfk3d::Entry<N> (&e)[4], const jfk3d::Pixel& tl, const jfk3d::Pixel& tr,
                                            const jfk3d::Pixel& bl, const jfk3d::Pixel& br) const {
    if constexpr (kUnderWhite) {
      Clear(e[0], Blank(tl));
      Clear(e[1], Blank(tr));
      Clear(e[2], Blank(bl));
      Clear(e[3], Blank(br));
    }
  }

  static void AfterNonFlat() {}

  // Columns x and x + 1 of every plane line of one line: ink k of `left` at
  // x, of `right` at x + 1.
  template <int N>
  [[gnu::always_inline]] static void Write(uint8_t* const* line, int64_t x, const jfk3d::Entry<N>& left,
                                           const jfk3d::Entry<N>& right) {
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) {
      const uint8_t pair[2] = {static_cast<uint8_t>(left.Ink(k)), static_cast<uint8_t>(right.Ink(k))};
      std::memcpy(line[k] + x, pair, 2);
    });
  }
  // Column o of every plane line of one line.
  template <int N>
  [[gnu::always_inline]] static void WriteColumn(uint8_t* const* line, int64_t o, const jfk3d::Entry<N>& inks) {
    jfk3d::ForInks<N>([&](auto k) __attribute__((always_inline)) { line[k][o] = static_cast<uint8_t>(inks.Ink(k)); });
  }

 private:
  [[gnu::always_inline]] static bool Blank(const jfk3d::Pixel& px) { return (px.c | (px.intent & kKeepWhite)) == 0; }
  // Clears the under-white ink when `clear`, without a branch.
  template <int N>
  [[gnu::always_inline]] void Clear(jfk3d::Entry<N>& e, bool clear) const {
    e.chunk[clearChunk_] &= ~(clearMask_ & (0 - static_cast<uint64_t>(clear)));
  }

  const uint32_t* userTable_;
  int clearChunk_ = 0;
  uint64_t clearMask_ = 0;  // 0: no under-white ink
};

#endif
