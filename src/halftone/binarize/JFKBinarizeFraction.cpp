// The two edge fix-up functions, one per output depth.
#include "halftone/binarize/JFKBinarizeDither.h"

#include "halftone/binarize/JFKDitherKernel.h"

void JFKBinarizeFraction2Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w) {
  JFKDitherFixEdges<2>(out, counters, saved, x, w);
}

void JFKBinarizeFraction1Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w) {
  JFKDitherFixEdges<1>(out, counters, saved, x, w);
}
