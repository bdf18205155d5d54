// Constant tables of the JPEG encoder: quantisation tables, Huffman table
// segments (standard and the 16-category / 242-symbol set of the 12-bit
// modes), the zigzag order and the AAN scale factors, plus the code tables
// derived from the Huffman segments.
#ifndef QZ_CODEC_JPEG_JPEGTABLES_H
#define QZ_CODEC_JPEG_JPEGTABLES_H

#include <array>
#include <cstdint>

namespace qz::jpeg {

// Code lengths and codes of one Huffman table, indexed by position index:
// DC tables by size category; AC tables by run x W + size (+1 when run is 15),
// EOB at 0 and ZRL at 15 x W + 1 (W is kColumNum of the set).
struct SHuffmanCodeTable {
    int32_t count;
    const uint32_t* size;
    const uint32_t* code;
};

// Quantisation tables, 64 entries in natural (row-major) order.
extern const uint16_t kYQuantumT[64];
extern const uint16_t kCQuantumT[64];
extern const uint16_t kYQuantumT8[64];
extern const uint16_t kCQuantumT8[64];
extern const uint16_t kYQuantumT10[64];
extern const uint16_t kCQuantumT10[64];
extern const uint16_t kYQuantumT12[64];
extern const uint16_t kCQuantumT12[64];
extern const uint16_t kYQuantumT10_16[64];
extern const uint16_t kCQuantumT10_16[64];

// Complete DHT segments (FF C4, length, class/id, 16 counts, symbols).
extern const uint8_t kYDcDht[33];
extern const uint8_t kCDcDht[33];
extern const uint8_t kYAcDht[183];
extern const uint8_t kCAcDht[183];
extern const uint8_t kYDcDht16[37];
extern const uint8_t kCDcDht16[37];
extern const std::array<uint8_t, 263> kYAcDht16;
extern const std::array<uint8_t, 263> kCAcDht16;

// Natural index of each zigzag position; entry 64 addresses the sentinel.
extern const int32_t kZigzag[65];
// AAN scale factors in 1/16384, natural order.
extern const int16_t aanscales[64];
// a[0] = 1, a[k] = cos(k pi / 16) x sqrt 2.
extern const double kAanFactor[8];

// Parameters per Huffman set (0 standard, 1 16-category).
inline constexpr int32_t kCoeffRange[2] = {256, 256};
inline constexpr int32_t kColumNum[2] = {10, 15};
inline constexpr int32_t kMaxBitLen[2] = {25, 25};
inline constexpr int32_t kCacheBitWidth[2] = {8, 8};
inline constexpr int32_t kEobPosIdx = 0;
inline constexpr int32_t kZrlPosIdx[2] = {151, 226};

// Code tables built from the DHT segments (JPEG Annex C).
extern const SHuffmanCodeTable kYDcHuffmanT;
extern const SHuffmanCodeTable kCDcHuffmanT;
extern const SHuffmanCodeTable kYAcHuffmanT;
extern const SHuffmanCodeTable kCAcHuffmanT;
extern const SHuffmanCodeTable kYDcHuffmanT16;
extern const SHuffmanCodeTable kCDcHuffmanT16;
extern const SHuffmanCodeTable kYAcHuffmanT16;
extern const SHuffmanCodeTable kCAcHuffmanT16;

// Position index of an AC symbol (run << 4 | size) in a set of width w.
constexpr int32_t AcPosIdx(int run, int size, int w) {
    if (size == 0) return run == 15 ? 15 * w + 1 : 0;
    return run * w + size + (run == 15 ? 1 : 0);
}

}  // namespace qz::jpeg

#endif
