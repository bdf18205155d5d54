// Everything an instantiation of the three-input pattern-dither kernels
// needs: the geometry templates and the pattern-dither form over the plain
// and the user-table form. Included only by the small files that
// instantiate one ink count each (all three geometries with pattern dither,
// Normal with the user table and pattern dither, which serves both slots of
// its rows).
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPDBUILD_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPDBUILD_H

#include "halftone/kernels3d/JFKColorConvert3DExpand.h"
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DReduceH.h"
#include "halftone/kernels3d/JFKColorConvertPdForm.h"

using JFKColorConvert3DPdBuildForm = JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvertForm<jfk3d::Dim3, 0>>;
using JFKColorConvert3DUserPdBuildForm =
    JFKColorConvertPdForm<jfk3d::Dim3, JFKColorConvertForm<jfk3d::Dim3, kJFKCvtFormUser>>;

#endif
