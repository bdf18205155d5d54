// RGB to RGBX widening with the SSSE3 byte shuffle: four pixels per 16-byte
// register, the fourth byte of each taken from a zero lane.
#include "pixelformat/RGBtoRGBX.h"

#if defined(__x86_64__)
#include <tmmintrin.h>

namespace {

__m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void RGBtoRGBX_RowSsse3(const unsigned char* in, unsigned char* out, unsigned width)
{
    // Bytes 0-11 of a register to four 4-byte pixels, and the same from
    // bytes 4-15 (a negative index gives the zero byte).
    const __m128i kSpread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i kSpreadHigh = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    size_t i = 0;
    // Sixteen pixels: 48 bytes in three registers, realigned to 12-byte groups.
    for (; i + 16 <= width; i += 16) {
        const __m128i a = Load(in + 3 * i);
        const __m128i b = Load(in + 3 * i + 16);
        const __m128i c = Load(in + 3 * i + 32);
        unsigned char* o = out + 4 * i;
        Store(o, _mm_shuffle_epi8(a, kSpread));
        Store(o + 16, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), kSpread));
        Store(o + 32, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), kSpread));
        Store(o + 48, _mm_shuffle_epi8(c, kSpreadHigh));
    }
    if (i == width) return;
    if (width >= 6) {
        // Four pixels while 16 bytes can be read; that leaves at most five,
        // which the register ending at the row's end holds from its byte 1:
        // pixels width-5 ... width-2 from bytes 1-12, width-4 ... width-1 from
        // bytes 4-15 (overlapping pixels already written, with the same values).
        for (; 3 * i + 16 <= 3 * size_t{width}; i += 4)
            Store(out + 4 * i, _mm_shuffle_epi8(Load(in + 3 * i), kSpread));
        if (i < width) {
            const __m128i kSpreadFrom1 = _mm_setr_epi8(1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1);
            const __m128i end = Load(in + 3 * size_t{width} - 16);
            Store(out + 4 * (size_t{width} - 5), _mm_shuffle_epi8(end, kSpreadFrom1));
            Store(out + 4 * (size_t{width} - 4), _mm_shuffle_epi8(end, kSpreadHigh));
        }
        return;
    }
    for (; i < width; ++i) {
        out[4 * i] = in[3 * i];
        out[4 * i + 1] = in[3 * i + 1];
        out[4 * i + 2] = in[3 * i + 2];
        out[4 * i + 3] = 0;
    }
}

#endif
