// The three-input kernel forms beside the plain one: user table, white
// print, pattern dither, and user table with pattern dither. Each form is
// the geometry templates over its form policy; every three-input slot holds
// a built kernel (the pattern-dither rows of one ink are null).
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DFORMS_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DFORMS_H

#include <array>
#include <cstdint>

#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

// The form policies: the user table is the form template's user bit
// (JFKColorConvertForm.h, shared with the four-input family), white print
// its own (JFKColorConvert3DWprintForm.h). Their definitions are not
// included here: the names below refer to kernels instantiated in
// JFKColorConvert3DUser.cpp, JFKColorConvert3DWprint.cpp and
// JFKColorConvert3D<N>CPd.cpp.
using JFKColorConvert3DUserForm = JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>;
struct JFKColorConvert3DWprintForm;
// Pattern dither over the plain form and over the user table
// (JFKColorConvertPdForm.h, shared with the four-input family).
template <class Dim, class Base>
struct JFKColorConvertPdForm;
using JFKColorConvert3DPdForm = JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvert3DPlainForm>;
using JFKColorConvert3DUserPdForm = JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvert3DUserForm>;

// The ink counts of the pattern-dither forms: the family's but 1.
inline constexpr std::array<int, 8> kJFKColorConvert3DPdInkCounts = {4, 5, 6, 7, 8, 9, 10, 12};

namespace jfk3d_detail {
// Declared only: form bits without a dispatch row have no kernels.
template <int N, uint32_t Form>
struct FormSet;
template <int N>
struct FormSet<N, kJFKCvtFormUser> {
  using type = JFKColorConvert3DKernelSet<N, JFKColorConvert3DUserForm>;
};
template <int N>
struct FormSet<N, kJFKCvtFormWp> {
  using type = JFKColorConvert3DKernelSet<N, JFKColorConvert3DWprintForm>;
};
template <int N>
struct FormSet<N, kJFKCvtFormPd> {
  using type = JFKColorConvert3DKernelSet<N, JFKColorConvert3DPdForm>;
};
template <int N>
struct FormSet<N, kJFKCvtFormUser | kJFKCvtFormPd> {
  using type = JFKColorConvert3DKernelSet<N, JFKColorConvert3DUserPdForm>;
};
}  // namespace jfk3d_detail

// The kernels of form bits Form (kJFKCvtForm*) for N inks; the plain form is
// the built JFKColorConvert3DPlain. Only the members the dispatch rows hold
// are instantiated: Normal of the user table (it serves both slots), Normal
// and ExpandH2NxV2 of white print, all three with pattern dither, Normal of
// the user table with pattern dither.
template <int N, uint32_t Form>
using JFKColorConvert3DFormSet = typename jfk3d_detail::FormSet<N, Form>::type;

template <int N>
using JFKColorConvert3DUser = JFKColorConvert3DKernelSet<N, JFKColorConvert3DUserForm>;
template <int N>
using JFKColorConvert3DWprint = JFKColorConvert3DKernelSet<N, JFKColorConvert3DWprintForm>;
template <int N>
using JFKColorConvert3DPd = JFKColorConvert3DKernelSet<N, JFKColorConvert3DPdForm>;
template <int N>
using JFKColorConvert3DUserPd = JFKColorConvert3DKernelSet<N, JFKColorConvert3DUserPdForm>;

// The user-table and white-print kernels by name.
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CUserNormal = &JFKColorConvert3DUser<1>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CUserNormal = &JFKColorConvert3DUser<4>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CUserNormal = &JFKColorConvert3DUser<5>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CUserNormal = &JFKColorConvert3DUser<6>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CUserNormal = &JFKColorConvert3DUser<7>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CUserNormal = &JFKColorConvert3DUser<8>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CUserNormal = &JFKColorConvert3DUser<9>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CUserNormal = &JFKColorConvert3DUser<10>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CUserNormal = &JFKColorConvert3DUser<12>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CWpNormal = &JFKColorConvert3DWprint<1>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CWpNormal = &JFKColorConvert3DWprint<4>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CWpNormal = &JFKColorConvert3DWprint<5>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CWpNormal = &JFKColorConvert3DWprint<6>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CWpNormal = &JFKColorConvert3DWprint<7>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CWpNormal = &JFKColorConvert3DWprint<8>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CWpNormal = &JFKColorConvert3DWprint<9>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CWpNormal = &JFKColorConvert3DWprint<10>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CWpNormal = &JFKColorConvert3DWprint<12>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D1CWpExpandH2NxV2 = &JFKColorConvert3DWprint<1>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CWpExpandH2NxV2 = &JFKColorConvert3DWprint<4>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CWpExpandH2NxV2 = &JFKColorConvert3DWprint<5>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CWpExpandH2NxV2 = &JFKColorConvert3DWprint<6>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CWpExpandH2NxV2 = &JFKColorConvert3DWprint<7>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CWpExpandH2NxV2 = &JFKColorConvert3DWprint<8>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CWpExpandH2NxV2 = &JFKColorConvert3DWprint<9>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CWpExpandH2NxV2 = &JFKColorConvert3DWprint<10>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CWpExpandH2NxV2 = &JFKColorConvert3DWprint<12>::ExpandH2NxV2;

// The pattern-dither kernels by name.
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CPdNormal = &JFKColorConvert3DPd<4>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CPdExpandH2NxV2 = &JFKColorConvert3DPd<4>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CPdReduceH = &JFKColorConvert3DPd<4>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D4CUserPdNormal = &JFKColorConvert3DUserPd<4>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CPdNormal = &JFKColorConvert3DPd<5>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CPdExpandH2NxV2 = &JFKColorConvert3DPd<5>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CPdReduceH = &JFKColorConvert3DPd<5>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D5CUserPdNormal = &JFKColorConvert3DUserPd<5>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CPdNormal = &JFKColorConvert3DPd<6>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CPdExpandH2NxV2 = &JFKColorConvert3DPd<6>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CPdReduceH = &JFKColorConvert3DPd<6>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D6CUserPdNormal = &JFKColorConvert3DUserPd<6>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CPdNormal = &JFKColorConvert3DPd<7>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CPdExpandH2NxV2 = &JFKColorConvert3DPd<7>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CPdReduceH = &JFKColorConvert3DPd<7>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D7CUserPdNormal = &JFKColorConvert3DUserPd<7>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CPdNormal = &JFKColorConvert3DPd<8>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CPdExpandH2NxV2 = &JFKColorConvert3DPd<8>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CPdReduceH = &JFKColorConvert3DPd<8>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D8CUserPdNormal = &JFKColorConvert3DUserPd<8>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CPdNormal = &JFKColorConvert3DPd<9>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CPdExpandH2NxV2 = &JFKColorConvert3DPd<9>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CPdReduceH = &JFKColorConvert3DPd<9>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D9CUserPdNormal = &JFKColorConvert3DUserPd<9>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CPdNormal = &JFKColorConvert3DPd<10>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CPdExpandH2NxV2 = &JFKColorConvert3DPd<10>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CPdReduceH = &JFKColorConvert3DPd<10>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D10CUserPdNormal = &JFKColorConvert3DUserPd<10>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CPdNormal = &JFKColorConvert3DPd<12>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CPdExpandH2NxV2 = &JFKColorConvert3DPd<12>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CPdReduceH = &JFKColorConvert3DPd<12>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert3D12CUserPdNormal = &JFKColorConvert3DUserPd<12>::Normal;

#endif
