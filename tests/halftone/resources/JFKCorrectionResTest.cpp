// Calibration table, correction config and correction ids: the kit's bytes
// worked out by hand, the refusals with their codes, and the lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKClbTbl.h"
#include "halftone/resources/JFKCrctId.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/Hex.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::Hex;
using qztest::ToHex;

class JFKCorrectionResTest : public ::testing::Test {
 protected:
  // Error info is global, read back through JFKGetErrorInfo(nullptr), so it is cleared around
  // every test.
  void SetUp() override { JFKSetErrorInfo(0); }
  void TearDown() override { JFKSetErrorInfo(0); }
  // A heap copy of exactly the bytes, kept for the test's life.
  const uint8_t* Hold(const Blob& b) {
    // Each copy is owned by held_ and has exactly the blob's size, so pointers stay valid for the
    // whole test. A read past the data leaves the allocation instead of landing in neighbouring
    // test bytes.
    held_.push_back(std::make_unique<uint8_t[]>(b.size()));
    if (!b.empty()) std::memcpy(held_.back().get(), b.data(), b.size());
    return held_.back().get();
  }
  JFKCfgResParser* Cfg(const qztest::CfgResource& c) {
    const Blob b = c.Bytes();
    // The code is cleared before the call and saved in err_, so a refusal's code can be checked
    // after a null result.
    JFKSetErrorInfo(0);
    JFKCfgResParser* p = JFKCreateCfgResParser(Hold(b), static_cast<uint32_t>(b.size()), JfkFn_memcmp, mem_.get());
    err_ = JFKGetErrorInfo(nullptr);
    return p;
  }
  std::vector<std::unique_ptr<uint8_t[]>> held_;
  qztest::JfkMemory mem_;
  uint32_t err_ = 0;
};

TEST_F(JFKCorrectionResTest, KitWritesTheLayoutsByHand) {
  const Blob calib = qztest::CalibTable{}.Bytes();
  ASSERT_EQ(calib.size(), 640u);  // one curve: at least 512 + 128 bytes
  EXPECT_EQ(ToHex(Blob(calib.begin(), calib.begin() + 44)),
            ToHex(Hex("80 02 00 00 00 00 00 00 90 01 00 00 00 00 00 00 00 01 00 00 0C 00 00 00 01 00 00 00"
                      "00 00 00 00 28 00 00 00 00 00 00 00 80 FF 81 FF")));
  EXPECT_EQ(ToHex(qztest::CfgResource{}.Bytes()),
            ToHex(Hex("\"HL<c\" 00 00 00 00 02 00 00 00 00 00 00 00 20 00 00 00 27 00 00 00 2F 00 00 00"
                      "00 00 00 00 01 04 \"NAME\" 00 01 05 \"PAPER\" 00 01 00 00 FF FF 38 00 00 00 01 01 01")));
  EXPECT_EQ(ToHex(qztest::CorrectionIds(' ', {5, 6})), ToHex(Hex("20 03 00 05 06")));
  EXPECT_EQ(ToHex(qztest::CorrectionIds('0', {7})), ToHex(Hex("30 02 00 00 07")));
}

TEST_F(JFKCorrectionResTest, CalibrationTable) {
  // Twelve curves with ids 100..111, the last filled with -1. The size is 128 + 12 * 512 = 6272,
  // matching the one-curve size 512 + 128.
  qztest::CalibTable twelve;
  twelve.curves.resize(12);
  for (int i = 0; i < 12; ++i) twelve.curves[static_cast<size_t>(i)].id = 100 + i;
  twelve.curves[11].values.assign(256, -1);
  ASSERT_EQ(twelve.Bytes().size(), 6272u);
  JFKClbTblParser p = JFKCreateClbTblParser(Hold(twelve.Bytes()));
  ASSERT_EQ(p.curveNum, 12u);
  const uint8_t* curve = JFKSearchCalibTable(&p, 111);
  ASSERT_NE(curve, nullptr);
  // Values come back scaled by 16: -1 gives 0xFFFFFFF0 as unsigned, and the default curve's 127
  // gives 2032.
  EXPECT_EQ(JFKGetCalibData(curve, 0), 0xFFFFFFF0u);
  EXPECT_EQ(JFKGetCalibData(JFKSearchCalibTable(&p, 100), 255), 127u * 16);
  // Index 256 lies past the 256 entries and gives all ones, as does a null curve.
  EXPECT_EQ(JFKGetCalibData(curve, 256), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetCalibData(nullptr, 0), 0xFFFFFFFFu);
  EXPECT_EQ(JFKSearchCalibTable(&p, 99), nullptr);
  // A zeroed parser has no curves, so every search fails.
  const JFKClbTblParser empty{};
  EXPECT_EQ(JFKSearchCalibTable(&empty, 0), nullptr);

  struct Case {
    const char* what;
    qztest::CalibTable t;
    uint32_t code;
  };
  // Each case starts from a valid default table and changes one field, so only that field can
  // cause the refusal.
  auto edit = [](auto f) {
    qztest::CalibTable t;
    f(t);
    return t;
  };
  qztest::CalibTable tooSmall = twelve;
  // One byte short of the 6272 that twelve curves need.
  tooSmall.totalSize = 6271;
  const Case cases[] = {
      {"version", edit([](auto& t) { t.version = 401; }), 5251},
      {"entries", edit([](auto& t) { t.entries = 255; }), 5252},
      {"twelve", edit([](auto& t) { t.twelve = 11; }), 5253},
      {"no curves", edit([](auto& t) { t.count = 0; }), 5254},
      {"13 curves", edit([](auto& t) { t.count = 13; }), 5254},
      {"6271 bytes for 12 curves", tooSmall, 5255},
      {"total below the header", edit([](auto& t) { t.totalSize = 31; }), 5255},
      {"negative total", edit([](auto& t) { t.totalSize = -5; }), 5255},
      {"curve inside the directory", edit([](auto& t) { t.offsets = {39}; }), 5255},
      {"curve past the total", edit([](auto& t) { t.offsets = {129}; }), 5255},
      {"negative curve offset", edit([](auto& t) { t.offsets = {-512}; }), 5255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so one case's code cannot satisfy the next.
    JFKSetErrorInfo(0);
    const JFKClbTblParser z = JFKCreateClbTblParser(Hold(c.t.Bytes()));
    EXPECT_EQ(z.table, nullptr);
    EXPECT_EQ(z.curveNum, 0u);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.code);
  }
  // Offset 128 is accepted: the curve then ends at 128 + 512 = 640, exactly the total, whereas 129
  // runs one byte over.
  EXPECT_EQ(JFKCreateClbTblParser(Hold(edit([](auto& t) { t.offsets = {128}; }).Bytes())).curveNum, 1u);
}

TEST_F(JFKCorrectionResTest, ConfigNamesKeysAndWildcards) {
  qztest::CfgResource c;
  c.list1 = {{"AB", 1}, {"XYZ", 2}};
  c.list2 = {{"P", 7}};
  // Each mode row is key 1, key 2, list-1 value, list-2 value, then block index; 255 matches any
  // value, including a name found in neither list.
  c.modes = {{1, 2, 2, 255, 0}, {1, 2, 1, 7, 1}, {1, 2, 255, 255, 2}, {3, 3, 9, 9, 0}};
  c.blocks = {{1, 1, {10}}, {1, 1, {11}}, {1, 1, {12}}};
  JFKCfgResParser* p = Cfg(c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetIdPosSize(p), 1u);
  auto value = [&](uint32_t k1, uint32_t k2, const char* n1, const char* n2) {
    const uint8_t* block = JFKSearchCorrectMode(p, k1, k2, n1, n2, JfkFn_memcmp);
    // Each block here holds one value, read at byte 2 of the found block.
    return block == nullptr ? -1 : block[2];
  };
  // "ABC" maps to 1 and "P" to 7. The first row needs 2, so the second row {1, 2, 1, 7} matches
  // and gives block 1.
  EXPECT_EQ(value(1, 2, "ABC", "P"), 11);     // "AB" begins "ABC"
  EXPECT_EQ(value(1, 2, "XYZW", "none"), 10);  // second list value 255
  EXPECT_EQ(value(1, 2, "A", "P"), 12);        // "AB" is longer than "A": found in neither
  EXPECT_EQ(value(1, 2, "QQ", "QQ"), 12);
  // "AB" and "P" give 1 and 7, while keys 3, 3 require 9 and 9, so nothing matches. No row has
  // keys 2, 2 at all.
  EXPECT_EQ(value(3, 3, "AB", "P"), -1);
  EXPECT_EQ(value(2, 2, "AB", "P"), -1);
  // A name field of 32 characters without a NUL is not read past its end.
  char* field = reinterpret_cast<char*>(const_cast<uint8_t*>(Hold(Blob(32, 'A'))));
  EXPECT_EQ(value(1, 2, field, "P"), 12);
  EXPECT_EQ(JFKSearchCorrectMode(nullptr, 1, 2, "AB", "P", JfkFn_memcmp), nullptr);
  EXPECT_EQ(JFKGetIdPosSize(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(JFKDeleteCfgResParser(p, mem_.get()), 0u);
  // A null parser gives its own nonzero code.
  EXPECT_EQ(JFKDeleteCfgResParser(nullptr, mem_.get()), 4701u);
}

TEST_F(JFKCorrectionResTest, ConfigRefusals) {
  struct Case {
    const char* what;
    qztest::CfgResource c;
    uint32_t code;
  };
  auto edit = [](auto f) {
    qztest::CfgResource c;
    f(c);
    return c;
  };
  const Case cases[] = {
      {"tag", edit([](auto& c) { c.tag = "HL<d"; }), 4751},
      {"version", edit([](auto& c) { c.version = 4; }), 4752},
      {"name twice in list 1", edit([](auto& c) { c.list1 = {{"AB", 1}, {"AB", 2}}; }), 4753},
      {"name twice in list 2", edit([](auto& c) { c.list2 = {{"P", 1}, {"Q", 2}, {"P", 3}}; }), 4754},
      {"keys twice", edit([](auto& c) { c.modes = {{1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}}; }), 4755},
      {"list past the end", edit([](auto& c) { c.list1At = 1000; }), 4758},
      {"negative list offset", edit([](auto& c) { c.list2At = -1; }), 4758},
      {"mode table past the end", edit([](auto& c) { c.modesAt = 58; }), 4758},
      {"offset block past the end", edit([](auto& c) { c.modes[0].block = 5; }), 4758},
      {"rows past the end", edit([](auto& c) { c.blocks[0].rows = 2; c.blocks[0].values = {1, 2}; }), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case is expected to succeed: its block was widened to hold the extra row, so code 0
    // marks an accepted resource.
    if (c.code == 0) {
      EXPECT_NE(Cfg(c.c), nullptr);  // the block holds both rows
      continue;
    }
    EXPECT_EQ(Cfg(c.c), nullptr);
    EXPECT_EQ(err_, c.code);
  }
  // A cut anywhere fails without reading past the resource.
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  const Blob whole = qztest::CfgResource{}.Bytes();
  // Every proper prefix, including the empty one, must be refused. The memory total is compared
  // once after all cuts, so no refusal may leak.
  for (size_t n = 0; n < whole.size(); ++n) {
    // The length is cast to long for iterator arithmetic.
    const Blob cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_EQ(JFKCreateCfgResParser(Hold(cut), static_cast<uint32_t>(n), JfkFn_memcmp, mem_.get()), nullptr) << n;
  }
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);
}

TEST_F(JFKCorrectionResTest, CorrectOffsetRows) {
  qztest::JfkMemory mem;
  JFKClrMgr* set11 = JFKCreateClrMgr(11, 34, 0, mem.get());
  ASSERT_NE(set11, nullptr);
  // 16 rows (5 + 5 + 3 + 3 dot sizes) of two 2-byte values: row r holds
  // 100 r and 100 r + 1; row 6's second slot is empty.
  qztest::CfgResource c;
  c.version = 3;
  c.blocks = {{16, 2, {}}};
  // Rows run 0..15 for set 11's 3 + 5 + 5 + 3 dot sizes. 0xFFFF in row 6 marks the empty slot.
  for (uint16_t r = 0; r < 16; ++r) {
    c.blocks[0].values.push_back(static_cast<uint16_t>(100 * r));
    c.blocks[0].values.push_back(r == 6 ? 0xFFFF : static_cast<uint16_t>(100 * r + 1));
  }
  JFKCfgResParser* p = Cfg(c);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(JFKGetIdPosSize(p), 2u);
  const uint8_t* block = JFKSearchCorrectMode(p, 0, 0, "NAME", "PAPER", JfkFn_memcmp);
  ASSERT_NE(block, nullptr);
  struct Case {
    uint32_t ink;
    int32_t dot;
    std::vector<uint32_t> values;
    uint32_t code;
  };
  // Dither-offset orders 1, 2, 3, 0: black's three rows come first.
  const Case cases[] = {
      {1, 2, {500, 501}, 0},  // row 3 + 2
      {0, 0, {0, 1}, 0},      // black: row 0
      {2, 1, {900, 901}, 0},  // 3 + 5 + 1
      {1, 1, {400, 401}, 0},
      {3, 2, {1500, 1501}, 0},  // 3 + 5 + 5 + 2, the last row
      {3, 3, {}, 0},            // ink 3 has three dot sizes
      {1, -1, {}, 0},
      {4, 0, {}, 0},            // no such output colour
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ink << " " << k.dot);
    JFKCorrectOffset out{};
    // 2 is the value width requested; out.count is how many values were filled.
    JFKGetCorrectOffset(&out, block, k.ink, k.dot, 2, set11);
    EXPECT_EQ(std::vector<uint32_t>(out.value, out.value + out.count), k.values);
  }
  JFKCorrectOffset out{};
  // Row 4 has both slots set, so count is 2; the call below reuses out and must overwrite its
  // count.
  JFKGetCorrectOffset(&out, block, 1, 1, 2, set11);  // row 4
  EXPECT_EQ(out.count, 2u);
  // The empty slot of row 6 (ink 2, dot 0 is row 8; ink 1 dot 3 is row 6).
  JFKGetCorrectOffset(&out, block, 1, 3, 2, set11);
  EXPECT_EQ(std::vector<uint32_t>(out.value, out.value + out.count), std::vector<uint32_t>{600});

  // Too few rows and a bad width record their codes.
  qztest::CfgResource small;
  // Block 0 has 5 rows of one value, fewer than the 16 rows set 11 needs. Block 1 has one row of 5
  // values, while width 1 is requested below.
  small.blocks = {{5, 1, {}}, {1, 5, {}}};
  small.modes = {{0, 0, 255, 255, 0}, {1, 0, 255, 255, 1}};
  JFKCfgResParser* q = Cfg(small);
  ASSERT_NE(q, nullptr);
  JFKSetErrorInfo(0);
  JFKGetCorrectOffset(&out, JFKSearchCorrectMode(q, 0, 0, "", "", JfkFn_memcmp), 1, 2, 1, set11);
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 4757u);
  JFKSetErrorInfo(0);
  JFKGetCorrectOffset(&out, JFKSearchCorrectMode(q, 1, 0, "", "", JfkFn_memcmp), 1, 0, 1, set11);
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 4756u);
  // A null block yields count 0.
  JFKGetCorrectOffset(&out, nullptr, 1, 0, 1, set11);
  EXPECT_EQ(out.count, 0u);
}

TEST_F(JFKCorrectionResTest, CorrectionIds) {
  JFKCrctIdParser p = JFKCreateCrctIdParser(Hold(Hex("30 03 00 00 07 00")));
  ASSERT_EQ(p.count, 2u);
  EXPECT_EQ(JFKGetCrctId(&p, 0), 7);
  EXPECT_EQ(JFKGetCrctId(&p, 1), 0);
  // Any index outside 0..count - 1, negative ones included, gives -1.
  EXPECT_EQ(JFKGetCrctId(&p, 2), -1);
  EXPECT_EQ(JFKGetCrctId(&p, -1), -1);
  // The single nonzero id 7 makes the answer 0; a null parser gives -1.
  EXPECT_EQ(JFKIsCrctIdAllZero(&p), 0);
  JFKCrctIdParser zeros = JFKCreateCrctIdParser(Hold(qztest::CorrectionIds(' ', {0, 0, 0})));
  EXPECT_EQ(zeros.count, 3u);
  EXPECT_EQ(JFKIsCrctIdAllZero(&zeros), 1);
  EXPECT_EQ(JFKIsCrctIdAllZero(nullptr), -1);

  JFKSetErrorInfo(0);
  JFKCrctIdParser z = JFKCreateCrctIdParser(Hold(Hex("20 01 00")));
  EXPECT_EQ(z.count, 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 5351u);
  // A refused parse has count 0 and still counts as all zero.
  EXPECT_EQ(JFKIsCrctIdAllZero(&z), 1);
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKCreateCrctIdParser(Hold(Hex("30 01 00 00"))).count, 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 5351u);
  JFKSetErrorInfo(0);
  // This input also gives count 0 but records no error code.
  EXPECT_EQ(JFKCreateCrctIdParser(Hold(Hex("31 05 00 00"))).count, 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

}  // namespace
