// The grid size of the four-input LUT.
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"

uint32_t JFKGetColorCvt4DLutGridNumCore() { return 32; }
