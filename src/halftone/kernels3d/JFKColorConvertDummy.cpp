// The empty kernels of the user-table and white-print ReduceH slots, and the
// grid size of the three-input LUT.
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

int JFKColorConvertDummy(JFKColorCvtLut* const*, const void*, JFKIntermediateData*, uint32_t, int32_t, int32_t, int32_t,
                         const uint8_t* const* const*, const uint8_t* const*, int32_t, int32_t, int32_t) {
  return 0;
}

int JFKColorConvertDummyWp(JFKColorCvtLut* const*, const void*, JFKIntermediateData*, uint32_t, int32_t, int32_t,
                           int32_t, const uint8_t* const* const*, const uint8_t* const*, int32_t, int32_t, int32_t) {
  return 0;
}

uint32_t JFKGetColorCvt3DLutGridNumCore() { return 64; }
