// The stand-in for colour-conversion kernels whose forms are not built yet.
// Every dispatch slot that names such a kernel holds a member of this one
// template: it writes nothing and returns 1, so the per-band converter fails
// the band instead of printing it blank. The family headers in kernels3d/,
// kernels4d/ and kernels4dpd/ say which forms of their family stand in here;
// a built form replaces its alias there and the tables follow.
#ifndef QZ_HALFTONE_JFKCOLORCONVERTUNBUILT_H
#define QZ_HALFTONE_JFKCOLORCONVERTUNBUILT_H

#include <cstdint>

#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

// Optional parts of a kernel name, combined as bits.
enum : uint32_t {
  kJFKCvtFormPlain = 0,
  kJFKCvtFormUser = 1,        // reads the user colour table
  kJFKCvtFormUnderWhite = 2,  // clears the under-white ink
  kJFKCvtFormPd = 4,          // pattern dither on inks 1 and 2
  kJFKCvtFormWp = 8,          // computes the W ink of white print
};

// Components K (3 or 4), ink count N, form bits. The three geometries are
// distinct functions, so a dispatch slot still tells which one it holds.
template <int K, int N, uint32_t Form>
struct JFKColorConvertUnbuiltSet {
  static int ExpandH2NxV2(JFKColorCvtLut* const*, const void*, JFKIntermediateData*, uint32_t, int32_t, int32_t,
                          int32_t, const uint8_t* const* const*, const uint8_t* const*, int32_t, int32_t, int32_t) {
    return 1;
  }
  static int Normal(JFKColorCvtLut* const*, const void*, JFKIntermediateData*, uint32_t, int32_t, int32_t, int32_t,
                    const uint8_t* const* const*, const uint8_t* const*, int32_t, int32_t, int32_t) {
    return 1;
  }
  static int ReduceH(JFKColorCvtLut* const*, const void*, JFKIntermediateData*, uint32_t, int32_t, int32_t, int32_t,
                     const uint8_t* const* const*, const uint8_t* const*, int32_t, int32_t, int32_t) {
    return 1;
  }
};

#endif
