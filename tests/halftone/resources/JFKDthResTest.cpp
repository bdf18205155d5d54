// Dither switch, matrix and offset resources: the kit's bytes worked out by
// hand, the parsed getters, and every refusal with its code.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "halftone/resources/JFKDthRes.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResourcesDither.h"
#include "support/Hex.h"
#include "support/RefusalCases.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::Hex;
using qztest::ToHex;

// Test fixture that gives every parser an exact-size heap copy of its bytes and keeps in err_ the
// error code each creation left. It also measures the memory manager before the test, so refusals
// can be checked for leaks.
class JFKDthResTest : public ::testing::Test {
 protected:
  // empty_ is the manager's total before any parse; the refusal tests compare against it to show
  // that a refused creation frees everything it took.
  void SetUp() override { empty_ = JFKGetAllMemSize(mem_.get()); }
  // Clears the error record so a code left by this test's last call is not read by the next test.
  void TearDown() override { JFKSetErrorInfo(0); }

  // A copy of exactly the resource's size, so reads past it show under ASan.
  const uint8_t* Copy(const Blob& bytes) {
    // Each copy stays in copies_ until the fixture is destroyed, so the data pointer handed to a
    // parser remains valid for the whole test.
    copies_.push_back(std::make_unique<uint8_t[]>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copies_.back().get());
    // Cleared before creation so err_ afterwards holds only what this parse recorded.
    JFKSetErrorInfo(0);
    return copies_.back().get();
  }
  // P is the parser type and Create its creation function. The three creators share one signature:
  // data, 32-bit length, a memcmp routine and the memory manager. A null result means refusal, and
  // err_ says why.
  template <typename P, typename Create>
  P* Parse(const Blob& bytes, Create create) {
    const uint8_t* data = Copy(bytes);
    P* p = create(data, static_cast<uint32_t>(bytes.size()), JfkFn_memcmp, mem_.get());
    err_ = JFKGetErrorInfo(nullptr);
    return p;
  }
  // Wrappers that bind each creation function, so tests pass only the bytes.
  JFKDthSwcResParser* Switch(const Blob& b) { return Parse<JFKDthSwcResParser>(b, JFKCreateDthSwcResParser); }
  JFKDthResParser* Matrix(const Blob& b) { return Parse<JFKDthResParser>(b, JFKCreateDthResParser); }
  JFKDthOffResParser* Offsets(const Blob& b) { return Parse<JFKDthOffResParser>(b, JFKCreateDthOffResParser); }

  // Every parser allocates from this manager; its total size is what empty_ is compared with.
  qztest::JfkMemory mem_;
  std::vector<std::unique_ptr<uint8_t[]>> copies_;
  uint32_t err_ = 0;
  uint32_t empty_ = 0;
};

TEST_F(JFKDthResTest, KitWritesTheLayoutsByHand) {
  qztest::DitherSwitch one;
  one.areas = {{7, 0x0102}};
  // Both sides go through ToHex so a mismatch prints as two readable hex strings rather than byte
  // vectors. The second case uses layout 2, the layout whose per-area offsets the refusal cases
  // below corrupt.
  EXPECT_EQ(ToHex(one.Bytes()), ToHex(Hex("00 00 00 00 FC F9 2E B8 01 02 01 00 00 00 00 00 07 00 02 01")));
  qztest::DitherSwitch two;
  two.layout = 2;
  two.areas = {{1}, {2}};
  EXPECT_EQ(ToHex(two.Bytes()),
            ToHex(Hex("00 00 00 00 FC F9 2E B8 02 01 02 00 00 00 00 00 18 00 00 00 1A 00 00 00 01 00 02 00")));

  qztest::DitherMatrix plain;  // 2 x 2: 0, 1020, 2040, 3060
  EXPECT_EQ(ToHex(plain.Bytes()), ToHex(Hex("00 00 00 00 CF F9 2E 47 03 03 1C 00 02 00 02 00 F0 0F 00 00 00 00 02 00"
                                            "00 00 00 00 00 00 FC 03 F8 07 F4 0B")));
  // The same three 12-bit thresholds that TwelveBitElementsSpanTwoBytes reads back; they pack into
  // the last five bytes of the expected string.
  qztest::DitherMatrix packed;
  packed.bits = 12;
  packed.width = 3;
  packed.height = 1;
  packed.thresholds = {0xABC, 0x123, 0x456};
  packed.shift = 0x0201;
  packed.shiftIsH = 1;
  EXPECT_EQ(ToHex(packed.Bytes()), ToHex(Hex("00 00 00 00 CF F9 2E 47 03 03 1C 00 03 00 01 00 F0 0F 00 00 00 00 01 04"
                                             "01 02 01 00 BC 3A 12 56 04")));

  qztest::UbecMatrix ubec;
  // As the order refusals in MatrixRefusals show, the value from bit 12 up of each element is its
  // order within the block, here 7 down to 0.
  ubec.elements = {0x7001, 0x6002, 0x5003, 0x4004, 0x3005, 0x2006, 0x1007, 0x0008};
  ubec.shiftV = 2;
  ubec.gap = 4;
  EXPECT_EQ(ToHex(ubec.Bytes()), ToHex(Hex("00 00 00 00 E7 CB 0D 1E 02 00 00 00 4C 00 00 00 08 00 00 00 04 00 00 00"
                                           "02 00 00 00 01 00 00 00 04 00 00 00 02 00 00 00 F0 0F 00 00 00 00 00 00"
                                           "00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00"
                                           "00 00 00 00 01 70 02 60 03 50 04 40 05 30 06 20 07 10 08 00")));

  qztest::DitherOffset off;
  off.entries = {{1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(ToHex(off.Bytes()),
            ToHex(Hex("00 00 00 00 E7 CB 0D FF 01 00 00 00 14 00 00 00 01 00 00 00 01 02 03 04 05 06")));
}

TEST_F(JFKDthResTest, SwitchReadsIdsPerAreaAndOrder) {
  qztest::DitherSwitch s;
  s.layout = 2;
  s.areas = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}};
  JFKDthSwcResParser* p = Switch(s.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetDthSwcResAreaNum(p), 3u);
  // JFKGetDthResNo takes the area first, then the colour: (2, 1) is the second id of the third
  // area, 31.
  EXPECT_EQ(JFKGetDthResNo(p, 0, 0), 10u);
  EXPECT_EQ(JFKGetDthResNo(p, 2, 1), 31u);
  // Area 3 is one past the three areas; the failure returns all-ones and records the area code.
  EXPECT_EQ(JFKGetDthResNo(p, 3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthSwcErrArea);
  // Reset so the next check sees only the colour error.
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKGetDthResNo(p, 1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthSwcErrColor);
  EXPECT_EQ(JFKDeleteDthSwcResParser(p, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteDthSwcResParser(nullptr, mem_.get()), kJFKDthSwcErrNull);
  EXPECT_EQ(JFKGetDthSwcResAreaNum(nullptr), 0u);
}

// Each case changes one field of the kit's default switch and names the code the refusal must
// record.
TEST_F(JFKDthResTest, SwitchRefusals) {
  // 6 areas get past the count check and fail only because the offsets are cut, while 7 are
  // refused by count.
  const qztest::Refusal<qztest::DitherSwitch> cases[] = {
      {"signature", [](qztest::DitherSwitch& s) { s.signature[3] = 0; }, kJFKDthSwcErrSignature},
      {"layout 3", [](qztest::DitherSwitch& s) { s.layout = 3; }, kJFKDthSwcErrLayout},
      {"13 colours", [](qztest::DitherSwitch& s) { s.areas = {std::vector<uint16_t>(13, 1)}; }, kJFKDthSwcErrColorCount},
      {"7 areas", [](qztest::DitherSwitch& s) { s.layout = 2; s.areas.assign(7, {1}); }, kJFKDthSwcErrAreaCount},
      {"0 areas", [](qztest::DitherSwitch& s) { s.layout = 2; s.areaCount = 0; }, kJFKDthSwcErrAreaCount},
      {"table cut", [](qztest::DitherSwitch& s) { s.colourCount = 2; }, kJFKDthSwcErrData},
      {"offset past the end", [](qztest::DitherSwitch& s) { s.layout = 2; s.areaOffset = 21; }, kJFKDthSwcErrData},
      {"offsets cut", [](qztest::DitherSwitch& s) { s.layout = 2; s.areaCount = 6; }, kJFKDthSwcErrData},
  };
  qztest::ExpectRefusals<qztest::DitherSwitch>(cases, [this](const qztest::DitherSwitch& k) {
    return std::pair<bool, uint32_t>{Switch(k.Bytes()) != nullptr, err_};
  });
  // A 15-byte blob of zeros gets the data code rather than the signature code, so the switch
  // parser checks the length before the signature.
  EXPECT_EQ(Switch(Blob(15, 0)), nullptr);
  EXPECT_EQ(err_, kJFKDthSwcErrData);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);  // nothing left of the refused parses
}

TEST_F(JFKDthResTest, PlainMatrixElementsAndShift) {
  qztest::DitherMatrix m;
  m.width = 3;
  m.height = 2;
  m.thresholds = {1, 2, 3, 4000, 5000, 65535};
  m.shift = 2;
  JFKDthResParser* p = Matrix(m.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetDthResType(p), kJFKDthKindPlain);
  EXPECT_EQ(JFKGetDthSizeH(p), 3u);
  EXPECT_EQ(JFKGetDthSizeV(p), 2u);
  // shiftIsH is left at its default here, which puts the shift on the vertical axis; setting it to
  // 1 below moves the same value to H.
  EXPECT_EQ(JFKGetDthShiftH(p), 0u);
  EXPECT_EQ(JFKGetDthShiftV(p), 2u);
  // Thresholds are stored row by row and read as (x, y): (2, 1) is thresholds[1 * 3 + 2], 65535.
  EXPECT_EQ(JFKGetDthThresh(p, 2, 0), 3u);
  EXPECT_EQ(JFKGetDthThresh(p, 2, 1), 65535u);
  // x = 3 and y = 2 are each one past the 3 x 2 matrix and give all-ones.
  EXPECT_EQ(JFKGetDthThresh(p, 3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetDthThresh(p, 0, 2), 0xFFFFFFFFu);
  // UBEC getters on a plain matrix give all-ones.
  EXPECT_EQ(JFKGetDthUBECBlockNum(p), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetDthUBECThresh(p, 0, 0), 0xFFFFFFFFu);

  m.shiftIsH = 1;
  p = Matrix(m.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetDthShiftH(p), 2u);
  EXPECT_EQ(JFKGetDthShiftV(p), 0u);
}

TEST_F(JFKDthResTest, TwelveBitElementsSpanTwoBytes) {
  qztest::DitherMatrix m;
  m.bits = 12;
  m.width = 3;
  m.height = 1;
  // Element 1 is the high nibble of byte 1 and byte 2: 3A 12 -> 0x123.
  Blob bytes = m.Bytes();
  const Blob data = Hex("BC 3A 12 56 04");
  std::copy(data.begin(), data.end(), bytes.end() - 5);
  JFKDthResParser* p = Matrix(bytes);
  ASSERT_NE(p, nullptr);
  // Element 0 is byte 0 with the low nibble of byte 1 above it, so BC and A give 0xABC. Element 2
  // is byte 3 with the low nibble of byte 4, so 56 and 4 give 0x456.
  EXPECT_EQ(JFKGetDthThresh(p, 0, 0), 0xABCu);
  EXPECT_EQ(JFKGetDthThresh(p, 1, 0), 0x123u);
  EXPECT_EQ(JFKGetDthThresh(p, 2, 0), 0x456u);
  // The last element needs both of its bytes.
  m.dropTail = 1;
  // With one byte dropped, the third element has only byte 3, so creation fails with the
  // plain-data code.
  EXPECT_EQ(Matrix(m.Bytes()), nullptr);
  EXPECT_EQ(err_, kJFKDthErrPlainData);
}

TEST_F(JFKDthResTest, UbecMatrixBlocksAndOrders) {
  qztest::UbecMatrix u;
  u.width = 8;
  u.height = 4;
  u.blockW = 4;
  u.blockH = 4;
  u.shiftH = 4;
  u.gap = 8;
  JFKDthResParser* p = Matrix(u.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetDthResType(p), kJFKDthKindUBEC);
  // An 8 x 4 matrix of 4 x 4 blocks makes 2 blocks across and 1 down, 16 elements each.
  EXPECT_EQ(JFKGetDthUBECBlockNum(p), 2u);
  EXPECT_EQ(JFKGetDthUBECBlockNumH(p), 2u);
  EXPECT_EQ(JFKGetDthUBECBlockNumV(p), 1u);
  EXPECT_EQ(JFKGetDthUBECBlockSize(p), 16u);
  EXPECT_EQ(JFKGetDthUBECBlockSizeH(p), 4u);
  EXPECT_EQ(JFKGetDthUBECBlockSizeV(p), 4u);
  EXPECT_EQ(JFKGetDthShiftH(p), 4u);
  // Element e of block b: threshold (16 b + e) x 100 + 50, order 15 - e.
  EXPECT_EQ(JFKGetDthUBECThresh(p, 1, 2), 1850u);
  EXPECT_EQ(JFKGetDthUBECOrder(p, 1, 2), 13u);
  // Block 2 and element 16 are each one past the two blocks and the 16 elements of a block.
  EXPECT_EQ(JFKGetDthUBECThresh(p, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetDthUBECOrder(p, 0, 16), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetDthThresh(p, 0, 0), 0xFFFFFFFFu);  // plain only
}

// The depth code must agree with the bytes per threshold: 2 bytes refuse depth 4, and 1 byte
// refuses depth 0.
TEST_F(JFKDthResTest, MatrixRefusals) {
  const qztest::Refusal<qztest::DitherMatrix> plain[] = {
      {"no signature", [](qztest::DitherMatrix& m) { m.signature = {1, 2, 3, 4}; }, kJFKDthErrSignature},
      {"byte 9", [](qztest::DitherMatrix& m) { m.byte9 = 2; }, kJFKDthErrVersion},
      {"scale", [](qztest::DitherMatrix& m) { m.scale = 4095; }, kJFKDthErrScale},
      {"width 0", [](qztest::DitherMatrix& m) { m.width = 0; m.thresholds = {0}; }, kJFKDthErrSize},
      {"shift kind 2", [](qztest::DitherMatrix& m) { m.shiftIsH = 2; }, kJFKDthErrShiftKind},
      {"2 bytes, depth 4", [](qztest::DitherMatrix& m) { m.depthCode = 4; }, kJFKDthErrDepth},
      {"1 byte, depth 0", [](qztest::DitherMatrix& m) { m.bytesPerThreshold = 1; }, kJFKDthErrDepth},
      {"byte 27", [](qztest::DitherMatrix& m) { m.byte27 = 1; }, kJFKDthErrReserved},
      {"data cut", [](qztest::DitherMatrix& m) { m.dropTail = 1; }, kJFKDthErrPlainData},
      {"data offset past the end", [](qztest::DitherMatrix& m) { m.dataOffset = 30; }, kJFKDthErrPlainData},
  };
  qztest::ExpectRefusals<qztest::DitherMatrix>(plain, [this](const qztest::DitherMatrix& k) {
    return std::pair<bool, uint32_t>{Matrix(k.Bytes()) != nullptr, err_};
  });
  // UBEC cases: 8 elements in a 4 x 4 block fail the shape check, only one of the two shifts may
  // be set, and an order of 8 in an 8-element block is past its end.
  const qztest::Refusal<qztest::UbecMatrix> ubec[] = {
      {"version", [](qztest::UbecMatrix& u) { u.version = 1; }, kJFKDthErrVersion},
      {"data offset", [](qztest::UbecMatrix& u) { u.dataOffset = 74; }, kJFKDthErrUBECOffset},
      {"scale", [](qztest::UbecMatrix& u) { u.scale = 255; }, kJFKDthErrUBECScale},
      {"height 0", [](qztest::UbecMatrix& u) { u.height = 0; }, kJFKDthErrUBECSize},
      {"12 elements", [](qztest::UbecMatrix& u) { u.elementsPerBlock = 12; }, kJFKDthErrUBECElements},
      {"8 elements in 4 x 4", [](qztest::UbecMatrix& u) { u.blockH = 4; u.elementsPerBlock = 8; u.height = 4; },
       kJFKDthErrUBECShape},
      {"width 6", [](qztest::UbecMatrix& u) { u.width = 6; }, kJFKDthErrUBECWidth},
      {"height 3", [](qztest::UbecMatrix& u) { u.height = 3; }, kJFKDthErrUBECHeight},
      {"block count", [](qztest::UbecMatrix& u) { u.blockCount = 2; }, kJFKDthErrUBECBlockCount},
      {"both shifts", [](qztest::UbecMatrix& u) { u.shiftH = 4; u.shiftV = 2; }, kJFKDthErrUBECBothShifts},
      {"shift H 2", [](qztest::UbecMatrix& u) { u.shiftH = 2; }, kJFKDthErrUBECShiftH},
      {"shift V 1", [](qztest::UbecMatrix& u) { u.shiftV = 1; }, kJFKDthErrUBECShiftV},
      {"field 60", [](qztest::UbecMatrix& u) { u.field60 = 1; }, kJFKDthErrUBECReserved},
      {"order repeated", [](qztest::UbecMatrix& u) { u.elements = u.Elements(); u.elements[0] = 0x6000; },
       kJFKDthErrUBECOrder},
      {"order past the block", [](qztest::UbecMatrix& u) { u.elements = u.Elements(); u.elements[0] = 0x8000; },
       kJFKDthErrUBECOrder},
      {"data cut", [](qztest::UbecMatrix& u) { u.dropTail = 1; }, kJFKDthErrUBECData},
      {"header cut", [](qztest::UbecMatrix& u) { u.elements = {0}; u.dropTail = 3; }, kJFKDthErrUBECData},
  };
  qztest::ExpectRefusals<qztest::UbecMatrix>(ubec, [this](const qztest::UbecMatrix& k) {
    return std::pair<bool, uint32_t>{Matrix(k.Bytes()) != nullptr, err_};
  });
  // Unlike the switch parser, the matrix parser reports a short 6-byte blob by signature.
  EXPECT_EQ(Matrix(Blob(6, 0)), nullptr);
  EXPECT_EQ(err_, kJFKDthErrSignature);
  EXPECT_EQ(JFKDeleteDthResParser(nullptr, mem_.get()), kJFKDthErrNull);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);  // nothing left of the refused parses
}

TEST_F(JFKDthResTest, OffsetsScaleWithTheMatrixSize) {
  qztest::DitherOffset o;
  o.entries = {{1, 2, 3, 3, 4, 1}, {0, 1, 7, 2, 0, 0}};
  // The table starts at offset 24, so the parser must follow the offset field to find it.
  o.tableOffset = 24;
  JFKDthOffResParser* p = Offsets(o.Bytes());
  ASSERT_NE(p, nullptr);
  // Entry 0 is {1, 2, 3, 3, 4, 1}: H is 1 x 10 / 2 + 3 = 8 and V is 3 x 10 / 4 + 1 = 8. Each axis
  // uses three bytes as multiplier, divisor and addend of the size argument, and the third
  // argument picks the entry.
  EXPECT_EQ(JFKGetDthOffsetH(p, 5, 0, 10), 1u * 10 / 2 + 3);
  EXPECT_EQ(JFKGetDthOffsetV(p, 0, 0, 10), 3u * 10 / 4 + 1);
  // Entry 1 is {0, 1, 7, 2, 0, 0}: H is 0 x 10 / 1 + 7 = 7, but V divides by 0 and is refused with
  // all-ones and the divisor code.
  EXPECT_EQ(JFKGetDthOffsetH(p, 0, 1, 10), 7u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  EXPECT_EQ(JFKGetDthOffsetV(p, 0, 1, 10), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthOffErrDivisor);
  JFKSetErrorInfo(0);
  // Entry index 2 is one past the two entries.
  EXPECT_EQ(JFKGetDthOffsetH(p, 0, 2, 10), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthOffErrEntry);
  EXPECT_EQ(JFKGetDthOffsetH(nullptr, 0, 0, 10), 0xFFFFFFFFu);

  // A count of 2 claims more entries than the one present, and a table offset at the top of the
  // 32-bit range must be refused as lying past the end.
  const qztest::Refusal<qztest::DitherOffset> cases[] = {
      {"signature", [](qztest::DitherOffset& d) { d.signature[3] = 0xFE; }, kJFKDthOffErrSignature},
      {"version", [](qztest::DitherOffset& d) { d.version = 2; }, kJFKDthOffErrVersion},
      {"count past the end", [](qztest::DitherOffset& d) { d.count = 2; }, kJFKDthOffErrData},
      {"table past the end", [](qztest::DitherOffset& d) { d.tableOffset = 0xFFFFFFFF; }, kJFKDthOffErrData},
  };
  qztest::ExpectRefusals<qztest::DitherOffset>(cases, [this](const qztest::DitherOffset& k) {
    return std::pair<bool, uint32_t>{Offsets(k.Bytes()) != nullptr, err_};
  });
  EXPECT_EQ(JFKDeleteDthOffResParser(nullptr, mem_.get()), kJFKDthOffErrNull);
}

}  // namespace
