// Complement-method selection (types from the mask kind and the unit
// table) and the host notification of complement rasters.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "ComplementRig.h"
#include "passengine/output/PmmMaskSets.h"

namespace {

using lnctest::Lost;
using lnctest::Rig;
using lnctest::ScriptedHost;

mletest::ModeRecipe TwoColours() {
  mletest::ModeRecipe m;
  m.heads = {8};
  m.pitch = 1;
  m.colorOffsets = {0, 0};
  m.layers = {mletest::Layer(1, 0, 0, {8}, {{0, 8}}, {0}, {1})};
  return m;
}

TEST(Cms, TypeFromKindAndGradation) {
  uint8_t t3[] = {0, 64, 128}, y3[] = {1, 2, 0};
  uint8_t t2[] = {16, 64}, y2[] = {1, 2};
  uint8_t t1[] = {200}, y1[] = {1};
  const CMS_UNIT_RESOURCE three = {3, t3, y3}, two = {2, t2, y2}, one = {1, t1, y1}, empty = {0, nullptr, nullptr};
  struct Case {
    const char* what;
    const CMS_UNIT_RESOURCE* unit;
    uint8_t kind, gradation, type;
  };
  const Case cases[] = {
      {"{0,64,128}: 10", &three, 2, 10, 1},    {"{0,64,128}: 64", &three, 2, 64, 2},
      {"{0,64,128}: 127", &three, 130, 127, 2}, {"{0,64,128}: 128", &three, 3, 128, 0},
      {"{0,64,128}: 255", &three, 131, 255, 0}, {"{16,64}: 5 takes the last type", &two, 2, 5, 2},
      {"{16,64}: 20", &two, 3, 20, 1},          {"one entry", &one, 130, 0, 1},
      {"one entry, kind 131", &one, 131, 255, 1}, {"empty table", &empty, 2, 10, 0},
      {"no table", nullptr, 3, 10, 0},          {"kind 1: host", &three, 1, 10, 2},
      {"kind 129: host", &empty, 129, 0, 2},    {"kind 0", &three, 0, 10, 0},
      {"kind 5", &three, 5, 10, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(CMS_TypeOf(k.unit, k.kind, k.gradation), k.type) << k.what;
}

TEST(Cms, ProcWritesTheTypeOrKeepsIt) {
  Rig r(TwoColours());
  ASSERT_EQ(r.Init(kLncModulePmc | kLncModuleCms, 4), 0u);
  ASSERT_EQ(r.Report({Lost(0, 1, 3)}), 0u);
  CCMN_CONTEXT* c = r.Store();
  ASSERT_EQ(CCMN_SetComplateRasterInfo(0, 0, 3, 0, 7, c), 0u);
  const int32_t pass = static_cast<int32_t>(r.s.mle->passIndex);
  // A nozzle outside the pass's range: 92, the type stays.
  EXPECT_EQ(CMS_Proc(r.h->cms, nullptr, c, r.s.mle, 0, 0, 0, 40, pass), kPmmErrNozzle);
  EXPECT_EQ(CCMN_GetCMSComplateType(c, 0, 0), 7);
  // A nozzle of a pass that prints alone (kind 1): the host's type.
  MLE_NOZZLE_INFO* info = nullptr;
  MLE_GetNozzleInfo(r.s.mle, 0, 0, &info);
  ASSERT_LT(info->firstNozzle, info->endNozzle);
  ASSERT_EQ(info->states[0], 1);
  EXPECT_EQ(CMS_Proc(r.h->cms, nullptr, c, r.s.mle, 0, 0, 0, info->firstNozzle, pass), 0u);
  EXPECT_EQ(CCMN_GetCMSComplateType(c, 0, 0), kCmsTypeHost);
}

TEST(Nhc, ListsTheComplementRasters) {
  Rig r(TwoColours());
  ASSERT_EQ(r.Init(kLncModuleNhc | kLncModuleCms, 6), 0u);
  ASSERT_NE(r.h->nhc->records, nullptr);
  EXPECT_EQ(r.h->nhc->recordNum, 6);
  ASSERT_EQ(r.Report({Lost(0, 1, 3), Lost(0, 2, 5)}), 0u);
  CCMN_CONTEXT* c = r.Store();
  c->loss[1][0].stackNo = 4;
  ASSERT_EQ(CCMN_SetComplateRasterInfo(0, 0, 30, 1, 2, c), 0u);
  ASSERT_EQ(CCMN_SetComplateRasterInfo(0, 0, 31, 5, 1, c), 0u);
  ASSERT_EQ(CCMN_SetComplateRasterInfo(1, 0, 40, 0x102, 2, c), 0u);
  // CMS off: every raster, ink by ink.
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 0), 0u);
  ASSERT_EQ(ScriptedHost::notified.size(), 1u);
  const std::vector<NHC_COMPLEMENT_RECORD>& all = ScriptedHost::notified[0];
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].raster, 30u);
  EXPECT_EQ(all[0].headTableWord, 0);  // word 1
  EXPECT_EQ(all[0].lossNozzle, &c->loss[0][0]);
  EXPECT_EQ(all[1].headTableWord, 4);
  EXPECT_EQ(all[2].raster, 40u);
  EXPECT_EQ(all[2].headTableWord, 1);  // low 8 bits of 0x101
  EXPECT_EQ(all[2].stackNo, 4);
  EXPECT_EQ(all[2].reserved[0] | all[2].reserved[1], 0);
  // CMS on: the rasters of type 2 only; none still sends a list.
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 1), 0u);
  ASSERT_EQ(ScriptedHost::notified.size(), 2u);
  EXPECT_EQ(ScriptedHost::notified[1].size(), 2u);
  CCMN_SetCMSComplateType(c, 0, 0, 1);
  CCMN_SetCMSComplateType(c, 1, 0, 0);
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 1), 0u);
  ASSERT_EQ(ScriptedHost::notified.size(), 3u);
  EXPECT_TRUE(ScriptedHost::notified[2].empty());
  ScriptedHost::answer = false;
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 0), kNhcErrRefused);
  ScriptedHost::answer = true;
  r.s.host.Common().ComplementNotify = nullptr;
  r.s.host.Engine();
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 0), kNhcErrRefused);
  // Set up twice: refused; ended: gone.
  EXPECT_EQ(NHC_InitWorkArea(r.h->nhc, c), kComplementErrWorkArea);
  NHC_ExitWorkArea(r.h->nhc, c);
  EXPECT_EQ(r.h->nhc->records, nullptr);
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 0), kNhcErrContext);
}

// The notification lists the records as the method selection typed them
// (with CMS on those of the host's type, each record of a raster); the
// store counts each ink and raster once that no working nozzle prints.
TEST(Nhc, ListsRastersNoWorkingNozzlePrints) {
  Rig r(TwoColours());
  ASSERT_EQ(r.Init(kLncModuleNhc | kLncModuleCms, 32), 0u);
  ASSERT_EQ(r.Report({Lost(0, 1, 3), Lost(0, 1, 5), Lost(0, 2, 4)}), 0u);
  CCMN_CONTEXT* c = r.Store();
  struct Watched {
    int16_t ink;
    uint32_t raster;
    uint8_t type;
    // Per pass that prints the raster: {a second head shares it, the
    // nozzle lost, the second head's nozzle lost}.
    std::vector<std::array<uint8_t, 3>> passes;
  };
  const Watched records[] = {
      {0, 10, 1, {{0, 1, 0}, {0, 1, 0}}},  // 0: both passes lost: counted
      {0, 10, 1, {{0, 1, 0}, {0, 1, 0}}},  // 1: the same raster from the other nozzle: not again
      {0, 11, 1, {{0, 1, 0}, {0, 0, 0}}},  // 2: the other pass prints it
      {0, 12, 1, {{1, 1, 0}}},             // 3: the second head's nozzle prints it
      {0, 13, 1, {{1, 1, 1}, {0, 1, 0}}},  // 4: both heads and the other pass lost: counted
      {0, 14, 1, {}},                      // 5: not watched
      {0, 15, 2, {{1, 1, 1}}},             // 6: one pass, both heads lost: counted
      {0, 15, 2, {{1, 1, 1}}},             // 7: the second head's record of it: not again
      {0, 16, 2, {{1, 1, 0}}},             // 8: one pass, the second head prints it
      {0, 17, 0, {{0, 1, 0}, {0, 1, 0}}},  // 9: no complement for it, both passes lost: counted
      {1, 10, 1, {{0, 1, 0}}},             // 10: raster 10 of another ink: counted
  };
  // Every record slot held a lost raster of an earlier search: a slot
  // keeps nothing of it (record 5).
  for (int32_t at = 0; at < 10; ++at) {
    ASSERT_EQ(CCMN_SetComplateRasterInfo(0, 0, 99 + at, 1, 1, c), 0u);
    CCMN_UpdateRasterCover(c, 0, at, 0, 1, 0);
    CCMN_UpdateLossPattern(c, 0, at, 4, 0, 1, 0);
  }
  EXPECT_EQ(CCMN_GetLostRasterNum(c), 10u);
  CCMN_ResetComplateRasterInfo(c);
  for (const Watched& w : records) {
    const auto at = static_cast<int32_t>(CCMN_GetComplateRasterNum(c, w.ink));
    ASSERT_EQ(CCMN_SetComplateRasterInfo(w.ink, static_cast<int16_t>(w.ink == 0 ? at % 2 : 0), w.raster, 1, w.type, c),
              0u);
    for (const auto& p : w.passes) CCMN_UpdateRasterCover(c, w.ink, at, p[0], p[1], p[2]);
  }
  uint32_t covered = 0, lost = 0;
  CCMN_GetLostPasses(c, 0, 5, &covered, &lost);
  EXPECT_EQ(covered, 0u);
  EXPECT_EQ(CCMN_GetLostRasterNum(c), 5u);  // 10, 13, 15, 17 of ink 0; 10 of ink 1
  // Whatever is lost, the list holds the records of the host's type, each.
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 1), 0u);
  ASSERT_EQ(ScriptedHost::notified.size(), 1u);
  std::vector<uint32_t> listed;
  for (const NHC_COMPLEMENT_RECORD& n : ScriptedHost::notified[0]) listed.push_back(n.raster);
  EXPECT_EQ(listed, (std::vector<uint32_t>{15, 15, 16}));
  EXPECT_EQ(ScriptedHost::notified[0][1].lossNozzle, &c->loss[0][1]);
  // CMS off: every record.
  EXPECT_EQ(NHC_Proc(r.h->nhc, c, 0), 0u);
  EXPECT_EQ(ScriptedHost::notified[1].size(), std::size(records));
}

TEST(Nhc, WorkAreaOnlyWhenOn) {
  Rig r(TwoColours());
  ASSERT_EQ(r.Init(kLncModulePmc, 6), 0u);
  const long live = r.s.host.Live();
  EXPECT_EQ(NHC_InitWorkArea(r.h->nhc, r.Store()), 0u);
  EXPECT_EQ(r.h->nhc->records, nullptr);
  EXPECT_EQ(r.s.host.Live(), live);
  EXPECT_EQ(NHC_InitWorkArea(nullptr, r.Store()), kNhcErrContext);
  NHC_SetOnOff(1, r.h->nhc);
  r.s.host.FailAllocation(1);
  EXPECT_EQ(NHC_InitWorkArea(r.h->nhc, r.Store()), kNhcErrMemory);
  NHC_SetOnOff(0, r.h->nhc);
}

}  // namespace
