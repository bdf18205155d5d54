// The plain three-input kernels for 7 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<7, JFKColorConvert3DPlainForm>;
