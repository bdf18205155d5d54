// Forward DCTs with quantisation. The float AAN transform is the one the
// encoder uses; the integer forms (AAN on 16-bit values, its quick form, and
// the direct Chen form ESD2) are the alternative forms.
#ifndef QZ_CODEC_JPEG_JPEGDCT_H
#define QZ_CODEC_JPEG_JPEGDCT_H

#include <cstdint>

#include "platform/SimdLevel.h"

namespace qz::jpeg {

// Integer quantisation entry for the integer AAN transform.
struct SQuantTriple {
    int16_t half;
    int16_t minusHalf;
    int16_t step;
};

// Float AAN DCT of `block` (natural order, in place), then
// out[k] = trunc((x +/- half[k]) x mult[k]).
void DctAndQtiz_Chen_Float(float* block, const float* mult, const float* half, int32_t* out);
// The same on eight AVX lanes: every lane does the scalar operations in the
// same order (no fused multiply-add), so the coefficients are the same.
void DctAndQtiz_Chen_Float_Avx2(float* block, const float* mult, const float* half, int32_t* out);
using FloatDctFn = void (*)(float* block, const float* mult, const float* half, int32_t* out);
// The float transform of an instruction-set level, and the one of Simd_Level().
FloatDctFn FloatDctPath(SimdLevel level);
FloatDctFn ChosenFloatDct();

// Integer AAN DCT (multipliers in 1/1024) of `block` in place, quantised by
// the triples; with dcAccuracy 1 the DC is quantised at 16 times the scale.
void DctAndQtiz_Chen(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out);
// The same transform, dividing without the half-step rounding.
void DctAndQtiz_Chen_Quick(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out);

// Direct Chen-form DCT in 1/4096 units giving the standard DCT scale, then
// truncating division by `divisors`; result in place (natural order).
void DctAndQtiz_ESD2(int16_t* block, const int16_t* divisors, int dcAccuracy);

}  // namespace qz::jpeg

#endif
