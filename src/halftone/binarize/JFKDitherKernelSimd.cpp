#include "halftone/binarize/JFKDitherKernelSimd.h"

#include "halftone/binarize/JFKDitherKernel.h"

// Non-x86-64 builds ignore the level and always get the scalar template; skipZero picks the
// instantiation of either line.
JFKDitherLine8Out2Fn* JFKDitherLine8Out2For(SimdLevel level, bool skipZero) {
#if defined(__x86_64__)
  if (level >= SimdLevel::Avx2) return skipZero ? JFKDitherLine8Out2Avx2<true> : JFKDitherLine8Out2Avx2<false>;
#else
  (void)level;
#endif
  return skipZero ? JFKDitherLine<uint8_t, 2, true> : JFKDitherLine<uint8_t, 2, false>;
}
