// The fast path of the 8-bit, 2-bit threshold-matrix dither line beside the
// scalar template (JFKDitherKernel.h), and the choice between them. The fast
// path writes the same bytes and counts as the template for every input; the
// template stays the reference and is what QZ_SIMD=scalar runs.
#ifndef QZ_HALFTONE_BINARIZE_JFKDITHERKERNELSIMD_H
#define QZ_HALFTONE_BINARIZE_JFKDITHERKERNELSIMD_H

#include <cstdint>

#include "halftone/binarize/JFKDitherWalk.h"
#include "platform/SimdLevel.h"

struct JFKDitherTones;

using JFKDitherLine8Out2Fn = void(uint8_t* out, uint32_t* counters, const uint8_t* ink, const JFKDitherTones& tones,
                                  const JFKDitherMatrixView& matrix, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
                                  uint32_t line);

// 32 pixels (eight output bytes) per step with gathered SML values; the
// bytes around the steps go through the template (JFKDitherKernelAvx2.cpp).
template <bool SkipZero>
void JFKDitherLine8Out2Avx2(uint8_t* out, uint32_t* counters, const uint8_t* ink, const JFKDitherTones& tones,
                            const JFKDitherMatrixView& matrix, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
                            uint32_t line);

// The line the level allows: the AVX2 path from SimdLevel::Avx2 on, else the
// scalar template.
JFKDitherLine8Out2Fn* JFKDitherLine8Out2For(SimdLevel level, bool skipZero);

#endif
