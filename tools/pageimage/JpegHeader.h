// The markers and segments of a page-image JPEG stream up to its scan, read
// into what decoding the scan needs: the frame, its components, the
// quantisation tables and the Huffman tables in a fast decoding form, and
// where the entropy-coded bytes lie (up to the image's end marker).
//
// One rule for every stream the reader decodes: it takes what the library's
// encoder writes (one baseline or extended sequential Huffman frame of 8- or
// 12-bit samples, one scan of every component in frame order, DQT, DHT,
// application and comment segments) and refuses, with a line naming it,
// anything it would not decode right: another frame type, a second frame,
// several scans, a restart interval, a table a component uses and no segment
// defines, a precision other than 8 or 12. Every length, count and table
// index is checked before it is read or used; nothing is sized from the
// frame before it is the frame the caller expects and the scan's bytes can
// code that many blocks (each block takes two Huffman codes of at least one
// bit).
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGHEADER_H
#define QZ_TOOLS_PAGEIMAGE_JPEGHEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pageimage {

// Zigzag position -> natural index (JPEG Figure A.6).
extern const int kZigzag[64];

struct JpegSegment {
    uint8_t marker;                // second marker byte (0xC0, 0xDB, ...)
    size_t offset;                 // offset of the FF byte
    std::vector<uint8_t> payload;  // bytes after the length field
};

struct JpegComponent {
    int id = 0, h = 1, v = 1, tq = 0, td = 0, ta = 0;
    // The component's blocks over the frame: its MCUs' blocks, each MCU h x v
    // blocks when the scan interleaves components, one block when it holds
    // this component alone.
    int blocksW = 0, blocksH = 0;
    std::vector<int32_t> coef;  // blocksW x blocksH blocks of 64, natural order (DecodeJpegScan only)
    const int32_t* Block(int bx, int by) const { return &coef[(static_cast<size_t>(by) * blocksW + bx) * 64]; }
};

// A Huffman table in decoding form. Codes of at most kLookBits bits are
// found in one look-up of the next kLookBits bits; longer ones by length
// from the canonical code's largest code of each length.
struct JpegHuffman {
    static constexpr int kLookBits = 9;
    bool present = false;
    uint16_t look[1 << kLookBits] = {};  // (length << 8) | symbol; 0: a longer code (or none)
    int32_t maxCode[17] = {};            // the largest code of each length; -1 none
    int32_t valueOffset[17] = {};        // symbol index of a code of each length, minus the code
    uint8_t symbols[256] = {};
    int count = 0;
    int largestSymbol = 0;
};

// The frame size a caller requires of the SOF; 0 x 0 takes any.
struct JpegFrame {
    int width = 0, height = 0;
};

struct JpegHeader {
    int sofMarker = 0, precision = 0, width = 0, height = 0;
    std::vector<JpegComponent> comps;
    uint16_t qt[4][64] = {};  // natural order
    JpegHuffman dc[4], ac[4];
    int mcusX = 0, mcusY = 0;  // MCUs a row, MCU rows
    size_t scanStart = 0;      // first entropy-coded byte
    size_t eoiOffset = 0;      // offset of FF D9
    uint64_t scanBytes = 0;    // entropy-coded bytes, stuffing left out
};

// Reads the stream's segments up to its scan and finds the scan's end.
// False with a reason on anything the decoder would not decode right, on a
// frame other than `frame` (when given) and on a frame of more blocks than
// its scan bytes can code. `segments` (when given) receives every segment
// read, also when a later one is refused; `scanBits` the entropy-coded
// bytes without their stuffing.
bool ParseJpegHeader(const uint8_t* data, size_t size, JpegHeader* out, std::string* error, JpegFrame frame = {},
                     std::vector<JpegSegment>* segments = nullptr, std::vector<uint8_t>* scanBits = nullptr);

}  // namespace pageimage

#endif
