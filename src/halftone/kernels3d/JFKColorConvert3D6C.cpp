// The plain three-input kernels for 6 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

// Instantiates the normal, expand and reduce geometries for 6 inks with the plain form.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 6, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 6, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 6, JFKColorConvert3DPlainForm>;
