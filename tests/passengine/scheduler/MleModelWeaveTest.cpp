// The model's weaves (the demo model file's resource 256) stepped through
// whole pages of the lengths the whole-job tests print and around them:
// each weave has the phases it is there for, and every raster of every ink
// is printed once, or by two passes under the two sides of one overlap mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/MleWalk.h"
#include "support/ModelResources.h"

namespace {

using namespace mletest;

struct WeavePhases {
  uint16_t modeId;
  int phase;          // a phase every page of the weave has
  bool splitFlagged;  // some page's split flags a footer pass
};
constexpr WeavePhases kPhases[] = {
    {qztest::kModelModeId, 2, false}, {qztest::kModelFourPassModeId, 5, false}, {0x27, 5, true},
    {0x28, 4, false},                 {0x29, 3, false},                         {0x2A, 2, false},
};

TEST(MleModelWeaves, EveryRasterOfEveryInkIsPrintedOnceInEveryPhase) {
  const qztest::PeResource resource = qztest::ModelPassResource();
  const std::vector<uint8_t> codes(qztest::kModelInks.begin(), qztest::kModelInks.end());
  for (const WeavePhases& k : kPhases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.modeId);
    int flagged = 0;
    // The whole-job tests' 4 x 5 inch page (2860 rasters, the shortest the
    // host can ask for), and longer pages ending at other places of the
    // weave cycles.
    for (uint32_t length : {2860u, 2861u, 2877u, 2903u, 2948u, 3001u, 3089u}) {
      Scheduler s(resource, 0, 0, IRAC_JOB_IDENTITY{k.modeId, 3});
      ASSERT_EQ(s.rc, 0u);
      const PageWalk w = WalkPage(s, length, codes);
      ASSERT_EQ(w.rc, 0u) << length;
      EXPECT_GT(w.phases[k.phase], 0) << length;
      flagged += w.splitFlags;
      std::map<std::pair<int, int64_t>, std::vector<const PassPrint*>> byRaster;
      for (const PassRecord& pass : w.passes)
        for (const PassPrint& q : pass.prints) {
          ASSERT_GE(q.raster, 0);
          ASSERT_LT(q.raster, length);
          byRaster[{q.colour, q.raster}].push_back(&q);
        }
      for (int c = 0; c < static_cast<int>(codes.size()); ++c)
        for (int64_t r = 0; r < length; ++r) {
          const auto it = byRaster.find({c, r});
          ASSERT_TRUE(it != byRaster.end()) << length << ": ink " << int{codes[c]} << " raster " << r << " not printed";
          const auto& v = it->second;
          const bool once = v.size() == 1 && (v[0]->state == 1 || v[0]->state == 5);
          const bool pair = v.size() == 2 && std::min(v[0]->state, v[1]->state) == 2 &&
                            std::max(v[0]->state, v[1]->state) == 3 && v[0]->mask == v[1]->mask;
          ASSERT_TRUE(once || pair) << length << ": ink " << int{codes[c]} << " raster " << r << ": " << v.size()
                                    << " prints";
        }
    }
    EXPECT_EQ(flagged > 0, k.splitFlagged);
  }
}

}  // namespace
