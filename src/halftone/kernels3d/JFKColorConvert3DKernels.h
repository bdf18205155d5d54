// The three-input colour-conversion kernels as the dispatch tables see them:
// the kernel call, the ink counts the family is built for, the form bits,
// the plain kernels by name, the empty kernels and the grid size of every
// three-input LUT.
//
// A kernel converts one segment of one band (two raster lines of
// three-component pixels, 8 or 16 bits per sample) into N 8-bit ink planes
// of the intermediate data through a 64 x 64 x 64 LUT. It checks none of its
// arguments and reports nothing: the per-band converter guarantees
//  - both LUT pair elements are valid LUTs of N inks,
//  - every plane line of the N inks exists for both lines,
//  - the six component pointers address at least `end` pixels,
//  - bytes per sample is 1 or 2 and the scale is 1, 2, 4, 8 or 0x20001,
//  - ReduceH only at 0x20001 with even start and end; ExpandH2NxV2 only at
//    scales 2, 4 and 8 on bands whose two lines are one line.
// The result is always 0 and the caller does not read it.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DKERNELS_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DKERNELS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

struct JFKColorCvtLut;
struct JFKIntermediateData;

// The kernel call shared by every LUT kernel and the empty kernels:
//  lutPair     element 0 serves intent classes other than 1, element 1 class 1
//  formBlock   user table or white-print block of the forms that read one
//  interm      receives the ink planes, intent bytes and the written area
//  seed        start of the random state, from the band's line pair
//  pixelOffset samples from one pixel of a component to the next
//  bytesPerSample 1, or 2 (little-endian, only the high byte is used)
//  scale       1, 2, 4, 8, or 0x20001 for one half
//  input       address of a pointer to the six component pointers
//              (line 0 components 0-2, then line 1 components 0-2)
//  intent      the two intent-line pointers (line 0, line 1)
//  intentStep  bytes from one intent byte to the next (0: one shared byte)
//  start, end  input pixels [start, end) of the segment
// The kernels read the pointer array but leave it as it was.
using JFKColorConvertKernel = int (*)(JFKColorCvtLut* const* lutPair, const void* formBlock,
                                      JFKIntermediateData* interm, uint32_t seed, int32_t pixelOffset,
                                      int32_t bytesPerSample, int32_t scale, const uint8_t* const* const* input,
                                      const uint8_t* const* intent, int32_t intentStep, int32_t start, int32_t end);

// The ink counts of the three-input family, in dispatch-row order.
inline constexpr std::array<int, 9> kJFKColorConvert3DInkCounts = {1, 4, 5, 6, 7, 8, 9, 10, 12};

constexpr bool JFKColorConvert3DIsInkCount(int n) {
  for (int c : kJFKColorConvert3DInkCounts) {
    if (c == n) return true;
  }
  return false;
}

namespace jfk3d {
// The dimension policies of the three- and the four-input family
// (JFKColorConvert3DCore.h).
struct Dim3;
struct Dim4;
}  // namespace jfk3d

// The optional parts of a kernel form, combined as bits. Only the
// combinations a dispatch row uses have kernels; a kernel set of any other
// combination does not compile.
enum : uint32_t {
  kJFKCvtFormPlain = 0,
  kJFKCvtFormUser = 1,        // reads the user colour table
  kJFKCvtFormUnderWhite = 2,  // clears the under-white ink
  kJFKCvtFormPd = 4,          // pattern dither on inks 1 and 2
  kJFKCvtFormWp = 8,          // computes the W ink of white print
};

// The kernel forms (JFKColorConvertForm.h): form bits over a dimension
// policy. The bits sit beside this declaration so that the headers naming
// kernels by their bits need not include the kernel core.
template <class Dim, uint32_t Bits>
struct JFKColorConvertForm;

// The three geometries, one template each over the dimension policy, the
// ink count and the form, defined in the geometry's header. The files that
// instantiate one ink count instantiate the geometries the form's dispatch
// row holds, and no others.
//
// 2 x 2 blocks; scales 1, 2, 4 and 8.
template <class Dim, int N, class Form>
struct JFKColorConvertNormalGeometry {
  static int Normal(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm, uint32_t seed,
                    int32_t pixelOffset, int32_t bytesPerSample, int32_t scale, const uint8_t* const* const* input,
                    const uint8_t* const* intent, int32_t intentStep, int32_t start, int32_t end);
};
// One input line widened by the scale (2, 4, 8) and doubled vertically.
template <class Dim, int N, class Form>
struct JFKColorConvertExpandGeometry {
  static int ExpandH2NxV2(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm,
                          uint32_t seed, int32_t pixelOffset, int32_t bytesPerSample, int32_t scale,
                          const uint8_t* const* const* input, const uint8_t* const* intent, int32_t intentStep,
                          int32_t start, int32_t end);
};
// Half the horizontal resolution: two input pixels per output column.
template <class Dim, int N, class Form>
struct JFKColorConvertReduceGeometry {
  static int ReduceH(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm, uint32_t seed,
                     int32_t pixelOffset, int32_t bytesPerSample, int32_t scale, const uint8_t* const* const* input,
                     const uint8_t* const* intent, int32_t intentStep, int32_t start, int32_t end);
};

// The kernels of one family, form and ink count, as the dispatch rows name
// them (S::Normal, S::ExpandH2NxV2, S::ReduceH).
template <class Dim, int N, class Form>
struct JFKColorConvertKernelSet : JFKColorConvertNormalGeometry<Dim, N, Form>,
                                  JFKColorConvertExpandGeometry<Dim, N, Form>,
                                  JFKColorConvertReduceGeometry<Dim, N, Form> {};

template <int N, class Form>
using JFKColorConvert3DKernelSet = JFKColorConvertKernelSet<jfk3d::Dim3, N, Form>;

// The plain form: every pixel through the LUT, the inks written as they are.
using JFKColorConvert3DPlainForm = JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormPlain>;

template <int N>
using JFKColorConvert3DPlain = JFKColorConvert3DKernelSet<N, JFKColorConvert3DPlainForm>;

// The plain kernels by name, the members of the plain dispatch rows.
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CExpandH2NxV2 = &JFKColorConvert3DPlain<1>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CNormal = &JFKColorConvert3DPlain<1>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CReduceH = &JFKColorConvert3DPlain<1>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CExpandH2NxV2 = &JFKColorConvert3DPlain<4>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CNormal = &JFKColorConvert3DPlain<4>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CReduceH = &JFKColorConvert3DPlain<4>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CExpandH2NxV2 = &JFKColorConvert3DPlain<5>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CNormal = &JFKColorConvert3DPlain<5>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CReduceH = &JFKColorConvert3DPlain<5>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CExpandH2NxV2 = &JFKColorConvert3DPlain<6>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CNormal = &JFKColorConvert3DPlain<6>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CReduceH = &JFKColorConvert3DPlain<6>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CExpandH2NxV2 = &JFKColorConvert3DPlain<7>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CNormal = &JFKColorConvert3DPlain<7>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CReduceH = &JFKColorConvert3DPlain<7>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CExpandH2NxV2 = &JFKColorConvert3DPlain<8>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CNormal = &JFKColorConvert3DPlain<8>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CReduceH = &JFKColorConvert3DPlain<8>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CExpandH2NxV2 = &JFKColorConvert3DPlain<9>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CNormal = &JFKColorConvert3DPlain<9>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CReduceH = &JFKColorConvert3DPlain<9>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CExpandH2NxV2 = &JFKColorConvert3DPlain<10>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CNormal = &JFKColorConvert3DPlain<10>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CReduceH = &JFKColorConvert3DPlain<10>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CExpandH2NxV2 = &JFKColorConvert3DPlain<12>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CNormal = &JFKColorConvert3DPlain<12>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CReduceH = &JFKColorConvert3DPlain<12>::ReduceH;

// The three plain kernels of one ink count, as the plain dispatch row holds
// them; built from the ink-count list, so a listed count has a row.
struct JFKColorConvert3DPlainRow {
  int32_t inkCount;
  JFKColorConvertKernel expandH2NxV2;
  JFKColorConvertKernel normal;
  JFKColorConvertKernel reduceH;
};

namespace jfk3d_detail {
template <size_t... I>
constexpr std::array<JFKColorConvert3DPlainRow, sizeof...(I)> PlainRows(std::index_sequence<I...>) {
  return {{{kJFKColorConvert3DInkCounts[I], &JFKColorConvert3DPlain<kJFKColorConvert3DInkCounts[I]>::ExpandH2NxV2,
            &JFKColorConvert3DPlain<kJFKColorConvert3DInkCounts[I]>::Normal,
            &JFKColorConvert3DPlain<kJFKColorConvert3DInkCounts[I]>::ReduceH}...}};
}
}  // namespace jfk3d_detail

inline constexpr std::array<JFKColorConvert3DPlainRow, kJFKColorConvert3DInkCounts.size()> kJFKColorConvert3DPlainRows =
    jfk3d_detail::PlainRows(std::make_index_sequence<kJFKColorConvert3DInkCounts.size()>());

// Empty kernels for the ReduceH slots of the user-table and white-print
// tables: they return 0 at once and touch nothing.
int JFKColorConvertDummy(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm,
                         uint32_t seed, int32_t pixelOffset, int32_t bytesPerSample, int32_t scale,
                         const uint8_t* const* const* input, const uint8_t* const* intent, int32_t intentStep,
                         int32_t start, int32_t end);
int JFKColorConvertDummyWp(JFKColorCvtLut* const* lutPair, const void* formBlock, JFKIntermediateData* interm,
                           uint32_t seed, int32_t pixelOffset, int32_t bytesPerSample, int32_t scale,
                           const uint8_t* const* const* input, const uint8_t* const* intent, int32_t intentStep,
                           int32_t start, int32_t end);

// Nodes per axis of every three-input LUT: 64.
uint32_t JFKGetColorCvt3DLutGridNumCore();

#endif
