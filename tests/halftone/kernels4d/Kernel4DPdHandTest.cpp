// Hand-worked cases of the four-input pattern-dither kernels on
// node-coordinate LUTs (support/KernelFixture.h, CoordLut4: ink k = q_k + t
// for k < 4, t = 5 in element 0 and 128 in element 1; P[v] = 32 v, so v = 8a
// sits at node a for every offset). Where a case needs to see the offset a
// re-lookup took, component 0 gets a position 256 a + 256 - k of its own:
// node a + 1 exactly for the offsets from k on. The re-lookup takes the
// entries at o + 64 q (q = 0 .. 3), o = 64 >> 2 = 16, then 4, 1, 0, and
// averages them truncating.
//
// Seeds: 0x40000000: d 64 and every rounding term 0 for the first state;
// 0x00600000: d 0, four-entry term 3; 0: the first two states d 0, terms 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/kernels4dpd/JFKColorConvert4DPdKernels.h"
#include "support/KernelFixture.h"

using namespace k3test;

namespace {

PixelIn P(int c0, int c1, int c2, int c3, uint32_t intent = 0) { return PixelIn{c0, c1, c2, intent, c3}; }

struct Luts {
  std::unique_ptr<TestLut> e0, e1;
  Luts(uint32_t tag0, uint32_t p0, uint32_t p2, uint32_t q0 = 255, uint32_t q2 = 255)
      : e0(CoordLut4(4, tag0)), e1(CoordLut4(4, 128)) {
    for (int32_t& p : e1->lut->preTable) p = 0;
    e0->lut->patternDitherUpper[0] = p0;
    e0->lut->patternDitherUpper[2] = p2;
    e1->lut->patternDitherUpper[0] = q0;
    e1->lut->patternDitherUpper[2] = q2;
  }
};

struct Run {
  JFKColorConvertKernel kernel;
  int32_t scale = 1;
  uint32_t seed = 0;
  int ink = 0;
  const void* block = nullptr;
  int32_t clearPos = -1;
};

std::vector<int> RunPd(const Run& r, const Luts& luts, const std::vector<PixelIn>& line0,
                       const std::vector<PixelIn>& line1) {
  BandRecipe recipe;
  recipe.components = 4;
  recipe.end = static_cast<int>(line0.size());
  recipe.intentStep = 1;
  recipe.sameLine = line1.empty();
  const TestBand band(recipe, line0, line1.empty() ? line0 : line1);
  const int width = r.scale > 0x10000 ? (recipe.end + 1) / 2 : recipe.end * r.scale;
  TestInterm interm(4, width, true, recipe.sameLine, 0, r.clearPos);
  interm.Fill(0x5A);
  RunKernel(r.kernel, *luts.e0, *luts.e1, interm, r.seed, band, r.scale, 0, recipe.end, r.block);
  return std::vector<int>(interm.Ink(r.ink, 0), interm.Ink(r.ink, 0) + width);
}

// Every pixel differs from the one before, so every pair re-looks up: at
// 16, 4, 1, 0, 0. Pixel i has component 0 at 256 (i + 1) + 256 - o_i and
// component 2 at 256 (i + 1) + 255 - o_i: ink 0 is 5 + i + 2 only when the
// offset is at least o_i, ink 2 is 5 + i + 1 only when it is at most o_i.
TEST(Kernel4DPdHand, MissesShiftTheOffsetByTwo) {
  const Luts luts(5, 255, 255);
  const int expected[] = {16, 4, 1, 0, 0};
  std::vector<PixelIn> line;
  for (int i = 0; i < 5; ++i) {
    luts.e0->lut->preTable[10 + 2 * i] = 256 * (i + 1) + 256 - expected[i];
    luts.e0->lut->preTable[11 + 2 * i] = 256 * (i + 1) + 255 - expected[i];
    line.push_back(P(10 + 2 * i, 0, 11 + 2 * i, 0));
  }
  const std::vector<int> ink0 = RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 2, 0, 0}, luts, line, {});
  const std::vector<int> ink2 = RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 2, 0, 2}, luts, line, {});
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ink0[2 * i], 5 + i + 2) << "miss " << i + 1;
    EXPECT_EQ(ink2[2 * i], 5 + i + 1) << "miss " << i + 1;
  }
}

// A (component 0 at 256 + 240) re-looks up at 16: node 2 everywhere, ink 0
// 7; at 4 node 1 for q = 0: (6 + 7 + 7 + 7) >> 2 = 6.
struct RunFixture {
  Luts luts{5, 255, 255};
  PixelIn A = P(40, 0, 0, 0);
  RunFixture() { luts.e0->lut->preTable[40] = 256 + 240; }
};

TEST(Kernel4DPdHand, UniformRunReusesUntilADetailedBlock) {
  RunFixture f;
  const PixelIn F = P(200, 0, 0, 0);
  const std::vector<int> got =
      RunPd({JFKColorConvert4D4CPdNormal}, f.luts, {f.A, f.A, f.A, f.A, f.A, F, f.A, f.A}, std::vector<PixelIn>(8, f.A));
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 4), (std::vector<int>{7, 7, 7, 7}));
  EXPECT_EQ(got[6], 6);
  EXPECT_EQ(got[7], 6);
}

// The trigger of ink 0 against P0 of the block's class: A's looked-up ink 0
// at seed 0 (offsets 0, 64, 128, 192: nodes 1, 2, 2, 2) is (6 + 7 + 7 + 7) >>
// 2 = 6. P0 6 triggers (7), 5 does not, 255 does; a class-1 block takes
// element 1's upper value (ink 0 128 + 1 .. 2 there).
TEST(Kernel4DPdHand, TriggerTakesTheUpperValueOfTheClass) {
  struct Case {
    uint32_t p0, q0;
    uint32_t cls;
    int ink0;
  };
  for (const Case& c : {Case{6, 0, 0, 7}, Case{5, 0, 0, 6}, Case{255, 0, 0, 7}, Case{255, 0, 1, 129},
                        Case{0, 255, 1, 130}}) {
    Luts luts(5, c.p0, 0, c.q0, 0);
    luts.e0->lut->preTable[40] = 256 + 240;
    const PixelIn A = P(40, 0, 0, 0, c.cls);
    EXPECT_EQ(RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 2}, luts, {A}, {})[0], c.ink0)
        << c.p0 << " " << c.q0 << " class " << c.cls;
  }
}

// Ink 0 is 0 (tag 0, component 0 at node 0) and ink 2 in range: only ink 2
// is replaced. Component 2 at 256 + 240 as A's component 0 above: 1 looked
// up, 2 re-looked up.
TEST(Kernel4DPdHand, OnlyTheTriggeredInkIsReplaced) {
  Luts luts(0, 255, 255);
  luts.e0->lut->preTable[40] = 256 + 240;
  const PixelIn B = P(0, 0, 40, 0);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 2, 0, 0}, luts, {B}, {})[0], 0);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 2, 0, 2}, luts, {B}, {})[0], 2);
}

// The re-lookup truncates: component 0 at 256 a + 48 reaches node a + 1
// only at offset 16 + 192; with ink 0 of node a 1 and of node a + 1 0 the
// re-lookup is (1 + 1 + 1 + 0) >> 2 = 0, while the block's own lookup (seed
// 0x00600000: offsets 0 .. 192, all node a, term 3) is (4 + 3) >> 2 = 1.
TEST(Kernel4DPdHand, RelookupTruncates) {
  Luts luts(0, 255, 0);
  luts.e0->lut->preTable[40] = 256 * 3 + 48;
  luts.e0->SetInk(3u << 15, 0, 1);
  luts.e0->SetInk(4u << 15, 0, 0);
  const PixelIn C = P(40, 0, 0, 0);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CNormal, 1, 0x00600000}, luts, {C, C}, {})[0], 1);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CPdNormal, 1, 0x00600000}, luts, {C, C}, {})[0], 0);
}

// Expansion at scale 4: the second pair of a pixel reuses; the next pixel,
// equal but of class 3 (flag 0), reuses too, while one of class 1 re-looks
// up (element 1 at 4: 128 + 1).
TEST(Kernel4DPdHand, ExpandReusesWithinAPixelAndAcrossEqualClassFlags) {
  RunFixture f;
  const PixelIn A3 = P(40, 0, 0, 0, 3), A1 = P(40, 0, 0, 0, 1);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CPdExpandH2NxV2, 4}, f.luts, {f.A, A3, A1}, {}),
            (std::vector<int>{7, 7, 7, 7, 7, 7, 7, 7, 129, 129, 129, 129}));
}

// ReduceH keys by the means: a column whose TL differs but whose means
// equal the previous column's reuses (A's re-lookup 7, where a re-lookup at
// 4 would give 6). Columns: (A, A / A, A), then TL 39, TR 41, means 40.
TEST(Kernel4DPdHand, ReduceKeysByTheMeans) {
  RunFixture f;
  const PixelIn L = P(39, 0, 0, 0), R = P(41, 0, 0, 0);
  EXPECT_EQ(RunPd({JFKColorConvert4D4CPdReduceH, 0x20001}, f.luts, {f.A, f.A, L, R}, {f.A, f.A, L, R}),
            (std::vector<int>{7, 7}));
}

// The user table: a marked pixel's entry (TL of the second block; ink 0 3,
// in range) is written as it is; the flat block after that block re-looks
// up at 4, the next offset of the call.
TEST(Kernel4DPdHand, UserEntriesAreWrittenAsTheyAre) {
  RunFixture f;
  std::vector<uint32_t> table(256, 0);
  table[0] = 3;
  const PixelIn M = P(40, 0, 0, 0, 4);
  const std::vector<int> got = RunPd({JFKColorConvert4D4CUserPdNormal, 1, 0, 0, table.data()}, f.luts,
                                     {f.A, f.A, M, f.A, f.A, f.A}, std::vector<PixelIn>(6, f.A));
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(got[4], 6);
  EXPECT_EQ(got[5], 6);
}

// Under-white at clear position 0: a blank flat block triggers (ink 0 is 5)
// and writes 0; the cache keeps the re-looked-up 5, so the next blank
// block, reusing it but keeping its ink (intent 0x10), writes 5; the one
// after, blank without the keep bits, reuses and is cleared again.
TEST(Kernel4DPdHand, UnderWhiteClearsTheWrittenByteOnly) {
  const Luts luts(5, 255, 255);
  const PixelIn Z = P(0, 0, 0, 0), K = P(0, 0, 0, 0, 0x10);
  const std::vector<PixelIn> line = {Z, Z, K, K, Z, Z};
  EXPECT_EQ(RunPd({JFKColorConvert4D4CUnderWhitePdNormal, 1, 0, 0, nullptr, 0}, luts, line, line),
            (std::vector<int>{0, 0, 5, 5, 0, 0}));
}

TEST(Kernel4DPdHand, DispatchRowsHoldTheForms) {
  EXPECT_EQ(Color4DPatternDFuncTable[4].normal, JFKColorConvert4D8CPdNormal);
  EXPECT_EQ(Color4DPatternDFuncTable[4].expandH2NxV2, JFKColorConvert4D8CPdExpandH2NxV2);
  EXPECT_EQ(Color4DPatternDFuncTable[7].reduceH, JFKColorConvert4D12CPdReduceH);
  EXPECT_EQ(Color4DUserSpecPatternDFuncTable[0].expandH2NxV2, JFKColorConvert4D4CUserPdNormal);
  EXPECT_EQ(Color4DUnderWhitePatternDFuncTable[2].expandH2NxV2, JFKColorConvert4D6CUnderWhitePdExpandH2NxV2);
  EXPECT_EQ(Color4DUnderWhitePatternDFuncTable[2].reduceH, &JFKColorConvertDummy);
  EXPECT_EQ(Color4DUserSpecUnderWhitePatternDFuncTable[1].normal, JFKColorConvert4D5CUserUnderWhitePdNormal);
}

}  // namespace
