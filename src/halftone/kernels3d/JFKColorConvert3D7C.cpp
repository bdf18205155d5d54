// The plain three-input kernels for 7 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

// Instantiates the normal, expand and reduce geometries for 7 inks with the plain form.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 7, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 7, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 7, JFKColorConvert3DPlainForm>;
