// The stream reader on page-image jobs made here command by command (the
// objects coded by the library's own JPEG and RHV2 encoders) and on raster
// jobs the library prints: good objects read clean; damaged or oversized
// objects are refused before anything is sized by them, which a counting
// allocator checks; pages are read one at a time, their previews shrunk, so
// the memory follows neither the extent the objects declare nor the page
// count; a stream without its job's end and an ink the job does not use are
// not read as clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocationPeak.h"
#include "PageImageDecode.h"
#include "PageImagePreview.h"
#include "StreamReader.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "support/HandPageImageJob.h"
#include "support/RecordedJob.h"
#include "support/Rhv2Streams.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qztest::HandJpeg;
using qztest::JpegObject;
using qztest::kJobEnd;
using qztest::HandPageImageJob;
using qztest::Rhv2Object;
using streaminfo::ReadStatus;

struct Read {
    ReadStatus status = streaminfo::kReadFailed;
    streaminfo::StreamReport report;
    std::string text;
    size_t peak = 0;  // the most bytes held through new while it read
};

Read ReadStream(const Bytes& stream, const std::string& prefix = {})
{
    streaminfo::ReadOptions options;
    options.prefix = prefix;
    Read r;
    const qztest::AllocationPeak peak;
    r.status = streaminfo::Inspect("job.prn", stream, options, &r.text, &r.report);
    r.peak = peak.Bytes();
    return r;
}

constexpr size_t kSmall = size_t{16} << 20;

// The job of `page` with its page (`make` to `endp`) sent `n` times.
Bytes Pages(const Bytes& page, int n)
{
    std::vector<jobstream::JobItem> items;
    std::string error;
    EXPECT_TRUE(jobstream::ParseJobStream(page, &items, &error)) << error;
    size_t make = 0, after = 0;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].name == "make") make = items[i].offset;
        if (items[i].name == "endp") after = items[i + 1].offset;
    }
    Bytes job(page.begin(), page.begin() + static_cast<long>(make));
    for (int k = 0; k < n; ++k) job.insert(job.end(), page.begin() + static_cast<long>(make), page.begin() + static_cast<long>(after));
    job.insert(job.end(), page.begin() + static_cast<long>(after), page.end());
    return job;
}

// An RGB object of w x h pixels of one value, in strips of up to 8 rows,
// every component-row sent raw (the raw marker 0x7F and its samples; the
// codec codes rows narrower than 3 pixels at 3); the first row's first
// component carries `extra` samples more (fewer when negative).
qztest::ImageObjectBytes RawRhv2Object(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t value, int extra = 0)
{
    qztest::ImageObjectBytes o{x, y, w, h, {}};
    const uint32_t samples = std::max(w, 3u);
    for (uint32_t top = 0; top < h; top += 8) {
        const uint32_t rows = std::min(8u, h - top);
        Bytes strip = {0xFF, 0x00, 3, 1, 0, 0, 0, static_cast<uint8_t>(rows)};
        Bytes data;
        for (uint32_t k = 0; k < rows * 3; ++k) {
            const uint32_t n = samples + 1 + (top == 0 && k == 0 ? extra : 0);
            strip.insert(strip.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                       static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
            data.push_back(0x7F);
            data.insert(data.end(), n - 1, value);
        }
        strip.insert(strip.end(), data.begin(), data.end());
        o.chunks.push_back(strip);
    }
    o.chunks.emplace_back();
    return o;
}

// The first coded row of an RHV2 object's first strip with a zero byte
// more: its samples come out the same, from fewer bytes than it has.
qztest::ImageObjectBytes CodedRowOneByteLonger(qztest::ImageObjectBytes o)
{
    Bytes& s = o.chunks[0];
    const uint32_t rows = static_cast<uint32_t>(s[4]) << 24 | s[5] << 16 | s[6] << 8 | s[7];
    const size_t first = 8 + size_t{rows} * s[2] * 4;
    const uint32_t length = static_cast<uint32_t>(s[8]) << 24 | s[9] << 16 | s[10] << 8 | s[11];
    EXPECT_NE(s[first], 0x7F);  // coded, not raw
    s.insert(s.begin() + static_cast<long>(first + length), 0);
    s[11] = static_cast<uint8_t>(length + 1);  // rows this short code in one byte of the table
    EXPECT_LT(length, 255u);
    return o;
}

Bytes FileBytes(const std::string& path)
{
    Bytes bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// Objects the library's encoders code read clean, each page's line as the
// reader prints it.
TEST(PageImageRead, ObjectsOfEveryEncodingReadClean)
{
    const struct {
        const char* what;
        qztest::ImageObjectBytes object;
        const char* line;
    } cases[] = {
        {"8-bit JPEG", JpegObject(8, 4, 40, 16, false),
         "  page 1: jpeg8, 1 object(s), 48 x 20 pixels decoded in a print area of 4820 x 6876\n"},
        {"12-bit JPEG", JpegObject(0, 0, 24, 9, true),
         "  page 1: jpeg12, 1 object(s), 24 x 9 pixels decoded in a print area of 4820 x 6876\n"},
        {"RHV2", Rhv2Object(100, 30, 33, 20),
         "  page 1: rhv2, 1 object(s), 133 x 50 pixels decoded in a print area of 4820 x 6876\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(HandPageImageJob(4820, 6876, {c.object}));
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        EXPECT_NE(r.text.find(c.line), std::string::npos) << r.text;
        EXPECT_LT(r.peak, kSmall);
    }
}

// Each damaged or oversized object is refused: a damaged one as cut short
// or damaged (exit 1), a page larger than the reader decodes as a problem
// (exit 2); nothing large is allocated on the way.
TEST(PageImageRead, DamagedOrOversizedObjectsAreRefusedBeforeAnythingIsSized)
{
    const Bytes good = JpegObject(0, 0, 40, 16, false).chunks[0];
    const size_t sos = qztest::JpegSegmentAt(good, 0xDA), dht = qztest::JpegSegmentAt(good, 0xC4);
    ASSERT_NE(sos, 0u);
    ASSERT_NE(dht, 0u);
    Bytes tableIndex = good;  // the SOS's first component takes DC table 15
    tableIndex[sos + 6] = 0xF0;
    Bytes dhtCut = good;  // the first DHT ends inside its 16 counts
    dhtCut[dht + 2] = 0;
    dhtCut[dht + 3] = 2 + 10;
    // 16 x 16 gets 1440 / 2 - 2 + 1 = 719 white block columns: a frame 16 +
    // 8 x 719 = 5768 wide.
    const Bytes sof16000 = {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x11, 12,   0x3E, 0x80, 0x3E, 0x80, 3,    1,
                            0x11, 0,    2,    0x11, 0,    3,    0x11, 0,    0xFF, 0xDA, 0x00, 0x0C, 3,
                            1,    0,    2,    0,    3,    0,    0,    63,   0,    0xFF, 0xD9};
    qztest::ImageObjectBytes wider = Rhv2Object(0, 0, 8, 8);
    wider.w = 1u << 27;
    qztest::ImageObjectBytes wide = wider;  // within the page limit, past the row limit
    wide.w = (1u << 20) + 1;
    struct Case {
        const char* what;
        Bytes stream;
        ReadStatus status;
        const char* why;
    } cases[] = {
        {"an empty SOF", HandPageImageJob(16, 16, {HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xC1, 0, 2, 0xFF, 0xD9})}),
         streaminfo::kReadFailed, "object at (0, 0): bad SOF)"},
        {"an empty SOS", HandPageImageJob(16, 16, {HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9})}),
         streaminfo::kReadFailed, "object at (0, 0): bad SOS)"},
        {"a 16000 x 16000 frame in a 16 x 16 object", HandPageImageJob(16, 16, {HandJpeg(16, 16, sof16000)}),
         streaminfo::kReadFailed, "object at (0, 0): a 16000 x 16000 frame where 5768 x 16 belongs)"},
        {"a scan table index of 15", HandPageImageJob(4820, 6876, {{0, 0, 40, 16, {tableIndex}}}),
         streaminfo::kReadFailed, "object at (0, 0): scan table index)"},
        {"a DHT cut short", HandPageImageJob(4820, 6876, {{0, 0, 40, 16, {dhtCut}}}), streaminfo::kReadFailed,
         "object at (0, 0): short DHT)"},
        {"an object across the print area's right edge", HandPageImageJob(4820, 6876, {JpegObject(4800, 0, 40, 16, false)}),
         streaminfo::kReadFailed,
         "object at (4800, 0) of 40 x 16 lies outside the print area of 4820 x 6876)"},
        {"two objects 28,800 lines apart", HandPageImageJob(4820, 6876, {Rhv2Object(0, 0, 8, 8), Rhv2Object(0, 28800, 8, 8)}),
         streaminfo::kReadFailed, "object at (0, 28800) of 8 x 8 lies outside the print area of 4820 x 6876)"},
        {"an RHV2 object 2^27 wide", HandPageImageJob(4820, 6876, {wider}), streaminfo::kReadFailed,
         "object at (0, 0) of 134217728 x 8 lies outside the print area of 4820 x 6876)"},
        // A roll's print area has no end: the reader's limit bounds the page.
        {"an RHV2 object 2^27 wide on a roll", HandPageImageJob(0xFFFFFFFF, 0xFFFFFFFF, {wider}),
         streaminfo::kReadProblems,
         "page images not decoded: page 1: objects spanning 134217728 x 8 pixels, more than this reader decodes"},
        {"an RHV2 object 2^20 + 1 wide on a roll", HandPageImageJob(0xFFFFFFFF, 0xFFFFFFFF, {wide}),
         streaminfo::kReadProblems,
         "page 1: object at (0, 0): rows of 1048577 pixels, more than this reader decodes (1048576)"},
        {"two objects 2^16 lines apart on a roll",
         HandPageImageJob(0xFFFFFFFF, 0xFFFFFFFF, {Rhv2Object(0, 0, 4820, 8), Rhv2Object(0, 65536, 8, 8)}),
         streaminfo::kReadProblems, "objects spanning 4820 x 65544 pixels, more than this reader decodes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(c.stream);
        EXPECT_EQ(r.status, c.status) << r.text;
        const std::string why = c.status == streaminfo::kReadFailed ? r.report.failure
                                : r.report.problems.empty()        ? std::string()
                                                                   : r.report.problems[0];
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.status == streaminfo::kReadFailed) {
            EXPECT_EQ(why.rfind("job.prn: cut short or damaged (", 0), 0u) << why;
        }
        EXPECT_LT(r.peak, kSmall);
    }
}

// Streams whose objects declare a page far larger than they fill: one pixel
// at the far corner of a 16384 x 16384 area, on one page, three and a
// thousand. Pages are read one at a time and previews are shrunk, so the
// peak stays that of one page's preview canvas however many pages there
// are (a whole-page image of that extent would take 805 MB a page).
TEST(PageImageRead, FarCornerPagesReadInTheMemoryOfOnePreview)
{
    const Bytes one = HandPageImageJob(16384, 16384, {Rhv2Object(16383, 16383, 1, 1)});
    const struct {
        const char* what;
        Bytes stream;
        bool previews;
        size_t most;
    } cases[] = {
        {"one page, previews", one, true, size_t{48} << 20},
        {"three pages, previews", Pages(one, 3), true, size_t{48} << 20},
        {"a thousand pages", Pages(one, 1000), false, kSmall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(c.stream, c.previews ? qztest::TempPath("far") : std::string());
        EXPECT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        EXPECT_NE(r.text.find("  page 1: rhv2, 1 object(s), 16384 x 16384 pixels decoded in a print area of "
                              "16384 x 16384"),
                  std::string::npos)
            << r.text;
        EXPECT_LT(r.peak, c.most);
    }
}

// A page's peak is the same on one page and on ten: nothing of a page is
// kept once it is out.
TEST(PageImageRead, PeakDoesNotGrowWithThePages)
{
    const Bytes one = HandPageImageJob(4820, 6876, {Rhv2Object(0, 0, 300, 40), Rhv2Object(0, 40, 300, 24)});
    const Read first = ReadStream(one, qztest::TempPath("one"));
    const Read ten = ReadStream(Pages(one, 10), qztest::TempPath("ten"));
    ASSERT_EQ(first.status, streaminfo::kReadClean) << first.report.failure << first.text;
    ASSERT_EQ(ten.status, streaminfo::kReadClean) << ten.report.failure << ten.text;
    EXPECT_EQ(ten.report.pages.size(), 10u);
    EXPECT_EQ(ten.report.files.size(), 20u);
    EXPECT_LT(ten.peak, first.peak + (size_t{1} << 20));
}

// Objects are checked against each other from their rectangles: sharing a
// pixel is refused, with the first pixel they share; touching is not.
TEST(PageImageRead, OverlappingObjectsAreRefused)
{
    using Objects = std::vector<qztest::ImageObjectBytes>;
    const struct {
        const char* what;
        Objects objects;
        const char* overlap;  // null: reads clean
    } cases[] = {
        {"side by side", {RawRhv2Object(0, 0, 8, 8, 0), RawRhv2Object(8, 0, 8, 8, 0)}, nullptr},
        {"one under the other", {RawRhv2Object(0, 0, 8, 8, 0), RawRhv2Object(0, 8, 8, 8, 0)}, nullptr},
        {"a corner over another", {RawRhv2Object(0, 0, 8, 8, 0), RawRhv2Object(4, 4, 8, 8, 0)}, "(4, 4)"},
        {"one inside another", {RawRhv2Object(0, 0, 16, 16, 0), RawRhv2Object(4, 4, 2, 2, 0)}, "(4, 4)"},
        {"reaching right into one above", {RawRhv2Object(10, 0, 8, 8, 0), RawRhv2Object(0, 2, 12, 2, 0)}, "(10, 2)"},
        {"beside one, into the next",
         {RawRhv2Object(0, 0, 4, 16, 0), RawRhv2Object(8, 0, 4, 4, 0), RawRhv2Object(4, 8, 8, 2, 0),
          RawRhv2Object(6, 9, 4, 4, 0)},
         "(6, 9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(HandPageImageJob(64, 64, c.objects));
        if (!c.overlap) {
            EXPECT_EQ(r.status, streaminfo::kReadClean) << r.report.failure;
            continue;
        }
        EXPECT_EQ(r.status, streaminfo::kReadFailed);
        EXPECT_NE(r.report.failure.find(std::string("page 1: objects overlap at ") + c.overlap), std::string::npos)
            << r.report.failure;
    }
}

// An RHV2 row holds the object's samples and no more: a raw row of more or
// fewer samples, or a coded row with a byte its samples do not take, is
// refused; a row narrower than 3 pixels is coded at 3, as the codec does.
TEST(PageImageRead, Rhv2RowsLongerThanTheObjectAreRefused)
{
    const struct {
        const char* what;
        qztest::ImageObjectBytes object;
        const char* why;  // null: reads clean
    } cases[] = {
        {"raw rows", RawRhv2Object(0, 0, 4, 9, 200), nullptr},
        {"raw rows of a 2-pixel object", RawRhv2Object(0, 0, 2, 3, 200), nullptr},
        {"a raw row one sample longer", RawRhv2Object(0, 0, 4, 9, 200, 1),
         "RHV2 row 0: a raw row of 5 samples where 4 belong"},
        {"a raw row one sample shorter", RawRhv2Object(0, 0, 4, 9, 200, -1),
         "RHV2 row 0: a raw row of 3 samples where 4 belong"},
        {"a coded row one byte longer", CodedRowOneByteLonger(Rhv2Object(0, 0, 33, 8)),
         "RHV2 row 0: a coded row of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(HandPageImageJob(64, 64, {c.object}));
        if (!c.why) {
            EXPECT_EQ(r.status, streaminfo::kReadClean) << r.report.failure;
            continue;
        }
        EXPECT_EQ(r.status, streaminfo::kReadFailed);
        EXPECT_NE(r.report.failure.find(std::string("object at (0, 0): ") + c.why), std::string::npos)
            << r.report.failure;
    }
}

// A page wider than 1200 pixels has its preview shrunk by PreviewStep, each
// preview pixel the mean of its cell (white where no object lies), as the
// page line and the caption say. A black row 2401 wide and one black pixel
// two rows under its start: 3 x 3 pixels a preview pixel, 801 x 1 of them.
// The first cell holds 4 black pixels of 9: 255 - (4 x 255 / 9 = 113.3) =
// 142; the next 3 of 9: 170; the last cell, one column wide, 1 of 3: 170.
TEST(PageImageRead, PreviewsAreShrunkToTheMeanOfTheirCells)
{
    const std::string prefix = qztest::TempPath("shrunk");
    const Read r =
        ReadStream(HandPageImageJob(3000, 3, {RawRhv2Object(0, 0, 2401, 1, 0), RawRhv2Object(0, 2, 1, 1, 0)}), prefix);
    ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
    EXPECT_NE(r.text.find("  page 1: rhv2, 2 object(s), 2401 x 3 pixels decoded in a print area of 3000 x 3; preview "
                          "801 x 1 pixels, shrunk 3 x 3 image pixels a pixel, their mean\n"),
              std::string::npos)
        << r.text;
    ASSERT_EQ(r.report.pages.size(), 1u);
    ASSERT_EQ(r.report.pages[0].previews.size(), 1u);
    EXPECT_EQ(r.report.pages[0].previews[0].caption,
              "decoded page image (rhv2) (shrunk 3 x 3 image pixels a pixel, their mean)");
    const Bytes ppm = FileBytes(prefix + "-p1-image.ppm");
    const std::string header = "P6\n801 1\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + 801 * 3);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<long>(header.size())), header);
    const uint8_t* px = &ppm[header.size()];
    EXPECT_EQ(Bytes(px, px + 9), (Bytes{142, 142, 142, 170, 170, 170, 170, 170, 170}));
    EXPECT_EQ(Bytes(px + 800 * 3, px + 801 * 3), (Bytes{170, 170, 170}));
    // At 1200 pixels or fewer a side: one pixel an image pixel.
    const Read small = ReadStream(HandPageImageJob(64, 64, {RawRhv2Object(0, 0, 5, 2, 9)}), qztest::TempPath("small"));
    EXPECT_NE(small.text.find("5 x 2 pixels decoded in a print area of 64 x 64; preview 5 x 2 pixels, one pixel an "
                              "image pixel\n"),
              std::string::npos)
        << small.text;
}

// Four pages of one flat RGB object of 2^20 x 256 pixels, the widest rows
// the reader takes, each strip of 8 rows coded by the codec in about 180
// bytes: the rows reach the sink as runs, one a row, never as pixels, so the
// read follows the stream's bytes; the previews (1200 x 1, each pixel the
// mean of 874 x 874 image pixels, the last cell narrower) hold the flat
// colour. Read whole, the stream is clean with and without previews.
TEST(PageImageRead, FlatPagesOfMillionPixelRowsAreReadByTheirRuns)
{
    constexpr uint32_t kWidth = uint32_t{1} << 20, kHeight = 256;
    const Bytes flat(size_t{kWidth} * 3 * 8, 90);
    const Bytes strip = qztest::Rhv2Compress(2, kWidth, 8, kWidth * 3, flat);
    ASSERT_LT(strip.size(), 400u);
    qztest::ImageObjectBytes object{0, 0, kWidth, kHeight, std::vector<Bytes>(kHeight / 8, strip)};
    object.chunks.emplace_back();
    const Bytes stream = Pages(HandPageImageJob(kWidth, kHeight, {object}), 4);

    struct Counts : pageimage::PageImageSink {
        size_t rows = 0, runs = 0, pixelRows = 0;
        bool BeginPage(const pageimage::PageImageInfo&, std::string*) override { return true; }
        bool ObjectRow(uint32_t, uint32_t, uint32_t, const uint8_t*, int, std::string*) override
        {
            ++pixelRows;
            return true;
        }
        bool ObjectRuns(uint32_t, uint32_t, uint32_t width, const pageimage::PixelRun* run, size_t count, int,
                        std::string*) override
        {
            ++rows;
            runs += count;
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(run->length, width);
            EXPECT_EQ(run->samples[0], 90);
            return true;
        }
        bool EndPage(const pageimage::PageImageInfo&, std::string*) override { return true; }
    } counts;
    std::vector<jobstream::JobItem> items;
    std::string error;
    ASSERT_TRUE(jobstream::ParseJobStream(stream, &items, &error)) << error;
    ASSERT_TRUE(pageimage::DecodePageImages(items, counts, &error)) << error;
    EXPECT_EQ(counts.rows, 4u * kHeight);
    EXPECT_EQ(counts.runs, 4u * kHeight);
    EXPECT_EQ(counts.pixelRows, 0u);

    const std::string prefix = qztest::TempPath("flat");
    for (const std::string& p : {std::string(), prefix}) {
        const Read r = ReadStream(stream, p);
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        EXPECT_EQ(r.report.pages.size(), 4u);
        EXPECT_LT(r.peak, kSmall);
    }
    const Bytes ppm = FileBytes(prefix + "-p4-image.ppm");
    const std::string header = "P6\n1200 1\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + 1200 * 3);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(Bytes(ppm.begin() + static_cast<long>(header.size()), ppm.end()), Bytes(1200 * 3, 90));
}

// The preview summed from runs equals the one summed from the same rows'
// pixels (the sink's default hands the runs on as pixels): objects of
// noise, line art and flat colour, gray and RGB, at columns that start and
// end inside 3 x 3 cells.
TEST(PageImageRead, PreviewsFromRunsEqualThoseFromPixels)
{
    struct FromPixels : streaminfo::PageImageReport {
        using PageImageReport::PageImageReport;
        bool ObjectRuns(uint32_t x, uint32_t y, uint32_t width, const pageimage::PixelRun* runs, size_t count,
                        int channels, std::string* error) override
        {
            return PageImageSink::ObjectRuns(x, y, width, runs, count, channels, error);
        }
    };
    const auto object = [](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t mode, qztest::StripKind kind) {
        const uint32_t comps = mode == 0 ? 1 : 3;
        qztest::ImageObjectBytes o{x, y, w, h, {}};
        for (uint32_t top = 0; top < h; top += 8) {
            const uint32_t rows = std::min(8u, h - top);
            o.chunks.push_back(
                qztest::Rhv2Compress(mode, w, rows, w * comps, qztest::MakeStrip(kind, w * comps, rows, top + x)));
        }
        o.chunks.emplace_back();
        return o;
    };
    const Bytes job = HandPageImageJob(
        3001, 40,
        {object(1, 0, 2999, 20, 2, qztest::StripKind::kNoise), object(0, 20, 1502, 20, 0, qztest::StripKind::kLineArt),
         object(1505, 21, 1496, 19, 2, qztest::StripKind::kFlat)});
    std::vector<jobstream::JobItem> items;
    std::string error;
    ASSERT_TRUE(jobstream::ParseJobStream(job, &items, &error)) << error;
    Bytes previews[2];
    for (int pixels = 0; pixels < 2; ++pixels) {
        streaminfo::ReadOptions options;
        options.prefix = qztest::TempPath(pixels ? "pixels" : "runs");
        std::string text;
        streaminfo::StreamReport report;
        streaminfo::PageImageReport runs(options, &text, &report);
        FromPixels fromPixels(options, &text, &report);
        ASSERT_TRUE(pageimage::DecodePageImages(items, pixels ? fromPixels : runs, &error)) << error;
        previews[pixels] = FileBytes(options.prefix + "-p1-image.ppm");
    }
    EXPECT_EQ(previews[0].size(), 15u + 1001 * 14 * 3);
    EXPECT_EQ(previews[0], previews[1]);
}

// Where the job's stream is cut and a colour byte the model has no ink for,
// in a four-pass job the library prints (two jobs in one stream: the
// stream reader's tests).
TEST(PageImageRead, CutStreamsAndUnknownInksAreNotClean)
{
    const std::string model = qztest::WriteModelResourceFile("pageimage-read.rsc", {});
    const qztest::RgbPage img{64, 40, qztest::GradientRows(64, 40)};
    qztest::PrintRecorded(model, {{"HighSpeed", "Off"}}, {img}, "cut");
    const Bytes whole = qztest::host::Stream();
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    ASSERT_TRUE(jobstream::ParseJobStream(whole, &items, &error, &reader)) << error;
    size_t firstRaster = 0, formFeed = 0;
    for (const jobstream::JobItem& it : items) {
        if (it.kind == jobstream::JobItemKind::kRaster && firstRaster == 0) firstRaster = it.offset;
        if (it.name == "FF" && it.mode == 0) formFeed = it.offset;
    }
    ASSERT_NE(firstRaster, 0u);
    ASSERT_NE(formFeed, 0u);
    const Read clean = ReadStream(whole);
    ASSERT_EQ(clean.status, streaminfo::kReadClean) << clean.report.failure << clean.text;
    Bytes ink255 = whole;  // the first raster command's colour byte: ESC i, then the colour
    ink255[firstRaster + 2] = 255;
    const Bytes pageImage = HandPageImageJob(4820, 6876, {Rhv2Object(0, 0, 8, 8)});
    const std::string end = std::to_string(formFeed);
    struct Case {
        const char* what;
        Bytes stream;
        ReadStatus status;
        std::string why;  // the failure, or the start of the problem
    } cases[] = {
        {"cut after the page's form feed", {whole.begin(), whole.begin() + static_cast<long>(formFeed) + 1},
         streaminfo::kReadFailed,
         "job.prn: cut short (it ends at byte " + std::to_string(formFeed + 1) + ", after its last page's end at byte " +
             end + ", without the job's end)"},
        {"cut after the job's header", {whole.begin(), whole.begin() + static_cast<long>(firstRaster)},
         streaminfo::kReadFailed,
         "job.prn: cut short (it ends at byte " + std::to_string(firstRaster) + ", before any page, without the job's end)"},
        {"ink code 255", ink255, streaminfo::kReadProblems, "ink code 255: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(c.stream);
        EXPECT_EQ(r.status, c.status) << r.text;
        if (c.status == streaminfo::kReadFailed) {
            EXPECT_EQ(r.report.failure, c.why);
            continue;
        }
        EXPECT_TRUE(std::any_of(r.report.problems.begin(), r.report.problems.end(),
                                [&c](const std::string& p) { return p.rfind(c.why, 0) == 0; }))
            << r.text;
    }
    // A page-image job alone, with its end, reads clean; the same cut after
    // its endp does not.
    ASSERT_EQ(ReadStream(pageImage).status, streaminfo::kReadClean);
    const Read cut = ReadStream({pageImage.begin(), pageImage.end() - static_cast<long>(kJobEnd.size())});
    EXPECT_EQ(cut.status, streaminfo::kReadFailed);
    EXPECT_NE(cut.report.failure.find("without the job's end"), std::string::npos) << cut.report.failure;
}

}  // namespace
