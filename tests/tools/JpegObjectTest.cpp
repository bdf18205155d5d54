// The reader's JPEG decoder on objects the library's encoder codes: its
// inverse DCT against the textbook transform, its 8-bit rows against
// libjpeg's, its 12-bit rows against the reference path (stored
// coefficients, double-precision transform and colour), its memory against
// the object's height; and a table of damaged or unsupported streams, each
// refused with a line naming what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "AllocationPeak.h"
#include "JpegIdct.h"
#include "JpegObject.h"
#include "JpegPixels.h"
#include "JpegScanDecoder.h"
#include "support/HandPageImageJob.h"
#include "support/JpegTestUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every row the decoder hands on, packed.
struct Rows : pageimage::RowSink {
    Bytes samples;
    uint32_t next = 0;
    int channels = 0;
    bool Row(uint32_t y, const uint8_t* s, int c, std::string* error) override
    {
        if (y != next++) {
            *error = "row " + std::to_string(y) + " out of order";
            return false;
        }
        channels = c;
        samples.insert(samples.end(), s, s + width * static_cast<uint32_t>(c));
        return true;
    }
    uint32_t width = 0;
};

struct Object {
    Bytes stream;
    uint32_t w = 0, h = 0;
};

// A w x h image coded as the page-image route codes it (8- or 12-bit,
// colour or gray, smooth or noise).
Object Encode(int w, int h, bool twelve, bool gray = false, bool noise = false)
{
    qztest::SDataPattern pattern = twelve ? qztest::Pattern12() : qztest::Pattern8();
    if (gray) {
        pattern.colorOrder = 2;
        pattern.pixelLayout = 0;
    }
    const int channels = gray ? 1 : 3;
    const uint32_t lineBytes = static_cast<uint32_t>(w) * (gray ? 1 : 4);
    const Bytes image = noise ? qztest::NoiseImage(w, h, channels, 7) : qztest::SmoothImage(w, h, channels);
    const Bytes laid = qztest::LayOut(image, w, h, pattern, lineBytes);
    return {qztest::EncodeBand(laid, w, h, pattern, lineBytes).stream, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
}

bool Decode(const Object& o, Rows* rows, std::string* error, std::string* encoding = nullptr)
{
    std::string e;
    rows->width = o.w;
    return pageimage::DecodeJpegObject(o.stream.data(), o.stream.size(), o.w, o.h, *rows, encoding ? encoding : &e,
                                       error);
}

// Textbook forward DCT of level-shifted samples, rounded: the coefficients
// an exact encoder with quantisers of 1 writes.
void ForwardDct(const double* samples, int precision, int32_t* coef)
{
    const double pi = std::acos(-1.0), shift = precision == 12 ? 2048 : 128;
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    s += (samples[y * 8 + x] - shift) * std::cos((2 * x + 1) * u * pi / 16) *
                         std::cos((2 * y + 1) * v * pi / 16);
            const double cu = u == 0 ? std::sqrt(0.5) : 1, cv = v == 0 ? std::sqrt(0.5) : 1;
            coef[v * 8 + u] = static_cast<int32_t>(std::lround(s * cu * cv / 4));
        }
}

// Every sample of the integer transform within one level of the rounded
// textbook one, at both precisions, on random blocks (as the accuracy
// standard of IDCTs draws them), on the extremes of the sample range and on
// random coefficients under coarse quantisers.
TEST(JpegIdct, WithinOneLevelOfTheTextbookTransform)
{
    struct Case {
        const char* what;
        int blocks;
        // Fills samples (a level of 0..top) or, returning true, coefficients and quantisers.
        std::function<bool(std::mt19937&, double top, double* samples, int32_t* coef, uint16_t* qt)> make;
    };
    const Case cases[] = {
        {"random samples", 300,
         [](std::mt19937& r, double top, double* s, int32_t*, uint16_t*) {
             std::uniform_int_distribution<int> d(0, static_cast<int>(top));
             for (int i = 0; i < 64; ++i) s[i] = d(r);
             return false;
         }},
        {"random samples about the middle", 300,
         [](std::mt19937& r, double top, double* s, int32_t*, uint16_t*) {
             std::uniform_int_distribution<int> d(-5, 5);
             for (int i = 0; i < 64; ++i) s[i] = (top + 1) / 2 + d(r);
             return false;
         }},
        {"black, white, checkerboard, stripes, one spike", 5,
         [n = 0](std::mt19937&, double top, double* s, int32_t*, uint16_t*) mutable {
             const int kind = n++ % 5;
             for (int i = 0; i < 64; ++i) {
                 const int x = i % 8, y = i / 8;
                 s[i] = kind == 0 ? 0 : kind == 1 ? top : kind == 2 ? ((x + y) % 2) * top : kind == 3 ? (x % 2) * top
                                                                                                : (i == 27) * top;
             }
             return false;
         }},
        {"random coefficients, coarse quantisers", 300,
         [](std::mt19937& r, double top, double*, int32_t* c, uint16_t* q) {
             std::uniform_int_distribution<int> qd(1, 99), keep(0, 3);
             for (int i = 0; i < 64; ++i) {
                 q[i] = static_cast<uint16_t>(qd(r));
                 const int range = static_cast<int>(4 * (top + 1) / q[i] / (i == 0 ? 1 : 4));
                 std::uniform_int_distribution<int> cd(-range, range);
                 c[i] = keep(r) == 0 ? cd(r) : 0;
             }
             return true;
         }},
    };
    for (const int precision : {8, 12}) {
        const double top = precision == 12 ? 4095 : 255;
        std::mt19937 random(precision);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(precision) + "-bit");
            int worst = 0;
            for (int b = 0; b < c.blocks; ++b) {
                double samples[64] = {}, reference[64];
                int32_t coef[64] = {};
                uint16_t qt[64];
                std::fill_n(qt, 64, uint16_t{1});
                if (!c.make(random, top, samples, coef, qt)) ForwardDct(samples, precision, coef);
                pageimage::ReferenceInverseDct(coef, qt, precision, reference);
                int16_t out[64];
                if (precision == 12) pageimage::InverseDct<12>(coef, qt, out, 8);
                else pageimage::InverseDct<8>(coef, qt, out, 8);
                for (int i = 0; i < 64; ++i)
                    worst = std::max(worst, std::abs(out[i] - static_cast<int>(std::lround(reference[i]))));
            }
            EXPECT_LE(worst, 1);
        }
    }
}

// 8-bit objects, colour and gray, smooth and noise, small ones widened with
// white columns and full-width ones: the reader's rows are libjpeg's (its
// accurate integer transform), within one level a sample.
TEST(JpegObject, EightBitRowsAreLibjpegs)
{
    const struct {
        int w, h;
        bool gray, noise;
    } cases[] = {{40, 16, false, false}, {33, 20, false, true}, {1, 1, false, true},
                 {120, 40, false, true}, {29, 13, true, true}, {1500, 9, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (c.gray ? " gray" : " colour") +
                     (c.noise ? " noise" : " smooth"));
        const Object o = Encode(c.w, c.h, false, c.gray, c.noise);
        Rows rows;
        std::string error, encoding;
        ASSERT_TRUE(Decode(o, &rows, &error, &encoding)) << error;
        EXPECT_EQ(encoding, "jpeg8");
        Bytes library;
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(pageimage::LibjpegDecode(o.stream, &library, &w, &h, &channels, &error)) << error;
        ASSERT_EQ(rows.channels, channels);
        ASSERT_EQ(rows.samples.size(), size_t{o.w} * o.h * static_cast<size_t>(channels));
        int worst = 0;
        for (uint32_t y = 0; y < o.h; ++y)
            for (uint32_t i = 0; i < o.w * static_cast<uint32_t>(channels); ++i)
                worst = std::max(worst, std::abs(rows.samples[(size_t{y} * o.w) * channels + i] -
                                                 library[size_t{y} * static_cast<size_t>(w) * channels + i]));
        EXPECT_LE(worst, 1);
    }
}

// 12-bit objects: the reader's rows against the reference path's pixels.
TEST(JpegObject, TwelveBitRowsAreTheReferencePaths)
{
    const struct {
        int w, h;
        bool gray, noise;
    } cases[] = {{24, 9, false, false}, {120, 40, false, true}, {17, 30, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const Object o = Encode(c.w, c.h, true, c.gray, c.noise);
        Rows rows;
        std::string error, encoding;
        ASSERT_TRUE(Decode(o, &rows, &error, &encoding)) << error;
        EXPECT_EQ(encoding, "jpeg12");
        pageimage::JpegScan scan;
        Bytes reference;
        int channels = 0;
        ASSERT_TRUE(pageimage::DecodeJpegScan(o.stream.data(), o.stream.size(), &scan, &error)) << error;
        ASSERT_TRUE(pageimage::JpegScanPixels(scan, &reference, &channels, &error)) << error;
        ASSERT_EQ(rows.channels, channels);
        int worst = 0;
        for (uint32_t y = 0; y < o.h; ++y)
            for (uint32_t i = 0; i < o.w * static_cast<uint32_t>(channels); ++i)
                worst = std::max(worst, std::abs(rows.samples[(size_t{y} * o.w) * channels + i] -
                                                 reference[size_t{y} * static_cast<size_t>(scan.width) * channels + i]));
        EXPECT_LE(worst, 1);
    }
}

// What an object takes follows its width: a 64-pixel-wide object 2048 rows
// tall takes what one of 64 rows does.
TEST(JpegObject, MemoryFollowsTheWidthNotTheHeight)
{
    struct Discard : pageimage::RowSink {
        bool Row(uint32_t, const uint8_t*, int, std::string*) override { return true; }
    };
    size_t peaks[2] = {};
    for (const bool tall : {false, true}) {
        const Object o = Encode(64, tall ? 2048 : 64, true);
        Discard sink;
        std::string error, encoding;
        const qztest::AllocationPeak peak;
        ASSERT_TRUE(pageimage::DecodeJpegObject(o.stream.data(), o.stream.size(), o.w, o.h, sink, &encoding, &error))
            << error;
        peaks[tall] = peak.Bytes();
    }
    EXPECT_LT(peaks[0], size_t{64} << 10);
    EXPECT_LE(peaks[1], peaks[0] + 1024);
}

// The stream without its zero fill, edited, filled again to a multiple of
// 16 bytes.
Bytes Edit(Bytes s, const std::function<void(Bytes&)>& edit)
{
    while (s.back() == 0) s.pop_back();
    edit(s);
    s.resize((s.size() + 15) / 16 * 16, 0);
    return s;
}
Bytes Segment(const Bytes& s, size_t at) { return {s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + 2 + (s[at + 2] << 8 | s[at + 3]))}; }
void Insert(Bytes& s, size_t at, const Bytes& b) { s.insert(s.begin() + static_cast<long>(at), b.begin(), b.end()); }
void Erase(Bytes& s, size_t at, size_t n) { s.erase(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n)); }
size_t ScanStart(const Bytes& s)
{
    const size_t sos = qztest::JpegSegmentAt(s, 0xDA);
    return sos + 2 + (s[sos + 2] << 8 | s[sos + 3]);
}

// Damaged streams and what the encoder never writes, in 8- and 12-bit
// objects: each refused with a line that names it.
TEST(JpegObject, RefusesWhatItDoesNotDecodeRight)
{
    const Object good8 = Encode(40, 16, false), good12 = Encode(24, 9, true);
    const size_t sof = qztest::JpegSegmentAt(good8.stream, 0xC0);
    ASSERT_NE(sof, 0u);
    const struct Case {
        const char* what;
        bool twelve;
        std::function<void(Bytes&)> edit;
        const char* why;
    } cases[] = {
        {"a restart interval without restart markers", false,
         [](Bytes& s) { Insert(s, qztest::JpegSegmentAt(s, 0xDA), {0xFF, 0xDD, 0, 4, 0, 1}); }, "restart interval (DRI)"},
        {"a restart marker in the scan", false, [](Bytes& s) { Insert(s, ScanStart(s), {0xFF, 0xD0}); },
         "restart marker (RST0) in the scan"},
        {"chroma's quantisation table defined by no DQT", true,
         [](Bytes& s) {
             size_t at = qztest::JpegSegmentAt(s, 0xDB);
             at += Segment(s, at).size();  // the second DQT: table 1
             ASSERT_EQ(s[at + 1], 0xDB);
             ASSERT_EQ(s[at + 4], 1);
             Erase(s, at, Segment(s, at).size());
         },
         "uses quantisation table 1, which no DQT defines"},
        {"no Huffman tables", false,
         [](Bytes& s) {
             for (size_t at; (at = qztest::JpegSegmentAt(s, 0xC4)) != 0;) Erase(s, at, Segment(s, at).size());
         },
         "DC table 0, which no DHT defines"},
        {"a progressive frame beside the frame", true,
         [](Bytes& s) {
             const size_t at = qztest::JpegSegmentAt(s, 0xC1);
             Bytes second = Segment(s, at);
             second[1] = 0xC2;
             Insert(s, at + second.size(), second);
         },
         "progressive frame (SOF2)"},
        {"a second frame header", false,
         [](Bytes& s) {
             const size_t at = qztest::JpegSegmentAt(s, 0xC0);
             Insert(s, at, Segment(s, at));
         },
         "a second SOF"},
        {"an arithmetic-coded frame", false, [sof](Bytes& s) { s[sof + 1] = 0xC9; }, "arithmetic-coded frame (SOF9)"},
        {"a second scan", false,
         [](Bytes& s) { Insert(s, s.size() - 2, Segment(s, qztest::JpegSegmentAt(s, 0xDA))); }, "marker FF DA after the scan"},
        {"a precision of 10 bits", true, [](Bytes& s) { s[qztest::JpegSegmentAt(s, 0xC1) + 4] = 10; }, "precision of 10 bits"},
        {"a baseline frame of 12-bit samples", true, [](Bytes& s) { s[qztest::JpegSegmentAt(s, 0xC1) + 1] = 0xC0; },
         "baseline frame (SOF0) of 12-bit samples"},
        {"luma sampled 2 x 2", false, [sof](Bytes& s) { s[sof + 11] = 0x22; }, "sampled 2 x 2"},
        {"two components of one id", false, [sof](Bytes& s) { s[sof + 13] = s[sof + 10]; }, "two components with id"},
        {"a DC table of 16-bit differences", false,
         [](Bytes& s) {
             const size_t at = qztest::JpegSegmentAt(s, 0xC4);  // its first table: DC 0
             ASSERT_EQ(s[at + 4], 0x00);
             int count = 0;
             for (int i = 0; i < 16; ++i) count += s[at + 5 + i];
             s[at + 21 + count - 1] = 16;
         },
         "DC table 0 codes a difference of 16 bits"},
        {"an over-subscribed Huffman table", false,
         [](Bytes& s) {  // the first table's 3-bit codes made 2-bit ones: more than four
             const size_t at = qztest::JpegSegmentAt(s, 0xC4);
             s[at + 6] = static_cast<uint8_t>(s[at + 6] + s[at + 7]);
             s[at + 7] = 0;
         },
         "DHT over-subscribed"},
        {"a Huffman table that assigns the all-ones code", false,
         [](Bytes& s) {  // DC 0's 8- and 9-bit codes made two 8-bit ones: 11111110 and 11111111
             const size_t at = qztest::JpegSegmentAt(s, 0xC4);
             ASSERT_EQ(s[at + 4], 0x00);
             ASSERT_EQ(s[at + 12], 1);
             ASSERT_EQ(s[at + 13], 1);
             s[at + 12] = 2;
             s[at + 13] = 0;
         },
         "a DHT that assigns the all-ones code of 8 bits"},
        {"an AC symbol of a run with no coefficient", true,
         [](Bytes& s) {  // the last symbol of the first AC table made 50: five zeros, no size
             size_t at = qztest::JpegSegmentAt(s, 0xC4);
             while (s[at + 1] == 0xC4 && (s[at + 4] >> 4) != 1) at += Segment(s, at).size();
             ASSERT_EQ(s[at + 1], 0xC4);
             s[at + Segment(s, at).size() - 1] = 0x50;
         },
         "AC table 0 codes the symbol 50 (a run of zeros with no coefficient)"},
        {"fill bytes before a marker", false, [sof](Bytes& s) { Insert(s, sof, {0xFF}); }, "marker FF FF"},
        {"a scan cut short", true, [](Bytes& s) { Erase(s, s.size() - 4, 2); }, "scan overrun"},
        {"a byte after the scan's last block", false, [](Bytes& s) { Insert(s, s.size() - 2, {0x00}); },
         "trailing scan bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object o = c.twelve ? good12 : good8;
        o.stream = Edit(o.stream, c.edit);
        ASSERT_FALSE(HasFatalFailure());
        Rows rows;
        std::string error;
        EXPECT_FALSE(Decode(o, &rows, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
