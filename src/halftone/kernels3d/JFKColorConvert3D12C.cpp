// The plain three-input kernels for 12 inks.
#include "halftone/kernels3d/JFKColorConvert3DPlain.h"

template struct JFKColorConvert3DKernelSet<12, JFKColorConvert3DPlainForm>;
