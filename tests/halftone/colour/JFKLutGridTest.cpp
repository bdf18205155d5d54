// LUT geometry: node tables, pre-tables, source grid index and packing.
#include <gtest/gtest.h>

#include <cstdint>

#include "halftone/colour/JFKLutGrid.h"

namespace {

// Each accepted pair of grid count and dimension yields a node table that runs from 0 to 255 and
// rises strictly; the other pairs are refused with 1.
TEST(JFKLutGrid, RebuildTablesAndTheirPairs) {
  int32_t out[256];
  struct Case { int32_t grid, dim; uint32_t result; int32_t second; };
  for (const Case& c : {Case{32, 3, 0, 8}, Case{64, 3, 0, 5}, Case{32, 4, 0, 4},
                        Case{256, 1, 0, 1}, Case{64, 4, 1, 0}, Case{17, 3, 1, 0},
                        Case{32, 1, 1, 0}}) {
    // The output array holds 256 entries, enough for the largest grid accepted here.
    ASSERT_EQ(JFKGetRebuildGridPos(out, c.grid, c.dim), c.result) << c.grid << " " << c.dim;
    if (c.result != 0) continue;
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], c.second);
    EXPECT_EQ(out[c.grid - 1], 255);
    for (int i = 1; i < c.grid; ++i) EXPECT_LT(out[i - 1], out[i]);
  }
  EXPECT_EQ(JFKGetRebuildGridPos(nullptr, 64, 3), 1u);
}

// The pre-table maps each 8-bit value to its place on the node grid in 1/256 node steps, so node k
// gives 256 x k exactly.
TEST(JFKLutGrid, PreTableIsTheGridPositionInSteps) {
  int32_t pre[256];
  ASSERT_EQ(JFKGetPreTable(pre, 64, 3), 0u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(pre[Rebuild3DGridPos64[k]], 256 * k) << k;
  // Value 255 is the last node, 63, so it maps to 63 x 256 = 16128.
  EXPECT_EQ(pre[255], 16128);
  // v = 1 between nodes 0 and 5: 256 - (4 x 256) / 5 = 52.
  EXPECT_EQ(pre[1], 52);
  // v = 252 between 251 and 253 (node 62): 62 x 256 - 256 / 2 = 15744.
  EXPECT_EQ(pre[252], 15744);
  ASSERT_EQ(JFKGetPreTable(pre, 32, 4), 0u);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(pre[Rebuild4DGridPos32[k]], 256 * k);
  // The 256-node, one-dimension pair is refused here, although the node table above accepts it.
  EXPECT_EQ(JFKGetPreTable(pre, 256, 1), 1u);
  EXPECT_EQ(JFKGetPreTable(pre, 17, 3), 1u);
}

// The index gives each value's place on the source grid, with 128 steps per cell, so idx[v] >> 7
// is the cell and the low seven bits are the rounded fraction of the way into it.
TEST(JFKLutGrid, SourceGridIndexRoundsToHalfSteps) {
  uint32_t idx[257] = {};
  const int32_t grid[3] = {0, 3, 255};
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, grid, 3), 0u);
  EXPECT_EQ(idx[0], 0u);
  EXPECT_EQ(idx[1], 43u);   // (128 + 1) / 3
  EXPECT_EQ(idx[2], 85u);   // (256 + 1) / 3
  // Value 3 is node 1 itself, at exactly one cell of 128.
  EXPECT_EQ(idx[3], 128u);
  EXPECT_EQ(idx[4], 129u);  // 128 + (128 + 126) / 252
  EXPECT_EQ(idx[255], 256u);

  // A cell of zero width is stepped over: 0, 0, 128, 255.
  const int32_t flat[4] = {0, 0, 128, 255};
  // Nodes 0 and 1 coincide, so value 0 already lies at the start of cell 1 (128), and 255 lands on
  // node 3 at 3 x 128 = 384.
  ASSERT_EQ(JFKGetSrcLutGridPosIndex(idx, flat, 4), 0u);
  EXPECT_EQ(idx[0], 128u);
  EXPECT_EQ(idx[64], 192u);
  EXPECT_EQ(idx[128], 256u);
  EXPECT_EQ(idx[255], 384u);

  const int32_t bad[3] = {0, 20, 10};
  // Positions that fall, like 20 followed by 10, are refused.
  EXPECT_EQ(JFKGetSrcLutGridPosIndex(idx, bad, 3), 1u);
  const int32_t single[1] = {7};
  idx[0] = 9;
  // A single-node grid is accepted and gives index 0, overwriting the 9 placed beforehand.
  EXPECT_EQ(JFKGetSrcLutGridPosIndex(idx, single, 1), 0u);
  EXPECT_EQ(idx[0], 0u);
  EXPECT_EQ(JFKGetSrcLutGridPosIndex(idx, grid, 0), 1u);
}

// Each 32-bit word holds four inks, with ink 0 in bits 0-7, ink 2 in bits 8-15, ink 1 in bits
// 16-23 and ink 3 in bits 24-31; the return value is the number of words written.
TEST(JFKLutGrid, PackedEntriesHoldInksZeroTwoOneThree) {
  const uint32_t v[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  uint32_t out[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  ASSERT_EQ(JFKRearrangeLut(out, v, 5), 2);
  EXPECT_EQ(out[0], 0x44223311u);
  // The fifth ink starts a second word, and its unused bytes are zero.
  EXPECT_EQ(out[1], 0x00000055u);
  EXPECT_EQ(out[2], 0xFFFFFFFFu);
  const auto* bytes = reinterpret_cast<const uint8_t*>(out);
  // The byte-address check relies on a little-endian host, where bits 0-7 form byte 0.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[JFKSortIndexLutResToRebuildLut(i)], v[i]) << i;
  EXPECT_EQ(JFKRearrangeLut(out, v, 0), 0);
  EXPECT_EQ(out[2], 0xFFFFFFFFu);
  // Words per entry are the ink count divided by 4 and rounded up: 12 inks need 3 words and 1 ink
  // needs 1.
  EXPECT_EQ(JFKGetLutUnitSizeU32(12), 3);
  EXPECT_EQ(JFKGetLutUnitSizeU32(1), 1);
}

}  // namespace
