// The pass-mask complement: table choice and mask values from a complement
// raster's pass bits, the ring of per-pass lists, and what a pass reads
// from it.
#include <gtest/gtest.h>

#include <map>

#include "ComplementRig.h"

namespace {

using lnctest::Lost;
using lnctest::Rig;

// One head of 8 nozzles at pitch 1, two colours: a raster R lies under
// virtual nozzle v of a pass whose head stands at R - v.
mletest::ModeRecipe OneHead() {
  mletest::ModeRecipe m;
  m.heads = {8};
  m.pitch = 1;
  m.colorOffsets = {0, 0};
  m.layers = {mletest::Layer(1, 0, 0, {8}, {{0, 8}}, {0}, {1})};
  return m;
}

// A PMC model: entry 0 (one pass) one kind-1 table {5, 6}; entry 1 (two
// passes) kind-1 tables {1,1,1,0,0,1,0,0}, 10..17, 20..27 and the kind-2
// table 30..37.
struct Model {
  std::vector<std::vector<uint16_t>> values = {{5, 6}, {1, 1, 1, 0, 0, 1, 0, 0}, {10, 11, 12, 13, 14, 15, 16, 17},
                                               {20, 21, 22, 23, 24, 25, 26, 27}, {30, 31, 32, 33, 34, 35, 36, 37}};
  std::vector<uint16_t*> one, two1, two2;
  PMC_MODEL_ENTRY entries[2] = {};
  PMC_RESOURCE res{};
  Model() {
    one = {values[0].data()};
    two1 = {values[1].data(), values[2].data(), values[3].data()};
    two2 = {values[4].data()};
    entries[0] = {2, 1, 1, one.data(), 0, 0, 0, nullptr};
    entries[1] = {4, 2, 3, two1.data(), 8, 1, 1, two2.data()};
    res.entryCount = 2;
    res.entries = entries;
    res.maskLines = 2;
  }
};

struct Pass {
  int16_t q;
  uint8_t stack;
  uint8_t lost;
  uint16_t v;
  uint8_t secondaryPresent = 0;
  uint8_t secondaryLost = 0;
};

using Entries = std::map<int, std::vector<std::vector<uint16_t>>>;  // pass offset -> entries

struct PmcRig : Rig {
  Model model;
  explicit PmcRig(int lossMax = 8) : Rig(OneHead()) {
    EXPECT_EQ(Init(kLncModulePmc, lossMax), 0u);
    EXPECT_EQ(Report({Lost(0, 1, 0)}), 0u);
  }
  // A complement raster of ink 0 with the given passes (PMC kind `kind`
  // for every stack).
  void Raster(uint32_t raster, const std::vector<Pass>& passes, uint8_t kind = 1) {
    CCMN_CONTEXT* c = Store();
    const int32_t r = CCMN_GetComplateRasterNum(c, 0);
    ASSERT_EQ(CCMN_SetComplateRasterInfo(0, 0, raster, 0, 0, c), 0u);
    CCMN_ResetLossPattern(c, 0, r);
    for (int s = 0; s < kCcmnPassMax; ++s) CCMN_SetComplatePMCKind(c, 0, r, static_cast<int8_t>(s), kind);
    for (const Pass& p : passes) {
      CCMN_UpdateLossPattern(c, 0, r, p.q, p.secondaryPresent, p.lost, p.secondaryLost);
      CCMN_SetComplateStackNo(c, 0, r, p.q, p.stack);
      CCMN_SetVirtualHeadPos(c, p.q, raster - p.v);
    }
  }
  uint32_t Set() { return PMC_SetPMCInfo(s.mle, h->pmc, &model.res, Store(), 0); }
  Entries Ring(int16_t ink = 0) const {
    Entries out;
    const PMC_CONTEXT* p = h->pmc;
    for (int q = 0; q < kCcmnPassMax; ++q) {
      const int slot = (p->ringIndex + q) % p->slotNum;
      for (int k = 0; k < p->passNum[slot][ink]; ++k) {
        const PMC_PASS_ENTRY& e = p->passLists[slot][ink][k];
        out[q].push_back({e.virtualNozzle, e.primary, e.secondary});
      }
    }
    return out;
  }
};

constexpr uint16_t kNone = kPmcNoValue;

TEST(Pmc, TablesAndMaskValues) {
  struct Case {
    const char* what;
    uint8_t unitValue;
    uint32_t raster;
    std::vector<Pass> passes;
    Entries want;
    uint8_t kind = 1;
  };
  const std::vector<Case> cases = {
      {"two passes, the second lost, odd raster", 0, 11, {{0, 0, 0, 5}, {1, 0, 1, 1}}, {{0, {{5, 2, 0}}}, {1, {{1, 0, 0}}}}},
      {"V is odd for an even raster", 0, 12, {{0, 0, 0, 5}, {1, 0, 1, 1}}, {{0, {{5, 3, 0}}}, {1, {{1, 1, 0}}}}},
      {"the first lost", 0, 11, {{2, 0, 1, 5}, {4, 0, 0, 1}}, {{2, {{5, 0, 0}}}, {4, {{1, 2, 0}}}}},
      {"nothing lost: no entries", 0, 11, {{0, 0, 0, 5}, {1, 0, 0, 1}}, {}},
      {"the kind-2 table", 0, 11, {{0, 0, 0, 5}, {1, 0, 1, 1}}, {{0, {{5, 64, 0}}}, {1, {{1, 66, 0}}}}, 2},
      // Selector 3 of a stack of two passes names no table: its lost pass
      // prints nothing, the other keeps its mask.
      {"selectors 0xFF, 0xFF, 3", 1, 11, {{0, 0, 1, 0}, {1, 1, 1, 1}, {2, 2, 0, 2}, {3, 2, 1, 3}},
       {{0, {{0, 12, 0}}}, {1, {{1, 12, 0}}}, {3, {{3, 0, kNone}}}}},
      {"without a unit value stack 2 takes table 1", 0, 11, {{0, 0, 1, 0}, {1, 1, 1, 1}, {2, 2, 0, 2}, {3, 2, 1, 3}},
       {{0, {{0, 12, 0}}}, {1, {{1, 12, 0}}}, {2, {{2, 2, 0}}}, {3, {{3, 0, 0}}}}},
      {"a carry left over goes to the first stack", 1, 11, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 1, 1, 2}},
       {{0, {{0, 24, 0}}}, {1, {{1, 26, 0}}}, {2, {{2, 12, 0}}}}},
      {"overlap, primary lost: (0, none)", 0, 11, {{0, 0, 1, 2, 1, 0}, {1, 0, 0, 6}}, {{0, {{2, 0, kNone}}}}},
      {"overlap, secondary lost: (none, 0)", 0, 11, {{0, 0, 0, 2, 1, 1}, {1, 0, 0, 6}}, {{0, {{2, kNone, 0}}}}},
      {"overlap, both lost: (0, 0)", 0, 11, {{0, 0, 1, 2, 1, 1}, {1, 0, 0, 6}}, {{0, {{2, 0, 0}}}, {1, {{6, 2, 0}}}}},
      {"overlap, secondary lost with a table: (V, 0)", 0, 11, {{0, 0, 0, 2, 1, 1}, {1, 0, 1, 6}},
       {{0, {{2, 2, 0}}}, {1, {{6, 0, 0}}}}},
      {"overlap, primary lost with a table: (0, V)", 0, 11, {{0, 0, 1, 2, 1, 0}, {1, 0, 1, 6}},
       {{0, {{2, 0, 2}}}, {1, {{6, 0, 2}}}}},
  };
  for (const Case& k : cases) {
    PmcRig r;
    r.model.res.unitValue = k.unitValue;
    r.Raster(k.raster, k.passes, k.kind);
    EXPECT_EQ(r.Set(), 0u) << k.what;
    EXPECT_EQ(r.Ring(), k.want) << k.what;
  }
}

TEST(Pmc, EveryStackLost) {
  std::vector<Pass> passes;
  for (uint8_t s = 0; s < 32; ++s) passes.push_back({static_cast<int16_t>(s), s, 1, static_cast<uint16_t>(s % 8)});
  for (uint8_t unit : {0, 1}) {
    PmcRig r(64);
    r.model.res.unitValue = unit;
    r.Raster(11, passes);
    EXPECT_EQ(r.Set(), 0u);
    const Entries got = r.Ring();
    ASSERT_EQ(got.size(), 32u);
    // With a unit value the carry finds no stack to go to: no table, the
    // lost nozzles print nothing; without, each stack takes entry 0's table.
    for (const auto& [q, list] : got)
      EXPECT_EQ(list, (std::vector<std::vector<uint16_t>>{{static_cast<uint16_t>(q % 8),
                                                           static_cast<uint16_t>(unit != 0 ? 0 : 12),
                                                           static_cast<uint16_t>(unit != 0 ? kNone : 0)}}))
          << int(unit) << " pass " << q;
  }
}

TEST(Pmc, ModelRefusals) {
  struct Case {
    const char* what;
    std::vector<Pass> passes;
    void (*spoil)(Model&);
    uint8_t kind = 1;
  };
  const Case cases[] = {
      {"three passes: no model entry", {{0, 0, 1, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}}, [](Model&) {}},
      {"all lost, entry without kind-1 tables", {{0, 0, 1, 0}}, [](Model& m) { m.entries[0].kind1Count = 0; }},
      {"selector beyond the tables", {{0, 0, 0, 0}, {1, 0, 1, 1}}, [](Model& m) { m.entries[1].kind1Count = 0; }},
      {"kind 0", {{0, 0, 0, 0}, {1, 0, 1, 1}}, [](Model&) {}, 0},
      {"table too small for the index", {{0, 0, 0, 0}, {1, 0, 1, 1}}, [](Model& m) { m.entries[1].kind1DimA = 1; }},
      {"a table of no values", {{0, 0, 1, 0}}, [](Model& m) { m.one[0] = nullptr; }},
  };
  for (const Case& k : cases) {
    PmcRig r;
    k.spoil(r.model);
    r.Raster(11, k.passes, k.kind);
    EXPECT_EQ(r.Set(), kPmcErrModel) << k.what;
  }
}

TEST(Pmc, RingOfPassLists) {
  PmcRig r;  // 8 per ink x 32, bounded by the 8 virtual nozzles
  PMC_CONTEXT* p = r.h->pmc;
  EXPECT_EQ(p->listCapacity, 8u);
  PMC_SetPassComplateInfo(p, r.Store(), 3, 1, 0, 0, kNone);
  PMC_SetPassComplateInfo(p, r.Store(), 3, 1, 0, 77, 77);  // the first entry for a nozzle wins
  for (uint16_t v = 1; v < 10; ++v) PMC_SetPassComplateInfo(p, r.Store(), 3, 1, v, v, kNone);  // 8 fit
  Entries got = r.Ring(1);
  ASSERT_EQ(got[3].size(), 8u);
  EXPECT_EQ(got[3][0], (std::vector<uint16_t>{0, 0, kNone}));
  for (int k = 0; k < 3; ++k) PMC_Next(p, r.Store(), r.s.mle);
  EXPECT_EQ(PMC_GetPassComplateNum(p, 1), 8);
  PMC_Next(p, r.Store(), r.s.mle);  // the pass is done: its list is emptied
  EXPECT_EQ(r.Ring(1).size(), 0u);
  // Offsets wrap round the ring.
  PMC_SetPassComplateInfo(p, r.Store(), 31, 0, 4, 1, 1);
  PMC_SetPassComplateInfo(p, r.Store(), 33, 0, 5, 1, 1);
  got = r.Ring(0);
  EXPECT_EQ(got[31], (std::vector<std::vector<uint16_t>>{{4, 1, 1}}));
  EXPECT_EQ(got[1], (std::vector<std::vector<uint16_t>>{{5, 1, 1}}));
  const uint8_t start = p->ringIndex;
  for (int k = 0; k < 32; ++k) PMC_Next(p, r.Store(), r.s.mle);
  EXPECT_EQ(p->ringIndex, start);
  PMC_SetPassComplateInfo(p, r.Store(), 2, 0, 4, 1, 1);
  PMC_ResetPassComplateInfo(p, r.Store());
  EXPECT_TRUE(r.Ring(0).empty());
}

TEST(Pmc, PassMaskArraysAndOverlapSkip) {
  PmcRig r;
  PMC_CONTEXT* p = r.h->pmc;
  // The current pass's head table and head infos, and its head position.
  CCMN_CollectHeadInfo(r.s.mle, r.Store());
  CCMN_SetVirtualHeadPos(r.Store(), 0, 50);
  PMC_SetMaskIndex(p, 5);
  PMC_SetPassComplateInfo(p, r.Store(), 0, 0, 2, 7, kNone);
  PMC_SetPassComplateInfo(p, r.Store(), 0, 0, 3, kNone, 9);
  PMC_SetPassComplateInfo(p, r.Store(), 0, 0, 6, 0xFFFE, 0);
  std::vector<uint8_t> bytes(8, 0x1F);
  std::vector<uint32_t> values(8, 0xFFFFFFFF);
  EXPECT_EQ(PMC_UpdatePassMaskInfo(p, r.Store(), r.s.mle, 0, 0, 8, 1, bytes.data(), values.data()), 0u);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x1F, 0x1F, 0xBF, 0x1F, 0x1F, 0x1F, 0xBF, 0x1F}));
  EXPECT_EQ(values[2], 7u);
  EXPECT_EQ(values[3], 0xFFFFFFFFu);  // no value in its head; no second head
  EXPECT_EQ(values[6], 0xFFFFFFFEu);  // sign-extended
  // Another colour code or head writes nothing; a nozzle beyond the count
  // the caller gave is refused.
  std::vector<uint32_t> untouched(8, 0xFFFFFFFF);
  EXPECT_EQ(PMC_UpdatePassMaskInfo(p, r.Store(), r.s.mle, 0, 0, 8, 2, bytes.data(), untouched.data()), 0u);
  EXPECT_EQ(PMC_UpdatePassMaskInfo(p, r.Store(), r.s.mle, 0, 1, 8, 1, bytes.data(), untouched.data()), 0u);
  EXPECT_EQ(untouched, std::vector<uint32_t>(8, 0xFFFFFFFF));
  EXPECT_EQ(PMC_UpdatePassMaskInfo(p, r.Store(), r.s.mle, 0, 0, 5, 1, bytes.data(), untouched.data()),
            kPmcErrNozzleCount);
  // Overlap masking is skipped for a listed nozzle with no value in a head.
  EXPECT_EQ(PMC_IsSkipOlMaskProc(p, r.Store(), r.s.mle, 0, 0, 3, 1), 1);
  EXPECT_EQ(PMC_IsSkipOlMaskProc(p, r.Store(), r.s.mle, 0, 0, 6, 1), 0);
  EXPECT_EQ(PMC_IsSkipOlMaskProc(p, r.Store(), r.s.mle, 0, 0, 4, 1), 0);
  EXPECT_EQ(LNC_IsSkipOlMaskProc(r.h, r.s.mle, 0, 0, 3, 1), 1);
  LNC_SetOnOff(kLncModuleNhc, r.h);  // PMC off: the gates answer 0
  EXPECT_EQ(LNC_IsSkipOlMaskProc(r.h, r.s.mle, 0, 0, 3, 1), 0);
  EXPECT_EQ(LNC_GetMaskIndex(r.h), 0);
  LNC_SetMaskIndex(r.h, 3);
  EXPECT_EQ(p->maskIndex, 5);
  EXPECT_EQ(LNC_UpdatePassMaskInfo(r.h, r.s.mle, 0, 0, 5, 1, bytes.data(), untouched.data()), 0u);
  LNC_SetOnOff(kLncModulePmc, r.h);
  EXPECT_EQ(LNC_GetMaskIndex(r.h), 5);
}

TEST(Pmc, WorkArea) {
  PmcRig on;
  EXPECT_EQ(PMC_InitWorkArea(on.h->pmc, on.Store()), kComplementErrWorkArea);
  EXPECT_EQ(PMC_InitWorkArea(nullptr, on.Store()), kPmcErrContext);
  PMC_CONTEXT* off = nullptr;
  ASSERT_EQ(PMC_Allocate(&off, &on.s.host.Engine()), 0u);
  const long live = on.s.host.Live();
  EXPECT_EQ(PMC_InitWorkArea(off, on.Store()), 0u);
  EXPECT_EQ(on.s.host.Live(), live);
  PMC_ExitWorkArea(off, on.Store());
  PMC_SetOnOff(1, off);
  const long before = on.s.host.AllocCalls();
  ASSERT_EQ(PMC_InitWorkArea(off, on.Store()), 0u);
  const long total = on.s.host.AllocCalls() - before;
  PMC_ExitWorkArea(off, on.Store());
  EXPECT_EQ(on.s.host.Live(), live);
  for (long k = 1; k <= total; k += 7) {
    on.s.host.FailAllocation(k);
    EXPECT_EQ(PMC_InitWorkArea(off, on.Store()), kPmcErrWorkAreaMemory) << k;
    PMC_ExitWorkArea(off, on.Store());
    EXPECT_EQ(on.s.host.Live(), live) << k;
  }
  PMC_Free(&off, &on.s.host.Engine());
}

}  // namespace
