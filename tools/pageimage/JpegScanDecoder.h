// A page-image JPEG stream's quantised coefficients, every block of every
// component stored: the tests read the library's encoder output with it.
// It is the reader's own parser (JpegHeader.h) and entropy decoder
// (JpegEntropy.h) with a sink that keeps the blocks, so it takes and
// refuses exactly what the reader does; the reader itself decodes an
// object a row at a time (JpegObject.h) and keeps none of this.
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGSCANDECODER_H
#define QZ_TOOLS_PAGEIMAGE_JPEGSCANDECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JpegHeader.h"

namespace pageimage {

struct JpegScan : JpegHeader {
    std::vector<JpegSegment> segments;  // every segment up to the scan's
    std::vector<uint8_t> scanBits;      // entropy-coded bytes with stuffing removed
};

// Parses and decodes; false with a reason where ParseJpegHeader or the
// entropy decoder refuses the stream (the segments read so far are kept).
bool DecodeJpegScan(const uint8_t* data, size_t size, JpegScan* out, std::string* error, JpegFrame frame = {});

}  // namespace pageimage

#endif
