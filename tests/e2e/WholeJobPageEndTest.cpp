// The end of a page whose first inked line is not its first line. The band
// front end skips the white lines at the top with one feed, and the pass
// engine is given the page from there on, with the length that remains;
// its raster ring still holds lines of one ring height further up where the
// shortened page ends. Every weave of the model and the direct band engine
// must print such a page the same, cell for cell: the exact LUT's patches
// where the image has them, each dot once, nothing at or past the page
// length, and white where the image ends inside the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using jobstream::JobItem;
using Options = std::vector<std::pair<const char*, const char*>>;

// A page of 4 x 5 inches: 1500 lines of 1/300 inch less 70 for the
// margins, at 600 dpi.
constexpr const char* kPageSize = "custom.4x5in";
constexpr int kPageLines = (1500 - 70) * 2;
// Room on the decoded canvas above the page (the four-pass head starts
// above it), below it (where stale rasters would land) and to its right.
constexpr int kRoom = 128;

// The exact LUT's patches below `white` white rows, `height` rows in all.
qztest::RgbPage PatchesBelowWhite(int white, int height)
{
    const qztest::RgbPage p = qztest::ExactPatches(5, 7, height - white);
    qztest::RgbPage out{p.width, height, std::vector<uint8_t>(static_cast<size_t>(p.width) * height * 3, 255)};
    std::copy(p.rgb.begin(), p.rgb.end(), out.rgb.begin() + static_cast<long>(p.width) * white * 3);
    return out;
}

const uint8_t* Pixel(const qztest::RgbPage& img, int x, int y)
{
    return &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
}

// One job of the pages on the model file; the stream as the printer gets it.
std::vector<uint8_t> PrintJob(const std::string& model, const Options& options, const std::vector<qztest::RgbPage>& pages)
{
    std::vector<uint8_t>& stream = qztest::host::Stream();
    stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker,             &marker,            &marker};
    EXPECT_EQ(qzcgInitialize("pageend", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("PageSize", kPageSize), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("Color", "Color"), QZCG_OK);
    for (const auto& [key, value] : options) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "pageend"), QZCG_OK);
    for (const qztest::RgbPage& img : pages) {
        EXPECT_EQ(qzcgStartPage(), QZCG_OK);
        for (int y = 0; y < img.height; ++y)
            EXPECT_EQ(qzcgRasterOut(Pixel(img, 0, y), img.width * 3, img.width), QZCG_OK);
        EXPECT_EQ(qzcgEndPage(0), QZCG_OK);
    }
    EXPECT_EQ(qzcgEndJob(), QZCG_OK);
    EXPECT_EQ(qzcgRelease(), QZCG_OK);
    return stream;
}

struct Weave {
    std::string name;
    Options options;
    int pitch;
    const qztest::ModelWeave* model;  // null for the direct band engine
};

std::vector<Weave> Weaves()
{
    std::vector<Weave> weaves;
    for (const qztest::ModelWeave& m : qztest::kModelWeaves)
        weaves.push_back({m.name, {{"MediaType", m.mediaType}, {"HighSpeed", m.highSpeed}}, m.pitch, &m});
    weaves.push_back(
        {"direct band engine", {{"MediaType", qztest::kModelDirectMediaType}, {"HighSpeed", "On"}}, 1, nullptr});
    return weaves;
}

// The decoded page against the image: page line y is canvas line kRoom + y
// (the skip's feed included), and the image's column x lies `left` dots
// right, where its first black pixel's column prints. Every ink's dot must
// be on exactly where the exact LUT inks the image inside the page, printed
// once, and off everywhere else.
void ExpectPage(const jobstream::RasterStream& s, const qztest::RgbPage& img, int dots, int lines)
{
    int left = dots, firstX = img.width;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < dots; ++x)
            if (s.Dot(0, y, x) != 0) left = std::min(left, x);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (qztest::ExactLutInks(0, Pixel(img, x, y))) firstX = std::min(firstX, x);
    left -= firstX;
    for (const uint8_t code : qztest::kModelInks) {
        long wrong = 0, pastEnd = 0, printed = 0, inked = 0;
        int firstWrong = -1;
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < dots; ++x) {
                const int iy = y - kRoom, ix = x - left;
                const bool inside = iy >= 0 && iy < std::min(img.height, kPageLines) && ix >= 0 && ix < img.width;
                const bool want = inside && qztest::ExactLutInks(code, Pixel(img, ix, iy));
                const bool got = s.Dot(code, y, x) != 0;
                inked += want;
                printed += got;
                pastEnd += got && iy >= kPageLines;
                if (want != got || (got && s.Hits(code, y, x) != 1)) {
                    if (firstWrong < 0) firstWrong = iy;
                    ++wrong;
                }
            }
        EXPECT_EQ(pastEnd, 0) << "ink " << int(code) << ": dots at or past the page length";
        EXPECT_EQ(wrong, 0) << "ink " << int(code) << ": " << printed << " dots printed, " << inked
                            << " expected; first wrong on page line " << firstWrong;
        EXPECT_GT(inked, 0) << "ink " << int(code);
    }
}

TEST(WholeJobPageEnd, EveryWeavePrintsNothingPastThePageLength)
{
    const std::string model =
        qztest::WriteModelResourceFile("pageend.rsc", {.passResource = true, .exactLut = true, .inkOnWhite = false});
    // Three pages of one job: 47 white lines above patches that run past
    // the page's end (the engine is given 2860 - 46 = 2814 rasters, a
    // multiple of no head, band or pass height); a page without white lines
    // that fills the page (the next page's length is the whole page again);
    // 133 white lines above patches that end inside the page (the lines the
    // host never sent print white).
    const std::vector<qztest::RgbPage> pages = {PatchesBelowWhite(47, 3000), PatchesBelowWhite(0, kPageLines + 40),
                                                PatchesBelowWhite(133, 2101)};
    for (const Weave& w : Weaves()) {
        // Hybrid error diffusion ends the upper skip on its own path; once
        // is enough for it.
        for (const char* mode : {"Q-Std", "CAD"}) {
            if (mode != std::string("Q-Std") && w.model != &qztest::kModelWeaves[0]) continue;
            SCOPED_TRACE(w.name + ", " + mode);
            Options options = w.options;
            options.emplace_back("Mode", mode);
            const std::vector<uint8_t> stream = PrintJob(model, options, pages);
            ASSERT_FALSE(stream.empty());
            std::vector<JobItem> items;
            std::string error;
            jobstream::PassRasterReader reader;
            ASSERT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
            const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
            ASSERT_EQ(spans.size(), pages.size());
            for (size_t p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(testing::Message() << "page " << p + 1);
                const std::vector<JobItem> pageItems(items.begin() + static_cast<long>(spans[p].first),
                                                     items.begin() + static_cast<long>(spans[p].end));
                const int dots = pages[p].width + kRoom, lines = kPageLines + 2 * kRoom;
                jobstream::RasterGeometry g{.bits = qztest::kRecordedBits, .pitch = w.pitch, .startLine = kRoom,
                                         .leftOffset = 0, .dots = dots, .lines = lines, .headOffsets = {},
                                         .codes = {}, .layers = {}};
                if (w.model != nullptr) g.layers = qztest::ModelRowLayers(*w.model);
                jobstream::RasterStream s(g);
                ASSERT_TRUE(s.Decode(jobstream::PassOutput(stream, pageItems))) << s.Error();
                ExpectPage(s, pages[p], dots, lines);
            }
        }
    }
}

}  // namespace
