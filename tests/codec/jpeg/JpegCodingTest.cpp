// Entropy-coded bits of hand-checkable blocks, independent decoding of 8-bit
// bands with libjpeg and the 12-bit coefficients against the 8-bit ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/JpegTestUtil.h"
#include "codec/jpeg/JpegAPI.h"
#include "codec/jpeg/JpegErrors.h"
#include "JpegScanDecoder.h"
#include "JpegPixels.h"

namespace qztest {

using pageimage::DecodeJpegScan;
using pageimage::JpegScan;
using pageimage::LibjpegDecode;
namespace {

using qz::jpeg::CJpegAPI;
using qz::jpeg::CJpegCoder;
using Bytes = std::vector<uint8_t>;

// Packs a string of '0'/'1' into bytes, completing the last byte with 1 bits.
Bytes Pack(const std::string& bits) {
    Bytes out;
    std::string b = bits;
    while (b.size() % 8) b.push_back('1');
    for (size_t i = 0; i < b.size(); i += 8) out.push_back(static_cast<uint8_t>(std::stoi(b.substr(i, 8), nullptr, 2)));
    return out;
}
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

JpegScan Decode(const Bytes& stream) {
    JpegScan s;
    std::string err;
    EXPECT_TRUE(DecodeJpegScan(stream.data(), stream.size(), &s, &err)) << err;
    return s;
}

struct WhiteCase {
    const char* name;
    SDataPattern pattern;
    int channels;
    std::string bits;
};

class WhiteBlock : public ::testing::TestWithParam<WhiteCase> {};

// An 8 x 8 white band: one MCU, then 1440 white padding MCUs.
TEST_P(WhiteBlock, ScanBitsByHand) {
    const WhiteCase& c = GetParam();
    const Bytes white(static_cast<size_t>(64 * c.channels), 255);
    const uint32_t bpp = static_cast<uint32_t>(c.channels) + (c.pattern.pixelLayout ? 1 : 0);
    Bytes img = LayOut(white, 8, 8, c.pattern, 8 * bpp);
    EncodeResult r = EncodeBand(img, 8, 8, c.pattern, 8 * bpp);
    JpegScan s = Decode(r.stream);
    EXPECT_EQ(s.scanBits, Pack(c.bits));
    // Close: EOI, then zeros to a multiple of 16.
    EXPECT_EQ(r.stream.size() % 16, 0u);
    for (size_t i = s.eoiOffset + 2; i < r.stream.size(); ++i) EXPECT_EQ(r.stream[i], 0);
    EXPECT_LT(r.stream.size() - s.eoiOffset - 2, 16u);
}

// Luminance DC codes (K.3): size 3 "100", size 10 "11111110"; EOB "1010".
// Chrominance DC size 0 "00", EOB "00". Y DC 1016 = 1111111000; a padding
// MCU has Y DC 8 x 127 + 4 = 1020, so diff 4 = size 3 "100"; then diff 0.
const std::string kCbCrZero = "0000" "0000";
const std::string kWhite8 = "11111110" "1111111000" "1010" + kCbCrZero +
                            "100" "100" "1010" + kCbCrZero + Repeat("00" "1010" + kCbCrZero, 1439);
// 16-category luminance DC: size 7 "11110", size 14 "111111111110"; chrominance
// size 0 "00". Y DC 16 x 1016 = 16256, padding 16 x 1020 = 16320 (diff 64).
const std::string kWhite12 = "111111111110" "11111110000000" "1010" + kCbCrZero +
                             "11110" "1000000" "1010" + kCbCrZero +
                             Repeat("00" "1010" + kCbCrZero, 1439);
// Gray: DC (8 x 127) / 1 = 1016; padding (8 x 255 - 1024) / 1 = 1016.
const std::string kWhiteGray = "11111110" "1111111000" "1010" + Repeat("00" "1010", 1440);

INSTANTIATE_TEST_SUITE_P(
    Jpeg, WhiteBlock,
    ::testing::Values(WhiteCase{"rgb8", Pattern8(), 3, kWhite8},
                      WhiteCase{"rgb12", Pattern12(), 3, kWhite12},
                      WhiteCase{"gray8", SDataPattern{2, 0, 0, 1, 2, 1, 0, 1, 0, 1}, 1, kWhiteGray}),
    [](const auto& info) { return std::string(info.param.name); });

// A coder whose stream collects the bits of single blocks.
struct BlockCoder : CJpegCoder {
    uint8_t buf[4096];
    BlockCoder() {
        m_stream.InitStream(buf, sizeof(buf));
        SelectClass(0);
    }
    Bytes Bits(const int32_t (&zigzagValues)[64]) {
        for (int k = 0; k < 64; ++k) m_coef[pageimage::kZigzag[k]] = zigzagValues[k];
        FirstCodeHuffman(0);
        m_stream.SetDataAll();
        return Bytes(buf, buf + m_stream.Position() - 2);
    }
};

TEST(JpegBlock, AcCodingByHand) {
    struct Case {
        const char* what;
        int pos;
        int32_t value;
        std::string bits;  // after DC diff 0 "00"
    };
    // K.5 codes: (0,1) "00", (0,8) "1111110110", (0,9) "1111111110000010",
    // ZRL "11111111001", EOB "1010".
    const Case cases[] = {
        {"255 combined", 1, 255, "1111110110" "11111111" "1010"},
        {"-256 combined", 1, -256, "1111111110000010" "011111111" "1010"},
        {"256 table", 1, 256, "1111111110000010" "100000000" "1010"},
        {"-257 table", 1, -257, "1111111110000010" "011111110" "1010"},
        {"16 zeros then 1", 17, 1, "11111111001" "00" "1" "1010"},
    };
    for (const Case& c : cases) {
        BlockCoder coder;
        int32_t zz[64] = {};
        zz[c.pos] = c.value;
        EXPECT_EQ(coder.Bits(zz), Pack("00" + c.bits)) << c.what;
    }
    // Non-zero at zigzag 63: no EOB after the last coefficient.
    BlockCoder coder;
    int32_t ones[64];
    for (int32_t& v : ones) v = 1;
    ones[0] = 0;
    EXPECT_EQ(coder.Bits(ones), Pack("00" + Repeat("001", 63)));
}

TEST(JpegBlock, DcPredictionStartsFromZeroPerBand) {
    // Two bands (two objects) of the same uniform grey code the same bits.
    const Bytes grey(64 * 3, 77);
    SDataPattern p = Pattern8();
    Bytes img = LayOut(grey, 8, 8, p, 32);
    EncodeResult a = EncodeBand(img, 8, 8, p, 32);
    EncodeResult b = EncodeBand(img, 8, 8, p, 32);
    EXPECT_EQ(a.stream, b.stream);
    JpegScan s = Decode(a.stream);
    // Y = 77 - 128 = -51: DC trunc(64 x -51 x 0.125 - 0.5) = -408.
    EXPECT_EQ(s.comps[0].Block(0, 0)[0], -408);
    EXPECT_EQ(s.comps[1].Block(0, 0)[0], 0);
}

// Stated tolerance: 45 dB with the T10 tables the band buffers use, 40 dB with T8.
struct DecodeCase {
    const char* name;
    SDataPattern pattern;
    int width, height;
    double minPsnr;
};

class LibjpegDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LibjpegDecodes, WithinPsnrAndWhiteStaysWhite) {
    const DecodeCase& c = GetParam();
    const int ch = c.pattern.colorOrder == 2 ? 1 : 3;
    const uint32_t bpp = static_cast<uint32_t>(ch) + (c.pattern.pixelLayout ? 1 : 0);
    const uint32_t lineBytes = bpp * c.width + 5;  // a stride with slack
    Bytes samples = SmoothImage(c.width, c.height, ch);
    Bytes img = LayOut(samples, c.width, c.height, c.pattern, lineBytes);
    // The band buffer itself ends exactly after the last pixel of the last line.
    // (an exact-size copy, so the sanitizer build sees any read past it).
    img = Bytes(img.begin(), img.begin() + static_cast<size_t>(lineBytes) * (c.height - 1) + bpp * c.width);
    EncodeResult r = EncodeBand(img, c.width, c.height, c.pattern, lineBytes);
    Bytes out;
    int w = 0, h = 0, oc = 0;
    std::string err;
    ASSERT_TRUE(LibjpegDecode(r.stream, &out, &w, &h, &oc, &err)) << err;
    ASSERT_EQ(oc, ch);
    ASSERT_GE(w, c.width);
    ASSERT_EQ(h, c.height);
    EXPECT_GE(Psnr(samples, out, c.width, c.height, w, ch), c.minPsnr);
    // The white margin (columns 0..8, rows 0..2) decodes as white.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8 * ch; ++x) {
            EXPECT_GE(out[static_cast<size_t>(y) * w * ch + x], 254) << x << "," << y;
        }
    }
    // The padding columns decode as white too.
    if (w > c.width + 16) {
        EXPECT_GE(out[static_cast<size_t>(w - 1) * ch], 254);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, LibjpegDecodes,
    ::testing::Values(
        DecodeCase{"rgbx", Pattern8(), 203, 37, 45.0},
        DecodeCase{"rgb_packed", SDataPattern{0, 0, 0, 1, 2, 1, 0, 1, 0, 1}, 77, 21, 45.0},
        DecodeCase{"xrgb", SDataPattern{0, 1, 0, 1, 2, 1, 0, 1, 0, 1}, 77, 21, 45.0},
        DecodeCase{"bgrx", SDataPattern{1, 2, 0, 1, 2, 1, 0, 1, 0, 1}, 123, 9, 45.0},
        DecodeCase{"t8", SDataPattern{0, 2, 0, 0, 2, 1, 0, 1, 0, 1}, 64, 16, 40.0},
        DecodeCase{"int_matrix", SDataPattern{0, 2, 0, 1, 2, 1, 0, 0, 0, 1}, 64, 16, 45.0},
        DecodeCase{"gray", SDataPattern{2, 0, 0, 1, 2, 1, 0, 1, 0, 1}, 301, 13, 45.0},
        DecodeCase{"gray_pad_before", SDataPattern{2, 1, 0, 1, 2, 1, 0, 1, 0, 1}, 19, 8, 45.0},
        DecodeCase{"wide_band", Pattern8(), 1600, 8, 45.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Jpeg12, CoefficientsMatchThe8BitOnes) {
    const int w = 150, h = 19;
    Bytes samples = SmoothImage(w, h, 3);
    Bytes noise = NoiseImage(w, h, 3, 5);
    for (size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] = noise[i];
    SDataPattern p8 = Pattern8(), p12 = Pattern12();
    Bytes img = LayOut(samples, w, h, p8, 4 * w);
    JpegScan s8 = Decode(EncodeBand(img, w, h, p8, 4 * w).stream);
    JpegScan s12 = Decode(EncodeBand(img, w, h, p12, 4 * w).stream);
    ASSERT_EQ(s12.precision, 12);
    ASSERT_EQ(s12.sofMarker, 0xC1);
    ASSERT_EQ(s8.comps.size(), 3u);
    ASSERT_EQ(s12.comps.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        const auto& a = s8.comps[c];
        const auto& b = s12.comps[c];
        ASSERT_EQ(a.coef.size(), b.coef.size());
        for (size_t blk = 0; blk < a.coef.size() / 64; ++blk) {
            const int32_t* x = &a.coef[blk * 64];
            const int32_t* y = &b.coef[blk * 64];
            ASSERT_LE(std::abs(y[0] - 16 * x[0]), 8) << "DC of block " << blk << " comp " << c;
            for (int k = 1; k < 64; ++k) ASSERT_EQ(x[k], y[k]) << "block " << blk << " k " << k;
        }
        // The 12-bit DQT scales the AC entries by 16 and keeps the DC entry.
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(s12.qt[a.tq][k], k == 0 ? s8.qt[a.tq][k] : 16 * s8.qt[a.tq][k]);
    }
}

TEST(Jpeg12, ExtendedSetsCodeThe16TimesImage) {
    // 16-category DC, 242-symbol AC and the _16 tables (DQT unscaled): every
    // AC is coded at 16 times the 8-bit scale, so most symbols take the long
    // codes and values above 255 the table path. Dequantised, each coefficient
    // lies within the two half steps of 16 times the 8-bit one.
    const int w = 150, h = 19;
    Bytes samples = SmoothImage(w, h, 3);
    Bytes noise = NoiseImage(w, h, 3, 9);
    for (size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] = noise[i];
    SDataPattern p8 = Pattern8(), px = Pattern12();
    px.extended16 = 1;
    px.dqtScale = 1;
    Bytes img = LayOut(samples, w, h, p8, 4 * w);
    JpegScan s8 = Decode(EncodeBand(img, w, h, p8, 4 * w).stream);
    JpegScan sx = Decode(EncodeBand(img, w, h, px, 4 * w).stream);
    ASSERT_EQ(sx.precision, 12);
    ASSERT_EQ(sx.comps.size(), 3u);
    int above255 = 0;
    for (int c = 0; c < 3; ++c) {
        const auto& a = s8.comps[c];
        const auto& b = sx.comps[c];
        ASSERT_EQ(a.coef.size(), b.coef.size());
        for (size_t i = 0; i < a.coef.size(); ++i) {
            const int k = static_cast<int>(i % 64);
            const int q8 = s8.qt[a.tq][k], qx = sx.qt[b.tq][k];
            const int diff = std::abs(b.coef[i] * qx - 16 * a.coef[i] * q8);
            ASSERT_LE(2 * diff, qx + 16 * q8 + 2) << "comp " << c << " coefficient " << i;
            above255 += k != 0 && std::abs(b.coef[i]) > 255;
        }
    }
    EXPECT_GT(above255, 0);
}

}  // namespace
}  // namespace qztest
#include <csetjmp>
#include <jpeglib.h>
namespace qztest {
namespace {

// The test-side decoder agrees with libjpeg on the coefficients of an 8-bit stream.
TEST(Jpeg12, TestDecoderAgreesWithLibjpeg) {
    const int w = 90, h = 20;
    SDataPattern p = Pattern8();
    Bytes img = LayOut(NoiseImage(w, h, 3, 3), w, h, p, 4 * w);
    Bytes stream = EncodeBand(img, w, h, p, 4 * w).stream;
    JpegScan s = Decode(stream);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    for (int c = 0; c < 3; ++c) {
        jpeg_component_info* ci = &cinfo.comp_info[c];
        for (JDIMENSION by = 0; by < ci->height_in_blocks; ++by) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c], by, 1, FALSE);
            for (JDIMENSION bx = 0; bx < ci->width_in_blocks; ++bx)
                for (int k = 0; k < 64; ++k)
                    ASSERT_EQ(row[0][bx][k], s.comps[c].Block(static_cast<int>(bx), static_cast<int>(by))[k]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

}  // namespace
}  // namespace qztest
