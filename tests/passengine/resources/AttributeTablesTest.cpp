// The nozzle-line attribute tables LHT, NLM, RLS, SSS and YDS: loaders
// (bytes consumed, contents), line-order colour codes, lookups and their
// edge cases.
#include <gtest/gtest.h>

#include <vector>

#include "passengine/resources/Lht.h"
#include "passengine/resources/Nlm.h"
#include "passengine/resources/Rls.h"
#include "passengine/resources/Sss.h"
#include "passengine/resources/Yds.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

using qztest::EngineHost;
using qztest::PeBytes;

// Tests check how many bytes a loader consumed by comparing cur.p with b.data() and b.data() +
// b.size(), so the vector must outlive the cursor and must not be resized while it is in use.
RSC_CURSOR Over(const PeBytes& b) { return RSC_CURSOR{b.data(), b.data() + b.size()}; }

// An object of a module, freed and checked for leaks at the end.
template <typename T, uint32_t (*Alloc)(T**, const IRACS_ENGINE_CALLBACKS*),
          void (*FreeFn)(T**, const IRACS_ENGINE_CALLBACKS*)>
struct Object {
  // Each object owns its own host, so Live() counts only this table's allocations. host is
  // declared before t, so it is built first and destroyed last, after the destructor body has
  // freed t.
  EngineHost host;
  T* t = nullptr;
  Object() { EXPECT_EQ(Alloc(&t, &host.Engine()), 0u); }
  ~Object() {
    // The free function receives the address of t and is expected to null the caller's pointer.
    // The leak check then fails the test if any allocation made through this host is still alive.
    FreeFn(&t, &host.Engine());
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(host.Live(), 0);
  }
};
using Lht = Object<LHT_TABLE, LHT_Allocate, LHT_Free>;
using Nlm = Object<NLM_MAP, NLM_Allocate, NLM_Free>;
using Rls = Object<RLS_TABLE, RLS_Allocate, RLS_Free>;
using Sss = Object<SSS_TABLE, SSS_Allocate, SSS_Free>;
using Yds = Object<YDS_TABLE, YDS_Allocate, YDS_Free>;

// Copies n entries of one virtual nozzle array's layers, or returns an empty vector when the
// getter answers null. The null answer covers an array index outside the configured count and
// arrays that have been freed. n must not exceed the nozzle count the arrays were built for.
std::vector<uint16_t> Layers(const LHT_TABLE* t, int array, int n) {
  const uint16_t* p = LHT_GetLayerArrayOfVirtualNozzleArray(array, t);
  return p ? std::vector<uint16_t>(p, p + n) : std::vector<uint16_t>{};
}

TEST(Lht, LayersAreAssignedFromTheTopLayerDown) {
  struct Case {
    std::vector<uint16_t> starts;
    std::vector<uint16_t> expectedAt;  // layers of nozzles 0, 9, 10, 44, 45, 134, 135, 179
    uint16_t halftoneOfNozzle0;
  };
  // Both cases expect the same layers. In the second, nozzles 0 to 9 lie before layer 0's start of
  // 10, yet they still get layer 0 and halftone 11. Nozzles 135 and 179 fall in the last layer,
  // whose halftone is 14.
  const Case cases[] = {{{0, 45, 90, 135}, {0, 0, 0, 0, 1, 2, 3, 3}, 11},
                        {{10, 45, 90, 135}, {0, 0, 0, 0, 1, 2, 3, 3}, 11}};
  for (const Case& c : cases) {
    Lht o;
    // Without SetOnOff(1) the loader reads nothing, as the next test shows, so the table is
    // enabled before loading.
    LHT_SetOnOff(1, o.t);
    LHT_SetVirtualNozzleArrayNum(1, o.t);
    const PeBytes block = qztest::LhtBlock({c.starts}, {{11, 12, 13, 14}}, 1);
    RSC_CURSOR cur = Over(block);
    // Version 1, 3 carries the stacked flag byte, which the block supplies as 1. The check that
    // follows reads it back.
    ASSERT_EQ(LHT_LoadFromResource(&cur, 1, 3, o.t), 0u);
    EXPECT_EQ(cur.p, block.data() + block.size());
    EXPECT_EQ(LHT_GetStackedHTEachNozzleLineFlag(o.t), 1);
    // Layer and halftone arrays exist only after this call. Their length is the nozzle count given
    // here, 180, which bounds the indices read below.
    ASSERT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(180, o.t), 0u);
    const std::vector<uint16_t> all = Layers(o.t, 0, 180);
    const int at[] = {0, 9, 10, 44, 45, 134, 135, 179};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(all[at[i]], c.expectedAt[i]) << at[i];
    EXPECT_EQ(LHT_GetHalftoneIndexArrayOfVirtualNozzleArray(0, o.t)[0], c.halftoneOfNozzle0);
    EXPECT_EQ(LHT_GetHalftoneIndexArrayOfVirtualNozzleArray(0, o.t)[179], 14);
    // Only one virtual nozzle array was configured, so index 1 is out of range, and so is -1.
    EXPECT_EQ(LHT_GetLayerArrayOfVirtualNozzleArray(1, o.t), nullptr);
    EXPECT_EQ(LHT_GetLayerArrayOfVirtualNozzleArray(-1, o.t), nullptr);
  }
}

TEST(Lht, DisabledReadsNothingAndGivesZeros) {
  Lht o;
  LHT_SetVirtualNozzleArrayNum(2, o.t);
  const PeBytes block = qztest::LhtBlock({{0, 4}, {0, 4}}, {{1, 2}, {3, 4}}, 1);
  RSC_CURSOR cur = Over(block);
  // The table is still disabled, so the loader returns success yet leaves the cursor at the
  // block's start. The layer arrays built next hold only zeros.
  EXPECT_EQ(LHT_LoadFromResource(&cur, 1, 4, o.t), 0u);
  EXPECT_EQ(cur.p, block.data());
  ASSERT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), 0u);
  EXPECT_EQ(Layers(o.t, 1, 8), std::vector<uint16_t>(8, 0));
  // Before 1.3 there is no stacked flag byte.
  LHT_SetOnOff(1, o.t);
  // This block has no stacked flag byte, matching the older version 1, 2 passed to the loader,
  // which consumes the whole block.
  const PeBytes old = qztest::LhtBlock({{0, 4}, {0, 4}}, {{1, 2}, {3, 4}}, std::nullopt);
  cur = Over(old);
  EXPECT_EQ(LHT_LoadFromResource(&cur, 1, 2, o.t), 0u);
  EXPECT_EQ(cur.p, old.data() + old.size());
  // A different nozzle count rebuilds the arrays; the same count reuses them.
  ASSERT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(4, o.t), 0u);
  // The loaded starts are 0 and 4, so all four nozzles sit in layer 0. With 6 nozzles, nozzles 4
  // and 5 reach layer 1's start.
  EXPECT_EQ(Layers(o.t, 1, 4), (std::vector<uint16_t>{0, 0, 0, 0}));
  ASSERT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(6, o.t), 0u);
  EXPECT_EQ(Layers(o.t, 1, 6), (std::vector<uint16_t>{0, 0, 0, 0, 1, 1}));
  // Once the arrays are freed, the getter answers null for every index.
  LHT_Free_p_layer_array(o.t);
  EXPECT_EQ(LHT_GetLayerArrayOfVirtualNozzleArray(0, o.t), nullptr);
}

TEST(Lht, ShortBlockAndFailedPerNozzleArrays) {
  Lht o;
  LHT_SetOnOff(1, o.t);
  LHT_SetVirtualNozzleArrayNum(2, o.t);
  PeBytes block = qztest::LhtBlock({{0, 4}, {0, 4}}, {{1, 2}, {3, 4}}, 1);
  // Dropping the last byte makes the block short. The loader then reports a format error and
  // rewinds nothing, because it never advanced the cursor.
  block.pop_back();
  RSC_CURSOR cur = Over(block);
  EXPECT_EQ(LHT_LoadFromResource(&cur, 1, 4, o.t), kRscErrFormat);
  EXPECT_EQ(cur.p, block.data());
  // Pointer array, then a layer array, of the per-nozzle arrays.
  o.host.FailAllocation(1);
  EXPECT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), kLhtErrStartPointers);
  o.host.FailAllocation(2);
  EXPECT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), kLhtErrStartArray);
  o.host.FailAllocation(4);
  EXPECT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), kLhtErrHalftonePointers);
  o.host.FailAllocation(5);
  EXPECT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), kLhtErrHalftoneArray);
  // A failed build leaves no layer array behind. The next unhindered call succeeds, so the table
  // remains usable after a failure.
  EXPECT_EQ(LHT_GetLayerArrayOfVirtualNozzleArray(0, o.t), nullptr);
  EXPECT_EQ(LHT_CreateLayerArrayOfVirtualNozzleArray(8, o.t), 0u);
}

// Line-order colour codes, one rule for NLM, RLS and YDS.
TEST(NozzleLineCodes, PlainAndSplitFormsInEveryTable) {
  const uint8_t codes[] = {1, 2, 3, 4};
  struct Case {
    bool split;
    int32_t blocks;
    uint32_t count;  // plain: codes given; split: block length
    uint32_t nlm, rls, yds;
    std::vector<uint8_t> lines;
  };
  // The plain form with 4 codes reverses them into line order, while 3 codes for 4 lines are
  // refused with a code per table. The split form reverses the order of the blocks but keeps the
  // order within each block: 2 blocks of 2 give 3, 4, 1, 2, and 1 block of 4 gives 1, 2, 3, 4. A
  // single block of 2 and zero blocks are refused with distinct codes.
  const Case cases[] = {
      {false, 0, 4, 0, 0, 0, {4, 3, 2, 1}},
      {false, 0, 3, 985, 996, 1001, {}},
      {true, 2, 2, 0, 0, 0, {3, 4, 1, 2}},
      {true, 1, 2, 987, 998, 1003, {}},
      {true, 0, 2, 986, 997, 1002, {}},
      {true, 1, 4, 0, 0, 0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    EngineHost host;
    struct {
      NLM_MAP* t = nullptr;
    } n;
    struct {
      RLS_TABLE* t = nullptr;
    } r;
    struct {
      YDS_TABLE* t = nullptr;
    } y;
    ASSERT_EQ(NLM_Allocate(&n.t, &host.Engine()), 0u);
    ASSERT_EQ(RLS_Allocate(&r.t, &host.Engine()), 0u);
    ASSERT_EQ(YDS_Allocate(&y.t, &host.Engine()), 0u);
    // All three tables are prepared for 4 nozzle lines, which is the count the codes are checked
    // against.
    ASSERT_EQ(NLM_PrepareBeforeLoadingResource(1, 4, 0, n.t), 0u);
    ASSERT_EQ(RLS_PrepareBeforeLoadingModelResource(4, 0, r.t), 0u);
    ASSERT_EQ(YDS_PrepareBeforeLoadingResource(4, 1, 1, y.t), 0u);
    // A non-default resolution of 10 makes the split scaling visible.
    y.t->effectiveResolution = 10;
    const uint32_t got[] = {
        c.split ? NLM_SetZrasColorCodeInOrderOfNozzleLineForSplit(c.blocks, c.count, codes, n.t)
                : NLM_SetZrasColorCodeInOrderOfNozzleLine(c.count, codes, n.t),
        c.split ? RLS_SetZrasColorCodeInOrderOfNozzleLineForSplit(c.blocks, c.count, codes, r.t)
                : RLS_SetZrasColorCodeInOrderOfNozzleLine(c.count, codes, r.t),
        c.split ? YDS_SetZrasColorCodeInOrderOfNozzleLineForSplit(c.blocks, c.count, codes, y.t)
                : YDS_SetZrasColorCodeInOrderOfNozzleLine(c.count, codes, y.t)};
    EXPECT_EQ(got[0], c.nlm);
    EXPECT_EQ(got[1], c.rls);
    EXPECT_EQ(got[2], c.yds);
    // Refused cases carry no expected order, so their line codes are not inspected.
    if (!c.lines.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(n.t->lineCodes, n.t->lineCodes + 4), c.lines);
      EXPECT_EQ(std::vector<uint8_t>(r.t->lineCodes, r.t->lineCodes + 4), c.lines);
      EXPECT_EQ(std::vector<uint8_t>(y.t->lineCodes, y.t->lineCodes + 4), c.lines);
    }
    // The split form scales the effective resolution on success only.
    EXPECT_EQ(y.t->effectiveResolution, c.split && c.yds == 0 ? 10 * c.count : 10);
    NLM_Free(&n.t, &host.Engine());
    RLS_Free(&r.t, &host.Engine());
    YDS_Free(&y.t, &host.Engine());
    EXPECT_EQ(host.Live(), 0);
  }
}

TEST(Nlm, ChipsGiveHeadShiftsAndRanges) {
  Nlm o;
  ASSERT_EQ(NLM_PrepareBeforeLoadingResource(4, 3, 1, o.t), 0u);
  const PeBytes kinds = {1, 0, 2, 0, 1, 0};
  RSC_CURSOR cur = Over(kinds);
  ASSERT_EQ(NLM_LoadHeadKindOfNozzleLine(&cur, o.t), 0u);
  EXPECT_EQ(cur.p, kinds.data() + 6);
  const uint8_t codes[] = {7, 8, 9};  // lines get 9, 8, 7
  ASSERT_EQ(NLM_SetZrasColorCodeInOrderOfNozzleLine(3, codes, o.t), 0u);
  // The map reports invalid until chip usage has been set.
  EXPECT_EQ(NLM_IsValid(o.t), 0);
  const uint16_t kind1[] = {0, 1};
  const uint16_t kind2[] = {3};
  ASSERT_EQ(NLM_SetChipUsed(1, 2, kind1, o.t), 0u);
  EXPECT_EQ(NLM_IsValid(o.t), 1);
  ASSERT_EQ(NLM_SetChipUsed(2, 1, kind2, o.t), 0u);
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(9, o.t), 2);  // 4 - 1 - 1
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(8, o.t), 0);  // kind 2: 4 - 1 - 3
  EXPECT_EQ(NLM_GetBaseHeadVerticalShiftAmount(o.t), 0);  // the kind-2 line is the base
  EXPECT_EQ(NLM_GetHeadTopShiftAmount(9, o.t), -2);
  uint16_t first = 9, last = 9;
  NLM_GetUseHeadRange(8, &first, &last, o.t);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  // An absent code answers with line 0's head kind.
  NLM_GetUseHeadRange(55, &first, &last, o.t);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(55, o.t), 2);
  // A count of 0 gives shift 0; other kinds count as kind 1; negative counts as 0.
  ASSERT_EQ(NLM_SetChipUsed(1, 0, nullptr, o.t), 0u);
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(9, o.t), 0);
  ASSERT_EQ(NLM_SetChipUsed(5, 2, kind1, o.t), 0u);
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(7, o.t), 2);
  // -3 wraps to a large unsigned count and is treated as no chips, so the shift is 0.
  ASSERT_EQ(NLM_SetChipUsed(1, static_cast<uint32_t>(-3), kind1, o.t), 0u);
  EXPECT_EQ(NLM_GetHeadVerticalShiftAmount(7, o.t), 0);
}

TEST(Rls, DischargeTimingSelectsTheAreasThatMayFire) {
  Rls o;
  ASSERT_EQ(RLS_PrepareBeforeLoadingModelResource(2, 1, o.t), 0u);
  const uint16_t kinds[] = {1, 2};
  ASSERT_EQ(RLS_CopyHeadKindOfNozzleLine(kinds, 2, 1, o.t), 0u);
  EXPECT_EQ(o.t->kind2Num, 1);
  const uint8_t codes[] = {5, 6};  // line 0: 6, line 1: 5
  ASSERT_EQ(RLS_SetZrasColorCodeInOrderOfNozzleLine(2, codes, o.t), 0u);
  RLS_SetArrayOfNozzleAreaOfDischargeTimingExistence(1, o.t);
  const PeBytes block = qztest::RlsBlock({{1, 2}});
  RSC_CURSOR cur = Over(block);
  ASSERT_EQ(RLS_LoadNozzleAreaOfEachDischargeTiming(&cur, o.t), 0u);
  EXPECT_EQ(cur.p, block.data() + block.size());
  EXPECT_EQ(RLS_IsValid(o.t), 0);
  struct Case {
    int timing, code, area;
    uint8_t disabled;
  };
  // Only code 5's kind-2 line is ever disabled. Under timing 1, area 3 is disabled but area 1 is
  // not. Under timing 2, areas 1 and 2 are both disabled. Timings 0 and 3, code 6 and the unknown
  // code 77 disable nothing.
  const Case cases[] = {{0, 5, 9, 0}, {3, 5, 9, 0}, {1, 5, 1, 0}, {1, 5, 3, 1}, {1, 6, 3, 0},
                        {2, 5, 1, 1}, {2, 5, 2, 1}, {1, 77, 3, 0}};
  for (const Case& c : cases) {
    RLS_SetDischargeTiming(c.timing, o.t);
    EXPECT_EQ(RLS_JudgedDisableNozzleArea(c.code, c.area, o.t), c.disabled) << c.timing << " " << c.code;
  }
  // Validity turns on only once a discharge timing has been set.
  EXPECT_EQ(RLS_IsValid(o.t), 1);
}

TEST(Sss, ShiftsReadAndLookedUp) {
  Sss o;
  const PeBytes block = qztest::SssBlock(600, {4, 5});
  RSC_CURSOR cur = Over(block);
  // The table is disabled at first, so the cursor stays put and the same cursor can be loaded
  // again after enabling.
  EXPECT_EQ(SSS_LoadFromResource(&cur, o.t), 0u);  // disabled: nothing read
  EXPECT_EQ(cur.p, block.data());
  SSS_SetOnOff(1, o.t);
  ASSERT_EQ(SSS_LoadFromResource(&cur, o.t), 0u);
  // The enabled load consumes 8 bytes: the resolution, the shift count and two shifts.
  EXPECT_EQ(cur.p, block.data() + 8);
  EXPECT_EQ(SSS_GetEnable(o.t), 1);
  EXPECT_EQ(SSS_GetShiftResolution(o.t), 600);
  EXPECT_EQ(SSS_GetShiftNum(o.t), 2);
  EXPECT_EQ(SSS_GetShift(1, o.t), 5);
  // Indices outside 0 to count - 1 give shift 0 rather than failing.
  EXPECT_EQ(SSS_GetShift(-1, o.t), 0);
  EXPECT_EQ(SSS_GetShift(2, o.t), 0);
}

TEST(Sss, FailuresLeaveTheCursor) {
  Sss o;
  SSS_SetOnOff(1, o.t);
  PeBytes block = qztest::SssBlock(600, {4, 5});
  RSC_CURSOR cur = Over(block);
  // The shift array is the first allocation. Its failure returns its own code without moving the
  // cursor.
  o.host.FailAllocation(1);
  EXPECT_EQ(SSS_LoadFromResource(&cur, o.t), kSssErrShifts);
  EXPECT_EQ(cur.p, block.data());
  block.pop_back();
  cur = Over(block);
  EXPECT_EQ(SSS_LoadFromResource(&cur, o.t), kRscErrFormat);
}

TEST(Yds, CorrectionRatiosGiveShiftsPerLineAndEntry) {
  Yds o;
  ASSERT_EQ(YDS_PrepareBeforeLoadingResource(3, 1, 1, o.t), 0u);
  const PeBytes block = {0x2C, 0x01, 0, 0, 1, 0, 5, 0};  // resolution 300; columns 0, 1, 5
  RSC_CURSOR cur = Over(block);
  ASSERT_EQ(YDS_LoadResolutionBetweenNozzles(&cur, o.t), 0u);
  ASSERT_EQ(YDS_LoadHeadColumnOfNozzleLine(&cur, o.t), 0u);
  EXPECT_EQ(cur.p, block.data() + 8);
  const uint8_t codes[] = {3, 2, 1};  // lines: 1, 2, 3
  ASSERT_EQ(YDS_SetZrasColorCodeInOrderOfNozzleLine(3, codes, o.t), 0u);
  const int16_t num0[] = {1, -1}, num1[] = {2, 3};
  const int16_t den0[] = {3, 3}, den1[] = {0, 4};
  const int16_t* nums[] = {num0, num1};
  const int16_t* dens[] = {den0, den1};
  EXPECT_EQ(YDS_IsValid(o.t), 0);
  // Two columns, each with two ratios. Each shift is the 300 resolution times numerator over
  // denominator.
  ASSERT_EQ(YDS_SetCorrectionArray(2, 2, nums, dens, o.t), 0u);
  EXPECT_EQ(YDS_IsValid(o.t), 1);
  struct Case {
    uint32_t code;
    int entry;
    uint16_t shift;
  };
  // Line 0 (code 1, column 0): 300/3 = 100 and -300/3 = -100; line 1
  // (column 1): zero denominator 0, 900/4 = 225; line 2 (column 5, no
  // ratios): 0; entries outside line count x 2: 0.
  const Case cases[] = {{1, 0, 100}, {1, 1, static_cast<uint16_t>(-100)}, {2, 0, 0}, {2, 1, 225}, {3, 0, 0},
                        {77, 1, static_cast<uint16_t>(-100)}, {1, 6, 0}, {1, -1, 0}, {3, 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(YDS_GetShiftAmount(c.code, c.entry, o.t), c.shift) << c.code << " " << c.entry;
  // A later call replaces the arrays.
  ASSERT_EQ(YDS_SetCorrectionArray(1, 1, nums, dens, o.t), 0u);
  EXPECT_EQ(YDS_GetShiftAmount(1, 0, o.t), 100);
  EXPECT_EQ(YDS_GetShiftAmount(1, 1, o.t), 0);  // now line 1, whose column has no ratios
  // Freeing nulls the numerator pointer, so a later call starts from empty arrays.
  YDS_FreeArrayOfInputCorrection(o.t);
  EXPECT_EQ(o.t->numerators, nullptr);
}

TEST(Yds, AllocationFailuresGiveTheirCodes) {
  const int16_t num[] = {1}, den[] = {1};
  const int16_t* nums[] = {num};
  const int16_t* dens[] = {den};
  // The failures follow allocation order: numerator pointers, numerator arrays, denominator
  // pointers, denominator arrays, then the shift array.
  const uint32_t expected[] = {kYdsErrNumeratorPointers, kYdsErrNumerators, kYdsErrDenominatorPointers,
                               kYdsErrDenominators, kYdsErrShifts};
  for (int k = 1; k <= 5; ++k) {
    Yds o;
    ASSERT_EQ(YDS_PrepareBeforeLoadingResource(1, 1, 1, o.t), 0u);
    o.host.FailAllocation(k);
    EXPECT_EQ(YDS_SetCorrectionArray(1, 1, nums, dens, o.t), expected[k - 1]) << k;
  }
  for (int k = 1; k <= 2; ++k) {
    Yds o;
    o.host.FailAllocation(k);
    // Prepare allocates the head column array before the line code array, so failing allocation 1
    // or 2 yields the matching code.
    EXPECT_EQ(YDS_PrepareBeforeLoadingResource(1, 1, 1, o.t), k == 1 ? kYdsErrHeadColumns : kYdsErrLineCodes);
  }
}

}  // namespace
