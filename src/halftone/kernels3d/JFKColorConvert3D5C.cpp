// The plain three-input kernels for 5 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<5, JFKColorConvert3DPlainForm>;
