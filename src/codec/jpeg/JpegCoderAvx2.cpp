// The block coder's non-zero mask on AVX2 lanes: the flags of eight natural
// positions at a time from one compare, each flag byte moved to its zig-zag
// bits by a table (no gathers, which are slow on some processors).
#include "codec/jpeg/JpegCoder.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace qz::jpeg {

namespace {

// For natural positions 8g ... 8g + 7 flagged by the bits of a byte: their
// bits in zig-zag order. Built once from kZigzag (a constant table, set up
// before any dynamic initialisation).
struct SZigzagMasks {
    uint64_t bits[8][256];
};
SZigzagMasks BuildZigzagMasks() {
    uint8_t zigzagIndexOf[64];
    for (int k = 0; k < 64; ++k) zigzagIndexOf[kZigzag[k]] = static_cast<uint8_t>(k);
    SZigzagMasks t{};
    for (int g = 0; g < 8; ++g)
        for (int flags = 0; flags < 256; ++flags)
            for (int j = 0; j < 8; ++j)
                if (flags >> j & 1) t.bits[g][flags] |= uint64_t{1} << zigzagIndexOf[8 * g + j];
    return t;
}
const SZigzagMasks kZigzagMasks = BuildZigzagMasks();

}  // namespace

uint64_t ZigzagNonZeroAvx2(const int32_t* coef) {
    uint64_t mask = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (int g = 0; g < 8; ++g) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + 8 * g));
        const uint32_t isZero = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, zero))));
        mask |= kZigzagMasks.bits[g][~isZero & 0xFFu];
    }
    return mask & ~uint64_t{1};  // the DC term is coded apart
}

}  // namespace qz::jpeg

#endif
