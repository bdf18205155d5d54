/*
 * Checks CTolvaBuffer's resolution conversions, its margin and line-size arithmetic, and the
 * parameter checks of its constructor. Make and Thrown build buffers with a fixed 2 that the
 * buffer size is multiplied by. Thrown turns a thrown C string into a std::string for comparison.
 * The expected sizes follow one chain: converted width plus leading dots gives the padded width,
 * times bits per dot the line bits, rounded up to whole bytes the line bytes, times planes the
 * band line bytes, times 2 the buffer size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "printstream/TolvaBuffer.h"

namespace {

// Parameter order follows the constructor: planes, bits per dot, left margin, width, then source
// and printer resolutions, the fixed 2, and whether to allocate the band buffer.
std::unique_ptr<CTolvaBuffer> Make(int sx, int sy, int px, int py, unsigned left = 0,
                                   unsigned width = 100, unsigned bits = 1, int planes = 4,
                                   int withBuffer = 1)
{
    return std::make_unique<CTolvaBuffer>(planes, bits, left, width, tagPOINT{sx, sy},
                                          tagPOINT{px, py}, 2, withBuffer);
}

// Returns the text of the C string the constructor throws, or an empty string when construction
// succeeds.
std::string Thrown(int planes, unsigned width, int sx, int sy, int px, int py)
{
    try {
        CTolvaBuffer b(planes, 1, 0, width, tagPOINT{sx, sy}, tagPOINT{px, py}, 2, 1);
    } catch (const char* text) {
        return text;
    }
    return "";
}

}  // namespace

TEST(TolvaBuffer, HorizontalConversions)
{
    // One row per resolution pair: src and prt are the horizontal source and printer resolutions,
    // and v converted with the upward flag must give converted.
    struct Case {
        int src, prt;
        int code;
        unsigned factor;
        unsigned expansion;
        unsigned v, upward, converted;
    };
    // expansion puts the divisor above bit 16 and the multiplier below it, e.g. 540 to 720 is (3
    // << 16) + 4, i.e. 4/3, while an integer upscale stores the multiplier alone. Halving turns
    // 101 into 51 with upward set and 50 without; the 720 to 600 rows leave 123 unchanged either
    // way.
    const Case cases[] = {
        {360, 720, 1, 2, 2, 100, 0, 200},
        {540, 720, 0x403, 0, (3u << 16) + 4, 300, 0, 400},   // 4/3
        {270, 720, 0x803, 0, (3u << 16) + 8, 300, 0, 800},   // 8/3
        {270, 720, 0x803, 0, (3u << 16) + 8, 100, 1, 266},   // 800/3 truncated
        {720, 360, -1, 2, (2u << 16) + 1, 101, 1, 51},
        {720, 360, -1, 2, (2u << 16) + 1, 101, 0, 50},
        {720, 600, 0, 1, (6u << 16) + 5, 123, 0, 123},
        {720, 600, 0, 1, (6u << 16) + 5, 123, 1, 123},
        {360, 1440, 3, 4, 4, 7, 0, 28},
        {1440, 360, -3, 4, (4u << 16) + 1, 7, 1, 2},
    };
    for (const auto& c : cases) {
        // Vertical resolutions are equal here, so only the horizontal values vary.
        auto b = Make(c.src, 360, c.prt, 360);
        SCOPED_TRACE(std::to_string(c.src) + " -> " + std::to_string(c.prt));
        EXPECT_EQ(b->GetHConversionCode(), c.code);
        EXPECT_EQ(b->GetHFactor(), c.factor);
        EXPECT_EQ(b->GetHExpansion(), c.expansion);
        EXPECT_EQ(b->GetHConversionValue(c.v, c.upward), c.converted);
    }
}

TEST(TolvaBuffer, VerticalConversions)
{
    auto up = Make(360, 360, 720, 720);
    EXPECT_EQ(up->GetVConversionCode(), 0);
    EXPECT_EQ(up->GetVRatio(), 2u);
    // Upscaling multiplies through GetVRatioValue, while GetVConversionValue leaves 9 as it is.
    EXPECT_EQ(up->GetVRatioValue(9), 18u);
    EXPECT_EQ(up->GetVConversionValue(9), 9u);

    auto down = Make(720, 720, 720, 360);
    EXPECT_EQ(down->GetVConversionCode(), -1);
    EXPECT_EQ(down->GetVRatio(), 1u);
    EXPECT_EQ(down->GetVFactor(), 2u);
    EXPECT_EQ(down->GetVRatioValue(9), 9u);
    // Halving keeps ratio 1 and converts 9 to 5, rounding 4.5 up.
    EXPECT_EQ(down->GetVConversionValue(9), 5u);
}

TEST(TolvaBuffer, MarginsAndLineSizes)
{
    // 2x, left 13 -> 26, leading dots 2; width 100 -> 200, padded 202.
    auto b1 = Make(360, 360, 720, 720, 13, 100, 1, 4);
    EXPECT_EQ(b1->GetConvertedLeftMargin(), 26u);
    EXPECT_EQ(b1->GetLeadingDots(), 2u);
    EXPECT_EQ(b1->GetLeadingBits(), 2u);
    EXPECT_EQ(b1->GetConvertedWidth(), 200u);
    EXPECT_EQ(b1->GetPaddedWidth(), 202u);
    EXPECT_EQ(b1->GetLineBits(), 202u);
    // 202 bits round up to 208 bits, 26 bytes; 26 x 4 planes = 104 per band line, and the fixed 2
    // makes 208.
    EXPECT_EQ(b1->GetTrailingPadBits(), 6u);
    EXPECT_EQ(b1->GetLineBytes(), 26u);
    EXPECT_EQ(b1->GetBandLineBytes(), 104u);
    EXPECT_EQ(b1->GetBufferSize(), 208u);
    ASSERT_NE(b1->GetBuffer(), nullptr);
    std::memset(b1->GetBuffer(), 0xAB, 208);
    b1->ClearBuffer();
    // ClearBuffer must zero all 208 bytes, not only the line data.
    for (unsigned i = 0; i < 208; ++i) ASSERT_EQ(b1->GetBuffer()[i], 0);

    // 2 bits per dot: 404 line bits, 4 pad bits, 51 bytes.
    auto b2 = Make(360, 360, 720, 720, 13, 100, 2, 4);
    // Leading bits double too: 2 dots x 2 bits.
    EXPECT_EQ(b2->GetLeadingBits(), 4u);
    EXPECT_EQ(b2->GetLineBits(), 404u);
    EXPECT_EQ(b2->GetTrailingPadBits(), 4u);
    EXPECT_EQ(b2->GetLineBytes(), 51u);

    // Whole bytes need no pad; no buffer means no band sizes.
    auto b3 = Make(360, 360, 360, 360, 8, 64, 1, 6, 0);
    EXPECT_EQ(b3->GetLeadingDots(), 0u);
    EXPECT_EQ(b3->GetTrailingPadBits(), 0u);
    // No scaling and left 8 give no leading dots, and 64 one-bit dots fill exactly 8 bytes.
    EXPECT_EQ(b3->GetLineBytes(), 8u);
    EXPECT_EQ(b3->GetBandLineBytes(), 0u);
    EXPECT_EQ(b3->GetBufferSize(), 0u);
    EXPECT_EQ(b3->GetBuffer(), nullptr);
    // Clearing with no buffer must do nothing harmful.
    b3->ClearBuffer();
}

TEST(TolvaBuffer, IllegalParametersThrow)
{
    // Zero planes, zero width, and a zero or negative resolution on either axis are each refused.
    EXPECT_EQ(Thrown(0, 100, 360, 360, 720, 720), "Illegal Parameter Exception");
    EXPECT_EQ(Thrown(4, 0, 360, 360, 720, 720), "Illegal Parameter Exception");
    EXPECT_EQ(Thrown(4, 100, 0, 360, 720, 720), "Illegal Parameter Exception");
    EXPECT_EQ(Thrown(4, 100, 360, -360, 720, 720), "Illegal Parameter Exception");
    EXPECT_EQ(Thrown(4, 100, 360, 360, 0, 720), "Illegal Parameter Exception");
    EXPECT_EQ(Thrown(4, 100, 360, 360, 720, 0), "Illegal Parameter Exception");
    // A width or margin that does not fit 32 bits once converted.
    EXPECT_EQ(Thrown(4, 0x40000000u, 360, 360, 1440, 720), "Illegal Parameter Exception");
    try {
        // 0x40000000 x 4 (360 to 1440) and 0x80000000 x 2 (360 to 720) both reach 2^32; here the
        // last argument 0 skips the buffer, so only the margin check can throw.
        CTolvaBuffer b(1, 1, 0x80000000u, 8, tagPOINT{360, 360}, tagPOINT{720, 720}, 2, 0);
        ADD_FAILURE() << "left margin overflow accepted";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Illegal Parameter Exception");
    }
    // One plane with valid values constructs without throwing.
    EXPECT_EQ(Thrown(1, 100, 360, 360, 720, 720), "");
}
