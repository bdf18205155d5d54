// The four-input kernels for 7 inks: the geometries each form's dispatch
// row holds.
#include "halftone/kernels4d/JFKColorConvert4DBuild.h"

// The plain form gets all three geometries, so its row for 7 inks can name Normal, ExpandH2NxV2
// and ReduceH.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPlainForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPlainForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPlainForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DUserForm>;
// Under-white gets Normal and ExpandH2NxV2 but no ReduceH; the user-table forms, with or without
// under-white, get Normal only.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DUnderWhiteForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim4, 7, JFKColorConvert4DUnderWhiteForm>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DUserUnderWhiteForm>;
