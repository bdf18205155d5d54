// The direct band engine end to end: the model's direct medium
// (MediaType=HeavyCoated_CAD_Speed) gives its print mode link value 11039 = 1, so the job prints through the
// direct band engine (bands of 32 lines, no weave). Pages of exact-LUT
// colour patches and of gradients, whose lengths end inside a band, go
// through the host interface with matrix dither and hybrid error diffusion,
// the recorder in front of the pass-engine wrapper. Decoded at pitch 1,
// every ink must equal the recorded halftone rows dot for dot, each dot
// printed once; the stream holds one raster header (the direct form: head
// 0, a block of rows) per ink and band with data; the job's dot counts are
// those of the decoded dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "support/HostCallbacks.h"
#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using qztest::JobItem;
using qztest::JobItemKind;

// The (band, ink) pairs of a recorded page that hold a dot.
std::set<std::pair<uint32_t, size_t>> BandsWithData(const qztest::CapturedPage& page)
{
    std::set<std::pair<uint32_t, size_t>> bands;
    for (const auto& [line, rows] : page.lines)
        for (size_t c = 0; c < rows.size(); ++c)
            if (std::any_of(rows[c].begin(), rows[c].end(), [](uint8_t b) { return b != 0; }))
                bands.insert({line / qztest::kModelBandLines, c});
    return bands;
}

TEST(WholeJob, DirectEngine)
{
    const std::string exact = qztest::WriteModelResourceFile(
        "direct-exact.rsc", {.passResource = true, .exactLut = true, .inkOnWhite = false});
    const std::string general =
        qztest::WriteModelResourceFile("direct.rsc", {.passResource = true, .exactLut = false, .inkOnWhite = false});
    // Patch pages of 37 lines and of the page's whole printable length
    // (2860 = 89 bands and 12 lines); gradient pages of 140 and 75 lines.
    const std::vector<qztest::RgbPage> patches = {qztest::ExactPatches(8, 10, 37), qztest::ExactPatches(8, 10, 2860)};
    std::vector<qztest::RgbPage> gradients;
    for (int height : {140, 75}) gradients.push_back({300, height, qztest::GradientRows(300, height)});
    struct Job {
        const char* what;
        const std::string& model;
        const std::vector<qztest::RgbPage>& pages;
        const char* mode;
    };
    const Job jobs[] = {
        {"patches, matrix dither", exact, patches, "Q-Std"},
        {"patches, hybrid error diffusion", exact, patches, "CAD"},
        {"gradients, matrix dither", general, gradients, "Q-Std"},
        {"gradients, hybrid error diffusion", general, gradients, "CAD"},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.what);
        const std::vector<qztest::CapturedPage> recorded =
            qztest::PrintRecorded(job.model, {{"MediaType", qztest::kModelDirectMediaType}, {"PageSize", "custom.4x5in"},
                                              {"HighSpeed", "On"}, {"Mode", job.mode}},
                                  job.pages, "direct");
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<uint8_t>& stream = qztest::host::Stream();
        std::vector<JobItem> items;
        std::string error;
        qztest::PassRasterReader reader;
        ASSERT_TRUE(qztest::ParseJobStream(stream, &items, &error, &reader)) << error;
        const std::vector<qztest::PageSpan> spans = qztest::PageSpans(items);
        ASSERT_EQ(spans.size(), job.pages.size());
        ASSERT_EQ(recorded.size(), job.pages.size());
        // Per ink (plane order) and dot size: thousands of dots summed over
        // the pages, each page's count rounded half up.
        std::vector<std::array<long, 3>> thousands;
        for (size_t p = 0; p < spans.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            const qztest::CapturedPage& page = recorded[p];
            EXPECT_EQ(page.resent, 0);
            const std::vector<JobItem> pageItems(items.begin() + static_cast<long>(spans[p].first),
                                                 items.begin() + static_cast<long>(spans[p].end));
            int headers = 0;
            for (const JobItem& it : pageItems) {
                if (it.mode != 0 || it.kind != JobItemKind::kRaster) continue;
                ++headers;
                ASSERT_GE(it.params.size(), 14u);
                EXPECT_TRUE(it.params[3] == 4 || it.params[3] == 5) << "form " << int(it.params[3]);
                EXPECT_EQ(it.params[4], qztest::kRecordedBits);
                EXPECT_EQ(it.params[9], 0) << "head number";
            }
            EXPECT_EQ(headers, static_cast<int>(BandsWithData(page).size()));

            const qztest::RasterExtent e = qztest::MeasureRasterExtent(items, spans[p], 1);
            ASSERT_FALSE(e.Empty());
            qztest::RasterStream s({.bits = qztest::kRecordedBits, .pitch = 1, .startLine = -e.firstLine,
                                    .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot,
                                    .lines = e.endLine - e.firstLine, .headOffsets = {}, .codes = {}, .layers = {}});
            ASSERT_TRUE(s.Decode(qztest::PassOutput(stream, pageItems))) << s.Error();
            qztest::ExpectPageMatches(page, s, e, qztest::kRecordedBits);
            qztest::AddThousands(qztest::DotsBySize(s, e), &thousands);
        }
        qztest::ExpectStreamDotCounts(items, thousands);
    }
}

}  // namespace
