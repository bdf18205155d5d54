// The float 1:1:1 colour conversion on eight AVX lanes: one lane per pixel
// of a block line. The tone lookups stay scalar (skipped for 4-byte pixels
// when the tone table is the identity); each lane then computes
// float(tone value) * coefficient, which is exactly the table entry the
// scalar converter reads (the tables hold those products), and adds the
// three products and the level shift in the scalar code's order, so every
// Y, Cb and Cr value is bit-identical to ConvertMcu's.
#include "codec/jpeg/JpegConverters.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace qz::jpeg {

namespace {

bool ToneIsIdentity(const uint8_t* tone) {
    const __m256i step = _mm256_set1_epi8(32);
    __m256i expected = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                        21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    __m256i same = _mm256_set1_epi8(-1);
    for (int k = 0; k < 8; ++k) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tone + 32 * k));
        same = _mm256_and_si256(same, _mm256_cmpeq_epi8(t, expected));
        expected = _mm256_add_epi8(expected, step);
    }
    return _mm256_movemask_epi8(same) == -1;
}

}  // namespace

void ConvertBlock111FloatAvx2(const uint8_t* src, uint32_t stride, int32_t bytesPerPixel, bool bgr,
                              const uint8_t* tone, const SFloatColorTables& t, float* y, float* cb, float* cr) {
    const int ri = bgr ? 2 : 0;
    const int bi = bgr ? 0 : 2;
    // Table entry 1 of each product table is the coefficient itself.
    const __m256 ky0 = _mm256_set1_ps(t.y[0][1]), ky1 = _mm256_set1_ps(t.y[1][1]), ky2 = _mm256_set1_ps(t.y[2][1]);
    const __m256 kb0 = _mm256_set1_ps(t.cb[0][1]), kb1 = _mm256_set1_ps(t.cb[1][1]), kb2 = _mm256_set1_ps(t.cb[2][1]);
    const __m256 kr0 = _mm256_set1_ps(t.cr[0][1]), kr1 = _mm256_set1_ps(t.cr[1][1]), kr2 = _mm256_set1_ps(t.cr[2][1]);
    const __m256 shift = _mm256_set1_ps(128.0f);
    // 4-byte pixels through an identity tone table: a line's eight pixels
    // are one vector of words, each channel a byte of its word. Only bytes
    // 0-30 of the line are read (the 32nd may lie past the pixels): the
    // upper half comes from bytes 15-30 moved down one byte.
    const bool words = bytesPerPixel == 4 && ToneIsIdentity(tone);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    for (int l = 0; l < 8; ++l) {
        const uint8_t* p = src + static_cast<size_t>(l) * stride;
        __m256 rf, gf, bf;
        if (words) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hi = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15)), 1);
            const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
            rf = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8 * ri), byteMask));
            gf = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), byteMask));
            bf = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8 * bi), byteMask));
        } else {
            alignas(32) int32_t r[8], g[8], b[8];
            for (int x = 0; x < 8; ++x, p += bytesPerPixel) {
                r[x] = tone[p[ri]];
                g[x] = tone[p[1]];
                b[x] = tone[p[bi]];
            }
            rf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(r)));
            gf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(g)));
            bf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(b)));
        }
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
