// The scalar and the fast coding paths (float transform and float colour
// conversion on vector lanes, bit writer putting 32-bit words with one 0xFF
// test) give bit-identical coefficients and converted samples, and
// byte-identical streams and chunk boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "codec/jpeg/JpegCoder.h"
#include "codec/jpeg/JpegConverters.h"
#include "codec/jpeg/JpegDct.h"
#include "support/JpegTestUtil.h"

namespace qztest {
namespace {

// Widths 1-40 and a spread up to 3072, heights 1-40, both precisions, every
// sampling form, RGB and gray, smooth and noisy content (noise at quality
// T12 gives long codes and many 0xFF bytes), 2048-byte chunks so that words meet
// the chunk's end and the carry area.
TEST(JpegPaths, FastPathsGiveTheSameStream) {
    std::vector<int> widths;
    for (int w = 1; w <= 40; ++w) widths.push_back(w);
    for (int w : {63, 64, 65, 129, 500, 1023, 2048, 3072}) widths.push_back(w);
    int cases = 0;
    for (int width : widths) {
        for (int height : {1, 7, 8, 9, 16, 17, 40}) {
            if (width > 200 && height > 17) continue;  // keep the large ones short
            for (int precision12 : {0, 1}) {
                for (uint32_t sampling = 0; sampling < 4; ++sampling) {
                    const bool gray = (width + height + sampling) % 5 == 0;
                    SDataPattern p = precision12 ? Pattern12() : Pattern8();
                    p.sampling = gray ? 4 : sampling;
                    p.colorOrder = gray ? 2 : p.colorOrder;
                    if (!precision12) p.quality = static_cast<uint32_t>(cases % 3);
                    // Sample order, pixel layout, colour coefficients and
                    // tone table vary too: the lane converter reads them all.
                    if (!gray) p.colorOrder = cases % 3 == 1 ? 1 : 0;
                    p.pixelLayout = static_cast<uint32_t>(cases / 3 % 3);
                    p.colorMode = static_cast<uint32_t>(cases / 2 % 2);
                    p.colNumber = static_cast<uint32_t>(1 + cases % 8);
                    const int channels = gray ? 1 : 3;
                    const std::vector<uint8_t> samples =
                        cases % 2 ? NoiseImage(width, height, channels, static_cast<uint32_t>(cases))
                                  : SmoothImage(width, height, channels);
                    const uint32_t lineBytes = static_cast<uint32_t>(width) * 4 + 3;
                    const std::vector<uint8_t> laidOut = LayOut(samples, width, height, p, lineBytes);
                    const int32_t chunk = cases % 4 == 0 ? 32768 : 2048;
                    const EncodeResult bytes = EncodeBand(laidOut, width, height, p, lineBytes, chunk, -1, 0);
                    const EncodeResult words = EncodeBand(laidOut, width, height, p, lineBytes, chunk, -1, 1);
                    ASSERT_EQ(words.stream, bytes.stream) << width << " x " << height << " sampling " << sampling;
                    ASSERT_EQ(words.chunkLengths, bytes.chunkLengths);
                    ++cases;
                }
            }
        }
    }
}

// Random blocks of sample-scale values (integers, fractions, flat blocks
// whose AC terms are exactly 0, extremes), random steps, and steps chosen so
// that (x + h) m lands on a whole number plus one half: every coefficient and
// the transformed block equal the scalar transform's, bit for bit.
TEST(JpegPaths, FloatTransformOnLanesMatchesTheScalarOne) {
    const qz::jpeg::FloatDctFn fast = qz::jpeg::FloatDctPath(Simd_ProcessorLevel());
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
    for (int round = 0; round < 20000; ++round) {
        float a[64], b[64], mult[64], half[64];
        const int kind = round % 4;
        for (int k = 0; k < 64; ++k) {
            switch (kind) {
            case 0: a[k] = std::round(sample(rng)); break;
            case 1: a[k] = sample(rng); break;
            case 2: a[k] = static_cast<float>(round % 255) - 128.0f; break;
            default: a[k] = rng() % 2 ? -128.0f : 127.0f; break;
            }
            const float step = static_cast<float>(1 + rng() % (round % 3 == 0 ? 4 : 255));
            mult[k] = 1.0f / (step * 8.0f);
            half[k] = 0.5f / mult[k];
        }
        std::memcpy(b, a, sizeof a);
        int32_t outA[64], outB[64];
        qz::jpeg::DctAndQtiz_Chen_Float(a, mult, half, outA);
        fast(b, mult, half, outB);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "round " << round;
        ASSERT_EQ(std::memcmp(outA, outB, sizeof outA), 0) << "round " << round;
    }
}

// Whether the lane forms can run here. Without AVX2 there is nothing of
// them to compare: the coder must then never choose them, even when told to
// take its fast paths.
bool LanePathRuns() {
    if (Simd_ProcessorLevel() >= SimdLevel::Avx2) return true;
    qz::jpeg::CJpegCoder coder;
    coder.UseFastPaths(true);
    EXPECT_FALSE(coder.Lanes());
    return false;
}

// The zig-zag non-zero mask on lanes against the scalar one: each position
// alone, then random blocks of every density.
TEST(JpegPaths, NonZeroMaskOnLanesMatchesTheScalarOne) {
    if (!LanePathRuns()) return;
    std::mt19937 rng(47);
    int32_t coef[65] = {};
    for (int n = 0; n < 64; ++n) {
        coef[n] = n % 2 ? -1 : 70000;
        ASSERT_EQ(qz::jpeg::ZigzagNonZeroAvx2(coef), qz::jpeg::ZigzagNonZero(coef)) << n;
        coef[n] = 0;
    }
    for (int round = 0; round < 2000; ++round) {
        for (int n = 0; n < 64; ++n) coef[n] = static_cast<int>(rng() % 64) < round % 65 ? static_cast<int32_t>(rng() % 9) - 4 : 0;
        ASSERT_EQ(qz::jpeg::ZigzagNonZeroAvx2(coef), qz::jpeg::ZigzagNonZero(coef)) << round;
    }
}

// The float 1:1:1 conversion on lanes against the scalar converter's sums
// of table entries, bit for bit: every tone value in each channel, both
// coefficient sets, RGB and BGR, 3- and 4-byte pixels.
TEST(JpegPaths, ColourConversionOnLanesMatchesTheTables) {
    if (!LanePathRuns()) return;
    std::mt19937 rng(43);
    for (int round = 0; round < 256; ++round) {
        const bool floatMode = round % 2;
        const bool bgr = round / 2 % 2;
        const int bpp = 3 + round / 4 % 2;
        const qz::jpeg::SFloatColorTables& t = qz::jpeg::FloatColorTables(floatMode);
        uint8_t tone[256];
        for (int v = 0; v < 256; ++v) tone[v] = static_cast<uint8_t>(round < 128 ? v : rng());
        const uint32_t stride = 8 * bpp + 5;
        std::vector<uint8_t> src(stride * 8);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i % 64 == 0 ? round : rng());
        float y[64], cb[64], cr[64];
        qz::jpeg::ConvertBlock111FloatAvx2(src.data(), stride, bpp, bgr, tone, t, y, cb, cr);
        for (int l = 0; l < 8; ++l) {
            for (int x = 0; x < 8; ++x) {
                const uint8_t* p = &src[l * stride + x * bpp];
                const int r = tone[p[bgr ? 2 : 0]], g = tone[p[1]], b = tone[p[bgr ? 0 : 2]];
                const float ey = t.y[0][r] + t.y[1][g] + t.y[2][b] - 128.0f;
                const float ecb = t.cb[0][r] + t.cb[1][g] + t.cb[2][b];
                const float ecr = t.cr[0][r] + t.cr[1][g] + t.cr[2][b];
                ASSERT_EQ(std::memcmp(&y[l * 8 + x], &ey, 4), 0) << round;
                ASSERT_EQ(std::memcmp(&cb[l * 8 + x], &ecb, 4), 0) << round;
                ASSERT_EQ(std::memcmp(&cr[l * 8 + x], &ecr, 4), 0) << round;
            }
        }
    }
}

}  // namespace
}  // namespace qztest
