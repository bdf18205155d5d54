// The three-input kernel forms beside the plain one: pattern dither, white
// print, user table, and user table with pattern dither. They are not built
// yet; their slots hold the stand-in kernels, which fail the band.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DFORMS_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DFORMS_H

#include <cstdint>

#include "halftone/colour/JFKColorConvertUnbuilt.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

// The kernels of form bits Form (kJFKCvtForm*) for N inks; the plain form is
// the built JFKColorConvert3DPlain.
template <int N, uint32_t Form>
using JFKColorConvert3DFormSet = JFKColorConvertUnbuiltSet<3, N, Form>;

#endif
