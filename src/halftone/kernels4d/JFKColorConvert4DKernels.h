// The four-input colour-conversion kernels as the dispatch tables see them:
// the ink counts of the family, the kernel sets of the forms without
// pattern dither (plain, user table, under-white, user table with
// under-white), the 56 kernels by name and the grid size of every
// four-input LUT.
//
// A kernel converts one segment of one band (two raster lines of
// four-component pixels, 8 or 16 bits per sample) into N 8-bit ink planes
// through a 32 x 32 x 32 x 32 LUT; the call and what the per-band converter
// guarantees are those of the three-input kernels (JFKColorConvert3DKernels.h),
// with eight component pointers. The geometry and form templates are the
// three-input ones over the dimension policy Dim4.
#ifndef QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DKERNELS_H
#define QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DKERNELS_H

#include <array>
#include <cstdint>

#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

// The ink counts of the four-input family, in dispatch-row order.
inline constexpr std::array<int, 8> kJFKColorConvert4DInkCounts = {4, 5, 6, 7, 8, 9, 10, 12};

// Usable in constant expressions, so a static_assert or requires clause can reject a count with no
// row. It is a linear scan of the eight entries: 11 and 3 give false, 12 gives true.
constexpr bool JFKColorConvert4DIsInkCount(int n) {
  for (int c : kJFKColorConvert4DInkCounts) {
    // The first match returns at once; the list holds no duplicates, so the order of its entries
    // cannot change the answer.
    if (c == n) return true;
  }
  // Reached by every count outside the list, zero and negative counts included.
  return false;
}

// The kernels of form bits Form (kJFKCvtFormUser, kJFKCvtFormUnderWhite) for
// N inks. JFKColorConvert4D<N>C.cpp instantiates the geometries of each
// form's dispatch row: all three plain, Normal with the user table,
// Normal and ExpandH2NxV2 under-white, Normal with both.
template <int N, uint32_t Form>
  requires((Form & ~(kJFKCvtFormUser | kJFKCvtFormUnderWhite)) == 0)
using JFKColorConvert4DFormSet = JFKColorConvertKernelSet<jfk3d::Dim4, N, JFKColorConvertForm<jfk3d::Dim4, Form>>;

// The kernels by name.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CNormal =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormPlain>::Normal;
// ExpandH2NxV2 and ReduceH exist for the plain form; of the other forms only under-white also gets
// ExpandH2NxV2, and none gets ReduceH. That makes seven kernels per ink count and 7 x 8 = 56 in
// all.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormPlain>::ExpandH2NxV2;
// In ReduceH the flat reference given to AfterFlat is the packed means carrying TL's intent byte;
// the plain form's AfterFlat does nothing with it.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CReduceH =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormPlain>::ReduceH;
// Any pixel whose intent has bit 0x04 takes its entry from the form block, Entry<4>::kWords words
// per value of component Dim4::kUserComponent. A block whose intents OR to include 0x04 is never
// converted as flat.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUserNormal =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormUser>::Normal;
// The clear position from the intermediate data must lie in 0 .. 3 here. A negative position, or 4
// and above, leaves the clear mask 0, so this kernel writes what the plain one would.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormUnderWhite>::Normal;
// Here a flat result is judged by the expanded pixel's colour and that pixel's intent byte. A
// pixel with all components 0 and intent 0x01 loses its under-white ink, since 0x01 & 0x14 is 0.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
// A user-table pixel is never blank: its mark 0x04 lies inside the keep mask 0x14, so under-white
// never clears an entry taken from the user table.
inline constexpr JFKColorConvertKernel JFKColorConvert4D4CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<4, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// Write stores 2 bytes in each plane line per pair of columns, so 10 bytes per pair with 5 inks.
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CNormal =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CReduceH =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUserNormal =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormUser>::Normal;
// With 5 inks clear positions 0 .. 4 are live.
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D5CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<5, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// With 6 inks Write stores 12 bytes per column pair, 2 in each of the 6 plane lines.
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CNormal =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CReduceH =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUserNormal =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormUser>::Normal;
// The cleared byte is found through JFKSortIndexLutResToRebuildLut: position p selects chunk b / 8
// and byte b % 8 of the entry, where b is that function's result for p, and b need not equal p.
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D6CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<6, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// The seven geometries JFKColorConvert4D7C.cpp instantiates match these seven names one for one.
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CNormal =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CReduceH =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormPlain>::ReduceH;
// Every kernel here has JFKColorConvertKernel's type, so a dispatch table can hold any of the 56
// behind one pointer type.
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUserNormal =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D7CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<7, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CNormal =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CReduceH =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUserNormal =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D8CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<8, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// With 9 inks the under-white clear position may run up to 8.
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CNormal =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CReduceH =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUserNormal =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D9CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<9, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// Ten is the last count before the gap. Eleven has no row, and JFKColorConvert4DIsInkCount(11) is
// false.
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CNormal =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CReduceH =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormPlain>::ReduceH;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUserNormal =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormUser>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D10CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<10, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;
// Twelve is the largest count: Write stores 24 bytes per column pair, 2 in each of the 12 plane
// lines.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CNormal =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormPlain>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CExpandH2NxV2 =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormPlain>::ExpandH2NxV2;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CReduceH =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormPlain>::ReduceH;
// User-table entries here are Entry<12>::kWords words apart. The form block is read up to the
// largest component value used, times that stride.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUserNormal =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormUser>::Normal;
// With 12 inks clear positions 0 .. 11 are live; 12 or more turns under-white off for this kernel.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUnderWhiteNormal =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormUnderWhite>::Normal;
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUnderWhiteExpandH2NxV2 =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormUnderWhite>::ExpandH2NxV2;
// The last of the 56. Both form bits together still pass the requires clause, which rejects only
// bits outside kJFKCvtFormUser and kJFKCvtFormUnderWhite.
inline constexpr JFKColorConvertKernel JFKColorConvert4D12CUserUnderWhiteNormal =
    &JFKColorConvert4DFormSet<12, kJFKCvtFormUser | kJFKCvtFormUnderWhite>::Normal;

// Nodes per axis of every four-input LUT: 32.
uint32_t JFKGetColorCvt4DLutGridNumCore();

#endif
