// The loss-nozzle store: work-area sizes and failures, the host's loss list,
// the split layout's conversions, virtual nozzles, head look-up, pass bits
// and complement records.
#include <gtest/gtest.h>

#include "ComplementRig.h"
#include "support/EngineHost.h"

namespace {

using lnctest::Lost;
using lnctest::Rig;
using lnctest::ScriptedHost;
using lnctest::TwoHeads;

// Each Store allocates a context on its own engine host and builds a line table mapping ink i to
// line i and colour code i+1. Its destructor exits the work area, frees the context and requires
// the host to have no live blocks, so every case also checks for leaks.
struct Store {
  qztest::EngineHost host;
  CCMN_CONTEXT* c = nullptr;
  std::vector<int16_t> lines;
  std::vector<uint8_t> codes;
  CCMN_LINE_TABLE line{};
  explicit Store(int inks) {
    EXPECT_EQ(CCMN_Allocate(&c, &host.Engine()), 0u);
    for (int i = 0; i < inks; ++i) lines.push_back(static_cast<int16_t>(i)), codes.push_back(static_cast<uint8_t>(i + 1));
    line = {lines.data(), codes.data(), static_cast<int16_t>(inks), 0, 0, static_cast<int16_t>(inks)};
  }
  // The loss maximum must be set before InitWorkArea, because init divides it among the inks.
  uint32_t Init(int inks, uint16_t lossMax, int8_t split = 0, const CCMN_SPLIT_TABLE* table = nullptr) {
    CCMN_SetLossNozzleMax(lossMax, c);
    return CCMN_InitWorkArea(c, static_cast<int16_t>(inks), 1, 0, &line, split, table, nullptr, nullptr);
  }
  ~Store() {
    CCMN_ExitWorkArea(c);
    CCMN_Free(&c, &host.Engine());
    EXPECT_EQ(host.Live(), 0);
  }
};

TEST(Ccmn, WorkAreaSizesAndRefusals) {
  struct Case {
    const char* what;
    int inks;
    uint16_t lossMax;
    uint32_t code;
    uint16_t perInk;
  };
  // The per-ink maximum is lossMax divided by the ink count: 10 over 3 gives 3. 2 over 3 gives 0,
  // which is refused, and a single ink takes all 32767.
  const Case cases[] = {{"10 over 3 inks", 3, 10, 0, 3},
                        {"2 over 3 inks", 3, 2, kCcmnErrPerInkMax, 0},
                        {"no inks", 0, 10, kCcmnErrArgument, 0},
                        {"one ink takes all", 1, 32767, 0, 32767}};
  for (const Case& k : cases) {
    // The line table needs at least one ink even for the case that initialises with none.
    Store s(std::max(k.inks, 1));
    EXPECT_EQ(s.Init(k.inks, k.lossMax), k.code) << k.what;
    EXPECT_EQ(CCMN_GetLossNozzleMaxPerInk(s.c), k.perInk) << k.what;
  }
  {
    Store s(2);
    // Line index 2 does not exist among two inks, so init refuses it.
    s.lines[1] = 2;  // beyond the inks
    EXPECT_EQ(s.Init(2, 10), kCcmnErrArgument);
    const uint16_t positions[2] = {0, 0};
    const CCMN_SPLIT_TABLE noSubLines = {0, s.codes.data(), positions};
    s.lines[1] = 1;
    // Splitting is refused both with a table of zero sub-lines and with no table at all.
    EXPECT_EQ(s.Init(2, 10, 1, &noSubLines), kCcmnErrArgument);
    EXPECT_EQ(s.Init(2, 10, 1, nullptr), kCcmnErrArgument);
    EXPECT_EQ(s.Init(2, 10), 0u);
    // A second init over an initialised work area is refused.
    EXPECT_EQ(s.Init(2, 10), kComplementErrWorkArea);
  }
  // The blocks in the order they are obtained, and the code of each.
  const uint32_t order[] = {kCcmnErrSearchMemory,      kCcmnErrSearchMemory,      kCcmnErrSearchMemory,
                            kCcmnErrLossMemory,        kCcmnErrComplementMemory,  kCcmnErrLossMemory,
                            kCcmnErrComplementMemory,  kCcmnErrLossMemory,        kCcmnErrComplementMemory,
                            kCcmnErrComplementMemory,  kCcmnErrComplementMemory,  kCcmnErrComplementMemory,
                            kCcmnErrComplementMemory,  kCcmnErrComplementMemory,  kCcmnErrHeadPositionMemory,
                            kCcmnErrHeadInfoMemory,    kCcmnErrHeadInfoMemory};
  // FailAllocation(k + 1) fails the (k + 1)th allocation, so each pass expects the code of the
  // block at that place. The check after the loop confirms a full init makes exactly as many
  // allocations as the list holds.
  for (size_t k = 0; k < std::size(order); ++k) {
    Store s(1);
    s.host.FailAllocation(static_cast<long>(k + 1));
    EXPECT_EQ(s.Init(1, 1), order[k]) << "allocation " << k + 1;
  }
  Store whole(1);
  const long before = whole.host.AllocCalls();
  EXPECT_EQ(whole.Init(1, 1), 0u);
  EXPECT_EQ(whole.host.AllocCalls() - before, static_cast<long>(std::size(order)));
}

TEST(Ccmn, LossListFromTheHost) {
  Rig r(TwoHeads());
  ASSERT_EQ(r.Init(kLncModulePmc, 6), 0u);  // 3 per ink
  CCMN_CONTEXT* c = r.Store();
  const int pitch = MLE_GetNozzlePitchIncludedNozzleInfo(r.s.mle);
  const auto nozzles = [c](int16_t ink) {
    std::vector<int> out;
    for (int j = 0; j < CCMN_GetLossNozzleNum(c, ink); ++j) out.push_back(c->loss[ink][j].nozzle);
    return out;
  };
  EXPECT_EQ(r.Report({Lost(0, 1, 2)}), 0u);
  EXPECT_EQ(r.Report({Lost(0, 1, 2)}), 0u);  // reported twice: one record
  ASSERT_EQ(nozzles(0), std::vector<int>{2});
  // The virtual offset is the nozzle times the pitch: nozzle 2 gives 2 * pitch.
  EXPECT_EQ(c->loss[0][0].virtualOffset, 2 * pitch);
  EXPECT_EQ(c->loss[0][0].startRaster, 0u);
  // The base raster is set per ink; this one applies to ink 1 only.
  CCMN_SetBaseRaster(c, 1, -5);
  EXPECT_EQ(r.Report({Lost(1, 2, 3)}), 0u);
  EXPECT_EQ(c->loss[1][0].virtualOffset, (3 + 4) * pitch);  // head 1 starts at virtual nozzle 4
  EXPECT_EQ(c->loss[1][0].startRaster, 0u);                 // a negative base raster counts as 0
  CCMN_SetBaseRaster(c, 0, 40);
  EXPECT_EQ(r.Report({Lost(0, 1, 0), Lost(0, 1, 1), Lost(0, 1, 3)}), 0u);  // the third finds the list full
  EXPECT_EQ(nozzles(0), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(c->loss[0][1].startRaster, 40u);
  EXPECT_EQ(r.Report({Lost(0, 1, 0, 0), Lost(0, 1, 4, 0)}), 0u);  // removed; an unknown one is ignored
  EXPECT_EQ(nozzles(0), (std::vector<int>{2, 1}));
  // Ink 0 holds two records and ink 1 holds one, three in all.
  EXPECT_EQ(CCMN_GetLossNozzleNumTotal(c), 3);
  EXPECT_EQ(CCMN_GetNozzleState(c, 0, 0, 1, 1), 1);
  EXPECT_EQ(CCMN_GetNozzleState(c, 0, 0, 1, 2), 0);
  EXPECT_EQ(CCMN_GetNozzleState(c, 0, 1, 1, 1), 0);

  struct Refusal {
    const char* what;
    std::vector<CCMN_LOSS_NOZZLE_ENTRY> list;
    uint32_t code;
  };
  const Refusal refusals[] = {{"head 2 of two", {Lost(2, 1, 0)}, kCcmnErrHead},
                              {"head -1", {Lost(-1, 1, 0)}, kCcmnErrHead},
                              {"nozzle 5 of five", {Lost(0, 1, 5)}, kCcmnErrNozzle},
                              {"nozzle -1", {Lost(0, 1, -1)}, kCcmnErrNozzle},
                              {"colour code not listed", {Lost(0, 9, 0)}, kCcmnErrColorCode},
                              {"entries before the error keep their effect", {Lost(0, 2, 4), Lost(5, 1, 0)},
                               kCcmnErrHead}};
  for (const Refusal& k : refusals) EXPECT_EQ(r.Report(k.list), k.code) << k.what;
  EXPECT_EQ(CCMN_GetLossNozzleNum(c, 1), 2);
  ScriptedHost::nullEntries = true;
  // A host answer with null entries is an argument error, while a null list or an empty report
  // changes nothing and succeeds.
  EXPECT_EQ(r.Report({Lost(0, 1, 0)}), kCcmnErrArgument);
  ScriptedHost::nullEntries = false;
  ScriptedHost::nullList = true;
  EXPECT_EQ(r.Report({Lost(0, 1, 0)}), 0u);
  ScriptedHost::nullList = false;
  EXPECT_EQ(r.Report({}), 0u);
  ScriptedHost::answer = false;
  // When the host query reports failure, the update fails with kCcmnErrQuery.
  EXPECT_EQ(r.Report({Lost(0, 1, 0)}), kCcmnErrQuery);
  ScriptedHost::answer = true;
  // The query's arguments: a is not passed on.
  ScriptedHost::entries.clear();
  EXPECT_EQ(LNC_UpdateLossNozzleInfo(r.h, r.s.mle, 7, 8, 9, 10), 0u);
  EXPECT_EQ(ScriptedHost::lastArgs, (std::vector<int>{0, 0, 8, 9, 10}));
  // Without a query function the update also fails with kCcmnErrQuery.
  r.s.host.Common().LossNozzleQuery = nullptr;
  r.s.host.Engine();
  EXPECT_EQ(r.Report({Lost(0, 1, 0)}), kCcmnErrQuery);
  // The earlier three records plus nozzle 4 on ink 1 make four.
  EXPECT_EQ(CCMN_GetLossNozzleNumTotal(c), 4);
}

TEST(Ccmn, SplitLayoutConversions) {
  Rig r(TwoHeads());
  ASSERT_EQ(r.Init(kLncModulePmc, 6), 0u);
  const uint8_t splitCodes[6] = {10, 11, 12, 13, 14, 15};
  // One head of three positions, two sub-lines each; inks 0 and 1 stand
  // for positions 0 and 2 (the position list names a third that the page
  // has not).
  const uint16_t positions[3] = {0, 2, 1};
  const CCMN_SPLIT_TABLE split = {2, splitCodes, positions};
  CCMN_LINE_TABLE line = r.line;
  line.splitHeadNum = 1;
  line.splitInkNum = 3;
  // The context is copied so the split settings below change this copy only, not the rig's store.
  CCMN_CONTEXT c = *r.Store();
  c.split = 1;
  c.splitTable = &split;
  c.lineTable = &line;
  c.positionsPerHead = 3;
  int16_t ink = -1;
  // Code 15 is index 5, and with two sub-lines that is position 5 / 2 = 2, which is ink 1. Code 10
  // is position 0, ink 0, and code 12 is position 1, which no ink uses.
  EXPECT_EQ(CCMN_ConvertInputInkIndex(&c, 15, &ink), 0u);
  EXPECT_EQ(ink, 1);
  EXPECT_EQ(CCMN_ConvertInputInkIndex(&c, 10, &ink), 0u);
  EXPECT_EQ(ink, 0);
  EXPECT_EQ(CCMN_ConvertInputInkIndex(&c, 12, &ink), kCcmnErrInkIndex);  // position 1: no ink
  EXPECT_EQ(CCMN_ConvertInputInkIndex(&c, 99, &ink), kCcmnErrInkIndex);
  // Ink 1 stands for position 2, whose first sub-line is index 4, code 14.
  EXPECT_EQ(CCMN_ConvertColorCode(&c, 1), 14);
  // Code index 5: sub-line 1 of position 2.
  const int pitch = MLE_GetNozzlePitchIncludedNozzleInfo(r.s.mle);
  uint16_t offset = 0;
  CCMN_ConvertVirtualNozzleOffset(&c, r.s.mle, 0, 3, 15, &offset);
  EXPECT_EQ(offset, pitch * (1 + 2 * 3));
  CCMN_ConvertVirtualNozzleOffset(&c, r.s.mle, 1, 3, 14, &offset);
  EXPECT_EQ(offset, pitch * (0 + 2 * 3 + 4));
  // Back from a virtual nozzle: nozzle d / n, code of sub-line d mod n.
  c.headInfo[1][0] = {0, 0, 10, {0, 10}, {0, 0}, {0, 0}, nullptr, nullptr};
  uint8_t flag = 0;
  CCMN_REAL_NOZZLE first{}, second{};
  EXPECT_EQ(CCMN_ConvertRealNozzleInfo(&c, r.s.mle, 1, 7, &flag, &first, &second), 0u);
  EXPECT_EQ(first.nozzle, 3);
  EXPECT_EQ(first.colorCode, 15);
  const CCMN_SPLIT_TABLE none = {0, splitCodes, positions};
  c.splitTable = &none;
  // With zero sub-lines the reverse conversion is refused.
  EXPECT_EQ(CCMN_ConvertRealNozzleInfo(&c, r.s.mle, 1, 7, &flag, &first, &second), kCcmnErrArgument);
}

TEST(Ccmn, VirtualNozzleOfARaster) {
  Rig r(TwoHeads());
  ASSERT_EQ(r.Init(kLncModulePmc, 6), 0u);
  MLE_NOZZLE_INFO* info = nullptr;
  MLE_GetNozzleInfo(r.s.mle, 0, 0, &info);
  const int pitch = info->pitch;
  ASSERT_EQ(pitch, 2);
  const uint32_t head = 100;
  struct Case {
    const char* what;
    int64_t raster;
    uint32_t code;
    uint8_t hit;
    uint16_t v;
  };
  // A raster at head + v * pitch is virtual nozzle v. Off the pitch grid, the result is hit 0 with
  // code 0. Above the head or past virtual nozzle 8, the call errors with hit 1 and v left
  // unwritten, even when v would not fit in 16 bits.
  const Case cases[] = {{"nozzle 3", head + 3 * pitch, 0, 1, 3},
                        {"between two nozzles", head + 3 * pitch + 1, 0, 0, 0},
                        {"one pitch above nozzle 0", head - pitch, kCcmnErrVirtualNozzle, 1, 77},
                        {"last virtual nozzle", head + 8 * pitch, 0, 1, 8},
                        {"beyond the virtual nozzles", head + 9 * pitch, kCcmnErrVirtualNozzle, 1, 77},
                        {"far beyond 16 bits", head + 70000 * pitch, kCcmnErrVirtualNozzle, 1, 77}};
  for (const Case& k : cases) {
    uint8_t hit = 9;
    uint16_t v = 77;
    EXPECT_EQ(CCMN_CalcVirtualNozzleNo(r.Store(), r.s.mle, 0, static_cast<uint32_t>(k.raster), head, &hit, &v), k.code)
        << k.what;
    EXPECT_EQ(hit, k.hit) << k.what;
    EXPECT_EQ(v, k.v) << k.what;
  }
  r.s.mle->info.pitch = 0;
  uint8_t hit = 9;
  uint16_t v = 77;
  // A pitch of 0 is refused before hit is written.
  EXPECT_EQ(CCMN_CalcVirtualNozzleNo(r.Store(), r.s.mle, 0, head, head, &hit, &v), kCcmnErrVirtualNozzle);
  EXPECT_EQ(hit, 9);
}

TEST(Ccmn, HeadOfAVirtualNozzle) {
  Rig r(TwoHeads());
  ASSERT_EQ(r.Init(kLncModulePmc, 6), 0u);
  CCMN_CONTEXT* c = r.Store();
  // Head 0: virtual 0..4, shares 4 with head 1 (virtual 4..8).
  c->headInfo[0][0] = {0, 0, 5, {0, 5}, {0, 0}, {4, 5}, nullptr, nullptr};
  c->headInfo[0][1] = {0, 4, 5, {0, 5}, {0, 1}, {0, 0}, nullptr, nullptr};
  struct Case {
    const char* what;
    uint16_t v;
    int firstHead;  // -1: zeroed
    uint8_t flag;   // 7: not written
    int secondHead;
  };
  // Nozzle 4 lies in both heads, so flag 1 names head 1 as the second. A nozzle in no head zeroes
  // the first record and leaves flag unwritten.
  const Case cases[] = {{"inside head 0", 2, 0, 0, -1},
                        {"shared: head 0 and the next", 4, 0, 1, 1},
                        {"inside head 1", 6, 1, 0, -1},
                        {"beyond every head", 9, -1, 7, -1}};
  for (const Case& k : cases) {
    uint8_t flag = 7;
    CCMN_HEAD_INFO first{}, second{};
    first.span = 99;
    CCMN_GetIncludeHeadInfo(c, k.v, 0, &flag, &first, &second);
    EXPECT_EQ(flag, k.flag) << k.what;
    if (k.firstHead < 0) {
      EXPECT_EQ(first.span, 0) << k.what;
    } else {
      EXPECT_EQ(first.headIndex, k.firstHead) << k.what;
      EXPECT_EQ(first.headOffset, c->headInfo[0][k.firstHead].headOffset) << k.what;
    }
    if (k.secondHead >= 0) {
      EXPECT_EQ(second.headIndex, k.secondHead) << k.what;
    }
  }
  // Past head 0's used range the nozzle is head 1's, which shares it with
  // its previous head; a first head naming a previous one has none.
  c->headInfo[0][0].used[1] = 3;
  uint8_t flag = 7;
  CCMN_HEAD_INFO first{}, second{};
  CCMN_GetIncludeHeadInfo(c, 4, 0, &flag, &first, &second);
  EXPECT_EQ(first.headIndex, 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(second.headIndex, 0);
  c->headInfo[0][0] = {0, 0, 5, {0, 5}, {0, 2}, {0, 0}, nullptr, nullptr};
  flag = 7;
  CCMN_GetIncludeHeadInfo(c, 1, 0, &flag, &first, &second);
  EXPECT_EQ(first.headIndex, 0);
  EXPECT_EQ(flag, 0);
}

TEST(Ccmn, PassBitsAndComplementRecords) {
  Rig r(TwoHeads());
  ASSERT_EQ(r.Init(kLncModulePmc, 4), 0u);  // 2 per ink
  CCMN_CONTEXT* c = r.Store();
  ASSERT_EQ(r.Report({Lost(0, 1, 2)}), 0u);
  for (uint32_t raster : {10u, 11u, 12u}) EXPECT_EQ(CCMN_SetComplateRasterInfo(0, 0, raster, 3, 0, c), 0u);
  EXPECT_EQ(CCMN_GetComplateRasterNum(c, 0), 2);  // the third is dropped
  uint32_t raster = 0;
  uint16_t word = 0;
  CCMN_GetComplateRasterPos(c, 0, 1, &raster, &word);
  EXPECT_EQ(raster, 11u);
  EXPECT_EQ(word, 3);
  CCMN_LOSS_NOZZLE* loss = nullptr;
  CCMN_GetLossNozzleInfo(c, 0, 1, &loss);
  EXPECT_EQ(loss, &c->loss[0][0]);
  // Ink 0 has only one loss record, and there are only two inks, so both calls are argument
  // errors.
  EXPECT_EQ(CCMN_SetComplateRasterInfo(0, 1, 13, 3, 0, c), kCcmnErrArgument);  // no second loss record
  EXPECT_EQ(CCMN_SetComplateRasterInfo(2, 0, 13, 3, 0, c), kCcmnErrArgument);  // no third ink
  CCMN_ResetComplateRasterInfo(c);
  EXPECT_EQ(CCMN_GetComplateRasterNum(c, 0), 0);

  // Pass offsets 0, 9 and 31: the bits read back, the others stay clear.
  CCMN_UpdateLossPattern(c, 0, 0, 0, 1, 1, 1);
  CCMN_UpdateLossPattern(c, 0, 0, 9, 0, 1, 1);  // secondary lost needs secondary present
  CCMN_UpdateLossPattern(c, 0, 0, 31, 1, 0, 0);
  CCMN_SetComplateStackPassNum(c, 0, 0, 5, 2);
  const uint8_t want[3][4] = {{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 0, 1, 1}};
  const int16_t offsets[3] = {0, 9, 31};
  for (int k = 0; k < 3; ++k) {
    uint8_t got[4] = {};
    CCMN_GetLossPattern(c, 0, 0, offsets[k], &got[0], &got[1], &got[2], &got[3]);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want[k], want[k] + 4)) << offsets[k];
  }
  // The third output is set at exactly the three updated offsets, so each offset from 0 to 31 has
  // its own bit.
  for (int16_t p = 0; p < 32; ++p) {
    uint8_t got[4] = {};
    CCMN_GetLossPattern(c, 0, 0, p, &got[0], &got[1], &got[2], &got[3]);
    EXPECT_EQ(got[2], p == 0 || p == 9 || p == 31 ? 1 : 0) << p;
  }
  // A reset clears all four outputs at every offset and the stored stack pass number.
  CCMN_ResetLossPattern(c, 0, 0);
  for (int16_t p : offsets) {
    uint8_t got[4] = {9, 9, 9, 9};
    CCMN_GetLossPattern(c, 0, 0, p, &got[0], &got[1], &got[2], &got[3]);
    EXPECT_EQ(got[0] + got[1] + got[2] + got[3], 0) << p;
  }
  EXPECT_EQ(CCMN_GetComplateStackPassNum(c, 0, 0, 5), 0);

  // The window: an ink whose search end reaches the start of its nozzle
  // line keeps the search going; an end of all ones never does.
  CCMN_SetSearchArea(c, 0, 0, 0xFFFFFFFF);
  CCMN_SetSearchArea(c, 1, 0, 50);
  // With ink 1's end at 50, raster 50 keeps the search going (0) and raster 51 ends it (1).
  EXPECT_EQ(CCMN_JudgeSearchLoopEnd(c, r.s.mle, 50), 0);
  EXPECT_EQ(CCMN_JudgeSearchLoopEnd(c, r.s.mle, 51), 1);
  CCMN_SetSearchArea(c, 1, 0, 0xFFFFFFFF);
  // Even a raster near the top of the 32-bit range does not keep a search going when both ends are
  // all ones.
  EXPECT_EQ(CCMN_JudgeSearchLoopEnd(c, r.s.mle, static_cast<uint32_t>(-100)), 1);
}

}  // namespace
