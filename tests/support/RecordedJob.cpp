/*
 * Runs whole print jobs through the host interface with the recording output module swapped into
 * the job makers, and returns the pages the recorder captured. PrintRecorded empties the host
 * stream and the captured pages before it starts, and after releasing the library it puts the
 * previous makers back. The dot helpers work on decoded pages: DotsBySize counts each ink's dots
 * by value, AddThousands folds one page's counts into running sums, and ExpectStreamDotCounts
 * compares those sums with the counts parsed from the stream. The last two functions build the RGB
 * test images.
 */
#include "support/RecordedJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "job/JobMakers.h"
#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"

namespace qztest {

std::vector<CapturedPage> PrintRecorded(const std::string& model, const JobOptions& options,
                                        const std::vector<RgbPage>& pages, const char* jobName,
                                        const std::vector<qzcgMissingNozzle>& missing,
                                        std::vector<unsigned>* unprinted)
{
    // Both sinks are process-wide, so anything left from an earlier job would otherwise show up in
    // this job's stream and pages.
    host::Stream().clear();
    CapturedPages().clear();
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.OutputModule = &RecordingOutputModule;
    // The makers in force are kept so that they can be restored once the library has been
    // released.
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    static int marker = 0;
    // The static marker gives the last four callback slots addresses that are not null and stay
    // valid for the whole job.
    const qzcgCallbacks callbacks{nullptr, host::Alloc, host::Free, host::FixedTime, &marker, &marker, &marker, &marker};
    EXPECT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    // The defaults are set first and the caller's options after them, so a caller's value for the
    // same key is set later.
    JobOptions all = {{"MediaType", "PP_CAD_Speed"}, {"PageSize", "A4_ASF"}, {"Color", "Color"}};
    all.insert(all.end(), options.begin(), options.end());
    for (const auto& [key, value] : all) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    if (!missing.empty()) {
        EXPECT_EQ(qzcgSetMissingNozzles(missing.data(), static_cast<int>(missing.size())), QZCG_OK);
    }
    // If the job does not start, no page calls are made, but the library is still released and the
    // makers are still restored.
    if (qzcgStartJob(host::Capture, jobName) == QZCG_OK) {
        for (const RgbPage& page : pages) {
            // A failure still ends the job and puts the makers back.
            int rc = qzcgStartPage();
            EXPECT_EQ(rc, QZCG_OK);
            if (rc != QZCG_OK) break;
            // The rc test in the condition stops feeding rows after the first failure. Row y
            // begins y*width*3 bytes in; for example, with width 300, row 2 begins at byte 1800.
            for (int y = 0; y < page.height && rc == QZCG_OK; ++y)
                rc = qzcgRasterOut(&page.rgb[static_cast<size_t>(y) * page.width * 3], page.width * 3, page.width);
            EXPECT_EQ(rc, QZCG_OK);
            // Passes 0 when every row went through and 1 otherwise, so the page is closed even
            // after a raster failure.
            EXPECT_EQ(qzcgEndPage(rc == QZCG_OK ? 0 : 1), QZCG_OK);
            // The count is read after qzcgEndPage, which gives one entry per page in page order.
            if (unprinted != nullptr) {
                unsigned count = 0;
                EXPECT_EQ(qzcgGetUnprintedRasters(&count), QZCG_OK);
                unprinted->push_back(count);
            }
        }
        EXPECT_EQ(qzcgEndJob(), QZCG_OK);
    } else {
        ADD_FAILURE() << "the job did not start";
    }
    qzcgRelease();
    SetJobMakersForTest(previous);
    // The pages are moved out and the source is cleared, because a moved-from vector is only valid
    // with unspecified contents; the next call then starts empty.
    std::vector<CapturedPage> recorded = std::move(CapturedPages());
    CapturedPages().clear();
    return recorded;
}

std::vector<std::array<long, 4>> DotsBySize(const jobstream::RasterStream& s, const jobstream::RasterExtent& e)
{
    // One set of four counters per ink, in kModelInks order and zero-initialised, indexed by the
    // dot value 0 to 3 at each position of the extent.
    std::vector<std::array<long, 4>> dots(kModelInks.size());
    for (size_t i = 0; i < kModelInks.size(); ++i)
        for (int y = 0; y < e.endLine - e.firstLine; ++y)
            for (int x = 0; x < e.endDot - e.firstDot; ++x) ++dots[i][s.Dot(kModelInks[i], y, x)];
    return dots;
}

void AddThousands(const std::vector<std::array<long, 4>>& page, std::vector<std::array<long, 3>>* sums)
{
    // resize keeps the existing sums and only adds zeroed rows, so calling this once per page
    // accumulates. Value 0 means no dot and is skipped; for example, 1499 rounds to 1 thousand and
    // 1500 to 2.
    sums->resize(page.size());
    for (size_t i = 0; i < page.size(); ++i)
        for (int size = 1; size <= 3; ++size) (*sums)[i][size - 1] += (page[i][size] + 500) / 1000;
}

void ExpectStreamDotCounts(const std::vector<jobstream::JobItem>& items, const std::vector<std::array<long, 3>>& sums)
{
    std::vector<std::array<uint32_t, 3>> counted;
    // ASSERT returns from this function, so nothing is compared when the parse failed or the ink
    // counts differ.
    ASSERT_TRUE(jobstream::StreamDotCounts(items, &counted));
    ASSERT_EQ(counted.size(), sums.size());
    for (size_t i = 0; i < counted.size(); ++i) {
        std::array<uint32_t, 3> want{};
        // Integer division truncates: a sum of 25 expects 2.
        for (int size = 0; size < 3; ++size) want[size] = static_cast<uint32_t>(sums[i][size] / 10);
        EXPECT_EQ(counted[i], want) << "ink " << int(kModelInks[i]);
    }
}

std::vector<uint8_t> GradientRows(int width, int height)
{
    // The image starts all white, and the loops skip the top 6 rows and the left 16 columns. The
    // blue channel wraps modulo 256, which makes the stripes: at y=6, x=24 gives 252 and x=25
    // gives 259, which becomes 3.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 255);
    for (int y = 6; y < height; ++y)
        for (int x = 16; x < width; ++x) {
            uint8_t* px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            px[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            px[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            px[2] = static_cast<uint8_t>((x + 2 * y) * 7);
        }
    return rgb;
}

RgbPage ExactPatches(int patch, int margin, int height)
{
    // The eight grid nodes of the exact LUT as colours.
    static constexpr std::array<std::array<uint8_t, 3>, 8> kNodes = {
        {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}}};
    RgbPage img;
    // The left margin stays white from the assign below.
    img.width = margin + 8 * patch;
    img.height = height;
    img.rgb.assign(static_cast<size_t>(img.width) * height * 3, 255);
    for (int y = 0; y < height; ++y)
        for (int x = margin; x < img.width; ++x) {
            // k is the patch index 0 to 7. The top half uses the nodes in order and the bottom
            // half reverses them: with patch 10 and margin 4, x=25 gives k=2, so the top row shows
            // {0,255,0} and the bottom row shows node 5, {255,0,255}.
            const int k = (x - margin) / patch;
            const auto& node = kNodes[y < height / 2 ? k : 7 - k];
            std::copy(node.begin(), node.end(),
                      img.rgb.begin() + static_cast<long>((static_cast<size_t>(y) * img.width + x) * 3));
        }
    return img;
}

}  // namespace qztest
