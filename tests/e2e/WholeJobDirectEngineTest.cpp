// The direct band engine end to end: the model's direct medium
// (MediaType=HeavyCoated_CAD_Speed) gives its print mode link value 11039 = 1, so the job prints through the
// direct band engine (bands of 32 lines, no weave). Pages of exact-LUT
// colour patches and of gradients, whose lengths end inside a band, go
// through the host interface with matrix dither and hybrid error diffusion,
// the recorder in front of the pass-engine wrapper. Decoded at pitch 1,
// every ink must equal the recorded halftone rows dot for dot, each dot
// printed once; the stream holds one raster header (the direct form: head
// 0, a block of rows) per ink and band with data; the job's dot counts are
// those of the decoded dots. A band line count above the engine's limit
// fails the job start; one at the limit prints the same dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "passengine/direct/Str.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"
#include "support/ResourceFileBuilder.h"
#include "support/TempDir.h"

namespace {

using jobstream::JobItem;
using jobstream::JobItemKind;

// The (band, ink) pairs of a recorded page that hold a dot.
std::set<std::pair<uint32_t, size_t>> BandsWithData(const qztest::CapturedPage& page,
                                                    uint32_t bandLines = qztest::kModelBandLines)
{
    std::set<std::pair<uint32_t, size_t>> bands;
    for (const auto& [line, rows] : page.lines)
        for (size_t c = 0; c < rows.size(); ++c)
            if (std::any_of(rows[c].begin(), rows[c].end(), [](uint8_t b) { return b != 0; }))
                bands.insert({line / bandLines, c});
    return bands;
}

// The items of one page.
std::vector<JobItem> PageItems(const std::vector<JobItem>& items, const jobstream::PageSpan& span)
{
    return {items.begin() + static_cast<long>(span.first), items.begin() + static_cast<long>(span.end)};
}

// The page's raster headers, each of the direct form (head 0, a block of
// rows, the job's bits).
int DirectRasterHeaders(const std::vector<JobItem>& pageItems)
{
    int headers = 0;
    for (const JobItem& it : pageItems) {
        if (it.mode != 0 || it.kind != JobItemKind::kRaster) continue;
        ++headers;
        EXPECT_GE(it.params.size(), 14u);
        if (it.params.size() < 14) continue;
        EXPECT_TRUE(it.params[3] == 4 || it.params[3] == 5) << "form " << int(it.params[3]);
        EXPECT_EQ(it.params[4], qztest::kRecordedBits);
        EXPECT_EQ(it.params[9], 0) << "head number";
    }
    return headers;
}

// Decodes one page of the stream at pitch 1 and holds it against the
// recorded rows; with `thousands`, adds its dot counts.
void ExpectPageDecodes(const std::vector<uint8_t>& stream, const std::vector<JobItem>& items,
                       const jobstream::PageSpan& span, const qztest::CapturedPage& page,
                       std::vector<std::array<long, 3>>* thousands = nullptr)
{
    const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, span, 1);
    ASSERT_FALSE(e.Empty());
    jobstream::RasterStream s({.bits = qztest::kRecordedBits, .pitch = 1, .startLine = -e.firstLine,
                            .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot,
                            .lines = e.endLine - e.firstLine, .headOffsets = {}, .codes = {}, .layers = {}});
    ASSERT_TRUE(s.Decode(jobstream::PassOutput(stream, PageItems(items, span)))) << s.Error();
    qztest::ExpectPageMatches(page, s, e, qztest::kRecordedBits);
    if (thousands != nullptr) qztest::AddThousands(qztest::DotsBySize(s, e), thousands);
}

// A job printed with the recorder (PrintRecorded): the recorded pages, and
// the stream's items and pages, one span per recorded page.
struct PrintedJob {
    std::vector<qztest::CapturedPage> recorded;
    std::vector<JobItem> items;
    std::vector<jobstream::PageSpan> spans;
};

void PrintAndParse(const std::string& model, const qztest::JobOptions& options,
                   const std::vector<qztest::RgbPage>& pages, PrintedJob* job)
{
    job->recorded = qztest::PrintRecorded(model, options, pages, "direct");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::string error;
    jobstream::PassRasterReader reader;
    ASSERT_TRUE(jobstream::ParseJobStream(qztest::host::Stream(), &job->items, &error, &reader)) << error;
    job->spans = jobstream::PageSpans(job->items);
    ASSERT_EQ(job->spans.size(), pages.size());
    ASSERT_EQ(job->recorded.size(), pages.size());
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
        PrintedJob printed;
        PrintAndParse(job.model,
                      {{"MediaType", qztest::kModelDirectMediaType}, {"PageSize", "custom.4x5in"}, {"HighSpeed", "On"},
                       {"Mode", job.mode}},
                      job.pages, &printed);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<uint8_t>& stream = qztest::host::Stream();
        const std::vector<JobItem>& items = printed.items;
        const std::vector<jobstream::PageSpan>& spans = printed.spans;
        const std::vector<qztest::CapturedPage>& recorded = printed.recorded;
        // Per ink (plane order) and dot size: thousands of dots summed over
        // the pages, each page's count rounded half up.
        std::vector<std::array<long, 3>> thousands;
        for (size_t p = 0; p < spans.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            const qztest::CapturedPage& page = recorded[p];
            EXPECT_EQ(page.resent, 0);
            EXPECT_EQ(DirectRasterHeaders(PageItems(items, spans[p])), static_cast<int>(BandsWithData(page).size()));
            ExpectPageDecodes(stream, items, spans[p], page, &thousands);
        }
        qztest::ExpectStreamDotCounts(items, thousands);
    }
}

// The model's file with resource 768's band line count set to `lines`.
std::string ModelWithBandLines(uint32_t lines)
{
    // Built once: the engine resources take a while to compress.
    static const qztest::ResourceFileBuilder withoutDirect = [] {
        qztest::ResourceFileBuilder file;
        qztest::AddModelResources(file, {.passResource = false});
        file.Add(256, 4000, qztest::BuildPassEngineResource(qztest::ModelPassResource(), true));
        return file;
    }();
    qztest::ResourceFileBuilder file = withoutDirect;
    qztest::StmResource direct = qztest::ModelDirectResource();
    direct.bandLines = lines;
    file.Add(768, 4000, qztest::BuildStmResource(direct));
    const std::string path = qztest::TempPath("direct-" + std::to_string(lines) + "-lines.rsc");
    file.WriteTo(path);
    return path;
}

// The band line count sizes the engine's band buffers, so it is held to a
// fixed limit whatever the page. Above the limit the job does not start,
// even on a page of 120 inches (the host sees the job start fail and
// nothing is written); at the limit a page that spans two such bands prints
// the dots that the model's own bands of 32 lines print, in one raster
// block per ink and band.
TEST(WholeJob, DirectEngineBandLineCountIsBounded)
{
    const qztest::JobOptions options = {{"MediaType", qztest::kModelDirectMediaType},
                                        {"PageSize", "custom.24x120in"},
                                        {"HighSpeed", "On"},
                                        {"Mode", "Q-Std"}};
    for (const uint32_t lines : {kStrMaxLineNum + 1, 1048576u}) {
        SCOPED_TRACE(testing::Message() << lines << " band lines");
        const std::string model = ModelWithBandLines(lines);
        qztest::host::Stream().clear();
        static int marker = 0;
        const qzcgCallbacks callbacks{nullptr,  qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                      &marker,  &marker,             &marker,            &marker};
        ASSERT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
        EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
        for (const auto& [key, value] : options) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
        EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "direct"), QZCG_ERR_FAILURE);
        qzcgRelease();
        EXPECT_TRUE(qztest::host::Stream().empty());
    }

    const std::vector<qztest::RgbPage> pages = {{300, 1100, qztest::GradientRows(300, 1100)}};
    PrintedJob printed[2];
    for (int k = 0; k < 2; ++k) {
        const uint32_t lines = k == 0 ? qztest::kModelBandLines : kStrMaxLineNum;
        SCOPED_TRACE(testing::Message() << lines << " band lines");
        PrintAndParse(ModelWithBandLines(lines), options, pages, &printed[k]);
        ASSERT_FALSE(HasFatalFailure());
        const PrintedJob& job = printed[k];
        const qztest::CapturedPage& page = job.recorded[0];
        const std::set<std::pair<uint32_t, size_t>> bands = BandsWithData(page, lines);
        EXPECT_EQ(DirectRasterHeaders(PageItems(job.items, job.spans[0])), static_cast<int>(bands.size()));
        EXPECT_EQ(bands.rbegin()->first, 1100 / lines);
        ExpectPageDecodes(qztest::host::Stream(), job.items, job.spans[0], page);
    }
    EXPECT_EQ(printed[0].recorded[0].lines, printed[1].recorded[0].lines);
}

}  // namespace
