// Whole CMYK jobs through the job interface with the engine set up as an
// engine host sets it up for under-white conversion (tests/support's
// configured binder: four-input instances with an intent plane, value 258),
// on the exact coat-ink model: its LUT gives the coat (ink 10, the clear
// position) at every node, paper included. With the switch on the coat
// must print under every pixel that is not paper and nowhere on paper (all
// four components 0), a pixel with only a trace of black counting as ink;
// with it off the coat covers the whole image. The other inks print alike
// both ways, dot for dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CmykRasterJob.h"
#include "job/JobMakers.h"
#include "jfk_engine.h"
#include "support/ConfiguredEngine.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Cmyk = std::array<uint8_t, 4>;

int Append(void* context, const void* buffer, unsigned int length)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    return static_cast<int>(length);
}

// Columns of the page below a paper top margin: paper, full black, a trace
// of black (K = 1: the coat, hardly any black), paper, full cyan. The
// margin's first line ends in a cyan pixel, so that both jobs end their
// upper skip (and restart the dither there) on the first line.
struct CoatPage {
    static constexpr int kWidth = 96, kHeight = 40, kTop = 8;
    static Cmyk At(int x, int y)
    {
        if (y == 0 && x == kWidth - 1) return {255, 0, 0, 0};
        if (y < kTop || x < 16 || (x >= 64 && x < 80)) return {0, 0, 0, 0};
        if (x < 48) return {0, 0, 0, 255};
        if (x < 64) return {0, 0, 0, 1};
        return {255, 0, 0, 0};
    }
    static bool Paper(int x, int y) { return At(x, y) == Cmyk{0, 0, 0, 0}; }
    static demo::CmykImage Image()
    {
        demo::CmykImage img;
        img.width = kWidth;
        img.height = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Cmyk p = At(x, y);
                img.bytes.insert(img.bytes.end(), p.begin(), p.end());
            }
        return img;
    }
};

// Room around the page on the decoded canvas.
constexpr int kRoom = 64;
constexpr int kDots = CoatPage::kWidth + 2 * kRoom, kLines = CoatPage::kHeight + 2 * kRoom;

// Prints the page in the one-pass mode with matrix dither, the four-input
// instances set up with the under-white switch at `on`, and decodes it.
jobstream::RasterStream PrintCoatPage(bool on)
{
    static const std::string model =
        qztest::WriteModelResourceFile("under-white.rsc", {.exactLut = true, .coatInk = true});
    qztest::EngineSetup setup;
    setup.colourType = 4;
    setup.values = {{JFK_VALUE_UNDER_WHITE, {on ? 1u : 0u}}};
    qztest::SetEngineSetup(setup);
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.EngineBinder = &qztest::ConfiguredEngineBinder;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    const demo::CmykImage img = CoatPage::Image();
    Bytes stream;
    const demo::JobStatus status =
        demo::PrintCmykRasterJob(model.c_str(), {&img}, {.highSpeed = true, .hybrid = false}, Append, &stream);
    SetJobMakersForTest(previous);
    qztest::SetEngineSetup({});
    EXPECT_TRUE(status.Ok()) << status.initJob << " " << status.initPage << " " << status.bandOut << " "
                             << status.terminatePage << " " << status.destroyJob;
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
    jobstream::RasterStream s({.bits = 2, .pitch = 1, .startLine = kRoom, .leftOffset = 0, .dots = kDots, .lines = kLines,
                            .headOffsets = {}, .codes = {}, .layers = {}});
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
    EXPECT_EQ(spans.size(), 1u);
    if (spans.size() == 1) {
        const std::vector<jobstream::JobItem> page(items.begin() + static_cast<long>(spans[0].first),
                                                items.begin() + static_cast<long>(spans[0].end));
        EXPECT_TRUE(s.Decode(jobstream::PassOutput(stream, page))) << s.Error();
    }
    return s;
}

// The page's origin on the canvas: full black starts at (16, kTop).
std::array<int, 2> Origin(const jobstream::RasterStream& s)
{
    int top = kLines, left = kDots;
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < kDots; ++x)
            if (s.Dot(0, y, x) != 0) top = std::min(top, y), left = std::min(left, x);
    return {left - 16, top - CoatPage::kTop};
}

// Coat dots that differ from where the job must print them: over the
// whole image, or (`clears`) only where the image is not paper; none
// outside the image.
long WrongCoat(const jobstream::RasterStream& s, bool clears)
{
    const auto [ox, oy] = Origin(s);
    long wrong = 0;
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < kDots; ++x) {
            const int ix = x - ox, iy = y - oy;
            const bool inside = ix >= 0 && iy >= 0 && ix < CoatPage::kWidth && iy < CoatPage::kHeight;
            const bool want = inside && !(clears && CoatPage::Paper(ix, iy));
            wrong += want != (s.Dot(qztest::kCoatInk, y, x) != 0);
        }
    return wrong;
}

long CoatDots(const jobstream::RasterStream& s)
{
    long dots = 0;
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < kDots; ++x) dots += s.Dot(qztest::kCoatInk, y, x) != 0;
    return dots;
}

TEST(WholeJobUnderWhite, TheCoatIsClearedOnPaperOnly)
{
    const jobstream::RasterStream on = PrintCoatPage(true);
    ASSERT_FALSE(HasFailure());
    const jobstream::RasterStream off = PrintCoatPage(false);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(WrongCoat(off, false), 0) << CoatDots(off) << " coat dots";
    EXPECT_EQ(WrongCoat(on, true), 0) << CoatDots(on) << " coat dots";
    // Not paper: 64 of the 96 columns below the top margin, and the pixel
    // that ends the margin's first line.
    EXPECT_EQ(CoatDots(on), 64L * (CoatPage::kHeight - CoatPage::kTop) + 1);
    // Every other ink prints alike, dot for dot.
    ASSERT_EQ(Origin(on), Origin(off));
    long inked = 0, differ = 0;
    for (uint8_t code : qztest::kCoatModelInks)
        if (code != qztest::kCoatInk)
            for (int y = 0; y < kLines; ++y)
                for (int x = 0; x < kDots; ++x) {
                    inked += on.Dot(code, y, x) != 0;
                    differ += on.Dot(code, y, x) != off.Dot(code, y, x);
                }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inked, 0);
}

}  // namespace
