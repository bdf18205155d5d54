// Threshold-matrix dither (halftone type 3): the edge fix-up functions every
// dither kernel ends with. The kernels themselves are one template
// (JFKDitherKernel.h).
#ifndef QZ_HALFTONE_BINARIZE_JFKBINARIZEDITHER_H
#define QZ_HALFTONE_BINARIZE_JFKBINARIZEDITHER_H

#include <cstdint>

#include "qz_export.h"

// Repair the partial first and last bytes of an area [x, x + w) of a 2-bit
// (4 pixels per byte) or 1-bit (8 pixels per byte) line after the kernel
// wrote its whole bytes: pixels before x take their bits from saved (the
// byte holding pixel x before the kernel ran), pixels from x + w on in the
// last byte become 0, and the codes those pixels had are taken off the
// counters. w = 0 changes nothing.
QZ_EXPORT void JFKBinarizeFraction2Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w);
QZ_EXPORT void JFKBinarizeFraction1Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w);

#endif
