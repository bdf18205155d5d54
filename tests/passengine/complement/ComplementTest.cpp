// Complement resource blocks (bytes consumed, records built, limits, memory
// failures) and the facade's module lifecycle and switches.
#include <gtest/gtest.h>

#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Lnc.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

using namespace qztest;

// Appended after every block. A load that reads exactly the block must leave the cursor on this
// byte, so reading one byte past the block shows up as a failed check.
constexpr uint8_t kSentinel = 0x5A;

// The block followed by a sentinel byte; loads it with kind into a fresh
// holder and reports the code and the bytes consumed.
struct Load {
  EngineHost host;
  LNC_RESOURCE_HOLDER holder{};
  PeBytes bytes;
  uint32_t rc = 0;
  size_t consumed = 0;
  // modelFirst loads a PMC model block before the block under test, because a PMC unit block needs
  // a model record. failAt is handed to the host only after that load, so the model load is never
  // the one made to fail.
  Load(PeBytes block, bool model, int kind, int8_t format, long failAt = 0, const PeBytes* modelFirst = nullptr) {
    if (modelFirst != nullptr) {
      RSC_CURSOR m{modelFirst->data(), modelFirst->data() + modelFirst->size()};
      EXPECT_EQ(LNC_LoadModelResource(kLncModulePmc, &holder, &m, format, &host.Engine()), 0u);
    }
    bytes = std::move(block);
    // The sentinel is added after the move, so the builder's size excludes it and consumed counts
    // only the block's own bytes.
    bytes.push_back(kSentinel);
    RSC_CURSOR c{bytes.data(), bytes.data() + bytes.size()};
    host.FailAllocation(failAt);
    rc = model ? LNC_LoadModelResource(kind, &holder, &c, format, &host.Engine())
               : LNC_LoadUnitResource(kind, &holder, &c, format, &host.Engine());
    // consumed is how far the cursor moved. The failure cases expect 0, meaning a refused load
    // leaves the cursor where it was.
    consumed = static_cast<size_t>(c.p - bytes.data());
    // A block read to the byte leaves the cursor on the sentinel.
    if (rc == 0 && consumed > 0) {
      EXPECT_EQ(*c.p, kSentinel);
    }
  }
  // Freeing the holder and requiring Live() to be 0 makes each Load also check for leaks,
  // including loads that failed partway.
  ~Load() {
    LNC_FreeResourceMemory(&holder, &host.Engine());
    EXPECT_EQ(host.Live(), 0);
  }
};

// The first case reads 4 bytes and the second 5; these are the only differences tested between the
// two first-argument settings. An empty table leaves both pointers null. With two entries, 9 bytes
// are read.
TEST(ComplementResource, CmsUnitBlock) {
  {
    Load l(CmsUnitBlock(false, {}, {}), false, kLncModuleCms, 1);
    EXPECT_EQ(l.rc, 0u);
    EXPECT_EQ(l.consumed, 4u);
    ASSERT_NE(l.holder.cms, nullptr);
    EXPECT_EQ(l.holder.cms->count, 0);
    EXPECT_EQ(l.holder.cms->thresholds, nullptr);
  }
  {
    Load l(CmsUnitBlock(true, {}, {}), false, kLncModuleCms, 1);
    EXPECT_EQ(l.rc, 0u);
    EXPECT_EQ(l.consumed, 5u);
    EXPECT_EQ(l.holder.cms->types, nullptr);
  }
  {
    Load l(CmsUnitBlock(true, {3, 4}, {1, 2}), false, kLncModuleCms, 0);
    EXPECT_EQ(l.rc, 0u);
    EXPECT_EQ(l.consumed, 9u);
    EXPECT_EQ(l.holder.cms->count, 2);
    EXPECT_EQ(l.holder.cms->thresholds[1], 4);
    EXPECT_EQ(l.holder.cms->types[0], 1);
  }
  // failAt 1, 2 and 3 fail each allocation of the two-entry load in turn. Every one returns
  // kCmsErrMemory and leaves the cursor unmoved.
  for (long k = 1; k <= 3; ++k) {
    Load l(CmsUnitBlock(true, {3, 4}, {1, 2}), false, kLncModuleCms, 0, k);
    EXPECT_EQ(l.rc, kCmsErrMemory) << k;
    EXPECT_EQ(l.consumed, 0u);
  }
  // Two thresholds but only one type: the loader rejects this with kRscErrFormat and leaves the
  // cursor at the block start.
  PeBytes cut = CmsUnitBlock(true, {3, 4}, {1});
  EngineHost host;
  LNC_RESOURCE_HOLDER holder{};
  RSC_CURSOR c{cut.data(), cut.data() + cut.size()};
  EXPECT_EQ(LNC_LoadUnitResource(kLncModuleCms, &holder, &c, 0, &host.Engine()), kRscErrFormat);
  EXPECT_EQ(c.p, cut.data());
  LNC_FreeResourceMemory(&holder, &host.Engine());
  EXPECT_EQ(host.Live(), 0);
}

TEST(ComplementResource, PmcModelBlockLayouts) {
  struct Case {
    const char* what;
    bool format;
    uint32_t flags;
    std::vector<PePmcEntry> entries;
    int8_t k;
    uint16_t lines;
    uint8_t repeat;
    PeBytes mask;
    size_t consumed;
  };
  // Each expected count is the sum of the parts named in the case. For example, "tables and mask"
  // is a 5-byte header, then each table's header plus values, then the mask header and the mask
  // bytes.
  const Case cases[] = {
      {"no entries, flag clear: count and mask part", false, 1, {}, 2, 1, 1, {7, 8}, 1 + 3 + 2},
      {"no entries, flag set, no mask part", true, 0, {}, 0, 0, 0, {}, 5},
      {"entry without kind-1 tables is 5 bytes", true, 0, {{{3, 4, {}}, {}}}, 0, 0, 0, {}, 5 + 5},
      {"zero-size tables occupy nothing", true, 0, {{{0, 4, {{}, {}}}, {1, 1, {{9}}}}}, 0, 0, 0, {}, 5 + 5 + 5 + 2},
      {"mask with K 0", true, 1, {}, 0, 5, 2, {}, 5 + 4},
      {"mask with L 0", false, 1, {}, 3, 0, 1, {}, 1 + 3},
      {"tables and mask", true, 1, {{{2, 1, {{1, 2}}}, {1, 2, {{3, 4}, {5, 6}}}}}, 1, 2, 2, {1, 2, 3, 4},
       5 + (5 + 4) + (5 + 8) + 4 + 4},
  };
  for (const Case& c : cases) {
    Load l(PmcModelBlock(c.format, c.flags, c.entries, c.k, c.lines, c.repeat, c.mask), true, kLncModulePmc,
           static_cast<int8_t>(c.format ? 1 : 0));
    EXPECT_EQ(l.rc, 0u) << c.what;
    EXPECT_EQ(l.consumed, c.consumed) << c.what;
  }
  // Reuses the entries of "tables and mask" to check the parsed fields rather than the byte count.
  Load full(PmcModelBlock(true, 1, cases[6].entries, 1, 2, 2, {1, 2, 3, 4}), true, kLncModulePmc, 1);
  const PMC_RESOURCE* p = full.holder.pmc;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->entryCount, 1);
  EXPECT_EQ(p->entries[0].kind1Tables[0][1], 2);
  EXPECT_EQ(p->entries[0].kind2Count, 2);
  EXPECT_EQ(p->entries[0].kind2Tables[1][1], 6);
  EXPECT_EQ(p->maskRows, 4);
  EXPECT_EQ(p->maskTable[3], 4);
  Load zero(PmcModelBlock(true, 0, cases[3].entries, 0, 0, 0, {}), true, kLncModulePmc, 1);
  // A table of size 0 is stored as a null pointer, yet the entry's other table is still filled.
  EXPECT_EQ(zero.holder.pmc->entries[0].kind1Tables[1], nullptr);
  EXPECT_EQ(zero.holder.pmc->entries[0].kind2Tables[0][0], 9);
  // Other kinds read nothing.
  Load none(PmcModelBlock(true, 0, {}, 0, 0, 0, {}), true, kLncModuleCms, 1);
  EXPECT_EQ(none.consumed, 0u);
  EXPECT_EQ(none.holder.pmc, nullptr);
}

TEST(ComplementResource, PmcModelLimitsAndMemory) {
  struct Case {
    const char* what;
    PeBytes block;  // format flag set
  };
  PeBytes bigTable = {0, 0, 0, 0, 1};
  // 200 × 200 × 1 gives 40,000 values, which is over the 32,767 limit.
  PutLe(bigTable, 200, 2), PutLe(bigTable, 200, 2), PutLe(bigTable, 1, 1);  // 40,000 values
  PeBytes bigMask = {1, 0, 0, 0, 0, 127};
  // 127 × 300 gives 38,100 bytes, which is over the same limit.
  PutLe(bigMask, 300, 2), PutLe(bigMask, 1, 1);  // 127 x 300 bytes
  const Case cases[] = {
      {"entry count 128", {0, 0, 0, 0, 128}},
      {"kind-1 count 128", {0, 0, 0, 0, 1, 1, 0, 1, 0, 128}},
      {"table over 32,767 values", bigTable},
      {"mask width 128", {1, 0, 0, 0, 0, 128, 1, 0, 1}},
      {"repeat 128", {1, 0, 0, 0, 0, 1, 1, 0, 128}},
      {"mask over 32,767 bytes", bigMask},
      {"tables beyond the block", {0, 0, 0, 0, 1, 4, 0, 4, 0, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    EngineHost host;
    LNC_RESOURCE_HOLDER holder{};
    RSC_CURSOR cur{c.block.data(), c.block.data() + c.block.size()};
    EXPECT_EQ(LNC_LoadModelResource(kLncModulePmc, &holder, &cur, 1, &host.Engine()), kRscErrFormat) << c.what;
    // Each limit must be caught before allocating. The largest request stays under 1000 bytes even
    // though the block claims tens of thousands.
    EXPECT_LT(host.LargestRequest(), 1000u) << c.what;
    EXPECT_EQ(cur.p, c.block.data()) << c.what;
    LNC_FreeResourceMemory(&holder, &host.Engine());
    EXPECT_EQ(host.Live(), 0) << c.what;
  }
  const PeBytes block = PmcModelBlock(true, 1, {{{2, 1, {{1, 2}}}, {1, 2, {{3, 4}}}}}, 1, 1, 1, {9});
  // This block needs seven allocations. Failing each in turn must give kPmcErrMemory, leave the
  // cursor unmoved and, through ~Load, leak nothing.
  for (long k = 1; k <= 7; ++k) {
    Load l(block, true, kLncModulePmc, 1, k);
    EXPECT_EQ(l.rc, kPmcErrMemory) << k;
    EXPECT_EQ(l.consumed, 0u) << k;
  }
}

TEST(ComplementResource, PmcUnitBlock) {
  const PeBytes model = PmcModelBlock(true, 0, {}, 0, 0, 0, {});
  struct Case {
    bool format;
    PeBytes kinds;
    size_t consumed;
  };
  // With the flag set, an empty unit block is 3 bytes; with it clear, 4. Each kind adds one byte,
  // so {1, 2} gives 3 + 2 and {3} gives 4 + 1.
  const Case cases[] = {{true, {}, 3}, {false, {}, 4}, {true, {1, 2}, 5}, {false, {3}, 5}};
  for (const Case& c : cases) {
    Load l(PmcUnitBlock(c.format, 7, c.kinds), false, kLncModulePmc, static_cast<int8_t>(c.format ? 1 : 0), 0,
           &model);
    EXPECT_EQ(l.rc, 0u);
    EXPECT_EQ(l.consumed, c.consumed);
    EXPECT_EQ(l.holder.pmc->unitValue, 7);
    EXPECT_EQ(l.holder.pmc->kindCount, static_cast<int16_t>(c.kinds.size()));
    EXPECT_EQ(l.holder.pmc->kindTable == nullptr, c.kinds.empty());
    // Any non-zero value counts as the format flag here.
    Load loose(PmcUnitBlock(c.format, 7, c.kinds), false, kLncModulePmc, static_cast<int8_t>(c.format ? 5 : 0), 0,
               &model);
    EXPECT_EQ(loose.consumed, c.consumed);
  }
  // Without a model record the block is stepped over and nothing is kept.
  Load orphan(PmcUnitBlock(true, 7, {1, 2, 3}), false, kLncModulePmc, 1);
  EXPECT_EQ(orphan.rc, 0u);
  EXPECT_EQ(orphan.consumed, 6u);
  EXPECT_EQ(orphan.holder.pmc, nullptr);
  // Bit 2 takes precedence over bit 8.
  Load both(PmcUnitBlock(true, 7, {}), false, kLncModulePmc | kLncModuleCms, 1, 0, &model);
  EXPECT_EQ(both.consumed, 3u);
  EXPECT_EQ(both.holder.cms, nullptr);
  // J of 32,768 or more is refused.
  PeBytes big = {7};
  // Unit value 7, then J as 0x8000 written in two little-endian bytes.
  PutLe(big, 0x8000, 2);
  Load huge(big, false, kLncModulePmc, 1, 0, &model);
  EXPECT_EQ(huge.rc, kRscErrFormat);
  Load failed(PmcUnitBlock(true, 7, {1}), false, kLncModulePmc, 1, 1, &model);
  EXPECT_EQ(failed.rc, kPmcErrMemory);
  EXPECT_EQ(failed.consumed, 0u);
}

// The destructor checks that LNC_Free clears the caller's slot and that the host holds nothing
// afterwards, even after a failed allocation.
struct Facade {
  EngineHost host;
  LNC_HANDLE* h = nullptr;
  ~Facade() {
    LNC_Free(&h, &host.Engine());
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(host.Live(), 0);
  }
};

TEST(Lnc, AllocateAndFreeInOrder) {
  {
    Facade f;
    ASSERT_EQ(LNC_Allocate(&f.h, &f.host.Engine()), 0u);
    // A full allocation makes five allocations. Every switch starts off, including combined bits
    // and 0.
    EXPECT_EQ(f.host.Live(), 5);
    for (int kind : {1, 2, 4, 8, 3, 6, 0}) EXPECT_EQ(LNC_GetOnOff(kind, f.h), 0) << kind;
  }
  const struct {
    long failAt;
    uint32_t code;
  } failures[] = {{1, kLncErrAllocate}, {2, kCcmnErrAllocate}, {3, kCmsErrAllocate}, {4, kNhcErrAllocate},
                  {5, kPmcErrAllocate}};
  // Failing allocation n gives the n-th module's error, in the order LNC, CCMN, CMS, NHC, PMC.
  // Only the first failure leaves the handle null. Later failures return the handle with the
  // modules made so far, which the Facade destructor then frees.
  for (const auto& c : failures) {
    Facade f;
    f.host.FailAllocation(c.failAt);
    EXPECT_EQ(LNC_Allocate(&f.h, &f.host.Engine()), c.code) << c.failAt;
    EXPECT_EQ(f.h == nullptr, c.failAt == 1);
    if (c.failAt == 5) {
      EXPECT_NE(f.h->nhc, nullptr);
      EXPECT_EQ(f.h->pmc, nullptr);
    }
  }
  // A non-null marker value that is never dereferenced. It shows that a failed allocation without
  // an engine leaves the caller's slot unwritten.
  LNC_HANDLE* untouched = reinterpret_cast<LNC_HANDLE*>(0x1);
  EXPECT_EQ(LNC_Allocate(&untouched, nullptr), kLncErrAllocate);
  EXPECT_EQ(untouched, reinterpret_cast<LNC_HANDLE*>(0x1));
  Facade none;
  LNC_Free(&none.h, &none.host.Engine());  // a null slot: nothing happens
}

TEST(Lnc, SwitchesFollowTheModuleBits) {
  Facade f;
  ASSERT_EQ(LNC_Allocate(&f.h, &f.host.Engine()), 0u);
  struct Case {
    int bits;
    uint8_t lnc, pmc, nhc, cms;
  };
  // Bit 1 on its own turns nothing on. Each of bits 2, 4 and 8 turns on its own module and also
  // the LNC switch, which CCMN follows. Asking with the combined value 6 always answers 0.
  const Case cases[] = {{1, 0, 0, 0, 0}, {4, 1, 0, 1, 0}, {2, 1, 1, 0, 0}, {8, 1, 0, 0, 1},
                        {14, 1, 1, 1, 1}, {15, 1, 1, 1, 1}, {0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    LNC_SetOnOff(c.bits, f.h);
    EXPECT_EQ(LNC_GetOnOff(1, f.h), c.lnc) << c.bits;
    EXPECT_EQ(LNC_GetOnOff(2, f.h), c.pmc) << c.bits;
    EXPECT_EQ(LNC_GetOnOff(4, f.h), c.nhc) << c.bits;
    EXPECT_EQ(LNC_GetOnOff(8, f.h), c.cms) << c.bits;
    EXPECT_EQ(CCMN_GetOnOff(f.h->ccmn), c.lnc) << c.bits;
    EXPECT_EQ(LNC_GetOnOff(6, f.h), 0);
  }
  EXPECT_EQ(LNC_SetLossNozzleMax(100, f.h), 0u);
  EXPECT_EQ(f.h->ccmn->lossMax, 100);
  // Only the low 16 bits are used. 0x8000 and 0x18000 both reduce to 0x8000 and are refused, with
  // the earlier 100 kept. 0x10005 reduces to 5 and is accepted.
  EXPECT_EQ(LNC_SetLossNozzleMax(0x8000, f.h), kCcmnErrLossNozzleMax);
  EXPECT_EQ(LNC_SetLossNozzleMax(0x18000, f.h), kCcmnErrLossNozzleMax);
  EXPECT_EQ(f.h->ccmn->lossMax, 100);
  EXPECT_EQ(LNC_SetLossNozzleMax(0x10005, f.h), 0u);  // low 16 bits
  EXPECT_EQ(f.h->ccmn->lossMax, 5);
  // A null handle: switching does nothing, asking answers 0.
  LNC_SetOnOff(14, nullptr);
  EXPECT_EQ(LNC_GetOnOff(1, nullptr), 0);
}

}  // namespace
