// RH block writers: the byte formulas worked out by hand, and the
// size-query/write protocol of every writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/data/JFKRHBlocks.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/data/JFKZRAS2UBECData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The block a writer makes: its size asked, then written into a buffer of
// that size with guard bytes after it, which must stay untouched.
Bytes Written(const std::function<uint32_t(uint8_t*)>& write) {
  // A null buffer asks the writer for its size only. Written needs every writer to return that
  // same count when it really writes, which the next check compares.
  const uint32_t size = write(nullptr);
  // Sixteen guard bytes of 0xA5 follow the block. A writer that runs past its size changes one of
  // them, and the loop reports its offset counted from the block's end.
  Bytes buf(size + 16, 0xA5);
  EXPECT_EQ(write(buf.data()), size);
  for (uint32_t i = size; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xA5) << "guard " << i - size;
  // The guards are cut off, so callers compare only the block itself.
  buf.resize(size);
  return buf;
}

// Entry i as little-endian 16-bit, byte 2i low and 2i+1 high: bytes 0x00, 0x10 read as 4096.
uint32_t Le16(const Bytes& b, size_t i) { return b[2 * i] | b[2 * i + 1] << 8; }

// A colour LUT of five inks: the rebuilt grid's word 0 of point p is
// 0x44332211 + p, word 1 holds ink 4 = p & 0xFF; 17-node resource grid.
struct FiveInkLut {
  // Two 32-bit words for each of the 64 x 64 x 64 = 262144 points of the rebuilt grid.
  std::vector<uint32_t> grid = std::vector<uint32_t>(64 * 64 * 64 * 2);
  // The resource-grid entries: 17 x 17 x 17 points of 8 bytes each, for five inks.
  Bytes adjusted = Bytes(17 * 17 * 17 * 8);
  Bytes gray = Bytes(64 * 8);
  JFKColorCvtLut lut{};
  FiveInkLut() {
    // For point 300, word 0 is 0x44332211 + 0x12C = 0x4433233D and word 1 is 300 & 0xFF = 44; both
    // values are checked below.
    for (uint32_t p = 0; p < 64 * 64 * 64; ++p) {
      grid[2 * p] = 0x44332211u + p;
      grid[2 * p + 1] = p & 0xFF;
    }
    // Byte i holds i x 7 mod 256, so each pre-LUT byte shows where it was read from.
    for (size_t i = 0; i < adjusted.size(); ++i) adjusted[i] = static_cast<uint8_t>(i * 7);
    // Byte i holds i x 3 + 1 mod 256, for the same reason.
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<uint8_t>(i * 3 + 1);
    lut.grid = grid.data();
    lut.adjustedLut = adjusted.data();
    lut.grayAxis = gray.data();
    int32_t pos[17];
    // Integer i x 255 / 16 gives the 17 node positions 0, 15, 31, ..., 239, 255.
    for (int i = 0; i < 17; ++i) pos[i] = i * 255 / 16;
    // The grid index comes from 17 nodes. The pre-LUT writer later yields a block only while this
    // count stays at 17.
    JFKGetSrcLutGridPosIndex(lut.srcGridIndex, pos, 17);
    JFKGetPreTable(lut.preTable, 64, 3);
    // Entry i is i x 256, so entry 255 reads 65280 in the decode check.
    for (uint32_t i = 0; i < 256; ++i) lut.decTable[i] = i * 256;
    // 257 entries: i x 32 up to 8160 at i = 255, and the extra last entry is also 8160.
    for (uint32_t i = 0; i < 257; ++i) lut.encTable[i] = i < 256 ? i * 32 : 8160;
  }
};

TEST(JFKRHBlocks, LutPointsTakeTheInksByLutOrder) {
  FiveInkLut f;
  const Bytes lut = Written([&](uint8_t* b) { return JFKGetRHLut(b, &f.lut, 5, 8); });
  ASSERT_EQ(lut.size(), 64u * 64 * 64 * 8);
  // Inks 0-3 sit at bit shifts 0, 16, 8, 24 of word 0; ink 4 in word 1; W = 8.
  EXPECT_EQ(Bytes(lut.begin(), lut.begin() + 8), (Bytes{0x11, 0x33, 0x22, 0x44, 0x00, 0, 0, 0}));
  // Point 300 from word 0x4433233D: shift 0 gives 0x3D = 0x11 + 44, shift 16 gives 0x33, shift 8
  // gives 0x23, shift 24 gives 0x44. Ink 4 is word 1, 300 & 0xFF = 44.
  EXPECT_EQ(Bytes(lut.begin() + 8 * 300, lut.begin() + 8 * 301),
            (Bytes{0x11 + 44, 0x33, 0x23, 0x44, 44, 0, 0, 0}));  // word 0x4433233D
  // Pre-LUT: the padded resource entries (8 bytes for 5 inks) cut to W.
  const Bytes pre = Written([&](uint8_t* b) { return JFKGetRHPreLut(b, &f.lut, 5, 8); });
  ASSERT_EQ(pre.size(), 17u * 17 * 17 * 8);
  // Byte 4 of point 10 is copied as (84 x 7) mod 256.
  EXPECT_EQ(pre[8 * 10 + 4], static_cast<uint8_t>((8 * 10 + 4) * 7));
  // Byte 5 of point 10 reads 0, although the source holds 85 x 7 mod 256 there: only five bytes,
  // one per ink, come from each padded entry.
  EXPECT_EQ(pre[8 * 10 + 5], 0);
  // W = 4 for four colours keeps four inks a point.
  const Bytes gray = Written([&](uint8_t* b) { return JFKGetRHGrayData(b, &f.lut, 5, 4); });
  ASSERT_EQ(gray.size(), 64u * 4);
  // Output entries are 4 bytes apart and source entries 8, so output byte 14 comes from source
  // byte 26: 26 x 3 + 1 = 79.
  EXPECT_EQ(gray[4 * 3 + 2], static_cast<uint8_t>((8 * 3 + 2) * 3 + 1));

  // The pre-LUT exists only for a 17-node resource grid; the gray block only
  // with a gray axis.
  int32_t pos9[9];
  for (int i = 0; i < 9; ++i) pos9[i] = i * 255 / 8;
  // Rebuilding the grid index from 9 nodes makes the pre-LUT size query return 0.
  JFKGetSrcLutGridPosIndex(f.lut.srcGridIndex, pos9, 9);
  EXPECT_EQ(JFKGetRHPreLut(nullptr, &f.lut, 5, 8), 0u);
  f.lut.grayAxis = nullptr;
  EXPECT_EQ(JFKGetRHGrayData(nullptr, &f.lut, 5, 8), 0u);
  // With no grid, the 64-node LUT writer also reports size 0.
  f.lut.grid = nullptr;
  EXPECT_EQ(JFKGetRHLut(nullptr, &f.lut, 5, 8), 0u);
}

TEST(JFKRHBlocks, TableFormulas) {
  FiveInkLut f;
  // Grid positions: the 64 nodes on the 17-node grid, v = node x 128 +
  // fraction, written ((v & ~127) << 1) | (v & 127).
  struct GridCase {
    uint32_t v, want;
  } grid[] = {{0, 0}, {127, 127}, {128, 256}, {300, 556}, {2048, 4096}};
  for (const GridCase& c : grid) {
    // Rebuild3DGridPos64[5] is used as the index that feeds entry 5 of the table. For v = 300: 300
    // & ~127 = 256, shifted left gives 512, OR 44 gives 556.
    f.lut.srcGridIndex[Rebuild3DGridPos64[5]] = c.v;
    const Bytes b = Written([&](uint8_t* o) { return JFKGetRHLutGridPosTable(o, &f.lut); });
    // 64 entries of two bytes each.
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(Le16(b, 5), c.want) << c.v;
  }
  // Calibration: (index + 8) >> 4.
  uint32_t index[256] = {};
  const uint32_t in[] = {0, 7, 8, 24, 65280};
  // (7 + 8) >> 4 = 0, (8 + 8) >> 4 = 1, (24 + 8) >> 4 = 2, (65280 + 8) >> 4 = 4080.
  const uint32_t want[] = {0, 0, 1, 2, 4080};
  for (int i = 0; i < 5; ++i) index[i] = in[i];
  const Bytes cal = Written([&](uint8_t* o) { return JFKGetRHCalTable(o, index); });
  // 256 entries of two bytes, regardless of how many index values were set.
  ASSERT_EQ(cal.size(), 512u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Le16(cal, i), want[i]) << in[i];
  // Monochrome photo: the identity calibration (tone x 16) and the ramp.
  const Bytes identity = Written([](uint8_t* o) { return JFKGetRHGRYXCalTable(o); });
  EXPECT_EQ(Le16(identity, 0), 0u);
  EXPECT_EQ(Le16(identity, 1), 16u);
  EXPECT_EQ(Le16(identity, 255), 4080u);
  // A GRYX set with null values and 256 entries; its ramp is written as entry i = i.
  JFKZRAS2LutGRYXData gryx{nullptr, 256};
  const Bytes ramp = Written([&](uint8_t* o) { return JFKGetRHLutGRYX(o, &gryx, 256, false); });
  ASSERT_EQ(ramp.size(), 512u);
  for (uint32_t i : {0u, 1u, 200u, 255u}) EXPECT_EQ(Le16(ramp, i), i);
  // The same set with the last argument true gives no block, as does a null set.
  EXPECT_EQ(JFKGetRHLutGRYX(nullptr, &gryx, 256, true), 0u);
  EXPECT_EQ(JFKGetRHLutGRYX(nullptr, nullptr, 256, false), 0u);
  // Pre-table, encode and decode tables as LE16.
  const Bytes prePos = Written([&](uint8_t* o) { return JFKGetRHPrePos(o, &f.lut); });
  // JFKGetPreTable(64, 3) put 63 x 256 in entry 255.
  EXPECT_EQ(Le16(prePos, 255), 63u * 256);
  const Bytes enc = Written([&](uint8_t* o) { return JFKGetRHLutEncTable(o, &f.lut); });
  // 257 encode entries of two bytes: 514.
  ASSERT_EQ(enc.size(), 514u);
  EXPECT_EQ(Le16(enc, 256), 8160u);
  const Bytes dec = Written([&](uint8_t* o) { return JFKGetRHLutDecTable(o, &f.lut); });
  ASSERT_EQ(dec.size(), 512u);
  EXPECT_EQ(Le16(dec, 255), 65280u);
}

TEST(JFKRHBlocks, SmlSlotsAndClasses) {
  // Records as the builder makes them: cumulative, small dot first.
  struct Case {
    const char* name;
    uint32_t dots;
    std::vector<uint32_t> rates;  // 2 tones
    std::vector<uint32_t> slots;  // of tone 1
    uint32_t cls;
  } cases[] = {
      {"medium dots", 3, {0, 0, 0, 900, 500, 200}, {900, 500, 200}, 1},
      {"large and small", 3, {0, 0, 0, 700, 400, 400}, {700, 400, 400}, 2},
      {"one size in three", 3, {0, 0, 0, 300, 300, 300}, {300, 300, 300}, 3},
      {"one dot written three times", 1, {5, 6}, {6, 6, 6}, 3},
      {"two dots: the large twice", 2, {0, 0, 800, 100}, {800, 100, 100}, 2},
      {"nothing", 3, {0, 0, 0, 0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> rates = c.rates;
    // Two tones, c.dots dots, and rates stored tone by tone, c.dots entries per tone.
    const JFKSmlTable rec{2, c.dots, {}, rates.data()};
    const Bytes b = Written([&](uint8_t* o) { return JFKGetRHSml(o, &rec); });
    // 2 tones x 3 slots x 2 bytes = 12, even when the record has fewer dots. With one dot (rates
    // 5, 6), tone 1's single value 6 fills all three slots. With two dots, the last value is
    // repeated: 800, 100, 100.
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ((std::vector<uint32_t>{Le16(b, 3), Le16(b, 4), Le16(b, 5)}), c.slots);
    // The class values follow the cases: falling slots 900, 500, 200 give 1; 700, 400, 400 give 2;
    // three equal slots give 3; all zero gives 0.
    EXPECT_EQ(JFKGetRHSmlClass(&rec), c.cls);
    // For these records the GRYX SML writer gives the same bytes.
    EXPECT_EQ(Written([&](uint8_t* o) { return JFKGetRHGRYXSml(o, &rec); }), b);
  }
  std::vector<uint32_t> four(8, 1);
  const JFKSmlTable fourDots{2, 4, {}, four.data()};
  // A record of four dots gives no block.
  EXPECT_EQ(JFKGetRHSml(nullptr, &fourDots), 0u);
}

TEST(JFKRHBlocks, DitherMaskAndUbecTables) {
  // A 2 x 2 matrix stored in rows of 3 entries.
  std::vector<uint16_t> stored = {10, 20, 99, 30, 40, 99};
  // A 2 x 2 matrix with a row stride of 3. The 99 at the end of each row lies outside the matrix.
  const JFKDthSingleInfo info{2, 2, 0, 0, {stored.data()}, 3};
  const Bytes mask = Written([&](uint8_t* o) { return JFKGetDitherMaskData(o, &info); });
  // The mask keeps only width x height thresholds, as little-endian 16-bit, and skips the stride
  // padding.
  EXPECT_EQ(mask, (Bytes{10, 0, 20, 0, 30, 0, 40, 0}));

  Bytes pre = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint16_t> enc = {0x102, 0x304, 5, 6, 7, 8, 9, 10};
  std::vector<uint32_t> post(256, 0);
  post[1] = 0x11223344;
  Bytes order(16);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint8_t>(i + 100);
  // Two blocks of a table width of 4 (small, to see the layout).
  const JFKZRAS2UBECColorData d{pre.data(), enc.data(), post.data(), order.data(), 4, 2, 2, 1, 0, 0, 256, 4};
  EXPECT_EQ(Written([&](uint8_t* o) { return JFKGetUBECPreDecTableData(o, &d); }), pre);
  const Bytes e = Written([&](uint8_t* o) { return JFKGetUBECEncTableData(o, &d); });
  ASSERT_EQ(e.size(), 16u);
  // Encode entries are written little-endian: 0x102 becomes 02 01, 0x304 becomes 04 03.
  EXPECT_EQ(Bytes(e.begin(), e.begin() + 4), (Bytes{0x02, 0x01, 0x04, 0x03}));
  const Bytes p = Written([&](uint8_t* o) { return JFKGetUBECPostDecTableData(o, &d); });
  ASSERT_EQ(p.size(), 1024u);
  // Post-decode word 1, 0x11223344, fills bytes 4-7 low byte first.
  EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 8), (Bytes{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(Written([&](uint8_t* o) { return JFKGetUBECOrderTableData(o, &d); }), order);
  // A null buffer with null data reports 0, not a size.
  EXPECT_EQ(JFKGetUBECOrderTableData(nullptr, nullptr), 0u);
}

TEST(JFKRHBlocks, EverySizeQueryEqualsTheBytesWritten) {
  FiveInkLut f;
  Bytes add = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Ten bytes of additional LUT, whose block must be exactly 10 bytes.
  JFKAdditionalLut additional{static_cast<int32_t>(add.size()), add.data()};
  f.lut.additionalLut = &additional;
  uint32_t index[256] = {};
  // 256 tones x 3 dots, which gives 256 x 6 bytes of SML.
  std::vector<uint32_t> rates(256 * 3, 7);
  const JFKSmlTable rec{256, 3, {}, rates.data()};
  std::vector<uint16_t> thresholds(32 * 16, 9);
  // A 32 x 16 matrix at stride 32: 512 thresholds, 1024 bytes of mask.
  const JFKDthSingleInfo info{32, 16, 0, 0, {thresholds.data()}, 32};
  JFKZRAS2LutGRYXData gryx{nullptr, 256};
  Bytes pre(6 * 64);
  std::vector<uint16_t> enc(6 * 64);
  std::vector<uint32_t> post(1024);
  Bytes order(6 * 8);
  const JFKZRAS2UBECColorData d{pre.data(), enc.data(), post.data(), order.data(), 4, 4, 3, 2, 0, 0, 1024, 64};
  const struct {
    const char* name;
    std::function<uint32_t(uint8_t*)> write;
    uint32_t size;
  } writers[] = {
      {"LUT", [&](uint8_t* o) { return JFKGetRHLut(o, &f.lut, 5, 8); }, 64 * 64 * 64 * 8},
      {"pre-LUT", [&](uint8_t* o) { return JFKGetRHPreLut(o, &f.lut, 5, 8); }, 17 * 17 * 17 * 8},
      {"gray", [&](uint8_t* o) { return JFKGetRHGrayData(o, &f.lut, 5, 8); }, 64 * 8},
      {"GRYX LUT", [&](uint8_t* o) { return JFKGetRHLutGRYX(o, &gryx, 256, false); }, 512},
      {"pre-position", [&](uint8_t* o) { return JFKGetRHPrePos(o, &f.lut); }, 512},
      {"grid position", [&](uint8_t* o) { return JFKGetRHLutGridPosTable(o, &f.lut); }, 128},
      {"encode", [&](uint8_t* o) { return JFKGetRHLutEncTable(o, &f.lut); }, 514},
      {"decode", [&](uint8_t* o) { return JFKGetRHLutDecTable(o, &f.lut); }, 512},
      {"additional LUT", [&](uint8_t* o) { return JFKGetRHLutAdditionalLut(o, &f.lut); }, 10},
      {"SML", [&](uint8_t* o) { return JFKGetRHSml(o, &rec); }, 256 * 6},
      {"GRYX SML", [&](uint8_t* o) { return JFKGetRHGRYXSml(o, &rec); }, 256 * 6},
      {"calibration", [&](uint8_t* o) { return JFKGetRHCalTable(o, index); }, 512},
      {"GRYX calibration", [&](uint8_t* o) { return JFKGetRHGRYXCalTable(o); }, 512},
      {"dither mask", [&](uint8_t* o) { return JFKGetDitherMaskData(o, &info); }, 32 * 16 * 2},
      {"UBEC encode", [&](uint8_t* o) { return JFKGetUBECEncTableData(o, &d); }, 6 * 64 * 2},
      {"UBEC pre-decode", [&](uint8_t* o) { return JFKGetUBECPreDecTableData(o, &d); }, 6 * 64},
      {"UBEC post-decode", [&](uint8_t* o) { return JFKGetUBECPostDecTableData(o, &d); }, 1024 * 4},
      {"UBEC order", [&](uint8_t* o) { return JFKGetUBECOrderTableData(o, &d); }, 6 * 8},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    // Each writer's size query must equal the size listed here.
    EXPECT_EQ(w.write(nullptr), w.size);
    // Written then checks that the real write returns the same count and stays inside it.
    EXPECT_EQ(Written(w.write).size(), w.size);
  }
}

}  // namespace
