/*
 * Constant tables of the JPEG encoder: quantisation matrices, the zig-zag order, AAN scale factors
 * and complete DHT marker segments. The DC and AC segments are byte arrays, and the AC segments
 * that cover all 242 run/size symbols are built from them at compile time by MakeAc16. MakeCodes
 * walks each segment's counts and symbols to assign canonical codes, and the exported
 * SHuffmanCodeTable values point at those compile-time size and code arrays.
 */
#include "codec/jpeg/JpegTables.h"

#include <array>
#include <cstddef>

namespace qz::jpeg {

// clang-format off
const uint16_t kYQuantumT[64] = {
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99};
const uint16_t kCQuantumT[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};
const uint16_t kYQuantumT8[64] = {
    2, 2, 2, 2,  3,  4,  5,  6,
    2, 2, 2, 2,  3,  4,  5,  6,
    2, 2, 2, 2,  4,  5,  7,  9,
    2, 2, 2, 4,  5,  7,  9, 12,
    3, 3, 4, 5,  8, 10, 12, 12,
    4, 4, 5, 7, 10, 12, 12, 12,
    5, 5, 7, 9, 12, 12, 12, 12,
    6, 6, 9, 12, 12, 12, 12, 12};
const uint16_t kCQuantumT8[64] = {
     3,  3,  5,  9, 13, 15, 15, 15,
     3,  4,  6, 10, 14, 12, 12, 12,
     5,  6,  9, 14, 12, 12, 12, 12,
     9, 10, 14, 12, 12, 12, 12, 12,
    13, 14, 12, 12, 12, 12, 12, 12,
    15, 12, 12, 12, 12, 12, 12, 12,
    15, 12, 12, 12, 12, 12, 12, 12,
    15, 12, 12, 12, 12, 12, 12, 12};
const uint16_t kYQuantumT10[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2,
    1, 1, 1, 1, 1, 1, 2, 2,
    1, 1, 1, 1, 1, 2, 2, 3,
    1, 1, 1, 1, 2, 2, 3, 3,
    1, 1, 1, 2, 2, 3, 3, 3,
    1, 1, 2, 2, 3, 3, 3, 3};
const uint16_t kCQuantumT10[64] = {
    1, 1, 1, 1, 2, 3, 3, 3,
    1, 1, 1, 2, 3, 3, 3, 3,
    1, 1, 1, 3, 3, 3, 3, 3,
    1, 2, 3, 3, 3, 3, 3, 3,
    2, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3};
// kYQuantumT12 and kCQuantumT12 hold the same values, which also equal kYQuantumT10.
const uint16_t kYQuantumT12[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2,
    1, 1, 1, 1, 1, 1, 2, 2,
    1, 1, 1, 1, 1, 2, 2, 3,
    1, 1, 1, 1, 2, 2, 3, 3,
    1, 1, 1, 2, 2, 3, 3, 3,
    1, 1, 2, 2, 3, 3, 3, 3};
const uint16_t kCQuantumT12[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2,
    1, 1, 1, 1, 1, 1, 2, 2,
    1, 1, 1, 1, 1, 2, 2, 3,
    1, 1, 1, 1, 2, 2, 3, 3,
    1, 1, 1, 2, 2, 3, 3, 3,
    1, 1, 2, 2, 3, 3, 3, 3};
const uint16_t kYQuantumT10_16[64] = {
    1, 1, 1, 1, 1, 2, 3, 3,
    1, 1, 1, 1, 1, 3, 3, 3,
    1, 1, 1, 1, 2, 3, 4, 3,
    1, 1, 1, 1, 3, 5, 5, 3,
    1, 1, 2, 3, 4, 6, 6, 4,
    1, 2, 3, 4, 5, 6, 7, 5,
    3, 4, 4, 5, 6, 7, 7, 6,
    4, 5, 5, 6, 7, 6, 6, 6};
const uint16_t kCQuantumT10_16[64] = {
    1, 1, 1, 2, 6, 6, 6, 6,
    1, 1, 1, 4, 6, 6, 6, 6,
    1, 1, 3, 6, 6, 6, 6, 6,
    2, 4, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6};

// Entry i is the natural (row-major) index of the i-th coefficient in zig-zag order; for example,
// entry 2 is 8 (row 1, column 0). The 65th entry holds 64, one past the last index.
const int32_t kZigzag[65] = {
     0,  1,  8, 16,  9,  2,  3, 10,
    17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63,
    64};

// Each entry is round(16384 x kAanFactor[row] x kAanFactor[column]); row 1, column 1 gives 16384 x
// 1.387039845^2 = 31520.9, stored as 31521.
const int16_t aanscales[64] = {
    16384, 22725, 21407, 19266, 16384, 12873,  8867,  4520,
    22725, 31521, 29692, 26722, 22725, 17855, 12299,  6270,
    21407, 29692, 27969, 25172, 21407, 16819, 11585,  5906,
    19266, 26722, 25172, 22654, 19266, 15137, 10426,  5315,
    16384, 22725, 21407, 19266, 16384, 12873,  8867,  4520,
    12873, 17855, 16819, 15137, 12873, 10114,  6967,  3552,
     8867, 12299, 11585, 10426,  8867,  6967,  4799,  2446,
     4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

// kAanFactor[k] is sqrt(2) cos(k pi / 16) for k > 0 and 1 for k = 0; k = 4 gives exactly 1.
const double kAanFactor[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                              1.0, 0.785694958, 0.5411961,   0.275899379};

// Each segment is complete: marker FF C4, a two-byte length that counts itself, the class/id byte
// (0x00 and 0x01 for DC, 0x10 and 0x11 for AC), 16 counts of codes per length, then the symbols.
// Here the length is 2 + 1 + 16 + 12 = 31 (0x1F).
constexpr uint8_t kYDcDht[33] = {
    0xFF, 0xC4, 0x00, 0x1F, 0x00,
    0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kCDcDht[33] = {
    0xFF, 0xC4, 0x00, 0x1F, 0x01,
    0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The DC sizes here run to 15, so there are 16 symbols and the length is 0x23 = 35; the counts 1 +
// 5 + 10 x 1 cover all 16.
constexpr uint8_t kYDcDht16[37] = {
    0xFF, 0xC4, 0x00, 0x23, 0x00,
    0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr uint8_t kCDcDht16[37] = {
    0xFF, 0xC4, 0x00, 0x23, 0x01,
    0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The AC segments list 162 symbols, so their length is 2 + 1 + 16 + 162 = 181 (0xB5).
constexpr uint8_t kYAcDht[183] = {
    0xFF, 0xC4, 0x00, 0xB5, 0x10,
    0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D,
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA};
constexpr uint8_t kCAcDht[183] = {
    0xFF, 0xC4, 0x00, 0xB5, 0x11,
    0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77,
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
    0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
    0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5,
    0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA};
// clang-format on

namespace {

// The 242-symbol AC segments: the first `head` symbols of the standard table
// keep their order and short codes; every other symbol of the alphabet
// (EOB, ZRL, run 0..15 x size 1..15) follows in ascending order with 16 bits.
constexpr std::array<uint8_t, 263> MakeAc16(const uint8_t (&standard)[183], uint8_t id,
                                            const std::array<uint8_t, 16>& counts) {
    std::array<uint8_t, 263> seg{};
    seg[0] = 0xFF;
    seg[1] = 0xC4;
    seg[2] = 0x01;  // length 261
    seg[3] = 0x05;
    seg[4] = id;
    // head counts the symbols with lengths 1-15, and length 16 takes the rest. counts[15] must
    // therefore be 242 minus head for the segment to fill exactly 263 bytes; for Y, head is 28 and
    // 28 + 214 = 242.
    int head = 0;
    for (int i = 0; i < 16; ++i) {
        seg[5 + i] = counts[i];
        if (i < 15) head += counts[i];
    }
    bool used[256] = {};
    size_t n = 21;
    // The counts passed for lengths 1-10 match the `standard` table's counts, so canonical
    // assignment gives these head symbols the same codes they have there.
    for (int i = 0; i < head; ++i) {
        uint8_t s = standard[21 + i];
        seg[n++] = s;
        used[s] = true;
    }
    for (int s = 0; s < 256; ++s) {
        // The alphabet is EOB (0x00), ZRL (0xF0) and every run 0-15 with a nonzero size nibble, 2
        // + 16 x 15 = 242 symbols; `used` keeps the head symbols from appearing twice.
        bool inAlphabet = s == 0x00 || s == 0xF0 || (s & 15) != 0;
        if (inAlphabet && !used[s]) seg[n++] = static_cast<uint8_t>(s);
    }
    return seg;
}

}  // namespace

constexpr std::array<uint8_t, 263> kYAcDht16 = MakeAc16(kYAcDht, 0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 0, 0, 0, 0, 0, 214});
// The chroma counts give a head of 32, which leaves 210 symbols at length 16.
constexpr std::array<uint8_t, 263> kCAcDht16 = MakeAc16(kCAcDht, 0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 0, 0, 0, 0, 0, 210});

namespace {

// Size and code arrays of one table, indexed by position index (Annex C:
// canonical codes in order of increasing length, symbols in table order).
template <size_t N>
struct CodeArrays {
    // Entries that no segment symbol maps to keep size 0 and code 0.
    uint32_t size[N] = {};
    uint32_t code[N] = {};
};

template <size_t N>
constexpr CodeArrays<N> MakeCodes(const uint8_t* seg, bool ac, int w) {
    CodeArrays<N> t{};
    // Codes of one length are consecutive, and the shift appends a bit before the next length. In
    // kYDcDht, length 2 gives symbol 0 the code 00 and length 3 gives symbols 1-5 the codes 010 to
    // 110; code then reaches 7, is shifted to 14, and symbol 6 gets 1110.
    uint32_t code = 0;
    // Symbols start after the marker (2), length (2), class/id (1) and 16 counts, at offset 21;
    // seg[4 + len] is the count for length len.
    size_t k = 21;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < seg[4 + len]; ++i) {
            uint8_t s = seg[k++];
            // A DC symbol is its own index; an AC symbol is placed by AcPosIdx from its run (high
            // nibble) and size (low nibble) with the given w.
            int idx = ac ? AcPosIdx(s >> 4, s & 15, w) : s;
            t.size[idx] = static_cast<uint32_t>(len);
            t.code[idx] = code++;
        }
        code <<= 1;
    }
    return t;
}

// These arrays are built in constant evaluation, so they exist before any code runs and the
// pointers exported below stay valid for the whole program.
constexpr CodeArrays<12> kYDcCodes = MakeCodes<12>(kYDcDht, false, 0);
constexpr CodeArrays<12> kCDcCodes = MakeCodes<12>(kCDcDht, false, 0);
constexpr CodeArrays<162> kYAcCodes = MakeCodes<162>(kYAcDht, true, 10);
constexpr CodeArrays<162> kCAcCodes = MakeCodes<162>(kCAcDht, true, 10);
constexpr CodeArrays<16> kYDc16Codes = MakeCodes<16>(kYDcDht16, false, 0);
constexpr CodeArrays<16> kCDc16Codes = MakeCodes<16>(kCDcDht16, false, 0);
constexpr CodeArrays<242> kYAc16Codes = MakeCodes<242>(kYAcDht16.data(), true, 15);
constexpr CodeArrays<242> kCAc16Codes = MakeCodes<242>(kCAcDht16.data(), true, 15);

}  // namespace

const SHuffmanCodeTable kYDcHuffmanT = {12, kYDcCodes.size, kYDcCodes.code};
const SHuffmanCodeTable kCDcHuffmanT = {12, kCDcCodes.size, kCDcCodes.code};
const SHuffmanCodeTable kYAcHuffmanT = {162, kYAcCodes.size, kYAcCodes.code};
const SHuffmanCodeTable kCAcHuffmanT = {162, kCAcCodes.size, kCAcCodes.code};
const SHuffmanCodeTable kYDcHuffmanT16 = {16, kYDc16Codes.size, kYDc16Codes.code};
const SHuffmanCodeTable kCDcHuffmanT16 = {16, kCDc16Codes.size, kCDc16Codes.code};
const SHuffmanCodeTable kYAcHuffmanT16 = {242, kYAc16Codes.size, kYAc16Codes.code};
const SHuffmanCodeTable kCAcHuffmanT16 = {242, kCAc16Codes.size, kCAc16Codes.code};

}  // namespace qz::jpeg
