// The plain three-input kernels for 8 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<8, JFKColorConvert3DPlainForm>;
