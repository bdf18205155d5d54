// The four-input kernels with pattern dither on LUT colour orders 0 and 2:
// plain, under-white, user table, and user table with under-white. They are
// the shared geometry templates over Dim4 and the pattern-dither form (the
// three-input family's, JFKColorConvertPdForm.h) over the four-input form of
// the other bits; JFKColorConvert4D<N>CPd.cpp instantiate the geometries
// each form's dispatch row holds (all three plain, Normal with the user
// table, Normal and ExpandH2NxV2 under-white, Normal with both).
#ifndef QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDKERNELS_H
#define QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDKERNELS_H

#include <cstdint>

#include "halftone/kernels4d/JFKColorConvert4DKernels.h"

// The pattern-dither form over a base form (JFKColorConvertPdForm.h).
template <class Dim, class Base>
struct JFKColorConvertPdForm;

// The pattern-dither form over the four-input form of bits Form.
template <uint32_t Form>
using JFKColorConvert4DPdForm = JFKColorConvertPdForm<jfk3d::Dim4, JFKColorConvertForm<jfk3d::Dim4, Form>>;

// The kernels of form bits Form (kJFKCvtFormUser, kJFKCvtFormUnderWhite; the
// pattern-dither bit is implied) for N inks.
template <int N, uint32_t Form>
  requires((Form & ~(kJFKCvtFormUser | kJFKCvtFormUnderWhite)) == 0)
using JFKColorConvert4DPdFormSet = JFKColorConvertKernelSet<jfk3d::Dim4, N, JFKColorConvert4DPdForm<Form>>;

// The kernels by name.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CPdNormal =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormPlain>::Normal;
// Each name is an inline constexpr variable. Every file that includes this header shares one
// object, and its value is fixed at compile time, so a dispatch row built from these names needs
// no run-time initialization.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormPlain>::ExpandH2NxV2;
// ReduceH is named only for the plain form, in every ink count. No name in this header offers
// reduction with the user table or under-white.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CPdReduceH =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormPlain>::ReduceH;
// The user-table form gets Normal alone in every ink count, so its dispatch row holds a single
// geometry.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUserPdNormal =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormUser>::Normal;
// kJFKCvtFormUnderWhite passes the requires clause of JFKColorConvert4DPdFormSet on its own. Any
// bit outside the user and under-white bits would fail that clause at compile time, not at
// dispatch.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormUnderWhite>::Normal;
// Under-white is the only form besides plain that also has the ExpandH2NxV2 geometry.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
// The two bits combined with | give a Form value, and so a JFKColorConvertForm type, distinct from
// either bit alone; only Normal is named for it.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<4, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// The five-ink block repeats the four-ink sequence: the plain form's three geometries, then user
// Normal, then under-white Normal and Expand, then the combined form's Normal.
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CPdNormal =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormPlain>::ExpandH2NxV2;
// Only the ink-count argument N changes from block to block. The form and geometry sequence stays
// the same, so each block names seven set members.
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CPdReduceH =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUserPdNormal =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<5, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// The six-ink names point into JFKColorConvertKernelSet<jfk3d::Dim4, 6, ...>, a different class
// from the five-ink one. Their members are therefore distinct functions, even where form and
// geometry agree.
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CPdNormal =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CPdReduceH =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUserPdNormal =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<6, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// JFKColorConvert4DPdForm here and JFKColorConvert4DPdBuildForm of the build header expand to the
// same type. So the seven instantiations in JFKColorConvert4D7CPd.cpp use exactly the forms these
// seven names pass.
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CPdNormal =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormPlain>::ExpandH2NxV2;
// All names share the type JFKColorConvertKernel, so a kernel of any form, geometry or ink count
// can fill the same slot of a dispatch row.
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CPdReduceH =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUserPdNormal =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<7, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// From eight inks on, the same seven names per count continue unchanged. The counts named run from
// 4 through 10 and then 12.
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CPdNormal =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CPdReduceH =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUserPdNormal =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<8, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CPdNormal =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CPdReduceH =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUserPdNormal =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<9, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// The ten-ink block keeps the same order of names as every other block, so a name can be found by
// ink count and suffix alone.
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CPdNormal =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CPdReduceH =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUserPdNormal =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<10, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// Twelve is the largest ink count named; the templates take N as a plain int, so the count is
// fixed only by these names.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CPdNormal =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CPdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormPlain>::ExpandH2NxV2;
// As in every block, ReduceH sits third and uses the plain form.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CPdReduceH =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUserPdNormal =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUnderWhitePdExpandH2NxV2 =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
// The combined user and under-white form closes each block. It is the only Form value with both
// bits set, and the requires clause admits it because both bits lie inside the allowed mask.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUserUnderWhitePdNormal =
    &JFKColorConvert4DPdFormSet<12, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;

#endif
