// Whole CMYK jobs: CMYK rows on the raster route through the demo host's
// job-interface road (`src_format` 4, 132 with 16-bit samples) on the
// exact four-input LUT of the generated model file. The sixteen CMYK
// corners as patches must decode dot for dot on every ink, where the LUT
// gives the ink and nowhere else, each dot printed once, in both modes and
// both halftones, at 600 dpi and from 300 x 300 and 300 x 600 dpi sources
// (every source pixel two dots across, and two lines down at 300 x 300);
// the job's own dot counts are the decoded dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CmykRasterJob.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using Bytes = std::vector<uint8_t>;

int Append(void* context, const void* buffer, unsigned int length)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    return static_cast<int>(length);
}

const std::string& ExactModel()
{
    static const std::string path = qztest::WriteModelResourceFile("cmyk-exact.rsc", {.exactLut = true});
    return path;
}

// Corner n: C, M, Y, K full where bits 0, 1, 2, 3 of n are set.
std::array<uint8_t, 4> Corner(int n)
{
    return {static_cast<uint8_t>(n & 1 ? 255 : 0), static_cast<uint8_t>(n & 2 ? 255 : 0),
            static_cast<uint8_t>(n & 4 ? 255 : 0), static_cast<uint8_t>(n & 8 ? 255 : 0)};
}

// The sixteen corners as patches below a paper (all 0) margin and right of
// one, in two rows of opposite order, as 8-bit pixels. The top margin ends
// inside the first band the job hands over, where hybrid error diffusion
// ends the page's upper skip.
struct Patches {
    static constexpr int kPatch = 16, kMargin = 12, kTop = 7, kWidth = kMargin + 16 * kPatch, kHeight = 167;
    std::vector<std::array<uint8_t, 4>> px = std::vector<std::array<uint8_t, 4>>(size_t{kWidth} * kHeight);
    Patches()
    {
        for (int y = kTop; y < kHeight; ++y)
            for (int x = kMargin; x < kWidth; ++x) {
                const int k = (x - kMargin) / kPatch;
                px[static_cast<size_t>(y) * kWidth + x] = Corner(y - kTop < (kHeight - kTop) / 2 ? k : 15 - k);
            }
    }
    const uint8_t* At(int x, int y) const { return px[static_cast<size_t>(y) * kWidth + x].data(); }
    demo::CmykImage Image(bool deep) const
    {
        demo::CmykImage img;
        img.width = kWidth;
        img.height = kHeight;
        img.deep = deep;
        for (const auto& p : px)
            for (uint8_t v : p) {
                if (!deep) {
                    img.bytes.push_back(v);
                    continue;
                }
                const uint16_t s = static_cast<uint16_t>(v * 257);
                const auto* b = reinterpret_cast<const uint8_t*>(&s);  // host byte order
                img.bytes.insert(img.bytes.end(), b, b + 2);
            }
        return img;
    }
};

struct ModeCase {
    const char* name;
    const qztest::ModelWeave* weave;
    bool hybrid;
};
const ModeCase kModes[] = {
    {"one pass, matrix dither", &qztest::kModelWeaves[0], false},
    {"four passes, matrix dither", &qztest::kModelWeaves[1], false},
    {"one pass, hybrid error diffusion", &qztest::kModelWeaves[0], true},
    {"four passes, hybrid error diffusion", &qztest::kModelWeaves[1], true},
};

// Source resolution and the dots each source pixel prints across and down
// at 600 x 600.
struct ResolutionCase {
    const char* name;
    int32_t x, y;
    int sx, sy;
};
const ResolutionCase kResolutions[] = {
    {"600 dpi", 600, 600, 1, 1},
    {"300 x 300 dpi", 300, 300, 2, 2},
    {"300 x 600 dpi", 300, 600, 2, 1},
};

// Room around the page on the decoded canvas (the four-pass mode's head
// starts above the page).
constexpr int kRoom = 64;

TEST(WholeJobCmyk, ExactCornersDecodeDotForDotInEveryModeHalftoneAndResolution)
{
    const Patches patches;
    // The page's origin on the canvas by mode and resolution: the hybrid
    // jobs' upper skip must put the page where matrix dither (no skip) does.
    std::map<std::pair<const void*, const void*>, std::pair<int, int>> origins;
    for (const bool deep : {false, true}) {
        const demo::CmykImage img = patches.Image(deep);
        for (const ResolutionCase& res : kResolutions)
            for (const ModeCase& mode : kModes) {
                SCOPED_TRACE(std::string(deep ? "16-bit, " : "8-bit, ") + res.name + ", " + mode.name);
                Bytes stream;
                const demo::JobStatus status = demo::PrintCmykRasterJob(
                    ExactModel().c_str(), {&img},
                    {.highSpeed = mode.weave->pitch == 1, .hybrid = mode.hybrid, .srcResX = res.x, .srcResY = res.y},
                    Append, &stream);
                ASSERT_TRUE(status.Ok()) << status.initJob << " " << status.initPage << " " << status.bandOut << " "
                                         << status.terminatePage << " " << status.destroyJob;
                std::vector<jobstream::JobItem> items;
                std::string error;
                jobstream::PassRasterReader reader;
                ASSERT_TRUE(jobstream::ParseJobStream(stream, &items, &error, &reader)) << error;
                const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
                ASSERT_EQ(spans.size(), 1u);
                const std::vector<jobstream::JobItem> page(items.begin() + static_cast<long>(spans[0].first),
                                                        items.begin() + static_cast<long>(spans[0].end));
                const int dots = Patches::kWidth * res.sx + kRoom, lines = Patches::kHeight * res.sy + 2 * kRoom;
                jobstream::RasterStream s({.bits = qztest::kRecordedBits, .pitch = mode.weave->pitch, .startLine = kRoom,
                                        .leftOffset = 0, .dots = dots, .lines = lines, .headOffsets = {}, .codes = {},
                                        .layers = {}});
                ASSERT_TRUE(s.Decode(jobstream::PassOutput(stream, page))) << s.Error();

                // The page's origin: black (K) starts below the top margin
                // (the top row's second half) and at the first patch (the
                // bottom row's first half).
                int top = lines, left = dots;
                for (int y = 0; y < lines; ++y)
                    for (int x = 0; x < dots; ++x)
                        if (s.Dot(0, y, x) != 0) top = std::min(top, y), left = std::min(left, x);
                const int ox = left - Patches::kMargin * res.sx, oy = top - Patches::kTop * res.sy;
                const auto [known, fresh] = origins.try_emplace({mode.weave, &res}, ox, oy);
                if (!fresh) {
                    EXPECT_EQ(known->second, std::make_pair(ox, oy)) << "origin";
                }
                for (uint8_t code : qztest::kModelInks) {
                    long wrong = 0, printed = 0, inked = 0;
                    for (int y = 0; y < lines; ++y)
                        for (int x = 0; x < dots; ++x) {
                            const int ix = x - ox, iy = y - oy;
                            const bool inside = ix >= 0 && iy >= 0 && ix < Patches::kWidth * res.sx &&
                                                iy < Patches::kHeight * res.sy;
                            const bool want =
                                inside && qztest::ExactCmykLutInks(code, patches.At(ix / res.sx, iy / res.sy));
                            const bool got = s.Dot(code, y, x) != 0;
                            inked += want;
                            printed += got;
                            wrong += want != got || (got && s.Hits(code, y, x) != 1);
                        }
                    EXPECT_EQ(wrong, 0) << "ink " << int(code) << ": " << printed << " dots printed, " << inked
                                        << " expected";
                    EXPECT_GT(inked, 0) << "ink " << int(code);
                }
                // Only large dots print; the job end sends a tenth of the
                // page's thousands.
                const jobstream::RasterExtent whole{0, lines, 0, dots};
                const std::vector<std::array<long, 4>> bySize = qztest::DotsBySize(s, whole);
                for (const auto& d : bySize) EXPECT_EQ(d[1] + d[2], 0);
                std::vector<std::array<long, 3>> thousands;
                qztest::AddThousands(bySize, &thousands);
                qztest::ExpectStreamDotCounts(items, thousands);
            }
    }
}

}  // namespace
