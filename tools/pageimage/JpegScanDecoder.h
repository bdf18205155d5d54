// JPEG parser and entropy decoder of the stream reader's page-image objects
// (Huffman, sequential, one interleaved scan, 8- or 12-bit). It returns the
// quantised coefficients of every block, so that the reader and the tests
// can read a stream without the library's code. Every length, count and
// table index is checked before it is read or used, and nothing is sized
// from the frame header before the frame is known to be what the caller
// expects and the scan's bytes can code that many blocks.
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGSCANDECODER_H
#define QZ_TOOLS_PAGEIMAGE_JPEGSCANDECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pageimage {

struct JpegSegment {
    uint8_t marker;                // second marker byte (0xC0, 0xDB, ...)
    size_t offset;                 // offset of the FF byte
    std::vector<uint8_t> payload;  // bytes after the length field
};

struct JpegComponent {
    int id = 0, h = 1, v = 1, tq = 0, td = 0, ta = 0;
    int blocksW = 0, blocksH = 0;
    std::vector<int32_t> coef;  // blocksW x blocksH blocks of 64, natural order
    const int32_t* Block(int bx, int by) const { return &coef[(static_cast<size_t>(by) * blocksW + bx) * 64]; }
};

struct JpegScan {
    int sofMarker = 0, precision = 0, width = 0, height = 0;
    std::vector<JpegComponent> comps;
    uint16_t qt[4][64] = {};  // natural order
    std::vector<JpegSegment> segments;
    size_t scanStart = 0;  // first entropy-coded byte
    size_t eoiOffset = 0;  // offset of FF D9
    std::vector<uint8_t> scanBits;  // entropy-coded bytes with stuffing removed
};

// Zigzag position -> natural index (JPEG Figure A.6).
extern const int kZigzag[64];

// The frame size a caller requires of the SOF; 0 x 0 takes any.
struct JpegFrame {
    int width = 0, height = 0;
};

// Parses and decodes; false with a reason on any malformed input, on a
// frame other than `frame` (when given), or on a frame of more blocks than
// its scan bytes can code (each block takes two Huffman codes of at least
// one bit).
bool DecodeJpegScan(const uint8_t* data, size_t size, JpegScan* out, std::string* error, JpegFrame frame = {});

}  // namespace pageimage

#endif
