// The pass scheduler's construction (head offsets), page start (colour
// maps, head top position), mode selection with its checks, null passes
// and the stepping state.
#include <gtest/gtest.h>

#include <functional>

#include "passengine/scheduler/Mle.h"
#include "passengine/scheduler/MleQueries.h"
#include "support/MleFixture.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

using namespace qztest;

using mletest::Scheduler;

// Builds a minimal page-ready resource whose heads have the given nozzle counts and adjacent-head
// overlaps; useHead and colorCodes get one entry per head, every entry 1, so each head is used and
// carries colour code 1.
PeResource Heads(std::vector<uint16_t> nozzles, std::vector<uint16_t> overlaps) {
  PeResource r = SmallestPageReadyResource();
  r.headNozzles = std::move(nozzles);
  r.headOverlaps = std::move(overlaps);
  r.units[0].useHead.assign(r.headNozzles.size(), 1);
  r.units[0].colorCodes.assign(r.headNozzles.size(), 1);
  return r;
}

// Each head starts where the previous one ends, less their overlap: for heads of 180 and 180 with
// overlap 20, the second head starts at 180 - 20 = 160.
TEST(Mle, HeadOffsetsJoinTheHeadsIntoOneColumn) {
  {
    Scheduler s(Heads({180, 180}, {20}));
    ASSERT_EQ(s.rc, 0u);
    const MLE_HEAD_TABLE& h = s.mle->head;
    EXPECT_EQ(h.offsets[0], 0);
    EXPECT_EQ(h.offsets[1], 160);
    // The first overlap runs from 160, where head 1 starts, to 180, where head 0 ends.
    EXPECT_EQ(h.origins[0][0], 160);
    EXPECT_EQ(h.origins[0][1], 180);
    ASSERT_NE(h.overlapMasks[0], nullptr);
    EXPECT_EQ(h.offsets[1] + 180, 340);  // virtual nozzle count
    // The attribute tables changed owner.
    EXPECT_NE(s.mle->lht, nullptr);
    EXPECT_EQ(s.rsc->lht, nullptr);
    EXPECT_EQ(s.rsc->rls, nullptr);
  }
  {
    // Offsets run 0, 100 (overlap 0), then 100 + 100 - 10 = 190, so the second overlap spans
    // 190..200.
    Scheduler s(Heads({100, 100, 100}, {0, 10}));
    ASSERT_EQ(s.rc, 0u);
    const MLE_HEAD_TABLE& h = s.mle->head;
    EXPECT_EQ(h.offsets[1], 100);
    EXPECT_EQ(h.offsets[2], 190);
    // A zero overlap gets no mask.
    EXPECT_EQ(h.overlapMasks[0], nullptr);
    EXPECT_EQ(h.origins[1][0], 190);
    EXPECT_EQ(h.origins[1][1], 200);
  }
  {
    // A single head gets no offsets table, but it still gets head entries.
    Scheduler s(Heads({8}, {}));
    ASSERT_EQ(s.rc, 0u);
    EXPECT_EQ(s.mle->head.offsets, nullptr);
    EXPECT_NE(s.mle->head.entries, nullptr);
  }
}

// The third Scheduler argument makes the k-th allocation fail, in the order listed above. Each
// case checks the stage's error code: 201 for the first two, 204 for the head entries and 205 for
// the rest. It also checks that no context is handed back.
TEST(Mle, EveryFailedConstructionAllocationLeaksNothing) {
  // Context, colour block, head entries, mask pointers, origins, offsets,
  // the mask array of the one overlap.
  const uint32_t expected[] = {201, 201, 204, 205, 205, 205, 205};
  for (long k = 1; k <= 7; ++k) {
    Scheduler s(Heads({180, 180}, {20}), 0, k);
    EXPECT_EQ(s.rc, expected[k - 1]) << k;
    EXPECT_EQ(s.mle, nullptr) << k;
  }
}

// Table colours 1..4 with raw offsets 0, 10, 10, 30.
PeResource FourColours() {
  PeResource r = SmallestPageReadyResource();
  r.units[0].colors = 4;
  r.units[0].colorCodes = {1, 2, 3, 4};
  r.units[0].colorValues = {0, 10, 10, 30};
  r.units[0].sources[0].valueA = 100;
  return r;
}

// Page codes 4, 2, 3 have raw offsets 30, 10, 10, negated to -30, -10, -10. Each unique offset is
// measured from the highest: -30 - (-10) = -20, then 0 and 0.
TEST(Mle, PageStartBuildsTheColourMaps) {
  Scheduler s(FourColours());
  ASSERT_EQ(s.rc, 0u);
  const uint8_t page[] = {4, 2, 3};
  uint32_t top = 0;
  ASSERT_EQ(MLE_StartPage(s.mle, 500, 3, page, 0, &top), 0u);
  const MLE_CONTEXT* c = s.mle;
  EXPECT_EQ(c->uniqueNum, 3);
  // Offsets -30, -10, -10; the first of the equal highest is the upper column.
  EXPECT_EQ(c->upperIndex, 1);
  EXPECT_EQ(c->lowestIndex, 0);
  EXPECT_EQ(c->uniqueOffset[0], -20);
  EXPECT_EQ(c->uniqueOffset[1], 0);
  EXPECT_EQ(c->uniqueOffset[2], 0);
  // The lower colour has rank 1; both colours sharing the upper column have rank 0.
  EXPECT_EQ(c->rank[0], 1);
  EXPECT_EQ(c->rank[1], 0);
  EXPECT_EQ(c->rank[2], 0);
  EXPECT_EQ(c->smallestNegatedRaw, -30);
  EXPECT_EQ(c->highestTop, 1);
  EXPECT_EQ(c->lowestTop, 0);
  EXPECT_EQ(c->colors->count, 3);
  EXPECT_EQ(c->colors->positions[0], 0);  // code 4, last of the table's list
  EXPECT_EQ(c->colors->positions[1], 2);
  // The page length passed in, 500, becomes both the schedule length and the default print end.
  EXPECT_EQ(c->schedulePageLength, 500u);
  EXPECT_EQ(c->printEnd, 500);
  EXPECT_EQ(top, 100u);  // layout code 0: the base
  // Code 9 is not among the table's codes 1..4, so the page is refused.
  const uint8_t missing[] = {4, 9};
  EXPECT_EQ(MLE_StartPage(s.mle, 500, 2, missing, 0, &top), kMleErrColor);
}

TEST(Mle, ShiftAdjustmentScalesTheOffsetsByLineDistance) {
  struct Case {
    uint32_t option;
    uint32_t unitFlags;
    int16_t offsets[2];
  };
  // M = 4; colour 1 (line 0): a = 4 x option x 10 / 4, b = a x 2880 / 25400,
  // c = b +/- 5, offset c / 10: option 100 -> 11, -100 -> -11; colour 2
  // (line 4) stays 0.
  const Case cases[] = {{100, 0x1000, {0, -11}}, {static_cast<uint32_t>(-100), 0x1000, {-11, 0}},
                        {0, 0x1000, {0, 0}},     {100, 0, {0, 0}}};
  // Worked: a = 4 x 100 x 10 / 4 = 1000, b = 1000 x 2880 / 25400 = 113, c = 113 + 5 = 118, and 118
  // / 10 = 11. Offsets are measured from the highest colour, so +11 on colour 1 reads as -11 on
  // colour 2.
  for (const Case& k : cases) {
    PeResource r = SmallestPageReadyResource();
    r.lineOffsets = {0, 4};
    r.units[0].vRes = 2880;
    r.units[0].colors = 2;
    r.units[0].colorCodes = {1, 2};
    r.units[0].colorValues = {0, 0};
    // Without flag 0x1000, or with option 0, no shift applies and both offsets stay 0.
    r.units[0].sources[0].unitFlags = k.unitFlags;
    // -100 reaches the scheduler as the wrapped unsigned value, and the shift comes out negative.
    Scheduler s(r, k.option);
    ASSERT_EQ(s.rc, 0u);
    const uint8_t page[] = {1, 2};
    ASSERT_EQ(MLE_StartPage(s.mle, 100, 2, page, 0, nullptr), 0u);
    EXPECT_EQ(s.mle->uniqueOffset[0], k.offsets[0]) << static_cast<int>(k.option);
    EXPECT_EQ(s.mle->uniqueOffset[1], k.offsets[1]) << static_cast<int>(k.option);
  }
}

TEST(Mle, LayeredColoursFoldOntoTheirPhysicalColour) {
  PeResource r = SmallestPageReadyResource();
  PeUnit& u = r.units[0];
  u.colors = 2;
  u.colorCodes = {1, 2};
  u.colorValues = {0, 6};
  u.sources[0].unitFlags = 0x40;
  u.sources[0].valueA = 50;
  u.sources[0].valueB = 7;
  // Layered codes 11, 12, 13 fold onto physical codes 1, 2, 1 with shifts 0, 0, 5. The page {11,
  // 13, 12} therefore has two unique colours, and 13 keeps shift 5.
  u.r40Codes = {1, 2, 1};
  u.r40Values = {11, 12, 13};
  u.r40Shifts = {0, 0, 5};
  // Pitch 2 is the factor on the shift in the "2 x shift + offset" values below.
  r.modes[0].pitch = 2;
  Scheduler s(r);
  ASSERT_EQ(s.rc, 0u);
  const uint8_t page[] = {11, 13, 12};
  uint32_t top = 0;
  ASSERT_EQ(MLE_StartPage(s.mle, 100, 3, page, 0, &top), 0u);
  const MLE_CONTEXT* c = s.mle;
  EXPECT_EQ(c->uniqueNum, 2);
  EXPECT_EQ(c->uniqueOf[1], 0);
  EXPECT_EQ(c->uniqueOf[2], 1);
  EXPECT_EQ(c->nozzleShift[1], 5);
  // Offsets: code 1 -> 0, code 2 -> -6; values 2 x shift + offset: 0, 10, -6.
  EXPECT_EQ(c->highestTop, 1);
  EXPECT_EQ(c->lowestTop, 2);
  // Head top, layout 7 with layered colours: M = max(0 x 2 - 0, 0 x 2 - 6,
  // 5 x 2 - 0) = 10; the lowest colour is colour 1 (value 10):
  // 10 - 2 x 5 - 0 + 50 = 50.
  EXPECT_EQ(top, 50u);
}

TEST(Mle, HeadTopPositionWithoutLayeredColours) {
  PeResource r = FourColours();
  // valueB 7 selects layout 7, as in the layered test. Without it, the head top is the base
  // valueA.
  r.units[0].sources[0].valueB = 7;
  Scheduler s(r);
  const uint8_t page[] = {4, 2, 3};
  uint32_t top = 0;
  ASSERT_EQ(MLE_StartPage(s.mle, 500, 3, page, 0, &top), 0u);
  // -max(0, 30) - (-20) + 100.
  EXPECT_EQ(top, 90u);
  // CalcHeadTopPosition gives the same value that StartPage wrote through its out-pointer.
  EXPECT_EQ(CalcHeadTopPosition(s.mle), 90);
}

TEST(Mle, ModeSelectionAndItsChecks) {
  PeResource good = SmallestPageReadyResource();
  {
    Scheduler s(good);
    ASSERT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), 0u);
    const MLE_SCHEDULE& sch = s.mle->schedule;
    // The selected mode works on its own copy of the layers, not on the resource's array.
    ASSERT_NE(sch.mode.layers, s.rsc->mle->modes[0].layers);
    EXPECT_EQ(sch.mode.layers[0].feeds[0], 8);
    EXPECT_EQ(s.mle->info.pitch, 1);
    EXPECT_EQ(s.mle->info.nozzleNum, 8);
    // The resource has one mode, so indices 1, 4 and -1 all find none.
    EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), 1), kMleErrNoMode);
    EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), 4), kMleErrNoMode);
    EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), -1), kMleErrNoMode);
    // Failing the next allocation makes the layer copy fail.
    s.host.FailAllocation(1);
    EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), kMleErrLayerCopy);
    // Ending the page twice in a row must be accepted.
    MLE_EndPage(s.mle);
    MLE_EndPage(s.mle);
  }
  const PeLayer layer = good.modes[0].layers[0];
  // Copies the good layer with only its kind changed. Kinds seen here: 0 is not a normal layer, 2
  // footer, 5 dummy, 6 MWSW, 10 FTrans.
  auto with = [&](int16_t kind) {
    PeLayer l = layer;
    l.kind = kind;
    return l;
  };
  struct Case {
    const char* what;
    std::function<void(PeResource&)> change;
  };
  // Each case breaks one rule. Construction still succeeds, and only mode selection rejects it.
  // Feeds and range ends up to 0x7FFF pass, and 0x8000 does not.
  const Case cases[] = {
      {"pitch 0", [](PeResource& r) { r.modes[0].pitch = 0; }},
      {"pass cycle 0", [](PeResource& r) { r.units[0].passCycle = 0; }},
      {"layer without feeds", [](PeResource& r) { r.modes[0].layers[0].feeds.clear(), r.modes[0].layers[0].ranges.clear(); }},
      {"feed above 0x7FFF", [](PeResource& r) { r.modes[0].layers[0].feeds = {0x8000}; }},
      {"range end above 0x7FFF", [](PeResource& r) { r.modes[0].layers[0].ranges = {{0, 0x8000}}; }},
      {"zero cycle sum", [](PeResource& r) { r.modes[0].layers[0].feeds = {0}; }},
      {"no normal layer", [&](PeResource& r) { r.modes[0].layers = {with(0)}; }},
      {"FTrans without footer", [&](PeResource& r) { r.modes[0].layers = {layer, with(10)}; }},
      {"modulated without footer", [](PeResource& r) { r.modes[0].flags = 0x40; }},
      {"MWSW before normal", [&](PeResource& r) { r.modes[0].layers = {with(6), layer}; }},
      {"dummy before MWSW", [&](PeResource& r) { r.modes[0].layers = {layer, with(5), with(6)}; }},
  };
  for (const Case& k : cases) {
    PeResource r = good;
    k.change(r);
    Scheduler s(r);
    ASSERT_EQ(s.rc, 0u) << k.what;
    EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), kMleErrMode) << k.what;
  }
  PeResource ordered = good;
  // This order meets every rule the cases break. FTrans has its footer, MWSW follows the normal
  // layer, and the dummy follows MWSW.
  ordered.modes[0].layers = {layer, with(6), with(5), with(2), with(10)};
  Scheduler s(ordered);
  EXPECT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), 0u);
}

TEST(Mle, NullPassesStandOnlyInTheFTransAndFooterPhases) {
  PeResource r = SmallestPageReadyResource();
  r.modes[0].nullPasses = {{10, 1}, {2, 0}, {2, 3}, {10, 0xFFFFFFFF}};
  Scheduler s(r);
  ASSERT_EQ(s.rc, 0u);
  const int32_t counts[kMlePhaseNum] = {1, 1, 2, 1, 2, 3};
  // Phase lengths are written straight into the schedule, so the pass test needs no full schedule
  // run.
  std::copy(counts, counts + kMlePhaseNum, s.mle->schedule.phaseCount);
  // Phase 4 spans 2 + 2 passes (5..8), phase 5 3 + 2 passes (9..13).
  const uint8_t expected[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (uint32_t p = 0; p < sizeof expected; ++p) EXPECT_EQ(MLE_IsInsertNullPass(s.mle, p), expected[p]) << p;
  // Counts null passes from a start pass over a count of passes. Over 0..19 it finds 6, 9 and 12,
  // so 3. Over 7..9 it finds only 9. A count of 0 gives 0.
  EXPECT_EQ(MLE_GetInsertNullPassNum(s.mle, 0, 20), 3u);
  EXPECT_EQ(MLE_GetInsertNullPassNum(s.mle, 0, 0), 0u);
  EXPECT_EQ(MLE_GetInsertNullPassNum(s.mle, 7, 3), 1u);
  // Without a null-pass list nothing is null.
  Scheduler plain(SmallestPageReadyResource());
  std::copy(counts, counts + kMlePhaseNum, plain.mle->schedule.phaseCount);
  // Same phases, but no null-pass list, so pass 6 is an ordinary pass.
  EXPECT_EQ(MLE_IsInsertNullPass(plain.mle, 6), 0);
}

TEST(Mle, LastPassAndPrintableRange) {
  Scheduler s(SmallestPageReadyResource());
  s.mle->schedule.phaseCount[2] = 3;
  const struct {
    uint32_t index;
    uint8_t last;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  for (const auto& k : cases) {
    // Passes 2 and later report last; 0 and 1 do not.
    s.mle->passIndex = k.index;
    EXPECT_EQ(MLE_IsLastPass(s.mle), k.last) << k.index;
  }
  // -1 leaves that bound as it was: the first call sets only the start, and the second sets only
  // the end.
  MLE_SetNotPrintRaster(s.mle, 5, -1);
  EXPECT_EQ(s.mle->printStart, 5);
  MLE_SetNotPrintRaster(s.mle, -1, 40);
  EXPECT_EQ(s.mle->printStart, 5);
  EXPECT_EQ(s.mle->printEnd, 40);
}

// Two 180-nozzle heads with overlap 20 and pitch 2 over the four-colour table. The eight colour
// codes give four per head.
TEST(MleQueries, TableAndPageGeometry) {
  PeResource r = FourColours();
  r.headNozzles = {180, 180};
  r.headOverlaps = {20};
  r.units[0].useHead = {1, 1};
  r.units[0].colorCodes = {1, 2, 3, 4, 1, 2, 3, 4};
  r.units[0].sources[0].minimumLength = 0;
  r.units[0].sources[0].preBuffer = -2;
  r.modes[0].pitch = 2;
  r.modes[0].flags = 0x1;
  r.modes[0].flags2 = 0x8000;
  Scheduler s(r);
  ASSERT_EQ(s.rc, 0u);
  const uint8_t page[] = {4, 2, 3};
  ASSERT_EQ(MLE_StartPage(s.mle, 500, 3, page, 0, nullptr), 0u);
  ASSERT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), 0u);
  uint32_t v = 0;
  // A minimum length of 0 and a negative pre-buffer are both reported as errors.
  EXPECT_EQ(MLE_GetMinLength(s.mle, &v), kMleErrMinLength);
  EXPECT_EQ(MLE_GetPreBuffringRasterPos(s.mle, &v), kMleErrPreBuffer);
  EXPECT_TRUE(MLE_BRS(s.mle));
  EXPECT_EQ(MLE_BRSPositioning(s.mle), 1);
  EXPECT_EQ(MLE_BRSUpper(s.mle), 0);
  EXPECT_EQ(MLE_BRSLower(s.mle), 0);
  EXPECT_EQ(MLE_BRSAutoLower(s.mle), 0);
  EXPECT_EQ(MLE_GetHeadNum(s.mle), 2);
  // 160 + 180 = 340, the joined nozzle column.
  EXPECT_EQ(MLE_GetVirtualNozzleNum(s.mle), 340);
  EXPECT_EQ(MLE_GetNozzleMax(s.mle), 180u);
  // Head 1's offset 160 times pitch 2. Head 2 does not exist, so it gives 0.
  EXPECT_EQ(MLE_GetHeadOffsetSize(s.mle, 1), 320);
  EXPECT_EQ(MLE_GetHeadOffsetSize(s.mle, 2), 0);
  // 45 matches 180 / 4 for head 1. An absent head, or head 0 with 0, gives 0.
  EXPECT_EQ(MLE_GetNozzleNum(s.mle, 1, 4), 45u);
  EXPECT_EQ(MLE_GetNozzleNum(s.mle, 2, 4), 0u);
  EXPECT_EQ(MLE_GetNozzleNum(s.mle, 0, 0), 0u);
  EXPECT_EQ(MLE_GetEndHeadNo(s.mle, 0), 1);
  EXPECT_EQ(MLE_GetNozzlePitchIncludedNozzleInfo(s.mle), 2);
  EXPECT_EQ(MLE_GetNormalMaxFeed(s.mle), 8);
  // Colour maps of the page {4, 2, 3}.
  EXPECT_EQ(MLE_GetOffsetNozzle(s.mle, 0), static_cast<uint16_t>(-20));
  EXPECT_EQ(MLE_GetOffsetNozzle(s.mle, 1), 0);
  EXPECT_EQ(MLE_GetOffsetNozzleMax(s.mle), static_cast<uint16_t>(-20));
  EXPECT_EQ(MLE_GetIndexNozzle(s.mle, 0), 1);
  EXPECT_EQ(MLE_GetUpperColumnIndex(s.mle), 1);
  // Code 4's raw table offset, 30, before negation.
  EXPECT_EQ(MLE_GetNozzleOffsetZRAS(s.mle, 4), 30);
  uint8_t codes[32] = {};
  uint32_t n = 0;
  // The list holds the table's four codes, not the page's three.
  MLE_GetZRASColorCode(s.mle, &n, codes);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(codes[3], 4);
  // Head height: offsets 0, -10, -10, -30 span 30; (340 - 1) x 2 + 1.
  EXPECT_EQ(MLE_GetHeadheight(s.mle), 30u + 339 * 2 + 1);
  EXPECT_EQ(MLE_GetLayeredHTEnable(s.mle), 0);
  // With no alternate layer, any code gives 0.
  EXPECT_EQ(MLE_FindPOLIndex(s.mle, 3), 0);
  // Chips used through the scheduler make NLM valid: the use-head range
  // answers for the colour (all lines of head kind 1 here: no kind array).
  const uint16_t used[] = {0};
  EXPECT_EQ(MLE_SetNlmChipUsed(s.mle, 1, 1, used), 0u);
  EXPECT_EQ(MLE_SetRlsDischargeTiming(s.mle, 1), 0u);
  EXPECT_EQ(RLS_IsValid(s.mle->rls), 0);  // no head-kind array: RLS stays off
}

// Auto-bottom range over the smallest mode (one normal layer feeding 8
// rasters, 8 nozzles, pitch 1): base = 500 + ceil(720 x 100 / 720) = 600.
TEST(MleQueries, AutoBottomRange) {
  // Each case gives the resource setup and the expected return code, start, length and stored end.
  // The end is checked even when the call fails.
  struct Case {
    const char* what;
    uint32_t fixedOffset;  // with mode kind 3 enabled
    bool mode3Footer;      // mode kind 3 names a mode with a footer layer
    uint32_t scheduleFlags;
    int32_t layerStart;
    int32_t normalCount;
    uint32_t code, start, length, end;
  };
  const Case cases[] = {
      // target 600 + (1 - 8) = 593: whole cycles to 592, one feed to 600.
      {"fixed offset", 50, false, 0, 0, 100, 0, 600, 50, 650},
      {"beyond the normal phase", 50, false, 0, 0, 75, kMleErrAutoBottomPhase, 0, 0, 650},
      {"head position from the feed phase", 50, false, 0x2, 0, 100, 0, 0, 650, 650},
      {"footer extent of mode 3", 0, true, 0, 0, 100, 0, 600, 30, 630},
      {"target before the layer", 50, false, 0, 1000, 100, kMleErrAutoBottomTarget, 0, 0, 650},
      {"no mode 3", 0, false, 0, 0, 100, kMleErrAutoBottomLayer, 0, 0, 0},
  };
  for (const Case& k : cases) {
    PeResource r = SmallestPageReadyResource();
    r.autoBottomLength = 100;
    r.modes[0].layers[0].start = k.layerStart;
    r.units[0].scheduleFlags = k.scheduleFlags;
    // kindMask 0x9 enables mode kind 3. The second mode reference names mode 8 when a footer is
    // wanted, and mode 7 otherwise.
    if (k.fixedOffset != 0 || k.mode3Footer) {
      r.units[0].kindMask = 0x9;
      r.units[0].autoBottomOffset = k.fixedOffset;
      r.units[0].sources[0].modeRefs = {{7, 0}, {k.mode3Footer ? 8u : 7u, 0}};
      PeMode m8 = r.modes[0];
      m8.id = 8;
      PeLayer footer = m8.layers[0];
      footer.kind = 2;
      footer.start = -10;  // extent: largest start - smallest end = 30
      footer.end = -40;
      m8.layers.push_back(footer);
      r.modes.push_back(m8);
    }
    Scheduler s(r);
    ASSERT_EQ(s.rc, 0u) << k.what;
    const uint8_t page[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 500, 1, page, 0, nullptr), 0u);
    ASSERT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), 0u);
    // The normal phase length is set after mode selection, just before the range is computed. With
    // 75 passes the phase ends before the target.
    s.mle->schedule.phaseCount[2] = k.normalCount;
    uint32_t start = 0, length = 0;
    EXPECT_EQ(MLE_GetAutoBottomRange(s.mle, &start, &length), k.code) << k.what;
    // The end is 600 + 50 for the fixed offset, 600 + 30 for the footer extent, and 0 when no mode
    // 3 exists.
    EXPECT_EQ(s.mle->autoBottomEnd, k.end) << k.what;
    if (k.code == 0) {
      EXPECT_EQ(start, k.start) << k.what;
      EXPECT_EQ(length, k.length) << k.what;
    }
  }
}

TEST(MleQueries, FTransNozzleRangeTable) {
  Scheduler s(SmallestPageReadyResource());
  // With no FTrans table, the index reads 0xFFFFFFFF.
  EXPECT_EQ(MLE_GetFtransCalcPOLIndex(s.mle), 0xFFFFFFFFu);  // no table
  MLE_FTRANS_ENTRY entries[3] = {};
  entries[0] = {0, 0, 10, 12, 20, 1, 0, 7};
  entries[1] = {0, 0, 10, 15, 20, 1, 0, 8};
  entries[2] = {0, 0, 10, 10, 20, 1, 0, 9};
  s.mle->schedule.ftrans = entries;
  s.mle->schedule.phaseCount[4] = 3;
  // The pass count is phaseCount[4], but only while mode flag 0x10 is set.
  EXPECT_EQ(MLE_GetFtransCalcPassNum(s.mle), 0u);  // flag 0x10 clear
  s.mle->schedule.mode.modeFlags = 0x10;
  EXPECT_EQ(MLE_GetFtransCalcPassNum(s.mle), 3u);
  EXPECT_EQ(MLE_GetFtransCalcPOLIndex(s.mle), 7u);
  // Mask 8 matches entries[1]; mask 6 matches no entry and gives 0.
  EXPECT_EQ(MLE_GetFtransCalcPOL(s.mle, 8), 5);
  EXPECT_EQ(MLE_GetFtransCalcPOL(s.mle, 6), 0);
  // Entries after the first are renumbered upward from 40, and the first keeps 7.
  MLE_SetFtransCalcPOLIndex(s.mle, 40);
  EXPECT_EQ(entries[0].overlapMask, 7);
  EXPECT_EQ(entries[1].overlapMask, 40);
  EXPECT_EQ(entries[2].overlapMask, 41);
  // The stack array goes out of scope at the end of the test, so the table pointer is cleared
  // first.
  s.mle->schedule.ftrans = nullptr;
}

TEST(MleQueries, LayeredColourListsAndThresholds) {
  PeResource r = SmallestPageReadyResource();
  PeUnit& u = r.units[0];
  u.colors = 2;
  u.colorCodes = {1, 2};
  u.colorValues = {0, 6};
  u.sources[0].unitFlags = 0x40;
  u.r40Value = 4;
  u.r40Codes = {1, 2, 1, 2};
  u.r40Values = {11, 255, 13, 14};
  // The -5 shift is stored wrapped in a uint16.
  u.r40Shifts = {0, 10, 20, static_cast<uint16_t>(-5)};
  PeLayer alt = r.modes[0].layers[0];
  alt.alternate = true;
  alt.alternates = {9};
  r.modes[0].layers = {alt};
  Scheduler s(r);
  ASSERT_EQ(s.rc, 0u);
  uint8_t codes[32] = {};
  uint32_t n = 0;
  // The entry valued 255 is left out, so the list is 11, 13, 14 and has three codes.
  MLE_GetZRASColorCode(s.mle, &n, codes);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(codes[1], 13);
  // Thresholds 10, 20, -5 (entries 1..3).
  const struct {
    int32_t value;
    uint32_t index;
  } cases[] = {{9, 0}, {10, 1}, {19, 1}, {20, 3}, {100, 3}};
  // The values step across thresholds 10, 20 and -5. Note that 20 and above land on index 3.
  for (const auto& k : cases) EXPECT_EQ(MLE_GetUNDIndex(s.mle, k.value), k.index) << k.value;
  // 9, the layer's alternate, gives index 1; 8 is not listed and gives 0.
  EXPECT_EQ(MLE_FindPOLIndex(s.mle, 9), 1);
  EXPECT_EQ(MLE_FindPOLIndex(s.mle, 8), 0);
}

}  // namespace
