// The scalar and the fast coding paths (float transform on vector lanes, bit
// writer putting 32-bit words with one 0xFF test) give bit-identical
// coefficients and byte-identical streams and chunk boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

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

}  // namespace
}  // namespace qztest
