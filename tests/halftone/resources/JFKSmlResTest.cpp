// SML and rate resources: the kit's bytes worked out by hand, the getters,
// every refusal with its code, and the rate correction line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/resources/JFKSmlRes.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResourcesDither.h"
#include "support/Hex.h"
#include "support/RefusalCases.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::Hex;
using qztest::ToHex;

// The getters return this when the ink code, dot or tone asked for does not exist, and the rate
// parser returns it for a missing record or a refused line.
constexpr uint32_t kNone = 0xFFFFFFFF;

class JFKSmlResTest : public ::testing::Test {
 protected:
  // Records the memory total before any parse, so SmlRefusals can show that refused parses give
  // every allocation back.
  void SetUp() override { empty_ = JFKGetAllMemSize(mem_.get()); }
  // Error info is shared state, so it is cleared here to keep one test's last code out of the
  // next.
  void TearDown() override { JFKSetErrorInfo(0); }

  // Copies the bytes into a buffer held in copies_ for the fixture's lifetime. It clears error
  // info, creates the parser, and keeps in err_ only the code left by that creation.
  template <typename P, typename Create>
  P* Parse(const Blob& bytes, Create create) {
    copies_.push_back(std::make_unique<uint8_t[]>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copies_.back().get());
    JFKSetErrorInfo(0);
    P* p = create(copies_.back().get(), static_cast<uint32_t>(bytes.size()), JfkFn_memcmp, mem_.get());
    err_ = JFKGetErrorInfo(nullptr);
    return p;
  }
  JFKSmlResParser* Sml(const qztest::SmlResource& s) { return Parse<JFKSmlResParser>(s.Bytes(), JFKCreateSmlResParser); }
  JFKRateResParser* Rate(const qztest::RateResource& r) {
    return Parse<JFKRateResParser>(r.Bytes(), JFKCreateRateResParser);
  }

  qztest::JfkMemory mem_;
  std::vector<std::unique_ptr<uint8_t[]>> copies_;
  uint32_t err_ = 0;
  uint32_t empty_ = 0;
};

TEST_F(JFKSmlResTest, KitWritesTheLayoutsByHand) {
  qztest::SmlResource s;
  s.toneCount = 2;
  s.colours = {{.inkCode = 3, .weights10 = {125}, .rates = {{10, 20}}, .dblGamma0 = 100, .dblGamma255 = -1}};
  EXPECT_EQ(ToHex(s.Bytes()), ToHex(Hex("00 00 00 00 FB 69 F7 DC 05 00 00 00 14 00 00 00 02 00 00 00"
                                        "04 00 01 05 03 32 00 00 00"          // colours: ink 3, block at 50
                                        "01 01 04 3E 00 00 00"                // kind 1 item at 62
                                        "02 01 04 48 00 00 00"                // kind 2 item at 72
                                        "03 01 04 34 00 00 00"                // kind 3 item at 52
                                        "00 FF"                               // colour block
                                        "00 00 00 01 00 00 0A 00 14 00"       // kind 3: one dot, rates 10, 20
                                        "02 F0 0F 01 7D 00 00 00 00 00"       // kind 1: 2 bytes, 4080, weight 125
                                        "00 64 00 FF FF")));                  // kind 2: 100, -1
  qztest::RateResource r;
  r.count = 7;
  r.records = {{1, {{0, 10, 255, -10}}}};
  EXPECT_EQ(ToHex(r.Bytes()), ToHex(Hex("A9 81 55 27 40 AA 35 4A 01 00 00 00 00 00 00 00 07 00 01 01 01 00 00 00"
                                        "00 00 00 00 00 00 00 00 01 00 24 00 00 00 0A 00 FF 00 F6 FF")));
}

TEST_F(JFKSmlResTest, GettersByInkCode) {
  qztest::SmlResource s;
  s.toneCount = 3;
  s.colours = {{.inkCode = 1, .weights10 = {125, -125, 0}, .dblGamma0 = 90, .dblGamma255 = 110, .bytesPerValue = 4},
               {.inkCode = 0, .weights10 = {20}, .rates = {{1, 2, 3}}}};
  JFKSmlResParser* p = Sml(s);
  ASSERT_NE(p, nullptr) << err_;
  EXPECT_EQ(p->colorNum, 2u);
  // Colours are found by ink code, not by position: ink 1 is listed first and ink 0 second.
  EXPECT_EQ(JFKGetSmlGradNum(p, 1), 3u);
  EXPECT_EQ(JFKGetSmlMaxValue(p, 1), 4080u);
  EXPECT_EQ(JFKGetSmlDotNum(p, 1), 3u);
  // Weights are stored in tenths and read back divided by ten, truncating toward zero, so 125
  // gives 12 and -125 gives -12.
  EXPECT_EQ(JFKGetSmlDotWeight(p, 1, 0), 12u);
  EXPECT_EQ(static_cast<int32_t>(JFKGetSmlDotWeight(p, 1, 1)), -12);
  // Ink 1 has three dots, so dot index 3 is out of range.
  EXPECT_EQ(JFKGetSmlDotWeight(p, 1, 3), kNone);
  // Four bytes per value: tone t of dot d at (t + 3 d) x 4.
  EXPECT_EQ(JFKGetSmlGenerateRate(p, 1, 2, 1), 680u);
  // The arguments are ink, dot and tone. With three tones, tone 3 does not exist; the call above
  // reads tone 1 of dot 2 at byte (1 + 6) x 4 = 28.
  EXPECT_EQ(JFKGetSmlGenerateRate(p, 1, 0, 3), kNone);
  // Ink 0 has one dot with rates 1, 2 and 3, so tone 2 is 3.
  EXPECT_EQ(JFKGetSmlGenerateRate(p, 0, 0, 2), 3u);
  EXPECT_EQ(JFKGetSmlDoubleGamma0(p, 1), 90u);
  EXPECT_EQ(JFKGetSmlDoubleGamma255(p, 1), 110u);
  // No colour has ink code 2, and a null parser gets the same kNone.
  EXPECT_EQ(JFKGetSmlGradNum(p, 2), kNone);
  EXPECT_EQ(JFKGetSmlDoubleGamma0(nullptr, 0), kNone);
  EXPECT_EQ(JFKDeleteSmlResParser(p, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteSmlResParser(nullptr, mem_.get()), kJFKSmlErrNull);
}

TEST_F(JFKSmlResTest, SmlRefusals) {
  // Each case spoils one field of the kit's default resource, and the parse must return null with
  // exactly the listed code.
  const qztest::Refusal<qztest::SmlResource> cases[] = {
      {"signature", [](qztest::SmlResource& s) { s.signature[0] = 0; }, kJFKSmlErrSignature},
      {"version", [](qztest::SmlResource& s) { s.version = 4; }, kJFKSmlErrVersion},
      {"block end", [](qztest::SmlResource& s) { s.colours[0].blockEnd = 254; }, kJFKSmlErrBlockEnd},
      {"item dot count", [](qztest::SmlResource& s) { s.colours[0].itemDotCount = 2; }, kJFKSmlErrDotNum},
      {"7 dots", [](qztest::SmlResource& s) { s.colours[0].weights10.assign(7, 10); }, kJFKSmlErrDotNum},
      {"no kind-3 item", [](qztest::SmlResource& s) { s.colours[0].kind3Index = 1; }, kJFKSmlErrRateItem},
      {"no kind-1 item", [](qztest::SmlResource& s) { s.colours[0].kind1Index = 9; }, kJFKSmlErrDotItem},
      {"1 byte per value", [](qztest::SmlResource& s) { s.colours[0].bytesPerValue = 1; }, kJFKSmlErrDotItem},
      {"no kind-2 item", [](qztest::SmlResource& s) { s.colours[0].kind2Index = 1; }, kJFKSmlErrGammaItem},
      {"kind 6", [](qztest::SmlResource& s) { s.tableKind0 = 6; }, kJFKSmlErrData},
      {"no colour table", [](qztest::SmlResource& s) { s.tableKind0 = 4; }, kJFKSmlErrData},
      {"13 colours", [](qztest::SmlResource& s) { s.colours.assign(13, {}); }, kJFKSmlErrData},
      {"rates past the end", [](qztest::SmlResource& s) { s.headerToneCount = 200; }, kJFKSmlErrData},
      {"gamma cut", [](qztest::SmlResource& s) { s.dropTail = 1; }, kJFKSmlErrData},
  };
  // The callback reports whether a parser came back, together with the error info its creation
  // left.
  qztest::ExpectRefusals<qztest::SmlResource>(cases, [this](const qztest::SmlResource& k) {
    return std::pair<bool, uint32_t>{Sml(k) != nullptr, err_};
  });
  // After all fourteen refusals the memory total is back to what SetUp saw, so no refused parse
  // keeps an allocation.
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);
}

TEST_F(JFKSmlResTest, RateLineAndRefusals) {
  qztest::RateResource r;
  // Record 4 dot 0 runs from 10 at x 0 to -10 at x 255, while dot 1 starts and ends at x 5; record
  // 1 also has two dots.
  r.records = {{4, {{0, 10, 255, -10}, {5, 0, 5, 1}}}, {1, {{0, 0, 1, 0}, {0, 0, 1, 0}}}};
  JFKRateResParser* p = Rate(r);
  ASSERT_NE(p, nullptr) << err_;
  int32_t pt[4] = {};
  // Hands back the four stored numbers of the dot's line unchanged: start x, start value, end x,
  // end value.
  EXPECT_EQ(JFKGetRateData2Point(p, pt, 4, 0), 0u);
  EXPECT_EQ(pt[3], -10);
  // 32768 + 256 (10 (255 - x) - 10 x) / 255, truncating toward zero.
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 0, 0), 35328u);
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 0, 255), 30208u);
  // Worked: at x 100 the sum is 10 x 155 - 1000 = 550, and 256 x 550 / 255 = 552.2 gives 33320; at
  // x 200 it is -1450, and 256 x -1450 / 255 = -1455.7, cut to -1455, gives 31313.
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 0, 100), 33320u);
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 0, 200), 31313u);
  EXPECT_EQ(JFKGetCorrectValue(p, 2, 0, 0), kNone);  // no record
  // A missing record leaves error info untouched, unlike the dot and line failures below.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  // Record 4 has only dots 0 and 1.
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 2, 0), kNone);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRateErrDot);
  // Error info stays set until it is cleared, so it is reset before the next check.
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKGetCorrectValue(p, 4, 1, 0), kNone);
  // Dot 1 starts and ends at the same x, so its line has zero width and is refused.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRateErrFlat);
  EXPECT_EQ(JFKDeleteRateResParser(p, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteRateResParser(nullptr, mem_.get()), kJFKRateErrNull);

  // Byte 20 is held to the version check: clearing that flag fails with the version code, not a
  // data code.
  const qztest::Refusal<qztest::RateResource> cases[] = {
      {"signature", [](qztest::RateResource& x) { x.signature[7] = 0; }, kJFKRateErrSignature},
      {"version", [](qztest::RateResource& x) { x.version = 2; }, kJFKRateErrVersion},
      {"byte 20", [](qztest::RateResource& x) { x.flag = 0; }, kJFKRateErrVersion},
      {"records past the end", [](qztest::RateResource& x) { x.recordCount = 4; }, kJFKRateErrData},
      {"point past the end", [](qztest::RateResource& x) { x.pointOffset = 39; }, kJFKRateErrData},
  };
  qztest::ExpectRefusals<qztest::RateResource>(cases, [this](const qztest::RateResource& k) {
    return std::pair<bool, uint32_t>{Rate(k) != nullptr, err_};
  });
  // A resource of 31 zero bytes is refused as a data error.
  EXPECT_EQ(Parse<JFKRateResParser>(Blob(31, 0), JFKCreateRateResParser), nullptr);
  EXPECT_EQ(err_, kJFKRateErrData);
}

}  // namespace
