// Rebuild of resource LUTs onto the fixed grids, the tetrahedral split, the
// gray axis, the four-component clip boost and the one-pixel query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/colour/JFKLutRebuild.h"
#include "halftone/engine/JFKMemMgr.h"
#include "support/JfkMemory.h"
#include "support/LutRecords.h"

namespace {

using qztest::Grid17;
using qztest::JfkMemory;
using qztest::MakeLutRecord;

// Holds the decode table (256 entries) and the encode table (257 entries) built from one gamma
// pair; the extra encode entry lets the double model below interpolate from index 255 to 256.
struct Gamma {
  uint32_t dec[256];
  uint32_t enc[257];
  Gamma(int32_t g0, int32_t g255) {
    EXPECT_EQ(JFKGetDbgDecTable(dec, g0, g255), 0u);
    EXPECT_EQ(JFKGetDbgEncTable(enc, g0, g255), 0u);
  }
};

// Gives a repeatable byte for each entry and ink, kept below 251 by the modulus; entry 0, ink 0
// gives 11.
uint8_t Pseudo(uint64_t e, int k) { return static_cast<uint8_t>((e * 37 + k * 101 + 11) % 251); }

// Byte k of a packed entry.
uint8_t Ink(const uint32_t* grid, int64_t node, int32_t n, int32_t k) {
  // A node takes as many whole words as the ink count needs, so with 6 inks node 5 starts 10 words
  // in.
  const auto* b = reinterpret_cast<const uint8_t*>(grid + node * JFKGetLutUnitSizeU32(n));
  return b[JFKSortIndexLutResToRebuildLut(k)];
}

// With scale 128 the expected weights are 128 minus the largest fraction, largest minus middle,
// middle minus smallest, and the smallest; the steps are cumulative corner masks with x = 1, y = 2
// and z = 4, taken in falling order of fraction. Ties go to x before y before z.
TEST(JFKTetraSplit, SixOrdersAndEqualFractions) {
  struct Case { int32_t fx, fy, fz; JFKTetra want; };
  const Case cases[] = {
      {90, 50, 10, {{38, 40, 40, 10}, {1, 3, 7}}},  // fx >= fy >= fz
      {90, 10, 50, {{38, 40, 40, 10}, {1, 5, 7}}},  // fx >= fz > fy
      {50, 10, 90, {{38, 40, 40, 10}, {4, 5, 7}}},  // fz > fx >= fy
      {50, 90, 10, {{38, 40, 40, 10}, {2, 3, 7}}},  // fy > fx >= fz
      {10, 90, 50, {{38, 40, 40, 10}, {2, 6, 7}}},  // fy >= fz > fx
      {10, 50, 90, {{38, 40, 40, 10}, {4, 6, 7}}},  // fz > fy > fx
      {60, 60, 60, {{68, 0, 0, 60}, {1, 3, 7}}},    // equal: only w0 and w3
      {128, 128, 128, {{0, 0, 0, 128}, {1, 3, 7}}},
      {0, 0, 0, {{128, 0, 0, 0}, {1, 3, 7}}},
      {40, 40, 70, {{58, 30, 0, 40}, {4, 5, 7}}},   // fz > fx = fy
  };
  for (const Case& c : cases) {
    // For example, 90, 50 and 10 give 128 - 90 = 38, 40, 40 and 10, stepping x, then x + y, then
    // all three.
    const JFKTetra t = JFKTetraSplit(c.fx, c.fy, c.fz, 128);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.w[i], c.want.w[i]) << c.fx << c.fy << c.fz << " w" << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.steps[i], c.want.steps[i]) << c.fx << c.fy << c.fz;
  }
}

class JFKLutRebuildTest : public ::testing::Test {
 protected:
  JfkMemory mem_;
  std::vector<uint32_t> Rebuild3D(const JFKLutAdjustData& lut, const JFKLutAdjustData* gray,
                                  const Gamma& g, std::vector<uint8_t>* grayBuf = nullptr) {
    // The source index is built from the resource grid's own positions, so each target node's
    // value is located in resource cells.
    uint32_t idx[257] = {};
    EXPECT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
    // The 0xDEADBEEF fill makes any node the rebuild leaves unwritten show up as a mismatch.
    std::vector<uint32_t> grid(64 * 64 * 64 * JFKGetLutUnitSizeU32(lut.inkNum), 0xDEADBEEF);
    // The extra buffer holds one padded entry per node along the 64-node axis, which is where the
    // gray-axis result is written.
    std::vector<uint8_t> buf(64 * JFKGetLutUnitSizeU32(lut.inkNum) * 4);
    EXPECT_EQ(JFKRebuildLut(&lut, gray, g.dec, g.enc, idx, 64, grid.data(), buf.data(), mem_.get()), 0u);
    if (grayBuf != nullptr) *grayBuf = buf;
    return grid;
  }
};

// Where a target node sits on a resource node, the resource values come back.
TEST_F(JFKLutRebuildTest, SeventeenNodesOntoSixtyFourKeepCoincidingNodes) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), Grid17(), 6, 3, Pseudo);
  // With the pair (100, 100), a value decoded and encoded at a node comes back unchanged, which
  // the exact comparisons here rely on.
  const Gamma g(100, 100);
  const std::vector<uint32_t> grid = Rebuild3D(lut, nullptr, g);
  // Target nodes at 0, 32, 96, 160, 240, 255 and the resource nodes there.
  const int target[6] = {0, 7, 22, 37, 57, 63};
  const int source[6] = {0, 2, 6, 10, 15, 16};
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      for (int c = 0; c < 6; ++c) {
        const int64_t node = (target[a] * 64 + target[b]) * 64 + target[c];
        // Resource entries are stored row-major over 17 nodes per axis, with 6 bytes per entry,
        // one for each ink.
        const int64_t e = (source[a] * 17 + source[b]) * 17 + source[c];
        for (int k = 0; k < 6; ++k) {
          ASSERT_EQ(Ink(grid.data(), node, 6, k), lut.entries[e * 6 + k]) << a << b << c << k;
        }
      }
    }
  }
}

// Every rebuilt value against the same interpolation done in double
// precision (real weights, linear encode interpolation, no truncation).
TEST_F(JFKLutRebuildTest, RebuildAgreesWithADoubleModel) {
  // Five uneven resource nodes and the pair (140, 100) exercise both the interpolation and a
  // non-trivial decode and encode.
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 40, 100, 180, 255}, 3, 3, Pseudo);
  const Gamma g(140, 100);
  const std::vector<uint32_t> grid = Rebuild3D(lut, nullptr, g);
  auto decode = [&](double code) { return static_cast<double>(g.dec[static_cast<int>(code)]); };
  // Amounts are in 1/256 of an encode-table step, and the table is in 1/32 of an output unit; for
  // example, 1600 gives i = 6 and f = 0.25, interpolating a quarter of the way from enc[6] to
  // enc[7].
  auto encode = [&](double amount) {
    const int i = std::min(static_cast<int>(amount / 256), 255);
    const double f = amount / 256 - i;
    return (g.enc[i] + (static_cast<double>(g.enc[i + 1]) - g.enc[i]) * f) / 32;
  };
  // Positions on the source grid as the algorithm quantises them (1/128).
  uint32_t idx[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
  auto frac = [&](int v, int* node) {
    *node = std::min(static_cast<int>(idx[v] >> 7), 3);
    return (idx[v] - *node * 128) / 128.0;
  };
  int worst = 0;
  for (int a = 0; a < 64; a += 3) {
    for (int b = 0; b < 64; b += 5) {
      for (int c = 0; c < 64; c += 2) {
        int n[3];
        double f[3] = {frac(Rebuild3DGridPos64[a], &n[0]), frac(Rebuild3DGridPos64[b], &n[1]),
                       frac(Rebuild3DGridPos64[c], &n[2])};
        for (int k = 0; k < 3; ++k) {
          // Trilinear-free tetrahedral model: sort the fractions.
          int order[3] = {0, 1, 2};
          std::sort(order, order + 3, [&](int p, int q) { return f[p] > f[q]; });
          int at[3] = {n[0], n[1], n[2]};
          auto value = [&] { return decode(lut.entries[((at[0] * 5 + at[1]) * 5 + at[2]) * 3 + k]); };
          // The walk starts at the base corner weighted by 1 minus the largest fraction, then
          // steps one axis at a time in falling order of fraction, each corner weighted by the
          // drop to the next fraction; fractions of 0.7, 0.2 and 0.5 give weights 0.3, 0.2, 0.3
          // and 0.2.
          double sum = (1 - f[order[0]]) * value();
          double prev = f[order[0]];
          for (int s = 0; s < 3; ++s) {
            at[order[s]] += 1;
            const double next = s < 2 ? f[order[s + 1]] : 0;
            sum += (prev - next) * value();
            prev = next;
          }
          const double want = encode(sum);
          const int got = Ink(grid.data(), (a * 64 + b) * 64 + c, 3, k);
          worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - want))));
          // A difference of up to one unit is allowed, since the integer rebuild truncates where
          // the model does not.
          ASSERT_LE(std::abs(got - want), 1.0) << a << " " << b << " " << c << " " << k;
        }
      }
    }
  }
  EXPECT_LE(worst, 1);
}

TEST_F(JFKLutRebuildTest, ClearInkIsZeroAtThePaperWhiteCorner) {
  // With every byte 200 on a two-node grid and ink 6 set as the clear ink, the expected result
  // clears only ink 6, and only at the all-maximum corner (63, 63, 63); neighbouring nodes and the
  // other inks keep 200.
  JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 255}, 7, 3, [](uint64_t, int) { return 200; });
  lut.clearFlag = 1;
  lut.clearOrder = 6;
  const Gamma g(100, 100);
  std::vector<uint32_t> grid = Rebuild3D(lut, nullptr, g);
  const int64_t corner = (63 * 64 + 63) * 64 + 63;
  EXPECT_EQ(Ink(grid.data(), corner, 7, 6), 0);
  EXPECT_EQ(Ink(grid.data(), corner, 7, 5), 200);
  EXPECT_EQ(Ink(grid.data(), corner - 1, 7, 6), 200);
  EXPECT_EQ(Ink(grid.data(), 0, 7, 6), 200);

  JFKLutAdjustData lut4 = MakeLutRecord(mem_.get(), {0, 255}, 7, 4, [](uint64_t, int) { return 200; });
  lut4.clearFlag = 1;
  lut4.clearOrder = 6;
  uint32_t idx[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut4.gridPos, 2), 0u);
  // 32 nodes per axis in four dimensions, with 7 inks taking 2 words per node.
  std::vector<uint32_t> grid4(32 * 32 * 32 * 32 * 2);
  ASSERT_EQ(JFKRebuildLut(&lut4, nullptr, g.dec, g.enc, idx, 32, grid4.data(), nullptr, mem_.get()), 0u);
  // In four dimensions the expected cleared node is node 0, where every coordinate is the first
  // node, and the last node keeps 200.
  EXPECT_EQ(Ink(grid4.data(), 0, 7, 6), 0);
  EXPECT_EQ(Ink(grid4.data(), 0, 7, 0), 200);
  EXPECT_EQ(Ink(grid4.data(), 1, 7, 6), 200);
  EXPECT_EQ(Ink(grid4.data(), 32 * 32 * 32 * 32 - 1, 7, 6), 200);
}

// Axis scale 2048 doubles every target position: p = 2 p0. A position past
// 255 is clipped and raises inks 0, 2, 4, 5 (all inks with four) by the
// clipped distance r: value x (255 + r) / 255, at most 255.
TEST_F(JFKLutRebuildTest, FourComponentAxisScaleAndClipBoost) {
  const Gamma g(100, 100);
  uint32_t idx[257] = {};
  // All inks are 100, so any change at a node comes from the clip boost alone.
  for (const int32_t n : {4, 6}) {
    JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 255}, n, 4, [](uint64_t, int) { return 100; });
    lut.axisScale = 2048;
    ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, 2), 0u);
    std::vector<uint32_t> grid(32 * 32 * 32 * 32 * 2);
    ASSERT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 32, grid.data(), nullptr, mem_.get()), 0u);
    auto node = [](int a, int b, int c, int d) { return ((a * 32 + b) * 32 + c) * 32 + d; };
    struct Case { int a, b, c, d, boosted; };
    // Node 16 is 121 -> 242 (inside); node 17 is 129 -> 258 (r = 3);
    // node 31 is 255 -> 510 (r = 255); four of them: r = 510.
    for (const Case& c : {Case{16, 0, 0, 0, 100}, Case{17, 0, 0, 0, 100 * 258 / 255},
                          Case{0, 0, 0, 31, 200}, Case{31, 31, 31, 31, 255},
                          Case{17, 0, 17, 0, 100 * (255 + 4) / 255}}) {
      for (int k = 0; k < n; ++k) {
        // With four inks every ink is raised; with six, only inks 0, 2, 4 and 5 are.
        const bool raised = n == 4 || k == 0 || k == 2 || k == 4 || k == 5;
        EXPECT_EQ(Ink(grid.data(), node(c.a, c.b, c.c, c.d), n, k), raised ? c.boosted : 100)
            << n << " " << c.a << c.b << c.c << c.d << " ink " << k;
      }
    }
  }
}

TEST_F(JFKLutRebuildTest, GrayAxisReplacesTheDiagonal) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), Grid17(), 2, 3, Pseudo);
  // Six gray nodes with two inks, where entry e holds e x 40 for ink 0 and e x 40 + 1 for ink 1.
  JFKLutAdjustData gray =
      MakeLutRecord(mem_.get(), {0, 32, 96, 160, 240, 255}, 2, 1,
                    [](uint64_t e, int k) { return static_cast<uint8_t>(e * 40 + k); });
  const Gamma g(100, 100);
  std::vector<uint8_t> buf;
  const std::vector<uint32_t> grid = Rebuild3D(lut, &gray, g, &buf);
  auto diag = [](int t) { return (t * 64 + t) * 64 + t; };
  // Target node 7 is 32: gray entry 1 exactly.
  EXPECT_EQ(Ink(grid.data(), diag(7), 2, 0), 40);
  EXPECT_EQ(Ink(grid.data(), diag(7), 2, 1), 41);
  // Node 1 is 5, between 0 and 32: (0 x 27 + 10240 x 5) x 128 / 32 / 128 =
  // 1600 -> encode 1600 = 6 x 32 + 64 x 32 / 256 = 200 -> (200 + 16) / 32 = 6.
  EXPECT_EQ(Ink(grid.data(), diag(1), 2, 0), 6);
  EXPECT_EQ(buf[1 * 4 + 0], 6);  // plain bytes, one padded entry per node
  EXPECT_EQ(buf[7 * 4 + 1], 41);
  // The last diagonal node, 63, sits on value 255, the sixth gray entry: 5 x 40 = 200.
  EXPECT_EQ(Ink(grid.data(), diag(63), 2, 0), 200);
  // Off the diagonal the colour LUT stays.
  const std::vector<uint32_t> plain = Rebuild3D(lut, nullptr, g);
  // The node just before diagonal node 7 matches a rebuild without the gray LUT, so only the
  // diagonal is replaced.
  EXPECT_EQ(grid[diag(7) - 1], plain[diag(7) - 1]);
}

// The one-pixel query at a node of the rebuilt grid returns its entry.
TEST_F(JFKLutRebuildTest, QueryAtANodeEqualsItsPackedEntry) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), Grid17(), 5, 3, Pseudo);
  const Gamma g(120, 100);
  const std::vector<uint32_t> grid = Rebuild3D(lut, nullptr, g);
  uint32_t idx[257] = {};
  // The query reads the rebuilt grid, so its index is built from the 64 target positions rather
  // than from the resource grid.
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, Rebuild3DGridPos64, 64), 0u);
  for (int a = 0; a < 64; a += 9) {
    for (int b = 0; b < 64; b += 7) {
      for (int c : {0, 30, 63}) {
        const uint8_t px[3] = {static_cast<uint8_t>(Rebuild3DGridPos64[a]),
                               static_cast<uint8_t>(Rebuild3DGridPos64[b]),
                               static_cast<uint8_t>(Rebuild3DGridPos64[c])};
        uint8_t out[5];
        // The pixel bytes are exactly node positions, so every fraction is zero and the query must
        // return the packed entry unchanged.
        JFK8ZRAS2LutInterpolate3D(out, px, g.dec, g.enc, grid.data(), 64, 5, idx);
        for (int k = 0; k < 5; ++k) {
          ASSERT_EQ(out[k], Ink(grid.data(), (a * 64 + b) * 64 + c, 5, k)) << a << b << c << k;
        }
      }
    }
  }
}

// The rebuild (per ink count, over a decoded grid) against the point
// interpolation over the resource bytes, for every ink count.
TEST_F(JFKLutRebuildTest, EveryInkCountAgreesWithThePointInterpolation) {
  const Gamma g(130, 100);
  for (int32_t n = 1; n <= 12; ++n) {
    for (const int32_t dim : {3, 4}) {
      JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 60, 140, 255}, n, dim, Pseudo);
      lut.axisScale = dim == 4 ? 1300 : 1024;
      uint32_t idx[257] = {};
      ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
      const int32_t t = dim == 3 ? 64 : 32;
      const int64_t nodes = dim == 3 ? 64 * 64 * 64 : 32 * 32 * 32 * 32;
      std::vector<uint32_t> grid(nodes * JFKGetLutUnitSizeU32(n));
      ASSERT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, t, grid.data(), nullptr, mem_.get()), 0u);
      // Ink positions map each ink to itself, so the point interpolation reads the resource bytes
      // in their stored order.
      JFKLutView view{lut.entries, lut.gridNum, n, n, {}};
      for (int k = 0; k < n; ++k) view.inkPos[k] = k;
      const int32_t* p = dim == 3 ? Rebuild3DGridPos64 : Rebuild4DGridPos32;
      // Every 97th node is checked, which touches all axes without visiting every node.
      for (int64_t node = 0; node < nodes; node += 97) {
        uint32_t want[12];
        int64_t rest = node;
        int32_t c[4];
        // Coordinates come out last axis first; in three dimensions, node 4161 = 4096 + 64 + 1
        // gives (1, 1, 1).
        for (int d = dim - 1; d >= 0; --d, rest /= t) c[d] = static_cast<int32_t>(rest % t);
        if (dim == 3) {
          // In three dimensions each coordinate is passed already turned into its source index; in
          // four, the raw scaled positions go in with the index table.
          const uint32_t x[3] = {idx[p[c[0]]], idx[p[c[1]]], idx[p[c[2]]]};
          Interpolate3D(view, g.dec, g.enc, x, want);
        } else {
          int32_t pos[4];
          for (int d = 0; d < 4; ++d) pos[d] = (p[c[d]] * 1300 + 512) / 1024;
          Interpolate4D(view, g.dec, g.enc, idx, pos, want);
        }
        for (int k = 0; k < n; ++k) ASSERT_EQ(Ink(grid.data(), node, n, k), want[k]) << n << " " << dim << " " << node;
      }
    }
  }
}

TEST_F(JFKLutRebuildTest, FourComponentQueryAtANodeEqualsItsPackedEntry) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 90, 255}, 6, 4, Pseudo);
  const Gamma g(110, 100);
  uint32_t idx[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
  std::vector<uint32_t> grid(32 * 32 * 32 * 32 * 2);
  ASSERT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 32, grid.data(), nullptr, mem_.get()), 0u);
  uint32_t node[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(node, Rebuild4DGridPos32, 32), 0u);
  for (int a : {0, 5, 31}) {
    for (int b : {0, 17, 31}) {
      for (int c : {3, 31}) {
        for (int d : {0, 12, 31}) {
          const uint8_t px[4] = {static_cast<uint8_t>(Rebuild4DGridPos32[a]), static_cast<uint8_t>(Rebuild4DGridPos32[b]),
                                 static_cast<uint8_t>(Rebuild4DGridPos32[c]), static_cast<uint8_t>(Rebuild4DGridPos32[d])};
          uint8_t out[6];
          JFK8ZRAS2LutInterpolate4D(out, px, g.dec, g.enc, grid.data(), 32, 6, node);
          for (int k = 0; k < 6; ++k) {
            ASSERT_EQ(out[k], Ink(grid.data(), ((a * 32 + b) * 32 + c) * 32 + d, 6, k)) << a << b << c << d << k;
          }
        }
      }
    }
  }
}

// An encode table that gives values above 255 (no sound gamma pair makes
// one) is still followed exactly: with one ink each packed entry is the
// whole value, here up to 510.
TEST_F(JFKLutRebuildTest, EncodeTableBeyondAByteIsFollowedExactly) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), {0, 60, 140, 255}, 1, 3, Pseudo);
  Gamma g(130, 100);
  // Doubling every encode entry pushes results past a byte; with one ink, each node is a whole
  // 32-bit word, so the full value can be compared.
  for (uint32_t& e : g.enc) e *= 2;
  uint32_t idx[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
  std::vector<uint32_t> grid(64 * 64 * 64);
  ASSERT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 64, grid.data(), nullptr, mem_.get()), 0u);
  const JFKLutView view{lut.entries, lut.gridNum, 1, 1, {0}};
  uint32_t largest = 0;
  for (int64_t node = 0; node < 64 * 64 * 64; node += 7) {
    const int64_t c[3] = {node / 4096, node / 64 % 64, node % 64};
    const uint32_t x[3] = {idx[Rebuild3DGridPos64[c[0]]], idx[Rebuild3DGridPos64[c[1]]],
                           idx[Rebuild3DGridPos64[c[2]]]};
    uint32_t want = 0;
    Interpolate3D(view, g.dec, g.enc, x, &want);
    ASSERT_EQ(grid[node], want) << node;
    largest = std::max(largest, want);
  }
  // At least one sampled node must exceed 255, or the test would not reach the range it is meant
  // to check.
  EXPECT_GT(largest, 255u);
}

// A rebuild whose work blocks cannot all be had fails and leaves nothing.
TEST_F(JFKLutRebuildTest, FailedWorkAllocationLeavesNothing) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), Grid17(), 8, 3, Pseudo);
  const Gamma g(100, 100);
  uint32_t idx[257] = {};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, lut.gridPos, lut.gridNum), 0u);
  std::vector<uint32_t> grid(64 * 64 * 64 * 2);
  // The total taken from the memory block is noted beforehand, so a failed rebuild can be shown to
  // release all it took.
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  for (long failAfter : {0, 1}) {
    qztest::JfkHost::failAfter = failAfter;
    // For each failAfter setting the rebuild must fail with 1 and leave the total unchanged;
    // setting it to -1 afterwards lets the final rebuild succeed.
    EXPECT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 64, grid.data(), nullptr, mem_.get()), 1u)
        << failAfter;
    qztest::JfkHost::failAfter = -1;
    EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before) << failAfter;
  }
  // After allocation is restored, a full rebuild still returns the memory total to its earlier
  // value.
  EXPECT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 64, grid.data(), nullptr, mem_.get()), 0u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);
}

TEST_F(JFKLutRebuildTest, RefusesWhatItCannotRead) {
  const JFKLutAdjustData lut = MakeLutRecord(mem_.get(), Grid17(), 5, 3, Pseudo);
  const Gamma g(100, 100);
  uint32_t idx[257] = {};
  std::vector<uint32_t> grid(64 * 64 * 64 * 2);
  // The refusals: a target grid of 17 nodes, a null LUT record, a resource grid of one node, and a
  // gray LUT whose 4 inks differ from the colour LUT's 5.
  EXPECT_EQ(JFKRebuildLut(&lut, nullptr, g.dec, g.enc, idx, 17, grid.data(), nullptr, mem_.get()), 1u);
  EXPECT_EQ(JFKRebuildLut(nullptr, nullptr, g.dec, g.enc, idx, 64, grid.data(), nullptr, mem_.get()), 1u);
  JFKLutAdjustData one = lut;
  one.gridNum = 1;
  EXPECT_EQ(JFKRebuildLut(&one, nullptr, g.dec, g.enc, idx, 64, grid.data(), nullptr, mem_.get()), 1u);
  JFKLutAdjustData gray = MakeLutRecord(mem_.get(), {0, 255}, 4, 1, Pseudo);
  std::vector<uint8_t> buf(64 * 8);
  EXPECT_EQ(JFKRebuildLut(&lut, &gray, g.dec, g.enc, idx, 64, grid.data(), buf.data(), mem_.get()), 1u);
}

}  // namespace
