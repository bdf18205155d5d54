// LUT slices built from kit LUT resources: the colour and mono builds, their
// refusals, clear-ink modes, the slice and data-set getters and the user
// colour table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutColorData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2LutUserData.h"
#include "jfk_engine.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::JfkMemory;
using qztest::LutResource;

// Ink set 7: LUT colours 1, 8, 2, 9, 3, 0, 10 (the clear ink 10 at order 6).
const Blob kInkSet7 = {1, 8, 2, 9, 3, 0, 10};

// Builds a colour LUT resource: a "clut" chunk with one unit byte per ink code, then "cdbg" and
// "mdbg" double gammas at 100/100 and a "gama" chunk. Tests swap chunks by index, so chunk 1 must
// stay "cdbg" and chunk 2 "mdbg". For example, ColorLut(3, 17, {1, 2, 3, 0}) gives unit size 4 on
// a 17-node cube.
LutResource ColorLut(uint8_t dimension, uint8_t grid, const Blob& inks, int16_t gamma = 100) {
  LutResource r;
  qztest::ClutRecipe c;
  c.dimension = dimension;
  c.grid = grid;
  c.unitSize = static_cast<uint8_t>(inks.size());
  c.inkCodes = inks;
  r.chunks.push_back(qztest::Clut(c));
  r.chunks.push_back(qztest::DblGamma("cdbg", 100, 100));
  r.chunks.push_back(qztest::DblGamma("mdbg", 100, 100));
  r.chunks.push_back(qztest::Gama(gamma));
  return r;
}

class JFKLutSlcTest : public ::testing::Test {
 protected:
  // The error code is cleared before and after each test, so every check reads only codes recorded
  // by that test's own calls.
  void SetUp() override { JFKSetErrorInfo(0); }
  void TearDown() override { JFKSetErrorInfo(0); }

  // The bytes are stored in bytes_ first and the parser gets the stored blob, so the buffer lives
  // as long as the fixture. The C library's strncmp, atoi and memcmp are passed in as the parser's
  // helpers.
  JFKLutResParser* Parse(const LutResource& r) {
    bytes_.push_back(r.Bytes());
    const Blob& b = bytes_.back();
    return JFKCreateLutResParser(b.data(), static_cast<uint32_t>(b.size()), std::strncmp, std::atoi,
                                 std::memcmp, mem_.get());
  }
  // Each call makes a new colour manager for the ink set from mem_; the 2 and 0 arguments are the
  // same in every test.
  JFKClrMgr* Clr(uint32_t inkSet) { return JFKCreateClrMgr(inkSet, 2, 0, mem_.get()); }
  // ht_, option_ and duty_ are fixture state shared by every build, so a change made before one
  // Build carries into the later builds of that test. A refused build returns null; the parser
  // check only records a failure and does not stop the test.
  JFKZRAS2LutSlc* Build(const LutResource& r, uint32_t inkSet, uint32_t type, int32_t grid,
                        int32_t clearMode = 0, uint32_t docType = 0) {
    JFKLutResParser* p = Parse(r);
    EXPECT_NE(p, nullptr);
    ht_.ulInkSetId = inkSet;
    ht_.ulDocType = docType;
    return JFKCreateZRAS2LutSlc(p, type, grid, 0, &ht_, option_, duty_, clearMode, Clr(inkSet),
                                mem_.get());
  }

  JfkMemory mem_;
  std::vector<Blob> bytes_;  // the parsers point into these
  _JFK_HALFTONE_INFO ht_{};
  // Only element 0 is -1; the other fifteen are zero until a test sets option_[3] or option_[5].
  int32_t option_[16] = {-1};
  // All zero unless a test writes a 16-byte tag, a 4-byte factor and 28 filler bytes into it.
  uint8_t duty_[48] = {};
};

// Node n of the grid starts JFKGetLutUnitSizeU32(n) words per node along. Resource ink order k is
// mapped to the rebuilt byte order before the byte is read, so k can be given in resource order.
uint8_t Ink(const uint32_t* grid, int64_t node, int32_t n, int32_t k) {
  const auto* b = reinterpret_cast<const uint8_t*>(grid + node * JFKGetLutUnitSizeU32(n));
  return b[JFKSortIndexLutResToRebuildLut(k)];
}

TEST_F(JFKLutSlcTest, SeventeenNodeLutBuildsEveryPart) {
  JFKZRAS2LutSlc* slc = Build(ColorLut(3, 17, {1, 2, 3, 0}), 1, 3, 64);
  ASSERT_NE(slc, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  JFKColorCvtLut* lut = JFKGetZRAS2Lut3DColor(slc);
  ASSERT_NE(lut, nullptr);
  EXPECT_EQ(JFKGetZRAS2Lut4DColor(slc), nullptr);
  EXPECT_EQ(JFKGetZRAS2LutGRYX(slc), nullptr);
  // Gammas 100: decode 256 v, pre-table 256 k at the nodes, source index
  // (G - 1) x 128 at 255 and 128 at the second kit node (15).
  EXPECT_EQ(JFKGetZRAS2LutDbgDecTable(slc), lut->decTable);
  // Decode at gamma 100 is 256 per step: 200 × 256 = 51200. Encode of 100 reads 3200, which is 32
  // per step.
  EXPECT_EQ(lut->decTable[200], 51200u);
  EXPECT_EQ(lut->encTable[100], 3200u);
  // The pre-table holds 256 per kit node, so the entry at kit node 9's 64-grid position is 9 × 256
  // = 2304.
  EXPECT_EQ(lut->preTable[Rebuild3DGridPos64[9]], 9 * 256);
  EXPECT_EQ(JFKGetZRAS2LutGridPosTable(slc), lut->srcGridIndex);
  EXPECT_EQ(lut->srcGridIndex[255], 16u * 128);
  EXPECT_EQ(lut->srcGridIndex[15], 128u);
  // The padded copy holds the resource entries, and the grid reproduces
  // node (0, 0, 0) and the last node.
  const uint64_t last = 17 * 17 * 17 - 1;
  for (int k = 0; k < 4; ++k) {
    // The padded copy keeps 4 entries per node here, so 4 × 5 + k is node 5, ink k.
    EXPECT_EQ(lut->adjustedLut[4 * 5 + k], qztest::ClutValue(5, k));
    EXPECT_EQ(Ink(lut->grid, 0, 4, k), qztest::ClutValue(0, k));
    // Node 64³ − 1 = 262143 is the last target node, and it must reproduce kit node 4912.
    EXPECT_EQ(Ink(lut->grid, 64 * 64 * 64 - 1, 4, k), qztest::ClutValue(last, k));
  }
  EXPECT_EQ(lut->grayAxis, nullptr);
  EXPECT_EQ(lut->additionalLut, nullptr);
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(slc, mem_.get()), 0u);
}

TEST_F(JFKLutSlcTest, BuildRefusalsRecordTheirCodes) {
  struct Case {
    const char* what;
    uint32_t code;
    LutResource lut;
    uint32_t inkSet, type;
  };
  // Takes the resource by value, so each case appends its gray chunk to its own copy.
  auto egry = [](LutResource r, qztest::EgryRecipe e) {
    r.chunks.push_back(qztest::Egry(e));
    return r;
  };
  // A valid baseline: two gray nodes × four inks = 8 entries, all 10. Each case below changes a
  // single field.
  qztest::EgryRecipe gray;
  gray.maxIndex = 2;
  gray.unitSize = 4;
  gray.inkCodes = {1, 2, 3, 0};
  gray.entries = std::vector<int16_t>(8, 10);
  // Copies the baseline, applies one change, and attaches the result to a fresh 2-grid colour LUT.
  auto grayWith = [&](auto change) {
    qztest::EgryRecipe e = gray;
    change(e);
    return egry(ColorLut(3, 2, {1, 2, 3, 0}), e);
  };
  // Renaming chunk 1 leaves the resource with no "cdbg" chunk, which gives 6367.
  LutResource noDbg0 = ColorLut(3, 2, {1, 2, 3, 0});
  noDbg0.chunks[1] = qztest::DblGamma("xxxx", 100, 100);
  // A "cdbg" pair of 100 and 99 is refused with 6368.
  LutResource badPair = ColorLut(3, 2, {1, 2, 3, 0});
  badPair.chunks[1] = qztest::DblGamma("cdbg", 100, 99);
  qztest::MlutRecipe mono3;
  // A unit size of 0 gives the mono build no ink and is refused with 6356.
  mono3.unitSize = 0;
  LutResource monoLut;
  monoLut.chunks = {qztest::Mlut(mono3), qztest::DblGamma("mdbg", 100, 100), qztest::Gama(100)};
  // Builds a mono resource from a default recipe plus one change.
  auto monoWith = [](auto change) {
    qztest::MlutRecipe m;
    change(m);
    LutResource r;
    r.chunks = {qztest::Mlut(m), qztest::DblGamma("mdbg", 100, 100), qztest::Gama(100)};
    return r;
  };
  // (A gray gamma outside 50..300 cannot pass the parser, which wants it
  // equal to the "gama" gamma, checked first.)
  Case cases[] = {
      {"ink count", 6351, ColorLut(3, 2, {1, 2, 3}), 1, 3},
      {"ink code", 6352, ColorLut(3, 2, {1, 2, 0, 3}), 1, 3},
      {"grid 33", 6354, ColorLut(3, 33, {1, 2, 3, 0}), 1, 3},
      {"gamma 49", 6355, ColorLut(3, 2, {1, 2, 3, 0}, 49), 1, 3},
      {"gamma 301", 6355, ColorLut(3, 2, {1, 2, 3, 0}, 301), 1, 3},
      {"mono ink count", 6356, monoLut, 0, 3},
      {"mono dimension", 6358, monoWith([](auto& m) { m.dimension = 2; }), 0, 3},
      {"mono grid", 6359, monoWith([](auto& m) { m.grid = 33; }), 0, 3},
      {"gray ink count", 6360, grayWith([](auto& e) { e.unitSize = 3; e.inkCodes = {1, 2, 3}; e.entries.resize(6); }), 1, 3},
      {"gray ink code", 6361, grayWith([](auto& e) { e.inkCodes = {1, 2, 0, 3}; }), 1, 3},
      {"gray dimension", 6362, grayWith([](auto& e) { e.dimension = 2; }), 1, 3},
      {"gray grid", 6363, grayWith([](auto& e) { e.grid = 65; e.entries.resize(65 * 4, 1); }), 1, 3},
      {"gray max value", 6364, grayWith([](auto& e) { e.maxIndex = 1; }), 1, 3},
      {"gray value 256", 6364, grayWith([](auto& e) { e.entries[3] = 256; }), 1, 3},
      {"type", 6366, ColorLut(3, 2, {1, 2, 3, 0}), 1, 4},
      {"double gamma 0", 6367, noDbg0, 1, 3},
      {"unsound pair", 6368, badPair, 1, 3},
  };
  // Type 4 is paired with a 32 target grid and the other types with 64, so the type refusal is not
  // masked by a grid refusal.
  for (Case& c : cases) {
    JFKSetErrorInfo(0);
    EXPECT_EQ(Build(c.lut, c.inkSet, c.type, c.type == 4 ? 32 : 64), nullptr) << c.what;
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.code) << c.what;
  }
  // A target grid without a node table or an unknown type: null.
  EXPECT_EQ(Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 3, 17), nullptr);
  // Types 5 and 2 return null here; their codes are not checked.
  EXPECT_EQ(Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 5, 64), nullptr);
  EXPECT_EQ(Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 2, 64), nullptr);
}

// The mono LUT stands on the diagonal of a cube of its own grid.
TEST_F(JFKLutSlcTest, MonoLutOnTheDiagonal) {
  LutResource r;
  qztest::MlutRecipe m;
  m.grid = 3;
  m.gridPos = {0, 128, 255};
  m.entries = {0, 100, 250};
  r.chunks = {qztest::Mlut(m), qztest::DblGamma("mdbg", 100, 100), qztest::Gama(100)};
  // Ink set 0 takes the mono build path for the same type 3 and 64 grid.
  JFKZRAS2LutSlc* slc = Build(r, 0, 3, 64);
  ASSERT_NE(slc, nullptr) << JFKGetErrorInfo(nullptr);
  const JFKColorCvtLut* lut = JFKGetZRAS2Lut3DColor(slc);
  // The last axis varies fastest, so node(30, 30, 29) is the entry just before node(30, 30, 30).
  auto node = [](int a, int b, int c) { return (a * 64 + b) * 64 + c; };
  EXPECT_EQ(Ink(lut->grid, node(0, 0, 0), 1, 0), 0);
  EXPECT_EQ(Ink(lut->grid, node(63, 63, 63), 1, 0), 250);
  // Only the diagonal follows the mono curve: a node with one axis full and two at zero reads 0.
  EXPECT_EQ(Ink(lut->grid, node(63, 0, 0), 1, 0), 0);
  // Node 30 is 130 on every axis: 2/127 of the way from 100 to 250 on the
  // diagonal, decoded 25600 + (64000 - 25600) x 4 / 256... in 1/128 steps:
  // index 128 + (2 x 128 + 63) / 127 = 130, fraction 2: (126 x 25600 + 2 x
  // 64000) / 128 = 26200 -> encode (3275 + 16) >> 5 = 102.
  EXPECT_EQ(Ink(lut->grid, node(30, 30, 30), 1, 0), 102);
  // One step off the diagonal, on the low side, reads below the diagonal value 102.
  EXPECT_EQ(Ink(lut->grid, node(30, 30, 29), 1, 0) < 102, true);
  // The mono form refuses saturation and strength.
  option_[3] = 10;
  EXPECT_EQ(Build(r, 0, 3, 64), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 9033u);
}

// Ink set 7 holds the clear ink 10 at LUT order 6.
TEST_F(JFKLutSlcTest, ClearInkModes) {
  // otherInks checks ink order 2 at node 0, clearInk checks the clear ink at a mid node, and
  // cornerCleared checks whether the last node's clear ink is zeroed.
  struct Case { int32_t mode; bool otherInks, clearInk, cornerCleared; };
  for (const Case& c : {Case{1, true, false, false}, Case{2, true, false, false},
                        Case{3, true, true, true}, Case{4, false, true, false},
                        Case{5, false, true, true}, Case{0, true, true, false}}) {
    // Per the table: modes 1 and 2 drop the clear ink, mode 4 keeps only the clear ink, mode 5
    // does the same and also clears the corner, mode 3 keeps all inks but clears the corner, and
    // mode 0 keeps everything.
    JFKZRAS2LutSlc* slc = Build(ColorLut(3, 2, kInkSet7), 7, 3, 64, c.mode);
    ASSERT_NE(slc, nullptr) << c.mode;
    const uint32_t* grid = JFKGetZRAS2Lut3DColor(slc)->grid;
    const int64_t corner = 64 * 64 * 64 - 1;
    const int64_t mid = (30 * 64 + 20) * 64 + 10;
    EXPECT_EQ(Ink(grid, 0, 7, 2) != 0, c.otherInks) << c.mode;
    EXPECT_EQ(Ink(grid, mid, 7, 6) != 0, c.clearInk) << c.mode;
    // The corner's clear ink reads zero when the mode has no clear ink at all or clears the
    // corner.
    EXPECT_EQ(Ink(grid, corner, 7, 6) == 0, !c.clearInk || c.cornerCleared) << c.mode;
  }
  // Four components: the cleared corner is (0, 0, 0, 0).
  JFKZRAS2LutSlc* slc4 = Build(ColorLut(4, 2, kInkSet7), 7, 4, 32, 3);
  ASSERT_NE(slc4, nullptr);
  const uint32_t* grid4 = JFKGetZRAS2Lut4DColor(slc4)->grid;
  EXPECT_EQ(Ink(grid4, 0, 7, 6), 0);
  // Only the clear ink is zeroed at that corner; ink order 5 keeps its resource value.
  EXPECT_EQ(Ink(grid4, 0, 7, 5), qztest::ClutValue(0, 5));
  EXPECT_NE(Ink(grid4, 32 * 32 * 32 * 32 - 1, 7, 6), 0);
}

TEST_F(JFKLutSlcTest, GrayAxisIsBuiltOnlyWhereItApplies) {
  LutResource r = ColorLut(3, 2, {1, 2, 3, 0});
  qztest::EgryRecipe e;
  e.maxIndex = 2;
  e.unitSize = 4;
  e.inkCodes = {1, 2, 3, 0};
  e.grid = 2;
  // Two gray nodes × four inks, given in node-major order.
  e.entries = {10, 20, 30, 40, 200, 210, 220, 230};
  r.chunks.push_back(qztest::Egry(e));
  JFKZRAS2LutSlc* slc = Build(r, 1, 3, 64);
  ASSERT_NE(slc, nullptr) << JFKGetErrorInfo(nullptr);
  const JFKColorCvtLut* lut = JFKGetZRAS2Lut3DColor(slc);
  ASSERT_NE(lut->grayAxis, nullptr);
  EXPECT_EQ(lut->grayAxis[0], 10);
  // The gray axis is widened to 64 nodes of 4 inks, and its last entry is the last gray entry,
  // 230.
  EXPECT_EQ(lut->grayAxis[63 * 4 + 3], 230);
  // The grid's last node, ink 1, reads 210, which is the second gray node's ink-1 entry.
  EXPECT_EQ(Ink(lut->grid, 64 * 64 * 64 - 1, 4, 1), 210);
  // DocType 4 or a channel strength: no gray axis.
  EXPECT_EQ(JFKGetZRAS2Lut3DColor(Build(r, 1, 3, 64, 0, 4))->grayAxis, nullptr);
  // option_[5] stays at 3 from here to the end of this test.
  option_[5] = 3;
  EXPECT_EQ(JFKGetZRAS2Lut3DColor(Build(r, 1, 3, 64))->grayAxis, nullptr);
}

// A deleted slice gives back every block its build and setters took: the
// rebuilt grid, the gray axis, the padded resource copy and the host's
// additional LUT (a second copy replacing the first).
TEST_F(JFKLutSlcTest, DeletionReturnsEveryBlock) {
  LutResource r = ColorLut(3, 17, {1, 2, 3, 0});
  qztest::EgryRecipe e;
  e.maxIndex = 2;
  e.unitSize = 4;
  e.inkCodes = {1, 2, 3, 0};
  e.grid = 2;
  e.entries = {10, 20, 30, 40, 200, 210, 220, 230};
  r.chunks.push_back(qztest::Egry(e));
  JFKLutResParser* p = Parse(r);
  ASSERT_NE(p, nullptr);
  ht_.ulInkSetId = 1;
  JFKClrMgr* clr = Clr(1);
  // Taken after the parser and the colour manager exist, so the later comparisons count only the
  // slice's own blocks.
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  JFKZRAS2LutSlc* slc =
      JFKCreateZRAS2LutSlc(p, 3, 64, 0, &ht_, option_, duty_, 0, clr, mem_.get());
  ASSERT_NE(slc, nullptr) << JFKGetErrorInfo(nullptr);
  ASSERT_NE(JFKGetZRAS2Lut3DColor(slc)->grayAxis, nullptr);
  uint8_t add[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  JFKAdditionalLut host{8, add};
  // Two copies are made: the second replaces the first, and the deletion must still return both
  // the block and everything else.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(JFK8SetZRAS2LutSlcCopyAdditionalLUT(slc, &host, 2, nullptr, kJFKDutyFactorMode, clr,
                                                  mem_.get()),
              0u);
  }
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(slc, mem_.get()), 0u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);

  // A slice built only from the double gamma, with mode 1, must also return all it takes.
  JFKZRAS2LutSlc* dbg = JFKCreateZRAS2LutSlcOnlyDbg(p, 1, &ht_, mem_.get());
  ASSERT_NE(dbg, nullptr);
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(dbg, mem_.get()), 0u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);
}

TEST_F(JFKLutSlcTest, DutyFactorThroughTheBuild) {
  // The duty area is laid out as a 16-byte tag, a 4-byte factor at offset 16, and 28 bytes of
  // 0xFF.
  std::memcpy(duty_, "DUTY_FACTOR_MODE", 16);
  const uint32_t factor = 100;
  std::memcpy(duty_ + 16, &factor, 4);
  std::memset(duty_ + 20, 0xFF, 28);
  // With factor 100 the build is refused.
  EXPECT_EQ(Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 3, 64), nullptr);
  // With factor 2048 the ink doubles, per the expectation below, which puts the unit factor at
  // 1024. The result is capped at 255.
  const uint32_t twice = 2048;
  std::memcpy(duty_ + 16, &twice, 4);
  JFKZRAS2LutSlc* slc = Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 3, 64);
  ASSERT_NE(slc, nullptr);
  const int v = qztest::ClutValue(0, 1);
  EXPECT_EQ(Ink(JFKGetZRAS2Lut3DColor(slc)->grid, 0, 4, 1), std::min(2 * v, 255));
}

TEST_F(JFKLutSlcTest, SliceAndDataSetAccess) {
  JFKZRAS2LutSlc* slc = Build(ColorLut(3, 2, {1, 2, 3, 0}), 1, 3, 64);
  ASSERT_NE(slc, nullptr);
  // This setter returns 1 on success and 0 on refusal. Index 2 lands at word 1034 of the LUT
  // structure; index 12, a null slice and a GRYX slice are all refused.
  EXPECT_EQ(JFKSetZRAS2LUTSlcPatternDitherUpperValue(slc, 77, 2), 1u);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(JFKGetZRAS2Lut3DColor(slc))[1034], 77u);
  EXPECT_EQ(JFKSetZRAS2LUTSlcPatternDitherUpperValue(slc, 77, 12), 0u);
  EXPECT_EQ(JFKSetZRAS2LUTSlcPatternDitherUpperValue(nullptr, 77, 0), 0u);
  // A GRYX-typed slice with no data: every setter and getter below refuses it.
  JFKZRAS2LutSlc gryx{nullptr, kJFKLutSlcTypeGRYX};
  EXPECT_EQ(JFKSetZRAS2LUTSlcPatternDitherUpperValue(&gryx, 77, 0), 0u);
  EXPECT_EQ(JFKGetZRAS2LutDbgEncTable(&gryx), nullptr);

  uint8_t add[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  JFKAdditionalLut host{8, add};
  JFKClrMgr* clr = Clr(1);
  // A count of 2 is accepted and copies the host bytes; a count of 3 and the GRYX slice both
  // return 1.
  EXPECT_EQ(JFK8SetZRAS2LutSlcCopyAdditionalLUT(slc, &host, 2, nullptr, kJFKDutyFactorMode, clr, mem_.get()), 0u);
  ASSERT_NE(JFKGetZRAS2Lut3DColor(slc)->additionalLut, nullptr);
  EXPECT_EQ(JFKGetZRAS2Lut3DColor(slc)->additionalLut->data[7], 8);
  EXPECT_EQ(JFK8SetZRAS2LutSlcCopyAdditionalLUT(slc, &host, 3, nullptr, kJFKDutyFactorMode, clr, mem_.get()), 1u);
  EXPECT_EQ(JFK8SetZRAS2LutSlcCopyAdditionalLUT(&gryx, &host, 2, nullptr, kJFKDutyFactorMode, clr, mem_.get()), 1u);

  // Only slot 0 holds a slice, so slots 1 and 2, the 4D and GRYX getters, a null set and the user
  // data all read null.
  JFKZRAS2Data set{};
  set.lutSlc[0] = slc;
  EXPECT_EQ(JFKGetLut3DData(&set, 0), JFKGetZRAS2Lut3DColor(slc));
  EXPECT_EQ(JFKGetLut3DData(&set, 1), nullptr);
  EXPECT_EQ(JFKGetLut3DData(&set, 2), nullptr);
  EXPECT_EQ(JFKGetLut4DData(&set, 0), nullptr);
  EXPECT_EQ(JFKGetLutGRYXData(&set, 0), nullptr);
  EXPECT_EQ(JFKGetLut3DData(nullptr, 0), nullptr);
  EXPECT_EQ(JFKGetLutUserData(&set), nullptr);

  // These deletion failures come back as return codes: 6201 for a null slice, 6202 for unknown
  // type 5, and 6301 for null colour data.
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(nullptr, mem_.get()), 6201u);
  JFKZRAS2LutSlc odd{nullptr, 5};
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(&odd, mem_.get()), 6202u);
  EXPECT_EQ(JFKDeleteZRAS2LutColorData(nullptr, mem_.get()), 6301u);
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(slc, mem_.get()), 0u);
}

TEST_F(JFKLutSlcTest, OnlyDoubleGammaSlices) {
  LutResource r = ColorLut(3, 2, {1, 2, 3, 0});
  // Only the mono double gamma is changed, so the colour ink set still decodes at 256 per step.
  r.chunks[2] = qztest::DblGamma("mdbg", 50, 100);
  JFKLutResParser* p = Parse(r);
  ht_.ulInkSetId = 1;
  for (const uint32_t mode : {1u, 2u, 5u}) {
    JFKZRAS2LutSlc* slc = JFKCreateZRAS2LutSlcOnlyDbg(p, mode, &ht_, mem_.get());
    ASSERT_NE(slc, nullptr);
    EXPECT_EQ(JFKGetZRAS2LutDbgDecTable(slc)[1], 256u);
    EXPECT_EQ(JFKGetZRAS2Lut3DColor(slc)->grid, nullptr);
  }
  // Mode 4 is refused, while modes 1, 2 and 5 build a slice with no grid.
  EXPECT_EQ(JFKCreateZRAS2LutSlcOnlyDbg(p, 4, &ht_, mem_.get()), nullptr);
  // With ink set 0 the builder reads "mdbg"; 2088960 / 4112 truncates to 508.
  ht_.ulInkSetId = 0;  // mono gammas 50 / 100: dec[1] = 2088960 / 4112
  JFKZRAS2LutSlc* mono = JFKCreateZRAS2LutSlcOnlyDbg(p, 1, &ht_, mem_.get());
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(JFKGetZRAS2LutDbgDecTable(mono)[1], 2088960u / 4112u);
  LutResource none = ColorLut(3, 2, {1, 2, 3, 0});
  // Chunk 1 now holds a second "gama", so no "cdbg" exists and the build records 6367.
  none.chunks[1] = qztest::Gama(100);
  ht_.ulInkSetId = 1;
  EXPECT_EQ(JFKCreateZRAS2LutSlcOnlyDbg(Parse(none), 1, &ht_, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 6367u);
}

TEST_F(JFKLutSlcTest, UserColourTable) {
  JFKClrMgr* clr = Clr(7);
  Blob data;
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 7; ++k) data.push_back(static_cast<uint8_t>(10 * e + k + 1));
  const Blob blob = qztest::UserColorTable(7, 3, data);
  struct Case { int32_t mode; bool others, clear; };
  // Mode 2 zeroes the clear ink, modes 4 and 5 zero the other inks, and modes 0, 1 and 3 keep all
  // of them.
  for (const Case& c : {Case{0, true, true}, Case{1, true, true}, Case{2, true, false},
                        Case{3, true, true}, Case{4, false, true}, Case{5, false, true}}) {
    uint32_t* t = JFKCreateZRAS2LutUserData(blob.data(), c.mode, clr, mem_.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Ink(t, 2, 7, 0), c.others ? 21 : 0) << c.mode;
    EXPECT_EQ(Ink(t, 2, 7, 6), c.clear ? 27 : 0) << c.mode;
    // Entries past the three given read zero, up to entry 255 at least.
    EXPECT_EQ(Ink(t, 3, 7, 0), 0);
    EXPECT_EQ(Ink(t, 255, 7, 6), 0);
  }
  // A three-ink table with ink set 3 is refused with 6551.
  const Blob three = qztest::UserColorTable(3, 1, {1, 2, 3});
  EXPECT_EQ(JFKCreateZRAS2LutUserData(three.data(), 0, Clr(3), mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 6551u);
}

}  // namespace
