// Header bytes, band description checks, call sequence and chunking of the
// band encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "support/JpegTestUtil.h"
#include "codec/jpeg/JpegAPI.h"
#include "codec/jpeg/JpegErrors.h"
#include "codec/jpeg/OutputStream.h"
#include "JpegScanDecoder.h"

namespace qztest {

using pageimage::DecodeJpegScan;
using pageimage::JpegScan;
using pageimage::JpegSegment;
namespace {

using qz::jpeg::CJpegAPI;
using qz::jpeg::COutputStream;
using Bytes = std::vector<uint8_t>;

Bytes Text(const char* s, size_t n) { return Bytes(s, s + n); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kMarker = Text("TAVIR K2LD519 \0", 15);

Bytes HeaderOf(SDataPattern pattern, int width, int height, int channels,
               const Bytes& app1 = {}) {
    CJpegAPI api;
    Bytes buf(32768);
    int32_t len = 0;
    const uint32_t bpp = (channels == 3 ? 3 : 1) + (pattern.pixelLayout ? 1 : 0);
    api.Open(buf.data(), &len, 32768, width, height, &pattern, bpp * width,
             app1.empty() ? nullptr : app1.data(), static_cast<int32_t>(app1.size()));
    buf.resize(len);
    return buf;
}

JpegScan Parse(const Bytes& header) {
    // Close the header with an empty scan so the parser accepts it.
    Bytes s = header;
    s.push_back(0xFF);
    s.push_back(0xD9);
    JpegScan scan;
    std::string err;
    // Decoding fails on the empty scan; the segments are what these tests read.
    DecodeJpegScan(s.data(), s.size(), &scan, &err);
    return scan;
}

const Bytes kApp14Matrix = Cat({Bytes{0x00}, Bytes{
    0x00, 0x02, 0x00, 0x00, 0xCE, 0x02,   // 512 0 718
    0x00, 0x04, 0x60, 0x01, 0xDA, 0x02,   // 1024 352 730
    0x00, 0x02, 0x8B, 0x03, 0x00, 0x00,   // 512 907 0
    0x00, 0x66, 0x01, 0x00,               // 91648
    0x00, 0x1F, 0x02, 0x00,               // 139008
    0x80, 0xC4, 0x01, 0x00}});            // 115840

Bytes App14Options(const char* q, char letter, const char* col) {
    return Cat({Bytes{0x01}, Text("Ver3.06\0", 8), Text(q, 3), Text("/", 1), Text("QUALTY", 6),
                Bytes{static_cast<uint8_t>(letter)}, Text("/Col", 4), Text(col, 2), Text("/", 1),
                Bytes(11, 0), Text("/", 1), Bytes(9, 0)});
}

// T10 tables in zigzag order, worked out from the table rows: luminance has
// 43 ones, then 2 at zigzag 43..53 and 3 at 54..63; chrominance has ones up
// to zigzag 9, then 2 2 1 2 2 and 3 from zigzag 15 on.
Bytes Runs(std::initializer_list<std::pair<int, uint8_t>> runs) {
    Bytes out;
    for (auto [n, v] : runs) out.insert(out.end(), static_cast<size_t>(n), v);
    return out;
}
const Bytes kT10YZigzag = Runs({{43, 1}, {11, 2}, {10, 3}});
const Bytes kT10CZigzag = Runs({{10, 1}, {2, 2}, {1, 1}, {2, 2}, {49, 3}});

Bytes Scaled(const Bytes& zz, int scale) {
    Bytes out = zz;
    for (size_t k = 1; k < out.size(); ++k) out[k] = static_cast<uint8_t>(out[k] * scale);
    return out;
}

struct HeaderCase {
    const char* name;
    SDataPattern pattern;
    int channels;
    int width, height;
    size_t headerLength;     // worked out segment by segment
    int alignLength;         // p of the alignment segment
    Bytes sof;               // SOF payload
    uint8_t sofMarker;
    std::vector<std::pair<int, int>> dhtShape;  // (table byte, symbol count)
    Bytes countsFirstDc;
};

class HeaderGolden : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderGolden, SegmentsAsTabled) {
    const HeaderCase& c = GetParam();
    Bytes h = HeaderOf(c.pattern, c.width, c.height, c.channels);
    ASSERT_EQ(h.size(), c.headerLength);
    EXPECT_EQ(h.size() % 16, 0u);
    JpegScan s = Parse(h);
    const bool colour = c.channels == 3;
    const size_t nDht = colour ? 4 : 2;
    ASSERT_EQ(s.segments.size(), 3 + (colour ? 2u : 1u) + nDht + 2);
    EXPECT_EQ(h[0], 0xFF);
    EXPECT_EQ(h[1], 0xD8);

    size_t i = 0;
    EXPECT_EQ(s.segments[i].marker, 0xEE);
    EXPECT_EQ(s.segments[i].payload, Cat({kMarker, kApp14Matrix}));
    EXPECT_EQ(h[s.segments[i].offset + 3], 0x30);
    ++i;
    EXPECT_EQ(s.segments[i].marker, 0xEE);
    EXPECT_EQ(s.segments[i].payload,
              Cat({kMarker, App14Options("Q10", colour ? '1' : '1', "01")}));
    EXPECT_EQ(h[s.segments[i].offset + 3], 0x41);
    ++i;
    EXPECT_EQ(s.segments[i].marker, c.sofMarker);
    EXPECT_EQ(s.segments[i].payload, c.sof);
    ++i;
    const int scale = static_cast<int>(c.pattern.dqtScale);
    EXPECT_EQ(s.segments[i].marker, 0xDB);
    EXPECT_EQ(s.segments[i].payload, Cat({Bytes{0x00}, Scaled(kT10YZigzag, scale)}));
    ++i;
    if (colour) {
        EXPECT_EQ(s.segments[i].payload, Cat({Bytes{0x01}, Scaled(kT10CZigzag, scale)}));
        ++i;
    }
    for (size_t d = 0; d < nDht; ++d, ++i) {
        const JpegSegment& seg = s.segments[i];
        EXPECT_EQ(seg.marker, 0xC4);
        EXPECT_EQ(seg.payload[0], c.dhtShape[d].first);
        int total = 0;
        for (int k = 1; k <= 16; ++k) total += seg.payload[k];
        EXPECT_EQ(total, c.dhtShape[d].second);
        EXPECT_EQ(seg.payload.size(), 17u + total);
    }
    EXPECT_EQ(Bytes(s.segments[3 + (colour ? 2 : 1)].payload.begin() + 1,
                    s.segments[3 + (colour ? 2 : 1)].payload.begin() + 17),
              c.countsFirstDc);
    EXPECT_EQ(s.segments[i].marker, 0xE1);
    EXPECT_EQ(s.segments[i].payload, Bytes(static_cast<size_t>(c.alignLength - 4), 0));
    ++i;
    EXPECT_EQ(s.segments[i].marker, 0xDA);
    EXPECT_EQ(s.segments[i].payload,
              (colour ? Bytes{3, 0, 0x00, 1, 0x11, 2, 0x11, 0, 0x3F, 0} : Bytes{1, 0, 0x00, 0, 0x3F, 0}));
}

// 64 x 8 colour: padColumns 1440 - 8 + 1 = 1433, SOF width 64 + 8 x 1433 = 11528.
// Segments 1-9 end at 2 + 50 + 67 + 19 + 2 x 69 + 2 x 33 + 2 x 183 = 708 (8-bit)
// and 716 with the 37-byte DC tables (12-bit); gray ends at 2 + 50 + 67 + 13 + 69 + 33 + 183 = 417.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, HeaderGolden,
    ::testing::Values(
        HeaderCase{"colour8", Pattern8(), 3, 64, 8, 736, 14,
                   Bytes{8, 0, 8, 0x2D, 0x08, 3, 0, 0x11, 0, 1, 0x11, 1, 2, 0x11, 1}, 0xC0,
                   {{0x00, 12}, {0x01, 12}, {0x10, 162}, {0x11, 162}},
                   Bytes{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"colour12", Pattern12(), 3, 64, 8, 736, 6,
                   Bytes{12, 0, 8, 0x2D, 0x08, 3, 0, 0x11, 0, 1, 0x11, 1, 2, 0x11, 1}, 0xC1,
                   {{0x00, 16}, {0x01, 16}, {0x10, 162}, {0x11, 162}},
                   Bytes{0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
        // 300 x 40 gray: 38 x 5 = 190 blocks, padColumns 1440 / 5 - 38 + 1 = 251,
        // SOF width 300 + 2008 = 2308 (0x0904); p = 32 - (417 + 10) mod 16 = 21.
        HeaderCase{"gray8", SDataPattern{2, 0, 0, 1, 2, 1, 0, 1, 0, 1}, 1, 300, 40, 448, 21,
                   Bytes{8, 0, 40, 0x09, 0x04, 1, 0, 0x11, 0}, 0xC0,
                   {{0x00, 12}, {0x10, 162}},
                   Bytes{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegHeader, ExtendedSetsHaveTheirShape) {
    SDataPattern p = Pattern12();
    p.extended16 = 1;
    p.dqtScale = 1;
    JpegScan s = Parse(HeaderOf(p, 64, 8, 3));
    // SOF1, 12-bit; DQT from the _16 tables (read back in natural order):
    // luminance row 0 col 7 = 3 and row 7 col 7 = 6; chrominance row 0 col 3 = 2.
    EXPECT_EQ(s.sofMarker, 0xC1);
    EXPECT_EQ(s.precision, 12);
    EXPECT_EQ(s.qt[0][7], 3);
    EXPECT_EQ(s.qt[0][63], 6);
    EXPECT_EQ(s.qt[1][3], 2);
    const JpegSegment& yAc = s.segments[7];
    ASSERT_EQ(yAc.marker, 0xC4);
    EXPECT_EQ(Bytes(yAc.payload.begin(), yAc.payload.begin() + 17),
              (Bytes{0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 0, 0, 0, 0, 0, 214}));
    EXPECT_EQ(yAc.payload.size(), 17u + 242u);
    // The short codes keep the standard table's first symbols, the rest ascend.
    EXPECT_EQ(Bytes(yAc.payload.begin() + 17, yAc.payload.begin() + 21), (Bytes{0x01, 0x02, 0x03, 0x00}));
    EXPECT_EQ(yAc.payload[17 + 28], 0x09);  // first symbol not among K.5's first 28
    EXPECT_EQ(yAc.payload.back(), 0xFF);
    const JpegSegment& cAc = s.segments[8];
    EXPECT_EQ(Bytes(cAc.payload.begin(), cAc.payload.begin() + 17),
              (Bytes{0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 0, 0, 0, 0, 0, 210}));
    EXPECT_EQ(cAc.payload[17 + 31], 0xF0);  // K.6's 32nd symbol
}

TEST(JpegHeader, HuffmanSegmentsHoldTheStandardAndExtendedSets) {
    // Reference: the Annex K tables as libjpeg writes them.
    const std::map<int, Bytes> std8 = LibjpegStandardHuffmanTables();
    ASSERT_EQ(std8.size(), 4u);
    JpegScan s = Parse(HeaderOf(Pattern8(), 64, 8, 3));
    for (size_t i = 5; i < 9; ++i) {
        const JpegSegment& seg = s.segments[i];
        ASSERT_EQ(seg.marker, 0xC4);
        EXPECT_EQ(seg.payload, std8.at(seg.payload[0])) << i;
    }

    // 16-category DC: the counts as tabled and the symbols 0..15. 242-symbol
    // AC: the first 28 (luminance) or 32 (chrominance) symbols of the standard
    // table, then every other symbol of {EOB, ZRL, run x 16 + size 1..15} ascending.
    Bytes dcSymbols(16);
    for (int k = 0; k < 16; ++k) dcSymbols[k] = static_cast<uint8_t>(k);
    auto extendedAc = [&](int id, const Bytes& counts, size_t head) {
        const Bytes& standard = std8.at(id);
        Bytes out = Cat({Bytes{static_cast<uint8_t>(id)}, counts});
        out.insert(out.end(), standard.begin() + 17, standard.begin() + 17 + head);
        for (int sym = 0; sym < 256; ++sym) {
            const bool inAlphabet = sym == 0x00 || sym == 0xF0 || (sym & 15) != 0;
            if (inAlphabet && std::find(out.begin() + 17, out.end(), sym) == out.end())
                out.push_back(static_cast<uint8_t>(sym));
        }
        return out;
    };
    SDataPattern p = Pattern12();
    p.extended16 = 1;
    p.dqtScale = 1;
    s = Parse(HeaderOf(p, 64, 8, 3));
    const Bytes expected[4] = {
        Cat({Bytes{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, dcSymbols}),
        Cat({Bytes{0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, dcSymbols}),
        extendedAc(0x10, Bytes{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 0, 0, 0, 0, 0, 214}, 28),
        extendedAc(0x11, Bytes{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 0, 0, 0, 0, 0, 210}, 32)};
    for (size_t i = 0; i < 4; ++i) {
        const JpegSegment& seg = s.segments[5 + i];
        ASSERT_EQ(seg.marker, 0xC4);
        EXPECT_EQ(seg.payload, expected[i]) << i;
    }
    EXPECT_EQ(expected[2].size(), 17u + 242u);
    EXPECT_EQ(expected[3].size(), 17u + 242u);
}

TEST(JpegHeader, App1AndAlignmentForEveryResidue) {
    // Each APP1 length moves the header end by one byte; the alignment
    // segment takes 6..21 bytes and the scan starts on a multiple of 16.
    for (int n = 1; n <= 16; ++n) {
        Bytes app1(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) app1[k] = static_cast<uint8_t>(0xF0 + k);
        Bytes h = HeaderOf(Pattern8(), 64, 8, 3, app1);
        JpegScan s = Parse(h);
        const JpegSegment& a1 = s.segments[2];
        ASSERT_EQ(a1.marker, 0xE1);
        EXPECT_EQ(a1.payload, Cat({kMarker, app1}));
        EXPECT_EQ(h[a1.offset + 2] << 8 | h[a1.offset + 3], n + 17);
        const size_t p0 = 708 + n + 19;  // end of segments 1-9
        const int r = static_cast<int>((p0 + 14) % 16);
        const int p = 16 - r < 6 ? 32 - r : 16 - r;
        const JpegSegment& align = s.segments[s.segments.size() - 2];
        ASSERT_EQ(align.marker, 0xE1);
        EXPECT_EQ(align.offset, p0);
        EXPECT_EQ(static_cast<int>(align.payload.size()), p - 4);
        EXPECT_EQ(h.size() % 16, 0u) << n;
    }
}

TEST(JpegHeader, OptionTextFollowsPattern) {
    SDataPattern p = Pattern8();
    p.quality = 2;
    p.colNumber = 7;
    p.sampling = 3;
    p.speed = 0;  // forced to 2: "QUALTY"
    JpegScan s = Parse(HeaderOf(p, 64, 8, 3));
    EXPECT_EQ(s.segments[1].payload, Cat({kMarker, App14Options("Q12", '4', "07")}));
    SDataPattern g{2, 0, 4, 0, 2, 8, 0, 1, 0, 1};
    s = Parse(HeaderOf(g, 64, 8, 1));
    EXPECT_EQ(s.segments[1].payload, Cat({kMarker, App14Options("Q08", 'M', "08")}));
}

TEST(JpegOpen, PadColumns) {
    struct Case { int w, h, pad; };
    // 4 x 4 -> 1 block; 288 x 320 -> 36 x 40 = 1440 blocks; 280 x 320 -> 35 x 40.
    for (Case c : {Case{4, 4, 1440}, Case{288, 320, 0}, Case{280, 320, 2}, Case{1, 1, 1440},
                   Case{8, 65535, 0}}) {
        EXPECT_EQ(CJpegAPI::ComputePadColumns(c.w, c.h), c.pad) << c.w << "x" << c.h;
    }
    JpegScan s = Parse(HeaderOf(Pattern8(), 4, 4, 3));
    EXPECT_EQ(s.width, 4 + 8 * 1440);
    EXPECT_EQ(s.height, 4);
}

TEST(JpegOpen, RejectsOutOfRange) {
    struct Case {
        const char* what;
        int32_t buffer, width, height;
        SDataPattern pattern;
        uint32_t lineBytes;
        int32_t app1;
        bool ok;
    };
    const SDataPattern p8 = Pattern8();
    auto with = [&](auto f) {
        SDataPattern p = p8;
        f(p);
        return p;
    };
    const Case cases[] = {
        {"min size", 3072, 1, 1, p8, 4, 0, true},
        {"max size", 4096, 65535, 65535, p8, 4 * 65535, 0, true},
        {"buffer 3071", 3071, 16, 16, p8, 64, 0, false},
        {"width 0", 4096, 0, 16, p8, 64, 0, false},
        {"width 65536", 4096, 65536, 16, p8, 4 * 65536, 0, false},
        {"height 0", 4096, 16, 0, p8, 64, 0, false},
        {"height 65536", 4096, 16, 65536, p8, 64, 0, false},
        {"app1 over buffer", 4096, 16, 16, p8, 64, 4097, false},
        {"app1 length field", 70000, 16, 16, p8, 64, 65519, false},
        {"app1 negative", 4096, 16, 16, p8, 64, -1, false},
        {"line too short", 4096, 16, 16, p8, 63, 0, false},
        {"packed line", 4096, 16, 16, with([](auto& p) { p.pixelLayout = 0; }), 48, 0, true},
        {"gray line", 4096, 16, 16, with([](auto& p) { p.colorOrder = 2; p.pixelLayout = 1; }), 31, 0, false},
        {"colNumber 0", 4096, 16, 16, with([](auto& p) { p.colNumber = 0; }), 64, 0, false},
        {"colNumber 9", 4096, 16, 16, with([](auto& p) { p.colNumber = 9; }), 64, 0, false},
        {"pixelLayout 3", 4096, 16, 16, with([](auto& p) { p.pixelLayout = 3; }), 64, 0, false},
        {"colorOrder 3", 4096, 16, 16, with([](auto& p) { p.colorOrder = 3; }), 64, 0, false},
        {"quality 3", 4096, 16, 16, with([](auto& p) { p.quality = 3; }), 64, 0, false},
        {"quality -1", 4096, 16, 16, with([](auto& p) { p.quality = 0xFFFFFFFFu; }), 64, 0, false},
        {"colour sampling 4", 4096, 16, 16, with([](auto& p) { p.sampling = 4; }), 64, 0, false},
        {"gray sampling 4", 4096, 16, 16, with([](auto& p) { p.colorOrder = 2; p.sampling = 4; }), 64, 0, true},
        {"gray sampling 5", 4096, 16, 16, with([](auto& p) { p.colorOrder = 2; p.sampling = 5; }), 64, 0, false},
        // T8 holds entries up to 15: x 17 = 255 fits, x 18 = 270 does not; 0 is no quantiser.
        {"dqt fits", 4096, 16, 16, with([](auto& p) { p.quality = 0; p.dqtScale = 17; }), 64, 0, true},
        {"dqt overflows", 4096, 16, 16, with([](auto& p) { p.quality = 0; p.dqtScale = 18; }), 64, 0, false},
        {"dqt zero", 4096, 16, 16, with([](auto& p) { p.dqtScale = 0; }), 64, 0, false},
    };
    Bytes buf(70000);
    Bytes app1(70000, 0x55);
    for (const Case& c : cases) {
        CJpegAPI api;
        SDataPattern p = c.pattern;
        p.speed = 1;
        int32_t len = -1;
        bool ok = true;
        try {
            api.Open(buf.data(), &len, c.buffer, c.width, c.height, &p, c.lineBytes,
                     c.app1 ? app1.data() : nullptr, c.app1);
        } catch (qz::jpeg::ERR e) {
            ok = false;
            EXPECT_EQ(e, qz::jpeg::ERR_PARAMETER) << c.what;
        }
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(p.speed, 2u) << c.what;  // stored before any check
    }
}

TEST(JpegOpen, ToneTables) {
    uint8_t t[256];
    CJpegAPI::BuildToneTable(2, t);
    EXPECT_EQ(t[0], 32);
    EXPECT_EQ(t[1], 65);     // 128 + trunc(-127 / 2)
    EXPECT_EQ(t[128], 128);
    EXPECT_EQ(t[254], 191);  // 128 + 63
    EXPECT_EQ(t[255], 223);
    CJpegAPI::BuildToneTable(3, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 33);     // 128 + trunc(-381 / 4)
    EXPECT_EQ(t[254], 222);  // 128 + trunc(378 / 4)
    EXPECT_EQ(t[255], 255);
    for (uint32_t col : {1u, 4u, 8u}) {
        CJpegAPI::BuildToneTable(col, t);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(t[k], k);
    }
}

TEST(JpegSequence, ErrorsOfSetDataCompressClose) {
    const int w = 40, h = 20;
    SDataPattern p = Pattern8();
    Bytes img = LayOut(SmoothImage(w, h, 3), w, h, p, 4 * w);
    Bytes buf(32768);
    int32_t len = 0;
    CJpegAPI api;
    api.Open(buf.data(), &len, 32768, w, h, &p, 4 * w, nullptr, 0);
    EXPECT_EQ(api.Compress(buf.data(), &len), 3);  // nothing handed in yet
    EXPECT_EQ(len, 0);
    EXPECT_THROW(api.SetData(img.data(), 2047), qz::jpeg::ERR);
    try {
        api.SetData(img.data(), 2056);  // not a multiple of 16
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_PARAMETER);
    }
    EXPECT_EQ(api.SetData(img.data(), 2048), 0);
    try {
        api.SetData(img.data(), 2048);
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_SEQUENCE);
    }
    try {
        api.Close(buf.data(), &len, 32768);  // group not coded
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_LINES);
    }
    EXPECT_EQ(api.Compress(buf.data(), &len), 1);
    EXPECT_EQ(len % 16, 0);
    EXPECT_EQ(api.Compress(buf.data(), &len), 3);
    try {
        api.Close(buf.data(), &len, 4095);
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_PARAMETER);
    }
    try {
        api.Close(buf.data(), &len, 32768);  // 8 of 20 lines
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_LINES);
    }
}

TEST(JpegStream, CarryAreaOverflowAndOrder) {
    COutputStream s;
    uint8_t chunk[16];
    s.InitStream(chunk, 4);
    for (int i = 0; i < 4 + COutputStream::kCarrySize; ++i) s.PutByte(static_cast<uint8_t>(i));
    EXPECT_EQ(s.CarryCount(), COutputStream::kCarrySize);
    try {
        s.PutByte(0);
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_OVERFLOW);
    }
    // Carried bytes open the next chunk in order; those that still do not fit stay carried.
    s.InitStream(chunk, 16);
    EXPECT_EQ(s.Position(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(chunk[i], static_cast<uint8_t>(4 + i));
    EXPECT_EQ(s.CarryCount(), COutputStream::kCarrySize - 16);
}

TEST(JpegStream, ScanBitsPastTheCarryAreaThrow) {
    // Scan bytes that no longer fit the carry area raise ERR 2 like any other
    // byte: a single code, and a block coder whose row overruns its chunk.
    COutputStream s;
    uint8_t chunk[4];
    s.InitStream(chunk, 4);
    for (int i = 0; i < 4 + COutputStream::kCarrySize; ++i) s.PutByte(0);
    try {
        s.PutBits(0x5A, 8);
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_OVERFLOW);
    }

    const int w = 4096, h = 16;
    const Bytes px = NoiseImage(w, h, 3, 21);  // about 30000 bytes of scan
    qz::jpeg::CJpegCoder coder;
    Bytes buf(4096);
    int32_t len = 0;
    coder.Open(buf.data(), &len, w, h);
    try {
        coder.CompressRow(buf.data(), &len, 16, px.data(), 3 * w, h);
        ADD_FAILURE();
    } catch (qz::jpeg::ERR e) {
        EXPECT_EQ(e, qz::jpeg::ERR_OVERFLOW);
    }
}

TEST(JpegStream, ChunkFullAtMcuBoundaryContinuesWithNextMcu) {
    // Sweep chunk sizes until chunks fill exactly at the end of an MCU (chunk
    // returned whole, nothing carried); the stream must not change.
    const int w = 256, h = 8;
    SDataPattern p = Pattern8();
    Bytes img = LayOut(NoiseImage(w, h, 3, 7), w, h, p, 4 * w);
    const Bytes ref = EncodeBand(img, w, h, p, 4 * w, 32768).stream;
    int exactFills = 0;
    for (int32_t chunk = 2048; chunk <= 8192; chunk += 16) {
        CJpegAPI api;
        Bytes buf(32768), stream;
        int32_t len = 0;
        api.Open(buf.data(), &len, 32768, w, h, &p, 4 * w, nullptr, 0);
        stream.assign(buf.begin(), buf.begin() + len);
        api.SetData(img.data(), chunk);
        for (int rc; (rc = api.Compress(buf.data(), &len)) != 3;) {
            if (rc == 0) {
                ASSERT_EQ(len, chunk);
                if (api.Stream().CarryCount() == 0) ++exactFills;
            }
            stream.insert(stream.end(), buf.begin(), buf.begin() + len);
        }
        api.Close(buf.data(), &len, 32768);
        stream.insert(stream.end(), buf.begin(), buf.begin() + len);
        ASSERT_EQ(stream, ref) << chunk;
    }
    EXPECT_GT(exactFills, 0);
}

// Scan of a white band of n MCUs with the 8-bit pattern, worked out from the
// Annex K codes: the first MCU is Y DC 1016 (category 10: 11111110, then
// 1111111000), luminance EOB 1010, Cb and Cr DC 00 and EOB 00 (30 bits);
// every further MCU is Y diff 0 (00) + 1010, then 00 00 twice (14 bits).
// Then the pad bits as ones, EOI and zeros to a multiple of 16.
Bytes WhiteScan(int mcus) {
    std::string bits = "11111110" "1111111000" "1010" "0000" "0000";
    for (int i = 1; i < mcus; ++i) bits += "00" "1010" "0000" "0000";
    while (bits.size() % 8 != 0) bits += '1';
    Bytes out;
    for (size_t i = 0; i < bits.size(); i += 8)
        out.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    out.push_back(0xFF);
    out.push_back(0xD9);
    while (out.size() % 16 != 0) out.push_back(0);
    return out;
}

TEST(JpegStream, ReturnCodesWhenTheRowsLastMcuFillsTheChunk) {
    // One MCU row of at least 1440 MCUs (no padding), so the scan position
    // after MCU k is (16 + 14 k) / 8 bytes. Each row: chunk size, MCUs, the
    // bytes carried when the first chunk is full, and the (code, length)
    // pairs Compress returns.
    struct Case {
        const char* what;
        int32_t chunk;
        int mcus;
        int carried;
        std::vector<std::pair<int, int32_t>> calls;
    };
    const Case cases[] = {
        {"row fits the chunk", 32768, 1480, 0, {{1, 2592}, {3, 0}}},
        {"last MCU ends at the chunk end", 2592, 1480, 0, {{0, 2592}, {1, 0}, {3, 0}}},
        {"last MCU crosses the chunk end", 2528, 1444, 1, {{0, 2528}, {1, 0}, {3, 0}}},
        {"an MCU before the last fills it", 2544, 1454, 0, {{0, 2544}, {1, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = 8 * c.mcus, h = 8;
        SDataPattern p = Pattern8();
        const Bytes img(static_cast<size_t>(4) * w * h, 0xFF);
        CJpegAPI api;
        Bytes buf(32768), scan;
        int32_t len = 0;
        api.Open(buf.data(), &len, 32768, w, h, &p, 4 * w, nullptr, 0);
        ASSERT_EQ(len % 16, 0);
        api.SetData(img.data(), c.chunk);
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(api.Compress(buf.data(), &len), c.calls[i].first) << "call " << i;
            EXPECT_EQ(len, c.calls[i].second) << "call " << i;
            if (i == 0 && c.calls[i].first == 0) {
                EXPECT_EQ(api.Stream().CarryCount(), c.carried);
            }
            scan.insert(scan.end(), buf.begin(), buf.begin() + len);
        }
        api.Close(buf.data(), &len, 32768);
        scan.insert(scan.end(), buf.begin(), buf.begin() + len);
        EXPECT_EQ(scan, WhiteScan(c.mcus));
    }
}

TEST(JpegStream, ChunkingGivesTheSameStream) {
    // Every chunk size from 2048 to 32768 in steps of 16. The band is just
    // large enough that even the largest chunk size splits it (about 38 KB,
    // four full MCU rows and a last row of 4 lines, each followed by padding);
    // the band is coded once per chunk size, so a larger one only costs time.
    const int w = 256, h = 36;
    SDataPattern p = Pattern8();
    Bytes img = LayOut(NoiseImage(w, h, 3, 11), w, h, p, 4 * w);
    EncodeResult ref = EncodeBand(img, w, h, p, 4 * w, 32768);
    ASSERT_GT(ref.stream.size(), 32768u + 2048u);
    for (int32_t chunk = 2048; chunk <= 32768; chunk += 16) {
        EncodeResult r = EncodeBand(img, w, h, p, 4 * w, chunk);
        ASSERT_EQ(r.stream, ref.stream) << "chunk " << chunk;
        for (size_t i = 0; i < r.chunkLengths.size(); ++i) {
            ASSERT_EQ(r.chunkLengths[i] % 16, 0) << "chunk " << chunk << " piece " << i;
            ASSERT_LE(r.chunkLengths[i], i == 0 ? 32768 : chunk);
        }
    }
}

TEST(JpegStream, HeaderSpillingIntoCarryStaysAligned) {
    // An APP1 as large as the buffer pushes header bytes into the carry area;
    // they open the first coded chunk and the scan start stays aligned.
    const int w = 64, h = 16;
    SDataPattern p = Pattern8();
    Bytes img = LayOut(SmoothImage(w, h, 3), w, h, p, 4 * w);
    Bytes app1(3072, 0x5A), buf(32768), stream;
    CJpegAPI api;
    int32_t len = 0;
    api.Open(buf.data(), &len, 3072, w, h, &p, 4 * w, app1.data(), 3072);
    EXPECT_EQ(len, 3072);
    stream.insert(stream.end(), buf.begin(), buf.begin() + len);
    for (int y = 0; y < h; y += 8) {
        api.SetData(img.data() + y * 4 * w, 32768);
        while (api.Compress(buf.data(), &len) != 3) stream.insert(stream.end(), buf.begin(), buf.begin() + len);
    }
    api.Close(buf.data(), &len, 32768);
    stream.insert(stream.end(), buf.begin(), buf.begin() + len);
    JpegScan s;
    std::string err;
    ASSERT_TRUE(DecodeJpegScan(stream.data(), stream.size(), &s, &err)) << err;
    EXPECT_EQ(s.scanStart % 16, 0u);
    EXPECT_EQ(stream.size() % 16, 0u);
}

}  // namespace
}  // namespace qztest
