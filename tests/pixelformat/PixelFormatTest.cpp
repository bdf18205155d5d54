#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pixelformat/BMPFormat.h"
#include "pixelformat/Nch16to8.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 16-bit samples laid out in host order, as the host hands them over.
Bytes Samples16(std::initializer_list<uint16_t> v)
{
    Bytes b(v.size() * 2 + 8, 0xEE);  // room for a sentinel behind the reduced row
    size_t i = 0;
    for (uint16_t s : v) std::memcpy(&b[2 * i++], &s, 2);
    return b;
}

}  // namespace

TEST(Nch16to8, RoundingSequenceOverPixels)
{
    // State after k pixels (s = s x 48828125 + 1 from 0): 0, 1, 0x02E90EDE,
    // 0x860FF9A7, 0x2270A72C; r = top byte: 0, 0, 2, 134.
    // pixel 0 (r 0):   0x80FF -> (0x80FF - 0x80) >> 8 = 0x80; 0xFFFF -> 0xFF; 0 -> 0
    // pixel 1 (r 0):   0x0080 -> 0x80 >> 8 = 0
    // pixel 2 (r 2):   0x01FF -> (0x01FF - 1 + 2) >> 8 = 2
    // pixel 3 (r 134): 0x0100 -> (0xFF + 0x86) >> 8 = 1; 0x00FF -> 1;
    //                  0xFE00 -> (0xFE00 - 0xFE + 0x86) >> 8 = 0xFD
    Bytes row = Samples16({0x80FF, 0xFFFF, 0x0000, 0x0080, 0x0080, 0x0080, 0x01FF, 0x01FF, 0x01FF,
                           0x0100, 0x00FF, 0xFE00});
    unsigned state = 0;
    auto* src = reinterpret_cast<unsigned short*>(row.data());
    EXPECT_EQ(Nch16to8(src, row.data(), 4, 1, 3, &state), &state);
    EXPECT_EQ(state, 0x2270A72Cu);
    const Bytes expected = {0x80, 0xFF, 0x00, 0, 0, 0, 2, 2, 2, 1, 1, 0xFD};
    EXPECT_EQ(Bytes(row.begin(), row.begin() + 12), expected);
}

TEST(Nch16to8, ExtremesHoldForEveryRoundingValue)
{
    for (uint32_t r = 0; r < 256; ++r) {
        Bytes row = Samples16({0xFFFF, 0x0000, 0x0080});
        unsigned state = r << 24;
        Nch16to8(reinterpret_cast<unsigned short*>(row.data()), row.data(), 1, 1, 3, &state);
        EXPECT_EQ(row[0], 255) << r;
        EXPECT_EQ(row[1], 0) << r;
        EXPECT_EQ(row[2], r < 128 ? 0 : 1) << r;
    }
}

TEST(Nch16to8, StateRunsOnAcrossRowsAndCalls)
{
    Bytes a = Samples16({1, 2, 3, 4, 5, 6});
    Bytes b = a;
    unsigned s1 = 7, s2 = 7;
    Nch16to8(reinterpret_cast<unsigned short*>(a.data()), a.data(), 3, 2, 1, &s1);  // 6 pixels at once
    Nch16to8(reinterpret_cast<unsigned short*>(b.data()), b.data(), 3, 1, 1, &s2);
    Bytes tail(b.begin() + 6, b.begin() + 12);
    Nch16to8(reinterpret_cast<unsigned short*>(tail.data()), b.data() + 3, 3, 1, 1, &s2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 6), Bytes(b.begin(), b.begin() + 6));
}

TEST(BMPFormat, GrayWeightsAndSentinels)
{
    // (R x 30 + G x 59 + B x 11) / 100
    // R 200, G 100, B 50: (6000 + 5900 + 550) / 100 = 124
    // R 1, G 1, B 2: (30 + 59 + 22) / 100 = 1
    struct Case {
        std::unique_ptr<CBMPFormat> conv;
        Bytes row;
        Bytes gray;  // with sentinel
        Bytes extra;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CBGRto8BITGRAY>(0), {50, 100, 200, 2, 1, 1, 255, 255, 255}, {124, 1, 255, 255}, {}});
    cases.push_back({std::make_unique<CRGBXto8BITGRAY>(0), {200, 100, 50, 9, 0, 0, 0, 8}, {124, 0, 255}, {9, 8}});
    cases.push_back({std::make_unique<CBGRXto8BITGRAY>(0), {50, 100, 200, 7, 2, 1, 1, 6}, {124, 1, 255}, {7, 6}});
    cases.push_back({std::make_unique<CCMYKto8BITGRAY>(0), {1, 2, 3, 40, 5, 6, 7, 80}, {40, 80, 0}, {}});
    for (auto& c : cases) {
        const unsigned pixels = static_cast<unsigned>(c.gray.size() - 1);
        Bytes extra(pixels, 0xEE);
        unsigned char* end = c.conv->Convert(c.row.data(), pixels, extra.data());
        EXPECT_EQ(end, c.row.data() + pixels);
        EXPECT_EQ(Bytes(c.row.begin(), c.row.begin() + pixels + 1), c.gray);
        if (!c.extra.empty()) EXPECT_EQ(extra, c.extra);
        else EXPECT_EQ(extra, Bytes(pixels, 0xEE));
        // Null extra is allowed.
        c.conv->Convert(c.row.data(), 0, nullptr);
    }
}

TEST(BMPFormat, EmptyRowWritesOnlyTheSentinel)
{
    unsigned char row[1] = {0x42};
    CRGBXto8BITGRAY rgbx(0);
    EXPECT_EQ(rgbx.Convert(row, 0, nullptr), row);
    EXPECT_EQ(row[0], 255);
    CCMYKto8BITGRAY cmyk(1);
    EXPECT_EQ(cmyk.Convert(row, 0, nullptr), row);
    EXPECT_EQ(row[0], 0);
}

TEST(BMPFormat, WhiteAndBlackAreExact)
{
    Bytes row = {255, 255, 255, 0, 0, 0, 0};
    CBGRto8BITGRAY g(0);
    g.Convert(row.data(), 2, nullptr);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[1], 0);
}

TEST(BMPFormat, Reorderings)
{
    Bytes bgr = {1, 2, 3, 4, 5, 6};
    CBGRtoRGB c3(0);
    EXPECT_EQ(c3.Convert(bgr.data(), 2, nullptr), bgr.data());
    EXPECT_EQ(bgr, (Bytes{3, 2, 1, 6, 5, 4}));

    Bytes rgbx = {1, 2, 3, 4, 5, 6, 7, 8};
    CRGBXtoXRGB x1(0);
    x1.Convert(rgbx.data(), 2, nullptr);
    EXPECT_EQ(rgbx, (Bytes{4, 1, 2, 3, 8, 5, 6, 7}));

    Bytes bgrx = {1, 2, 3, 4, 5, 6, 7, 8};
    CBGRXtoXRGB x2(0);
    x2.Convert(bgrx.data(), 2, nullptr);
    EXPECT_EQ(bgrx, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
}

TEST(BMPFormat, SixteenBitInputIsReducedFirstAndStateRunsOn)
{
    // Two 16-bit BGR pixels; the first pixel uses r 0, the second r 0.
    Bytes row = Samples16({0x3200, 0x6400, 0xC800, 0xFFFF, 0xFFFF, 0xFFFF});
    CBGRto8BITGRAY g(1);
    // 0xC800 - 0xC8 = 0xC738 -> 0xC7 = 199; 0x6400 - 0x64 -> 0x63 = 99; 0x3200 - 0x32 -> 0x31 = 49
    // gray = (199 x 30 + 99 x 59 + 49 x 11) / 100 = (5970 + 5841 + 539) / 100 = 123
    g.Convert(row.data(), 2, nullptr);
    EXPECT_EQ(row[0], 123);
    EXPECT_EQ(row[1], 255);
    EXPECT_EQ(row[2], 255);  // sentinel
    EXPECT_EQ(g.GetRandomState(), 48828126u);  // two steps from 0
}

#include "pixelformat/RGBtoRGBX.h"

TEST(RGBtoRGBX, WidensRowsWithTheSourceStride)
{
    CRGBtoRGBX conv;
    EXPECT_EQ(conv.GetSrcFormat(1), 7);
    // Two rows of 3 pixels with a stride of 10 (one pad byte per row).
    unsigned char band[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE};
    tagBANDBMP src{10, band};
    tagBANDBMP dst{0, nullptr};
    ASSERT_EQ(conv.Convert(2, 3, &src, &dst), 1);
    EXPECT_EQ(dst.WidthBytes, 12u);
    ASSERT_NE(dst.Bits, nullptr);
    const Bytes expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 11, 12, 13, 0, 14, 15, 16, 0, 17, 18, 19, 0};
    EXPECT_EQ(Bytes(dst.Bits, dst.Bits + 24), expected);

    // Same shape: the buffer is kept.
    unsigned char* first = dst.Bits;
    ASSERT_EQ(conv.Convert(2, 3, &src, &dst), 1);
    EXPECT_EQ(dst.Bits, first);
    // One pixel: the bytewise tail alone.
    ASSERT_EQ(conv.Convert(1, 1, &src, &dst), 1);
    EXPECT_EQ(Bytes(dst.Bits, dst.Bits + 4), (Bytes{1, 2, 3, 0}));
}

TEST(RGBtoRGBX, InactiveOrRefusedBands)
{
    CRGBtoRGBX conv;
    EXPECT_EQ(conv.GetSrcFormat(7), 7);
    EXPECT_FALSE(conv.IsActive());
    unsigned char band[12] = {};
    tagBANDBMP src{12, band};
    tagBANDBMP dst{0, nullptr};
    ASSERT_EQ(conv.Convert(1, 3, &src, &dst), 1);
    EXPECT_EQ(dst.Bits, band);  // passed unchanged
    EXPECT_EQ(dst.WidthBytes, 12u);

    conv.GetSrcFormat(1);
    EXPECT_EQ(conv.Convert(1, 5, &src, &dst), 0);    // 15 bytes wanted, 12 given
    tagBANDBMP nullBits{12, nullptr};
    EXPECT_EQ(conv.Convert(1, 3, &nullBits, &dst), 0);
    EXPECT_EQ(conv.Convert(1, 3, nullptr, &dst), 0);
    EXPECT_EQ(conv.CreateBuf(0x10000, 0x10000), 0);   // 16 GiB: refused, not wrapped
    EXPECT_EQ(conv.End(), 1);
    EXPECT_FALSE(conv.IsActive());
}

// Every widening path at every width 0-67 into and out of exactly sized heap
// buffers (the sanitizer build catches a read or write past either end), at
// a few input alignments; pixel i is (3i+1, 3i+2, 3i+3) plus a salt, so a
// pixel taken from the wrong place shows.
TEST(RGBtoRGBX, EveryPathAtEveryWidth)
{
    std::vector<RGBtoRGBXRow> paths;
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Ssse3}) {
        if (level <= Simd_ProcessorLevel()) paths.push_back(RGBtoRGBX_RowPath(level));
    }
    for (RGBtoRGBXRow widen : paths) {
        for (unsigned width = 0; width <= 67; ++width) {
            for (size_t shift = 0; shift < 4; ++shift) {
                const size_t inBytes = 3 * size_t{width};
                auto in = std::make_unique<unsigned char[]>(inBytes + shift);
                auto out = std::make_unique<unsigned char[]>(4 * size_t{width});
                Bytes expected;
                for (size_t i = 0; i < inBytes; ++i) in[shift + i] = static_cast<unsigned char>(i + 1 + 40 * shift);
                for (size_t i = 0; i < inBytes; ++i) {
                    expected.push_back(static_cast<unsigned char>(i + 1 + 40 * shift));
                    if (i % 3 == 2) expected.push_back(0);
                }
                widen(in.get() + shift, out.get(), width);
                ASSERT_EQ(Bytes(out.get(), out.get() + 4 * size_t{width}), expected) << "width " << width;
            }
        }
    }
}
