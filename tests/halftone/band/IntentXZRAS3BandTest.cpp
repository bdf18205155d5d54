// Band preparation of the page-image route: composite black, gray
// expansion, portrait rotation, mirrors, 16-to-8-bit reduction and blank
// blocks written into a recording encode buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "command/EncodeBuffer.h"
#include "halftone/band/IntentXZRAS3Band.h"
#include "pixelformat/Nch16to8.h"

namespace {

using Bytes = std::vector<uint8_t>;

tagBANDBMP Bmp(Bytes& b, uint32_t stride) { return tagBANDBMP{stride, b.data()}; }

TEST(ZRAS3BandTest, CompositeBlackKeepsBlackAndWhite) {
    // Three pixels and one outside the rect; both channel orders.
    const Bytes pixels = {255, 255, 255, 7, 0, 0, 0, 9, 200, 100, 50, 33, 200, 100, 50, 1};
    Bytes rgb = pixels;
    tagBANDBMP b = Bmp(rgb, 16);
    ASSERT_TRUE(ConvertRGBXtoCompositBK(&b, {0, 0, 3, 1}));
    EXPECT_EQ(rgb, (Bytes{255, 255, 255, 7, 0, 0, 0, 9, 124, 124, 124, 33, 200, 100, 50, 1}));
    // Blue first: (B, G, R) = (50, 100, 200) is the same colour.
    Bytes bgr = {50, 100, 200, 5, 200, 100, 50, 6};
    b = Bmp(bgr, 8);
    ASSERT_TRUE(ConvertBGRXtoCompositBK(&b, {0, 0, 2, 1}));
    EXPECT_EQ(bgr, (Bytes{124, 124, 124, 5, 96, 96, 96, 6}));  // (30 x 50 + 5900 + 2200) / 100
    EXPECT_FALSE(ConvertRGBXtoCompositBK(&b, {0, 0, 3, 1}));  // past the stride
}

TEST(ZRAS3BandTest, GrayExpandsToFourBytePixels) {
    Bytes gray = {10, 20, 30, 99, 40, 50, 60, 99};  // 2 rows of 3, stride 4
    tagBANDBMP b = Bmp(gray, 4);
    ZRAS3Scratch buf;
    ASSERT_TRUE(Convert8BITGRAYtoCompositBK(&b, {0, 0, 3, 2}, buf));
    EXPECT_EQ(b.WidthBytes, 16u);
    const Bytes row1(b.Bits + 16, b.Bits + 32);
    EXPECT_EQ(row1, (Bytes{40, 40, 40, 0, 50, 50, 50, 0, 60, 60, 60, 0, 255, 255, 255, 255}));

    // The unused gray conversion: rows of 8 pixels, padded with white.
    Bytes rgbx = {255, 255, 255, 0, 0, 0, 0, 0, 200, 100, 50, 0};
    tagBANDBMP out{};
    ZRAS3Scratch g;
    ASSERT_TRUE(ConvertRGBXto8BITGRAY(Bmp(rgbx, 12), {0, 0, 3, 1}, g, &out));
    EXPECT_EQ(out.WidthBytes, 8u);
    EXPECT_EQ(Bytes(out.Bits, out.Bits + 8), (Bytes{255, 0, 124, 255, 255, 255, 255, 255}));
}

TEST(ZRAS3BandTest, PortraitRotationPlacesEveryPixel) {
    // 3 rows of 2 one-byte pixels: a b / c d / e f at page lines 100-102.
    Bytes band = {'a', 'b', 'c', 'd', 'e', 'f'};
    tagBANDBMP b = Bmp(band, 2);
    tagRECT data{0, 0, 2, 3}, page{10, 100, 12, 103};
    ZRAS3Scratch buf;
    ASSERT_TRUE(GetPortraitBand(&b, &data, &page, 1, buf));
    EXPECT_EQ(b.WidthBytes, 3u);
    EXPECT_EQ(Bytes(b.Bits, b.Bits + 6), (Bytes{'e', 'c', 'a', 'f', 'd', 'b'}));
    EXPECT_EQ((std::vector<int32_t>{page.left, page.top, page.right, page.bottom}), (std::vector<int32_t>{0, 10, 3, 12}));
    EXPECT_EQ((std::vector<int32_t>{data.left, data.top, data.right, data.bottom}), (std::vector<int32_t>{0, 0, 3, 2}));

    // Only the data rect's rows and columns move; the rest stays white.
    b = Bmp(band, 2);
    data = {1, 1, 2, 3};
    page = {10, 100, 12, 103};
    ASSERT_TRUE(GetPortraitBand(&b, &data, &page, 1, buf));
    EXPECT_EQ(Bytes(b.Bits, b.Bits + 6), (Bytes{255, 255, 255, 'f', 'd', 255}));
    EXPECT_EQ((std::vector<int32_t>{data.left, data.top, data.right, data.bottom}), (std::vector<int32_t>{0, 1, 2, 2}));

    b = Bmp(band, 2);
    data = {0, 0, 2, 4};  // more rows than the band
    page = {10, 100, 12, 103};
    EXPECT_FALSE(GetPortraitBand(&b, &data, &page, 1, buf));

    // A band wider than its bitmap's rows is refused.
    b = Bmp(band, 2);
    data = {0, 0, 2, 3};
    page = {10, 100, 13, 103};
    EXPECT_FALSE(GetPortraitBand(&b, &data, &page, 1, buf));
}

TEST(ZRAS3BandTest, RotatedBandFlipsWhenItsDataEndsLeftOfTheBandsEdge) {
    // a b c / d e f / g h i, data in columns 0..1 of the 3: the rotated band
    // has a row per band column (g d a / h e b / white), and the vertical
    // flip then swaps the white row with the first.
    Bytes band = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    tagBANDBMP b = Bmp(band, 3);
    tagRECT data{0, 0, 2, 3}, page{10, 100, 13, 103};
    ZRAS3Scratch buf;
    ASSERT_TRUE(GetPortraitBand(&b, &data, &page, 1, buf));
    ASSERT_TRUE(GetFlipHVBand(0, 1, &b, &data, &page, 1, 100));
    EXPECT_EQ(Bytes(b.Bits, b.Bits + 9), (Bytes{255, 255, 255, 'h', 'e', 'b', 'g', 'd', 'a'}));
    EXPECT_EQ((std::vector<int32_t>{data.left, data.top, data.right, data.bottom}), (std::vector<int32_t>{0, 1, 3, 3}));
    EXPECT_EQ((std::vector<int32_t>{page.top, page.bottom}), (std::vector<int32_t>{87, 90}));
}

TEST(ZRAS3BandTest, MirrorsInsideTheRect) {
    // Horizontal, left > 0: pixels 2..4 of a 6-pixel row turn round.
    Bytes row = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15};
    tagBANDBMP b = Bmp(row, 6);
    tagRECT data{2, 0, 5, 2}, page{0, 40, 6, 42};
    ASSERT_TRUE(GetFlipHVBand(1, 0, &b, &data, &page, 1, 100));
    EXPECT_EQ(row, (Bytes{0, 1, 4, 3, 2, 5, 10, 11, 14, 13, 12, 15}));
    EXPECT_EQ(page.top, 40);

    // Vertical, 3 lines of 2-byte pixels: the middle line stays; the band
    // moves to the mirrored page lines.
    Bytes band = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    b = Bmp(band, 4);
    data = {0, 0, 2, 3};
    page = {0, 40, 2, 43};
    ASSERT_TRUE(GetFlipHVBand(0, 1, &b, &data, &page, 2, 100));
    EXPECT_EQ(band, (Bytes{5, 5, 6, 6, 3, 3, 4, 4, 1, 1, 2, 2}));
    EXPECT_EQ((std::vector<int32_t>{page.top, page.bottom}), (std::vector<int32_t>{57, 60}));
    // A data rect of rows 0..1 of the band becomes rows 1..2.
    data = {0, 0, 2, 2};
    page = {0, 40, 2, 43};
    ASSERT_TRUE(GetFlipHVBand(0, 1, &b, &data, &page, 2, 100));
    EXPECT_EQ((std::vector<int32_t>{data.top, data.bottom}), (std::vector<int32_t>{1, 3}));
}

TEST(ZRAS3BandTest, SixteenBitRowsReduceWithTheirChannelCountAndStride) {
    // Two rows of three gray samples, rows 10 bytes apart (two padding
    // samples that must not be read or count as pixels).
    const uint16_t packed[6] = {0x1234, 0xFF00, 0x0080, 0x7F7F, 0x0101, 0xFFFF};
    std::vector<uint16_t> strided = {packed[0], packed[1], packed[2], 0xAAAA, 0xAAAA,
                                     packed[3], packed[4], packed[5], 0xAAAA, 0xAAAA};
    Bytes bytes(strided.size() * 2);
    std::memcpy(bytes.data(), strided.data(), bytes.size());
    tagBANDBMP b = Bmp(bytes, 10);
    unsigned state = 0x12345678, refState = 0x12345678;
    ZRAS3Scratch scratch;
    ASSERT_TRUE(ReduceBand16to8(&b, 3, 2, 1, &state, scratch));
    EXPECT_EQ(b.WidthBytes, 5u);
    // The same six samples reduced as one run with the same noise.
    uint16_t ref16[6];
    std::memcpy(ref16, packed, sizeof ref16);
    uint8_t ref[6];
    Nch16to8(ref16, ref, 6, 1, 1, &refState);
    EXPECT_EQ(Bytes(b.Bits, b.Bits + 3), Bytes(ref, ref + 3));
    EXPECT_EQ(Bytes(b.Bits + 5, b.Bits + 8), Bytes(ref + 3, ref + 6));
    EXPECT_EQ(state, refState);
    // Four channels of three pixels do not fit 10-byte rows.
    b = Bmp(bytes, 10);
    EXPECT_FALSE(ReduceBand16to8(&b, 3, 2, 4, &state, scratch));
}

// An encode buffer that records the blocks it is given and can refuse one.
class RecordingEncodeBuffer : public CEncodeBuffer {
public:
    RecordingEncodeBuffer() : CEncodeBuffer(nullptr, nullptr, 1000) {}
    bool bWriteENCODEBuff(ZRAS3_tagBitmapParam* band, uint32_t lineBytes,
                          ZRAS3_tagTargetPositionForBitmap* target, bool group) override {
        if (refuseAt == static_cast<int>(blocks.size())) return false;
        blocks.push_back({*band, *target, lineBytes, group});
        return true;
    }
    struct Block {
        ZRAS3_tagBitmapParam band;
        ZRAS3_tagTargetPositionForBitmap target;
        uint32_t lineBytes;
        bool group;
    };
    std::vector<Block> blocks;
    int refuseAt = -1;
};

TEST(ZRAS3BandTest, NineteenBlankLinesGoOutAsBlocksOfEightEightThree) {
    RecordingEncodeBuffer enc;
    Bytes blank(8 * 11 * 4, 0xFF);  // 8 rows of (10 + 1) 4-byte pixels
    uint32_t counter = 100;
    ASSERT_TRUE(ExecZRAS3BlankBlocks(&enc, blank.data(), 10, 4, &counter, 19, 4));
    EXPECT_EQ(counter, 119u);
    ASSERT_EQ(enc.blocks.size(), 3u);
    const uint32_t lines[3] = {8, 8, 3}, y[3] = {96, 104, 112};
    for (int i = 0; i < 3; ++i) {
        const auto& blk = enc.blocks[i];
        EXPECT_EQ(blk.band.pbBits, blank.data());
        EXPECT_EQ(blk.band.ulSize, lines[i] * 44);
        EXPECT_EQ((std::vector<int32_t>{blk.band.lLeft, blk.band.lTop, blk.band.lRight, blk.band.lBottom}),
                  (std::vector<int32_t>{0, 0, 10, static_cast<int32_t>(lines[i])}));
        EXPECT_EQ(blk.lineBytes, 44u);
        EXPECT_EQ((std::vector<uint32_t>{blk.target.ulX, blk.target.ulY, blk.target.ulWidth, blk.target.ulHeight,
                                         blk.target.ulVPosition, blk.target.ulLineCount}),
                  (std::vector<uint32_t>{0, y[i], 10, lines[i], y[i], lines[i]}));
    }
    // A refused block ends the call; the counter holds the lines taken.
    RecordingEncodeBuffer refusing;
    refusing.refuseAt = 1;
    counter = 0;
    EXPECT_FALSE(ExecZRAS3BlankBlocks(&refusing, blank.data(), 10, 4, &counter, 19, 0));
    EXPECT_EQ(counter, 8u);
}

}  // namespace
