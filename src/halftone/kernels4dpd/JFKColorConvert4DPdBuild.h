// Everything an instantiation of the four-input pattern-dither kernels
// needs: the shared geometry templates and forms, and the pattern-dither
// form over the four-input form of bits Form (the type the kernel names of
// JFKColorConvert4DPdKernels.h refer to; that header is not included here,
// as its names would instantiate every ink count in each file). Included
// only by the small files that instantiate one ink count each.
#ifndef QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDBUILD_H
#define QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDBUILD_H

#include "halftone/kernels3d/JFKColorConvert3DPlain.h"
#include "halftone/kernels3d/JFKColorConvertPdForm.h"

template <uint32_t Form>
using JFKColorConvert4DPdBuildForm = JFKColorConvertPdForm<jfk3d::Dim4, JFKColorConvertForm<jfk3d::Dim4, Form>>;

#endif
