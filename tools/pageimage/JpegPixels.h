// Reference decoders the tests hold the reader's JPEG decoder
// (JpegObject.h) against; the reader itself uses neither. JpegScanPixels
// makes the pixels of the stored coefficients (JpegScanDecoder.h) by
// dequantisation, the textbook inverse DCT in double precision, the level
// shift of the stream's precision and the JFIF YCbCr-to-RGB conversion,
// their samples scaled to 8 bits (divided by 16, rounded, when 12-bit).
// LibjpegDecode is libjpeg, an independent decoder of 8-bit streams.
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGPIXELS_H
#define QZ_TOOLS_PAGEIMAGE_JPEGPIXELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "JpegScanDecoder.h"

namespace pageimage {

// One block back to samples by the textbook transform: the 64 coefficients
// (natural order) times their quantisers, level-shifted and clamped to the
// precision's range, unrounded.
void ReferenceInverseDct(const int32_t* coef, const uint16_t* qt, int precision, double* out);

// Three components sampled 1:1 (YCbCr) give RGB, one gives gray; samples
// of the scan's width x height, 8 bits each. False with a reason for other
// layouts.
bool JpegScanPixels(const JpegScan& scan, std::vector<uint8_t>* out, int* channels, std::string* error);

// Decodes an 8-bit stream with libjpeg into RGB (3) or gray (1) samples of
// the stream's SOF size; false when libjpeg refuses it or warns of corrupt
// data.
bool LibjpegDecode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out, int* width, int* height,
                   int* channels, std::string* error);

}  // namespace pageimage

#endif
