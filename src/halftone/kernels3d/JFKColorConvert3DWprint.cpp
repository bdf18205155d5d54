// The white-print kernels of every ink count: the Normal and the
// vertical-expansion geometries (the ReduceH slot of the white-print rows
// holds the empty kernel: the halving scale is refused with white print).
#include "halftone/kernels3d/JFKColorConvert3DExpand.h"
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DWprintForm.h"

// Unlike pattern dither, white print covers ink count 1 too, so each of the two lists runs over
// all nine counts of kJFKColorConvert3DInkCounts.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 1, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 4, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 5, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 6, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 7, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 8, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 9, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 10, JFKColorConvert3DWprintForm>;
// Adding a count here that is missing from kJFKColorConvert3DInkCounts fails the static_assert in
// Normal when the definition is instantiated.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, JFKColorConvert3DWprintForm>;
// ExpandH2NxV2 is called only at scales 2, 4 and 8 on bands whose two lines are one line. It
// checks neither, and Normal also handles those scales, so the caller chooses between the two
// kernels.
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 1, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 4, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 5, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 6, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 7, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 8, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 9, JFKColorConvert3DWprintForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 10, JFKColorConvert3DWprintForm>;
// These definitions rely on JFKColorConvert3DExpand.h being included above. Without it,
// ExpandH2NxV2 would stay declared but never emitted, and the link would fail.
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 12, JFKColorConvert3DWprintForm>;
