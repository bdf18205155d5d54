// Hand-worked cases of the three-input kernels on LUTs whose inks name the
// node that served them (support/KernelFixture.h: ink 0 = q0, ink 1 = q1, ink 2 = q2,
// ink k >= 3 = 4k + q0, plus 128 in element 1; P[v] = 64 v). With
// q = (64 v + o) >> 8 a component v = 4a gives node a for every offset, 4a + 1
// gives a + (o >= 192), 4a + 2 gives a + (o >= 128), 4a + 3 gives a + (o >= 64).
// Element 1's position table is all zero, so a result of 128 + q shows that
// element 0's positions served a class-1 pixel.
//
// Random states used (s' = s * 69069 + 62003):
//   seed 0:          d 0,   t 0, bit22 0, bit20 0; next 0x0000F233: d 0, t 0, bit22 0, bit20 0;
//                    then 0xFF427C0A: d 254, bit22 1, bit20 0
//   seed 0x1003:     d 0,   t 0, bit22 0;          next 0x10E0EB9A: t 1, bit22 1, bit20 0
//   seed 0x01000000: d 0,   t 2, bit22 0;  seed 0x01800000: d 0, t 3, bit22 0
//   seed 0x04000000: bit22 of the first four states 0, 0, 1, 0; bit20 0, 0, 0, 1
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/KernelFixture.h"

using namespace k3test;

namespace {

enum class Geo { kNormal, kExpand, kReduceH };

PixelIn P(int c0, int c1, int c2, uint32_t intent = 0) { return PixelIn{c0, c1, c2, intent}; }

struct HandCase {
  const char* what;
  Geo geo;
  int n;
  int32_t scale;
  uint32_t seed;
  int start, end;
  std::vector<PixelIn> line0, line1;  // pixels from `start` on; line1 empty: the band's one line
  int ink;                            // the plane checked
  std::vector<int> expect0, expect1;  // from the first output column on
  int bytesPerSample = 1;
  int intentStep = 0;
};

const PixelIn G = P(100, 100, 100);  // node 25 for every offset
const PixelIn F = P(200, 200, 200);  // far from G: node 50

const HandCase kCases[] = {
    {"flat at a difference of 25",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(96, 100, 100), P(121, 100, 100)},
     {P(96, 100, 100), P(103, 100, 100)},
     0,
     {26, 26},
     {26, 26}},
    {"not flat at 26: per-pixel nodes",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(96, 100, 100), P(122, 100, 100)},
     {P(96, 100, 100), P(103, 100, 100)},
     0,
     {24, 30},
     {24, 25}},
    {"not flat at -26",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(96, 100, 100), P(96, 100, 100)},
     {P(96, 100, 100), P(122, 100, 100)},
     0,
     {24, 24},
     {24, 30}},
    {"BL - BR = 60 is not tested: flat from the mean 116",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(100, 100, 100), P(125, 100, 100)},
     {P(150, 100, 100), P(90, 100, 100)},
     0,
     {29, 29},
     {29, 29}},
    {"one class-1 pixel breaks flatness",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(100, 100, 100, 0), P(102, 100, 100, 0)},
     {P(98, 100, 100, 0), P(100, 100, 100, 1)},
     0,
     {25, 25},
     {24, 153},
     1,
     1},
    {"classes 0, 2, 3 mixed stay flat",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(100, 100, 100, 0), P(102, 100, 100, 2)},
     {P(98, 100, 100, 3), P(100, 100, 100, 2)},
     0,
     {25, 25},
     {25, 25},
     1,
     1},
    {"four class-1 pixels: flat through element 1",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(100, 100, 100, 1), P(102, 100, 100, 1)},
     {P(98, 100, 100, 1), P(100, 100, 100, 5)},
     0,
     {153, 153},
     {153, 153},
     1,
     1},
    {"class-1 pixel: element 1's grid at element 0's position",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(100, 100, 100, 1), G},
     {F, F},
     0,
     {153, 25},
     {50, 50},
     1,
     1},
    {"smoothed within 8 on component 0",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     4,
     {G, G, P(108, 100, 100), P(108, 100, 100)},
     {G, G, P(108, 100, 100), P(108, 100, 100)},
     0,
     {25, 25, 26, 26},
     {25, 25, 26, 26}},
    {"not smoothed at 9 on component 0",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     4,
     {G, G, P(109, 100, 100), P(109, 100, 100)},
     {G, G, P(109, 100, 100), P(109, 100, 100)},
     0,
     {25, 25, 27, 27},
     {25, 25, 27, 27}},
    {"smoothed within 20 on component 2",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     4,
     {G, G, P(100, 100, 120), P(100, 100, 120)},
     {G, G, P(100, 100, 120), P(100, 100, 120)},
     2,
     {25, 25, 27, 27},
     {25, 25, 27, 27}},
    {"not smoothed at 21 on component 2",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     4,
     {G, G, P(100, 100, 121), P(100, 100, 121)},
     {G, G, P(100, 100, 121), P(100, 100, 121)},
     2,
     {25, 25, 30, 30},
     {25, 25, 30, 30}},
    {"scale 1, five pixels: the last block reads one column and writes end",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     5,
     {P(0, 0, 0), P(40, 0, 0), P(80, 0, 0), P(120, 0, 0), P(160, 0, 0)},
     {P(252, 0, 0), P(212, 0, 0), P(172, 0, 0), P(132, 0, 0), P(92, 0, 0)},
     0,
     {0, 10, 20, 30, 40, 40},
     {63, 53, 43, 33, 23, 23}},
    {"scale 4, one pixel: the second block smooths with the first",
     Geo::kNormal,
     4,
     4,
     0x1003,
     0,
     1,
     {P(102, 100, 100)},
     {P(102, 100, 100)},
     0,
     {25, 25, 25, 25},
     {25, 25, 25, 25}},
    {"mean rounding: 3, 3, 3, 4 with t = 2",
     Geo::kNormal,
     4,
     1,
     0x01000000,
     0,
     2,
     {P(3, 0, 0), P(3, 0, 0)},
     {P(3, 0, 0), P(4, 0, 0)},
     0,
     {0, 0},
     {0, 0}},
    {"mean rounding: 3, 3, 3, 4 with t = 3",
     Geo::kNormal,
     4,
     1,
     0x01800000,
     0,
     2,
     {P(3, 0, 0), P(3, 0, 0)},
     {P(3, 0, 0), P(4, 0, 0)},
     0,
     {1, 1},
     {1, 1}},
    {"second block takes the offset XOR 128",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     4,
     {P(102, 100, 100), G, P(102, 100, 100), G},
     {F, F, F, F},
     0,
     {25, 25, 26, 25},
     {50, 50, 50, 50}},
    {"first block at x mod 4 = 2 takes the seed's offset XOR 128",
     Geo::kNormal,
     4,
     1,
     0,
     2,
     4,
     {P(102, 100, 100), G},
     {F, F},
     0,
     {26, 25},
     {50, 50}},
    {"first block at x mod 4 = 3 takes the seed's offset XOR 128",
     Geo::kNormal,
     4,
     1,
     0,
     3,
     5,
     {P(102, 100, 100), P(103, 100, 100)},
     {F, F},
     0,
     {26, 26},
     {50, 50}},
    {"16-bit samples: the high byte alone",
     Geo::kNormal,
     4,
     1,
     0,
     0,
     2,
     {P(18, 0, 0), P(0, 0, 0)},
     {P(200, 0, 0), P(200, 0, 0)},
     0,
     {4, 0},
     {50, 50},
     2},
    {"one ink: byte 0 of the word",
     Geo::kNormal,
     1,
     1,
     0,
     0,
     2,
     {P(100, 200, 60), P(100, 200, 60)},
     {P(100, 200, 60), P(100, 200, 60)},
     0,
     {25, 25},
     {25, 25}},
    {"five inks: ink 4 is byte 0 of word 1",
     Geo::kNormal,
     5,
     1,
     0,
     0,
     2,
     {P(100, 200, 60), P(100, 200, 60)},
     {P(100, 200, 60), P(100, 200, 60)},
     4,
     {41, 41},
     {41, 41}},
    {"expand at scale 2: smoothed within 8, a fresh value past 20",
     Geo::kExpand,
     4,
     2,
     0,
     0,
     3,
     {G, P(108, 100, 100), P(100, 100, 124)},
     {},
     0,
     {25, 25, 26, 26, 25, 25},
     {}},
    {"expand at scale 2, component 2",
     Geo::kExpand,
     4,
     2,
     0,
     0,
     3,
     {G, P(108, 100, 100), P(100, 100, 124)},
     {},
     2,
     {25, 25, 25, 25, 31, 31},
     {}},
    {"expand at scale 8: every block smooths with the one before",
     Geo::kExpand,
     4,
     8,
     0x04000000,
     0,
     1,
     {P(102, 100, 100)},
     {},
     0,
     {25, 25, 25, 25, 25, 25, 25, 25},
     {}},
    {"expand: a class-1 pixel after a class-0 pixel is not smoothed",
     Geo::kExpand,
     4,
     2,
     0x1003,
     0,
     2,
     {P(102, 100, 100, 0), P(102, 100, 100, 1)},
     {},
     0,
     {25, 25, 154, 154},
     {},
     1,
     1},
    {"reduce: flat columns keep their own lookups",
     Geo::kReduceH,
     4,
     0x20001,
     0x1003,
     0,
     4,
     {P(102, 100, 100), P(102, 100, 100), P(102, 100, 100), P(102, 100, 100)},
     {P(102, 100, 100), P(102, 100, 100), P(102, 100, 100), P(102, 100, 100)},
     0,
     {25, 26},
     {25, 26}},
    {"reduce: an odd first column takes the seed's offset XOR 128",
     Geo::kReduceH,
     4,
     0x20001,
     0,
     2,
     4,
     {P(102, 100, 100), P(102, 100, 100)},
     {F, F},
     0,
     {26},
     {50}},
};

JFKColorConvertKernel KernelOf(Geo g, int n) {
  const JFKColorConvert3DPlainRow& row = PlainRow(n);
  return g == Geo::kNormal ? row.normal : g == Geo::kExpand ? row.expandH2NxV2 : row.reduceH;
}

std::vector<PixelIn> Padded(const std::vector<PixelIn>& from, int start) {
  std::vector<PixelIn> px(static_cast<size_t>(start), P(0, 0, 0));
  px.insert(px.end(), from.begin(), from.end());
  return px;
}

struct Luts {
  std::unique_ptr<TestLut> e0, e1;
  explicit Luts(int n) : e0(CoordLut(n, 0)), e1(CoordLut(n, 128)) {
    for (int32_t& p : e1->lut->preTable) p = 0;
  }
};

}  // namespace

TEST(Kernel3DHand, WorkedCases) {
  for (const HandCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const Luts luts(c.n);
    const bool one = c.line1.empty();
    BandRecipe recipe;
    recipe.end = c.end;
    recipe.bytesPerSample = c.bytesPerSample;
    recipe.lowByte = 0xFF;
    recipe.intentStep = c.intentStep;
    recipe.sameLine = one;
    const std::vector<PixelIn> l0 = Padded(c.line0, c.start);
    const TestBand band(recipe, l0, one ? l0 : Padded(c.line1, c.start));
    const int width = c.geo == Geo::kReduceH ? (c.end + 1) / 2 : c.end * c.scale;
    TestInterm interm(c.n, width, c.intentStep != 0, one);
    interm.Fill(0x5A);
    RunKernel(KernelOf(c.geo, c.n), *luts.e0, *luts.e1, interm, c.seed, band, c.scale, c.start, c.end);
    const int first = c.geo == Geo::kReduceH ? c.start / 2 : c.start * c.scale;
    std::vector<int> got0(interm.Ink(c.ink, 0) + first, interm.Ink(c.ink, 0) + first + c.expect0.size());
    EXPECT_EQ(got0, c.expect0);
    if (!c.expect1.empty()) {
      std::vector<int> got1(interm.Ink(c.ink, 1) + first, interm.Ink(c.ink, 1) + first + c.expect1.size());
      EXPECT_EQ(got1, c.expect1);
    }
  }
}

// Plain means of a column that is not flat: (255 + 0) >> 1 = 127 and
// (1 + 2) >> 1 = 1; each line from its own two pixels only.
TEST(Kernel3DHand, ReduceHPlainMeans) {
  Luts luts(4);
  // Pixels 0, 40, 200, 240 on component 0 sit at nodes 0, 10, 50, 60.
  luts.e0->SetInk(0u << 12, 0, 255);
  luts.e0->SetInk(10u << 12, 0, 0);
  luts.e0->SetInk(50u << 12, 0, 1);
  luts.e0->SetInk(60u << 12, 0, 2);
  BandRecipe recipe;
  recipe.end = 2;
  const TestBand band(recipe, {P(0, 0, 0), P(40, 0, 0)}, {P(200, 0, 0), P(240, 0, 0)});
  TestInterm interm(4, 1, false, false);
  interm.Fill(1);
  RunKernel(PlainRow(4).reduceH, *luts.e0, *luts.e1, interm, 0, band, 0x20001, 0, 2);
  EXPECT_EQ(interm.Ink(0, 0)[0], 127);
  EXPECT_EQ(interm.Ink(0, 1)[0], 1);
}

// The linear-domain mean: TL of class 1 takes element 1's decode table and
// encode table, TR of class 0 element 0's decode table. Element 0: decode
// 256 v, encode 32 i; element 1: decode 128 v, encode 64 i (at most 8160).
// TL's ink 0 is 128 + 0 (node 0 of element 1), TR's is 21 (node 21):
// S = ((128 * 128 + 256 * 21) << 7) + 64 = 2785344, i = 42, f = 128,
// (64 * 42 + ((64 * 128) >> 8) + 16) >> 5 = 85.
TEST(Kernel3DHand, ReduceHLinearMeanMixesElements) {
  Luts luts(4);
  for (int v = 0; v < 256; ++v) {
    luts.e0->lut->decTable[v] = 256u * v;
    luts.e1->lut->decTable[v] = 128u * v;
  }
  for (int i = 0; i < 257; ++i) {
    luts.e0->lut->encTable[i] = 32u * std::min(i, 255);
    luts.e1->lut->encTable[i] = std::min(64u * i, 8160u);
  }
  BandRecipe recipe;
  recipe.end = 2;
  recipe.intentStep = 1;
  const TestBand band(recipe, {P(0, 0, 0, 1), P(84, 0, 0, 0)}, {P(84, 0, 0, 0), P(0, 0, 0, 1)});
  TestInterm interm(4, 1, true, false, 1);
  interm.Fill(1);
  RunKernel(PlainRow(4).reduceH, *luts.e0, *luts.e1, interm, 0, band, 0x20001, 0, 2);
  EXPECT_EQ(interm.Ink(0, 0)[0], 85);
  // Line 1 mirrors it: BL of class 0 (ink 21) encodes through element 0:
  // S = ((256 * 21 + 128 * 128) << 7) + 64 = 2785344, i = 42, f = 128,
  // (32 * 42 + ((32 * 128) >> 8) + 16) >> 5 = 43.
  EXPECT_EQ(interm.Ink(0, 1)[0], 43);
  EXPECT_EQ(interm.IntentLine(0)[0], 1);
  EXPECT_EQ(interm.IntentLine(1)[0], 0);
}

// start = end: the written area becomes [start x scale, start x scale) (half
// of start for the reduction) and no line changes.
TEST(Kernel3DHand, EmptySegmentWritesNothing) {
  const Luts luts(4);
  struct Empty {
    Geo geo;
    int32_t scale;
    int at;
    uint32_t areaStart;
  };
  for (const Empty& e : {Empty{Geo::kNormal, 1, 3, 3}, Empty{Geo::kNormal, 4, 3, 12}, Empty{Geo::kExpand, 2, 3, 6},
                         Empty{Geo::kReduceH, 0x20001, 4, 2}}) {
    BandRecipe recipe;
    recipe.end = e.at;
    recipe.intentStep = 1;
    recipe.sameLine = e.geo == Geo::kExpand;
    const std::vector<PixelIn> px(static_cast<size_t>(e.at), G);
    const TestBand band(recipe, px, px);
    TestInterm interm(4, 16, true, recipe.sameLine);
    JFKSetWritingArea(interm.Get(), 1, 9);
    interm.Fill(3);
    TestInterm before(4, 16, true, recipe.sameLine);
    before.Fill(3);
    RunKernel(KernelOf(e.geo, 4), *luts.e0, *luts.e1, interm, 0, band, e.scale, e.at, e.at);
    uint32_t start = 99, width = 99;
    JFKGetWrittenArea(interm.Get(), &start, &width);
    EXPECT_EQ(start, e.areaStart);
    EXPECT_EQ(width, 0u);
    for (int k = 0; k < 4; ++k) {
      for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(0, std::memcmp(interm.Ink(k, l), before.Ink(k, l), interm.LineSize()));
      }
    }
    EXPECT_EQ(0, std::memcmp(interm.IntentLine(0), before.IntentLine(0), interm.LineSize()));
  }
}

TEST(Kernel3DHand, DispatchRowsAndEmptyKernels) {
  ASSERT_EQ(kJFKColorConvert3DPlainRows.size(), 9u);
  const int counts[] = {1, 4, 5, 6, 7, 8, 9, 10, 12};
  for (size_t r = 0; r < 9; ++r) EXPECT_EQ(kJFKColorConvert3DPlainRows[r].inkCount, counts[r]);
  EXPECT_EQ(PlainRow(8).normal, JFKColorConvert3D8CNormal);
  EXPECT_EQ(PlainRow(12).expandH2NxV2, JFKColorConvert3D12CExpandH2NxV2);
  EXPECT_EQ(PlainRow(1).reduceH, JFKColorConvert3D1CReduceH);
  EXPECT_EQ(JFKGetColorCvt3DLutGridNumCore(), 64u);
  // The empty kernels touch nothing, not even their null arguments.
  EXPECT_EQ(JFKColorConvertDummy(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 100), 0);
  EXPECT_EQ(JFKColorConvertDummyWp(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 100), 0);
}
