// Pixels of a page-image JPEG object: 8-bit streams through libjpeg,
// 12-bit ones (which libjpeg does not decode) from the scan decoder's
// coefficients (JpegScanDecoder.h) by dequantisation, the textbook inverse
// DCT in double precision, the level shift of the stream's precision and
// the JFIF YCbCr-to-RGB conversion, their samples scaled to 8 bits
// (divided by 16, rounded).
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGPIXELS_H
#define QZ_TOOLS_PAGEIMAGE_JPEGPIXELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "JpegScanDecoder.h"

namespace pageimage {

// Three components sampled 1:1 (YCbCr) give RGB, one gives gray; samples
// of the scan's width x height, 8 bits each. False with a reason for other
// layouts.
bool JpegScanPixels(const JpegScan& scan, std::vector<uint8_t>* out, int* channels, std::string* error);

// Decodes an 8-bit stream with libjpeg into RGB (3) or gray (1) samples of
// the stream's SOF size; false when libjpeg refuses it.
bool LibjpegDecode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out, int* width, int* height,
                   int* channels, std::string* error);

}  // namespace pageimage

#endif
