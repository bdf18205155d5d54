// The stream reader on page-image jobs made here command by command (the
// objects coded by the library's own JPEG and RHV2 encoders) and on raster
// jobs the library prints: good objects read clean; damaged or oversized
// objects are refused before anything is sized by them, which a counting
// allocator checks; a stream without its job's end and an ink the job does
// not use are not read as clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocationPeak.h"
#include "StreamReader.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "support/HandPageImageJob.h"
#include "support/RecordedJob.h"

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
