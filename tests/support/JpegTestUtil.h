// Helpers of the JPEG encoder tests: band images, the caller's call order,
// libjpeg's default tables and PSNR (libjpeg decoding: tools/pageimage/JpegPixels.h).
#ifndef QZ_TESTS_SUPPORT_JPEGTESTUTIL_H
#define QZ_TESTS_SUPPORT_JPEGTESTUTIL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codec/jpeg/JpegAPI.h"

namespace qztest {

using qz::jpeg::SDataPattern;

// Pattern the 8-bit band buffer passes (RGBX, pad after, T10, float colour).
SDataPattern Pattern8();
// Pattern the 12-bit band buffer passes.
SDataPattern Pattern12();

// Samples of a band: width x height pixels of `channels` (3 RGB or 1 gray)
// in RGB order; smooth gradients with a white margin, or noise.
std::vector<uint8_t> SmoothImage(int width, int height, int channels);
std::vector<uint8_t> NoiseImage(int width, int height, int channels, uint32_t seed);

// Lays samples out as the pattern describes (order, pad byte, line stride).
std::vector<uint8_t> LayOut(const std::vector<uint8_t>& samples, int width, int height,
                            const SDataPattern& pattern, uint32_t lineBytes);

struct EncodeResult {
    std::vector<uint8_t> stream;
    std::vector<int32_t> chunkLengths;  // header, every Compress chunk, Close
};
// Runs Open, SetData/Compress per MCU row and Close in the callers' order.
// fastPaths 0 or 1 picks the scalar or the fast coding paths (-1: the default).
EncodeResult EncodeBand(const std::vector<uint8_t>& laidOut, int width, int height,
                        SDataPattern pattern, uint32_t lineBytes, int32_t chunkSize = 32768,
                        int integerForm = -1, int fastPaths = -1);

// The Huffman tables libjpeg writes by default (JPEG Annex K, Tables K.3 to
// K.6), keyed by their class/identifier byte (0x00, 0x01, 0x10, 0x11): that
// byte, the 16 counts and the symbols, as in a DHT segment.
std::map<int, std::vector<uint8_t>> LibjpegStandardHuffmanTables();

// PSNR of the top-left width x height region of `decoded` (decodedWidth
// pixels a line) against `samples`.
double Psnr(const std::vector<uint8_t>& samples, const std::vector<uint8_t>& decoded, int width,
            int height, int decodedWidth, int channels);

}  // namespace qztest

#endif
