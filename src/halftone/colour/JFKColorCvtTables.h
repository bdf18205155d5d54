// The colour-conversion dispatch tables: one constant row per ink count with
// the ExpandH2NxV2, Normal and ReduceH kernels of a family and form, ended by
// a row of count -1. The conversion object picks its row and slots once, at
// creation; the tables are generated from the ink-count lists and the kernel
// templates, so a listed count always has its row.
#ifndef QZ_HALFTONE_JFKCOLORCVTTABLES_H
#define QZ_HALFTONE_JFKCOLORCVTTABLES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "halftone/kernels3d/JFKColorConvert3DForms.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"
#include "halftone/kernels4dpd/JFKColorConvert4DPdKernels.h"

struct JFKIntermediateData;

struct JFKColorCvtFuncRow {
  int32_t inkCount;  // -1 ends the table
  JFKColorConvertKernel expandH2NxV2;
  JFKColorConvertKernel normal;
  JFKColorConvertKernel reduceH;
};
static_assert(sizeof(JFKColorCvtFuncRow) == 32);

// The direct kernel call: ink count, V-expansion flag, intermediate data,
// pixel step, bytes per sample, scale, address of a pointer to the plane
// pointers (line 0 of every plane, then line 1), the two intent-line
// pointers, intent step, start x, end x.
using JFKColorConvertDirectKernel = int (*)(int32_t inkCount, uint32_t vExpansion, JFKIntermediateData* interm,
                                            int32_t pixelStep, int32_t bytesPerSample, int32_t scale,
                                            const uint8_t* const* const* input, const uint8_t* const* intent,
                                            int32_t intentStep, int32_t start, int32_t end);

// Copies the input samples into the ink planes, each widened by the scale;
// a plane with its direct-ink-off flag gets 0. Returns 0.
int JFKColorConvertDirectExpand(int32_t inkCount, uint32_t vExpansion, JFKIntermediateData* interm,
                                int32_t pixelStep, int32_t bytesPerSample, int32_t scale,
                                const uint8_t* const* const* input, const uint8_t* const* intent, int32_t intentStep,
                                int32_t start, int32_t end);

struct JFKColorCvtDirectRow {
  int32_t inkCount;  // -1 ends the table
  JFKColorConvertDirectKernel expand;
  JFKColorConvertDirectKernel second;  // always null: direct input is never halved
};
static_assert(sizeof(JFKColorCvtDirectRow) == 24);

namespace jfkcvt_detail {

// The kernel set of components K, N inks and form bits; declared only, so
// that form bits without kernels fail to compile.
template <int K, int N, uint32_t Form>
struct KernelSet;
template <int N, uint32_t Form>
  requires((Form & kJFKCvtFormPd) == 0)
struct KernelSet<4, N, Form> {
  using type = JFKColorConvert4DFormSet<N, Form>;
};
template <int N>
struct KernelSet<3, N, kJFKCvtFormPlain> {
  using type = JFKColorConvert3DPlain<N>;
};
template <int N, uint32_t Form>
  requires(Form != kJFKCvtFormPlain)
struct KernelSet<3, N, Form> {
  using type = JFKColorConvert3DFormSet<N, Form>;
};
template <int N, uint32_t Form>
  requires((Form & kJFKCvtFormPd) != 0)
struct KernelSet<4, N, Form> {
  using type = JFKColorConvert4DPdFormSet<N, Form & ~kJFKCvtFormPd>;
};

// The row of N inks: user-table forms have no ExpandH2NxV2 (Normal serves
// both slots) and no ReduceH; under-white forms have no ReduceH; the white
// print ReduceH is its own empty kernel. The three-input pattern-dither
// forms have no one-ink kernels.
template <int K, uint32_t Form, int N>
constexpr JFKColorCvtFuncRow Row() {
  using S = typename KernelSet<K, N, Form>::type;
  if constexpr (K == 3 && N == 1 && (Form & kJFKCvtFormPd) != 0) {
    return {N, nullptr, nullptr, nullptr};
  } else if constexpr ((Form & kJFKCvtFormUser) != 0) {
    return {N, &S::Normal, &S::Normal, &JFKColorConvertDummy};
  } else if constexpr ((Form & kJFKCvtFormWp) != 0) {
    return {N, &S::ExpandH2NxV2, &S::Normal, &JFKColorConvertDummyWp};
  } else if constexpr ((Form & kJFKCvtFormUnderWhite) != 0) {
    return {N, &S::ExpandH2NxV2, &S::Normal, &JFKColorConvertDummy};
  } else {
    return {N, &S::ExpandH2NxV2, &S::Normal, &S::ReduceH};
  }
}

template <int K, uint32_t Form, const auto& Counts, size_t... I>
constexpr std::array<JFKColorCvtFuncRow, sizeof...(I) + 1> Rows(std::index_sequence<I...>) {
  return {{Row<K, Form, Counts[I]>()..., JFKColorCvtFuncRow{-1, nullptr, nullptr, nullptr}}};
}

template <const auto& Counts, size_t... I>
constexpr std::array<JFKColorCvtDirectRow, sizeof...(I) + 1> DirectRows(std::index_sequence<I...>) {
  return {{JFKColorCvtDirectRow{Counts[I], &JFKColorConvertDirectExpand, nullptr}...,
           JFKColorCvtDirectRow{-1, nullptr, nullptr}}};
}

}  // namespace jfkcvt_detail

template <uint32_t Form>
inline constexpr auto kJFKColorCvt3DTable = jfkcvt_detail::Rows<3, Form, kJFKColorConvert3DInkCounts>(
    std::make_index_sequence<kJFKColorConvert3DInkCounts.size()>());
template <uint32_t Form>
inline constexpr auto kJFKColorCvt4DTable = jfkcvt_detail::Rows<4, Form, kJFKColorConvert4DInkCounts>(
    std::make_index_sequence<kJFKColorConvert4DInkCounts.size()>());

inline constexpr std::array<int, 5> kJFKColorCvtGRYXDirectInkCounts = {6, 7, 8, 10, 12};

// The fifteen dispatch tables.
inline constexpr auto Color3DFuncTable = kJFKColorCvt3DTable<kJFKCvtFormPlain>;
inline constexpr auto Color3DPatternDFuncTable = kJFKColorCvt3DTable<kJFKCvtFormPd>;
inline constexpr auto Color3DWprintFuncTable = kJFKColorCvt3DTable<kJFKCvtFormWp>;
inline constexpr auto Color3DUserSpecFuncTable = kJFKColorCvt3DTable<kJFKCvtFormUser>;
inline constexpr auto Color3DUserSpecPatternDFuncTable = kJFKColorCvt3DTable<kJFKCvtFormUser | kJFKCvtFormPd>;
inline constexpr auto Color4DFuncTable = kJFKColorCvt4DTable<kJFKCvtFormPlain>;
inline constexpr auto Color4DPatternDFuncTable = kJFKColorCvt4DTable<kJFKCvtFormPd>;
inline constexpr auto Color4DUnderWhiteFuncTable = kJFKColorCvt4DTable<kJFKCvtFormUnderWhite>;
inline constexpr auto Color4DUnderWhitePatternDFuncTable =
    kJFKColorCvt4DTable<kJFKCvtFormUnderWhite | kJFKCvtFormPd>;
inline constexpr auto Color4DUserSpecFuncTable = kJFKColorCvt4DTable<kJFKCvtFormUser>;
inline constexpr auto Color4DUserSpecPatternDFuncTable = kJFKColorCvt4DTable<kJFKCvtFormUser | kJFKCvtFormPd>;
inline constexpr auto Color4DUserSpecUnderWhiteFuncTable =
    kJFKColorCvt4DTable<kJFKCvtFormUser | kJFKCvtFormUnderWhite>;
inline constexpr auto Color4DUserSpecUnderWhitePatternDFuncTable =
    kJFKColorCvt4DTable<kJFKCvtFormUser | kJFKCvtFormUnderWhite | kJFKCvtFormPd>;
inline constexpr auto DirectFuncTable =
    jfkcvt_detail::DirectRows<kJFKColorConvert3DInkCounts>(std::make_index_sequence<kJFKColorConvert3DInkCounts.size()>());
inline constexpr auto GRYXDirectFuncTable = jfkcvt_detail::DirectRows<kJFKColorCvtGRYXDirectInkCounts>(
    std::make_index_sequence<kJFKColorCvtGRYXDirectInkCounts.size()>());

#endif
