// Streams worked out by hand from the code tables.
//
// Notation: codes are written as bit strings, leftmost bit sent first; bits
// fill each byte from bit 0 upwards. Coder start: state 2, a = 255, b = 0,
// last run = repeated run = 1; the row above the first row is all zero.
// Prefixes by state (2 | 3 | 4): above 0|110|110, run a 110|1110|1110,
// run b 10|11110|11110, single 1110|10|10, single with repeated run -|-|0,
// literal 11110|0|111110. Residual v: 0 -> 101, category k = bit length of
// |v| with prefix 00,01,100,110,1110,11110,111110 for k = 1..7 then k bits of
// m (m = v, or v - 1 + 2^k when negative) low bit first; -128 -> 1111110.
// Run pieces: t(0) = -128, t(odd k) = (k - 1) / 2, t(even k) = -k / 2, sent
// as residuals; a run reaching the row's end is sent as 0.
#include <gtest/gtest.h>

#include "codec/rhv2/Rhv2.h"
#include "support/Rhv2Streams.h"

namespace {

using qztest::Bytes;
using qztest::Rhv2Compress;
using qztest::Rhv2Decompress;
using qztest::Rhv2Stream;

struct Golden {
    const char* what;
    uint32_t mode;
    uint32_t width;
    uint32_t rows;
    Bytes pixels;          // packed rows
    std::vector<Bytes> coded;  // component-rows in stream order
};

Bytes Repeat(uint8_t v, size_t n)
{
    return Bytes(n, v);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Golden> Goldens()
{
    return {
        // Every row equals the row above (zero before the first): prefix 0,
        // run to the end sent as piece 0 = residual -128 1111110:
        // 0 1111110 -> bits 0,1,1,1,1,1,1,0 -> 0x7E. 8 + 8 x 4 + 8 = 48 bytes.
        {"all-zero 8x8 gray", 0, 8, 8, Repeat(0, 64), std::vector<Bytes>(8, Bytes{0x7E})},

        // Row 1,0,0,2,130 (first row, left prediction): 1 is none of q, a, b
        // and its neighbour differs -> literal 11110; residuals +1 001, -1 000,
        // 0 101, +2 0101, 130-2 = -128 1111110; row end closes the literal:
        // 11110001 00010101 01111111 0 -> 8F A8 FE 00.
        // Row 2 of 130s: state 3 after the literal, a = 130 -> run a 1110,
        // to the end 1111110: 11101111 110 -> F7 03.
        {"residual codes 0, +1, -1, +2, -128", 0, 5, 2, Concat({{1, 0, 0, 2, 130}, Repeat(130, 5)}),
         {{0x8F, 0xA8, 0xFE, 0x00}, {0xF7, 0x03}}},

        // 300 x 255 then 0, 0: run a 110, 300 = pieces 255 (t = 127:
        // 111110 1111111) and 45 (t = 22: 1110 01101); then 0, 0 equal the
        // row above: 0, to the end 1111110.
        // 11011111 01111111 11100110 10111111 0 -> FB FE 67 FD 00.
        {"run of 300 as 255 and 45", 0, 302, 1, Concat({Repeat(255, 300), {0, 0}}),
         {{0xFB, 0xFE, 0x67, 0xFD, 0x00}}},

        // Row 100,0,100: literal 11110, +100 and -100 take 13 bits each, so
        // the code passes 3 bytes -> 0x7F and the samples. The state goes
        // back to the start (a = 255, state 2), so row 2 of 255s is run a
        // 110 to the end 1111110: 11011111 10 -> FB 01. Without the
        // roll-back a would be 0 and the row would not be a run of a.
        {"raw fallback, next row from the earlier state", 0, 3, 2, Concat({{100, 0, 100}, Repeat(255, 3)}),
         {{0x7F, 100, 0, 100}, {0xFB, 0x01}}},

        // Row 9,9,20,20,0,0: 9 repeats once -> single 1110, +9 1101001,
        // run 1 (t = 0) 101; last = 1 -> repeated = 1, state 4, a = 9.
        // 20 repeats once = repeated run -> 0, 20-9 = +11 1101101; a = 20,
        // b = 9. 0,0 equal the row above: 110, 1111110; a = 0, b = 20.
        // 11101101 00110101 10110111 01111110 -> B7 AC ED 7E.
        // Row 20,20,20,5,5,40 over it (prediction from the row above): 20 = b,
        // |20 - 0| > 7 -> run b 11110, 3 (t = 1) 001; a = 20, b = 0, last = 3,
        // state 2. 5: single 1110, 5 - (20+20)/2 = -15 1100000, run 1 101;
        // last = 1, state 4. 40 is the last sample: 40 - (5+0)/2 = +38,
        // run 0 is not the repeated run 1 -> 10 11110011001, no run.
        // 11110001 11101100 00010110 11110011 001 -> 8F 37 68 CF 04.
        {"single, repeated run, run of b, prediction from above", 0, 6, 2,
         Concat({{9, 9, 20, 20, 0, 0}, {20, 20, 20, 5, 5, 40}}),
         {{0xB7, 0xAC, 0xED, 0x7E}, {0x8F, 0x37, 0x68, 0xCF, 0x04}}},

        // Row 1,5,5,5,9: literal 11110, +1 001, +4 100001; the two 5s after
        // it close the literal: 1111111 and their run 2 (t = -1) 000, last = 2.
        // 9 is the last sample: state 3 single 10, 9 - 5 = +4 100001, no run.
        // 11110001 10000111 11111000 10100001 -> 8F E1 1F 85.
        {"literal closed by the end code and a run", 0, 5, 1, {1, 5, 5, 5, 9}, {{0x8F, 0xE1, 0x1F, 0x85}}},

        // Width 1 is coded as 5,0,0: literal 11110, +5 100101, -5 100010,
        // 0 101: 11110100 10110001 0101 -> 2F 8D 0A. The header keeps 1 row.
        {"width 1 widened to 3", 0, 1, 1, {5}, {{0x2F, 0x8D, 0x0A}}},

        // RGB 255,0,0 x 3: plane R is a run of a to the end (FB 01), G and B
        // equal the zero row above (7E); header 03 01.
        {"mode 2 planes in component order", 2, 3, 1, Concat({{255, 0, 0}, {255, 0, 0}, {255, 0, 0}}),
         {{0xFB, 0x01}, {0x7E}, {0x7E}}},

        // Four bytes 0,0,255,0 per pixel: only plane 2 is a run of a.
        {"mode 1 planes in component order", 1, 3, 1,
         Concat({{0, 0, 255, 0}, {0, 0, 255, 0}, {0, 0, 255, 0}}), {{0x7E}, {0x7E}, {0xFB, 0x01}, {0x7E}}},
    };
}

TEST(Rhv2Golden, CompressesToHandWorkedStreams)
{
    for (const Golden& g : Goldens()) {
        SCOPED_TRACE(g.what);
        const uint32_t rowBytes = g.width * Rhv2GetColorSize(g.mode);
        const Bytes expected = Rhv2Stream(g.mode, g.coded);
        EXPECT_EQ(Rhv2Compress(g.mode, g.width, g.rows, rowBytes, g.pixels), expected);
        EXPECT_EQ(Rhv2Decompress(g.mode, g.width, g.rows, rowBytes, expected), g.pixels);
    }
}

TEST(Rhv2Golden, AllZeroStripIsFortyEightBytes)
{
    const Bytes stream = Rhv2Compress(0, 8, 8, 8, Bytes(64, 0));
    ASSERT_EQ(stream.size(), 48u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 8), (Bytes{0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x08}));
}

TEST(Rhv2Golden, NarrowRowsComeBackAtTheirRealWidth)
{
    // Two gray pixels per row, rows 4 bytes apart: the stream codes 3-pixel
    // rows; decoding returns the 2 real pixels and zeroes the rest of the stride.
    const Bytes rows = {7, 9, 0xEE, 0xEE, 7, 9, 0xEE, 0xEE};
    const Bytes stream = Rhv2Compress(0, 2, 2, 4, rows);
    EXPECT_EQ(Rhv2Decompress(0, 2, 2, 4, stream), (Bytes{7, 9, 0, 0, 7, 9, 0, 0}));
}

TEST(Rhv2Golden, YuvTransformPair)
{
    // s = 11,20,31: Y = 82/4 = 20, U = floor(-9/2) + 128 = 123, V = 133;
    // t = 40,20,0: Y = 20, U = 138, V = 118. Means: V 125, U 130.
    const Bytes src = {11, 20, 31, 7, 40, 20, 0, 9};
    Bytes yuv(8);
    Rhv2YuvConv(src.data(), 2, yuv.data());
    EXPECT_EQ(yuv, (Bytes{20, 125, 130, 7, 20, 125, 130, 9}));

    // Y 20, dv = -3, du = 2: 20 + 2 + 3, 20 + 2 - 1, 20 - 5 - 1. Then the
    // clamps: du = 127 gives 255 + 190, du = -128 gives 0 - 192.
    const Bytes back = {20, 125, 130, 7, 255, 128, 255, 1, 0, 128, 0, 2};
    Bytes rgb(12);
    Rhv2YuvDeconv(back.data(), 3, rgb.data());
    EXPECT_EQ(rgb, (Bytes{25, 21, 14, 7, 255, 192, 192, 1, 0, 64, 64, 2}));
}

TEST(Rhv2Golden, SizeFunctions)
{
    EXPECT_EQ(Rhv2GetColorSize(0), 1u);
    EXPECT_EQ(Rhv2GetColorSize(1), 4u);
    EXPECT_EQ(Rhv2GetColorSize(2), 3u);
    EXPECT_EQ(Rhv2GetColorSize(3), 0u);
    EXPECT_EQ(Rhv2GetRATSize(1, 8), 128u);
    // 8 x 8 gray: RAT 32 + 8 rows x floor(131 / 8) = 16 + header 8.
    EXPECT_EQ(Rhv2GetRhv2BufSize(0, 0, 8, 8, 8), 168u);
    // RGB width 10, 3 rows: RAT 36 + 9 x floor(157 / 8) = 19 + 8.
    EXPECT_EQ(Rhv2GetRhv2BufSize(0, 2, 10, 3, 30), 215u);
    // Width 2: 8 bytes a component-row.
    EXPECT_EQ(Rhv2GetRhv2BufSize(0, 0, 2, 4, 2), 16u + 32u + 8u);
    EXPECT_EQ(Rhv2GetRhv2BufSize(1, 2, 10, 3, 32), 96u);
    EXPECT_EQ(Rhv2GetRhv2BufSize(2, 2, 10, 3, 32), 0u);
    EXPECT_EQ(Rhv2GetWorkBufSize(1, 2, 8), 120u);
    EXPECT_EQ(Rhv2GetWorkBufSize(2, 10, 8), 60u);
    // Sizes past 32 bits are refused as 0.
    EXPECT_EQ(Rhv2GetRhv2BufSize(0, 1, 0x40000000u, 8, 8), 0u);
    EXPECT_EQ(Rhv2GetRhv2BufSize(1, 0, 8, 0x10000u, 0x10000), 0u);
}

}  // namespace
