// Everything an instantiation of the colour-conversion kernels needs: the
// forms and the three geometry templates. Included only by the small files
// that instantiate one ink count each.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPLAIN_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DPLAIN_H

#include "halftone/kernels3d/JFKColorConvert3DExpand.h"
#include "halftone/kernels3d/JFKColorConvert3DNormal.h"
#include "halftone/kernels3d/JFKColorConvert3DReduceH.h"
#include "halftone/kernels3d/JFKColorConvertForm.h"

#endif
