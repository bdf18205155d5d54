// LUT resource: the kit's bytes worked out by hand, the parsed getters,
// every refusal with its code, and reads that stay inside the resource.
#include <gtest/gtest.h>

#include <memory>

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/Hex.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::Hex;
using qztest::LutResource;

class JFKLutResTest : public ::testing::Test {
 protected:
  void SetUp() override { qztest::JfkHost::Reset(); }
  // Clearing the error record after each test keeps a code set here out of the next test's err_
  // and JFKGetErrorInfo checks.
  void TearDown() override { JFKSetErrorInfo(0); }

  // Parses a copy of exactly the resource's size; err is the error record.
  JFKLutResParser* Parse(const Blob& bytes) {
    // The buffer has one spare byte, but the length passed below is bytes.size(), so the parser is
    // told exactly the resource's size. copies_ keeps each buffer allocated until the fixture
    // ends, so a parser built from it is never left on freed bytes.
    copies_.push_back(std::make_unique<uint8_t[]>(bytes.size() + 1));
    std::copy(bytes.begin(), bytes.end(), copies_.back().get());
    // Cleared first, so err_ holds only what this parse recorded. The refusal tests compare it
    // with an exact code, and with 0 for refusals that record nothing.
    JFKSetErrorInfo(0);
    JFKLutResParser* p = JFKCreateLutResParser(copies_.back().get(), static_cast<uint32_t>(bytes.size()),
                                               JfkFn_strncmp, JfkFn_atoi, JfkFn_memcmp, mem_.get());
    err_ = JFKGetErrorInfo(nullptr);
    return p;
  }

  // The getter test's numbers come from here. Grid 3 gives 27 entries of 5 bytes. Ink codes 1, 2,
  // 3, 0 come before the first 255, so the ink count is 4. The gama value 100 agrees with the
  // default gray table, since Gama(101) with that table is refused as a gamma mismatch.
  static LutResource Full() {
    LutResource lut;
    qztest::ClutRecipe clut;
    clut.grid = 3;
    clut.unitSize = 5;
    clut.inkCodes = {1, 2, 3, 0, 255};
    lut.chunks = {qztest::Clut(clut), qztest::Mlut({}), qztest::Egry({}), qztest::DblGamma("cdbg", 110, 120),
                  qztest::DblGamma("mdbg", 130, 140), qztest::Gama(100)};
    return lut;
  }

  qztest::JfkMemory mem_;
  std::vector<std::unique_ptr<uint8_t[]>> copies_;
  // Code read right after the last Parse, or 0 when nothing was recorded.
  uint32_t err_ = 0;
};

// The header is "QZ", fill, version "5100" and the little-endian chunk count 2, 24 bytes in all.
// Each directory entry is a tag and a 32-bit offset from the resource start. With two 8-byte
// entries the first chunk sits at 24 + 16 = 0x28 = 40. After its 4-byte tag and two 16-bit values,
// gama sits at 0x30 = 48. Values are little-endian 16-bit, so 100 is 64 00, 200 is C8 00 and -2 is
// FE FF.
TEST_F(JFKLutResTest, KitWritesTheLayoutByHand) {
  LutResource lut;
  lut.chunks = {qztest::DblGamma("cdbg", 100, 200), qztest::Gama(-2)};
  EXPECT_EQ(qztest::ToHex(lut.Bytes()),
            qztest::ToHex(Hex("\"QZ\" 00 00 00 00 00 00 00 00 00 00 00 00 00 \"5\" \"5100\" 02 00 00 00"
                              "\"cdbg\" 28 00 00 00 \"gama\" 30 00 00 00"
                              "\"cdbg\" 64 00 C8 00 \"gama\" FE FF")));
  // A grid of 2 on three axes has 8 entries, and the last eight bytes, 00 07 0E ... 31, show entry
  // e holding 7e. In the next test each further ink byte of an entry adds 31, giving entry 11 the
  // values 77, 108, 139 and 170.
  qztest::ClutRecipe s;
  s.grid = 2;
  s.unitSize = 1;
  s.inkCodes = {0};
  EXPECT_EQ(qztest::ToHex(qztest::Clut(s).body),
            qztest::ToHex(Hex("03 01 00 02 02 02 00 00 FF 00 FF 00 FF 00 07 0E 15 1C 23 2A 31")));
  qztest::GryxRecipe g;
  g.unitSize = 1;
  g.inkCodes = {9};
  EXPECT_EQ(qztest::ToHex(qztest::Gryx(g).body),
            qztest::ToHex(Hex("01 01 00 02 00 64 00 00 03 00 00 09 00 FF 00 00 E8 03")));
  qztest::CtcnRecipe c;
  c.types = {2};
  EXPECT_EQ(qztest::ToHex(qztest::Ctcn(c).body),
            qztest::ToHex(Hex("01 00 04 00 02 4B 00 B5 FF 4B 00 B5 FF 4B 00 B5 FF 02 00 FE FF 14 00 EC FF"
                              "C8 00 C9 00 CA 00 CB 00 CC 00 CD 00")));
  // Ink count and entry count are 16-bit little-endian, followed by entries times inks bytes.
  EXPECT_EQ(qztest::ToHex(qztest::UserColorTable(2, 3, {1, 2, 3, 4, 5, 6})),
            qztest::ToHex(Hex("02 00 03 00 01 02 03 04 05 06")));
}

TEST_F(JFKLutResTest, GettersOfAFullResource) {
  JFKLutResParser* p = Parse(Full().Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetLutColorDimension(p), 3);
  EXPECT_EQ(JFKGetLutColorUnitSize(p), 5);
  EXPECT_EQ(JFKGetLutColorGridNum(p), 3);
  EXPECT_EQ(JFKGetLutColorInkNum(p), 4);  // before the first 255
  EXPECT_EQ(JFKGetLutColorInkCode(p, 4), 255);
  // Index 4 is still inside the unit size of 5 and returns the 255 itself; 5 is past the unit.
  EXPECT_EQ(JFKGetLutColorInkCode(p, 5), -1);
  // Position 1 of three lies between 0 and 255; index 3 is past the three positions.
  EXPECT_EQ(JFKGetLutColorGridPos(p, 1), 127);
  EXPECT_EQ(JFKGetLutColorGridPos(p, 3), -1);
  // Entry (1, 0, 2) is number 11.
  uint8_t out[5] = {9, 9, 9, 9, 9};
  // With grid 3 the entry number is r x 9 + g x 3 + b, here 9 + 0 + 2. Mode 0 copies only the four
  // inks, so out[4] keeps its 9. The next calls show mode 1 zeroing ink k and mode 2 keeping only
  // ink k.
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 0, 0, out), 0);
  EXPECT_EQ(Blob(out, out + 5), (Blob{77, 108, 139, 170, 9}));
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 1, 2, out), 0);
  EXPECT_EQ(Blob(out, out + 4), (Blob{77, 108, 0, 170}));
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 2, 2, out), 0);
  EXPECT_EQ(Blob(out, out + 4), (Blob{0, 0, 139, 0}));
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 2, 4, out), -1);  // ink k outside the four inks
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 1, -1, out), -1);
  // Mode 3 is refused, and so is a grid index of 3 on the next line.
  EXPECT_EQ(JFKGetLutColor3dLut(p, 1, 0, 2, 3, 0, out), -1);
  EXPECT_EQ(JFKGetLutColor3dLut(p, 3, 0, 0, 0, 0, out), -1);
  EXPECT_EQ(JFKGetLutColor4dLut(p, 0, 0, 0, 0, 0, 0, out), -1);  // a 3D table
  EXPECT_EQ(JFKGetLutMonoInkNum(p), 1);
  EXPECT_EQ(JFKGetLutMonoInkCode(p, 0), 0);
  EXPECT_EQ(JFKGetLutMonoInkCode(p, 1), -1);
  EXPECT_EQ(JFKGetLutMonoLut(p, 1, out), 0);
  EXPECT_EQ(out[0], 16);
  uint32_t gray[2] = {};
  // In the default gray table entry 0 holds 0 and entry 1 holds 100.
  EXPECT_EQ(JFKGetLut16GrayLut(p, 0, 0, 0, gray), 0);
  EXPECT_EQ(gray[0], 0u);
  EXPECT_EQ(JFKGetLut16GrayLut(p, 1, 0, 0, gray), 0);
  EXPECT_EQ(gray[0], 100u);
  EXPECT_EQ(JFKGetLut16GrayMaxValue(p), 4095);
  EXPECT_EQ(JFKGetLut16GrayGamma(p), 100);
  EXPECT_EQ(JFKGetLutColorDblGamma0(p), 110);
  EXPECT_EQ(JFKGetLutColorDblGamma255(p), 120);
  EXPECT_EQ(JFKGetLutMonoDblGamma0(p), 130);
  EXPECT_EQ(JFKGetLutMonoDblGamma255(p), 140);
  EXPECT_EQ(JFKGetLutGamma(p), 100);
  // There is no inkd or gryx chunk, so there is no total ink duty to report.
  EXPECT_EQ(JFKGetLutGRYXTotalInkDuty(p), -1);
  EXPECT_EQ(JFKDeleteLutResParser(p, mem_.get()), 0u);
  // A null parser gives 4401 on delete and -1 from the getters.
  EXPECT_EQ(JFKDeleteLutResParser(nullptr, mem_.get()), 4401u);
  EXPECT_EQ(JFKGetLutColorGridNum(nullptr), -1);
}

TEST_F(JFKLutResTest, SignedGrayValuesAndAFourDimensionalTable) {
  LutResource lut;
  qztest::EgryRecipe e;
  e.unitSize = 2;
  e.inkCodes = {0, 1};
  e.entries = {-1, 5, 300, -300};
  qztest::ClutRecipe c;
  c.dimension = 4;
  c.unitSize = 1;
  c.inkCodes = {7};
  lut.chunks = {qztest::Egry(e), qztest::Clut(c)};
  JFKLutResParser* p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  uint32_t gray[2] = {};
  // Gray values are 16-bit signed, so entry 1 is (300, -300). Mode 1 with ink 0 zeroes the first
  // value and sign-extends the second; entry 0 copied whole gives -1 as 0xFFFFFFFF.
  EXPECT_EQ(JFKGetLut16GrayLut(p, 1, 1, 0, gray), 0);
  EXPECT_EQ(gray[0], 0u);
  EXPECT_EQ(gray[1], 0xFFFFFED4u);  // -300 widened with its sign
  EXPECT_EQ(JFKGetLut16GrayLut(p, 0, 0, 0, gray), 0);
  EXPECT_EQ(gray[0], 0xFFFFFFFFu);
  // Four values over unit size 2 make two entries, so index 2 is refused.
  EXPECT_EQ(JFKGetLut16GrayLut(p, 2, 0, 0, gray), -1);
  uint8_t out[1] = {};
  // Dimension 4 with a grid of 2 numbers entries 8a + 4b + 2c + d, so (1, 0, 1, 1) is 8 + 2 + 1.
  // Its one ink byte is 7 x 11.
  EXPECT_EQ(JFKGetLutColor4dLut(p, 1, 0, 1, 1, 0, 0, out), 0);  // entry 11
  EXPECT_EQ(out[0], 77);
  EXPECT_EQ(JFKGetLutColorInkNum(p), 1);  // none is 255: the unit size

  qztest::ClutRecipe none;
  // The first code is 255, so the ink count stops at 0 even though three codes follow.
  none.inkCodes = {255, 1, 2, 3};
  lut.chunks = {qztest::Clut(none)};
  p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetLutColorInkNum(p), 0);
  EXPECT_EQ(JFKGetLutColor3dLut(p, 0, 0, 0, 0, 0, out), 0);  // no inks: nothing copied
  // With no inks, mode 2 has no ink 0 to keep and is refused.
  EXPECT_EQ(JFKGetLutColor3dLut(p, 0, 0, 0, 2, 0, out), -1);
}

TEST_F(JFKLutResTest, MalformedChunksAreRefusedWithTheirCodes) {
  struct Case {
    const char* what;
    LutResource lut;
    uint32_t code;
  };
  // Wraps chunks in the kit's default header, so each case differs from a good resource in one
  // place only.
  auto with = [](std::vector<qztest::LutChunk> chunks) {
    LutResource l;
    l.chunks = std::move(chunks);
    return l;
  };
  qztest::ClutRecipe dim2;
  dim2.dimension = 2;
  qztest::ClutRecipe uneven;
  // Axis grid counts 2, 2 and 3 differ, which gives 4455.
  uneven.axisGrid = {2, 2, 3};
  qztest::ClutRecipe axes;
  // The other axes' positions differ from the first axis's, which gives 4456.
  axes.otherAxisPos = {0, 254};
  qztest::ClutRecipe grid;
  // Code 4457 covers both a grid starting at 1 and a grid of one position, matching the
  // CheckGridPos cases in AcceptedVariants.
  grid.gridPos = {1, 255};
  qztest::ClutRecipe one;
  one.grid = 1;
  qztest::MlutRecipe mono;
  mono.gridPos = {0, 200};
  qztest::EgryRecipe maxIndex;
  // Code 4459 is shared by this bad maximum-value index and by a gryx chunk of dimension 2.
  maxIndex.maxIndex = 4;
  qztest::EgryRecipe grayGrid;
  grayGrid.gridPos = {0, 0};
  grayGrid.grid = 1;
  qztest::GryxRecipe gryxDim;
  gryxDim.dimension = 2;
  LutResource badSig = with({});
  badSig.signature = "QY";
  LutResource badVersion = with({});
  badVersion.version = "5101";
  Case cases[] = {
      {"signature", badSig, 4451},
      {"version", badVersion, 4452},
      {"gamma mismatch", with({qztest::Egry({}), qztest::Gama(101)}), 4453},
      {"colour dimension", with({qztest::Clut(dim2)}), 4454},
      {"unequal grid counts", with({qztest::Clut(uneven)}), 4455},
      {"unequal axis positions", with({qztest::Clut(axes)}), 4456},
      {"colour grid test", with({qztest::Clut(grid)}), 4457},
      {"one colour grid position", with({qztest::Clut(one)}), 4457},
      {"mono grid test", with({qztest::Mlut(mono)}), 4458},
      {"gray maximum-value index", with({qztest::Egry(maxIndex)}), 4459},
      {"gryx dimension", with({qztest::Gryx(gryxDim)}), 4459},
      {"gray grid test", with({qztest::Egry(grayGrid)}), 4460},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parse(c.lut.Bytes()), nullptr);
    EXPECT_EQ(err_, c.code);
  }
  // A refused parse must free what it allocated, so the memory in use is the same before and
  // after.
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  EXPECT_EQ(Parse(badVersion.Bytes()), nullptr);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before);  // the parser block is given back
}

TEST_F(JFKLutResTest, AcceptedVariants) {
  // Any bytes 2-15; a directory tag whose chunk carries another tag is
  // skipped; unknown tags are skipped; the later of two entries wins.
  LutResource lut = Full();
  // Filling bytes 2-15 with 0xEE changes nothing the parser checks.
  lut.head.fill(0xEE);
  lut.chunks[0].tag = "xlut";
  lut.chunks[0].dirTag = "clut";
  lut.chunks.push_back({"abcd", {1, 2, 3}, "", {}});
  // This second gama repeats 100, so it still matches the gray table.
  lut.chunks.push_back(qztest::Gama(100));
  lut.chunks.back().tag = "gama";
  lut.chunks.push_back(qztest::DblGamma("cdbg", 5, 6));
  JFKLutResParser* p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  // The directory says clut but the chunk says xlut, so no colour table is taken and the colour
  // getters return -1.
  EXPECT_EQ(JFKGetLutColorDimension(p), -1);
  EXPECT_EQ(JFKGetLutColorInkNum(p), -1);
  // The later cdbg (5, 6) replaces Full's (110, 120).
  EXPECT_EQ(JFKGetLutColorDblGamma0(p), 5);

  // Grid examples.
  const Blob pass = {0, 10, 10, 255};
  const Blob decreasing = {0, 20, 10, 255};
  Blob fromOne;
  for (int i = 1; i <= 255; ++i) fromOne.push_back(static_cast<uint8_t>(i));
  // These cases show the rules: positions may repeat but not decrease, the first must be 0, and
  // one or zero positions fail.
  EXPECT_TRUE(CheckGridPos(pass.data(), 4));
  EXPECT_FALSE(CheckGridPos(decreasing.data(), 4));
  EXPECT_FALSE(CheckGridPos(fromOne.data(), 255));
  EXPECT_FALSE(CheckGridPos(pass.data(), 1));
  EXPECT_FALSE(CheckGridPos(pass.data(), 0));
  EXPECT_TRUE(CheckGridPos(qztest::EvenGrid(2).data(), 2));
}

TEST_F(JFKLutResTest, MonochromePhotoTables) {
  LutResource lut;
  qztest::GryxRecipe g;
  g.inkCodes = {0, 4, 5};
  // Code 20 in inkd carries the total ink duty, read back as 900. The refusal test shows that an
  // inkd without code 20 is refused.
  lut.chunks = {qztest::Inkd({3, 20}, {50, 900}), qztest::Gryx(g), qztest::Ctcn({})};
  JFKLutResParser* p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(JFKGetLutGRYXTotalInkDuty(p), 900);
  EXPECT_EQ(JFKGetLutGRYXMaxValue(p), 65280);
  EXPECT_EQ(JFKGetLutGRYXCtcnNum(p), 4);
  EXPECT_EQ(JFKGetLutGRYXCtcnIncAndDecRate(p), 0);
  EXPECT_EQ(JFKGetLutGRYXOutputType(p), 0);
  uint32_t v[3] = {};
  EXPECT_EQ(JFKGetLutGRYXLut(p, 1, v), 0);
  EXPECT_EQ(v[2], 1002u);
  EXPECT_EQ(JFKGetLutGRYXLut(p, 2, v), -1);
  // Inks 4 and 5 present: types 4, 5, 3. Tone record of type t is
  // (t, -t, 10t, -10t), rate value v is 100t + v.
  uint32_t tone[3][6] = {};
  uint32_t rate[3][6] = {};
  ASSERT_EQ(JFKGetLutGRYXColorControlParam(p, tone, rate), 0);
  const auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  // The six tone outputs are 10t, t, -10t and -t, then the chunk's 75 and -75 swapped. Rate values
  // come out in the order 4, 2, 5, 3, 1, 0, so type 5's row is 504, 502, 505, 503, 501, 500.
  const uint32_t tone4[6] = {u(40), u(4), u(-40), u(-4), u(-75), u(75)};
  const uint32_t rate5[6] = {504, 502, 505, 503, 501, 500};
  const uint32_t tone3[6] = {u(30), u(3), u(-30), u(-3), u(-75), u(75)};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tone[0][i], tone4[i]) << i;
    EXPECT_EQ(rate[1][i], rate5[i]) << i;
    EXPECT_EQ(tone[2][i], tone3[i]) << i;
  }

  // Only one of inks 4 and 5.
  g.inkCodes = {0, 4, 1};
  lut.chunks[1] = qztest::Gryx(g);
  p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  // Having one of inks 4 and 5 without the other is refused.
  EXPECT_EQ(JFKGetLutGRYXColorControlParam(p, tone, rate), -1);

  // Neither: types 1, 2, 3.
  g.inkCodes = {0, 1, 2};
  lut.chunks[1] = qztest::Gryx(g);
  p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(JFKGetLutGRYXColorControlParam(p, tone, rate), 0);
  // Type 1 comes first, so its tone is 10 x 1. Type 2's rate value 4 becomes 200 + 4 = 204.
  EXPECT_EQ(tone[0][0], 10u);
  EXPECT_EQ(rate[1][0], 204u);
}

TEST_F(JFKLutResTest, MonochromePhotoRefusals) {
  struct Case {
    const char* what;
    qztest::LutChunk inkd;
    qztest::GryxRecipe gryx;
    qztest::CtcnRecipe ctcn;
  };
  qztest::GryxRecipe unit13;
  unit13.unitSize = 13;
  unit13.inkCodes = Blob(13, 0);
  qztest::GryxRecipe gamma0;
  gamma0.gamma = 0;
  qztest::GryxRecipe max4;
  max4.maxIndex = 4;
  qztest::CtcnRecipe tone76;
  tone76.tones = {{76, 0, 0, 0}};
  tone76.types = {1};
  qztest::CtcnRecipe perTone3;
  perTone3.valuesPerTone = 3;
  qztest::CtcnRecipe range;
  range.ranges[2] = {75, -74};
  qztest::CtcnRecipe type6;
  type6.types = {1, 6};
  qztest::CtcnRecipe rateMode;
  rateMode.incDecMode = 2;
  const qztest::LutChunk goodInkd = qztest::Inkd({20}, {800});
  Case cases[] = {
      {"inkd without the total", qztest::Inkd({1, 2}, {5, 6}), {}, {}},
      {"inkd without inks", qztest::Inkd({}, {}), {}, {}},
      {"gryx unit size 13", goodInkd, unit13, {}},
      {"gryx gamma 0", goodInkd, gamma0, {}},
      {"gryx maximum index 4", goodInkd, max4, {}},
      {"ctcn tone 76", goodInkd, {}, tone76},
      {"ctcn three values per tone", goodInkd, {}, perTone3},
      {"ctcn range", goodInkd, {}, range},
      {"ctcn type 6", goodInkd, {}, type6},
      {"ctcn rate value 2 with mode 2", goodInkd, {}, rateMode},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    LutResource lut;
    lut.chunks = {c.inkd, qztest::Gryx(c.gryx), qztest::Ctcn(c.ctcn)};
    EXPECT_EQ(Parse(lut.Bytes()), nullptr);
    // These refusals return null but record no error code, unlike the chunk checks in the other
    // refusal test.
    EXPECT_EQ(err_, 0u);
  }
  // Skipped entry types, and an inkd without gryx is not read at all.
  qztest::CtcnRecipe skipped;
  // Types 0, 7, 16, 20 and 21 are passed over without refusal, and type 3 is still read.
  skipped.types = {0, 7, 16, 20, 21, 3};
  LutResource lut;
  lut.chunks = {goodInkd, qztest::Gryx({}), qztest::Ctcn(skipped)};
  EXPECT_NE(Parse(lut.Bytes()), nullptr);
  lut.chunks = {qztest::Inkd({1}, {5})};
  JFKLutResParser* p = Parse(lut.Bytes());
  ASSERT_NE(p, nullptr);
  // Without a gryx chunk the inkd chunk is not read, so the duty getter returns -1.
  EXPECT_EQ(JFKGetLutGRYXTotalInkDuty(p), -1);
}

TEST_F(JFKLutResTest, EveryCutOfTheResourceIsRefusedWithoutReadingPastIt) {
  LutResource lut = Full();
  lut.chunks.push_back(qztest::Inkd({20}, {800}));
  lut.chunks.push_back(qztest::Gryx({}));
  lut.chunks.push_back(qztest::Ctcn({}));
  const Blob whole = lut.Bytes();
  ASSERT_NE(Parse(whole), nullptr);
  // Each prefix from 0 bytes to one short of the whole is refused. Parse passes the exact length,
  // so any read beyond n would leave the declared resource.
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_EQ(Parse(Blob(whole.begin(), whole.begin() + static_cast<long>(n))), nullptr) << n;
  }
  // A directory longer than the resource, and a chunk offset past its end.
  LutResource many = Full();
  // 0x20000000 entries of 8 bytes would total 2^32 bytes, far beyond the resource.
  many.chunkCount = 0x20000000;
  EXPECT_EQ(Parse(many.Bytes()), nullptr);
  LutResource far = Full();
  // The offset is 16 below 2^32, where adding a chunk's size wraps past 32 bits.
  far.chunks[1].offset = 0xFFFFFFF0;
  EXPECT_EQ(Parse(far.Bytes()), nullptr);
}

TEST_F(JFKLutResTest, UserColourTable) {
  const Blob blob = qztest::UserColorTable(3, 2, {1, 2, 3, 4, 5, 6});
  JFKUserLutParser u = JFKCreateUserLutParser(blob.data());
  EXPECT_EQ(u.inkNum, 3u);
  EXPECT_EQ(u.entryNum, 2);
  uint32_t out[3] = {};
  // Returns the count of values copied, which is the ink count; entry 1 is (4, 5, 6).
  EXPECT_EQ(JFKGetUserLutData(&u, 1, out), 3u);
  EXPECT_EQ(out[2], 6u);
  // Entry 2 of two, and a null parser, both copy nothing and return 0.
  EXPECT_EQ(JFKGetUserLutData(&u, 2, out), 0u);
  EXPECT_EQ(JFKGetUserLutData(nullptr, 0, out), 0u);

  struct Case {
    uint8_t inks;
    int16_t entries;
    uint32_t code;
  };
  // Ink counts 0 and 13 give an empty parser with no error record. Entry counts 0, 257 and -1
  // record 5451. The accepted top, 12 inks by 256 entries, is checked last.
  const Case refused[] = {{0, 1, 0}, {13, 1, 0}, {1, 0, 5451}, {1, 257, 5451}, {1, -1, 5451}};
  for (const Case& c : refused) {
    JFKSetErrorInfo(0);
    const Blob b = qztest::UserColorTable(c.inks, c.entries, Blob(300, 1));
    const JFKUserLutParser z = JFKCreateUserLutParser(b.data());
    EXPECT_EQ(z.inkNum, 0u);
    EXPECT_EQ(z.entries, nullptr);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.code);
  }
  const Blob max = qztest::UserColorTable(12, 256, Blob(12 * 256, 7));
  EXPECT_EQ(JFKCreateUserLutParser(max.data()).entryNum, 256);
}

}  // namespace
