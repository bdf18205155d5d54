// The four-input kernels with pattern dither on inks 1 and 2: plain,
// under-white, user table, and user table with under-white. They are not
// built yet; their slots hold the stand-in kernels, which fail the band.
#ifndef QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDKERNELS_H
#define QZ_HALFTONE_KERNELS4DPD_JFKCOLORCONVERT4DPDKERNELS_H

#include <cstdint>

#include "halftone/colour/JFKColorConvertUnbuilt.h"

// The kernels of form bits Form (kJFKCvtFormUser, kJFKCvtFormUnderWhite; the
// pattern-dither bit is implied) for N inks.
template <int N, uint32_t Form>
using JFKColorConvert4DPdFormSet = JFKColorConvertUnbuiltSet<4, N, Form | kJFKCvtFormPd>;

#endif
