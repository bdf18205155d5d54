// The three-input pattern-dither kernels for 12 inks.
#include "halftone/kernels3d/JFKColorConvert3DPdBuild.h"

// Instantiates the normal, expand and reduce geometries for 12 inks with the pattern-dither form.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPdBuildForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPdBuildForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPdBuildForm>;
// The user pattern-dither form is instantiated only for the normal geometry.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, JFKColorConvert3DUserPdBuildForm>;
