// The inverse DCT of the reader's JPEG decoder: a separable integer
// transform (a factored 1-D transform of eight points, 12 multiplications,
// down the columns, then along the rows) in 13-bit fixed-point constants,
// with two extra bits kept between the passes for 8-bit samples and one for
// 12-bit ones, as the classic accurate-integer decoders do: an 8-bit block
// comes out as theirs does, and every sample of a 12-bit block lies within
// one level of the rounded textbook transform. Arithmetic in 64 bits, so no
// coefficient a damaged stream holds can overflow it.
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGIDCT_H
#define QZ_TOOLS_PAGEIMAGE_JPEGIDCT_H

#include <cstddef>
#include <cstdint>

namespace pageimage {

// One block: its 64 quantised coefficients (natural order) times their
// quantisers `qt`, transformed, level-shifted by 2^(Precision - 1) and
// clamped to 0 .. 2^Precision - 1, into 8 rows of 8 samples `stride`
// samples apart. Precision is 8 or 12.
template <int Precision>
void InverseDct(const int32_t* coef, const uint16_t* qt, int16_t* out, ptrdiff_t stride);

extern template void InverseDct<8>(const int32_t*, const uint16_t*, int16_t*, ptrdiff_t);
extern template void InverseDct<12>(const int32_t*, const uint16_t*, int16_t*, ptrdiff_t);

}  // namespace pageimage

#endif
