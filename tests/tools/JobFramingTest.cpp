// The stream reader reads a job as whole only as the library writes it:
// each route's genuine job with any command of its frame (head, settings,
// document end, trailer) taken out, or its head cut at any command, is
// damaged (the job name alone may be missing: the host gives it or not);
// kept inputs of a job without its head, without its counts, with a NUL
// between jobs; what lies between jobs read by the same rule as what lies
// after the last.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CmykRasterJob.h"
#include "JobRaster.h"
#include "PageImageRoute.h"
#include "StreamReader.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"
#include "support/RecordedJob.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Read {
    streaminfo::ReadStatus status = streaminfo::kReadFailed;
    std::string failure, text;
};

Read ReadBytes(const Bytes& stream)
{
    streaminfo::StreamReport report;
    Read r;
    r.status = streaminfo::Inspect("job.prn", stream, {}, &r.text, &report);
    r.failure = report.failure;
    return r;
}

int Append(void* context, const void* buffer, unsigned int length)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    return static_cast<int>(length);
}

// A genuine job of every route, printed once for the whole program.
struct Route {
    const char* name;
    Bytes stream;
};

class JobFraming : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string model = qztest::WriteModelResourceFile("framing.rsc", {});
        const qztest::RgbPage page{48, 24, qztest::GradientRows(48, 24)};
        routes_ = new std::vector<Route>;
        qztest::PrintRecorded(model, {{"HighSpeed", "On"}}, {page}, "framing");
        routes_->push_back({"host interface, one pass", qztest::host::Stream()});
        qztest::PrintRecorded(model, {{"HighSpeed", "Off"}, {"Color", "Black"}}, {page, page}, "framing");
        routes_->push_back({"host interface, four passes, black only, two pages", qztest::host::Stream()});
        const demo::Image rgb{page.width, page.height, page.rgb};
        const demo::CmykImage cmyk = demo::CmykFromRgb(rgb, false);
        Bytes s;
        EXPECT_TRUE(demo::PrintCmykRasterJob(model.c_str(), {&cmyk}, {}, Append, &s).Ok());
        routes_->push_back({"job interface, CMYK rows", s});
        for (uint8_t encoder = 0; encoder < std::size(demo::kPageImageEncoders); ++encoder) {
            s.clear();
            EXPECT_TRUE(demo::PrintPageImageJob(model.c_str(), {&rgb}, encoder, Append, &s).Ok());
            routes_->push_back({demo::kPageImageEncoders[encoder], s});
        }
    }
    static void TearDownTestSuite()
    {
        delete routes_;
        routes_ = nullptr;
    }
    static std::vector<Route>* routes_;
};
std::vector<Route>* JobFraming::routes_ = nullptr;

std::vector<jobstream::JobItem> Items(const Bytes& stream)
{
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
    return items;
}

// Whether the item belongs to a page: from the first page command (a
// raster command's page up to its form feed, a page image's make up to its
// endp) to the last page's end.
std::pair<size_t, size_t> PageItems(const std::vector<jobstream::JobItem>& items)
{
    size_t first = items.size(), last = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const jobstream::JobItem& it = items[i];
        const bool page = it.kind == jobstream::JobItemKind::kRaster || it.name == "make" || it.name == "ESC ( D" ||
                          it.name == "ESC ( v" || it.name == "ESC ( $";
        if (page && first == items.size()) first = i;
        if ((it.name == "FF" && it.mode == 0) || it.name == "endp") last = i;
    }
    return {first, last + 1};
}

// Every command outside the pages taken out, and the head cut before each
// of its commands: none reads as whole. The job name (JH) alone may go.
TEST_F(JobFraming, NoCommandOfTheFrameMayBeMissing)
{
    for (const Route& route : *routes_) {
        SCOPED_TRACE(route.name);
        const Read whole = ReadBytes(route.stream);
        ASSERT_EQ(whole.status, streaminfo::kReadClean) << whole.failure << whole.text;
        const std::vector<jobstream::JobItem> items = Items(route.stream);
        const auto [first, end] = PageItems(items);
        ASSERT_LT(first, end);
        for (size_t i = 0; i < items.size(); ++i) {
            if (i >= first && i < end) continue;
            const size_t from = items[i].offset, to = i + 1 < items.size() ? items[i + 1].offset : route.stream.size();
            Bytes without(route.stream.begin(), route.stream.begin() + static_cast<long>(from));
            without.insert(without.end(), route.stream.begin() + static_cast<long>(to), route.stream.end());
            const Read r = ReadBytes(without);
            SCOPED_TRACE("without " + std::string(items[i].name) + " at byte " + std::to_string(from));
            if (items[i].name == "JH") {
                EXPECT_EQ(r.status, streaminfo::kReadClean) << r.failure;
                continue;
            }
            EXPECT_EQ(r.status, streaminfo::kReadFailed) << r.text;
            if (i < first) {
                const Read cut = ReadBytes(Bytes(route.stream.begin() + static_cast<long>(to), route.stream.end()));
                EXPECT_EQ(cut.status, streaminfo::kReadFailed) << "cut before byte " << to << "\n" << cut.text;
            }
        }
    }
}

// What a damaged job is told by: what is missing, and where.
TEST_F(JobFraming, DamageIsNamedWithItsPlace)
{
    const Bytes& one = routes_->at(0).stream;  // the host interface's job
    const std::vector<jobstream::JobItem> items = Items(one);
    size_t jx = 0, ti = 0, document = 0;
    for (const jobstream::JobItem& it : items) {
        if (it.name == "JX") jx = it.offset;
        if (it.name == "TI") ti = it.offset;
        if (it.kind == jobstream::JobItemKind::kLanguageHeader) document = it.offset;  // the second is the document's
    }
    ASSERT_NE(jx, 0u);
    Bytes flipped = one;
    flipped[jx + 6] ^= 0x01;  // JX, its length, two reserved bytes, then item 21's tag
    Bytes headless(one.begin() + static_cast<long>(document), one.end());  // without the job header
    // The job header's two resets (27 bytes in, after the language header):
    // one taken out, or a third one (the parse holds them in one record).
    ASSERT_EQ(one[27], 0x1B);
    ASSERT_EQ(one[29], 0x1B);
    ASSERT_EQ(one[31], 0x1B);
    ASSERT_EQ(one[32], '(');
    Bytes oneReset = one;
    oneReset.erase(oneReset.begin() + 27, oneReset.begin() + 29);
    Bytes threeResets = one;
    threeResets.insert(threeResets.begin() + 27, {0x1B, '@'});
    Bytes noTime(one.begin(), one.begin() + static_cast<long>(ti));
    noTime.insert(noTime.end(), one.begin() + static_cast<long>(ti) + 12, one.end());
    const struct {
        const char* what;
        Bytes stream;
        std::string failure;
    } cases[] = {
        {"count item's tag changed", flipped,
         "job.prn: damaged (its end lacks its dot counts (remote JX, item 21) at byte " + std::to_string(jx) + ")"},
        {"without the job header", headless,
         "job.prn: damaged (its head lacks its job header (remote TI, JS, HD) at byte 0, though it ends with the "
         "trailer)"},
        {"one reset in the job header", oneReset, "job.prn: damaged (its head lacks its reset (ESC @) at byte 29)"},
        {"three resets in the job header", threeResets,
         "job.prn: damaged (its head lacks its remote mode (ESC ( R REMOTE1) at byte 31)"},
        {"without the time", noTime,
         "job.prn: damaged (its head lacks its time (remote TI) at byte " + std::to_string(ti) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadBytes(c.stream);
        EXPECT_EQ(r.status, streaminfo::kReadFailed);
        EXPECT_EQ(r.failure, c.failure);
    }
}

// Between jobs as after the last: fill is the library's; a NUL run before a
// job leaves it its language header; a reset or a foreign byte is named by
// its byte and the job it follows; a job cut inside its first page, then a
// whole one: two jobs, the first cut.
TEST_F(JobFraming, WhatLiesBetweenJobsIsReadAsWhatLiesAfterTheLast)
{
    const Bytes& a = routes_->at(0).stream;
    const Bytes& b = routes_->at(2).stream;  // the job interface's: no job header
    const auto join = [](const Bytes& x, const std::string& between, const Bytes& y) {
        Bytes s = x;
        s.insert(s.end(), between.begin(), between.end());
        s.insert(s.end(), y.begin(), y.end());
        return s;
    };
    const std::string after = "job.prn: byte " + std::to_string(a.size()) + " after job 1: ";
    const std::string rule = ", which is not a job's (nothing but fill lies between jobs or after the last)";
    const struct {
        const char* what;
        std::string between;
        streaminfo::ReadStatus status;
        std::string failure;
    } cases[] = {
        {"NUL", std::string(1, '\0'), streaminfo::kReadClean, ""},
        {"0x11 and NUL runs", std::string("\x11\x11\0\0\0", 5), streaminfo::kReadClean, ""},
        {"ESC @", "\x1B@", streaminfo::kReadFailed, after + "ESC @" + rule},
        {"a foreign byte", "X", streaminfo::kReadFailed, after + "unknown byte 0x58" + rule},
        {"a CR among NUL bytes", std::string("\0\r\0", 3), streaminfo::kReadFailed,
         "job.prn: byte " + std::to_string(a.size() + 1) + " after job 1: CR" + rule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool last : {false, true}) {
            const Read r = ReadBytes(join(a, c.between, last ? Bytes{} : b));
            EXPECT_EQ(r.status, c.status) << (last ? "after the last job" : "between jobs") << "\n" << r.failure;
            EXPECT_EQ(r.failure, c.failure) << (last ? "after the last job" : "between jobs");
        }
    }
    // Cut before its first page's form feed, then a whole job.
    const std::vector<jobstream::JobItem> items = Items(a);
    size_t formFeed = 0;
    for (const jobstream::JobItem& it : items)
        if (it.name == "FF" && it.mode == 0 && formFeed == 0) formFeed = it.offset;
    const Read r = ReadBytes(join(Bytes(a.begin(), a.begin() + static_cast<long>(formFeed)), "", b));
    EXPECT_EQ(r.status, streaminfo::kReadFailed);
    EXPECT_EQ(r.failure, "job.prn: job 1: cut short (it ends inside a page: raster data without the page's form feed)");
    EXPECT_NE(r.text.find("job.prn: " + std::to_string(formFeed + b.size()) + " bytes, "), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(", 2 jobs\n"), std::string::npos) << r.text;
}

// Kept inputs: a four-pass job less its first 89 bytes (language header and
// job header); a one-pass job without its count item; two jobs with a NUL
// between them; four flat RHV2 pages of 2^20 x 256 pixels in 23 KB of
// objects (read a pixel at a time, they took half a minute).
TEST(JobFramingKept, DamagedJobsAndAJoinedPair)
{
    const struct {
        const char* file;
        streaminfo::ReadStatus status;
        const char* failure;
    } cases[] = {
        {"raster_job_without_head.prn", streaminfo::kReadFailed,
         "job.prn: damaged (its head lacks its job header (remote TI, JS, HD) at byte 0, though it ends with the "
         "trailer)"},
        {"raster_job_without_counts.prn", streaminfo::kReadFailed,
         "job.prn: damaged (its end lacks its dot counts (remote JX, item 21) before byte 12311)"},
        {"nul_between_two_jobs.prn", streaminfo::kReadClean, ""},
        {"rhv2_four_flat_pages.prn", streaminfo::kReadClean, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(QZ_TOOLS_TEST_DATA) + "/" + c.file, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        const Read r = ReadBytes(bytes);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_EQ(r.failure, c.failure);
    }
}

}  // namespace
