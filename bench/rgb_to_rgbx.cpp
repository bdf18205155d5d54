// RGB to RGBX widening of two-line bands in cache, beside a plain SSSE3
// byte-shuffle loop (four pixels per 16-byte load) doing the same work.
// QZ_SIMD=scalar measures the scalar reference path.
#include <benchmark/benchmark.h>

#include <tmmintrin.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"
#include "pixelformat/RGBtoRGBX.h"

namespace {

__attribute__((target("ssse3"))) void ShuffleWiden(const unsigned char* in, unsigned char* out, unsigned width)
{
    // Each 4-byte output slot takes the next three source bytes. The -1 entries have the high bit
    // set, so the shuffle writes 0 as the X byte, and source bytes 12-15 are unused.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    unsigned i = 0;
    // The 16-byte load reaches into pixel i+5, so a vector step needs six pixels left, though each
    // step advances only four. For width 640 the last step is at 632, and the tail does pixels
    // 636-639.
    for (; i + 6 <= width; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_shuffle_epi8(v, spread));
    }
    // Leftover pixels get the same zero X byte as the shuffle path.
    for (; i < width; ++i) {
        std::memcpy(out + 4 * i, in + 3 * i, 3);
        out[4 * i + 3] = 0;
    }
}

void BM_RGBtoRGBX(benchmark::State& state)
{
    const unsigned width = static_cast<unsigned>(state.range(0));
    const unsigned rows = 2;
    std::vector<unsigned char> band(size_t{width} * 3 * rows);
    for (size_t i = 0; i < band.size(); ++i) band[i] = static_cast<unsigned char>(i * 31);
    std::vector<unsigned char> refOut(size_t{width} * 4 * rows);
    CRGBtoRGBX conv;
    conv.GetSrcFormat(1);
    tagBANDBMP src{width * 3, band.data()};
    tagBANDBMP dst{};
    SideBySide(
        state, static_cast<int64_t>(band.size()), 64,
        [&] {
            conv.Convert(rows, width, &src, &dst);
            benchmark::DoNotOptimize(dst.Bits);
            benchmark::ClobberMemory();
        },
        [&] {
            for (unsigned y = 0; y < rows; ++y)
                ShuffleWiden(band.data() + size_t{y} * width * 3, refOut.data() + size_t{y} * width * 4, width);
            benchmark::DoNotOptimize(refOut.data());
            benchmark::ClobberMemory();
        });
}
// Widths are in pixels: 640 makes a 3840-byte two-row input band, 14400 an 86400-byte one.
BENCHMARK(BM_RGBtoRGBX)->Arg(640)->Arg(7200)->Arg(14400)->UseManualTime();

}  // namespace
