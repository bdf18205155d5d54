// The facade's work areas under the switches, and the per-pass search, its
// window and the step after the pass, over the scheduler's own schedules.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ComplementRig.h"

namespace {

using lnctest::Lost;
using lnctest::Rig;
using lnctest::ScriptedHost;
using lnctest::TwoHeads;

// One head of `nozzles` at pitch 1 printing every raster `nozzles / feed`
// times; the feeds' mask groups (head-table words) run through `groups`.
mletest::ModeRecipe Weave(uint16_t nozzles, uint16_t feed, std::vector<uint16_t> groups = {0}, int16_t top = 0) {
  mletest::ModeRecipe m;
  m.heads = {nozzles};
  m.pitch = 1;
  m.topOffset = top;
  std::vector<uint16_t> feeds(groups.size(), feed);
  std::vector<std::pair<uint16_t, uint16_t>> ranges(groups.size(), {0, nozzles});
  m.layers = {mletest::Layer(1, 0, 0, feeds, ranges, groups, std::vector<uint16_t>(groups.size(), 1))};
  return m;
}

TEST(Lnc, WorkAreasFollowTheSwitchesAndAreAlwaysReleased) {
  Rig r(Weave(8, 2));
  const long handleOnly = r.s.host.Live();
  EXPECT_EQ(r.Init(0, 16), 0u);  // all off: nothing
  EXPECT_EQ(r.s.host.Live(), handleOnly);
  EXPECT_FALSE(LNC_HasWorkArea(r.h));
  EXPECT_EQ(r.Init(kLncModuleNhc, 16), 0u);  // NHC alone brings the store
  EXPECT_NE(r.Store()->workArea, 0);
  EXPECT_NE(r.h->nhc->records, nullptr);
  EXPECT_EQ(r.h->pmc->passNum, nullptr);
  EXPECT_EQ(r.Init(kLncModuleNhc, 16), kComplementErrWorkArea);
  // Switched off before the end: everything is released all the same.
  LNC_SetOnOff(0, r.h);
  LNC_ExitWorkArea(r.h);
  EXPECT_EQ(r.s.host.Live(), handleOnly);
  EXPECT_EQ(r.Init(14, 16), 0u);
  EXPECT_TRUE(r.h->cms->workArea != 0 && r.h->pmc->passNum != nullptr);
  LNC_SetOnOff(kLncModuleNhc, r.h);
  LNC_ExitWorkArea(r.h);
  EXPECT_EQ(r.s.host.Live(), handleOnly);
  EXPECT_EQ(r.Init(14, 0), kCcmnErrPerInkMax);
  LNC_ExitWorkArea(r.h);
  // Every allocation failure leaves nothing behind.
  const long before = r.s.host.AllocCalls();
  ASSERT_EQ(r.Init(14, 16), 0u);
  const long total = r.s.host.AllocCalls() - before;
  LNC_ExitWorkArea(r.h);
  for (long k = 1; k <= total; ++k) {
    r.s.host.FailAllocation(k);
    EXPECT_NE(r.Init(14, 16), 0u) << k;
    LNC_ExitWorkArea(r.h);
    EXPECT_EQ(r.s.host.Live(), handleOnly) << k;
  }
  EXPECT_EQ(LNC_InitWorkArea(nullptr, 1, 1, 0, &r.line, 0, nullptr, nullptr, nullptr), kLncErrAllocate);
  EXPECT_EQ(LNC_Proc(nullptr, nullptr, r.s.mle), kLncErrAllocate);
  LNC_Next(nullptr, r.s.mle);
  LNC_ExitWorkArea(nullptr);
}

TEST(LncProc, NoLostNozzleDoesNothing) {
  Rig r(Weave(8, 2));
  ASSERT_EQ(r.Init(14, 16), 0u);
  EXPECT_EQ(r.Report({}), 0u);
  CCMN_SetSearchArea(r.Store(), 0, 5, 6);
  EXPECT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), 0u);
  EXPECT_TRUE(ScriptedHost::notified.empty());
  uint32_t start = 0, end = 0;
  CCMN_GetSearchArea(r.Store(), 0, &start, &end);
  EXPECT_EQ(start, 5u);  // not even the search area is set
}

TEST(LncProc, RecordsTheRastersOfTheLostNozzle) {
  // Eight nozzles feeding 2: after the first pass the window holds the two
  // rasters that only the last nozzles reach; nozzle 0 prints the second of
  // them three passes later.
  Rig r(Weave(8, 2, {1, 2, 3, 4}));
  ASSERT_EQ(r.Init(kLncModuleNhc, 4), 0u);
  ASSERT_EQ(r.Report({Lost(0, 1, 0)}), 0u);
  ASSERT_TRUE(r.Next());
  const uint32_t end = MLE_GetNozzleEndPosition(r.s.mle, 0);
  ASSERT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), 0u);
  CCMN_CONTEXT* c = r.Store();
  ASSERT_EQ(CCMN_GetComplateRasterNum(c, 0), 1);
  uint32_t raster = 0;
  uint16_t word = 0;
  CCMN_GetComplateRasterPos(c, 0, 0, &raster, &word);
  EXPECT_EQ(raster, end - 1);
  uint8_t present = 0;
  uint32_t vpos = 0, position = 0, first = 0;
  uint16_t third = 0;
  ASSERT_EQ(MLE_GetHeadPosAfterPass(r.s.mle, 3, &present, &vpos, &position, &first, &third), 0u);
  EXPECT_EQ(word, third);
  EXPECT_EQ(raster, vpos);  // nozzle 0 of that pass
  EXPECT_EQ(CCMN_GetCMSComplateType(c, 0, 0), 0);  // CMS off
  ASSERT_EQ(ScriptedHost::notified.size(), 1u);
  EXPECT_EQ(ScriptedHost::notified[0].size(), 1u);
  // A raster before the nozzle's start raster is not complemented. (The
  // look-ahead leaves the scheduler at another pass: back to the current.)
  c->loss[0][0].startRaster = raster + 1;
  ASSERT_EQ(MLE_MakeHeadTable(r.s.mle), 0u);
  ASSERT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), 0u);
  EXPECT_EQ(CCMN_GetComplateRasterNum(c, 0), 0);
  ASSERT_EQ(ScriptedHost::notified.size(), 2u);
  EXPECT_TRUE(ScriptedHost::notified[1].empty());  // an empty list is sent too
  ScriptedHost::answer = false;
  EXPECT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), kNhcErrRefused);
}

TEST(LncProc, FullListsAndTypes) {
  // The first pass's window reaches from raster 0: nozzle 0 prints four of
  // its rasters; two fit a per-ink maximum of 2.
  Rig r(Weave(8, 2));
  ASSERT_EQ(r.Init(kLncModuleNhc | kLncModuleCms, 2), 0u);
  ASSERT_EQ(r.Report({Lost(0, 1, 0)}), 0u);
  ASSERT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), 0u);
  CCMN_CONTEXT* c = r.Store();
  ASSERT_EQ(CCMN_GetComplateRasterNum(c, 0), 2);
  // Without overlap masks every nozzle prints its raster alone: CMS gives
  // each the host's type, and NHC lists them.
  EXPECT_EQ(CCMN_GetCMSComplateType(c, 0, 0), kCmsTypeHost);
  EXPECT_EQ(CCMN_GetCMSComplateType(c, 0, 1), kCmsTypeHost);
  ASSERT_EQ(ScriptedHost::notified.size(), 1u);
  EXPECT_EQ(ScriptedHost::notified[0].size(), 2u);
}

TEST(LncProc, SearchWindowBeyondThirtyTwoPasses) {
  // A head of 40 nozzles feeding one raster: the window stays open for 40
  // pass offsets. Nozzle 39 prints a raster of it only in the current pass;
  // nozzle 0 in every pass ahead, also 32 passes on, which no record can
  // describe.
  struct Case {
    int nozzle;
    uint32_t code;
  };
  for (const Case& k : {Case{39, 0}, Case{0, kLncErrSearchWindow}}) {
    Rig r(Weave(40, 1), 400);
    ASSERT_EQ(r.Init(kLncModuleNhc, 64), 0u);
    ASSERT_EQ(r.Report({Lost(0, 1, k.nozzle)}), 0u);
    EXPECT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), k.code) << k.nozzle;
  }
}

// The virtual nozzles that print each colour and raster of the page, from
// the walk of its schedule.
std::map<std::pair<int, int64_t>, std::vector<int>> Coverage(const mletest::ModeRecipe& mode, uint32_t length) {
  mletest::Scheduler s(mletest::ModeResource(mode));
  const mletest::PageWalk walk = mletest::WalkPage(s, length, mletest::PageCodes(mode));
  EXPECT_EQ(walk.rc, 0u);
  std::map<std::pair<int, int64_t>, std::vector<int>> cover;
  for (const mletest::PassRecord& pass : walk.passes)
    for (const mletest::PassPrint& p : pass.prints) cover[{p.colour, p.raster}].push_back(p.virtualNozzle);
  return cover;
}

// Searches every pass of the rig's page; the rasters the host was listed.
size_t SearchPage(Rig& r) {
  do {
    EXPECT_EQ(MLE_MakeHeadTable(r.s.mle), 0u);
    EXPECT_EQ(LNC_Proc(r.h, nullptr, r.s.mle), 0u);
    EXPECT_EQ(MLE_MakeHeadTable(r.s.mle), 0u);
  } while (r.Next());
  size_t listed = 0;
  for (const auto& list : ScriptedHost::notified) listed += list.size();
  return listed;
}

// The search counts each colour and raster of the page once that no
// working nozzle prints, whatever the notification lists: with CMS off it
// lists every record, also of rasters another pass prints; with two heads
// a raster of both lost nozzles has two records of the host's type.
TEST(LncProc, CountsRastersNoWorkingNozzlePrints) {
  struct Case {
    const char* what;
    mletest::ModeRecipe mode;
    int modules;
    std::vector<CCMN_LOSS_NOZZLE_ENTRY> missing;
    std::set<int> lostVirtual;  // the virtual nozzles no working nozzle is left at
  };
  const Case cases[] = {
      {"no method selection: the other pass prints", Weave(8, 4), kLncModuleNhc, {Lost(0, 1, 0)}, {0}},
      {"no method selection: both passes lost", Weave(8, 4), kLncModuleNhc, {Lost(0, 1, 0), Lost(0, 1, 4)}, {0, 4}},
      {"two heads: both nozzles of a one-pass raster", TwoHeads(), kLncModuleNhc | kLncModuleCms,
       {Lost(0, 1, 4), Lost(1, 1, 0)}, {4}},
      {"two heads: the other head prints", TwoHeads(), kLncModuleNhc | kLncModuleCms, {Lost(0, 1, 4)}, {}},
  };
  constexpr uint32_t kLength = 60;
  for (const Case& k : cases) {
    Rig r(k.mode, kLength);
    ASSERT_EQ(r.Init(k.modules, 64), 0u) << k.what;
    ASSERT_EQ(r.Report(k.missing), 0u) << k.what;
    const size_t listed = SearchPage(r);
    // Per raster: counted when only lost virtual nozzles print it; listed
    // once for each print of a lost nozzle (the shared virtual nozzle 4 of
    // the two heads is head 0's nozzle 4 and head 1's nozzle 0).
    uint32_t unprinted = 0;
    size_t prints = 0;
    for (const auto& [where, nozzles] : Coverage(k.mode, kLength)) {
      if (where.first != 0) continue;  // the missing nozzles are all of colour code 1
      bool allLost = true;
      for (int v : nozzles) {
        allLost = allLost && k.lostVirtual.count(v) != 0;
        for (const CCMN_LOSS_NOZZLE_ENTRY& m : k.missing) prints += m.nozzle + (m.head == 1 ? 4 : 0) == v ? 1 : 0;
      }
      unprinted += allLost ? 1 : 0;
    }
    EXPECT_EQ(LNC_GetUnprintedRasters(r.h), unprinted) << k.what;
    EXPECT_EQ(listed, prints) << k.what;
    EXPECT_LT(unprinted, prints) << k.what;
  }
}

TEST(LncNext, BaseRastersFollowThePassEnds) {
  Rig r(Weave(8, 2));
  ASSERT_EQ(r.Init(kLncModuleNhc, 4), 0u);
  CCMN_CONTEXT* c = r.Store();
  const auto end = static_cast<int32_t>(MLE_GetNozzleEndPosition(r.s.mle, 0));
  ASSERT_GT(end, 0);
  LNC_Next(r.h, r.s.mle);
  EXPECT_EQ(CCMN_GetBaseRaster(c, 0), end + 1);
  CCMN_SetBaseRaster(c, 0, end + 5);  // beyond the pass end: kept
  LNC_Next(r.h, r.s.mle);
  EXPECT_EQ(CCMN_GetBaseRaster(c, 0), end + 5);
  // A first pass whose last printable raster is raster 0.
  Rig top(Weave(8, 8, {0}, 7));
  ASSERT_EQ(top.Init(kLncModuleNhc, 4), 0u);
  ASSERT_EQ(MLE_GetNozzleEndPosition(top.s.mle, 0), 0u);
  CCMN_SetBaseRaster(top.Store(), 0, 0);
  LNC_Next(top.h, top.s.mle);
  EXPECT_EQ(CCMN_GetBaseRaster(top.Store(), 0), 0);
}

}  // namespace
