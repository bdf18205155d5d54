// The float 1:1:1 colour conversion on eight AVX lanes: one lane per pixel
// of a block line. The tone lookups stay scalar; each lane then computes
// float(tone value) * coefficient, which is exactly the table entry the
// scalar converter reads (the tables hold those products), and adds the
// three products and the level shift in the scalar code's order, so every
// Y, Cb and Cr value is bit-identical to ConvertMcu's.
#include "codec/jpeg/JpegConverters.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace qz::jpeg {

void ConvertBlock111FloatAvx2(const uint8_t* src, uint32_t stride, int32_t bytesPerPixel, bool bgr,
                              const uint8_t* tone, const SFloatColorTables& t, float* y, float* cb, float* cr) {
    const int ri = bgr ? 2 : 0;
    const int bi = bgr ? 0 : 2;
    // Table entry 1 of each product table is the coefficient itself.
    const __m256 ky0 = _mm256_set1_ps(t.y[0][1]), ky1 = _mm256_set1_ps(t.y[1][1]), ky2 = _mm256_set1_ps(t.y[2][1]);
    const __m256 kb0 = _mm256_set1_ps(t.cb[0][1]), kb1 = _mm256_set1_ps(t.cb[1][1]), kb2 = _mm256_set1_ps(t.cb[2][1]);
    const __m256 kr0 = _mm256_set1_ps(t.cr[0][1]), kr1 = _mm256_set1_ps(t.cr[1][1]), kr2 = _mm256_set1_ps(t.cr[2][1]);
    const __m256 shift = _mm256_set1_ps(128.0f);
    for (int l = 0; l < 8; ++l) {
        const uint8_t* p = src + static_cast<size_t>(l) * stride;
        alignas(32) int32_t r[8], g[8], b[8];
        for (int x = 0; x < 8; ++x, p += bytesPerPixel) {
            r[x] = tone[p[ri]];
            g[x] = tone[p[1]];
            b[x] = tone[p[bi]];
        }
        const __m256 rf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(r)));
        const __m256 gf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(g)));
        const __m256 bf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(b)));
        const __m256 yv = _mm256_sub_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rf, ky0), _mm256_mul_ps(gf, ky1)), _mm256_mul_ps(bf, ky2)),
            shift);
        const __m256 cbv =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rf, kb0), _mm256_mul_ps(gf, kb1)), _mm256_mul_ps(bf, kb2));
        const __m256 crv =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rf, kr0), _mm256_mul_ps(gf, kr1)), _mm256_mul_ps(bf, kr2));
        _mm256_storeu_ps(y + 8 * l, yv);
        _mm256_storeu_ps(cb + 8 * l, cbv);
        _mm256_storeu_ps(cr + 8 * l, crv);
    }
}

}  // namespace qz::jpeg

#endif
