// The block coder's zig-zag gather on AVX2 lanes: eight coefficients per
// gather, their non-zero flags taken eight at a time from the compare mask.
#include "codec/jpeg/JpegCoder.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace qz::jpeg {

uint64_t ZigzagNonZeroAvx2(const int32_t* coef, int32_t* zz) {
    uint64_t mask = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (int g = 0; g < 8; ++g) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kZigzag + 8 * g));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(coef), index, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zz + 8 * g), v);
        const uint32_t isZero = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, zero))));
        mask |= uint64_t{~isZero & 0xFFu} << (8 * g);
    }
    return mask & ~uint64_t{1};  // the DC term is coded apart
}

}  // namespace qz::jpeg

#endif
