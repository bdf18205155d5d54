// The stream reader's raster pages take memory and work that follow the rows
// a stream carries: rows placed far apart, rows of no byte and feeds past
// 32 bits cost next to nothing; a dot printed by two rows of one ink is
// found wherever they meet; ink beyond the reader's limits is a problem;
// a full-width page of a one-bit medium reads
// with its counts agreeing in less memory than a bitmap of its dots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationPeak.h"
#include "JobRaster.h"
#include "RasterPage.h"
#include "StreamReader.h"
#include "support/HandPageImageJob.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"
#include "support/RecordedJob.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes* s, std::initializer_list<uint8_t> bytes) { s->insert(s->end(), bytes); }
void Le(Bytes* s, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) s->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// ESC ( v with an i32 feed, ESC ( $ with a u32 position.
void Feed(Bytes* s, int32_t lines)
{
    Put(s, {0x1B, '(', 'v', 4, 0});
    Le(s, static_cast<uint32_t>(lines), 4);
}
void Across(Bytes* s, uint32_t dot)
{
    Put(s, {0x1B, '(', '$', 4, 0});
    Le(s, dot, 4);
}
// ESC i, raw rows of two bits a dot.
void Rows(Bytes* s, uint8_t code, uint16_t width, uint16_t rows, const Bytes& data = {})
{
    Put(s, {0x1B, 'i', code, 0, 2});
    Le(s, width, 2);
    Le(s, rows, 2);
    s->insert(s->end(), data.begin(), data.end());
}

struct Page {
    streaminfo::RasterPage page;
    size_t peak = 0;  // bytes held at the most while it was read
};

// The first page of `stream` read as the stream reader reads it.
Page Read(const Bytes& stream, const streaminfo::ReadRequest& request = {})
{
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
    if (spans.empty()) {
        ADD_FAILURE() << "no page";
        return {};
    }
    const qztest::AllocationPeak peak;
    Page p{streaminfo::DecodeRasterPage(stream, items, spans[0], request, streaminfo::PageFactsOf(items, spans[0]), {}),
           0};
    p.peak = peak.Bytes();
    return p;
}

// Streams of a few bytes that place rows far apart, or say much with
// nothing: each read in well under a megabyte, and the dots where they are.
TEST(RasterRead, RowsPlacedFarApartCostWhatTheyCarry)
{
    struct Case {
        const char* what;
        Bytes stream;
        long large;                          // large dots (the rows' only dots)
        std::array<int32_t, 4> ink;          // first line, end line, first dot, end dot
    };
    std::vector<Case> cases;
    {
        // Two one-byte rows 16,383 lines and 16,380 dots apart: dot 0 (11)
        // of the first and dot 3 (00 00 00 11) of the second.
        Bytes s;
        Across(&s, 0);
        Rows(&s, 0, 1, 1, {0xC0});
        Feed(&s, 16383);
        Across(&s, 16380);
        Rows(&s, 0, 1, 1, {0x03});
        s.push_back(0x0C);
        cases.push_back({"a frame of 16,384 x 16,384 dots from 48 bytes", s, 2, {0, 16384, 0, 16384}});
    }
    {
        // One row, then 1,000 commands of rows no byte wide, 65,535 rows each.
        Bytes s;
        Across(&s, 0);
        Rows(&s, 0, 1, 1, {0xC0});
        for (int i = 0; i < 1000; ++i) Rows(&s, 0, 0, 65535);
        s.push_back(0x0C);
        cases.push_back({"1,000 commands of 65,535 rows of no byte", s, 1, {0, 1, 0, 1}});
    }
    {
        // Feeds of +0x7FFFFFFF twice and -0x7FFFFFFF twice bring the head
        // back to line 0, past 32 bits on the way.
        Bytes s;
        for (int32_t f : {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF}) Feed(&s, f);
        Rows(&s, 0, 1, 1, {0xC0});
        s.push_back(0x0C);
        cases.push_back({"feeds past 32 bits and back", s, 1, {0, 1, 0, 1}});
    }
    {
        // A row 2^32 + 5 lines down: feeds of 0x7FFFFFFF, 0x7FFFFFFF and 7.
        Bytes s;
        for (int32_t f : {0x7FFFFFFF, 0x7FFFFFFF, 7}) Feed(&s, f);
        Rows(&s, 0, 1, 1, {0xC0});
        s.push_back(0x0C);
        cases.push_back({"a row 2^32 + 5 lines down", s, 0, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Page p = Read(c.stream);
        EXPECT_LT(p.peak, size_t{1} << 20);
        if (c.large == 0) {
            // Farther than frames count: refused, before any dot is placed.
            EXPECT_EQ(p.page.error, "its ink reaches line 4294967301, farther from the page's corner than the "
                                    "1073741824 this reader places");
            continue;
        }
        ASSERT_EQ(p.page.error, "");
        EXPECT_EQ(p.page.misfit, "");
        ASSERT_EQ(p.page.inks.size(), 1u);
        EXPECT_EQ(p.page.inks.at(0).dots, (std::array<long, 4>{0, 0, 0, c.large}));
        EXPECT_EQ((std::array<int32_t, 4>{p.page.ink.firstLine, p.page.ink.endLine, p.page.ink.firstDot,
                                          p.page.ink.endDot}),
                  c.ink);
        // Its previews and the dots outside a frame follow the rows too.
        const streaminfo::Frame frame{p.page.ink.endDot, p.page.ink.endLine};
        const qztest::AllocationPeak peak;
        EXPECT_EQ(streaminfo::DotsOutside(p.page, {1, 1}), c.large - 1);
        std::vector<streaminfo::Written> written;
        std::vector<std::string> files;
        ASSERT_TRUE(streaminfo::WritePreviews(qztest::TempPath("far"), p.page, frame, &written, &files));
        // The previews' own pixels: at most 1,200 x 1,200, the sums, gray
        // and colour (8 + 1 + 24 bytes a pixel), and the PNG coder's.
        EXPECT_LT(peak.Bytes(), size_t{56} << 20);
    }
}

// Ink farther from the page's corner than the reader places is beyond its
// limits: the page is reported not decoded (status 2, as a page image beyond
// them), the other pages read, and no count held against the dots it lacks.
TEST(RasterRead, InkBeyondTheReadersLimitsIsAProblemNotAFailure)
{
    Bytes s = {0x1B, '@'};
    Rows(&s, 0, 1, 1, {0xC0});
    Put(&s, {0x0D, 0x0C});
    for (int32_t f : {0x7FFFFFFF, 0x7FFFFFFF, 7}) Feed(&s, f);
    Rows(&s, 0, 1, 1, {0xC0});
    s.push_back(0x0C);
    s = qztest::FramedJob(false, s);
    streaminfo::StreamReport report;
    std::string text;
    ASSERT_EQ(streaminfo::Inspect("job.prn", s, {}, &text, &report), streaminfo::kReadProblems)
        << report.failure << text;
    ASSERT_EQ(report.problems.size(), 1u) << text;
    EXPECT_EQ(report.problems[0], "page 2 not decoded: its ink reaches line 4294967301, farther from the page's "
                                  "corner than the 1073741824 this reader places");
    ASSERT_EQ(report.jobs.size(), 1u);
    EXPECT_EQ(report.jobs[0].undecoded, 1u);
    EXPECT_EQ(report.jobs[0].dots.at(0), (streaminfo::DotCounts{0, 0, 0, 1}));  // page 1's one large dot
}

// A raster command whose bits byte the encoder never writes is refused,
// though its rows are no byte wide and carry nothing.
TEST(RasterRead, UnknownBitsByteRefusedInRowsOfNoByte)
{
    Bytes s = {0x1B, '@'};
    Put(&s, {0x1B, 'i', 1, 0, 5, 0, 0, 3, 0});
    s.push_back(0x0C);
    s = qztest::FramedJob(false, s);
    streaminfo::StreamReport report;
    std::string text;
    EXPECT_EQ(streaminfo::Inspect("job.prn", s, {}, &text, &report), streaminfo::kReadFailed) << text;
    EXPECT_EQ(report.failure, "job.prn: page 1 not decoded: raster command with bits byte 5");
}

// Where rows of one ink meet on a line, a dot printed by two of them is
// printed twice (however often more), and holds both values.
TEST(RasterRead, DotsPrintedTwiceWhereRowsMeet)
{
    // Five one-row commands at line 0, at dots x with the row's byte:
    // x 0 11 00 00 00 (dot 0 large), x 0 01 11 00 00 (dots 0 small, 1 large),
    // x 1 01 00 00 00 (dot 1 small), x 0 11 00 00 00 (dot 0 again), and
    // x 2 10 00 00 00 (dot 2 medium), which meets no other row.
    Bytes s;
    for (const auto& [x, row] : std::vector<std::pair<uint32_t, uint8_t>>{
             {0, 0xC0}, {0, 0x70}, {1, 0x40}, {0, 0xC0}, {2, 0x80}}) {
        Across(&s, x);
        Rows(&s, 3, 1, 1, {row});
    }
    s.push_back(0x0C);
    const Page p = Read(s);
    ASSERT_EQ(p.page.error, "");
    // Dots 0 and 1 are printed more than once: large (11 | 01 | 11, 11 | 01),
    // dot 2 once: medium. No pitch parts the rows of one line.
    EXPECT_EQ(p.page.repeated, 2);
    EXPECT_EQ(p.page.misfit, "rows collide (2 dots printed more than once)");
    EXPECT_EQ(p.page.fits.pitch, 0);
    EXPECT_EQ(p.page.inks.at(3).dots, (std::array<long, 4>{0, 0, 1, 2}));
}

// The full printable width of the one-bit medium, a band of it down the
// page: read back with the stream's counts agreeing, in memory under three
// times the stream's bytes (the parsed commands, the page's raster part and
// the index of its rows), where a canvas of its positions would take bytes
// for dots.
TEST(RasterRead, FullWidthOneBitPageReadsInMemoryOfItsBytes)
{
    const std::string model = qztest::WriteModelResourceFile("raster-read.rsc", {});
    const qztest::RgbPage img{2410, 120, qztest::GradientRows(2410, 120)};
    qztest::PrintRecorded(model, {{"MediaType", "Tracing_Std_Quality"}, {"HighSpeed", "On"}}, {img}, "onebit");
    const Bytes stream = qztest::host::Stream();
    streaminfo::StreamReport report;
    std::string text;
    const qztest::AllocationPeak peak;
    ASSERT_EQ(streaminfo::Inspect("job.prn", stream, {}, &text, &report), streaminfo::kReadClean)
        << report.failure << text;
    const size_t held = peak.Bytes();
    ASSERT_TRUE(report.jobs.at(0).hasCounts);
    for (const streaminfo::PlaneCount& plane : report.jobs.at(0).counts) EXPECT_TRUE(plane.compared && plane.agree);
    ASSERT_EQ(report.pages.size(), 1u);
    EXPECT_NE(report.pages[0].summary.find("; 1 bit a dot;"), std::string::npos) << report.pages[0].summary;
    EXPECT_LT(held, 3 * stream.size()) << report.pages[0].summary;
}

}  // namespace
