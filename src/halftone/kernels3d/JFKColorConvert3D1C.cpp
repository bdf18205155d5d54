// The plain three-input kernels for 1 ink.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<1, JFKColorConvert3DPlainForm>;
