// The float AAN DCT with quantisation on eight AVX lanes. The 8 x 8 block is
// transposed so that each lane holds one row for the row pass, transposed
// back for the column pass (a lane per column), then quantised eight values
// at a time. Every lane runs the scalar flow graph's operations in the same
// order, multiplies and adds apart, so each coefficient is bit-identical to
// DctAndQtiz_Chen_Float's.
#include "codec/jpeg/JpegDct.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "codec/jpeg/JpegAan.h"

namespace qz::jpeg {

namespace {

// Eight float lanes with the compiler's vector arithmetic: each operator is
// one lane-wise operation of the scalar code.
using V8 = __m256;

inline V8 MulV8(V8 x, int i) { return x * kAanFloat[i]; }

// r[k] lane i <- r[i] lane k.
__attribute__((always_inline)) inline void Transpose(V8* r) {
    const __m256 t0 = _mm256_unpacklo_ps((r[0]), (r[1]));
    const __m256 t1 = _mm256_unpackhi_ps((r[0]), (r[1]));
    const __m256 t2 = _mm256_unpacklo_ps((r[2]), (r[3]));
    const __m256 t3 = _mm256_unpackhi_ps((r[2]), (r[3]));
    const __m256 t4 = _mm256_unpacklo_ps((r[4]), (r[5]));
    const __m256 t5 = _mm256_unpackhi_ps((r[4]), (r[5]));
    const __m256 t6 = _mm256_unpacklo_ps((r[6]), (r[7]));
    const __m256 t7 = _mm256_unpackhi_ps((r[6]), (r[7]));
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = (_mm256_permute2f128_ps(u0, u4, 0x20));
    r[1] = (_mm256_permute2f128_ps(u1, u5, 0x20));
    r[2] = (_mm256_permute2f128_ps(u2, u6, 0x20));
    r[3] = (_mm256_permute2f128_ps(u3, u7, 0x20));
    r[4] = (_mm256_permute2f128_ps(u0, u4, 0x31));
    r[5] = (_mm256_permute2f128_ps(u1, u5, 0x31));
    r[6] = (_mm256_permute2f128_ps(u2, u6, 0x31));
    r[7] = (_mm256_permute2f128_ps(u3, u7, 0x31));
}

}  // namespace

void DctAndQtiz_Chen_Float_Avx2(float* block, const float* mult, const float* half, int32_t* out) {
    V8 r[8];
    for (int k = 0; k < 8; ++k) r[k] = (_mm256_loadu_ps(block + 8 * k));
    Transpose(r);                             // lane i: row i
    AanPass<1, V8>(r, 1, 0, MulV8);           // rows
    Transpose(r);                             // lane u: column u
    AanPass<1, V8>(r, 1, 0, MulV8);           // columns
    const __m256 zero = _mm256_setzero_ps();
    const __m256 sign = _mm256_set1_ps(-0.0f);
    for (int k = 0; k < 8; ++k) {
        const __m256 x = (r[k]);
        _mm256_storeu_ps(block + 8 * k, x);
        // (x + h) m for x > 0, (x - h) m otherwise.
        const __m256 h = _mm256_loadu_ps(half + 8 * k);
        const __m256 positive = _mm256_cmp_ps(x, zero, _CMP_GT_OQ);
        const __m256 signedHalf = _mm256_blendv_ps(_mm256_xor_ps(h, sign), h, positive);
        const __m256 q = _mm256_mul_ps(_mm256_add_ps(x, signedHalf), _mm256_loadu_ps(mult + 8 * k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), _mm256_cvttps_epi32(q));
    }
}

}  // namespace qz::jpeg

#endif
