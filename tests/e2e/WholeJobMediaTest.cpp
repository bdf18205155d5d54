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
#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using qztest::JobItem;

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
        qztest::PrintRecorded(model,
                              {{"MediaType", media}, {"PageSize", pageSize}, {"HighSpeed", highSpeed}, {"Mode", "Q-Std"}},
                              {img}, "media");
        if (HasFailure()) return;
        std::vector<JobItem> items;
        std::string error;
        qztest::PassRasterReader reader;
        ASSERT_TRUE(qztest::ParseJobStream(qztest::host::Stream(), &items, &error, &reader)) << error;
        const std::vector<qztest::PageSpan> spans = qztest::PageSpans(items);
        ASSERT_EQ(spans.size(), 1u);
        // The direct band engine sends each band's rows one raster apart.
        const int32_t pitch = m.direct ? 1 : m.weave->pitch;
        const qztest::RasterExtent e = qztest::MeasureRasterExtent(items, spans[0], pitch);
        ASSERT_FALSE(e.Empty());
        qztest::RasterStream s({.bits = static_cast<uint32_t>(m.bits), .pitch = pitch, .startLine = -e.firstLine,
                                .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                                .headOffsets = {}, .codes = {},
                                .layers = m.direct ? qztest::ModelRowLayers({}) : qztest::ModelRowLayers(*m.weave)});
        ASSERT_TRUE(s.Decode(qztest::PassOutput(qztest::host::Stream(), items))) << s.Error();
        const std::vector<std::array<long, 4>> dots = qztest::DotsBySize(s, e);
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

// A resource file without the halftone print mode of a medium: the library
// finds the print mode when it makes the page's halftone engine, at the
// first page start, so the job starts and its first page fails with
// QZCG_ERR_FAILURE; a medium the file has prints from the same file.
TEST(WholeJobMedia, MediumWithoutPrintModeFailsAtTheFirstPageStart)
{
    const std::string model = qztest::WriteModelResourceFile(
        "media-600.rsc", {.passResource = true, .exactLut = true, .everyMedium = false});
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker, &marker, &marker};
    ASSERT_EQ(qzcgInitialize("media", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("MediaType", "PP_CAD_Max"), QZCG_OK);  // 1200 x 1200
    EXPECT_EQ(qzcgSetPrintOption("PageSize", "A4_ASF"), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("Color", "Color"), QZCG_OK);
    EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "media"), QZCG_OK);
    EXPECT_EQ(qzcgStartPage(), QZCG_ERR_FAILURE);
    EXPECT_EQ(qzcgEndPage(1), QZCG_ERR_FAILURE);
    qzcgEndJob();
    EXPECT_EQ(qzcgRelease(), QZCG_OK);
    // 600 x 600 from the same file.
    qztest::PrintRecorded(model, {{"MediaType", "PP_CAD_Speed"}}, {qztest::ExactPatches(8, 4, 16)}, "media");
}

}  // namespace
