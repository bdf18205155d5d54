// A whole job of a general image (gradients in every channel, a blank left
// margin and blank lines at the top) on the raster route through the host
// interface, two pages of different length, in both microweave modes with
// matrix dither and with hybrid error diffusion. The pass engine's wrapper is
// the library's own with a recorder in front (support/RecordedJob), so the
// dots decoded from the stream are held against the planes the halftone
// engine made of the same page, dot for dot. The stream is also checked for
// the order of its parts: job header, document start with its remote block,
// pages, end of document, trailer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "support/PageRecorder.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using jobstream::JobItem;
using jobstream::JobItemKind;
using Bytes = std::vector<uint8_t>;
Bytes& g_stream = qztest::host::Stream();

struct ModeCase {
    const char* name;
    const char* highSpeed;  // On: the one-pass mode, Off: four passes
    const char* mode;       // CAD: hybrid error diffusion, else matrix dither
    int32_t pitch;          // rasters between the rows of one raster command
};
constexpr ModeCase kModeCases[] = {
    {"one pass, matrix dither", "On", "Q-Std", 1},
    {"four passes, matrix dither", "Off", "Q-Std", 2},
    {"one pass, hybrid error diffusion", "On", "CAD", 1},
    {"four passes, hybrid error diffusion", "Off", "CAD", 2},
};

// Prints the pages (the first `lines[k]` rows of the image each) with the
// recording wrapper in place.
std::vector<qztest::CapturedPage> PrintPages(const std::string& model, const ModeCase& k, const Bytes& rgb, int width,
                                             const std::vector<int>& lines)
{
    std::vector<qztest::RgbPage> pages;
    for (int n : lines) pages.push_back({width, n, Bytes(rgb.begin(), rgb.begin() + static_cast<long>(n) * width * 3)});
    return qztest::PrintRecorded(model, {{"HighSpeed", k.highSpeed}, {"Mode", k.mode}}, pages, "gradients");
}

// An item's name, payload and the times it comes in a row.
struct Expected {
    std::string name;
    Bytes params;
    uint32_t repeat = 1;
};

// Names and payloads of items [from, from + expected.size()).
void ExpectItems(const std::vector<JobItem>& items, size_t from, const std::vector<Expected>& expected,
                 const char* what)
{
    ASSERT_LE(from + expected.size(), items.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(items[from + k].name, expected[k].name) << what << " item " << k;
        EXPECT_EQ(items[from + k].params, expected[k].params) << what << " item " << k << " " << expected[k].name;
        EXPECT_EQ(items[from + k].repeat, expected[k].repeat) << what << " item " << k << " " << expected[k].name;
    }
}

// The remote block that starts at item `at` (ESC ( R, its commands, ESC 00):
// the index after it, and the names of its commands.
size_t RemoteBlock(const std::vector<JobItem>& items, size_t at, std::vector<std::string>* names)
{
    if (at >= items.size() || items[at].name != "ESC ( R") return at;
    size_t k = at + 1;
    for (; k < items.size() && items[k].kind == JobItemKind::kRemote; ++k) names->push_back(items[k].name);
    return k < items.size() && items[k].name == "ESC 00" ? k + 1 : at;
}

bool IsRaster(const JobItem& it) { return it.mode == 0 && it.kind == JobItemKind::kRaster; }

void ExpectJobOrder(const std::vector<JobItem>& items, size_t pages)
{
    const Bytes remote1 = {0, 'R', 'E', 'M', 'O', 'T', 'E', '1'};
    // The job header, written by the host interface before the job starts.
    Bytes jh(6, 0);
    jh.insert(jh.end(), {'g', 'r', 'a', 'd', 'i', 'e', 'n', 't', 's'});
    ExpectItems(items, 0,
                {{"language header", {}}, {"ESC @", {}, 2}, {"ESC ( R", remote1},
                 {"TI", {0x00, 0x07, 0xEA, 1, 2, 3, 4, 5}}, {"JS", {0, 0, 0, 0}}, {"JH", jh},
                 {"HD", {0x00, 0x03, 0x04}}, {"ESC 00", {}}},
                "job header");
    // The trailer, written after the job ends.
    ASSERT_GE(items.size(), 14u);
    ExpectItems(items, items.size() - 5,
                {{"ESC @", {}}, {"ESC ( R", remote1}, {"LD", {}}, {"JE", {0}}, {"ESC 00", {}}}, "trailer");

    // The document start: the printer's reset and its remote block, then
    // the graphics mode, all before the first page's data.
    size_t at = 8;
    if (items[at].name == "11") ++at;
    if (items[at].name == "language header") ++at;
    ExpectItems(items, at, {{"ESC @", {}, 2}}, "document start");
    std::vector<std::string> docRemote;
    const size_t afterRemote = RemoteBlock(items, at + 1, &docRemote);
    EXPECT_GT(afterRemote, at + 1) << "no remote block at the document start";
    EXPECT_FALSE(docRemote.empty());

    // Pages: each has commands of its own before its data and ends with a
    // form feed; no data outside the pages.
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
    ASSERT_EQ(spans.size(), pages);
    size_t graphics = items.size();
    for (size_t k = afterRemote; k < spans[0].end; ++k)
        if (items[k].name == "ESC ( G") graphics = std::min(graphics, k);
    for (size_t p = 0; p < pages; ++p) {
        const size_t from = p == 0 ? afterRemote : spans[p].first;
        size_t firstRaster = spans[p].end, pageCommand = spans[p].end;
        for (size_t k = from; k < spans[p].end; ++k) {
            if (IsRaster(items[k])) firstRaster = std::min(firstRaster, k);
            if (items[k].kind == JobItemKind::kEsc && items[k].name.View().rfind("ESC ( ", 0) == 0 &&
                items[k].name != "ESC ( v" && items[k].name != "ESC ( $")
                pageCommand = std::min(pageCommand, k);
        }
        EXPECT_LT(firstRaster, spans[p].end) << "page " << p + 1 << " has no raster data";
        EXPECT_LT(pageCommand, firstRaster) << "page " << p + 1 << " has no commands before its data";
        if (p == 0) {
            EXPECT_LT(graphics, firstRaster) << "no graphics mode before the first page";
        }
    }
    for (size_t k = 0; k < afterRemote; ++k) EXPECT_FALSE(IsRaster(items[k])) << "raster data before the document";

    // The end of the document: reset, a remote block with the end of the
    // job's data, and nothing else before the trailer.
    size_t end = spans.back().end;
    EXPECT_EQ(items[end].name, "ESC @") << "end of document";
    std::vector<std::string> endRemote;
    const size_t afterEnd = RemoteBlock(items, end + 1, &endRemote);
    EXPECT_EQ(afterEnd, items.size() - 5) << "end of document";
    EXPECT_NE(std::find(endRemote.begin(), endRemote.end(), "LD"), endRemote.end());
}

TEST(WholeJobGeneralImage, DecodedDotsEqualTheHalftonedPlanes)
{
    const std::string model =
        qztest::WriteModelResourceFile("general.rsc", {.passResource = true, .exactLut = false, .inkOnWhite = false});
    constexpr int kWidth = 300, kHeight = 140;
    const Bytes rgb = qztest::GradientRows(kWidth, kHeight);
    for (const ModeCase& k : kModeCases) {
        SCOPED_TRACE(k.name);
        const std::vector<qztest::CapturedPage> recorded = PrintPages(model, k, rgb, kWidth, {kHeight, 75});
        ASSERT_FALSE(HasFatalFailure());

        std::vector<JobItem> items;
        std::string error;
        jobstream::PassRasterReader reader;
        ASSERT_TRUE(jobstream::ParseJobStream(g_stream, &items, &error, &reader)) << error;
        ExpectJobOrder(items, 2);

        const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
        ASSERT_EQ(recorded.size(), 2u);
        ASSERT_EQ(spans.size(), 2u);
        for (size_t p = 0; p < spans.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            const qztest::CapturedPage& page = recorded[p];
            EXPECT_EQ(page.resent, 0);
            const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, spans[p], k.pitch);
            ASSERT_FALSE(e.Empty());
            const std::vector<JobItem> pageItems(items.begin() + static_cast<long>(spans[p].first),
                                                 items.begin() + static_cast<long>(spans[p].end));
            jobstream::RasterStream s({.bits = qztest::kRecordedBits, .pitch = k.pitch, .startLine = -e.firstLine,
                                    .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot,
                                    .lines = e.endLine - e.firstLine, .headOffsets = {}, .codes = {}, .layers = {}});
            ASSERT_TRUE(s.Decode(jobstream::PassOutput(g_stream, pageItems))) << s.Error();
            qztest::ExpectPageMatches(page, s, e, qztest::kRecordedBits);
        }
        // The second page is the shorter: fewer halftoned lines.
        EXPECT_LT(recorded[1].lines.size(), recorded[0].lines.size());
    }
}

}  // namespace
