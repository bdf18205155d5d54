// Hand-worked cases of the pattern-dither forms on the node-coordinate LUTs
// of Kernel3DHandTest (ink 0 = q0, ink 2 = q2, plus 128 in element 1; P[v] =
// 64 v, so v = 4a + 3 sits at node a + (o >= 64) and v = 4a at node a for
// every offset). A re-lookup of ink 0 of v = 4a + 3 at (o, o + 128) gives
// a + 1 for o >= 64 (the first, at 96) and a below (48 on).
//
// Seed 0 (s' = s * 69069 + 62003): block offsets 0, 128 (x = 2), 254
// (x = 4), 126 (x = 6); bit 22 of the states 0, 0, 1, 0; bit 20 all 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/KernelFixture.h"
#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/kernels3d/JFKColorConvert3DForms.h"

using namespace k3test;

namespace {

PixelIn P(int c0, int c1, int c2, uint32_t intent = 0) { return PixelIn{c0, c1, c2, intent}; }

struct Luts {
  std::unique_ptr<TestLut> e0, e1;
  Luts(uint32_t u0, uint32_t u2) : e0(CoordLut(4, 0)), e1(CoordLut(4, 128)) {
    for (int32_t& p : e1->lut->preTable) p = 0;
    for (TestLut* t : {e0.get(), e1.get()}) {
      t->lut->patternDitherUpper[0] = u0;
      t->lut->patternDitherUpper[2] = u2;
    }
  }
};

std::vector<int> RunPd(JFKColorConvertKernel kernel, const Luts& luts, int32_t scale, const std::vector<PixelIn>& line0,
                     const std::vector<PixelIn>& line1, int ink, int line = 0, const void* block = nullptr,
                     int intentStep = 1) {
  BandRecipe recipe;
  recipe.end = static_cast<int>(line0.size());
  recipe.intentStep = intentStep;
  recipe.sameLine = line1.empty();
  const TestBand band(recipe, line0, line1.empty() ? line0 : line1);
  const int width = scale > 0x10000 ? (recipe.end + 1) / 2 : recipe.end * scale;
  TestInterm interm(4, width, intentStep != 0, recipe.sameLine);
  interm.Fill(0x5A);
  RunKernel(kernel, *luts.e0, *luts.e1, interm, 0, band, scale, 0, recipe.end, block);
  return std::vector<int>(interm.Ink(ink, line), interm.Ink(ink, line) + width);
}

// Expansion at scale 2, one block per pixel. A = (103, 100, 100): node 25
// + (o >= 64) on component 0. Its first block looks up (25 + 25) >> 1 = 25
// at d 0 (offsets 0, 128: nodes 25, 26, bit 22 clear): it triggers (U0
// 255), misses and re-looks up at 96 and 224 (26, 26): 26. The next A
// triggers and hits: 26. Z (0, 0, 0) gives 0: no trigger, the cache is
// invalid, so the A after it misses at 48 and 176 (25, 26): 25.
TEST(Kernel3DPdHand, UniformRunHitsAndABreakForcesAMiss) {
  const Luts luts(255, 0);
  const PixelIn A = P(103, 100, 100), Z = P(0, 0, 0);
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, {A, A, Z, A}, {}, 0),
            (std::vector<int>{26, 26, 26, 26, 0, 0, 25, 25}));
  // Without pattern dither the same band keeps the looked-up amounts.
  EXPECT_EQ(RunPd(JFKColorConvert3D4CExpandH2NxV2, luts, 2, {A, A, Z, A}, {}, 0),
            (std::vector<int>{25, 25, 25, 25, 0, 0, 25, 25}));
}

// The trigger: 0 < slot <= U. A's looked-up slot 0 is 25 and its re-lookup
// 26: U 25 triggers, U 24 does not, U 0 never, U 300 on any non-zero slot;
// a slot of 0 never triggers.
TEST(Kernel3DPdHand, TriggerBounds) {
  const PixelIn A = P(103, 100, 100);
  struct Case {
    uint32_t u0;
    int ink0;
  };
  for (const Case& c : {Case{25, 26}, Case{24, 25}, Case{0, 25}, Case{300, 26}}) {
    const Luts luts(c.u0, 0);
    EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, {A}, {}, 0)[0], c.ink0) << c.u0;
  }
  const Luts luts(300, 300);
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, {P(0, 0, 0)}, {}, 0)[0], 0);
}

// Only trigger 2 (U0 0): slot 0 keeps its looked-up value, though the
// re-lookup refreshed cached value 0 too.
TEST(Kernel3DPdHand, OnlyTheTriggeredSlotIsReplaced) {
  const Luts luts(0, 255);
  const PixelIn A = P(103, 100, 103);  // component 2 at node 25 + (o >= 64) too
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, {A}, {}, 0)[0], 25);
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, {A}, {}, 2)[0], 26);
}

// Scale 8, one pixel: four blocks; the first misses, blocks 2 to 4 hit and
// write the cached value whatever they looked up.
TEST(Kernel3DPdHand, WidenedPixelRelooksUpOnce) {
  const Luts luts(255, 0);
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 8, {P(103, 100, 100)}, {}, 0), std::vector<int>(8, 26));
}

// PdNormal, two columns a block: a uniform flat run of A re-looks up once
// (block 0, at 96: 26) and hits after; a block that is not flat between
// forces the next to miss (48: 25).
TEST(Kernel3DPdHand, NormalRunAndNonFlatBreak) {
  const Luts luts(255, 0);
  const PixelIn A = P(103, 100, 100), F = P(200, 200, 200);
  const std::vector<int> got = RunPd(JFKColorConvert3D4CPdNormal, luts, 1, {A, A, A, A, A, F, A, A},
                                   {A, A, A, A, A, A, A, A}, 0);
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 4), (std::vector<int>{26, 26, 26, 26}));
  EXPECT_EQ(got[6], 25);
  EXPECT_EQ(got[7], 25);
}

// Every pixel differs from the one before, so every block misses: the
// re-lookup offsets of one call are 96, 48, 24, 12, 6, 3, 1, then 0. Pixel
// i has component 0 at position 256 (i + 1) + 256 - o_i and component 2 at
// 256 (i + 1) + 255 - o_i: the re-lookup at (o, o + 128) gives ink 0 = i + 2
// only when o >= o_i and ink 2 = i + 1 only when o <= o_i.
TEST(Kernel3DPdHand, MissesHalveTheOffsetDownToZero) {
  const Luts luts(255, 255);
  const int expected[] = {96, 48, 24, 12, 6, 3, 1, 0, 0};
  std::vector<PixelIn> line;
  for (int i = 0; i < 9; ++i) {
    luts.e0->lut->preTable[10 + 2 * i] = 256 * (i + 1) + 256 - expected[i];
    luts.e0->lut->preTable[11 + 2 * i] = 256 * (i + 1) + 255 - expected[i];
    line.push_back(P(10 + 2 * i, 0, 11 + 2 * i));
  }
  const std::vector<int> ink0 = RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, line, {}, 0);
  const std::vector<int> ink2 = RunPd(JFKColorConvert3D4CPdExpandH2NxV2, luts, 2, line, {}, 2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ink0[2 * i], i + 2) << "miss " << i + 1;
    EXPECT_EQ(ink2[2 * i], i + 1) << "miss " << i + 1;
  }
}

// PdNormal keys a block by the previous flat block's TL: a non-uniform flat
// block (TL 101, means 103) repeated misses (96: 26, then 48: 25).
TEST(Kernel3DPdHand, NormalRepeatedNonUniformBlockMisses) {
  const Luts luts(255, 0);
  const PixelIn L = P(101, 100, 100), R = P(105, 100, 100);
  const std::vector<int> got = RunPd(JFKColorConvert3D4CPdNormal, luts, 1, {L, R, L, R}, {L, R, L, R}, 0);
  EXPECT_EQ(got, (std::vector<int>{26, 26, 25, 25}));
}

// The smoothing memory keeps the unreplaced amounts. Block 0 (component 2
// at 103) looks up slot 2 = 25, triggers at U2 25 and writes its re-lookup
// 26; block 1 (112: node 28, within the window of 20) smooths 28 with the
// unreplaced 25 to 26, above U2, and writes it (with the replaced 26 it
// would be 27).
TEST(Kernel3DPdHand, SmoothingUsesTheUnreplacedAmounts) {
  const Luts luts(0, 25);
  const PixelIn A = P(100, 100, 103), B = P(100, 100, 112);
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdNormal, luts, 1, {A, A, B, B}, {A, A, B, B}, 2),
            (std::vector<int>{26, 26, 26, 26}));
  EXPECT_EQ(RunPd(JFKColorConvert3D4CNormal, luts, 1, {A, A, B, B}, {A, A, B, B}, 2),
            (std::vector<int>{25, 25, 26, 26}));
}

// PdReduceH, seed 0 (column offsets 0, 128): column 0 of A (class 0) looks
// up 25 and re-looks up 26 at 96; column 1 has the same means in class 1
// and misses, re-looking up element 1 at 48: 128 + 25 (a hit would write 26).
TEST(Kernel3DPdHand, ReduceEqualMeansOtherClassMisses) {
  const Luts luts(300, 0);
  const PixelIn A = P(103, 100, 100), A1 = P(103, 100, 100, 1);
  const std::vector<PixelIn> line = {A, A, A1, A1};
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdReduceH, luts, 0x20001, line, line, 0), (std::vector<int>{26, 153}));
  EXPECT_EQ(RunPd(JFKColorConvert3D4CPdReduceH, luts, 0x20001, line, line, 0, 1), (std::vector<int>{26, 153}));
}

// The user table with pattern dither: a marked pixel below U keeps its
// table entry; the flat block after the marked one misses the cache (at 48
// after the first re-lookup at 96). Two calls give the same bytes.
TEST(Kernel3DPdHand, UserPixelsAreNeverReplaced) {
  const Luts luts(255, 0);
  std::vector<uint32_t> table(256, 0);
  table[100] = 3;  // entry 100: ink 0 = 3, below U
  const PixelIn A = P(103, 100, 100), M = P(103, 100, 100, 4);
  const std::vector<PixelIn> l0 = {A, A, A, M, A, A}, l1 = {A, A, A, A, A, A};
  const std::vector<int> got = RunPd(JFKColorConvert3D4CUserPdNormal, luts, 1, l0, l1, 0, 0, table.data());
  EXPECT_EQ(got[0], 26);
  EXPECT_EQ(got[3], 3);
  EXPECT_EQ(got[4], 25);
  EXPECT_EQ(got, RunPd(JFKColorConvert3D4CUserPdNormal, luts, 1, l0, l1, 0, 0, table.data()));
}

TEST(Kernel3DPdHand, DispatchRowsHoldTheForms) {
  EXPECT_EQ(Color3DPatternDFuncTable[0].normal, nullptr);
  EXPECT_EQ(Color3DUserSpecPatternDFuncTable[0].expandH2NxV2, nullptr);
  EXPECT_EQ(Color3DPatternDFuncTable[5].normal, JFKColorConvert3D8CPdNormal);
  EXPECT_EQ(Color3DPatternDFuncTable[5].expandH2NxV2, JFKColorConvert3D8CPdExpandH2NxV2);
  EXPECT_EQ(Color3DPatternDFuncTable[8].reduceH, JFKColorConvert3D12CPdReduceH);
  EXPECT_EQ(Color3DUserSpecPatternDFuncTable[1].expandH2NxV2, JFKColorConvert3D4CUserPdNormal);
  EXPECT_EQ(Color3DUserSpecPatternDFuncTable[1].reduceH, &JFKColorConvertDummy);
}

}  // namespace
