// The pattern-dither kernels of every ink count but 1, in all three
// geometries, and the user table with pattern dither in Normal (both slots of
// its rows).
#include "halftone/kernels3d/JFKColorConvert3DExpand.h"
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DReduceH.h"
#include "halftone/kernels3d/JFKColorConvertPdForm.h"

using PdForm = JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvertForm<jfk3d::Dim3, 0>>;
using UserPdForm = JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;

// An explicit instantiation definition of a geometry struct emits its static kernel in this file,
// so a dispatch row can take the kernel's address without including the geometry headers. Each
// pattern-dither count gets Normal, ExpandH2NxV2 and ReduceH, in that order. Count 4 opens the
// list because count 1, the first entry of kJFKColorConvert3DInkCounts, is not instantiated here.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 4, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 4, PdForm>;
// ReduceH is only reached at scale 0x20001. The form is built only after the writing area is set
// and found non-empty.
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 4, PdForm>;
// Under pattern dither the user table gets Normal alone, after the three plain-form kernels of the
// same count. A block holding a user-marked pixel is never flat.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 4, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 5, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 5, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 5, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 5, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 6, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 6, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 6, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 6, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 7, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 7, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 7, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 7, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 8, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 8, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 8, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 8, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 9, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 9, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 9, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 9, UserPdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 10, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 10, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 10, PdForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 10, UserPdForm>;
// Count 11 is skipped because it is not in kJFKColorConvert3DInkCounts. Instantiating it would
// fail Normal's static_assert on Dim::IsInkCount.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, PdForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 12, PdForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 12, PdForm>;
// Count 12 closes the list. Each count from 4 to 12 appears four times: three pattern-dither
// geometries and one user-table Normal.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, UserPdForm>;
