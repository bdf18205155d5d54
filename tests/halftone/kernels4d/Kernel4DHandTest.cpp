// Hand-worked cases of the four-input kernels on LUTs whose inks name the
// node that served them (support/KernelFixture.h, CoordLut4: ink k = q_k + t
// for k < 4, t = 5 in element 0 and 128 in element 1; P[v] = 32 v). With
// q = (32 v + o) >> 8 a component v = 8a gives node a for every offset; a
// detailed pixel averages the entries at d/2 and d/2 + 128 with bit 22, a
// flat colour the entries at d/4 + 64 j (j = 0 .. 3) with bits 21-22.
// Element 1's position table is all zero, so a class-1 result of 128 + q
// shows that element 0's positions served it.
//
// Seeds (bits: d = 25-31, t = 23-24, four-entry term = 21-22, two-entry
// bit = 22, smoothing bit = 20):
//   0x40000000: d 64 (d/2 32, d/4 16), every term 0; 0x40400000: bit 22 set
//   0x00400000: d 0, four-entry term 2; 0x00600000: term 3
//   0x01000000: t 2; 0x01800000: t 3 (d 0, four-entry term 0)
//   0: the first two states have d 0 and every term 0
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/kernels3d/JFKColorConvert3DCore.h"
#include "support/KernelFixture.h"

using namespace k3test;

namespace {

PixelIn P(int c0, int c1, int c2, int c3, uint32_t intent = 0) { return PixelIn{c0, c1, c2, intent, c3}; }
const PixelIn Z = P(0, 0, 0, 0);

struct Luts {
  std::unique_ptr<TestLut> e0 = CoordLut4(4, 5);
  std::unique_ptr<TestLut> e1 = CoordLut4(4, 128);
  // Ink 1 of node 0 is 255 and of node (1, 0, 0, 0) 254; ink 0 is 255
  // from node 16 of component 0 on, else 0.
  std::unique_ptr<TestLut> extremes = CoordLut4(4, 0);
  Luts() {
    for (int32_t& p : e1->lut->preTable) p = 0;
    extremes->SetInk(0, 1, 255);
    extremes->SetInk(1u << 15, 1, 254);
    for (uint32_t index = 0; index < kNodes4; ++index) extremes->SetInk(index, 0, (index >> 15) >= 16 ? 255 : 0);
  }
  static const Luts& Get() {
    static const Luts luts;
    return luts;
  }
};

enum class Kind { kNormal, kExpand, kReduceH, kUnderWhiteNormal, kUnderWhiteExpand };

struct HandCase {
  const char* what;
  Kind kind;
  int32_t scale;
  uint32_t seed;
  std::vector<PixelIn> line0, line1;  // line1 empty: the band's one line
  int ink;                            // the plane checked
  std::vector<int> expect0, expect1;  // from column 0
  bool extremes = false;              // the LUT of extreme inks in both elements
  int intentStep = 1;
  int32_t clearPos = 1;
};

JFKColorConvertKernel KernelOf(Kind kind) {
  switch (kind) {
    case Kind::kNormal:
      return JFKColorConvert4D4CNormal;
    case Kind::kExpand:
      return JFKColorConvert4D4CExpandH2NxV2;
    case Kind::kReduceH:
      return JFKColorConvert4D4CReduceH;
    case Kind::kUnderWhiteNormal:
      return JFKColorConvert4D4CUnderWhiteNormal;
    case Kind::kUnderWhiteExpand:
      return JFKColorConvert4D4CUnderWhiteExpandH2NxV2;
  }
  return nullptr;
}

const HandCase kCases[] = {
    // TL c0 5: 160 + 32 -> node 0, 160 + 160 -> node 1, so (0 + 1 + r) >> 1 = r;
    // TR c0 100: nodes 12 and 13, (25 + r) >> 1 = 12 + r. Not flat (TL - BR 95).
    {"detailed pixel, bit 22 clear", Kind::kNormal, 1, 0x40000000, {P(5, 0, 0, 0), P(100, 0, 0, 0)}, {}, 0, {5, 17}, {5, 17}},
    {"detailed pixel, bit 22 set", Kind::kNormal, 1, 0x40400000, {P(5, 0, 0, 0), P(100, 0, 0, 0)}, {}, 0, {6, 18}, {6, 18}},
    // Flat c0 5 at d 64: offsets 16, 80, 144, 208 give nodes 0, 0, 1, 1:
    // (2 + term) >> 2 is 0 for terms 0 and 1.
    {"flat block, four entries", Kind::kNormal, 1, 0x40000000, {P(5, 0, 0, 0), P(5, 0, 0, 0)}, {}, 0, {5, 5}, {5, 5}},
    // Flat c0 2 at d 0: offsets 0, 64, 128, 192 give nodes 0, 0, 0, 1; with
    // tag 5 the inks are 5, 5, 5, 6: (21 + term) >> 2 is 5 at term 2, 6 at 3.
    {"four-entry mean (1,0,0,0) at term 2", Kind::kNormal, 1, 0x00400000, {P(2, 0, 0, 0), P(2, 0, 0, 0)}, {}, 0, {5, 5}, {5, 5}},
    {"four-entry mean (1,0,0,0) at term 3", Kind::kNormal, 1, 0x00600000, {P(2, 0, 0, 0), P(2, 0, 0, 0)}, {}, 0, {6, 6}, {6, 6}},
    // Same nodes, ink 1 of the extreme LUT: 255, 255, 255, 254 with term 1
    // -> (1019 + 1) >> 2 = 255 (two nested byte means would give 254).
    {"four-entry mean (255,255,255,254) at term 1", Kind::kNormal, 1, 0x00200000, {P(2, 0, 0, 0), P(2, 0, 0, 0)}, {}, 1, {255, 255}, {255, 255}, true},
    // Component 3 at differences of 25: means (409 + 0) >> 2 = 102, nodes
    // 12, 13, 13, 13 at d 64 -> (51 >> 2) = 12 everywhere.
    {"flat at 25 on component 3", Kind::kNormal, 1, 0x40000000, {P(0, 0, 0, 96), P(0, 0, 0, 121)}, {P(0, 0, 0, 96), P(0, 0, 0, 96)}, 3, {17, 17}, {17, 17}},
    // At 26 the block is detailed: TR c3 122 gives nodes 15 and 15.
    {"not flat at 26 on component 3", Kind::kNormal, 1, 0x40000000, {P(0, 0, 0, 96), P(0, 0, 0, 122)}, {P(0, 0, 0, 96), P(0, 0, 0, 96)}, 3, {17, 20}, {17, 17}},
    // BL - BR is 50 but not tested: flat, means 100 -> nodes 12, 12, 13, 13 -> 12.
    {"BL - BR of 50 is flat", Kind::kNormal, 1, 0x40000000, {P(0, 0, 0, 100), P(0, 0, 0, 100)}, {P(0, 0, 0, 75), P(0, 0, 0, 125)}, 3, {17, 17}, {17, 17}},
    // Four equal pixels, TR of class 1: detailed; TR from element 1's grid
    // at element 0's positions: (140 + 141) >> 1 = 140.
    {"class-1 pixel: detailed, element 1 grid", Kind::kNormal, 1, 0x40000000, {P(100, 0, 0, 0), P(100, 0, 0, 0, 1)}, {P(100, 0, 0, 0), P(100, 0, 0, 0)}, 0, {17, 140}, {17, 17}},
    // Seed 0: two flat blocks, d 0, terms 0. c0 80 -> node 10, 88 -> 11;
    // within 8 the second is smoothed: (15 + 16) >> 1 = 15; at 9 it is not.
    {"smoothing within 8 on component 0", Kind::kNormal, 1, 0, {P(80, 0, 0, 0), P(80, 0, 0, 0), P(88, 0, 0, 0), P(88, 0, 0, 0)}, {}, 0, {15, 15, 15, 15}, {15, 15, 15, 15}},
    {"no smoothing at 9 on component 0", Kind::kNormal, 1, 0, {P(80, 0, 0, 0), P(80, 0, 0, 0), P(89, 0, 0, 0), P(89, 0, 0, 0)}, {}, 0, {15, 15, 16, 16}, {15, 15, 16, 16}},
    // Component 2: 80 -> 10; 100 and 101 -> (12 + 12 + 13 + 13) >> 2 = 12.
    {"smoothing within 20 on component 2", Kind::kNormal, 1, 0, {P(0, 0, 80, 0), P(0, 0, 80, 0), P(0, 0, 100, 0), P(0, 0, 100, 0)}, {}, 2, {15, 15, 16, 16}, {15, 15, 16, 16}},
    {"no smoothing at 21 on component 2", Kind::kNormal, 1, 0, {P(0, 0, 80, 0), P(0, 0, 80, 0), P(0, 0, 101, 0), P(0, 0, 101, 0)}, {}, 2, {15, 15, 17, 17}, {15, 15, 17, 17}},
    {"no smoothing at 9 on component 3", Kind::kNormal, 1, 0, {P(0, 0, 0, 80), P(0, 0, 0, 80), P(0, 0, 0, 89), P(0, 0, 0, 89)}, {}, 3, {15, 15, 16, 16}, {15, 15, 16, 16}},
    // Odd width: the last pixel is a one-column block that writes column 3 too.
    {"odd width writes the column past the end", Kind::kNormal, 1, 0, {P(80, 0, 0, 0), P(200, 0, 0, 0), P(88, 0, 0, 0)}, {}, 0, {15, 30, 16, 16}, {15, 30, 16, 16}},
    // ReduceH, method 0, detailed: TL ink 0 255, TR 0 -> 127 (truncated).
    {"reduce: (255, 0) -> 127", Kind::kReduceH, 0x20001, 0, {P(200, 0, 0, 0), P(0, 0, 0, 0)}, {P(0, 0, 0, 0), P(0, 0, 0, 0)}, 0, {127}, {0}, true},
    // Under-white, clear position 1: blank pixels of a detailed block (the
    // classes differ) each by their own intent byte: 0x01 and 0x03 cleared,
    // 0x04 and 0x10 kept (ink 1 of a blank pixel is 5, or 128 in element 1).
    {"under-white: detailed pixels decide alone", Kind::kUnderWhiteNormal, 1, 0, {P(0, 0, 0, 0, 0x01), P(0, 0, 0, 0, 0x04)}, {P(0, 0, 0, 0, 0x10), P(0, 0, 0, 0, 0x03)}, 1, {0, 5}, {5, 0}},
    {"under-white: 0x14 and 0x02", Kind::kUnderWhiteNormal, 1, 0, {P(0, 0, 0, 0, 0x14), P(0, 0, 0, 0, 0x01)}, {P(0, 0, 0, 0, 0x02), P(0, 0, 0, 0, 0x15)}, 1, {5, 0}, {0, 128}},
    // Scale 2: one-column blocks, line 1's byte 0x10 is not read: all cleared.
    {"under-white: flat block decided by TL", Kind::kUnderWhiteNormal, 2, 0, {Z}, {P(0, 0, 0, 0, 0x10)}, 1, {0, 0}, {0, 0}},
    {"under-white: TL 0x10 keeps the flat block", Kind::kUnderWhiteNormal, 2, 0, {P(0, 0, 0, 0, 0x10)}, {Z}, 1, {5, 5}, {5, 5}},
    // One component of 1: the mean is (1 + t) >> 2, blank for t 0-2 only.
    {"under-white: a 1 among blanks at t 2", Kind::kUnderWhiteNormal, 1, 0x01000000, {P(1, 0, 0, 0), Z}, {Z, Z}, 1, {0, 0}, {0, 0}},
    {"under-white: a 1 among blanks at t 3", Kind::kUnderWhiteNormal, 1, 0x01800000, {P(1, 0, 0, 0), Z}, {Z, Z}, 1, {5, 5}, {5, 5}},
    // The second flat block (c0 8, same nodes) is smoothed against the
    // first block's uncleared 5, not the 0 it wrote.
    {"under-white: smoothing keeps the uncleared value", Kind::kUnderWhiteNormal, 1, 0, {Z, Z, P(8, 0, 0, 0), P(8, 0, 0, 0)}, {}, 1, {0, 0, 5, 5}, {0, 0, 5, 5}},
    {"under-white: expand at scale 8 clears every pair", Kind::kUnderWhiteExpand, 8, 0x40400000, {Z, P(0, 0, 0, 8)}, {}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5}, {}},
    {"under-white: no intent plane, every blank pixel cleared", Kind::kUnderWhiteNormal, 1, 0x40000000, {Z, P(100, 0, 0, 0)}, {Z, Z}, 1, {0, 5}, {0, 0}, false, 0},
    {"under-white: clear position -1 is the plain form", Kind::kUnderWhiteNormal, 1, 0, {Z, Z}, {}, 1, {5, 5}, {5, 5}, false, 1, -1},
};

TEST(Kernel4DHand, Table) {
  const Luts& luts = Luts::Get();
  for (const HandCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const bool oneLine = c.line1.empty();
    const int end = static_cast<int>(c.line0.size());
    BandRecipe recipe;
    recipe.components = 4;
    recipe.end = end;
    recipe.layout = Layout::kInterleaved3;
    recipe.intentStep = c.intentStep;
    recipe.sameLine = oneLine;
    const TestBand band(recipe, c.line0, oneLine ? c.line0 : c.line1);
    const bool reduce = c.kind == Kind::kReduceH;
    const bool expand = c.kind == Kind::kExpand || c.kind == Kind::kUnderWhiteExpand;
    TestInterm interm(4, reduce ? end / 2 : end * c.scale, true, oneLine, 0, c.clearPos);
    const TestLut& e0 = c.extremes ? *luts.extremes : *luts.e0;
    const TestLut& e1 = c.extremes ? *luts.extremes : *luts.e1;
    ASSERT_EQ(0, RunKernel(KernelOf(c.kind), e0, e1, interm, c.seed, band, c.scale, 0, end));
    for (size_t x = 0; x < c.expect0.size(); ++x) {
      EXPECT_EQ(c.expect0[x], interm.Ink(c.ink, 0)[x]) << "line 0 column " << x;
    }
    if (!expand) {
      for (size_t x = 0; x < c.expect1.size(); ++x) {
        EXPECT_EQ(c.expect1[x], interm.Ink(c.ink, 1)[x]) << "line 1 column " << x;
      }
    }
  }
}

// ReduceH copies TL's and BL's intent bytes only: 01 02 / 00 03 -> 01 / 00.
TEST(Kernel4DHand, ReduceCopiesTheLeftIntentBytes) {
  const Luts& luts = Luts::Get();
  const std::vector<PixelIn> line0 = {P(0, 0, 0, 0, 0x01), P(0, 0, 0, 0, 0x02)};
  const std::vector<PixelIn> line1 = {P(0, 0, 0, 0, 0x00), P(0, 0, 0, 0, 0x03)};
  BandRecipe recipe;
  recipe.components = 4;
  recipe.end = 2;
  recipe.intentStep = 1;
  const TestBand band(recipe, line0, line1);
  TestInterm interm(4, 1, true, false);
  ASSERT_EQ(0, RunKernel(JFKColorConvert4D4CReduceH, *luts.e0, *luts.e1, interm, 0, band, 0x20001, 0, 2));
  EXPECT_EQ(0x01, interm.IntentLine(0)[0]);
  EXPECT_EQ(0x00, interm.IntentLine(1)[0]);
}

// The four-entry byte mean is (a + b + c + e + r) >> 2 for every byte on its
// own, with its neighbours at their extremes so that a carry would show.
TEST(Kernel4DHand, FourEntryMeanPerByte) {
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t a = 0; a < 256; a += 3) {
      for (uint32_t b : {0u, 1u, 128u, 254u, 255u}) {
        for (int byte : {0, 1, 6, 7}) {
          const uint64_t mask = 0xFFull << (8 * byte);
          const uint64_t fill = 0xFFFFFFFFFFFFFFFFull & ~mask;
          const uint64_t pa = fill | static_cast<uint64_t>(a) << (8 * byte);
          const uint64_t pb = static_cast<uint64_t>(b) << (8 * byte);
          const uint64_t m = jfk3d::ByteMean4(pa, pb, pa, pb, r);
          ASSERT_EQ((m >> (8 * byte)) & 0xFF, (2 * a + 2 * b + r) >> 2) << a << " " << b << " " << r;
          for (int other = 0; other < 8; ++other) {
            if (other == byte) continue;
            ASSERT_EQ((m >> (8 * other)) & 0xFF, (2 * 255 + r) >> 2);
          }
        }
      }
    }
  }
}

}  // namespace
