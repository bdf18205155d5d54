// SML data: the data-set checks, interpolation and inverse lookup on tone
// positions, the ink-weight correction (calibration, duty factor, banding),
// corrected tables, record operations, GRYX expansion and the
// pattern-dither upper value.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/data/JFKSmlCorrect.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"
#include "support/RefusalCases.h"

namespace {

using qztest::Blob;

constexpr uint32_t kNone = 0xFFFFFFFF;

// Rates of a rising 3-dot colour: small dots up to tone n/2, then medium
// and large take over; dot weights 1, 3, 7.
qztest::SmlColour Rising(uint8_t ink, uint16_t tones) {
  qztest::SmlColour c;
  c.inkCode = ink;
  c.weights10 = {10, 30, 70};
  c.rates.assign(3, std::vector<uint16_t>(tones, 0));
  for (uint32_t t = 0; t < tones; ++t) {
    const uint32_t v = t * 4080 / (tones - 1u);
    c.rates[0][t] = static_cast<uint16_t>(v / 2);
    c.rates[1][t] = static_cast<uint16_t>(v / 4);
    c.rates[2][t] = static_cast<uint16_t>(v / 8);
  }
  return c;
}

class JFKZRAS2SmlDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JFKSetErrorInfo(0);
    clr_ = JFKCreateClrMgr(1, 2, 0, mem_.get());  // codes 1, 2, 3, 0 with 3 dot sizes
    ASSERT_NE(clr_, nullptr);
    empty_ = JFKGetAllMemSize(mem_.get());
  }
  void TearDown() override { JFKSetErrorInfo(0); }

  static qztest::SmlResource Sml(uint16_t tones) {
    qztest::SmlResource s;
    s.toneCount = tones;
    s.colours = {Rising(1, tones), Rising(2, tones), Rising(3, tones), Rising(0, tones)};
    return s;
  }
  JFKSmlResParser* Parse(const qztest::SmlResource& s) {
    blobs_.push_back(s.Bytes());
    return JFKCreateSmlResParser(blobs_.back().data(), static_cast<uint32_t>(blobs_.back().size()), JfkFn_memcmp,
                                 mem_.get());
  }
  // Data set and correction from the resource; calib may be null.
  JFKSmlCorrectData* Correct(const qztest::SmlResource& s, const uint8_t* calib = nullptr) {
    JFKSmlResParser* p = Parse(s);
    EXPECT_NE(p, nullptr);
    set_ = JFKCreateZRAS2SmlData(p, 0, clr_, mem_.get());
    EXPECT_NE(set_, nullptr);
    JFKSmlCorrectSource src{};
    src.calib = calib;
    return JFKCreateZRAS2SmlCorrectData(set_, src, clr_, mem_.get());
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  uint32_t empty_ = 0;
  std::vector<Blob> blobs_;
  JFKSmlTable* set_ = nullptr;
};

TEST_F(JFKZRAS2SmlDataTest, DataSetChecks) {
  JFKSmlResParser* p = Parse(Sml(4));
  JFKSmlTable* set = JFKCreateZRAS2SmlData(p, 4, clr_, mem_.get());
  ASSERT_NE(set, nullptr);
  // Output order 3 is black (code 0); rates tone-major.
  EXPECT_EQ(set[3].toneNum, 4u);
  EXPECT_EQ(set[3].dotNum, 3u);
  EXPECT_EQ(set[3].dotWeight[2], 7u);
  EXPECT_EQ(set[3].rate[3 * 3 + 0], 2040u);
  EXPECT_EQ(set[3].rate[3 * 3 + 2], 510u);
  EXPECT_EQ(set[4].rate, nullptr);
  EXPECT_EQ(JFKDeleteZRAS2SmlData(set, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteZRAS2SmlData(nullptr, mem_.get()), kJFKSmlDataErrNull);

  const qztest::Refusal<qztest::SmlResource> cases[] = {
      {"no tones", [](qztest::SmlResource& s) { s = Sml(4); s.headerToneCount = 0; }, kJFKSmlDataErrNoTone},
      {"max value", [](qztest::SmlResource& s) { s = Sml(4); s.colours[1].maxValue = 4095; }, kJFKSmlDataErrMaxValue},
      {"two dots", [](qztest::SmlResource& s) {
         s = Sml(4);
         s.colours[2].weights10 = {10, 30};
         s.colours[2].rates.pop_back();
       }, kJFKSmlDataErrDotNum},
      {"weights fall", [](qztest::SmlResource& s) { s = Sml(4); s.colours[0].weights10 = {30, 0, 10}; s.colours[0].rates[1].assign(4, 0); },
       kJFKSmlDataErrWeightOrder},
      {"weight 0 with rates", [](qztest::SmlResource& s) { s = Sml(4); s.colours[0].weights10 = {0, 30, 70}; },
       kJFKSmlDataErrZeroWeight},
      {"sum 4081", [](qztest::SmlResource& s) { s = Sml(4); s.colours[3].rates[2][3] = 1021; }, kJFKSmlDataErrRateSum},
      {"double gamma", [](qztest::SmlResource& s) { s = Sml(4); s.colours[2].dblGamma255 = 90; }, kJFKSmlDataErrDblGamma},
  };
  qztest::ExpectRefusals<qztest::SmlResource>(cases, [this](const qztest::SmlResource& s) {
    JFKSetErrorInfo(0);
    JFKSmlTable* t = JFKCreateZRAS2SmlData(Parse(s), 0, clr_, mem_.get());
    return std::pair<bool, uint32_t>{t != nullptr, JFKGetErrorInfo(nullptr)};
  });
  // A requested tone count must match.
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKCreateZRAS2SmlData(p, 256, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKSmlDataErrToneNum);
  // A colour of the ink set missing from the resource.
  qztest::SmlResource three = Sml(4);
  three.colours.pop_back();
  EXPECT_EQ(JFKCreateZRAS2SmlData(Parse(three), 0, clr_, mem_.get()), nullptr);
}

TEST_F(JFKZRAS2SmlDataTest, InterpAndIndexOnPositions) {
  std::vector<uint32_t> t(16);
  for (uint32_t j = 0; j < 16; ++j) t[j] = 100 * j;
  const uint32_t s = 8;
  EXPECT_EQ(JFKSmlShift(256), 8u);
  EXPECT_EQ(JFKSmlShift(512), 7u);
  EXPECT_EQ(JFKSmlShift(16), 12u);
  EXPECT_EQ(JFKSmlShift(1), 16u);
  // Nodes, between, below, and past the end on the line of slope 100.
  EXPECT_EQ(JFKSmlInterp(t.data(), 16, 3 * 256, s), 300);
  EXPECT_EQ(JFKSmlInterp(t.data(), 16, 256 + 128, s), 150);
  EXPECT_EQ(JFKSmlInterp(t.data(), 16, -1, s), 0);
  EXPECT_EQ(JFKSmlInterp(t.data(), 16, 17 * 256 + 128, s), 1750);
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 300, 0, s), 3 * 256);
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 150, 0, s), 384);
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 150, 10, s), 384);  // downwards
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 0, 5, s), 0);
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 1750, 0, s), 15 * 256);   // above the table from below
  EXPECT_EQ(JFKSmlIndex(t.data(), 16, 1750, 15, s), 17 * 256 + 128);  // from the end: the line
  // Flat tables stay at their end.
  const std::vector<uint32_t> flat(8, 500);
  EXPECT_EQ(JFKSmlInterp(flat.data(), 8, 20 * 256, s), 500);
  EXPECT_EQ(JFKSmlIndex(flat.data(), 8, 600, 7, s), 7 * 256);
  EXPECT_EQ(JFKSmlIndex(flat.data(), 8, 500, 7, s), 0);  // the first of the run
  // Short tables (fewer than 8 entries) read T[0] below the start:
  // {0, 10, 30}: 8a = (30 x 32 + 30 x 6 + 30) / 12 = 97.
  const uint32_t shortT[3] = {0, 10, 30};
  EXPECT_EQ(JFKSmlInterp(shortT, 3, 3 * 256, s), 30 + 256 * 97 / 2048);
  // A flat run at the end takes its slope before the run: {0, 50, 100, 100,
  // 100}: k = 2, 8a = (100 x 38 + 100) / 12 = 325.
  const uint32_t run[5] = {0, 50, 100, 100, 100};
  EXPECT_EQ(JFKSmlInterp(run, 5, 5 * 256, s), 100 + 256 * 325 / 2048);
  EXPECT_EQ(JFKSmlIndex(run, 5, 100, 0, s), 2 * 256);

  // Index then Interp gives the value back (within one) on rising tables.
  std::vector<uint32_t> curve(256);
  for (uint32_t j = 0; j < 256; ++j) curve[j] = j * j / 16 + 3 * j;
  int64_t hint = 0;
  for (int64_t v = 0; v <= curve[255]; v += 7) {
    const int64_t x = JFKSmlIndex(curve.data(), 256, v, hint, s);
    hint = x >> s;
    EXPECT_NEAR(JFKSmlInterp(curve.data(), 256, x, s), v, 1) << v;
  }
}

TEST_F(JFKZRAS2SmlDataTest, DutyFactorBandingAndCorrectedTables) {
  JFKSmlCorrectData* c = Correct(Sml(256));
  ASSERT_NE(c, nullptr);
  // Table 0: weights 1, 3, 7 times the rates.
  const uint32_t w255 = 1 * 2040 + 3 * 1020 + 7 * 510;
  EXPECT_EQ(c->table[0][0][255], w255);
  std::vector<uint32_t> out(256 * 3);
  ASSERT_EQ(JFKGetSmlTable(c, 0, out.data()), 0u);
  for (uint32_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], set_[0].rate[i]) << i;

  uint32_t ones[12];
  std::fill(ones, ones + 12, 1024u);
  ASSERT_EQ(JFKControlInkWeightZRAS2SmlByRate(c, ones), 0u);
  for (uint32_t t = 0; t < 256; ++t) ASSERT_EQ(c->table[1][2][t], c->table[1][0][t]);
  EXPECT_EQ(c->finalSel[1], kJFKSmlTable2);
  ASSERT_EQ(JFKResetSmlCorrection(c), 0u);
  uint32_t twice[12];
  std::fill(twice, twice + 12, 2048u);
  twice[3] = 1536;
  ASSERT_EQ(JFKControlInkWeightZRAS2SmlByRate(c, twice), 0u);
  EXPECT_EQ(c->table[0][2][100], 2 * c->table[0][0][100]);
  EXPECT_EQ(c->table[3][2][100], c->table[3][0][100] * 3 / 2);
  // Doubled weights reach the top of table 0 at half the tones.
  ASSERT_EQ(JFKGetSmlTable(c, 0, out.data()), 0u);
  EXPECT_EQ(out[128 * 3], set_[0].rate[255 * 3]);
  uint32_t index[256];
  ASSERT_EQ(JFKGetSmlIndexTable(c, 0, index), 0u);
  EXPECT_EQ(index[64], 128u << 8);
  EXPECT_EQ(index[200], 255u << 8);  // past the end
  EXPECT_EQ(JFKCheckMDFParam(twice), 0u);
  twice[11] = 4097;
  EXPECT_EQ(JFKCheckMDFParam(twice), 1u);

  // Banding with the identity curve keeps the weights (within rounding).
  ASSERT_EQ(JFKResetSmlCorrection(c), 0u);
  uint32_t identity[256];
  for (uint32_t i = 0; i < 256; ++i) identity[i] = i << 8;
  ASSERT_EQ(JFKControlInkWeightZRAS2SmlByIndex(c, 2, identity), 0u);
  for (uint32_t t = 0; t < 256; ++t) ASSERT_NEAR(c->table[2][2][t], c->table[2][1][t], 1) << t;
  EXPECT_EQ(JFKDeleteZRAS2SmlCorrectData(c, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteZRAS2SmlCorrectData(nullptr, mem_.get()), kJFKSmlCrctErrNull);
}

TEST_F(JFKZRAS2SmlDataTest, CalibrationCurvesAt256And512Tones) {
  // Curve of cyan (code 1): stored i x 8 -> position i / 2; black has none.
  qztest::CalibTable cal;
  cal.curves[0].id = 1;
  cal.curves[0].values.resize(256);
  for (int i = 0; i < 256; ++i) cal.curves[0].values[static_cast<size_t>(i)] = static_cast<int16_t>(i * 8);
  const Blob blob = cal.Bytes();
  JFKSmlCorrectData* c = Correct(Sml(256), blob.data());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->table[0][1][200], c->table[0][0][100]);
  EXPECT_EQ(c->table[0][1][201], (c->table[0][0][100] + c->table[0][0][101] + 1) / 2);
  for (uint32_t t = 0; t < 256; ++t) ASSERT_EQ(c->table[3][1][t], c->table[3][0][t]);

  // 512 tones: entry i from the mean of curve values i / 2 and (i + 1) / 2;
  // the last repeats the one before.
  cal.curves[0].values.assign(256, 0);
  for (int i = 0; i < 256; ++i) cal.curves[0].values[static_cast<size_t>(i)] = static_cast<int16_t>(i * 16);
  cal.curves[0].values[0] = -1;  // read signed: a negative position gives 0
  const Blob blob512 = cal.Bytes();
  JFKSmlCorrectData* d = Correct(Sml(512), blob512.data());
  ASSERT_NE(d, nullptr);
  // Curve value i x 16 (x 16 when read) is position i x 256, so entry i
  // reads ((i / 2) + (i + 1) / 2) x 128 = tone i on s = 7 bits: identity.
  EXPECT_EQ(d->table[0][1][20], d->table[0][0][20]);
  EXPECT_EQ(d->table[0][1][21], d->table[0][0][21]);
  EXPECT_EQ(d->table[0][1][511], d->table[0][1][510]);
  EXPECT_EQ(d->table[0][1][0], 0u);
}

TEST_F(JFKZRAS2SmlDataTest, WeightsMustRiseBelowTheLimit) {
  qztest::SmlResource s = Sml(8);
  s.colours[1].rates[0][5] = 0;  // the weight falls at tone 5
  JFKSetErrorInfo(0);
  EXPECT_EQ(Correct(s), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKSmlCrctErrWeight);
  // Weights near the limit: dot weight 3276 (stored 32767) at rate 1280
  // gives 4193280, below 0x400000; rate 1281 gives 4196556.
  for (const uint16_t top : {uint16_t{1280}, uint16_t{1281}}) {
    qztest::SmlResource big = Sml(8);
    for (auto& c : big.colours) {
      c.weights10 = {10, 30, 32767};
      c.rates = {std::vector<uint16_t>(8, 0), std::vector<uint16_t>(8, 0), {}};
      for (uint32_t t = 0; t < 8; ++t) c.rates[2].push_back(static_cast<uint16_t>(t * top / 7));
    }
    JFKSetErrorInfo(0);
    JFKSmlCorrectData* c = Correct(big);
    EXPECT_EQ(c != nullptr, top == 1280);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), top == 1280 ? 0u : kJFKSmlCrctErrWeight);
  }
}

TEST_F(JFKZRAS2SmlDataTest, RecordOperations) {
  JFKSmlTable t{};
  uint32_t rates[2 * 5] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50};
  t = {2, 5, {1, 2, 3, 4, 5, 0}, rates};
  JFKSmlTable lower = t;
  uint32_t copy[10];
  std::copy(rates, rates + 10, copy);
  lower.rate = copy;
  ASSERT_EQ(JFKSplitZRAS2SmlDataEveryColor(&t, 0), 0u);
  EXPECT_EQ(t.dotNum, 3u);
  const uint32_t upperRates[10] = {4, 5, 0, 40, 50, 0, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rates[i], upperRates[i]) << i;
  EXPECT_EQ(t.dotWeight[0], 1u);
  EXPECT_EQ(t.dotWeight[3], 0u);
  ASSERT_EQ(JFKSplitZRAS2SmlDataEveryColor(&lower, 1), 0u);
  const uint32_t lowerRates[6] = {1, 2, 3, 10, 20, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(copy[i], lowerRates[i]) << i;
  EXPECT_EQ(lower.dotWeight[0], 4u);
  EXPECT_EQ(JFKSplitZRAS2SmlDataEveryColor(&lower, 2), 1u);
  // Cumulative from the largest dot down: S + M + L, M + L, L.
  ASSERT_EQ(JFKAddRateZRAS2SmlDataEveryColor(&lower), 0u);
  EXPECT_EQ(copy[0], 6u);
  EXPECT_EQ(copy[1], 5u);
  EXPECT_EQ(copy[2], 3u);
  EXPECT_EQ(JFKCheckSameZRAS2SmlDataEveryColor(&lower, &lower), 0u);
  EXPECT_EQ(JFKCheckSameZRAS2SmlDataEveryColor(&lower, &t), 1u);
  EXPECT_EQ(JFKCopyZRAS2SmlDotRate(&lower, &t), 1u);  // weights differ
  JFKSmlTable deep{};
  ASSERT_EQ(JFKCopyZRAS2SmlDataEveryColor(&lower, &deep, mem_.get()), 0u);
  EXPECT_NE(deep.rate, lower.rate);
  EXPECT_EQ(JFKCheckSameZRAS2SmlDataEveryColor(&lower, &deep), 0u);
  JFKFreeMem(mem_.get(), deep.rate);
}

TEST_F(JFKZRAS2SmlDataTest, ManagerGryxAndPatternDitherUpperValue) {
  JFKSmlCorrectData* c = Correct(Sml(256));
  ASSERT_NE(c, nullptr);
  JFKZRAS2SmlDataMgr mgr{set_, c, nullptr};
  // No correction: the level's own tone.
  EXPECT_EQ(JFKCalibPatternDitherUpperValue(&mgr, 0, 100, mem_.get()), 100u);
  uint32_t twice[12];
  std::fill(twice, twice + 12, 2048u);
  ASSERT_EQ(JFKExecMultyDutyFactor(&mgr, twice), 0u);
  EXPECT_EQ(JFKCalibPatternDitherUpperValue(&mgr, 0, 100, mem_.get()), 50u);
  EXPECT_EQ(JFKCalibPatternDitherUpperValue(&mgr, 0, 256, mem_.get()), kNone);
  EXPECT_EQ(JFKPrepareEveryLineCorrection(&mgr), 0u);
  std::vector<uint32_t> out(256 * 3);
  EXPECT_EQ(JFKGetSDMSmlTable(&mgr, out.data(), 0), 0u);  // black, order 3
  EXPECT_EQ(out[255 * 3 + 1], set_[3].rate[255 * 3 + 1]);
  EXPECT_EQ(JFKGetSDMSmlTable(&mgr, out.data(), 9), 1u);  // no such colour

  // GRYX 256 -> 512: even tones the rates, odd ones the mean (or tone t
  // when the mean's dots sum one below), 510 and 511 the last.
  JFKSmlTable gryx[12] = {};
  std::vector<uint32_t> room(512 * 3, 0);
  gryx[0] = {256, 3, {1, 3, 7, 0, 0, 0}, room.data()};
  std::copy(set_[0].rate, set_[0].rate + 256 * 3, room.data());
  mgr.gryx = gryx;
  ASSERT_EQ(JFKExpandZRAS2SmlMgrGRYXDotRate(&mgr, 0), 0u);
  EXPECT_EQ(gryx[0].toneNum, 512u);
  const uint32_t* r = set_[0].rate;
  for (uint32_t t = 0; t < 255; ++t) {
    uint32_t sumT = 0, sumMean = 0;
    for (uint32_t d = 0; d < 3; ++d) {
      sumT += r[t * 3 + d];
      sumMean += (r[t * 3 + d] + r[(t + 1) * 3 + d]) / 2;
    }
    for (uint32_t d = 0; d < 3; ++d) {
      ASSERT_EQ(room[2 * t * 3 + d], r[t * 3 + d]);
      ASSERT_EQ(room[(2 * t + 1) * 3 + d], sumMean + 1 == sumT ? r[t * 3 + d] : (r[t * 3 + d] + r[(t + 1) * 3 + d]) / 2);
    }
  }
  EXPECT_EQ(room[511 * 3 + 2], r[255 * 3 + 2]);
  EXPECT_EQ(room[510 * 3 + 0], r[255 * 3 + 0]);
  EXPECT_EQ(JFKExpandZRAS2SmlMgrGRYXDotRate(&mgr, 0), 0u);  // 512 stays
  gryx[0].toneNum = 300;
  EXPECT_EQ(JFKExpandZRAS2SmlMgrGRYXDotRate(&mgr, 0), 1u);

  // Merging a GRYX LUT (two LUT colours, this one second): entry t holds
  // tone t + 1/2, so each tone takes the rounded mean of t and t + 1; the
  // entry at the last tone takes its rates.
  gryx[0].toneNum = 256;
  std::vector<uint32_t> lutValues(256 * 2, 0);
  for (uint32_t t = 0; t < 256; ++t) lutValues[t * 2 + 1] = t << 8 | 128;
  const JFKZRAS2LutGRYXData lut = {lutValues.data(), 256};
  ASSERT_EQ(JFKMergeLutInSml(&mgr, &set_[0], &lut, 0, 2, 1), 0u);
  for (uint32_t t = 0; t < 255; ++t)
    for (uint32_t d = 0; d < 3; ++d)
      ASSERT_EQ(room[t * 3 + d], (r[t * 3 + d] + r[(t + 1) * 3 + d] + 1) / 2) << t;
  EXPECT_EQ(room[255 * 3 + 1], r[255 * 3 + 1]);
  EXPECT_EQ(JFKMergeLutInSml(&mgr, &set_[0], nullptr, 0, 2, 1), 1u);
  EXPECT_EQ(JFKMergeLutInSml(&mgr, &set_[0], &lut, 0, 2, 2), 1u);

  // A record takes the GRYX rates by exchange, and its dots from the set.
  JFKSmlTable rec = {7, 1, {9, 0, 0, 0, 0, 0}, nullptr};
  uint32_t* mine = room.data() + 3;
  rec.rate = mine;
  ASSERT_EQ(JFKResetZRAS2SmlMgrGRYXSml(&mgr, &rec, 0), 0u);
  EXPECT_EQ(rec.rate, room.data());
  EXPECT_EQ(gryx[0].rate, mine);
  ASSERT_EQ(JFKResetZRAS2SmlMgrDot(&mgr, &rec, 3), 0u);
  EXPECT_EQ(rec.dotNum, 3u);
  EXPECT_EQ(rec.dotWeight[2], 7u);
  EXPECT_EQ(rec.toneNum, 7u);
  EXPECT_EQ(JFKResetZRAS2SmlMgrGRYXSml(&mgr, &rec, 1), 1u);  // no GRYX record there
  // A copy of the set: counts and weights, zeroed rates of the same size.
  JFKSmlTable copy[12] = {};
  ASSERT_EQ(JFKCopySDMSmlData(&mgr, copy, mem_.get()), 0u);
  EXPECT_EQ(copy[2].toneNum, 256u);
  EXPECT_NE(copy[2].rate, set_[2].rate);
  EXPECT_EQ(copy[2].rate[255 * 3], 0u);
  EXPECT_EQ(copy[5].rate, nullptr);
  EXPECT_EQ(JFKCheckSDMCoordinationSml(&mgr, &mgr), 0u);
  JFKZRAS2SmlDataMgr other = mgr;
  other.sml = copy;
  copy[1].dotWeight[0] = 2;
  EXPECT_EQ(JFKCheckSDMCoordinationSml(&mgr, &other), 1u);
}

// Rate correction: ids averaged per (colour, dot) through the config's
// offset block, the rate line's factor clamped to 0x8000..0x17F00.
class JFKSmlRateCorrectionTest : public JFKZRAS2SmlDataTest {
 protected:
  JFKSmlRateCorrectionTest() {
    // Rows by dither order: black (order 0) 0-2, cyan 3-5, magenta 6-8,
    // yellow 9-11; every row reads id positions 0 and 1 (ids 100, 50 ->
    // x = 75) except cyan's dot 0, which reads position 2 (id 200).
    cfg.modes = {{1, 2, 255, 255, 0}};
    cfg.blocks = {{12, 2, {}}};
    for (int r = 0; r < 12; ++r) {
      cfg.blocks[0].values.push_back(r == 3 ? 2 : 0);
      cfg.blocks[0].values.push_back(r == 3 ? 255 : 1);
    }
    rate.records.clear();
    for (uint16_t code : {1, 2, 3, 0}) rate.records.push_back({code, {{0, 128, 255, 128}, {0, 128, 255, 128}, {0, 128, 255, 128}}});
    rate.records[0].points[0] = {0, 0, 255, 128};   // cyan dot 0 at x = 200: y = 100
    rate.records[3].points[2] = {0, 300, 255, 300};  // black's large dot: above the clamp
    ids = qztest::CorrectionIds(' ', {100, 50, 200});
  }
  JFKSmlCorrectData* Build() {
    cfgBytes_ = cfg.Bytes();
    rateBytes_ = rate.Bytes();
    cfgParser_ = JFKCreateCfgResParser(cfgBytes_.data(), static_cast<uint32_t>(cfgBytes_.size()), JfkFn_memcmp, mem_.get());
    rateParser_ = JFKCreateRateResParser(rateBytes_.data(), static_cast<uint32_t>(rateBytes_.size()), JfkFn_memcmp,
                                         mem_.get());
    EXPECT_NE(cfgParser_, nullptr);
    EXPECT_NE(rateParser_, nullptr);
    JFKSmlResParser* p = Parse(Sml(256));
    set_ = JFKCreateZRAS2SmlData(p, 0, clr_, mem_.get());
    const JFKSmlCorrectSource src = {nullptr, cfgParser_, rateParser_, ids.data(), 1, 2, "0", "M1", JfkFn_memcmp};
    JFKSetErrorInfo(0);
    return JFKCreateZRAS2SmlCorrectData(set_, src, clr_, mem_.get());
  }
  // Weight of tone t with per-dot factors (in 1/65536).
  uint32_t Expected(uint32_t o, uint32_t t, const uint32_t f[3]) const {
    int64_t sum = 0;
    for (uint32_t d = 0; d < 3; ++d) sum += int64_t{f[d] >> 8} * set_[o].dotWeight[d] * set_[o].rate[t * 3 + d];
    return static_cast<uint32_t>((sum + 128) >> 8);
  }

  qztest::CfgResource cfg;
  qztest::RateResource rate;
  Blob ids, cfgBytes_, rateBytes_;
  JFKCfgResParser* cfgParser_ = nullptr;
  JFKRateResParser* rateParser_ = nullptr;
};

TEST_F(JFKSmlRateCorrectionTest, FactorsFromAveragedIdsClamped) {
  JFKSmlCorrectData* c = Build();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  // Cyan dot 0: 32768 + 256 x (0 x 55 + 128 x 200) / 255 = 32768 + 25700.
  const uint32_t cyan[3] = {32768 + 25700, 0x10000, 0x10000};
  const uint32_t black[3] = {0x10000, 0x10000, 0x17F00};
  for (uint32_t t : {0u, 100u, 255u}) {
    EXPECT_EQ(c->table[0][1][t], Expected(0, t, cyan)) << t;
    EXPECT_EQ(c->table[3][1][t], Expected(3, t, black)) << t;
    EXPECT_EQ(c->table[1][1][t], c->table[1][0][t]) << t;
  }
}

TEST_F(JFKSmlRateCorrectionTest, RefusalsAndSkips) {
  // All ids zero: no correction.
  ids = qztest::CorrectionIds(' ', {0, 0, 0});
  JFKSmlCorrectData* c = Build();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->table[0][1][200], c->table[0][0][200]);
  // A position past the ids: 6851.
  ids = qztest::CorrectionIds(' ', {100, 50});
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKSmlCrctErrUnknownId);
  // More than 254 ids with 1-byte positions: 6857.
  ids = qztest::CorrectionIds('0', Blob(255, 1));
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKSmlCrctErrIdCount);
  // No correction ids at all.
  ids = Blob{'X', 2, 0, 0};
  EXPECT_EQ(Build(), nullptr);
  ids = qztest::CorrectionIds(' ', {100, 50, 200});
  // A colour without id positions.
  cfg.blocks[0].rows = 11;
  cfg.blocks[0].values.resize(22);
  EXPECT_EQ(Build(), nullptr);
}

TEST_F(JFKSmlRateCorrectionTest, RateLineFailuresFallBackToTheUnitFactor) {
  rate.records[1].points[1] = {7, 10, 7, 20};  // magenta dot 1: x1 = x0
  JFKSmlCorrectData* c = Build();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRateErrFlat);
  EXPECT_EQ(c->table[1][1][200], c->table[1][0][200]);
  // Two points per record: the large dot is past them (4654).
  for (auto& r : rate.records) r.points.resize(2);
  c = Build();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRateErrDot);
}

}  // namespace
