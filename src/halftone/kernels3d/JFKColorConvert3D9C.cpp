// The plain three-input kernels for 9 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<9, JFKColorConvert3DPlainForm>;
