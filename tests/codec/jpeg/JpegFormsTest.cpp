// Alternative coding forms: subsampled MCUs, the integer converters and
// transforms, and the stand-alone JFIF entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "support/JpegTestUtil.h"
#include "codec/jpeg/JpegAPI.h"
#include "codec/jpeg/JpegDct.h"
#include "codec/jpeg/JpegTables.h"
#include "JpegScanDecoder.h"
#include "JpegPixels.h"

namespace qztest {

using pageimage::DecodeJpegScan;
using pageimage::JpegScan;
using pageimage::JpegSegment;
using pageimage::LibjpegDecode;
namespace {

using qz::jpeg::CJpegAPI;
using qz::jpeg::CJpegCoder;
using Bytes = std::vector<uint8_t>;

// Reference: standard 2-D DCT S(u, v) in double precision.
void ReferenceDct(const double* in, double* out) {
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    s += in[8 * y + x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
            double cu = u == 0 ? M_SQRT1_2 : 1.0, cv = v == 0 ? M_SQRT1_2 : 1.0;
            out[8 * v + u] = 0.25 * cu * cv * s;
        }
    }
}

Bytes RandomBlock(uint32_t seed, int amplitude) {
    Bytes b(64);
    uint32_t s = seed;
    int base = static_cast<int>(seed % 200) + 28 - amplitude / 2;
    for (auto& v : b) {
        s = s * 1664525u + 1013904223u;
        int x = base + static_cast<int>((s >> 16) % static_cast<uint32_t>(amplitude + 1));
        v = static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
    }
    return b;
}

// Largest difference between a transform's quantised output (Q = 1 or the
// T8 table) and round(S / Q) of the reference, over many blocks.
TEST(JpegDct, FormsAgreeWithTheReferenceDct) {
    int worstFloat = 0, worstChen = 0, worstQuick = 0, worstEsd2 = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        Bytes px = RandomBlock(seed, seed % 3 == 0 ? 255 : 60);
        double in[64], ref[64];
        for (int k = 0; k < 64; ++k) in[k] = px[k] - 128.0;
        ReferenceDct(in, ref);
        const uint16_t* q = seed % 2 ? qz::jpeg::kYQuantumT8 : qz::jpeg::kYQuantumT10;

        float fblock[64], mult[64], half[64];
        qz::jpeg::SQuantTriple trip[64];
        int16_t iblock[64], iblock2[64], eblock[64], div[64];
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                int k = 8 * i + j;
                mult[k] = static_cast<float>(1.0 / (q[k] * qz::jpeg::kAanFactor[i] * qz::jpeg::kAanFactor[j] * 8.0));
                half[k] = 0.5f / mult[k];
                int16_t step = static_cast<int16_t>((q[k] * qz::jpeg::aanscales[k] + 1024) >> 11);
                trip[k] = {static_cast<int16_t>(step / 2), static_cast<int16_t>(-(step / 2)), step};
                div[k] = static_cast<int16_t>(q[k]);
            }
        }
        for (int k = 0; k < 64; ++k) {
            fblock[k] = static_cast<float>(in[k]);
            iblock[k] = iblock2[k] = eblock[k] = static_cast<int16_t>(in[k]);
        }
        int32_t fo[64], co[64], qo[64];
        qz::jpeg::DctAndQtiz_Chen_Float(fblock, mult, half, fo);
        qz::jpeg::DctAndQtiz_Chen(iblock, trip, 0, co);
        qz::jpeg::DctAndQtiz_Chen_Quick(iblock2, trip, 0, qo);
        qz::jpeg::DctAndQtiz_ESD2(eblock, div, 0);
        for (int k = 0; k < 64; ++k) {
            // Integer steps approximate 8 Q a[i] a[j]; compare at that scale.
            const double exact = ref[k] / q[k];
            const double stepScale = 8.0 * q[k] * qz::jpeg::aanscales[k] / 16384.0 / trip[k].step;
            worstFloat = std::max(worstFloat, std::abs(fo[k] - static_cast<int>(std::lround(exact))));
            worstChen = std::max(worstChen, static_cast<int>(std::abs(co[k] - exact * stepScale) + 0.5));
            worstQuick = std::max(worstQuick, static_cast<int>(std::abs(qo[k] - exact * stepScale) + 0.5));
            worstEsd2 = std::max(worstEsd2, std::abs(eblock[k] - static_cast<int>(exact)));
        }
    }
    // Float: rounding to nearest of a float transform; ESD2 floors (shift) and
    // then truncates, so it may sit one below the truncated exact value.
    EXPECT_LE(worstFloat, 1);
    EXPECT_LE(worstChen, 2);
    EXPECT_LE(worstQuick, 2);
    EXPECT_LE(worstEsd2, 2);
}

TEST(JpegDct, DcAccuracyScalesTheDcBy16) {
    // A flat block of 100 - 128 = -28: DC 8 x -28 = -224 at Q = 1.
    int16_t a[64], b[64];
    qz::jpeg::SQuantTriple trip[64];
    int16_t div[64];
    for (int k = 0; k < 64; ++k) {
        a[k] = b[k] = -28;
        int16_t step = static_cast<int16_t>((qz::jpeg::aanscales[k] + 1024) >> 11);
        trip[k] = {static_cast<int16_t>(step / 2), static_cast<int16_t>(-(step / 2)), step};
        div[k] = 1;
    }
    int32_t out[64];
    qz::jpeg::DctAndQtiz_Chen(a, trip, 1, out);
    // AAN DC = 64 x -28 = -1792, step (16384 + 1024) >> 11 = 8, half 4:
    // ((-1792 - 4) << 4) / 8 = -3592.
    EXPECT_EQ(out[0], -3592);
    qz::jpeg::DctAndQtiz_ESD2(b, div, 1);
    EXPECT_EQ(b[0], -224 * 16);
    for (int k = 1; k < 64; ++k) {
        EXPECT_EQ(out[k], 0);
        EXPECT_EQ(b[k], 0);
    }
}

// Every row of the block holds 100 (or -100) in column 0 and 0 elsewhere, so
// the column pass only sums: row 0 of the output is 8 x the row transform of
// (v, 0, ..., 0) and all else is 0. Q = 1 throughout.
// Integer AAN of (100, 0, ...): z1 = (100 x 724 + 512) >> 10 = 71,
// z5 = (-100 x 392 + 512) >> 10 = -38, z4 = 131 - 38 = 93, z2 = -38, giving
// 100 193 171 138 100 62 29 7; x 8 = 800 1544 1368 1104 800 496 232 56.
// Steps (S + 1024) >> 11 = 8 11 10 9 8 6 4 2, halves 4 5 5 4 4 3 2 1.
// ESD2 rows: (100 x {4096, 5681, 5352, 4816, 4096, 3218, 2217, 1130} + 2048) >> 12,
// columns (8 x 4096 x r) >> 15 = r.
TEST(JpegDct, IntegerFormsOfAColumnEdgeByHand) {
    struct Case {
        int v, dcAccuracy;
        int32_t chen[8], quick[8];
        int16_t esd2[8];
    };
    const Case cases[] = {
        {100, 0, {100, 140, 137, 123, 100, 83, 58, 28}, {100, 140, 136, 122, 100, 82, 58, 28},
         {100, 139, 131, 118, 100, 79, 54, 28}},
        {-100, 0, {-100, -140, -137, -123, -100, -83, -58, -28}, {-100, -140, -136, -122, -100, -82, -58, -28},
         {-100, -139, -131, -118, -100, -79, -54, -28}},
        // DC: ((800 + 4) << 4) / 8, (800 << 4) / 8, (8 x 4096 x 100) >> 11.
        {100, 1, {1608, 140, 137, 123, 100, 83, 58, 28}, {1600, 140, 136, 122, 100, 82, 58, 28},
         {1600, 139, 131, 118, 100, 79, 54, 28}},
    };
    qz::jpeg::SQuantTriple trip[64];
    int16_t div[64];
    for (int k = 0; k < 64; ++k) {
        const int16_t step = static_cast<int16_t>((qz::jpeg::aanscales[k] + 1024) >> 11);
        trip[k] = {static_cast<int16_t>(step / 2), static_cast<int16_t>(-(step / 2)), step};
        div[k] = 1;
    }
    for (const Case& c : cases) {
        int16_t a[64] = {}, b[64] = {}, e[64] = {};
        for (int r = 0; r < 8; ++r) a[8 * r] = b[8 * r] = e[8 * r] = static_cast<int16_t>(c.v);
        int32_t chen[64], quick[64];
        qz::jpeg::DctAndQtiz_Chen(a, trip, c.dcAccuracy, chen);
        qz::jpeg::DctAndQtiz_Chen_Quick(b, trip, c.dcAccuracy, quick);
        qz::jpeg::DctAndQtiz_ESD2(e, div, c.dcAccuracy);
        for (int k = 0; k < 64; ++k) {
            SCOPED_TRACE(testing::Message() << "v " << c.v << " acc " << c.dcAccuracy << " k " << k);
            EXPECT_EQ(chen[k], k < 8 ? c.chen[k] : 0);
            EXPECT_EQ(quick[k], k < 8 ? c.quick[k] : 0);
            EXPECT_EQ(e[k], k < 8 ? c.esd2[k] : 0);
        }
    }
}

// Integer converters through the integer AAN form, checked by the DC of each
// block (the AAN DC is the plain sum, quantised (sum +/- 4) / 8 with the T10
// steps). Red (255, 0, 0) and green (0, 255, 0) pixels; outside the image
// zero bytes (black). Integer matrix (colorMode 0), arithmetic >> 10:
//   red   Y (78030 - 130560) >> 10 = -52, Cb -43603 >> 10 = -43, Cr 131072 >> 10 = 128;
//   green Y 22695 >> 10 = 22, Cb -85933 >> 10 = -84, Cr -108883 >> 10 = -107;
//   black Y -130560 >> 10 = -128, Cb 0, Cr 0.
// Float coefficients (colorMode 1), truncated:
//   red   Y trunc(-51.255) = -51, Cb trunc(-42.5185) = -42, Cr trunc(128) = 128;
//   green Y trunc(22.185) = 22, Cb trunc(-83.9815) = -83, Cr trunc(-106.2685) = -106.
// Chroma comes from the first pixel of each group, which is red in every
// subsampled case below.
struct IntConverterCase {
    const char* name;
    uint32_t sampling, colorMode;
    int width, height;
    int redWhen;  // 0 x < 4, 1 y even, 2 x even, 3 x and y even; green elsewhere
    int yBlocksW, yBlocksH;
    int32_t y[4], cb, cr;
};

class IntegerConverters : public ::testing::TestWithParam<IntConverterCase> {};

TEST_P(IntegerConverters, BlockDcsByHand) {
    const IntConverterCase& c = GetParam();
    SDataPattern p = Pattern8();
    p.sampling = c.sampling;
    p.colorMode = c.colorMode;
    Bytes samples(static_cast<size_t>(c.width) * c.height * 3, 0);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const bool red = c.redWhen == 0   ? x < 4
                             : c.redWhen == 1 ? y % 2 == 0
                             : c.redWhen == 2 ? x % 2 == 0
                                              : x % 2 == 0 && y % 2 == 0;
            samples[(static_cast<size_t>(y) * c.width + x) * 3 + (red ? 0 : 1)] = 255;
        }
    }
    const uint32_t lineBytes = 4 * static_cast<uint32_t>(c.width);
    Bytes img = LayOut(samples, c.width, c.height, p, lineBytes);
    EncodeResult r = EncodeBand(img, c.width, c.height, p, lineBytes, 32768, CJpegCoder::kDctChen);
    JpegScan s;
    std::string err;
    ASSERT_TRUE(DecodeJpegScan(r.stream.data(), r.stream.size(), &s, &err)) << err;
    for (int by = 0; by < c.yBlocksH; ++by)
        for (int bx = 0; bx < c.yBlocksW; ++bx)
            EXPECT_EQ(s.comps[0].Block(bx, by)[0], c.y[by * c.yBlocksW + bx]) << bx << "," << by;
    EXPECT_EQ(s.comps[1].Block(0, 0)[0], c.cb);
    EXPECT_EQ(s.comps[2].Block(0, 0)[0], c.cr);
}

// Sums and DCs. 1:1:1 halves: Y 32 x (-52 + 22) = -960 -> -120, Cb 32 x -127 =
// -4064 -> -508, Cr 32 x 21 = 672 -> 84 (float: -928 -> -116, -4000 -> -500,
// 704 -> 88). Subsampled Y blocks of 32 red + 32 green: -120; 16 red + 48
// green: 224 -> 28 (float 240 -> 30); 16 red + 16 green + 32 black: -4576 ->
// -572. Chroma of red: 64 x -43 = -2752 -> -344 (float 64 x -42 -> -336),
// 64 x 128 -> 1024; 48 red + 16 black: -2064 -> -258, 6144 -> 768.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, IntegerConverters,
    ::testing::Values(
        IntConverterCase{"s111_matrix", 0, 0, 8, 8, 0, 1, 1, {-120}, -508, 84},
        IntConverterCase{"s111_float", 0, 1, 8, 8, 0, 1, 1, {-116}, -500, 88},
        IntConverterCase{"h211", 1, 0, 8, 16, 1, 1, 2, {-120, -120}, -344, 1024},
        IntConverterCase{"w211", 2, 0, 16, 8, 2, 2, 1, {-120, -120}, -344, 1024},
        IntConverterCase{"s411", 3, 0, 16, 16, 3, 2, 2, {28, 28, 28, 28}, -344, 1024},
        IntConverterCase{"s411_float", 3, 1, 16, 16, 3, 2, 2, {30, 30, 30, 30}, -336, 1024},
        // Right edge of a W2:1:1 MCU: 4 of 16 columns outside the image.
        IntConverterCase{"w211_right_edge", 2, 0, 12, 8, 2, 2, 1, {-120, -572}, -258, 768},
        // Last row of an H2:1:1 band: 4 of 16 lines outside the image.
        IntConverterCase{"h211_last_row", 1, 0, 8, 12, 1, 1, 2, {-120, -572}, -258, 768}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormCase {
    const char* name;
    uint32_t colorOrder, sampling;
    int width, height;
    int integerForm;  // -1 float converters (Open's choice)
    uint8_t sampling0;
    double minPsnr;
};

class SubsampledForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(SubsampledForms, DecodeWithLibjpeg) {
    const FormCase& c = GetParam();
    SDataPattern p = Pattern8();
    p.colorOrder = c.colorOrder;
    p.sampling = c.sampling;
    Bytes samples = SmoothImage(c.width, c.height, 3);
    const uint32_t lineBytes = 4 * static_cast<uint32_t>(c.width);
    Bytes img = LayOut(samples, c.width, c.height, p, lineBytes);
    EncodeResult r = EncodeBand(img, c.width, c.height, p, lineBytes, 32768, c.integerForm);
    JpegScan s;
    std::string err;
    ASSERT_TRUE(DecodeJpegScan(r.stream.data(), r.stream.size(), &s, &err)) << err;
    EXPECT_EQ(s.comps[0].h << 4 | s.comps[0].v, c.sampling0);
    // Padding is whole MCUs: the SOF width is the band width plus a multiple of the MCU width.
    const int mcuWidth = 8 * s.comps[0].h;
    EXPECT_EQ((s.width - c.width) % mcuWidth, 0);
    EXPECT_GT(((s.width + 7) / 8) * ((s.height + 7) / 8), 1440);
    Bytes out;
    int w = 0, h = 0, ch = 0;
    ASSERT_TRUE(LibjpegDecode(r.stream, &out, &w, &h, &ch, &err)) << err;
    ASSERT_EQ(ch, 3);
    ASSERT_EQ(w, s.width);
    ASSERT_EQ(h, c.height);
    EXPECT_GE(Psnr(samples, out, c.width, c.height, w, 3), c.minPsnr);
    // The padding decodes as white.
    EXPECT_GE(out[static_cast<size_t>(w - 1) * 3 + 1], 254);
}

// Chroma is point-sampled (first pixel of each group), so subsampled forms
// are held to 28 dB on the smooth test image; full-resolution ones to 40 dB.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, SubsampledForms,
    ::testing::Values(FormCase{"h211_rgb", 0, 1, 203, 37, -1, 0x12, 28.0},
                      FormCase{"h211_bgr", 1, 1, 40, 16, -1, 0x12, 28.0},
                      FormCase{"w211_rgb", 0, 2, 203, 37, -1, 0x21, 28.0},
                      FormCase{"w211_bgr", 1, 2, 33, 8, -1, 0x21, 28.0},
                      FormCase{"s411_rgb", 0, 3, 203, 37, -1, 0x22, 28.0},
                      FormCase{"s411_bgr_small", 1, 3, 20, 10, -1, 0x22, 28.0},
                      FormCase{"int_chen_111", 0, 0, 203, 37, CJpegCoder::kDctChen, 0x11, 40.0},
                      FormCase{"int_quick_111", 1, 0, 64, 24, CJpegCoder::kDctChenQuick, 0x11, 40.0},
                      FormCase{"int_esd2_111", 0, 0, 64, 24, CJpegCoder::kDctESD2, 0x11, 40.0},
                      FormCase{"int_chen_411", 0, 3, 203, 37, CJpegCoder::kDctChen, 0x22, 28.0},
                      FormCase{"int_chen_w211", 1, 2, 70, 20, CJpegCoder::kDctChen, 0x21, 28.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegForms, IntegerFormsCode12BitAtSixteenTimesTheDc) {
    const int w = 64, h = 16;
    Bytes samples = SmoothImage(w, h, 3);
    SDataPattern p8 = Pattern8(), p12 = Pattern12();
    Bytes img = LayOut(samples, w, h, p8, 4 * w);
    JpegScan a, b;
    std::string err;
    Bytes s8 = EncodeBand(img, w, h, p8, 4 * w, 32768, CJpegCoder::kDctChen).stream;
    Bytes s12 = EncodeBand(img, w, h, p12, 4 * w, 32768, CJpegCoder::kDctChen).stream;
    ASSERT_TRUE(DecodeJpegScan(s8.data(), s8.size(), &a, &err)) << err;
    ASSERT_TRUE(DecodeJpegScan(s12.data(), s12.size(), &b, &err)) << err;
    for (int c = 0; c < 3; ++c) {
        for (size_t blk = 0; blk < a.comps[c].coef.size() / 64; ++blk) {
            const int32_t* x = &a.comps[c].coef[blk * 64];
            const int32_t* y = &b.comps[c].coef[blk * 64];
            ASSERT_LE(std::abs(y[0] - 16 * x[0]), 16) << blk;
            for (int k = 1; k < 64; ++k) ASSERT_EQ(x[k], y[k]);
        }
    }
}

TEST(JpegForms, JfifEntryWrites420) {
    const int w = 75, h = 37;
    Bytes samples = SmoothImage(w, h, 3);
    CJpegCoder coder;
    Bytes buf(65536), stream;
    int32_t len = 0;
    EXPECT_EQ(coder.Open(buf.data(), &len, w, h), 1);
    stream.assign(buf.begin(), buf.begin() + len);
    // SOI, APP0 "JFIF" 1.02, unit 1, 72 x 72 dpi, no thumbnail, then the comment.
    const Bytes app0 = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02,
                        0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x14};
    ASSERT_GE(stream.size(), app0.size() + 18);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 24), app0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[24])), "this is test data");
    for (int y = 0; y < h; y += 16) {
        coder.CompressRow(buf.data(), &len, static_cast<int32_t>(buf.size()),
                          samples.data() + static_cast<size_t>(y) * 3 * w, 3 * w, std::min(16, h - y));
        stream.insert(stream.end(), buf.begin(), buf.begin() + len);
    }
    EXPECT_EQ(coder.Close(buf.data(), &len), 1);
    stream.insert(stream.end(), buf.begin(), buf.begin() + len);
    JpegScan s;
    std::string err;
    ASSERT_TRUE(DecodeJpegScan(stream.data(), stream.size(), &s, &err)) << err;
    EXPECT_EQ(s.sofMarker, 0xC0);
    EXPECT_EQ(s.comps[0].h << 4 | s.comps[0].v, 0x22);
    EXPECT_EQ(s.width, w);
    // APP0, COM, two DQT, four DHT, SOF0, SOS: no alignment segment.
    std::vector<int> markers;
    for (const JpegSegment& seg : s.segments) markers.push_back(seg.marker);
    EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xFE, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4, 0xC0, 0xDA}));
    // SOF0: length 17, precision 8, height 37, width 75, components (0, 0x22, 0),
    // (1, 0x11, 1), (2, 0x11, 1); SOS: ids 0, 1, 2 with tables 00, 11, 11.
    const Bytes sofSos = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x25, 0x00, 0x4B, 0x03, 0x00, 0x22,
                          0x00, 0x01, 0x11, 0x01, 0x02, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03,
                          0x00, 0x00, 0x01, 0x11, 0x02, 0x11, 0x00, 0x3F, 0x00};
    ASSERT_EQ(s.scanStart, 645u);
    EXPECT_EQ(Bytes(stream.begin() + 612, stream.begin() + 645), sofSos);
    Bytes out;
    int ow = 0, oh = 0, ch = 0;
    ASSERT_TRUE(LibjpegDecode(stream, &out, &ow, &oh, &ch, &err)) << err;
    ASSERT_EQ(ow, w);
    ASSERT_EQ(oh, h);
    // The coder's own tables from construction (Annex K K.1 / K.2).
    EXPECT_GE(Psnr(samples, out, w, h, w, 3), 26.0);
}

}  // namespace
}  // namespace qztest
