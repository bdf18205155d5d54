// Pixels of a decoded JPEG scan (JpegScanDecoder): dequantisation, the
// textbook inverse DCT in double precision, the level shift of the
// stream's precision and the JFIF YCbCr-to-RGB conversion. It serves where
// libjpeg has no decoder: 12-bit streams, whose samples it scales to 8
// bits (divided by 16, rounded).
#ifndef QZ_TESTS_SUPPORT_JPEGPIXELS_H
#define QZ_TESTS_SUPPORT_JPEGPIXELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/JpegScanDecoder.h"

namespace qztest {

// Three components sampled 1:1 (YCbCr) give RGB, one gives gray; samples
// of the scan's width x height, 8 bits each. False with a reason for other
// layouts.
bool JpegScanPixels(const JpegScan& scan, std::vector<uint8_t>* out, int* channels, std::string* error);

}  // namespace qztest

#endif
