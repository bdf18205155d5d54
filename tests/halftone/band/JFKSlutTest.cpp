// Screen table of the page-image route: a whole blob from a small kit print
// mode against bytes laid out by hand, the record writers on hand-made data
// sets, the ink-code tables, and the duty-factor refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <cstring>
#include <vector>

#include "halftone/data/EngineModeFixture.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/band/JFKSlut.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlData.h"

namespace {

using qztest::Blob;
using qztest::PutLe16;
using qztest::PutLe32;

// Appends a record: header, body, zero bytes up to a multiple of 4.
void PutRecord(Blob& out, uint32_t type, Blob body) {
  while (body.size() % 4 != 0) body.push_back(0);
  PutLe32(out, type);
  PutLe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

Blob Le(std::initializer_list<uint32_t> le32) {
  Blob b;
  for (uint32_t v : le32) PutLe32(b, v);
  return b;
}

class JFKSlutBlobTest : public qztest::EngineModeTest {
 protected:
  // One intent: a 2-node LUT whose every node holds the inks (0x10, 0x40,
  // 0x80, 0xC0), a 256-tone SML of one dot per colour, one dither area with
  // the 2 x 2 matrix 10 for every colour, offsets (order, 10 + order).
  void AddMode() {
    set_.Add(0, index_.Bytes());
    qztest::LutResource lut;
    qztest::ClutRecipe clut;
    for (int e = 0; e < 8; ++e) clut.entries.insert(clut.entries.end(), {0x10, 0x40, 0x80, 0xC0});
    lut.chunks = {qztest::Clut(clut), qztest::DblGamma("cdbg", 100, 100), qztest::Gama(100)};
    set_.Add(1, lut);
    set_.Add(2, qztest::MinimalSml().Bytes());
    qztest::DitherSwitch sw;
    sw.areas = {{10, 10, 10, 10}};
    set_.Add(3, sw.Bytes());
    set_.Add(10, qztest::DitherMatrix{}.Bytes());
    qztest::DitherOffset off;
    off.entries.clear();
    for (uint8_t j = 0; j < 4; ++j) off.entries.push_back({0, 1, j, 0, 1, static_cast<uint8_t>(10 + j)});
    set_.Add(4, off.Bytes());
  }

  JFKZRAS3Data* Create() {
    JFKZRAS2DataNeeds needs{};
    needs.needLut = 1;
    needs.lutType = kJFKLutSlcType3D;
    needs.lutGridNum = 32;
    needs.lutGridInfoType = 1;
    needs.colorCvtMode = 1;
    needs.clearMode[0] = needs.clearMode[1] = -1;
    needs.needDth = 1;
    needs.smlGradNum = 256;
    const _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
    const uint32_t* duty[2] = {duty_[0], duty_[1]};
    return JFKCreateZRAS3Data(ctrl_, &needs, &ht, duty, &cb_, clr_, mem_.get(), &opt_);
  }

  void SetUp() override {
    EngineModeTest::SetUp();
    for (int i = 0; i < 12; ++i) duty_[0][i] = duty_[1][i] = kJFKDutyFactorUnit;
    opt_.ulGamma = 0xFFFFFFFF;
    opt_.ulMonoGamma = 220;
    opt_.ulSecondDocType = 0xFFFFFFFF;
    opt_.ulLast = 0xFFFFFFFF;
  }

  uint32_t duty_[2][12];
  _JFK_OPTION_INFO opt_{};
};

// The blob of the fixture, written out record by record.
Blob ExpectedBlob() {
  Blob out;
  // LUT: 32^3 points of the four inks in output colour order (1, 2, 3, 0).
  Blob lut = Le({1});
  lut.insert(lut.end(), {4, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (int p = 0; p < 32 * 32 * 32; ++p) lut.insert(lut.end(), {0x10, 0x40, 0x80, 0xC0});
  PutRecord(out, 0x30, lut);
  // Grid: the 32 node positions of the three-input rebuild.
  Blob grid = Le({1});
  PutLe16(grid, 32);
  grid.insert(grid.end(), {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                           143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255});
  PutRecord(out, 0x20001, grid);
  // SML of inks 1, 2, 3 and 0 (0 takes the record type of 12): one dot of
  // weight 10, 256 levels of t x 1360 / 255; no rate data, identity index.
  for (uint32_t type : {0x10001u, 0x10002u, 0x10003u, 0x10004u}) {
    Blob sml = Le({2});
    sml.insert(sml.end(), {1, 2, 0, 0});
    PutLe16(sml, 4080);
    PutLe16(sml, 256);
    for (uint32_t v : {30u, 0u, 0u, 0u}) PutLe32(sml, v);
    PutLe16(sml, 100);
    for (uint32_t t = 0; t < 256; ++t) PutLe16(sml, t * 1360 / 255);
    PutRecord(out, type, sml);
  }
  // Dither: one matrix, 2 x 2, no shift, thresholds i x 4080 / 4.
  Blob head = Le({1});
  head.insert(head.end(), {1, 0, 0, 0});
  PutRecord(out, 0x40000, head);
  Blob m = Le({1});
  PutLe16(m, 2);
  PutLe16(m, 2);
  m.insert(m.end(), {1, 1, 0, 0, 0, 0, 0, 0});
  for (uint32_t v : {0u, 1020u, 2040u, 3060u}) PutLe16(m, v);
  PutRecord(out, 0x40010, m);
  // Every colour uses matrix 0 in area 0, and areas 1 and 2 repeat it.
  for (uint32_t base : {0x40110u, 0x40120u, 0x40130u, 0x40140u})
    for (uint32_t a = 0; a < 3; ++a) PutRecord(out, base + a, Le({1, 0}));
  // Offsets by dither order: inks 1, 2, 3, 0 have orders 1, 2, 3, 0.
  const uint32_t order[4] = {1, 2, 3, 0};
  for (uint32_t k = 0; k < 4; ++k) {
    Blob off = Le({1});
    PutLe16(off, order[k]);
    PutLe16(off, 10 + order[k]);
    PutRecord(out, 0x50001 + k, off);
  }
  PutRecord(out, 0, {});
  return out;
}

TEST_F(JFKSlutBlobTest, BlobOfASmallModeHasEveryRecordInOrder) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  JFKZRAS3Data* blob = Create();
  ASSERT_NE(blob, nullptr);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(JFKGetSlut(blob, &data, &size), 0u);
  const Blob expected = ExpectedBlob();
  ASSERT_EQ(size, expected.size());
  // Record by record, so a difference names its place.
  size_t at = 0;
  while (at + 8 <= expected.size()) {
    uint32_t type, body;
    std::memcpy(&type, &expected[at], 4);
    std::memcpy(&body, &expected[at + 8 - 4], 4);
    ASSERT_EQ(0, std::memcmp(data + at, &expected[at], 8 + body)) << "record type 0x" << std::hex << type;
    at += 8 + body;
  }
  EXPECT_EQ(at, expected.size());
  uint8_t* none = nullptr;
  EXPECT_EQ(JFKGetSlut(nullptr, &none, &size), kJFKSlutErrNull);
  EXPECT_EQ(JFKGetSlut(blob, nullptr, &size), kJFKSlutErrNull);
  EXPECT_EQ(JFKGetSlut(blob, &none, nullptr), kJFKSlutErrNull);
  EXPECT_EQ(JFKDeleteZRAS3Data(blob, mem_.get()), 0u);
  // The data sets went with the build: only the blob was left.
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);
}

TEST_F(JFKSlutBlobTest, DutyFactorsNotUsableNeedAValidLutBlock) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  duty_[1][3] = 4097;  // the multi duty factors are out
  // The option record's block is no block: 7151.
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKZRAS3ErrDutyNotBlock);
  // A block whose factor is out of range: 7152.
  std::memcpy(opt_.aucDutyFactor, kJFKDutyFactorMode, 16);
  const uint32_t factor = 100;
  std::memcpy(opt_.aucDutyFactor + 16, &factor, 4);
  std::memset(opt_.aucDutyFactor + 20, 0xFF, 28);
  JFKSetErrorInfo(0);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKZRAS3ErrDutyFactor);
  // A valid block: the blob is made without the multi duty factors.
  const uint32_t unit = kJFKDutyFactorUnit;
  std::memcpy(opt_.aucDutyFactor + 16, &unit, 4);
  JFKZRAS3Data* blob = Create();
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->size, ExpectedBlob().size());
  EXPECT_EQ(JFKDeleteZRAS3Data(blob, mem_.get()), 0u);
}

TEST_F(JFKSlutBlobTest, RateDataAddCorrectionOffsetsAndRatePoints) {
  // Rate 8 has points for ink 1 only; the config's block has one row per
  // colour in dither-offset order (inks 0, 1, 2, 3), two ids wide.
  index_.modes[0]["INK-ID"] = "8";
  AddMode();
  qztest::RateResource rate;
  rate.records = {{1, {{10, 20, 200, 40}}}};
  set_.Add(8, rate.Bytes());
  qztest::CfgResource cfg;
  cfg.modes = {{1, 1, 255, 255, 0}};
  cfg.blocks = {{4, 2, {1, 255, 2, 3, 255, 255, 4, 255}}};
  set_.Add(991, cfg.Bytes());
  const Blob ids = qztest::CorrectionIds(' ', {0, 0, 0});
  opt_.pucPrinterId = const_cast<uint8_t*>(ids.data());
  ASSERT_EQ(Read(), 0u);
  JFKZRAS3Data* blob = Create();
  ASSERT_NE(blob, nullptr);
  // The SML records follow the LUT and grid records.
  const size_t smlAt = 8 + 16 + 32 * 32 * 32 * 4 + 8 + 40;
  auto sml = [](uint32_t type, uint32_t m, Blob offsets, std::array<uint16_t, 4> points) {
    Blob body = Le({2});
    body.insert(body.end(), {1, 2, 0, 0});
    PutLe16(body, 4080);
    PutLe16(body, 256);
    const uint32_t offsetsAt = 30 + 512;
    const uint32_t ratesAt = offsetsAt + 2 + m + m % 2;
    for (uint32_t v : {30u, offsetsAt, ratesAt, 0u}) PutLe32(body, v);
    PutLe16(body, 100);
    for (uint32_t t = 0; t < 256; ++t) PutLe16(body, t * 1360 / 255);
    body.insert(body.end(), {static_cast<uint8_t>(m), 1});
    body.insert(body.end(), offsets.begin(), offsets.end());
    if (m % 2 != 0) body.push_back(0);
    PutLe16(body, 1);
    for (uint16_t v : points) PutLe16(body, v);
    Blob out;
    PutRecord(out, type, body);
    return out;
  };
  Blob expected = sml(0x10001, 2, {2, 3}, {10, 20, 200, 40});
  const Blob second = sml(0x10002, 0, {}, {0, 128, 255, 128});  // no ids, no rate points
  const Blob third = sml(0x10003, 1, {4}, {0, 128, 255, 128});
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), third.begin(), third.end());
  ASSERT_GE(blob->size, smlAt + expected.size());
  EXPECT_EQ(Blob(blob->data + smlAt, blob->data + smlAt + expected.size()), expected);
  EXPECT_EQ(JFKDeleteZRAS3Data(blob, mem_.get()), 0u);
}

// ---- Writers on hand-made data sets --------------------------------------

TEST(JFKSlutCursorTest, WritersCountInBothPassesAndNeverPassTheEnd) {
  JFKSlutCursor sizing{nullptr, nullptr, false};
  EXPECT_EQ(JFKWriteLe4Byte(&sizing, 1), 4u);
  EXPECT_EQ(JFKWriteLe2Byte(&sizing, 1), 2u);
  EXPECT_EQ(JFKWrite1Byte(&sizing, 1), 1u);
  EXPECT_EQ(JFKWrite0(&sizing, 5), 5u);
  EXPECT_EQ(JFKWriteSlutHeader(nullptr, 1, 2), 8u);
  EXPECT_FALSE(sizing.overrun);

  uint8_t buf[10];
  std::memset(buf, 0xEE, sizeof buf);
  JFKSlutCursor cur{buf, buf + 9, false};
  JFKWriteLe4Byte(&cur, 0x11223344);
  JFKWriteLe2Byte(&cur, 0x15566);  // low 16 bits
  JFKWrite1Byte(&cur, 0x177);
  JFKWrite0(&cur, 2);
  EXPECT_EQ(Blob(buf, buf + 10), (Blob{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77, 0, 0, 0xEE}));
  EXPECT_FALSE(cur.overrun);
  EXPECT_EQ(JFKWrite1Byte(&cur, 1), 1u);  // past the end: counted, not written
  EXPECT_TRUE(cur.overrun);
  EXPECT_EQ(buf[9], 0xEE);

  JFKWriteSlutHeader(buf, 0x40010, 24);
  EXPECT_EQ(Blob(buf, buf + 8), (Blob{0x10, 0, 4, 0, 24, 0, 0, 0}));
  const uint32_t align[][3] = {{0, 0, 0}, {1, 3, 1}, {2, 2, 0}, {3, 1, 1}, {19668, 0, 0}, {542, 2, 0}};
  for (const auto& a : align) {
    EXPECT_EQ(JFKGetBurySizeAlign4(a[0]), a[1]) << a[0];
    EXPECT_EQ(JFKGetBurySizeAlign2(a[0]), a[2]) << a[0];
  }
}

TEST(JFKSlutInkTableTest, RecordTypesByInkCode) {
  struct Case {
    int32_t code;
    uint32_t sml, area0, offset;
  };
  const Case cases[] = {{1, 0x10001, 0x40110, 0x50001},  {2, 0x10002, 0x40120, 0x50002},
                        {3, 0x10003, 0x40130, 0x50003},  {12, 0x10004, 0x40140, 0x50004},
                        {4, 0x10005, 0x40150, 0x50005},  {5, 0x10006, 0x40160, 0x50006},
                        {7, 0x10007, 0x40170, 0x50007},  {11, 0x10008, 0x40180, 0x50008},
                        {14, 0x10009, 0x40190, 0x50009}, {15, 0x1000A, 0x401A0, 0x5000A},
                        {9, 0x1000B, 0x401B0, 0x5000B},  {13, 0x1000C, 0x401C0, 0x5000C},
                        {0, 0x10004, 0x40140, 0x50004},  {21, 0x1000D, 0x401D0, 0x5000D},
                        {6, 0, 0, 0},                    {8, 0, 0, 0},
                        {10, 0, 0, 0},                   {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SmlResIdTable(c.code), c.sml) << c.code;
    EXPECT_EQ(DthOffResIdTable(c.code), c.offset) << c.code;
    for (uint32_t a = 0; a < 3; ++a) EXPECT_EQ(DthIndexResIdTable(c.code, a), c.area0 == 0 ? 0 : c.area0 + a);
    EXPECT_EQ(DthIndexResIdTable(c.code, 3), 0u);
  }
}

class JFKSlutWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clr_ = JFKCreateClrMgr(1, 1, 0, mem_.get());  // outputs 1, 2, 3, 0
    ASSERT_NE(clr_, nullptr);
    src_.set = &set_;
    src_.clr = clr_;
    src_.inkSetId = 1;
    src_.outBit = 1;
    src_.lutType = kJFKLutSlcType3D;
    src_.mem = mem_.get();
  }

  // A 3D colour LUT of g nodes per axis, one word per point.
  void ColourLut(uint32_t g, uint32_t word) {
    lut_.grid = static_cast<uint32_t*>(JFKAllocMem(mem_.get(), g * g * g * 4));
    for (uint32_t i = 0; i < g * g * g; ++i) lut_.grid[i] = word;
    slc_ = {&lut_, kJFKLutSlcType3D};
    set_.lutSlc[0] = &slc_;
    src_.gridNum = g;
  }

  // A dither manager of the given areas; area a gives colour k the matrix
  // matrices[areaMatrix[a][k]].
  void Dither(std::vector<JFKDthSingleInfo*> matrices, std::vector<std::array<int, 4>> areaMatrix) {
    dmgr_ = {};
    dmgr_.areaNum = static_cast<int32_t>(areaMatrix.size());
    dmgr_.dataNum = static_cast<int32_t>(matrices.size());
    for (size_t a = 0; a < areaMatrix.size(); ++a) {
      ddata_[a] = {};
      for (int k = 0; k < 4; ++k) ddata_[a].info[k] = matrices[areaMatrix[a][k]];
      dmgr_.data[a] = &ddata_[a];
      dmgr_.off[a] = doff_;
    }
    set_.dthDataMgr[0] = &dmgr_;
  }

  Blob Write(uint32_t (*writer)(JFKSlutCursor*, const JFKSlutSource&)) {
    JFKSlutCursor sizing{nullptr, nullptr, false};
    const uint32_t size = writer(&sizing, src_);
    Blob out(size);
    JFKSlutCursor cur{out.data(), out.data() + size, false};
    EXPECT_EQ(writer(&cur, src_), size);
    EXPECT_FALSE(cur.overrun);
    return out;
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  JFKZRAS2Data set_{};
  JFKSlutSource src_{};
  JFKColorCvtLut lut_{};
  JFKZRAS2LutSlc slc_{};
  JFKZRAS2DthDataMgr dmgr_{};
  JFKZRAS2DthData ddata_[6]{};
  JFKDthOffSingleInfo doff_[12]{};
};

TEST_F(JFKSlutWriterTest, LutRecordOfGrid17HasOnePointOfFourBytesPerNode) {
  ColourLut(17, 0xC0408010);  // inks 0..3 at shifts 0, 16, 8, 24
  JFKSlutCursor sizing{nullptr, nullptr, false};
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 0), 8u + 16 + 17 * 17 * 17 * 4);
  JFKSlutCursor c2{nullptr, nullptr, false};
  ASSERT_EQ(JFKGetSlutLut(&c2, src_, 0), 19676u);
  Blob out(19676);
  JFKSlutCursor cur{out.data(), out.data() + out.size(), false};
  ASSERT_EQ(JFKGetSlutLut(&cur, src_, 0), 19676u);
  EXPECT_EQ(Blob(out.begin(), out.begin() + 28),
            (Blob{0x30, 0, 0, 0, 0xD4, 0x4C, 0, 0, 1, 0, 0, 0, 4, 1, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x80, 0xC0}));
  EXPECT_EQ(Blob(out.end() - 4, out.end()), (Blob{0x10, 0x40, 0x80, 0xC0}));
  // A grid count the table does not hold fails; so do a missing table, a
  // LUT type without records and a grid record past 64 nodes.
  src_.gridNum = 18;
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 0), 0u);
  src_.gridNum = 17;
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 1), 0u);
  src_.lutType = 5;
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 0), 0u);
  src_.lutType = kJFKLutSlcType3D;
  src_.gridNum = 17;  // no rebuilt grid of 17 nodes
  EXPECT_EQ(JFKGetSlutGrid(&sizing, src_), 0u);
  JFKFreeMem(mem_.get(), lut_.grid);
}

TEST_F(JFKSlutWriterTest, GryxRecordsNeed256Nodes) {
  uint32_t values[256 * 4];
  for (uint32_t i = 0; i < 256 * 4; ++i) values[i] = i * 257;
  auto* held = static_cast<uint32_t*>(JFKAllocMem(mem_.get(), sizeof values));
  std::memcpy(held, values, sizeof values);
  JFKZRAS2LutGRYXData gryx{held, 256};
  slc_ = {&gryx, kJFKLutSlcTypeGRYX};
  set_.lutSlc[0] = &slc_;
  src_.lutType = kJFKLutSlcTypeGRYX;
  src_.gridNum = 256;
  const Blob grid = Write(JFKGetSlutGrid);
  ASSERT_EQ(grid.size(), 8u + 264);
  EXPECT_EQ(Blob(grid.begin(), grid.begin() + 16), (Blob{1, 0, 2, 0, 8, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(grid[14 + 255], 255);
  JFKSlutCursor sizing{nullptr, nullptr, false};
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 0), 8u + 16 + 256 * 4 * 2);
  // Entry 1, ink 2 is value 6 x 257 (low 16 bits).
  JFKSlutCursor s2{nullptr, nullptr, false};
  Blob lut(JFKGetSlutLut(&s2, src_, 0));
  JFKSlutCursor cur{lut.data(), lut.data() + lut.size(), false};
  ASSERT_EQ(JFKGetSlutLut(&cur, src_, 0), lut.size());
  EXPECT_EQ(lut[0], 0x20);
  EXPECT_EQ(lut[24 + (4 + 2) * 2], (6 * 257) & 0xFF);
  EXPECT_EQ(lut[25 + (4 + 2) * 2], (6 * 257) >> 8);
  src_.gridNum = 255;
  EXPECT_EQ(JFKGetSlutGrid(&sizing, src_), 0u);
  EXPECT_EQ(JFKGetSlutLut(&sizing, src_, 0), 0u);
  JFKFreeMem(mem_.get(), held);
}

TEST_F(JFKSlutWriterTest, MatrixShiftForms) {
  uint16_t thresh[2] = {7, 9};
  struct Case {
    uint32_t shiftH, shiftV;
    Blob form;  // the byte after the height's 1, and the LE16
  };
  const Case cases[] = {{0, 0, {1, 0, 0}}, {3, 0, {2, 3, 0}}, {0, 0x105, {1, 5, 1}}, {3, 5, {}}};
  for (const Case& c : cases) {
    JFKDthSingleInfo m{2, 1, c.shiftH, c.shiftV, {thresh}, 2};
    Dither({&m}, {{0, 0, 0, 0}});
    JFKSlutCursor sizing{nullptr, nullptr, false};
    if (c.form.empty()) {
      EXPECT_EQ(JFKGetSlutDither(&sizing, src_), 0u);  // both shifts: no record form
      continue;
    }
    const Blob out = Write(JFKGetSlutDither);
    ASSERT_EQ(out.size(), 16u + 28 + 12 * 16);
    Blob matrix = {0x10, 0, 4, 0, 20, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 1};
    matrix.insert(matrix.end(), c.form.begin(), c.form.end());
    matrix.insert(matrix.end(), {0, 0, 0, 0, 7, 0, 9, 0});
    EXPECT_EQ(Blob(out.begin() + 16, out.begin() + 44), matrix) << c.shiftH << " " << c.shiftV;
  }
}

TEST_F(JFKSlutWriterTest, AreaIndicesOfMissingAreasRepeatAreaZero) {
  uint16_t thresh[4] = {};
  JFKDthSingleInfo a{2, 1, 0, 0, {thresh}, 2}, b{2, 1, 0, 0, {thresh + 2}, 2};
  Dither({&a, &b}, {{0, 1, 1, 0}, {1, 1, 0, 0}});
  const Blob out = Write(JFKGetSlutDither);
  // Header (16), two matrices (28 each), then per colour three records.
  ASSERT_EQ(out.size(), 16u + 2 * 28 + 12 * 16);
  EXPECT_EQ(out[12], 2);  // matrix count
  const uint32_t base[4] = {0x40110, 0x40120, 0x40130, 0x40140};
  const uint8_t want[4][3] = {{0, 1, 0}, {1, 1, 1}, {1, 0, 1}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k)
    for (int ar = 0; ar < 3; ++ar) {
      const size_t at = 16 + 56 + (k * 3 + ar) * 16;
      EXPECT_EQ(Blob(out.begin() + at, out.begin() + at + 16),
                (Blob{static_cast<uint8_t>(base[k] + ar), static_cast<uint8_t>((base[k] + ar) >> 8), 4, 0, 8, 0,
                      0, 0, 1, 0, 0, 0, want[k][ar], 0, 0, 0}))
          << k << " " << ar;
    }
  // A colour whose matrix is not in the list fails; so do five matrices
  // and four areas.
  JFKDthSingleInfo stray{2, 1, 0, 0, {thresh}, 2};
  ddata_[1].info[3] = &stray;
  JFKSlutCursor sizing{nullptr, nullptr, false};
  EXPECT_EQ(JFKGetSlutDither(&sizing, src_), 0u);
  JFKDthSingleInfo m[5] = {a, a, a, a, a};
  Dither({&m[0], &m[1], &m[2], &m[3], &m[4]}, {{0, 1, 2, 3}, {4, 4, 4, 4}});
  EXPECT_EQ(JFKGetSlutDither(&sizing, src_), 0u);
  Dither({&a}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(JFKGetSlutDither(&sizing, src_), 0u);
}

TEST_F(JFKSlutWriterTest, UnknownInkCodeFails) {
  JFKClrMgr* seven = JFKCreateClrMgr(4, 1, 0, mem_.get());  // outputs 1, 2, 3, 0, 4, 5, 6
  ASSERT_NE(seven, nullptr);
  uint16_t thresh[1] = {};
  JFKDthSingleInfo m{1, 1, 0, 0, {thresh}, 1};
  Dither({&m}, {{0, 0, 0, 0}});
  src_.clr = seven;
  JFKSlutCursor sizing{nullptr, nullptr, false};
  EXPECT_EQ(JFKGetSlutDitherOffset(&sizing, src_), 0u);
  src_.clr = clr_;
  EXPECT_EQ(JFKGetSlutDitherOffset(&sizing, src_), 4u * 16);
}

TEST(JFKSlutSmlTest, Format2WithEveryBlock) {
  // Two dots, two levels; dot 0 has ids {5, 6}, dot 1 none; two-byte ids; an
  // index table that is not the identity.
  uint32_t rates[4] = {0x10001, 2, 3, 4};
  JFKSmlTable t{2, 2, {12, 0xFFFFFFFB, 0, 0, 0, 0}, rates};  // weights 12 and -5
  JFKSlutSmlColour c{};
  c.type = 0x10003;
  c.table = &t;
  c.offsetCount[0] = 2;
  c.offset[0][0] = 5;
  c.offset[0][1] = 0x106;
  c.idPosSize = 2;
  const int32_t points[2][4] = {{1, 2, 3, 4}, {0, 128, 255, 128}};
  std::memcpy(c.ratePoint, points, sizeof points);
  uint32_t index[256];
  for (uint32_t i = 0; i < 256; ++i) index[i] = i * 256 + (i == 7);
  c.indexTable = index;
  JFKSlutCursor sizing{nullptr, nullptr, false};
  const uint32_t size = WriteSmlFmt2(&sizing, c);
  Blob out(size);
  JFKSlutCursor cur{out.data(), out.data() + size, false};
  ASSERT_EQ(WriteSmlFmt2(&cur, c), size);

  // Offsets: SML table 32, ids 40 (2 + 2 x 2 x 2 = 10 bytes), rates 50,
  // index 68; 68 + 516 = 584 bytes of body.
  Blob body = Le({2});
  body.insert(body.end(), {2, 2, 0, 0});
  PutLe16(body, 4080);
  PutLe16(body, 2);
  for (uint32_t v : {32u, 40u, 50u, 68u}) PutLe32(body, v);
  for (uint32_t v : {120u, 0xFFCEu, 1u, 2u, 3u, 4u}) PutLe16(body, v);
  body.insert(body.end(), {2, 2});
  for (uint32_t v : {5u, 0x106u, 0xFFFFu, 0xFFFFu}) PutLe16(body, v);
  for (uint32_t v : {1u, 1u, 2u, 3u, 4u, 0u, 128u, 255u, 128u}) PutLe16(body, v);
  PutLe16(body, 256);
  body.insert(body.end(), {16, 0});
  for (uint32_t i = 0; i < 256; ++i) PutLe16(body, index[i]);
  Blob expected;
  PutRecord(expected, 0x10003, body);
  EXPECT_EQ(out, expected);

  // One-byte ids of an odd count take a zero byte before the rate points.
  c.idPosSize = 1;
  c.offsetCount[0] = 1;
  c.indexTable = nullptr;
  t.dotNum = 1;
  t.toneNum = 1;
  JFKSlutCursor s2{nullptr, nullptr, false};
  Blob small(WriteSmlFmt2(&s2, c));
  JFKSlutCursor c2{small.data(), small.data() + small.size(), false};
  ASSERT_EQ(WriteSmlFmt2(&c2, c), small.size());
  Blob body2 = Le({2});
  body2.insert(body2.end(), {1, 2, 0, 0});
  PutLe16(body2, 4080);
  PutLe16(body2, 1);
  for (uint32_t v : {30u, 32u, 36u, 0u}) PutLe32(body2, v);
  for (uint32_t v : {120u, 1u}) PutLe16(body2, v);
  body2.insert(body2.end(), {1, 1, 5, 0});
  for (uint32_t v : {1u, 1u, 2u, 3u, 4u}) PutLe16(body2, v);
  Blob expected2;
  PutRecord(expected2, 0x10003, body2);
  EXPECT_EQ(small, expected2);
}

}  // namespace
