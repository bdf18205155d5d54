// The plain three-input kernels for 6 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<6, JFKColorConvert3DPlainForm>;
