// Every medium the option list offers prints on the model: a small page of
// exact-LUT patches on each of the 59 MediaType choices, each with a page
// size of its own (the first 59 PageSize choices in list order: roll,
// sheet-feeder and cut-sheet sources, A4 to the large formats) and
// HighSpeed On and Off in turn, so that every weave of the model carries
// some medium. Each stream is decoded at the medium's own print resolution
// and dot depth: every ink lays exactly the dots its patches ask for,
// scaled from the source to the print resolution, and the job's own dot
// counts agree with the decoded dots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "api/OptionTables.h"
#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using jobstream::JobItem;

struct JobCodes {
    int startJob = 0, startPage = 0, rows = 0, endPage = 0, endJob = 0;
};

// Every call succeeded; else the codes.
::testing::AssertionResult AllOk(const JobCodes& r)
{
    if (r.startJob == QZCG_OK && r.startPage == QZCG_OK && r.rows == QZCG_OK && r.endPage == QZCG_OK &&
        r.endJob == QZCG_OK)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "job start " << r.startJob << ", page start " << r.startPage << ", rows "
                                         << r.rows << ", page end " << r.endPage << ", job end " << r.endJob;
}

// One page through qzcg* (rows of `channels` bytes a pixel), every call's
// code kept; the stream lands in host::Stream().
JobCodes PrintPage(const std::string& model, const qztest::JobOptions& options, const std::vector<uint8_t>& rows,
                   int width, int channels)
{
    JobCodes r;
    qztest::host::Stream().clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker, &marker, &marker};
    EXPECT_EQ(qzcgInitialize("media", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    for (const auto& [key, value] : options) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    r.startJob = qzcgStartJob(qztest::host::Capture, "media");
    if (r.startJob == QZCG_OK) {
        r.startPage = qzcgStartPage();
        const size_t stride = static_cast<size_t>(width) * channels;
        for (size_t at = 0; at < rows.size() && r.startPage == QZCG_OK && r.rows == QZCG_OK; at += stride)
            r.rows = qzcgRasterOut(&rows[at], static_cast<int>(stride), width);
        r.endPage = qzcgEndPage(r.startPage == QZCG_OK && r.rows == QZCG_OK ? 0 : 1);
        r.endJob = qzcgEndJob();
    }
    qzcgRelease();
    return r;
}

// The captured stream's one page decoded at the medium's depth and weave.
::testing::AssertionResult DecodePage(const qztest::ModelMedium& m, std::vector<JobItem>* items,
                                      jobstream::RasterExtent* e, std::vector<std::array<long, 4>>* dots)
{
    std::string error;
    jobstream::PassRasterReader reader;
    if (!jobstream::ParseJobStream(qztest::host::Stream(), items, &error, &reader))
        return ::testing::AssertionFailure() << error;
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(*items);
    if (spans.size() != 1) return ::testing::AssertionFailure() << spans.size() << " pages";
    // The direct band engine sends each band's rows one raster apart.
    const int32_t pitch = m.direct ? 1 : m.weave->pitch;
    *e = jobstream::MeasureRasterExtent(*items, spans[0], pitch);
    if (e->Empty()) return ::testing::AssertionFailure() << "no raster";
    jobstream::RasterStream s({.bits = static_cast<uint32_t>(m.bits), .pitch = pitch, .startLine = -e->firstLine,
                            .leftOffset = e->firstDot, .dots = e->endDot - e->firstDot, .lines = e->endLine - e->firstLine,
                            .headOffsets = {}, .codes = {},
                            .layers = m.direct ? qztest::ModelRowLayers({}) : qztest::ModelRowLayers(*m.weave)});
    if (!s.Decode(jobstream::PassOutput(qztest::host::Stream(), *items))) return ::testing::AssertionFailure() << s.Error();
    *dots = qztest::DotsBySize(s, *e);
    return ::testing::AssertionSuccess();
}

TEST(WholeJobMedia, EveryMediumPrintsAtItsResolutionAndDepth)
{
    const std::string model =
        qztest::WriteModelResourceFile("media.rsc", {.passResource = true, .exactLut = true, .inkOnWhite = false});
    // Eight-pixel patches of the eight grid nodes right of a white margin;
    // at 300 dpi in, 2400 x 1200 out, each pixel is 8 x 4 dots.
    const qztest::RgbPage img = qztest::ExactPatches(8, 4, 16);
    ASSERT_GE(ww_PageSizeChoiceCount, ww_MediaTypeChoiceCount);
    std::set<uint16_t> weaves;
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i) {
        const char* media = ww_MediaTypeChoices[i].keyword;
        const char* pageSize = ww_PageSizeChoices[i].keyword;
        const char* highSpeed = i % 2 == 0 ? "On" : "Off";
        SCOPED_TRACE(std::string(media) + " on " + pageSize + ", HighSpeed=" + highSpeed);
        qztest::ModelMedium m;
        ASSERT_TRUE(qztest::ModelMediumOf(media, highSpeed, &m));
        weaves.insert(m.weave->modeId);
        const JobCodes r = PrintPage(model,
                                     {{"MediaType", media}, {"PageSize", pageSize}, {"Color", "Color"},
                                      {"HighSpeed", highSpeed}, {"Mode", "Q-Std"}},
                                     img.rgb, img.width, 3);
        ASSERT_TRUE(AllOk(r));
        std::vector<JobItem> items;
        jobstream::RasterExtent e;
        std::vector<std::array<long, 4>> dots;
        ASSERT_TRUE(DecodePage(m, &items, &e, &dots));
        ASSERT_EQ(dots.size(), qztest::kModelInks.size());
        // Each pixel of the source becomes (print / source resolution) dots
        // across and down, all of them at full tone: the largest dot the
        // depth has, nothing else.
        const long perPixel = static_cast<long>(m.prtResX / m.srcResX) * (m.prtResY / m.srcResY);
        for (size_t k = 0; k < dots.size(); ++k) {
            const uint8_t code = qztest::kModelInks[k];
            long pixels = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    pixels += qztest::ExactLutInks(code, &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3]);
            std::array<long, 4> want = {0, 0, 0, 0};
            want[m.bits == 1 ? 1 : 3] = pixels * perPixel;
            EXPECT_EQ(dots[k][1], want[1]) << "ink " << int(code);
            EXPECT_EQ(dots[k][2], want[2]) << "ink " << int(code);
            EXPECT_EQ(dots[k][3], want[3]) << "ink " << int(code);
        }
        std::vector<std::array<long, 3>> thousands;
        qztest::AddThousands(dots, &thousands);
        qztest::ExpectStreamDotCounts(items, thousands);
    }
    // Every weave of the model carried a medium.
    EXPECT_EQ(weaves.size(), qztest::kModelWeaves.size() + qztest::kModelOneBitWeaves.size());
}

// A black-only job (Color=Black, gray rows) on every medium: the layered
// weave's media print it on the one- or four-pass weave, every other medium
// on its own. A gray ramp prints in black alone, and the job's dot counts
// agree with the decoded dots.
TEST(WholeJobMedia, EveryMediumPrintsABlackOnlyJob)
{
    const std::string model = qztest::WriteModelResourceFile("media-gray.rsc", {});
    constexpr int kWidth = 64, kHeight = 8;
    std::vector<uint8_t> ramp;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ramp.push_back(static_cast<uint8_t>(x * 4));
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i) {
        const char* media = ww_MediaTypeChoices[i].keyword;
        const char* highSpeed = i % 2 == 0 ? "Off" : "On";
        SCOPED_TRACE(std::string(media) + ", HighSpeed=" + highSpeed);
        qztest::ModelMedium m;
        ASSERT_TRUE(qztest::ModelMediumOf(media, highSpeed, &m, true));
        EXPECT_FALSE(m.weave->layered);
        const JobCodes r = PrintPage(model, {{"MediaType", media}, {"PageSize", "A4_ASF"}, {"Color", "Black"},
                                             {"HighSpeed", highSpeed}},
                                     ramp, kWidth, 1);
        ASSERT_TRUE(AllOk(r));
        std::vector<JobItem> items;
        jobstream::RasterExtent e;
        std::vector<std::array<long, 4>> dots;
        ASSERT_TRUE(DecodePage(m, &items, &e, &dots));
        std::vector<std::array<long, 4>> black;
        for (size_t k = 0; k < dots.size(); ++k) {
            EXPECT_EQ(dots[k][1] + dots[k][2] + dots[k][3] > 0, qztest::kModelInks[k] == 0) << int(qztest::kModelInks[k]);
            if (qztest::kModelInks[k] == 0) black.push_back(dots[k]);
        }
        // The job counts its one plane, or all eight where the medium prints
        // black through the colour format (the film and tracing media).
        std::vector<std::array<uint32_t, 3>> planes;
        ASSERT_TRUE(jobstream::StreamDotCounts(items, &planes));
        std::vector<std::array<long, 3>> thousands;
        qztest::AddThousands(planes.size() == 1 ? black : dots, &thousands);
        qztest::ExpectStreamDotCounts(items, thousands);
    }
}

// A resource file without the halftone print mode of a medium: the library
// finds the print mode when it makes the page's halftone engine, at the
// first page start, so the job starts and its first page fails with
// QZCG_ERR_FAILURE; a medium the file has prints from the same file.
TEST(WholeJobMedia, MediumWithoutPrintModeFailsAtTheFirstPageStart)
{
    const std::string model = qztest::WriteModelResourceFile(
        "media-600.rsc", {.passResource = true, .exactLut = true, .everyMedium = false});
    const qztest::RgbPage img = qztest::ExactPatches(8, 4, 16);
    const qztest::JobOptions options = {{"PageSize", "A4_ASF"}, {"Color", "Color"}};
    qztest::JobOptions lacking = options, plain = options;
    lacking.emplace_back("MediaType", "PP_CAD_Max");  // 1200 x 1200
    plain.emplace_back("MediaType", "PP_CAD_Speed");  // 600 x 600
    const JobCodes r = PrintPage(model, lacking, img.rgb, img.width, 3);
    EXPECT_EQ(r.startJob, QZCG_OK);
    EXPECT_EQ(r.startPage, QZCG_ERR_FAILURE);
    EXPECT_EQ(r.endPage, QZCG_ERR_FAILURE);
    EXPECT_TRUE(AllOk(PrintPage(model, plain, img.rgb, img.width, 3)));
}

}  // namespace
