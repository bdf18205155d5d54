// Scheduler queries that look at other passes, the complement's getters,
// the memory size of the schedules and the MIR block.
#include <gtest/gtest.h>

#include "support/MleWalk.h"
#include "passengine/scheduler/Mle.h"
#include "passengine/scheduler/MleLayer.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

using namespace mletest;
using qztest::PeResource;

// 8 nozzles, pitch 1, feed 8.
ModeRecipe Plain() {
  ModeRecipe m;
  m.layers = {WeaveLayer(1, 0, 0, {8}, {{0, 8}})};
  return m;
}

// The pitch-1 footer mode of the coverage rows: at 40 rasters normal passes
// at 0, 8, 16, 24 and footer passes at 32 and 36 (the second prints
// nothing inside the page, so one footer pass is kept).
ModeRecipe WithFooter() {
  ModeRecipe m;
  m.layers = {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})};
  return m;
}

void Open(Scheduler& s, uint32_t length) {
  const uint8_t colour[] = {1};
  ASSERT_EQ(MLE_StartPage(s.mle, length, 1, colour, 0, nullptr), 0u);
  uint32_t vpos = 0;
  ASSERT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u);
}

TEST(MleLookAhead, PositionsOfOtherPasses) {
  {
    Scheduler s(ModeResource(WithFooter()));
    Open(s, 40);
    const int32_t* k = s.mle->schedule.phaseCount;
    EXPECT_EQ(k[2], 4);
    EXPECT_EQ(k[5], 1);
    uint32_t position = 0;
    uint8_t present = 9;
    EXPECT_EQ(MLE_GetFooterTopPosition(s.mle, &position, &present), 0u);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(position, 32u);
    uint32_t vpos = 0, table = 0, first = 0;
    uint16_t group = 9;
    EXPECT_EQ(MLE_GetHeadPosAfterPass(s.mle, 3, &present, &vpos, &table, &first, &group), 0u);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(vpos, 24u);
    EXPECT_EQ(table, 24u);
    EXPECT_EQ(first, 24u);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(MLE_GetHeadPosAfterPass(s.mle, 5, &present, &vpos, &table, &first, &group), 0u);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(MLE_MakeHeadTable(s.mle), 0u);
    EXPECT_EQ(MLE_GetVPos(s.mle), 0u);
  }
  {
    Scheduler s(ModeResource(Plain()));
    Open(s, 20);
    uint32_t position = 7;
    uint8_t present = 9;
    EXPECT_EQ(MLE_GetFooterTopPosition(s.mle, &position, &present), 0u);
    EXPECT_EQ(present, 0);
  }
}

TEST(MleLookAhead, SwitchingPositionAndBrsBands) {
  struct Case {
    const char* what;
    int32_t start, method, offset;
    bool footer;
    uint32_t code, position;
  };
  const Case cases[] = {
      {"negative start", -1, 0, 0, true, kMleErrSwitchStart, 0},
      {"no switching", 0, -1, 0, true, 0, 0x7FFFFFFF},
      // The first footer pass at 32, nozzle 0 first, plus the offset 3.
      {"first pass after the normal phase", 5, 0, 3, true, 0, 35},
      {"no pass after the normal phase", 5, 0, 3, false, kMleErrSwitchHeadTable, 0},
  };
  for (const Case& k : cases) {
    PeResource r = ModeResource(k.footer ? WithFooter() : Plain());
    r.units[0].sources[0].htMaskSwitchStart = k.start;
    r.units[0].sources[0].brsCalcMethod = k.method;
    r.units[0].sources[0].htMaskSwitchOffset = k.offset;
    Scheduler s(r);
    Open(s, k.footer ? 40 : 20);
    uint32_t start = 0, position = 0;
    EXPECT_EQ(MLE_GetHTMaskSwitchingPosition(s.mle, &start, &position), k.code) << k.what;
    if (k.code == 0) {
      EXPECT_EQ(start, static_cast<uint32_t>(k.start)) << k.what;
      EXPECT_EQ(position, k.position) << k.what;
    }
  }
  // Positioning (mode flag 0x1): the gap is the normal feed less the last
  // normal step (8 - (32 - 24)); the lower position is the first footer
  // pass's head position less 1.
  ModeRecipe m = WithFooter();
  m.flags = 0x1;
  Scheduler s(ModeResource(m));
  Open(s, 40);
  uint32_t gap = 9, position = 0;
  EXPECT_EQ(MLE_BRSPositioningGap(s.mle, &gap), 0u);
  EXPECT_EQ(gap, 0u);
  EXPECT_EQ(MLE_BRSCorrectLowerPosition(s.mle, &position), 0u);
  EXPECT_EQ(position, 31u);
}

TEST(MleLookAhead, NozzleEndPositionAndHeadInfo) {
  Scheduler s(ModeResource(Plain()));
  Open(s, 20);
  EXPECT_EQ(MLE_GetNozzleEndPosition(s.mle, 0), 7u);
  EXPECT_EQ(MLE_GetNozzleEndPosition(s.mle, 1), 0xFFFFFFFFu);
  uint32_t vpos = 0;
  uint8_t end = 0;
  ASSERT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
  ASSERT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
  EXPECT_EQ(MLE_GetNozzleEndPosition(s.mle, 0), 19u);  // pass at 16, cut at the page end
  int16_t offset = 9, nozzles = 0;
  uint16_t range[2], previous[2], next[2];
  uint8_t* states = nullptr;
  uint16_t* halftones = nullptr;
  MLE_GetHeadInfo(s.mle, 0, 0, &offset, &nozzles, range, previous, next, &states, &halftones);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(nozzles, 8);
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], 4);
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states[3], 1);
  EXPECT_EQ(MLE_GetHeadOffset(s.mle, 0, 0), 0);
}

TEST(MleLookAhead, MemorySizeOfTheSchedules) {
  {
    // 9 x 8 nozzles + 88 x 1 layer, + 8 x 1 head + 1040.
    Scheduler s(ModeResource(Plain()));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 100, 1, colour, 0, nullptr), 0u);
    uint32_t size = 0;
    EXPECT_EQ(MLE_SumAllocateMemorySize(s.mle, &size), 0u);
    EXPECT_EQ(size, 72u + 88 + 8 + 1040);
  }
  {
    // Two heads of 5 sharing 1: 9 x 9 + 88 x 2 + 16 + 1040 + 4 + 12 + 2.
    ModeRecipe m = Plain();
    m.heads = {5, 5};
    m.overlaps = {1};
    m.layers = {WeaveLayer(1, 0, 0, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}})};
    Scheduler s(ModeResource(m));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 100, 1, colour, 0, nullptr), 0u);
    uint32_t size = 0;
    EXPECT_EQ(MLE_SumAllocateMemorySize(s.mle, &size), 0u);
    EXPECT_EQ(size, 81u + 176 + 16 + 1040 + 4 + 12 + 2);
  }
}

TEST(MleLookAhead, MirBlock) {
  ModeRecipe m = WithFooter();
  m.passCycle = 2;
  m.flags = 0x1;
  m.nullPasses = {{2, 1}};
  Scheduler s(ModeResource(m));
  Open(s, 40);
  MLE_MIR* mir = nullptr;
  ASSERT_EQ(MLE_GetMIR(s.mle, &mir), 0u);
  ASSERT_EQ(mir->entryNum, 2u);
  EXPECT_EQ(mir->entries[0].phaseId, 3u);
  ASSERT_EQ(mir->entries[0].length, 2u);
  EXPECT_EQ(mir->entries[0].values[0], 8u);
  EXPECT_EQ(mir->entries[0].values[1], 8u);
  // Footer: one pass and one null pass; the null pass (index 1) gets 0.
  EXPECT_EQ(mir->entries[1].phaseId, 6u);
  ASSERT_EQ(mir->entries[1].length, 2u);
  EXPECT_EQ(mir->entries[1].values[0], 4u);
  EXPECT_EQ(mir->entries[1].values[1], 0u);
  EXPECT_EQ(mir->flaggedPhase, 6u);
  EXPECT_EQ(mir->passDistance, 8u);  // 32 - 24
  MLE_MIR* again = nullptr;
  ASSERT_EQ(MLE_GetMIR(s.mle, &again), 0u);
  EXPECT_EQ(again, mir);
  // Every allocation of the block fails cleanly.
  for (long k = 1; k <= 3; ++k) {
    Scheduler f(ModeResource(m));
    Open(f, 40);
    f.host.FailAllocation(k);
    MLE_MIR* none = nullptr;
    EXPECT_EQ(MLE_GetMIR(f.mle, &none), kMleErrMirAlloc) << k;
  }
}

}  // namespace

namespace {

TEST(MleRebuild, WithinAPage) {
  Scheduler s(ModeResource(Plain()));  // passes every 8 rasters
  Open(s, 40);
  uint32_t top = 9, vpos = 9;
  EXPECT_EQ(MLE_ChangePageLength(s.mle, &top, &vpos, 80, 1), kMleErrPassesBack);
  uint8_t end = 0;
  MLE_Next(s.mle, &vpos, &end);
  MLE_Next(s.mle, &vpos, &end);
  ASSERT_EQ(vpos, 16u);
  // Back to the first pass: the page's head top position.
  ASSERT_EQ(MLE_ChangePageLength(s.mle, &top, &vpos, 80, 2), 0u);
  EXPECT_EQ(top, 0u);
  EXPECT_EQ(vpos, 0u);
  EXPECT_EQ(MleTotalPasses(s.mle), 10);
  MLE_Next(s.mle, &vpos, &end);
  MLE_Next(s.mle, &vpos, &end);
  MLE_Next(s.mle, &vpos, &end);
  // One pass back from pass 3: head top = pass 1's position, VPos pass 2's.
  ASSERT_EQ(MLE_ChangePageLength(s.mle, &top, &vpos, 80, 1), 0u);
  EXPECT_EQ(top, 8u);
  EXPECT_EQ(vpos, 16u);
  // 16 rasters leave passes 0 and 8: pass 2 is past the end.
  EXPECT_EQ(MLE_ChangePageLength(s.mle, &top, &vpos, 16, 0), kMleErrPassIndex);

  ASSERT_EQ(MLE_ReCreateSchedulingTable(s.mle, 48), 0u);
  EXPECT_EQ(MleTotalPasses(s.mle), 6);
  EXPECT_EQ(s.mle->schedulePageLength, 48u);
  // Kind -1: a new page length, the pass kept.
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, -1, 64, &vpos), 0u);
  EXPECT_EQ(MleTotalPasses(s.mle), 8);
  EXPECT_EQ(vpos, 16u);
  // Kinds 0-2: the weave moves down by the value and restarts.
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, 0, 5, &vpos), 0u);
  EXPECT_EQ(s.mle->passIndex, 0u);
  EXPECT_EQ(vpos, 5u);
  EXPECT_EQ(s.mle->weaveShift, 5);
  // Kind 3: the auto-bottom end becomes the page length; the weave shift
  // stays applied.
  s.mle->autoBottomEnd = 50;
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, 3, 0, &vpos), kMleErrNoMode);  // no mode-3 record
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, 1, 0, &vpos), kMleErrNoMode);
  MLE_EndPage(s.mle);
}

TEST(MleRebuild, AutoBottomWeaveKeepsTheShift) {
  PeResource r = ModeResource(Plain());
  r.units[0].kindMask = 0x9;  // mode kinds 0 and 3
  r.units[0].autoBottomOffset = 10;
  r.units[0].sources[0].modeRefs = {{7, 0}, {7, 0}};
  Scheduler s(r);
  Open(s, 40);
  uint32_t vpos = 0;
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, 0, 5, &vpos), 0u);
  s.mle->autoBottomEnd = 50;
  ASSERT_EQ(MLE_ChangeMicroWeaveLogic(s.mle, 3, 0, &vpos), 0u);
  EXPECT_EQ(s.mle->schedulePageLength, 50u);
  EXPECT_EQ(vpos, 5u);
  EXPECT_EQ(MleTotalPasses(s.mle), 6);  // 5, 13, ..., 45
  MLE_EndPage(s.mle);
}

}  // namespace

namespace {

TEST(MleSchedule, SplitRecordAndWeavePhase) {
  struct Case {
    uint16_t pitch, passCycle, feed, rangeEnd;
    uint8_t kind;
    int16_t first, second;
  };
  // v = (R x pitch - S) / pitch, S the first pass-cycle feeds of the
  // kind-3 layer, R its first range's width.
  const Case cases[] = {
      {1, 2, 4, 4, 3, 0, 4},  // v = (4 - 8) / 1 = -4: shares R + v, -v
      {1, 2, 2, 8, 2, 4, 4},  // v = (8 - 4) / 1 = 4: shares v, R - v
      {2, 2, 3, 7, 2, 4, 3},  // v = (14 - 6) / 2 = 4
  };
  for (const Case& k : cases) {
    ModeRecipe m = Plain();
    m.pitch = k.pitch;
    m.passCycle = k.passCycle;
    m.topOffset = 3;
    m.layers.push_back(WeaveLayer(3, 0, 0, {k.feed}, {{0, k.rangeEnd}}));
    m.unitFlags = 0x20;
    Scheduler s(ModeResource(m));
    Open(s, 100);
    const MLE_SPLIT_RECORD* split = s.mle->schedule.split;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->kind, k.kind) << k.rangeEnd;
    EXPECT_EQ(split->firstShare, k.first) << k.rangeEnd;
    EXPECT_EQ(split->secondShare, k.second) << k.rangeEnd;
    EXPECT_EQ(split->repeat, 0);  // the resource's repeat count
    // No FTrans or MWSW layer: weave phase (3 - 0 + 0 + 100) mod 8 = 7.
    EXPECT_EQ(s.mle->schedule.pageEndAnchor, 100 - 7);
    MLE_NOZZLE_INFO* info = nullptr;
    MLE_GetNozzleInfo(s.mle, 0, 0, &info);
    EXPECT_EQ(info->splitPresent, 1);
    EXPECT_EQ(info->splitKind, k.kind);
    EXPECT_EQ(info->splitSecondShare, k.second);
    MLE_EndPage(s.mle);
  }
}

}  // namespace

namespace {

// The split footer's counter and flags, worked by hand at 40 rasters:
// normal passes at 0, 8, 16, 24 (groups 1, 2, 1, 2); the dummy passes
// continue at 32 (group 1), 40 (2), 48 (1), ...; the footer pass at 32
// takes dummy 32 over: nozzles [0, 8), group 1; the passes from 33 on
// print nothing inside the page, so one footer pass is kept. Its counter
// (group 1, residue 0) becomes 1, wrapping to 0 above the repeat count;
// the flag is raised when that value is below repeat count - 1. The lower
// POL layer's pass at 32 (group 1, nozzles [4, 8)) moves the split point to
// 8: nozzles 0..3 print on the lower side (the partner range's width, 4),
// 4..7 on the upper side, and nothing lies beyond the split point.
// The split POL weave at 40 rasters: normal passes at -16, -12, ..., 32
// (13), one footer pass at 32 that takes over [4, 8) of the dummy pass
// there (mask group 1). Its counter becomes 1: flagged when 1 < repeat - 1.
// The kind-4 range [4, 8) of the pass at 32 maps onto the same nozzles, so
// the split point is 8 and the partner range 4 wide: nozzles 4..7 print
// rasters 36..39 as the lower POL side (state 2, offsets 0..3, mask 5),
// nothing lies beyond the split point to switch off.
TEST(MleSchedule, SplitFooterCounterAndFlags) {
  const struct {
    uint8_t repeat, flag;
  } cases[] = {{2, 0}, {3, 1}, {4, 1}};
  for (const auto& k : cases) {
    Scheduler s(ModeResource(SplitPolWeave(k.repeat, -8)));
    Open(s, 40);
    const MLE_SCHEDULE& sc = s.mle->schedule;
    ASSERT_EQ(sc.phaseCount[2], 13);
    ASSERT_EQ(sc.phaseCount[5], 1);
    EXPECT_EQ(sc.footer[0].first, 4);
    EXPECT_EQ(sc.footer[0].end, 8);
    EXPECT_EQ(sc.footer[0].maskGroup, 1);
    ASSERT_NE(sc.split, nullptr);
    EXPECT_EQ(sc.split->passFlags[0], k.flag) << int{k.repeat};
    ASSERT_EQ(MakeHeadTable(s.mle, 13), 1);
    const MLE_HEAD_TABLE& h = s.mle->head;
    EXPECT_EQ(h.position, 32);
    EXPECT_EQ(sc.split->splitPoint, 8);
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(h.nozzleStates[n], n < 4 ? 0 : 2) << n;
      EXPECT_EQ(h.nozzleMasks[n], n < 4 ? 0xFFFF : 5) << n;
      if (n >= 4) {
        EXPECT_EQ(h.nozzleOffsets[n], n - 4) << n;
      }
    }
    MLE_EndPage(s.mle);
  }
}

TEST(MleSchedule, ModulatedFeedsChangeOnlyThePrivateCopies) {
  struct Case {
    uint16_t baseFeed;
    uint32_t code;
    uint16_t footerFeed;
  };
  // Normal feed 8: delta 8 - base; the footer's feed 4 gets it added.
  const Case cases[] = {{6, 0, 6}, {8, 0, 4}, {20, kMleErrModulatedFeed, 0}};
  for (const Case& k : cases) {
    ModeRecipe m = WithFooter();
    m.flags = 0x0040;
    m.baseFeed = k.baseFeed;
    Scheduler s(ModeResource(m));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 40, 1, colour, 0, nullptr), 0u);
    uint32_t vpos = 0;
    EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), k.code) << k.baseFeed;
    if (k.code == 0) {
      ASSERT_NE(s.mle->schedule.footerFeeds, nullptr);
      EXPECT_EQ(s.mle->schedule.footerFeeds[0], k.footerFeed);
    }
    EXPECT_EQ(s.rsc->mle->modes[0].layers[1].feeds[0], 4);  // the resource is untouched
    MLE_EndPage(s.mle);
  }
}

}  // namespace

namespace {

// The MWSW footer widening at 52 rasters, pass cycle 2: normal passes at
// 0..40 (sub-masks 0, 1, ...), MWSW passes at 40 and 48, footer passes at
// 40 and 44 (feed 4). The footer takes over the dummy passes from the MWSW
// count (2) on: pass 0 finds the dummy at 40 (sub-mask 1) and uses it up to
// 48; pass 1 finds the dummy at 48 (sub-mask 0): [4, 8). The kind-4 range
// [0, 2) puts p at normal pass 4 (33 < 40), so normal pass 5 (at 40, group
// 1, sub-mask 1) widens the first footer entry of group 1 with another
// sub-mask: entry 1, to max(0, 40 - 44) = 0, unless an MWSW pass of group 1
// with another sub-mask than 1 stands on the same residue.
TEST(MleSchedule, MwswFooterWidening) {
  struct Case {
    std::vector<uint16_t> mwswSubMasks;
    uint16_t widenedFirst;
  };
  const Case cases[] = {{{1}, 0}, {{0, 1}, 4}};
  for (const Case& k : cases) {
    ModeRecipe m;
    m.passCycle = 2;
    m.layers = {WeaveLayer(1, 0, -8, {8}, {{0, 8}}, {1}, {0, 1}), WeaveLayer(4, 0, -8, {8}, {{0, 2}}),
                WeaveLayer(6, -8, 0, {8}, {{0, 8}}, {1}, k.mwswSubMasks), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
                WeaveLayer(5, 0, 0, {8}, {{0, 8}}, {1}, {0, 1})};
    Scheduler s(ModeResource(m));
    Open(s, 52);
    const MLE_SCHEDULE& sc = s.mle->schedule;
    ASSERT_EQ(sc.phaseCount[2], 6);
    ASSERT_EQ(sc.phaseCount[3], 2);
    ASSERT_EQ(sc.phaseCount[5], 2);
    EXPECT_EQ(sc.footer[0].first, 0);
    EXPECT_EQ(sc.footer[0].end, 8);
    EXPECT_EQ(sc.footer[0].maskGroup, 1);
    EXPECT_EQ(sc.footer[0].subMask, 1);
    EXPECT_EQ(sc.footer[1].first, k.widenedFirst);
    EXPECT_EQ(sc.footer[1].end, 8);
    EXPECT_EQ(sc.footer[1].maskGroup, 1);
    EXPECT_EQ(sc.footer[1].subMask, 0);
    MLE_EndPage(s.mle);
  }
}

// Pass cycle 8: blocks of g = 2 entries, r = 2 times over, from normal-layer
// index base = normal count + 8 - 4; entries from 8 on repeat 0..7. The
// FTrans passes print nothing (empty range), so every entry keeps the group
// it was given. Normal groups 1..8 and head-1 groups 11..18 by index.
TEST(MleSchedule, MaskGroupPreassignmentWithPassCycleEight) {
  struct Case {
    uint16_t flags;
    std::vector<int> groups;
  };
  // At 104 rasters: FTrans phase (0 + 8 - 0 - 64 + 104) mod 8 = 0, so the
  // normal passes stand at 0..104 - 73 = 31 (4 passes) and the FTrans passes
  // at 40, 44, ..., 76 (10); base = 4 + 4 = 8, index 0: groups 1 and 11.
  const Case cases[] = {
      {0x8000, {1, 2, 3, 4, 11, 12, 13, 14, 1, 2}},
      {0x4000, {1, 2, 11, 12, 3, 4, 13, 14, 1, 2}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    ModeRecipe m;
    m.passCycle = 8;
    m.flags = k.flags;
    m.layers = {WeaveLayer(1, 0, -73, {8}, {{0, 8}}, {1, 2, 3, 4, 5, 6, 7, 8}),
                WeaveLayer(21, 0, -73, {8}, {{0, 8}}, {11, 12, 13, 14, 15, 16, 17, 18}),
                WeaveLayer(2, -8, 0, {8}, {{0, 8}}), WeaveLayer(10, -64, -28, {4}, {{0, 0}}),
                WeaveLayer(5, 0, 0, {8}, {{0, 8}})};
    Scheduler s(ModeResource(m));
    Open(s, 104);
    const MLE_SCHEDULE& sc = s.mle->schedule;
    ASSERT_EQ(sc.phaseCount[2], 4) << k.flags;
    ASSERT_EQ(sc.phaseCount[4], 10) << k.flags;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sc.ftrans[i].maskGroup, k.groups[i]) << k.flags << " entry " << i;
    MLE_EndPage(s.mle);
  }
}

}  // namespace

namespace {

// The BRS and switching queries' failures, each on the page that causes it.
TEST(MleLookAhead, BrsAndSwitchingFailures) {
  enum Query { kGap, kLower, kSwitch };
  struct Case {
    const char* what;
    ModeRecipe mode;
    uint32_t length;
    Query query;
    uint32_t code, value;
  };
  ModeRecipe ftrans;
  ftrans.layers = {WeaveLayer(1, 0, -24, {8}, {{0, 8}}), WeaveLayer(10, -16, -12, {4}, {{0, 8}}),
                   WeaveLayer(2, -8, 0, {2}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})};
  // Footer from 7 rasters above the end: at 44 rasters the weave phase is
  // (-7 + 44) mod 8 = 5, normal passes 0, 8, 16 (end 39 - 16 = 23), the
  // first footer pass at 39 - 7 = 32: gap 8 - (32 - 16) = -8.
  ModeRecipe late = WithFooter();
  late.flags = 0x1;
  late.layers[1].start = -7;
  ModeRecipe plain = Plain();
  plain.flags = 0x1;
  // A footer pass with an empty range prints nothing.
  ModeRecipe empty = WithFooter();
  empty.layers[1].ranges = {{0, 0}};
  const Case cases[] = {
      {"lower position with FTrans passes", ftrans, 64, kLower, kMleErrLowerFTrans, 0},
      {"negative gap", late, 44, kGap, kMleErrGapNegative, static_cast<uint32_t>(-8)},
      {"gap without a pass after the normal phase", plain, 20, kGap, kMleErrGapHeadTable, 0},
      {"no head prints in the first pass after the normal phase", empty, 40, kSwitch, kMleErrSwitchNoHead, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PeResource r = ModeResource(k.mode);
    r.units[0].sources[0].htMaskSwitchStart = 5;
    Scheduler s(r);
    Open(s, k.length);
    uint32_t value = 0, start = 0;
    uint32_t rc = 0;
    SCOPED_TRACE(k.what);
    switch (k.query) {
      case kGap: rc = MLE_BRSPositioningGap(s.mle, &value); break;
      case kLower: rc = MLE_BRSCorrectLowerPosition(s.mle, &value); break;
      case kSwitch: rc = MLE_GetHTMaskSwitchingPosition(s.mle, &start, &value); break;
    }
    EXPECT_EQ(rc, k.code) << k.what;
    EXPECT_EQ(value, k.value) << k.what;
    MLE_EndPage(s.mle);
  }
}

// Two heads of 5 sharing a nozzle (head 1 starts at virtual nozzle 4),
// passes every 9 rasters, one nozzle line of head kind 1.
PeResource TwoHeadsWithNozzleLineMaps() {
  ModeRecipe m;
  m.heads = {5, 5};
  m.overlaps = {1};
  m.layers = {WeaveLayer(1, 0, 0, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}})};
  PeResource r = ModeResource(m);
  r.modelFlags = 0x20 | 0x08 | 0x10;
  r.nlmHeadKinds = {1};
  r.ydsResolution = 360;
  r.ydsHeadColumns = {0};
  return r;
}

TEST(MleLookAhead, HeadPositionAfterPassWithTheNozzleLineMap) {
  struct Case {
    std::vector<uint16_t> used;  // heads in use; empty: no chips set
    uint32_t vpos, firstHeadVpos;
    int infoHead;  // the head that the block for head 0 describes
  };
  // Used heads {0}: the kind's shift is 2 - 1 - 0 = 1 head, so VPos moves
  // down by offset[1] = 4 rasters and head 0's block describes head 1.
  // Used heads {1}: no shift, but the first used head is head 1.
  const Case cases[] = {{{}, 9, 9, 0}, {{0}, 13, 13, 1}, {{1}, 9, 13, 0}};
  for (const Case& k : cases) {
    Scheduler s(TwoHeadsWithNozzleLineMaps());
    if (!k.used.empty()) {
      ASSERT_EQ(MLE_SetNlmChipUsed(s.mle, 1, static_cast<int32_t>(k.used.size()), k.used.data()), 0u);
    }
    Open(s, 100);
    uint8_t present = 0;
    uint32_t vpos = 0, position = 0, firstHead = 0;
    uint16_t group = 9;
    ASSERT_EQ(MLE_GetHeadPosAfterPass(s.mle, 1, &present, &vpos, &position, &firstHead, &group), 0u);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(position, 9u);
    EXPECT_EQ(vpos, k.vpos);
    EXPECT_EQ(firstHead, k.firstHeadVpos);
    EXPECT_EQ(group, 0);
    // Back at pass 0: head 1 covers virtual nozzles 4..8, head 0 0..4.
    ASSERT_EQ(MLE_MakeHeadTable(s.mle), 0u);
    MLE_NOZZLE_INFO* info = nullptr;
    ASSERT_EQ(MLE_GetNozzleInfo(s.mle, 0, 0, &info), 0u);
    EXPECT_EQ(info->headPosition, k.infoHead == 1 ? 4u : 0u);
    EXPECT_EQ(info->firstNozzle, 0);
    EXPECT_EQ(info->endNozzle, 5);
    MLE_EndPage(s.mle);
  }
}

// YDS moves a head's printing range by the line's shift (numerator x 360 /
// denominator nozzles), as far as the head's nozzles allow.
TEST(MleLookAhead, NozzleInfoWithTheVerticalShiftCorrection) {
  struct Case {
    int16_t numerator;
    int32_t printStart;
    int first, end, shift;
  };
  // Pass 0, head 1 (virtual nozzles 4..8 on a page of 7 rasters: 4..6):
  // head nozzles [0, 3).
  const Case cases[] = {
      {0, -1, 0, 3, 0},
      {1, -1, 2, 5, 2},     // 360 / 180 = 2
      {3, -1, 2, 5, 2},     // 6, cut at the head's 5 nozzles
      {-1, -1, 0, 3, 0},    // -2, cut at nozzle 0
      {-1, 6, 0, 1, -2},    // printing from raster 6: [2, 3) moves up by 2
  };
  for (const Case& k : cases) {
    Scheduler s(TwoHeadsWithNozzleLineMaps());
    // Entries per line: one per head (the scheduler asks with the head).
    const int16_t numerators[] = {0, k.numerator}, denominators[] = {180, 180};
    const int16_t* n[] = {numerators};
    const int16_t* d[] = {denominators};
    ASSERT_EQ(MLE_SetYdsCorrectionArray(s.mle, 1, 2, n, d), 0u);
    Open(s, 7);
    if (k.printStart >= 0) MLE_SetNotPrintRaster(s.mle, k.printStart, -1);
    MLE_NOZZLE_INFO* info = nullptr;
    ASSERT_EQ(MLE_GetNozzleInfo(s.mle, 1, 0, &info), 0u);
    EXPECT_EQ(info->firstNozzle, k.first) << k.numerator << " " << k.printStart;
    EXPECT_EQ(info->endNozzle, k.end) << k.numerator << " " << k.printStart;
    EXPECT_EQ(static_cast<int16_t>(info->ydsShift), k.shift) << k.numerator << " " << k.printStart;
    MLE_EndPage(s.mle);
  }
}

// Layered halftones: nozzles 0..3 in layer 0 (halftone 7), 4..7 in layer 1
// with a negative halftone index, which keeps them from printing.
TEST(MleLookAhead, NozzleInfoWithLayeredHalftones) {
  PeResource r = ModeResource(Plain());
  r.units[0].sources[0].unitFlags |= 0x10000;
  r.units[0].lhtBlock = qztest::LhtBlock({{0, 4}}, {{7, 0xFFFF}}, 0);
  Scheduler s(r);
  Open(s, 20);
  EXPECT_EQ(MLE_GetLayeredHTEnable(s.mle), 1);
  MLE_SetNotPrintRaster(s.mle, 2, -1);
  MLE_NOZZLE_INFO* info = nullptr;
  ASSERT_EQ(MLE_GetNozzleInfo(s.mle, 0, 0, &info), 0u);
  ASSERT_EQ(info->firstNozzle, 2);
  ASSERT_EQ(info->endNozzle, 8);
  ASSERT_NE(info->lhtLayers, nullptr);
  ASSERT_NE(info->lhtHalftones, nullptr);
  // Element i describes nozzle 2 + i.
  const uint8_t states[] = {1, 1, 0, 0, 0, 0};
  const uint16_t layers[] = {0, 0, 1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(info->states[i], states[i]) << i;
    EXPECT_EQ(info->lhtLayers[i], layers[i]) << i;
    EXPECT_EQ(info->lhtHalftones[i], layers[i] == 0 ? 7 : 0xFFFF) << i;
  }
  EXPECT_EQ(s.mle->head.nozzleStates[5], 1);  // the pass's own states are kept
  MLE_EndPage(s.mle);
}

}  // namespace
