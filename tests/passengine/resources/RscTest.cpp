// The engine resource module: a resource with every section read into the
// tables stated from the builder's inputs, version forms, directory and
// mode-reference rules, refusals, cuts and allocation failures.
#include <gtest/gtest.h>

#include "RscFixture.h"

namespace {

using namespace rsctest;

// Constructs the module in its constructor and destroys it in its destructor, which then requires
// zero live host blocks. Every test using it therefore also proves that nothing leaks, on success
// and on refusal alike.
struct Module {
  EngineHost host;
  RSC_CONTEXT* rsc = nullptr;
  uint32_t rc = 0;
  explicit Module(const PeBytes& resource, const IRAC_JOB_IDENTITY& id = kIdentity) {
    rc = Construct(host, resource, &rsc, id);
  }
  // Runs whatever rc was, so refused constructions are also torn down before the leak check.
  ~Module() {
    RSC_Destructor(rsc);
    EXPECT_EQ(host.Live(), 0);
  }
};

// One resource fetch and one release show the served copy is given back before construction
// returns.
TEST(Rsc, EverySectionOfAVersion14ResourceReachesItsTable) {
  Module m(BuildPassEngineResource(FullResource(1, 4, true)));
  ASSERT_EQ(m.rc, 0u);
  EXPECT_EQ(m.host.ResourceGets(), 1);
  EXPECT_EQ(m.host.ResourceFrees(), 1);
  const RSC_CONTEXT* c = m.rsc;
  const std::string d = Describe(c);
  // Model block, heads, lines, optional model tables.
  EXPECT_NE(d.find("icm 720 1440 2 4 720 4 5"), std::string::npos) << d;
  EXPECT_NE(d.find("groups {0 2[10,11]} {16960 3[null] 40:1,2,3 4000:4,5,6 200:7,8}"), std::string::npos) << d;
  EXPECT_NE(d.find("w[1,2][3][4,5,6] b[7][8,9][10][11,12] matrices 2x3[1,2,3,4,5,6] 0x5[null]"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("patterns 2x2[1,2,3,4][5,6] 1x3[7,8,9][null]"), std::string::npos) << d;
  // Unit records in order, each one's following field read in place.
  EXPECT_NE(d.find("unitBytes[1,2,3] r2000 9[1,2][5,6,7,8] r400 1,2,3,4[9,8,7] r100 3[4,5]"), std::string::npos) << d;
  EXPECT_NE(d.find("kinds 5,6 800[1,2,3,4,5,6,7,8] colors 2[1,2,3,4] multirow 1 margin 33 change[1,2][3,4]"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("overlap 2 array 3[1,2,3,4,5,6] use 2[1,0] stacked 1"), std::string::npos) << d;
  // Complement blocks: the PMC model block (change-ink table after it), the
  // PMC unit block (CMS block after it), the CMS block (footer byte after it).
  EXPECT_NE(d.find("cms[10,20][1,2] pmc 2 {2x1*1[1,2] 1x1*1[3]} {0x0*0 0x0*0} mask 2,2,2,1[1,2,3,4] unit 1[4,5,6]"),
            std::string::npos)
      << d;
  // An index of -1 marks a kind that names no mode.
  EXPECT_NE(d.find("mle 2[1,2] index 0,1,-1,0 heads 2[180,180][20] lines 2[0,3] lengths 500,501 values[21,22]"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("res 720,1440 mir 4 src 100,-3 f1000 1 f800 1 auto 1000,77 r40 1[1,2][3,4][5,6] footer 1,3 "
                   "sched 85 U 3096032 ht 10,1,-2 min 600 pre -1"),
            std::string::npos)
      << d;
  EXPECT_EQ(c->mle->modeNum, 2);
  EXPECT_NE(d.find("mode 2 -4 97,5 null 3[10,1,10][3,5,8] 2,1 base 12,13 ext[1,2] normal[1,2][0,1][3,4][0,1] "
                   "ftrans[5][0][6][1] mwsw[7][8][0]\n  layer 1 -5..1000[3,5][0,10,1,11][1,2,3][4] alt 1[6,7]\n"
                   "  layer 22 0..0[1][2,3][null][null] alt 0[null]\nmode 1 0"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("zras 3 52[27,40] 1440,720,1440 rle -1 bits 2 flags 5 remap[1][2]\nrbm 720,2,2,360"),
            std::string::npos)
      << d;
  // Attribute objects: YDS, NLM, RLS from the nozzle-line blocks, codes
  // reversed into line order; LHT and SSS from the unit.
  EXPECT_EQ(c->yds->resolution, 360);
  EXPECT_EQ(c->yds->headColumns[1], 1);
  EXPECT_EQ(c->nlm->headKinds[1], 2);
  EXPECT_EQ(c->nlm->hasKind2, 1);
  EXPECT_EQ(c->nlm->lineCodes[0], 4);
  EXPECT_EQ(c->nlm->lineCodes[1], 3);
  EXPECT_EQ(c->rls->kind2Num, 1);
  EXPECT_EQ(c->rls->areaNum, 2);
  EXPECT_EQ(c->rls->areas[1].areas[0], 3);
  EXPECT_EQ(c->lht->layerNum, 2);
  EXPECT_EQ(c->lht->layerStarts[1][1], 100);
  EXPECT_EQ(c->lht->layerHalftones[1][0], 3);
  EXPECT_EQ(SSS_GetShiftNum(c->sss), 3);
  EXPECT_EQ(SSS_GetShiftResolution(c->sss), 600);
}

// With gatedExtras false, the tables must match text for text across versions 1.1, 1.4 and 2.0.
TEST(Rsc, VersionsDifferOnlyByTheirGatedFields) {
  Module v11(BuildPassEngineResource(FullResource(1, 1, false)));
  Module v14(BuildPassEngineResource(FullResource(1, 4, false)));
  Module v20(BuildPassEngineResource(FullResource(2, 0, false)));
  ASSERT_EQ(v11.rc, 0u);
  ASSERT_EQ(v14.rc, 0u);
  ASSERT_EQ(v20.rc, 0u);
  EXPECT_EQ(Describe(v11.rsc), Describe(v14.rsc));
  EXPECT_EQ(Describe(v20.rsc), Describe(v14.rsc));
  // Before 1.3 the nozzle-line blocks are absent.
  EXPECT_EQ(v11.rsc->nlm->hasKind2, 0);
  EXPECT_EQ(v11.rsc->yds->resolution, 0);
  EXPECT_EQ(v14.rsc->nlm->hasKind2, 1);
  // The listed byte counts sum to 79: 2, 10, 8, 5, -1, 1, 6, 12, 24, 6 and 6. Changing any gated
  // field's width changes this total.
  EXPECT_EQ(BuildPassEngineResource(FullResource(1, 4, false)).size() -
                BuildPassEngineResource(FullResource(1, 1, false)).size(),
            // model flags 2, line blocks 2 + 4 + 4, pattern flags 2 x 4, PMC model
            // flags 4 + repeat 1, no PMC unit pad -1, LHT stacked 1, unit ids
            // 2 x 3, directory variants 3 x 4, reference variants 6 x 4,
            // ESC ( m 2 x 3, command ids 2 x 3
            2u + 10 + 8 + 5 - 1 + 1 + 6 + 12 + 24 + 6 + 6);
}

// The builder's second argument asks for the compressed container; decoding must yield exactly the
// plain tables.
TEST(Rsc, CompressedAndPlainGiveTheSameTables) {
  Module plain(BuildPassEngineResource(FullResource(1, 4, true)));
  Module packed(BuildPassEngineResource(FullResource(1, 4, true), true));
  ASSERT_EQ(plain.rc, 0u);
  ASSERT_EQ(packed.rc, 0u);
  EXPECT_EQ(Describe(plain.rsc), Describe(packed.rsc));
}

// Identity {1, 1} selects the smallest resource's only unit and source.
TEST(Rsc, SmallestResourceLeavesAbsentSectionsEmpty) {
  Module m(BuildPassEngineResource(SmallestPageReadyResource()), {1, 1});
  ASSERT_EQ(m.rc, 0u);
  RSC_ICM_TABLE* icm = nullptr;
  RSC_MLE_TABLE* mle = nullptr;
  RSC_ZRAS_TABLE* zras = nullptr;
  RSC_RBM_TABLE* rbm = nullptr;
  EXPECT_EQ(RSC_GetICMResourceData(m.rsc, &icm), 0u);
  EXPECT_EQ(RSC_GetMLEResourceData(m.rsc, &mle), 0u);
  EXPECT_EQ(RSC_GetESCResourceData(m.rsc, &zras), 0u);
  EXPECT_EQ(RSC_GetRBMResourceData(m.rsc, &rbm), 0u);
  EXPECT_EQ(icm->modelWords0, nullptr);
  EXPECT_EQ(icm->modelMatrixNum, 0);
  EXPECT_EQ(icm->changeInkNum, 0);
  EXPECT_EQ(icm->changeInkFrom, nullptr);
  EXPECT_EQ(icm->record2000, nullptr);
  EXPECT_EQ(zras->colorRemap, nullptr);
  EXPECT_EQ(mle->headOverlaps, nullptr);
  // With no footer data, repeat holds 2 and split stays off.
  EXPECT_EQ(mle->footerSplitRepeat, 2);
  EXPECT_EQ(mle->footerSplitEnable, 0);
  EXPECT_EQ(mle->modeNum, 1);
  EXPECT_EQ(mle->modeIndex[0], 0);
  EXPECT_EQ(mle->modeIndex[1], -1);
  // The ICM table points back at the MLE table for its head count.
  EXPECT_EQ(icm->headNumRef, mle);
  // The complement holder exists even without complement blocks.
  ASSERT_NE(icm->complementResources, nullptr);
  EXPECT_EQ(icm->complementResources->pmc, nullptr);
  // Transfers hand the object over once.
  LHT_TABLE* lht = nullptr;
  // A transfer hands ownership to the caller and clears the context's pointer; the second call
  // writes null into again. The test must free lht itself, or the Module destructor's leak check
  // fails.
  EXPECT_EQ(RSC_TransferLht(&lht, m.rsc), 0u);
  EXPECT_NE(lht, nullptr);
  LHT_TABLE* again = lht;
  EXPECT_EQ(RSC_TransferLht(&again, m.rsc), 0u);
  EXPECT_EQ(again, nullptr);
  LHT_Free(&lht, &m.host.Engine());
  EXPECT_EQ(lht, nullptr);
}

// Duplicate (id, variant) references share one mode record, and a later mode entry with the same
// id and variant replaces the earlier one. So a and later collapse to one mode with pitch 5, b
// stays separate, and modeNum is 2.
TEST(Rsc, ModeReferencesShareRecordsAndTakeTheLaterEntry) {
  PeResource r = SmallestPageReadyResource();
  r.units[0].kindMask = 0xF;
  r.units[0].kindValue1 = 1;
  // Kinds 0 and 2 name (7, 1); kind 1 (7, 2); kind 3 is absent.
  r.units[0].sources[0].modeRefs = {{7, 1}, {7, 2}, {7, 1}, {0xFFFFFFFF, 0xFFFFFFFF}};
  PeMode a = r.modes[0];
  a.variant = 1;
  a.pitch = 3;
  PeMode b = a;
  b.variant = 2;
  b.pitch = 4;
  PeMode later = a;
  later.pitch = 5;
  r.modes = {a, b, later};
  Module m(BuildPassEngineResource(r), {1, 1});
  ASSERT_EQ(m.rc, 0u);
  const RSC_MLE_TABLE* mle = m.rsc->mle;
  ASSERT_EQ(mle->modeNum, 2);
  EXPECT_EQ(mle->modeIndex[0], 0);
  EXPECT_EQ(mle->modeIndex[1], 1);
  EXPECT_EQ(mle->modeIndex[2], 0);
  EXPECT_EQ(mle->modeIndex[3], -1);
  EXPECT_EQ(mle->modes[0].nozzlePitch, 5);
  EXPECT_EQ(mle->modes[1].nozzlePitch, 4);
}

// Flag 0x200 on every source turns on the split form. With 2 splits the 180-nozzle heads read as
// 360 and the overlap of 20 as 40, and the 360 resolution becomes 720.
TEST(Rsc, SplitHeadsScaleNozzlesAndTakeOneCodePerColour) {
  PeResource r = FullResource(1, 4, false);
  PeUnit& u = r.units[1];
  for (PeSource& s : u.sources) s.unitFlags = 0x200;
  u.colorCodes = {1, 2};
  u.splitValue = 6;
  u.splitNum = 2;
  u.splitCodes = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 heads x 2 colours x 2
  u.unitArray = {1, 2};                        // G values without U & 0x80
  Module m(BuildPassEngineResource(r));
  ASSERT_EQ(m.rc, 0u);
  const std::string d = Describe(m.rsc);
  EXPECT_NE(d.find("split 6,2[1,2,3,4,5,6,7,8]"), std::string::npos) << d;
  EXPECT_NE(d.find("colors 2[1,2]"), std::string::npos) << d;
  EXPECT_NE(d.find("heads 2[360,360][40]"), std::string::npos) << d;
  EXPECT_NE(d.find("array 2[1,2]"), std::string::npos) << d;
  // Split form: 2 blocks of 2 codes, blocks reversed.
  EXPECT_EQ(m.rsc->nlm->lineCodes[0], 3);
  EXPECT_EQ(m.rsc->nlm->lineCodes[1], 4);
  EXPECT_EQ(m.rsc->yds->effectiveResolution, 720);
}

// With bit 15 set, the model words of bits 0 and 1 and the change-ink lists are still read, while
// bits 3, 4 and 6 leave nothing.
TEST(Rsc, TableFlagBit15DropsTheCountsOfBits3_4And6) {
  PeResource r = SmallestPageReadyResource();
  r.tableFlags = 0x805B;  // bits 0, 1, 3, 4, 6 and 15
  r.words[0] = {9};
  r.words[1] = {8, 7};
  r.bytes3 = {1};
  r.bytes4 = {2};
  r.bytes6 = {3};
  r.changeFrom = {5};
  r.changeTo = {6};
  Module m(BuildPassEngineResource(r), {1, 1});
  ASSERT_EQ(m.rc, 0u);
  EXPECT_EQ(m.rsc->icm->modelWords1Num, 2);
  EXPECT_EQ(m.rsc->icm->modelBytes3, nullptr);
  EXPECT_EQ(m.rsc->icm->modelBytes6Num, 0);
  EXPECT_EQ(m.rsc->icm->changeInkFrom[0], 5);
}

// One-field changes of the smallest resource and the code each gives.
struct Refusal {
  const char* what;
  void (*change)(PeResource&);
  IRAC_JOB_IDENTITY identity;
  uint32_t code;
};

// Each case changes exactly one thing, so the code names that change alone.
const Refusal kRefusals[] = {
    {"paper source not enabled", [](PeResource&) {}, {1, 2}, kRscErrPaperSource},
    {"paper source above 4", [](PeResource& r) { r.units[0].sourceMask = 0x1F; }, {1, 5}, kRscErrPaperSource},
    {"no unit of the engine id", [](PeResource&) {}, {2, 1}, kRscErrUnit},
    {"no unit", [](PeResource& r) { r.units.clear(); }, {1, 1}, kRscErrUnit},
    {"no command section", [](PeResource& r) { r.commands.clear(); }, {1, 1}, kRscErrCommand},
    {"no command section of the id", [](PeResource& r) { r.commands[0].id = 3; }, {1, 1}, kRscErrCommand},
    {"unmatched mode reference", [](PeResource& r) { r.modes[0].id = 8; }, {1, 1}, kRscErrModeRef},
    {"zero model resolution", [](PeResource& r) { r.modelResolution = 0; }, {1, 1}, kRscErrFormat},
    {"zero horizontal resolution", [](PeResource& r) { r.units[0].hRes = 0; }, {1, 1}, kRscErrFormat},
    {"zero vertical resolution", [](PeResource& r) { r.units[0].vRes = 0; }, {1, 1}, kRscErrFormat},
    {"dot bits 3", [](PeResource& r) { r.units[0].dotBits = 3; }, {1, 1}, kRscErrFormat},
    {"zero command resolution", [](PeResource& r) { r.commands[0].commandResolution = 0; }, {1, 1}, kRscErrFormat},
    {"zero command H resolution", [](PeResource& r) { r.commands[0].resolutionH = 0; }, {1, 1}, kRscErrFormat},
    {"ESC ( f string over 256", [](PeResource& r) { r.commands[0].fBytes.assign(257, 1); }, {1, 1}, kRscErrFormat},
    {"ESC ( f count beyond its bytes", [](PeResource& r) { r.commands[0].fNum = 200; }, {1, 1}, kRscErrFormat},
    {"split count 0",
     [](PeResource& r) {
       r.units[0].sources[0].unitFlags = 0x200;
       r.units[0].splitNum = 0;
     },
     {1, 1},
     kRscErrFormat},
    // A unit without heads has no split codes for the nozzle-line order to
    // read (it once indexed a null code table).
    {"split record of a unit without heads",
     [](PeResource& r) {
       r.headNozzles.clear();
       r.units[0].sources[0].unitFlags = 0x200;
       r.units[0].splitNum = 2;
     },
     {1, 1},
     kRscErrFormat},
    // Nozzle numbers of the scheduler are signed 16-bit.
    {"head of 32768 nozzles", [](PeResource& r) { r.headNozzles = {32768}; }, {1, 1}, kRscErrFormat},
    {"split head of 2 x 20000 nozzles",
     [](PeResource& r) {
       // Two splits make each head 40000 nozzles, above the signed 16-bit limit of 32767.
       r.headNozzles = {20000};
       r.units[0].sources[0].unitFlags = 0x200;
       r.units[0].splitNum = 2;
       r.units[0].splitCodes = {1, 2};
     },
     {1, 1},
     kRscErrFormat},
    {"two heads of 20000 nozzles in a row of 40000",
     [](PeResource& r) {
       // With no overlap the row is 20000 + 20000 = 40000, above 32767.
       r.headNozzles = {20000, 20000};
       r.headOverlaps = {0};
       r.units[0].colorCodes = {1, 1};
       r.units[0].useHead = {1, 1};
     },
     {1, 1},
     kRscErrFormat},
    {"two heads of 20000 nozzles overlapping in a row of 32767",
     [](PeResource& r) {
       // 20000 + 20000 - 7233 = 32767, exactly the signed 16-bit limit, so this layout must be
       // accepted.
       r.headNozzles = {20000, 20000};
       r.headOverlaps = {7233};
       r.units[0].colorCodes = {1, 1};
       r.units[0].useHead = {1, 1};
     },
     {1, 1},
     0},
    {"record100 count 0", [](PeResource& r) { r.units[0].sources[0].unitFlags = 0x100; }, {1, 1}, kRscErrFormat},
    {"record2000 count 0", [](PeResource& r) { r.units[0].sources[0].unitFlags = 0x2000; }, {1, 1}, kRscErrFormat},
    {"negative matrix size",
     [](PeResource& r) {
       // Only the matrix's row count is negative.
       r.tableFlags = 0x100;
       r.matrices = {{{-2, 3}, {}}};
     },
     {1, 1},
     kRscErrFormat},
    {"unit entry longer than listed", [](PeResource& r) { r.units[0].listedSize = 40; }, {1, 1}, kRscErrFormat},
    {"unit sizes beyond the resource", [](PeResource& r) { r.units[0].listedSize = 100000; }, {1, 1}, kRscErrFormat},
    {"mode entry longer than listed", [](PeResource& r) { r.modes[0].listedSize = 20; }, {1, 1}, kRscErrFormat},
};

// A fresh smallest resource per case; a context must exist exactly when the code is 0, and each
// Module's destructor checks for leaks.
TEST(Rsc, RefusalsGiveTheirCodesAndLeakNothing) {
  for (const Refusal& c : kRefusals) {
    PeResource r = SmallestPageReadyResource();
    c.change(r);
    Module m(BuildPassEngineResource(r), c.identity);
    EXPECT_EQ(m.rc, c.code) << c.what;
    EXPECT_EQ(m.rsc == nullptr, c.code != 0) << c.what;
  }
}

TEST(Rsc, HeaderRefusals) {
  PeBytes plain = BuildPassEngineResource(SmallestPageReadyResource());
  {
    PeBytes b = plain;
    b[1] = 0x80;  // major negative
    Module m(b, {1, 1});
    EXPECT_EQ(m.rc, kRscErrVersion);
  }
  {
    PeBytes b = plain;
    b[3] = 0xFF;  // minor negative
    Module m(b, {1, 1});
    EXPECT_EQ(m.rc, kRscErrVersion);
  }
  {
    // A compressed container whose decode fails reaches RSC as a plain copy
    // with method 1; nothing is allocated for tables.
    PeBytes packed = BuildPassEngineResource(SmallestPageReadyResource(), true);
    // Twelve bytes leave the compressed payload unreadable, so the decode fails.
    packed.resize(12);
    Module m(packed, {1, 1});
    EXPECT_EQ(m.rc, kRscErrMethod);
    EXPECT_EQ(m.host.AllocCalls(), 4);  // context, decode buffer and work area (freed), copy
  }
  {
    // No resource is registered, so the fetch fails before any table is built and nothing may stay
    // allocated.
    EngineHost host;
    RSC_CONTEXT* rsc = nullptr;
    EXPECT_EQ(RSC_Constructor(&rsc, &kIdentity, &host.Engine()), kRscErrMissing);
    EXPECT_EQ(rsc, nullptr);
    EXPECT_EQ(host.Live(), 0);
  }
}

// Every length from 9 up to one byte short of the whole resource must give the format code, never
// success or a different refusal.
TEST(Rsc, EveryCutOfAFullResourceIsRefused) {
  const PeBytes plain = BuildPassEngineResource(FullResource(1, 4, true));
  for (size_t n = 9; n < plain.size(); ++n) {
    Module m(CutPassEngineResource(plain, n));
    ASSERT_EQ(m.rc, kRscErrFormat) << "cut at " << n;
  }
}

// A successful run counts its allocations, then each run fails exactly one of them, the k-th, in
// turn.
TEST(Rsc, EveryFailedAllocationGivesItsCodeAndLeaksNothing) {
  long calls = 0;
  {
    Module m(BuildPassEngineResource(FullResource(1, 4, true)));
    ASSERT_EQ(m.rc, 0u);
    calls = m.host.AllocCalls();
  }
  // The first allocations in order: context, the served copy (the resource
  // goes missing), the four tables, the five attribute objects.
  const uint32_t first[] = {kRscErrContext, kRscErrMissing, kRscErrTables, kRscErrTables, kRscErrTables,
                            kRscErrTables,  kLhtErrAllocate, kSssErrAllocate, kYdsErrAllocate, kNlmErrAllocate,
                            kRlsErrAllocate};
  // A new host per k, so the failure counter and live-block count start from zero.
  for (long k = 1; k <= calls; ++k) {
    EngineHost host;
    host.SetResource(kRscResourceId, BuildPassEngineResource(FullResource(1, 4, true)));
    host.FailAllocation(k);
    RSC_CONTEXT* rsc = nullptr;
    const uint32_t rc = RSC_Constructor(&rsc, &kIdentity, &host.Engine());
    EXPECT_EQ(rsc, nullptr) << k;
    // Past the first eleven, any code in the two ranges is accepted except kRscErrFormat, so an
    // allocation failure is never reported as a malformed resource.
    if (k <= static_cast<long>(std::size(first)))
      EXPECT_EQ(rc, first[k - 1]) << k;
    else
      EXPECT_TRUE((rc >= 112 && rc <= 183 && rc != kRscErrFormat) || (rc >= 900 && rc <= 1003)) << k << " " << rc;
    // Every partial construction must release all it took, whichever allocation failed.
    EXPECT_EQ(host.Live(), 0) << k;
  }
}

}  // namespace
