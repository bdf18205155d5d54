// The plain form of the three-input kernels and the points at which the
// other forms differ. A geometry template asks its form:
//  - MayBeFlat: whether a block whose intent bytes OR to `intents` may be
//    converted as a flat block (user-table pixels never are);
//  - OwnEntry: whether the form supplies a pixel's entry itself instead of
//    the LUT (user-table pixels);
//  - Transform: a step every fetched LUT entry passes before it is averaged
//    or written, given the LUT pair element and the largest component of
//    the colour it was fetched for (white print);
//  - AfterFlat / AfterNonFlat: a step on a flat block's smoothed inks, given
//    the colour the block was looked up with, and the notice that a block
//    was not flat (pattern dither);
//  - Write / WriteColumn: how the inks reach the N plane lines of one line.
// The plain form does nothing at the first five points and writes each ink
// as it is; every hook is inline, so the plain kernels carry no trace of them.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPLAINFORM_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPLAINFORM_H

#include <cstdint>
#include <cstring>

#include "halftone/kernels3d/JFKColorConvert3DCore.h"

struct JFKColorConvert3DPlainForm {
  JFKColorConvert3DPlainForm(JFKColorCvtLut* const* /*lutPair*/, const void* /*formBlock*/) {}

  static bool MayBeFlat(uint32_t /*intents*/) { return true; }

  template <int N>
  static bool OwnEntry(const jfk3d::Pixel& /*px*/, jfk3d::Entry<N>& /*entry*/) {
    return false;
  }

  template <int N>
  static void Transform(jfk3d::Entry<N>& /*entry*/, uint32_t /*element*/, int32_t /*largest*/) {}

  template <int N>
  static void AfterFlat(jfk3d::Entry<N>& /*inks*/, const int32_t* /*colour*/, uint32_t /*flag*/) {}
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
};

#endif
