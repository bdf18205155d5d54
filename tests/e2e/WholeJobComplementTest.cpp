// Whole jobs with missing nozzles: the four-pass weave of the model prints
// the same exact-LUT patches with and without a list of lost nozzles, and
// the two pages decoded from the stream are held against each other and
// against the weave's own schedule, and the count of rasters the host
// learns the page could not print against that schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/MleWalk.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using jobstream::JobItem;
using Bytes = std::vector<uint8_t>;

const qztest::ModelWeave& kFourPass = qztest::kModelWeaves[1];
// A short page keeps the schedule's walk small; the patches fill its top.
constexpr const char* kPageSize = "custom.4x5in";

struct Printed {
    std::vector<JobItem> items;
    Bytes stream;
    jobstream::RasterExtent extent;
    std::vector<unsigned> unprinted;  // per page, as the host learns it
};

Printed Print(const std::string& model, const char* mode, const qztest::RgbPage& page,
              const std::vector<qzcgMissingNozzle>& missing)
{
    Printed p;
    qztest::PrintRecorded(model,
                          {{"PageSize", kPageSize}, {"MediaType", kFourPass.mediaType},
                           {"HighSpeed", kFourPass.highSpeed}, {"Mode", mode}},
                          {page}, "complement", missing, &p.unprinted);
    p.stream = qztest::host::Stream();
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(p.stream, &p.items, &error, &reader)) << error;
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(p.items);
    EXPECT_EQ(spans.size(), 1u);
    if (!spans.empty()) p.extent = jobstream::MeasureRasterExtent(p.items, spans[0], kFourPass.pitch);
    return p;
}

// Both jobs decoded on one canvas frame: the extent of either.
jobstream::RasterStream Decode(const Printed& p, const jobstream::RasterExtent& e)
{
    jobstream::RasterStream s({.bits = qztest::kRecordedBits, .pitch = kFourPass.pitch, .startLine = -e.firstLine,
                            .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                            .headOffsets = {}, .codes = {}, .layers = {}});
    EXPECT_TRUE(s.Decode(jobstream::PassOutput(p.stream, p.items))) << s.Error();
    return s;
}

// The weave's schedule of a page: per ink code and page raster, the
// nozzles that print it.
using Coverage = std::map<std::pair<uint8_t, int64_t>, std::vector<int>>;

Coverage Schedule(uint32_t pageLines)
{
    mletest::Scheduler s(qztest::ModelPassResource({.passResource = true, .exactLut = true}), 0, 0,
                         {kFourPass.modeId, 3});
    const std::vector<uint8_t> codes(qztest::kModelInks.begin(), qztest::kModelInks.end());
    const mletest::PageWalk walk = mletest::WalkPage(s, pageLines, codes);
    EXPECT_EQ(walk.rc, 0u);
    Coverage cover;
    for (const mletest::PassRecord& pass : walk.passes)
        for (const mletest::PassPrint& print : pass.prints)
            cover[{codes[static_cast<size_t>(print.colour)], print.raster}].push_back(print.virtualNozzle);
    return cover;
}

struct Case {
    const char* name;
    std::vector<qzcgMissingNozzle> missing;
    bool lostOnlyRasters;  // some rasters are printed only by lost nozzles
    bool onePassRasters;   // some lost nozzle prints rasters no other pass prints
    bool sharedRasters;    // some rasters are shared by passes that all lost their nozzle
};

TEST(WholeJob, MissingNozzlesAreComplemented)
{
    const std::string model = qztest::WriteModelResourceFile("model.rsc", {.passResource = true, .exactLut = true});
    const qztest::RgbPage page = qztest::ExactPatches(8, 10, 300);
    // The page the engine plans: the custom size's printable length.
    const Coverage cover = Schedule((1500 - 70) * 2);
    const Case cases[] = {
        // Each of these shares its rasters with a nozzle that still prints.
        {"inks 1 and 5", {{0, 1, 3}, {0, 1, 60}, {0, 5, 44}, {0, 5, 45}}, false, true, false},
        // Nozzles 10 and 55 print the two passes of the same rasters.
        {"both passes of some rasters of ink 3", {{0, 3, 10}, {0, 3, 55}}, true, true, true},
        // Nozzle 89 prints rasters at the page's foot that no other pass
        // prints; the patches at the top keep every dot.
        {"a nozzle alone at the page's foot", {{0, 1, 89}}, false, true, false},
        // Nozzle 44 prints the other pass of nozzle 89's rasters down to
        // the foot, where 89 goes on alone.
        {"both passes down to the page's foot", {{0, 1, 44}, {0, 1, 89}}, true, true, true},
    };
    for (const char* mode : {"Q-Std", "CAD"}) {
        const Printed whole = Print(model, mode, page, {});
        ASSERT_FALSE(whole.extent.Empty());
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(mode) + ", " + k.name);
            const Printed lost = Print(model, mode, page, k.missing);
            // A job with missing nozzles sends the same commands around its
            // rasters; the canvas spans both.
            ASSERT_FALSE(lost.extent.Empty());
            const jobstream::RasterExtent e = {std::min(whole.extent.firstLine, lost.extent.firstLine),
                                            std::max(whole.extent.endLine, lost.extent.endLine),
                                            std::min(whole.extent.firstDot, lost.extent.firstDot),
                                            std::max(whole.extent.endDot, lost.extent.endDot)};
            const jobstream::RasterStream a = Decode(whole, e);
            const jobstream::RasterStream b = Decode(lost, e);
            const int lines = e.endLine - e.firstLine, dots = e.endDot - e.firstDot;

            std::set<std::pair<uint8_t, int>> missing;
            for (const qzcgMissingNozzle& n : k.missing)
                missing.insert({static_cast<uint8_t>(n.inkCode), n.nozzle});
            // The lost nozzles print on the whole page, and nothing with the list.
            std::map<std::pair<uint8_t, int>, long> before, after;
            for (const auto& row : a.HeaderRows())
                if (missing.count({row.code, static_cast<int>(row.row)})) before[{row.code, static_cast<int>(row.row)}] += row.dots;
            for (const auto& row : b.HeaderRows())
                if (missing.count({row.code, static_cast<int>(row.row)})) after[{row.code, static_cast<int>(row.row)}] += row.dots;
            for (const auto& nozzle : missing) {
                EXPECT_GT(before[nozzle], 0) << "ink " << int(nozzle.first) << " nozzle " << nozzle.second;
                EXPECT_EQ(after[nozzle], 0) << "ink " << int(nozzle.first) << " nozzle " << nozzle.second;
            }

            // Page raster 0 is the topmost line with a dot: the patches'
            // first row is inked. Every row the whole job printed lies where
            // the schedule has its nozzle.
            int top = lines;
            for (uint8_t code : qztest::kModelInks)
                for (int y = 0; y < top; ++y)
                    for (int x = 0; x < dots && y < top; ++x)
                        if (a.Dot(code, y, x) != 0) top = y;
            ASSERT_LT(top, lines);
            long misplaced = 0;
            for (const auto& row : a.HeaderRows()) {
                if (row.dots == 0) continue;
                const auto it = cover.find({row.code, row.position + static_cast<int64_t>(row.row) * kFourPass.pitch - top});
                misplaced += it == cover.end() || std::find(it->second.begin(), it->second.end(), static_cast<int>(row.row)) ==
                                                      it->second.end();
            }
            EXPECT_EQ(misplaced, 0);

            // Dot for dot the same page, each dot once, except on the
            // rasters the schedule gives only to lost nozzles: blank there.
            long wrong = 0, lostOnly = 0, lostDots = 0;
            for (uint8_t code : qztest::kModelInks)
                for (int y = 0; y < lines; ++y) {
                    const auto it = cover.find({code, y - top});
                    bool onlyLost = it != cover.end();
                    for (size_t n = 0; it != cover.end() && n < it->second.size(); ++n)
                        onlyLost = onlyLost && missing.count({code, it->second[n]}) != 0;
                    for (int x = 0; x < dots; ++x) {
                        const uint8_t want = a.Dot(code, y, x);
                        const bool ok = onlyLost ? b.Hits(code, y, x) == 0
                                                 : b.Dot(code, y, x) == want && b.Hits(code, y, x) == (want != 0 ? 1 : 0);
                        if (!ok && ++wrong < 6)
                            ADD_FAILURE() << "ink " << int(code) << " line " << y << " dot " << x
                                          << (onlyLost ? " (lost only)" : "") << ": want " << int(want) << ", got "
                                          << int(b.Dot(code, y, x)) << " x" << b.Hits(code, y, x);
                        lostDots += onlyLost && want != 0;
                    }
                    lostOnly += onlyLost;
                }
            EXPECT_EQ(wrong, 0);
            // Exactly the rasters both of whose passes are lost lose their dots.
            EXPECT_EQ(lostOnly > 0, k.lostOnlyRasters);
            EXPECT_EQ(lostDots > 0, k.lostOnlyRasters);

            // The host learns how many rasters of the page's schedule, inked
            // or not, no working nozzle prints: those one pass alone prints
            // with a lost nozzle, and those whose every pass has lost its
            // nozzle of the ink.
            unsigned unprinted = 0, onePass = 0;
            for (const auto& [where, nozzles] : cover) {
                bool allLost = true;
                for (int nozzle : nozzles) allLost = allLost && missing.count({where.first, nozzle}) != 0;
                unprinted += allLost;
                onePass += allLost && nozzles.size() == 1;
            }
            EXPECT_EQ(whole.unprinted, std::vector<unsigned>{0});
            EXPECT_EQ(lost.unprinted, std::vector<unsigned>{unprinted});
            EXPECT_EQ(onePass > 0, k.onePassRasters);
            EXPECT_EQ(unprinted > onePass, k.sharedRasters);
        }
    }
}

}  // namespace
