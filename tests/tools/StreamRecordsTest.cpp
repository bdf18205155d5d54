// How the stream reader holds a stream: one record per command, its params
// and data views into the stream (nothing copied); the same command again
// and again one record with a repeat count, fill of several kinds in a row
// one record; so a flood of fill or of one command costs the reader a
// record, not memory that grows with the flood.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AllocationPeak.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "StreamReader.h"
#include "support/HandPageImageJob.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"
#include "support/RecordedJob.h"

namespace {

using Bytes = std::vector<uint8_t>;
using jobstream::JobItem;

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Every kind of record in one stream, its bytes counted by hand: where each
// record starts, the bytes and commands it stands for, and where its params
// and data lie in the stream (-1: none).
TEST(StreamRecords, RecordsAreViewsOfTheStream)
{
    const Bytes s = Join({
        {0x1B, '(', 'v', 0x02, 0x00, 0x0A, 0x00},                 // 0: a feed of 10
        {0x1B, '@', 0x1B, '@'},                                   // 7: two resets
        {0x1B, '(', 'R', 0x08, 0x00, 0x00}, Text("REMOTE1"),      // 11: remote mode
        Text("TI"), {0x03, 0x00, 0xAA, 0xBB, 0xCC},               // 24
        {0x1B, 0x00, 0x00, 0x00},                                 // 31: plain mode
        {0x1B, '(', 'R', 0x03, 0x00, 0x00, 'P', '3'},             // 35: page-image mode
        {0x1B, 'd', 0x00, 0x0E}, Text("dsnd"),                    // 43: 2 bytes of data
        {'#', ':', 0x00, 0x00, 'S', ':', 0x00, 0x01, '+', ':', 0x00, 0x00, 0x00, 0x02, 0xEE, 0xFF},
        {0x1B, 'p', 0x00, 0x00}, Text("proc"),                    // 67: three procs
        {0x1B, 'p', 0x00, 0x00}, Text("proc"),
        {0x1B, 'p', 0x00, 0x00}, Text("proc"),
        {0x0A, 0x0D, 0x0A},                                       // 91: fill
        {0x1B, '@'},                                              // 94: leaves the page-image mode
        {0x1B, 'i', 0x00, 0x00, 0x02, 0x02, 0x00, 0x01, 0x00, 0xC0, 0x00},  // 96: one row of 2 bytes
        {0x0C, 0x0C, 0x0C},                                       // 107: three form feeds
    });
    ASSERT_EQ(s.size(), 110u);
    const struct {
        const char* name;
        uint32_t offset, bytes, repeat;
        int params, paramsSize, data, dataSize;
    } expected[] = {
        {"ESC ( v", 0, 7, 1, 5, 2, -1, 0},    {"ESC @", 7, 4, 2, -1, 0, -1, 0},
        {"ESC ( R", 11, 13, 1, 16, 8, -1, 0}, {"TI", 24, 7, 1, 28, 3, -1, 0},
        {"ESC 00", 31, 4, 1, -1, 0, -1, 0},   {"ESC ( R", 35, 8, 1, 40, 3, -1, 0},
        {"dsnd", 43, 24, 1, 51, 14, 65, 2},   {"proc", 67, 24, 3, -1, 0, -1, 0},
        {"fill", 91, 3, 3, 91, 3, -1, 0},     {"ESC @", 94, 2, 1, -1, 0, -1, 0},
        {"ESC i", 96, 11, 1, 96, 9, 105, 2},  {"FF", 107, 3, 3, -1, 0, -1, 0},
    };
    std::vector<JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    ASSERT_TRUE(jobstream::ParseJobStream(s, &items, &error, &reader)) << error;
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& e = expected[i];
        const JobItem& it = items[i];
        SCOPED_TRACE(testing::Message() << "record " << i << " " << e.name);
        EXPECT_EQ(it.name, e.name);
        EXPECT_EQ(it.offset, e.offset);
        EXPECT_EQ(it.bytes, e.bytes);
        EXPECT_EQ(it.repeat, e.repeat);
        EXPECT_EQ(it.params.size(), static_cast<size_t>(e.paramsSize));
        if (e.params >= 0) {
            EXPECT_EQ(it.params.data(), s.data() + e.params);
        }
        EXPECT_EQ(it.data.size(), static_cast<size_t>(e.dataSize));
        if (e.data >= 0) {
            EXPECT_EQ(it.data.data(), s.data() + e.data);
        }
    }
    // Every command said, in order; the form feeds end a page and two blank ones.
    EXPECT_EQ(jobstream::ItemNames(items), "ESC ( v ESC @ ESC @ ESC ( R TI ESC 00 ESC ( R dsnd proc proc proc LF CR LF "
                                           "ESC @ ESC i FF FF FF");
    EXPECT_EQ(jobstream::CommandCount(items), 19u);
    const std::vector<jobstream::PageSpan> pages = jobstream::PageSpans(items);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].end, items.size());
    EXPECT_EQ(pages[0].blanks, 2u);
    EXPECT_EQ(jobstream::PageCount(pages), 3u);
}

// What a record of one command again and again means where the items are
// walked: feeds add up, a carriage return (alone, again and again, or in
// fill) puts the head back once; the pass engine's part of the page holds
// every feed but one carriage return and one direction.
TEST(StreamRecords, RepeatsMeanWhatTheirCommandsDo)
{
    const Bytes feed = {0x1B, '(', 'v', 0x02, 0x00, 0x03, 0x00};       // 3 lines down
    const Bytes place = {0x1B, '(', '$', 0x04, 0x00, 0x08, 0x00, 0x00, 0x00};  // dot 8
    const Bytes row = {0x1B, 'i', 0x00, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00, 0x80};  // 8 dots, one row
    const struct {
        const char* what;
        Bytes between;  // after the first row, before the second
        int32_t secondLine, secondDot;
        Bytes pass;     // of the bytes between
    } cases[] = {
        {"four feeds", Join({feed, feed, feed, feed}), 12, 8, Join({feed, feed, feed, feed})},
        {"carriage returns", {0x0D, 0x0D, 0x0D}, 0, 0, {0x0D}},
        {"fill holding a carriage return", {0x0A, 0x0D, 0x0A, 0x00, 0x00}, 0, 0, {0x0D}},
        {"line feeds alone", {0x0A, 0x0A}, 0, 8, {}},
        {"directions", {0x1B, 'U', 0x00, 0x1B, 'U', 0x00}, 0, 8, {0x1B, 'U', 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes s = Join({place, row, c.between, row, {0x0C}});
        std::vector<JobItem> items;
        std::string error;
        jobstream::PassRasterReader reader;
        ASSERT_TRUE(jobstream::ParseJobStream(s, &items, &error, &reader)) << error;
        // The second row alone: its extent says where the head stood.
        std::vector<JobItem> second(items.begin() + 2, items.end());
        second.insert(second.begin(), items.begin(), items.begin() + 1);
        const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(second, {0, second.size()});
        EXPECT_EQ(e.firstLine, c.secondLine);
        EXPECT_EQ(e.firstDot, c.secondDot);
        EXPECT_EQ(jobstream::PassOutput(s, items), Join({place, row, c.pass, row}));
    }
}

struct Read {
    streaminfo::ReadStatus status = streaminfo::kReadFailed;
    streaminfo::StreamReport report;
    std::string text;
    size_t peak = 0;  // the most bytes held through new while it read
};

Read ReadStream(const Bytes& stream)
{
    Read r;
    const qztest::AllocationPeak peak;
    r.status = streaminfo::Inspect("job.prn", stream, {}, &r.text, &r.report);
    r.peak = peak.Bytes();
    return r;
}

// `flood` sent again and again, `bytes` of it, at `at` in `job`.
Bytes Flooded(const Bytes& job, size_t at, const Bytes& flood, size_t bytes)
{
    Bytes out(job.begin(), job.begin() + static_cast<long>(at));
    out.reserve(job.size() + bytes);
    while (out.size() < at + bytes) out.insert(out.end(), flood.begin(), flood.end());
    out.insert(out.end(), job.begin() + static_cast<long>(at), job.end());
    return out;
}

// The offset of the first record named `name` in mode `mode`.
size_t OffsetOf(const Bytes& stream, const char* name, int mode)
{
    std::vector<JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
    for (const JobItem& it : items)
        if (it.name == name && it.mode == mode) return it.offset;
    ADD_FAILURE() << "no " << name;
    return 0;
}

// A megabyte of fill or of one command without data, in a genuine raster
// page (before its form feed) and in a page image (before its `endp`):
// read with the status of the job without it and every command counted,
// in a peak within a few hundred KB of that job's (a record each was some
// hundred bytes, a megabyte of line feeds a hundred MB). Form feeds, with
// fill between them or not, are blank pages said on one line.
TEST(StreamRecords, FloodsCostARecord)
{
    const std::string model = qztest::WriteModelResourceFile("reader-flood.rsc", {});
    qztest::PrintRecorded(model, {{"HighSpeed", "On"}}, {{48, 24, qztest::GradientRows(48, 24)}}, "flood");
    const Bytes raster = qztest::host::Stream();
    const Bytes image = qztest::HandPageImageJob(4820, 6876, {qztest::Rhv2Object(0, 0, 20, 12)});
    const Bytes proc = Join({{0x1B, 'p', 0x00, 0x00}, Text("proc")});
    const struct {
        const char* what;
        const Bytes& job;
        const char* before;  // the record the flood goes before
        int mode;
        Bytes flood;
        size_t commands;  // in the flood, per `flood`
    } cases[] = {
        {"raster: CR", raster, "FF", 0, {0x0D}, 1},
        {"raster: LF", raster, "FF", 0, {0x0A}, 1},
        {"raster: NUL", raster, "FF", 0, {0x00}, 0},
        {"raster: 0x11", raster, "FF", 0, {0x11}, 0},
        {"raster: CR LF", raster, "FF", 0, {0x0D, 0x0A}, 2},
        {"raster: ESC @", raster, "FF", 0, {0x1B, '@'}, 1},
        {"raster: ESC U", raster, "FF", 0, {0x1B, 'U', 0x00}, 1},
        {"raster: FF", raster, "FF", 0, {0x0C}, 1},
        {"raster: CR FF", raster, "FF", 0, {0x0D, 0x0C}, 2},
        {"page image: LF", image, "endp", 2, {0x0A}, 1},
        {"page image: CR LF", image, "endp", 2, {0x0D, 0x0A}, 2},
        {"page image: proc", image, "endp", 2, proc, 1},
    };
    constexpr size_t kFlood = size_t{1} << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read plain = ReadStream(c.job);
        const Bytes flooded = Flooded(c.job, OffsetOf(c.job, c.before, c.mode), c.flood, kFlood);
        const Read r = ReadStream(flooded);
        EXPECT_EQ(r.status, plain.status) << r.report.failure << "\n" << r.text;
        // A run of zero bytes (or of 0x11) is one command, as it always was.
        const size_t floods = (kFlood + c.flood.size() - 1) / c.flood.size();
        const size_t more = c.commands == 0 ? 1 : floods * c.commands;
        EXPECT_EQ(r.report.commands, plain.report.commands + more);
        EXPECT_LT(r.peak, plain.peak + (size_t{256} << 10));
        EXPECT_LT(r.text.size(), plain.text.size() + 200) << r.text;
    }
}

// Commands that differ from their neighbours cost a record each, and no
// more: a megabyte of two resets taking turns holds its records once (a
// vector grown by doubling held up to twice their memory as it moved).
TEST(StreamRecords, CommandsTakingTurnsCostTheirRecordsOnce)
{
    const std::string model = qztest::WriteModelResourceFile("reader-turns.rsc", {});
    qztest::PrintRecorded(model, {{"HighSpeed", "On"}}, {{48, 24, qztest::GradientRows(48, 24)}}, "turns");
    const Bytes raster = qztest::host::Stream();
    const Read plain = ReadStream(raster);
    constexpr size_t kFlood = size_t{1} << 20;
    const Bytes flooded = Flooded(raster, OffsetOf(raster, "FF", 0), {0x1B, '@', 0x1B, 0x06}, kFlood);
    const Read r = ReadStream(flooded);
    EXPECT_EQ(r.status, plain.status) << r.report.failure;
    const size_t records = kFlood / 2;
    EXPECT_EQ(r.report.commands, plain.report.commands + records);
    EXPECT_LT(r.peak, plain.peak + records * sizeof(JobItem) + (size_t{256} << 10));
}

// The reproducer of a page image with 4 MiB of line feeds between its
// commands, kept in the reader's fuzz corpus (its first byte the target's
// options): every line feed counted, in a few MB. Its page stands alone,
// without the head and the end of the job the library writes around it, so
// the read refuses it as damaged.
TEST(StreamRecords, LineFeedsBetweenPageImageCommands)
{
    std::ifstream in(std::string(QZ_STREAM_CORPUS) + "/page-image-4-mib-of-line-feeds", std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), size_t{4} << 20);
    bytes.erase(bytes.begin());
    const Read r = ReadStream(bytes);
    EXPECT_EQ(r.status, streaminfo::kReadFailed);
    EXPECT_NE(r.report.failure.find("damaged (its end lacks"), std::string::npos) << r.report.failure;
    EXPECT_EQ(r.report.commands, 4194317u);
    EXPECT_LT(r.peak, size_t{4} << 20);
}

}  // namespace
