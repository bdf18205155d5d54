// The four-input pattern-dither kernels for 7 inks: the geometries each
// form's dispatch row holds.
#include "halftone/kernels4dpd/JFKColorConvert4DPdBuild.h"

// Explicit instantiations of the seven geometries for seven inks; they match the seven 7-ink
// kernel names of JFKColorConvert4DPdKernels.h form by form.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormPlain>>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormPlain>>;
// Only the plain form gets the Reduce geometry, and only plain and under-white get Expand; both
// user-table forms get Normal alone.
template struct JFKColorConvertReduceGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormPlain>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormUser>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormUnderWhite>>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormUnderWhite>>;
template struct JFKColorConvertNormalGeometry<jfk3d::Dim4, 7, JFKColorConvert4DPdBuildForm<kJFKCvtFormUser | kJFKCvtFormUnderWhite>>;
