// The four-input kernels without pattern dither: plain, under-white, user
// table, and user table with under-white. They are not built yet; their
// slots hold the stand-in kernels, which fail the band.
#ifndef QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DKERNELS_H
#define QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DKERNELS_H

#include <array>
#include <cstdint>

#include "halftone/colour/JFKColorConvertUnbuilt.h"

// The ink counts of the four-input family, in dispatch-row order.
inline constexpr std::array<int, 8> kJFKColorConvert4DInkCounts = {4, 5, 6, 7, 8, 9, 10, 12};

constexpr bool JFKColorConvert4DIsInkCount(int n) {
  for (int c : kJFKColorConvert4DInkCounts) {
    if (c == n) return true;
  }
  return false;
}

// The kernels of form bits Form (kJFKCvtFormUser, kJFKCvtFormUnderWhite) for N inks.
template <int N, uint32_t Form>
using JFKColorConvert4DFormSet = JFKColorConvertUnbuiltSet<4, N, Form>;

// Nodes per axis of every four-input LUT: 32.
uint32_t JFKGetColorCvt4DLutGridNumCore();

#endif
