// The plain three-input kernels for 12 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

// Instantiates the normal, expand and reduce geometries for 12 inks with the plain form.
template struct JFKColorConvertNormalGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertExpandGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPlainForm>;
template struct JFKColorConvertReduceGeometry<jfk3d::Dim3, 12, JFKColorConvert3DPlainForm>;
