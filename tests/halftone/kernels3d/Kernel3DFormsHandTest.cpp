// Hand-worked cases of the user-table and white-print forms. The LUTs are
// the node-coordinate LUTs of Kernel3DHandTest (ink 0 = q0, ink 1 = q1,
// ink 2 = q2, ink k >= 3 = 4k + q0, plus 128 in element 1, whose own
// position table is zero; P[v] = 64 v, so v = 4a sits at node a for every
// offset, 4a + 2 at a + (o >= 128), 4a + 3 at a + (o >= 64)), or LUTs whose
// every node holds one entry.
//
// Random states (s' = s * 69069 + 62003): seed 0 gives block offsets 0, 128
// (x = 2), 254 (x = 4, bit 22 set, bit 20 clear), 126 (x = 6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "support/KernelFixture.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/colour/JFKColorCvtTables.h"

using namespace k3test;

namespace {

PixelIn P(int c0, int c1, int c2, uint32_t intent = 0) { return PixelIn{c0, c1, c2, intent}; }

const PixelIn G = P(100, 100, 100);  // node 25 for every offset

struct Luts {
  std::unique_ptr<TestLut> e0, e1;
  explicit Luts(int n) : e0(CoordLut(n, 0)), e1(CoordLut(n, 128)) {
    for (int32_t& p : e1->lut->preTable) p = 0;
  }
};

// 256 entries of n inks: entry j < rows holds ink k = j + 16 k + 1; the
// entries past the row count are 0, as the engine leaves them.
struct UserTable {
  int words;
  std::vector<uint32_t> w;
  UserTable(int n, int rows) : words((n + 3) / 4), w(static_cast<size_t>(256) * words, 0) {
    for (int j = 0; j < rows; ++j) {
      for (int k = 0; k < n; ++k) w[j * words + k / 4] |= static_cast<uint32_t>((j + 16 * k + 1) & 255) << kInkShift[k % 4];
    }
  }
  int Ink(int j, int k) const { return static_cast<int>((w[j * words + k / 4] >> kInkShift[k % 4]) & 255); }
};

JFKColorConvertKernel UserNormal(int n) {
  for (const auto& row : Color3DUserSpecFuncTable) {
    if (row.inkCount == n) return row.normal;
  }
  return nullptr;
}

// One run of a kernel over a band of two lines (or one, same line).
struct Conv {
  std::unique_ptr<TestInterm> interm;
  Conv(JFKColorConvertKernel kernel, int n, const Luts& luts, const void* block, uint32_t seed, int32_t scale,
      const std::vector<PixelIn>& line0, const std::vector<PixelIn>& line1, int intentStep = 1) {
    BandRecipe recipe;
    recipe.end = static_cast<int>(line0.size());
    recipe.intentStep = intentStep;
    recipe.sameLine = line1.empty();
    const TestBand band(recipe, line0, line1.empty() ? line0 : line1);
    interm = std::make_unique<TestInterm>(n, recipe.end * scale, intentStep != 0, recipe.sameLine);
    interm->Fill(0x5A);
    RunKernel(kernel, *luts.e0, *luts.e1, *interm, seed, band, scale, 0, recipe.end, block);
  }
  int Ink(int k, int l, int x) const { return interm->Ink(k, l)[x]; }
  std::vector<int> Line(int k, int l, int from, int count) const {
    return std::vector<int>(interm->Ink(k, l) + from, interm->Ink(k, l) + from + count);
  }
};

// ---- User table ----------------------------------------------------------

// A marked pixel takes entry [component 2] whatever its components 0 and
// 1, its class and the seed; an entry past the row count is all 0.
TEST(Kernel3DUserHand, MarkedPixelTakesItsEntry) {
  for (int n : {4, 12}) {
    const Luts luts(n);
    const UserTable table(n, 10);
    struct Variant {
      int c0, c1;
      uint32_t intent, seed;
    };
    for (const Variant& v : {Variant{0, 0, 0x04, 0}, Variant{200, 30, 0x05, 0x12345678},
                             Variant{255, 255, 0x06, 0xC8000000}, Variant{17, 99, 0x07, 1}}) {
      SCOPED_TRACE(testing::Message() << "N " << n << " intent " << v.intent << " seed " << v.seed);
      for (int c2 : {7, 9, 10, 255}) {
        const Conv r(UserNormal(n), n, luts, table.w.data(), v.seed, 1, {P(v.c0, v.c1, c2, v.intent), G}, {G, G});
        for (int k = 0; k < n; ++k) EXPECT_EQ(r.Ink(k, 0, 0), c2 < 10 ? table.Ink(c2, k) : 0) << "c2 " << c2 << " ink " << k;
        // Its neighbours are looked up at the block offset (node 25).
        EXPECT_EQ(r.Ink(0, 0, 1), 25);
        EXPECT_EQ(r.Ink(0, 1, 0), 25);
      }
    }
  }
}

// Seed 0, blocks at x = 0, 2, 4, 6 with offsets 0, 128, 254, 126:
//  0: flat G: node 25.
//  1: Q = 102 sits at node 25 + (o >= 128); BR is marked: not flat, so TL,
//     TR and BL are looked up at d = 128 (node 26; a flat block would have
//     averaged nodes 25 and 26 to 25) and BR takes entry 102 (ink 0 = 103).
//  2: flat H = 104 (node 26); the marked block invalidated the smoothing
//     memory, so it stays 26 (smoothed with block 0 it would be 25).
//  3: not flat; A = 43 at node 10 + (o >= 64) = 11 with d = 126, B at 50,
//     the same as without the mark: the mark leaves later offsets alone.
TEST(Kernel3DUserHand, MarkedPixelBreaksTheFlatBlock) {
  const Luts luts(4);
  const UserTable table(4, 256);
  const PixelIn Q = P(102, 102, 102), Qm = P(102, 102, 102, 0x04), H = P(104, 104, 104), A = P(43, 43, 43),
                B = P(200, 200, 200);
  const std::vector<PixelIn> line0 = {G, G, Q, Q, H, H, A, A};
  const Conv marked(UserNormal(4), 4, luts, table.w.data(), 0, 1, line0, {G, G, Q, Qm, H, H, B, B});
  EXPECT_EQ(marked.Line(0, 0, 0, 8), (std::vector<int>{25, 25, 26, 26, 26, 26, 11, 11}));
  EXPECT_EQ(marked.Line(0, 1, 0, 8), (std::vector<int>{25, 25, 26, 103, 26, 26, 50, 50}));
  EXPECT_EQ(marked.interm->IntentLine(1)[3], 0x04);
  const Conv plain(UserNormal(4), 4, luts, table.w.data(), 0, 1, line0, {G, G, Q, Q, H, H, B, B});
  EXPECT_EQ(plain.Line(0, 0, 0, 8), (std::vector<int>{25, 25, 25, 25, 25, 25, 11, 11}));
  for (int k = 0; k < 4; ++k) {
    for (int l = 0; l < 2; ++l) EXPECT_EQ(marked.Line(k, l, 6, 2), plain.Line(k, l, 6, 2)) << k << " " << l;
  }
}

// A block that is not flat looks every unmarked pixel up in the element of
// its own class: BR of class 1 beside BL of class 0 reads element 1 (node
// 25 + 128), and the other way round.
TEST(Kernel3DUserHand, UnmarkedPixelsReadTheirOwnElement) {
  const Luts luts(4);
  const UserTable table(4, 256);
  const PixelIn marked = P(100, 100, 100, 0x04);
  const Conv a(UserNormal(4), 4, luts, table.w.data(), 0, 1, {marked, G}, {G, P(100, 100, 100, 1)});
  EXPECT_EQ(a.Line(0, 1, 0, 2), (std::vector<int>{25, 153}));
  EXPECT_EQ(a.Ink(0, 0, 1), 25);
  const Conv b(UserNormal(4), 4, luts, table.w.data(), 0, 1, {marked, G}, {P(100, 100, 100, 1), G});
  EXPECT_EQ(b.Line(0, 1, 0, 2), (std::vector<int>{153, 25}));
}

// At scale 4 a marked pixel's entry fills the four columns it covers.
TEST(Kernel3DUserHand, ScaleFourFillsFourColumns) {
  const Luts luts(4);
  const UserTable table(4, 256);
  const Conv r(UserNormal(4), 4, luts, table.w.data(), 0, 4, {P(0, 0, 5, 0x04)}, {G});
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Line(k, 0, 0, 4), std::vector<int>(4, table.Ink(5, k))) << k;
  EXPECT_EQ(r.Line(0, 1, 0, 4), std::vector<int>(4, 25));
}

// ---- White print ---------------------------------------------------------

// A LUT of n inks whose every node holds the same inks, with the identity
// tables: decode v -> 256 v, encode i -> 32 i (8160 from 255 on).
std::unique_ptr<TestLut> ConstantLut(const std::vector<int>& inks) {
  const int n = static_cast<int>(inks.size());
  auto t = CoordLut(n, 0);
  for (uint32_t index = 0; index < kNodes; ++index) {
    for (int k = 0; k < n; ++k) t->SetInk(index, k, static_cast<uint32_t>(inks[k]));
  }
  for (int v = 0; v < 256; ++v) t->lut->decTable[v] = 256u * v;
  for (int i = 0; i < 257; ++i) t->lut->encTable[i] = 32u * std::min(i, 255);
  return t;
}

struct WpLuts : Luts {
  explicit WpLuts(const std::vector<int>& inks) : Luts(1) {
    e0 = ConstantLut(inks);
    e1 = ConstantLut(inks);
  }
};

// A block as the setters and the conversion object leave it: W at wInk with
// weight and cap 0; curves of 256 factors.
struct Block {
  JFKWPrintParam p{};
  std::vector<uint32_t> inkCurve = std::vector<uint32_t>(256, 4096), wCurve = std::vector<uint32_t>(256, 4096);
  Block(int32_t mode, uint32_t flags, int wInk) {
    JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
    p.outputMode = mode;
    p.flags = flags;
    p.wInkIndex = wInk;
    p.curve[0] = inkCurve.data();
    p.curve[1] = wCurve.data();
  }
  // The W information as the value interface stores it.
  void Derivation(const std::vector<uint32_t>& weight, const std::vector<uint32_t>& cap, uint32_t upper,
                  uint32_t lower, uint32_t gain) {
    for (size_t k = 0; k < weight.size(); ++k) {
      p.weight[k] = weight[k];
      p.cap[k] = cap[k];
    }
    p.weight[p.wInkIndex] = p.cap[p.wInkIndex] = 0;
    p.upper = upper;
    p.lower = lower;
    p.multiplier = gain;
    p.upperScaled = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{upper} * gain, 0xFF00000));
    p.lowerScaled = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{lower} * gain, 0xFF00000));
  }
  void Threshold(uint32_t t) { p.maxValue = t; }
};

constexpr uint32_t kMax = 0xFF00000;

// N 4, W at 3; entry (64, 32, 0, 200) decodes to (16384, 8192, 0, 51200).
// S = min(16384 x 4096, 8192 x 4096) + min(8192 x 2048, max) + 0 =
// 33,554,432 + 16,777,216 = 50,331,648, below U - L = 134,217,728 -
// 16,777,216, so base = U - S = 83,886,080; x = 2 base = 167,772,160, below
// the upper clamp (min(2 U, 0xFF00000) = 267,386,880) and above the lower
// (33,554,432); W = (167,772,160 + 2048) >> 12 = 40960, which encodes to
// 160. The other inks go through decode and encode unchanged.
TEST(Kernel3DWprintHand, DerivedWhiteAmount) {
  const WpLuts luts({64, 32, 0, 200});
  for (int32_t mode : {2, 0}) {
    Block b(mode, 1, 3);
    b.Derivation({4096, 2048, 4096, 0}, {8192u * 4096, kMax, kMax, 0}, 32768u * 4096, 4096u * 4096, 2);
    const std::vector<int> expect = mode == 2 ? std::vector<int>{64, 32, 0, 160} : std::vector<int>{0, 0, 0, 160};
    SCOPED_TRACE(mode);
    // A flat block and a block that is not flat.
    const Conv normal(JFKColorConvert3D4CWpNormal, 4, luts, &b.p, 0, 1, {G, G, G, P(0, 0, 0)}, {G, G, G, P(255, 0, 0)});
    const Conv expand(JFKColorConvert3D4CWpExpandH2NxV2, 4, luts, &b.p, 0, 2, {G, P(3, 200, 9)}, {});
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(normal.Line(k, 0, 0, 4), std::vector<int>(4, expect[k])) << k;
      EXPECT_EQ(normal.Line(k, 1, 0, 4), std::vector<int>(4, expect[k])) << k;
      EXPECT_EQ(expand.Line(k, 0, 0, 4), std::vector<int>(4, expect[k])) << k;
    }
  }
}

// Reduction with T = 100, the factor of entry 128 of both curves 2048 (a
// half), every other 4096. One pixel at scale 2 (the expansion kernel, M =
// the pixel's largest component):
//  M 50: q = (50 x 255 + 50) / 100 = 128: ink 0 16384 -> 8192 (32), ink 1
//  8192 -> 4096 (16); M 101: unreduced; M 100: q 255, factor 4096.
// Mode 1 writes W as 0.
TEST(Kernel3DWprintHand, ReductionByTheLargestComponent) {
  const WpLuts luts({64, 32, 0, 200});
  Block b(1, 2, 3);
  b.Threshold(100);
  b.inkCurve[128] = b.wCurve[128] = 2048;
  struct Case {
    PixelIn px;
    std::vector<int> inks;
  };
  for (const Case& c : {Case{P(50, 0, 20), {32, 16, 0, 0}}, Case{P(0, 101, 0), {64, 32, 0, 0}},
                        Case{P(100, 100, 100), {64, 32, 0, 0}}}) {
    const Conv r(JFKColorConvert3D4CWpExpandH2NxV2, 4, luts, &b.p, 0, 2, {c.px}, {});
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Line(k, 0, 0, 2), std::vector<int>(2, c.inks[k])) << c.px.c0 << " ink " << k;
  }
  // T 0: only black is reduced, and to 0 (the second pixel lies too far
  // from it to be smoothed with it).
  b.Threshold(0);
  const Conv black(JFKColorConvert3D4CWpExpandH2NxV2, 4, luts, &b.p, 0, 2, {P(0, 0, 0), P(0, 0, 30)}, {});
  EXPECT_EQ(black.Line(0, 0, 0, 4), (std::vector<int>{0, 0, 64, 64}));
  EXPECT_EQ(black.Line(1, 0, 0, 4), (std::vector<int>{0, 0, 32, 32}));
}

// A factor of 8192 on ink 255: 65280 x 2 = 130560 lies past the encode
// table, is held at 65535 and encodes to 255 (no read outside the table).
TEST(Kernel3DWprintHand, AmountsPastTheTableEncodeAsFull) {
  const WpLuts luts({255, 255, 128, 255});
  Block b(2, 3, 3);
  b.Derivation({0, 0, 0, 0}, {0, 0, 0, 0}, 0xFF00000, 0xFF00000, 1);  // W amount 65280
  b.Threshold(255);
  std::fill(b.inkCurve.begin(), b.inkCurve.end(), 8192u);
  std::fill(b.wCurve.begin(), b.wCurve.end(), 65535u);
  const Conv r(JFKColorConvert3D4CWpExpandH2NxV2, 4, luts, &b.p, 0, 2, {P(9, 9, 9)}, {});
  // Ink 2: 32768 x 2 = 65536, also held at 65535.
  const std::vector<int> expect = {255, 255, 255, 255};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Ink(k, 0, 0), expect[k]) << k;
}

// Where M comes from in the 2 x 2 kernel, T 100, every factor 2048: a flat
// block takes the means (96, 96, 96, 110 on component 0: (398 + t) >> 2 <=
// 100), so it is reduced although BR lies above T; a block that is not flat
// takes each pixel's own M, so TR alone (130) stays unreduced.
TEST(Kernel3DWprintHand, FlatBlocksReduceByTheirMeans) {
  const WpLuts luts({64, 32, 0, 200});
  Block b(1, 2, 3);
  b.Threshold(100);
  std::fill(b.inkCurve.begin(), b.inkCurve.end(), 2048u);
  const Conv flat(JFKColorConvert3D4CWpNormal, 4, luts, &b.p, 0, 1, {P(96, 0, 0), P(96, 0, 0)},
                 {P(96, 0, 0), P(110, 0, 0)});
  EXPECT_EQ(flat.Line(0, 0, 0, 2), (std::vector<int>{32, 32}));
  EXPECT_EQ(flat.Line(0, 1, 0, 2), (std::vector<int>{32, 32}));
  const Conv split(JFKColorConvert3D4CWpNormal, 4, luts, &b.p, 0, 1, {P(90, 0, 0), P(130, 0, 0)},
                  {P(90, 0, 0), P(90, 0, 0)});
  EXPECT_EQ(split.Line(0, 0, 0, 2), (std::vector<int>{32, 64}));
  EXPECT_EQ(split.Line(0, 1, 0, 2), (std::vector<int>{32, 32}));
}

// One ink, which is W: mode 1 writes 0 over every written column and the
// intent bytes as they are.
TEST(Kernel3DWprintHand, OneInkModeOneWritesZeros) {
  const Luts luts(1);
  Block b(1, 0, 0);
  const Conv normal(JFKColorConvert3D1CWpNormal, 1, luts, &b.p, 0, 1, {G, P(0, 0, 0, 1), P(9, 9, 9, 2)},
                   {G, G, P(200, 0, 0, 3)});
  EXPECT_EQ(normal.Line(0, 0, 0, 4), std::vector<int>(4, 0));
  EXPECT_EQ(normal.Line(0, 1, 0, 4), std::vector<int>(4, 0));
  EXPECT_EQ(std::vector<int>(normal.interm->IntentLine(0), normal.interm->IntentLine(0) + 3),
            (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(normal.interm->IntentLine(1)[2], 3);
  const Conv expand(JFKColorConvert3D1CWpExpandH2NxV2, 1, luts, &b.p, 0, 4, {G, P(0, 0, 0, 1)}, {});
  EXPECT_EQ(expand.Line(0, 0, 0, 8), std::vector<int>(8, 0));
  EXPECT_EQ(expand.interm->IntentLine(0)[4], 1);
}

TEST(Kernel3DFormsHand, DispatchRowsHoldTheForms) {
  ASSERT_EQ(Color3DUserSpecFuncTable.size(), 10u);
  ASSERT_EQ(Color3DWprintFuncTable.size(), 10u);
  EXPECT_EQ(Color3DUserSpecFuncTable[5].expandH2NxV2, JFKColorConvert3D8CUserNormal);
  EXPECT_EQ(Color3DUserSpecFuncTable[5].normal, JFKColorConvert3D8CUserNormal);
  EXPECT_EQ(Color3DUserSpecFuncTable[5].reduceH, &JFKColorConvertDummy);
  EXPECT_EQ(Color3DWprintFuncTable[0].expandH2NxV2, JFKColorConvert3D1CWpExpandH2NxV2);
  EXPECT_EQ(Color3DWprintFuncTable[8].normal, JFKColorConvert3D12CWpNormal);
  EXPECT_EQ(Color3DWprintFuncTable[8].reduceH, &JFKColorConvertDummyWp);
}

}  // namespace
