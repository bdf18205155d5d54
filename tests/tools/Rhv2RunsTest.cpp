// The page-image reader's RHV2 run reader against the library's row
// decoders: on rows the library's coder codes (flat, runs, repeats of the
// row above, noise, the widths the codec widens, rows after rows carrying
// the coder state) and on those codes cut short or with a byte changed,
// both give the same verdict, and for an accepted row the runs expand to the
// library's samples and leave its coder state; whole strips of the codec's
// gray and RGB forms read through the page-image decoder equal the codec's
// own decompression.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PageImageDecode.h"
#include "JobStream.h"
#include "Rhv2Runs.h"
#include "codec/rhv2/Rhv2LineCoder.h"
#include "support/HandPageImageJob.h"
#include "support/Rhv2Streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pageimage::SampleRuns;

Bytes Expand(const SampleRuns& runs)
{
    Bytes out;
    for (const pageimage::SampleRun& r : runs) out.insert(out.end(), r.length, r.value);
    return out;
}

SampleRuns RunsOf(const Bytes& samples)
{
    SampleRuns runs;
    for (uint8_t s : samples) pageimage::AppendRun(&runs, 1, s);
    return runs;
}

// Rows of `width` samples, each from the one above and an index.
struct RowShape {
    const char* name;
    uint8_t (*sample)(uint32_t x, uint32_t row, const Bytes& above);
};

uint32_t Noise(uint32_t x, uint32_t row) { return (x * 2654435761u + row * 40503u) >> 13; }

const RowShape kShapes[] = {
    {"flat", [](uint32_t, uint32_t, const Bytes&) -> uint8_t { return 77; }},
    {"white then black", [](uint32_t x, uint32_t, const Bytes&) -> uint8_t { return x < 5 ? 255 : 0; }},
    {"stripes of two values", [](uint32_t x, uint32_t, const Bytes&) -> uint8_t { return x / 3 % 2 ? 10 : 200; }},
    {"steps of single samples", [](uint32_t x, uint32_t, const Bytes&) -> uint8_t { return static_cast<uint8_t>(x / 4 * 37); }},
    {"the row above, some noise",
     [](uint32_t x, uint32_t row, const Bytes& above) -> uint8_t {
         return x % 40 < 25 ? above[x] : static_cast<uint8_t>(Noise(x, row));
     }},
    {"noise", [](uint32_t x, uint32_t row, const Bytes&) -> uint8_t { return static_cast<uint8_t>(Noise(x, row)); }},
    {"jumps of 128",
     [](uint32_t x, uint32_t row, const Bytes&) -> uint8_t { return static_cast<uint8_t>((x + row) % 3 ? 0 : 128); }},
    {"noise ending in a run",
     [](uint32_t x, uint32_t row, const Bytes&) -> uint8_t {
         return x % 16 < 9 ? static_cast<uint8_t>(Noise(x, row)) : 3;
     }},
};

struct Decoded {
    bool ok = false;
    Bytes samples;
    rhv2::CoderState state{};
};

// The library's reference and fast decoders and the run reader on one
// code: all three agree, and the runs never join two equal neighbours.
Decoded DecodeAllWays(const Bytes& code, const Bytes& above, bool useAbove, bool predictAbove,
                      const rhv2::CoderState& st, const std::string& what)
{
    const uint32_t width = static_cast<uint32_t>(above.size());
    const rhv2::RowContext ctx{above.data(), width, useAbove, predictAbove};
    Decoded ref{false, Bytes(width, 0xEE), st}, fast{false, Bytes(width, 0xEE), st}, runs{false, {}, st};
    ref.ok = rhv2::DecodeRow(code.data(), code.size(), ref.samples.data(), ctx, ref.state);
    fast.ok = rhv2::DecodeRowFast(code.data(), code.size(), fast.samples.data(), ctx, fast.state);
    const SampleRuns aboveRuns = RunsOf(above);
    SampleRuns row{{9, 9}};  // replaced
    runs.ok = pageimage::DecodeRowRuns(code.data(), code.size(), {&aboveRuns, width, useAbove, predictAbove},
                                       runs.state, &row);
    EXPECT_EQ(ref.ok, fast.ok) << what;
    EXPECT_EQ(ref.ok, runs.ok) << what;
    if (ref.ok && runs.ok) {
        runs.samples = Expand(row);
        EXPECT_EQ(runs.samples, ref.samples) << what;
        EXPECT_EQ(runs.state, ref.state) << what;
        for (size_t i = 1; i < row.size(); ++i) EXPECT_NE(row[i].value, row[i - 1].value) << what << " run " << i;
    }
    return ref;
}

// Every shape at widths the codec widens to (1 and 2 are coded at 3, as the
// reader codes them) and wide ones, under each context, four rows in a row
// carrying the coder state; each code also cut by its last byte and with
// one byte changed.
TEST(Rhv2Runs, EqualTheLibrarysDecodersOnCodedAndDamagedRows)
{
    const struct {
        bool useAbove, predictAbove;
    } contexts[] = {{false, false}, {true, false}, {true, true}};
    int rows = 0, refused = 0;
    for (const RowShape& shape : kShapes)
        for (uint32_t width : {3u, 4u, 17u, 200u, 5000u})
            for (const auto& c : contexts) {
                Bytes above(width, 0);
                rhv2::CoderState st = rhv2::kInitialState;
                for (uint32_t r = 0; r < 4; ++r) {
                    const std::string what = std::string(shape.name) + ", width " + std::to_string(width) + ", row " +
                                             std::to_string(r) + ", context " + std::to_string(c.useAbove) +
                                             std::to_string(c.predictAbove);
                    Bytes row(width);
                    for (uint32_t x = 0; x < width; ++x) row[x] = shape.sample(x, r, above);
                    const bool predict = c.predictAbove && r > 0;
                    const rhv2::RowContext ctx{above.data(), width, c.useAbove, predict};
                    rhv2::CoderState coded = st;
                    Bytes code(size_t{width} * 2 + 64);
                    const size_t n = rhv2::EncodeRow(row.data(), ctx, coded, code.data(), code.size(), SIZE_MAX);
                    ASSERT_NE(n, SIZE_MAX) << what;
                    code.resize(n);
                    const Decoded whole = DecodeAllWays(code, above, c.useAbove, predict, st, what);
                    ASSERT_TRUE(whole.ok) << what;
                    EXPECT_EQ(whole.samples, row) << what;
                    EXPECT_EQ(whole.state, coded) << what;
                    ++rows;
                    // Damaged: cut by a byte, and one byte changed.
                    const Bytes cut(code.begin(), code.end() - 1);
                    refused += !DecodeAllWays(cut, above, c.useAbove, predict, st, what + ", cut").ok;
                    Bytes changed = code;
                    changed[(r * 7 + width) % changed.size()] ^= static_cast<uint8_t>(0x5A >> r);
                    refused += !DecodeAllWays(changed, above, c.useAbove, predict, st, what + ", changed").ok;
                    above = row;
                    st = coded;
                }
            }
    EXPECT_EQ(rows, 8 * 5 * 3 * 4);
    EXPECT_GT(refused, rows / 2);  // the damaged codes reach the refusals, not only other samples
}

// A sink that takes rows as pixels only (the default expands the runs),
// placing them in a canvas of the object's size.
struct Canvas : pageimage::PageImageSink {
    uint32_t width = 0;
    int channels = 0;
    Bytes pixels;
    size_t rows = 0;
    bool BeginPage(const pageimage::PageImageInfo& page, std::string*) override
    {
        width = page.width;
        pixels.assign(size_t{page.width} * page.height * 3, 0);
        return true;
    }
    bool ObjectRow(uint32_t x, uint32_t y, uint32_t w, const uint8_t* samples, int c, std::string*) override
    {
        channels = c;
        std::copy_n(samples, size_t{w} * static_cast<size_t>(c), &pixels[(size_t{y} * width + x) * static_cast<size_t>(c)]);
        ++rows;
        return true;
    }
    bool EndPage(const pageimage::PageImageInfo&, std::string*) override { return true; }
};

// The codec's strips in gray (one component) and RGB, of every kind of
// content, read through the page-image decoder: the pixels the sink gets
// are the codec's own decompression of the strips.
TEST(Rhv2Runs, StripsOfTheCodecsFormsReadAsTheCodecDecompresses)
{
    for (const uint32_t mode : {0u, 2u})
        for (const qztest::StripKind kind : {qztest::StripKind::kFlat, qztest::StripKind::kLineArt, qztest::StripKind::kNoise})
            for (const uint32_t width : {1u, 2u, 3u, 97u, 1500u}) {
                const uint32_t comps = mode == 0 ? 1 : 3, rows = 8;
                const std::string what = std::string(qztest::StripName(kind)) + ", mode " + std::to_string(mode) +
                                         ", width " + std::to_string(width);
                const Bytes image = qztest::MakeStrip(kind, width * comps, 2 * rows - 3, width + mode);
                qztest::ImageObjectBytes o{0, 0, width, 2 * rows - 3, {}};
                Bytes expected;
                for (uint32_t top = 0; top < o.h; top += rows) {
                    const uint32_t n = std::min(rows, o.h - top);
                    const Bytes part(image.begin() + static_cast<long>(size_t{top} * width * comps),
                                     image.begin() + static_cast<long>(size_t{top + n} * width * comps));
                    o.chunks.push_back(qztest::Rhv2Compress(mode, width, n, width * comps, part));
                    const std::optional<Bytes> back = qztest::Rhv2Decompress(mode, width, n, width * comps, o.chunks.back());
                    ASSERT_TRUE(back.has_value()) << what;
                    expected.insert(expected.end(), back->begin(), back->end());
                }
                o.chunks.emplace_back();
                std::vector<jobstream::JobItem> items;
                std::string error;
                const Bytes job = qztest::HandPageImageJob(width, o.h, {o});  // the items view it
                ASSERT_TRUE(jobstream::ParseJobStream(job, &items, &error)) << error;
                Canvas canvas;
                ASSERT_TRUE(pageimage::DecodePageImages(items, canvas, &error)) << what << ": " << error;
                EXPECT_EQ(canvas.rows, o.h) << what;
                canvas.pixels.resize(expected.size());
                EXPECT_EQ(canvas.pixels, expected) << what;
                EXPECT_EQ(expected, image) << what;  // lossless
            }
}

}  // namespace
