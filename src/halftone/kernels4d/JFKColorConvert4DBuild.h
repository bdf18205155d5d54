// Everything an instantiation of the four-input kernels needs: the shared
// geometry templates and forms, and the four forms of the family by name.
// Included only by the small files that instantiate one ink count each.
#ifndef QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DBUILD_H
#define QZ_HALFTONE_KERNELS4D_JFKCOLORCONVERT4DBUILD_H

#include "halftone/kernels3d/JFKColorConvert3DPlain.h"
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"

using JFKColorConvert4DPlainForm = JFKColorConvertForm<jfk3d::Dim4, kJFKCvtFormPlain>;
using JFKColorConvert4DUserForm = JFKColorConvertForm<jfk3d::Dim4, kJFKCvtFormUser>;
using JFKColorConvert4DUnderWhiteForm = JFKColorConvertForm<jfk3d::Dim4, kJFKCvtFormUnderWhite>;
using JFKColorConvert4DUserUnderWhiteForm = JFKColorConvertForm<jfk3d::Dim4, kJFKCvtFormUser | kJFKCvtFormUnderWhite>;

#endif
