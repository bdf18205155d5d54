// A black-only job (Color=Black) through the host interface: the host sends
// gray rows, one byte a pixel; the job prints one plane, black, through the
// engine's mono LUT (ink rising linearly as the gray falls) and the matrix.
// The stream is decoded and held against the gray page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct GrayPage {
    int width = 0, height = 0;
    Bytes gray;
    uint8_t At(int x, int y) const { return gray[static_cast<size_t>(y) * width + x]; }
};

// Blocks of black (0) and white (255) in a checkerboard of 16-pixel
// squares, then a ramp from black to white below them.
GrayPage Page()
{
    GrayPage p{192, 96, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.gray.push_back(y < 64 ? (((x / 16) + (y / 16)) % 2 ? 255 : 0) : static_cast<uint8_t>(x * 255 / (p.width - 1)));
    return p;
}

Bytes PrintGray(const std::vector<GrayPage>& pages, const char* highSpeed)
{
    Bytes& stream = qztest::host::Stream();
    stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr,  qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker,             &marker,            &marker};
    const std::string model = qztest::WriteModelResourceFile("gray-model.rsc", {});
    EXPECT_EQ(qzcgInitialize("gray", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    for (const auto& [key, value] : {std::pair{"MediaType", "PP_CAD_Speed"}, {"PageSize", "A4_ASF"},
                                     {"Color", "Black"}, {"HighSpeed", highSpeed}})
        EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "gray"), QZCG_OK);
    for (const GrayPage& p : pages) {
        EXPECT_EQ(qzcgStartPage(), QZCG_OK);
        for (int y = 0; y < p.height; ++y) EXPECT_EQ(qzcgRasterOut(&p.gray[static_cast<size_t>(y) * p.width], p.width, p.width), QZCG_OK);
        EXPECT_EQ(qzcgEndPage(0), QZCG_OK);
    }
    EXPECT_EQ(qzcgEndJob(), QZCG_OK);
    EXPECT_EQ(qzcgRelease(), QZCG_OK);
    return stream;
}

TEST(WholeJobGray, BlackOnlyJobPrintsTheGrayPageInBlack)
{
    const GrayPage page = Page();
    for (const auto& [highSpeed, pitch] : {std::pair{"On", 1}, {"Off", 2}}) {
        SCOPED_TRACE(highSpeed);
        const Bytes stream = PrintGray({page, page}, highSpeed);
        std::vector<jobstream::JobItem> items;
        std::string error;
        jobstream::PassRasterReader reader;
        ASSERT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
        const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
        ASSERT_EQ(spans.size(), 2u);
        long thousands = 0;
        for (const jobstream::PageSpan& span : spans) {
            const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, span, pitch);
            ASSERT_FALSE(e.Empty());
            const std::vector<jobstream::JobItem> pageItems(items.begin() + static_cast<long>(span.first),
                                                         items.begin() + static_cast<long>(span.end));
            jobstream::RasterStream s({.bits = 2, .pitch = pitch, .startLine = -e.firstLine, .leftOffset = e.firstDot,
                                    .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                                    .headOffsets = {}, .codes = {}, .layers = {}});
            ASSERT_TRUE(s.Decode(jobstream::PassOutput(stream, pageItems))) << s.Error();
            // One plane: black.
            ASSERT_EQ(s.Codes(), std::vector<uint8_t>{0});
            // The page's pixel (0, 0), black, is the first dot printed.
            const int width = e.endDot - e.firstDot, lines = e.endLine - e.firstLine;
            int top = lines, left = width;
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < width; ++x)
                    if (s.Dot(0, y, x) != 0) top = std::min(top, y), left = std::min(left, x);
            long wrong = 0, dots = 0, twice = 0;
            std::array<long, 2> rampHalves{};
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t d = s.Dot(0, y, x);
                    const int px = x - left, py = y - top;
                    dots += d != 0;
                    twice += s.Hits(0, y, x) > 1;
                    if (py < 0 || py >= page.height || (py < 64 && (px < 0 || px >= page.width)))
                        wrong += d != 0;
                    else if (py < 64)
                        wrong += (d != 0) != (page.At(px, py) == 0);
                    else if (px >= 0 && px < page.width)
                        rampHalves[px < page.width / 2] += d != 0;
                }
            // Black and white blocks exactly, nothing above, below or beside
            // them; the ramp darker on its black side.
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(twice, 0);
            EXPECT_GT(rampHalves[1], 2 * rampHalves[0]) << rampHalves[1] << " " << rampHalves[0];
            thousands += (dots + 500) / 1000;
        }
        // The job's own count: one plane, large dots, a tenth of the pages' thousands.
        std::vector<std::array<uint32_t, 3>> counted;
        ASSERT_TRUE(jobstream::StreamDotCounts(items, &counted));
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0], (std::array<uint32_t, 3>{0, 0, static_cast<uint32_t>(thousands / 10)}));
    }
}

}  // namespace
