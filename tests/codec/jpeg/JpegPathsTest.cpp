// The block coder's two bit writers (bytes one by one, and 32-bit words with
// one 0xFF test) give byte-identical streams and chunk boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "support/JpegTestUtil.h"

namespace qztest {
namespace {

// Widths 1-40 and a spread up to 3072, heights 1-40, both precisions, every
// sampling form, RGB and gray, smooth and noisy content (noise at quality
// T12 gives long codes and many 0xFF bytes), 2048-byte chunks so that words meet
// the chunk's end and the carry area.
TEST(JpegPaths, WordWriterGivesTheSameStream) {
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

}  // namespace
}  // namespace qztest
