// The plain three-input kernels for 10 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<10, JFKColorConvert3DPlainForm>;
