// The plain three-input kernels for 4 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<4, JFKColorConvert3DPlainForm>;
