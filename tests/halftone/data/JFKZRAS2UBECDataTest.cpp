// UBEC data: step lists, post-decode patterns and rank packing worked out
// by hand, sharing between colours, the limits of the build, and random
// matrices and rates against the reference model of the tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/data/JFKZRAS2UBECData.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKClrMgr.h"
#include "support/JfkMemory.h"
#include "support/UbecReference.h"

namespace {

using Rates = std::vector<std::vector<uint32_t>>;  // [tone][dot], small dot first

// One colour's input: the dither data's block info and the SML record.
struct Colour {
  uint32_t bw = 4, bh = 2, blocksH = 1, blocksV = 1;
  std::vector<uint32_t> thresh, rank;  // per block, per element
  Rates rates;
  uint32_t weight = 10;  // of every dot
};

// Thresholds in rank order, ranks reversed (pixel e has rank n - 1 - e).
Colour OneBlock(std::vector<uint32_t> thresholds, Rates rates) {
  Colour c;
  const auto n = static_cast<uint32_t>(thresholds.size());
  if (n == 16) c.bh = 4;
  c.thresh = std::move(thresholds);
  for (uint32_t e = 0; e < n; ++e) c.rank.push_back(n - 1 - e);
  c.rates = std::move(rates);
  return c;
}

// 256 tones of one or three dots by a function of the tone.
template <typename F>
Rates Tones(uint32_t dots, F f) {
  Rates r(256, std::vector<uint32_t>(dots));
  for (uint32_t t = 0; t < 256; ++t) r[t] = f(t);
  return r;
}

class JFKZRAS2UBECDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JFKSetErrorInfo(0);
    clr_ = JFKCreateClrMgr(1, 2, 0, mem_.get());  // halftone colours 1, 2, 3, 0 in output order
    ASSERT_NE(clr_, nullptr);
    ASSERT_EQ(JFKGetDbgDecTable(lut_.decTable, 100, 180), 0u);
    ASSERT_EQ(JFKGetDbgEncTable(lut_.encTable, 100, 180), 0u);
    slc_ = {&lut_, kJFKLutSlcType3D};
    smlMgr_.sml = sml_;
    dth_.areaNum = 1;
    dth_.data[0] = &area_;
  }
  void TearDown() override { JFKSetErrorInfo(0); }

  // Every halftone colour takes colour k's input (k mod the number given).
  void Use(const std::vector<Colour>& colours) {
    colours_ = colours;
    for (uint32_t k = 0; k < 4; ++k) {
      const Colour& c = colours_[k % colours_.size()];
      JFKDthUBECSingleInfo& info = infos_[k % colours_.size()];
      info = {c.bw, c.bh, c.blocksH, c.blocksV, 0, 0, const_cast<uint32_t*>(c.thresh.data()),
              const_cast<uint32_t*>(c.rank.data())};
      area_.ubec[k] = &info;
      std::vector<uint32_t>& flat = flat_[k];
      flat.clear();
      for (const auto& tone : c.rates) flat.insert(flat.end(), tone.begin(), tone.end());
      const auto dots = static_cast<uint32_t>(c.rates[0].size());
      sml_[k] = {static_cast<uint32_t>(c.rates.size()), dots, {}, flat.data()};
      for (uint32_t d = 0; d < dots; ++d) sml_[k].dotWeight[d] = c.weight * (d + 1);
    }
  }

  JFKZRAS2UBECDataMgr* Build(uint32_t step = 1) {
    return JFKCreateZRAS2UBECDataMgr(&slc_, &smlMgr_, &dth_, step, 0, 1, clr_, mem_.get());
  }

  // Colour k's tables against the reference model.
  void ExpectReference(const JFKZRAS2UBECDataMgr* mgr, uint32_t k) {
    const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, k);
    ASSERT_NE(d, nullptr);
    const Colour& c = colours_[k % colours_.size()];
    const uint32_t n = c.bw * c.bh;
    const qztest::UbecTables want =
        qztest::UbecReference(c.thresh, c.rank, n, d->tableW, c.rates, lut_.decTable, lut_.encTable);
    const uint64_t blocks = JFKGetZRAS2UBECBlockNum(d);
    EXPECT_EQ(std::vector<uint8_t>(d->preDec, d->preDec + blocks * d->tableW), want.pre);
    EXPECT_EQ(std::vector<uint16_t>(d->enc, d->enc + blocks * d->tableW), want.enc);
    EXPECT_EQ(std::vector<uint32_t>(d->postDec, d->postDec + d->postNum), want.post);
    EXPECT_EQ(std::vector<uint8_t>(d->order, d->order + blocks * 8), want.order);
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  JFKColorCvtLut lut_{};
  JFKZRAS2LutSlc slc_{};
  JFKSmlTable sml_[12]{};
  JFKZRAS2SmlDataMgr smlMgr_{};
  JFKZRAS2DthData area_{};
  JFKZRAS2DthDataMgr dth_{};
  JFKDthUBECSingleInfo infos_[4]{};
  std::vector<uint32_t> flat_[4];
  std::vector<Colour> colours_;
};

// Rates of a three-dot record as (small, medium, large) by tone row.
std::vector<uint32_t> Row3(uint32_t r) {
  if (r < 50) return {0, 0, 0};
  if (r < 75) return {250, 0, 0};    // 2 small dots (100, 200)
  if (r < 100) return {0, 150, 0};   // 1 medium: the total falls, no step
  if (r < 150) return {250, 150, 0};  // 1 medium (100), then 2 small (200, 300)
  return {200, 0, 250};               // 2 large (100, 200), 2 small (300, 400)
}

TEST_F(JFKZRAS2UBECDataTest, StepListsOfOneBlock) {
  const std::vector<uint32_t> spread = {100, 600, 1100, 1600, 2100, 2600, 3100, 3600};
  struct Case {
    const char* name;
    Colour colour;
    std::vector<uint8_t> pre;
    std::vector<uint16_t> enc;
  } cases[] = {
      // Every threshold above every rate: only the closing 255, code 0.
      {"none", OneBlock(std::vector<uint32_t>(8, 4095), Tones(3, [](uint32_t) {
                          return std::vector<uint32_t>{1000, 1000, 2080};
                        })),
       {255}, {0}},
      // One dot rising 16 a tone: threshold t is passed at tone t / 16; the
      // codes are the cube's first row, 1..8 small dots.
      {"one dot", OneBlock(spread, Tones(1, [](uint32_t t) { return std::vector<uint32_t>{t * 16}; })),
       {6, 37, 68, 100, 131, 162, 193, 225, 255}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      // Three dots: (0, 0, 2) at tone 49 (index 2), (0, 1, 2) at 99 (index
      // 9 + 2), (2, 0, 2) at 149 (45 + 36 + 2).
      {"three dots", OneBlock({100, 200, 300, 400, 4095, 4095, 4095, 4095}, Tones(3, Row3)),
       {49, 99, 149, 255}, {0, 2, 11, 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use({c.colour});
    JFKZRAS2UBECDataMgr* mgr = Build();
    ASSERT_NE(mgr, nullptr);
    const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tableW, 32u);
    EXPECT_EQ(d->postNum, 256u);
    std::vector<uint8_t> pre(c.pre);
    std::vector<uint16_t> enc(c.enc);
    pre.resize(32, 0);
    enc.resize(32, 0);
    EXPECT_EQ(std::vector<uint8_t>(d->preDec, d->preDec + 32), pre);
    EXPECT_EQ(std::vector<uint16_t>(d->enc, d->enc + 32), enc);
    EXPECT_EQ(JFKDeleteZRAS2UBECDataMgr(mgr, mem_.get()), 0u);
  }
}

TEST_F(JFKZRAS2UBECDataTest, PostDecodePatternsAndRankPacking) {
  const Rates none = Tones(1, [](uint32_t) { return std::vector<uint32_t>{0}; });
  std::vector<uint32_t> identity16;
  for (uint32_t e = 0; e < 16; ++e) identity16.push_back(e);
  Colour eight = OneBlock(std::vector<uint32_t>(8, 0), none);  // ranks 7..0
  Colour sixteen = OneBlock(std::vector<uint32_t>(16, 0), none);
  sixteen.rank = identity16;
  struct Case {
    Colour colour;
    uint32_t used, last, post;
    std::vector<uint8_t> order;
  } cases[] = {
      // 165 (a, b, c) with a + b + c <= 8; the last is 8 large dots.
      {eight, 165, 0xFFFF, 256, {0x77, 0x39, 0x05, 0, 0, 0, 0, 0}},
      // 969 for 16 pixels; ranks 0..15 at 4 bits each.
      {sixteen, 969, 0xFFFFFFFF, 1024, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    Use({c.colour});
    JFKZRAS2UBECDataMgr* mgr = Build();
    ASSERT_NE(mgr, nullptr);
    const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, 0);
    ASSERT_EQ(d->postNum, c.post);
    EXPECT_EQ(d->postDec[0], 0u);
    EXPECT_EQ(d->postDec[1], 0x1u);   // one small
    EXPECT_EQ(d->postDec[2], 0x5u);   // two small
    EXPECT_EQ(d->postDec[c.used - 1], c.last);
    for (uint32_t k = 1; k < c.used; ++k) EXPECT_NE(d->postDec[k], 0u) << k;
    for (uint32_t k = c.used; k < c.post; ++k) EXPECT_EQ(d->postDec[k], 0u) << k;
    EXPECT_EQ(std::vector<uint8_t>(d->order, d->order + 8), c.order);
  }
  // (a, b, c) = (0, 1, 0) follows the nine small-only counts: one medium.
  Use({eight});
  EXPECT_EQ(JFKGetZRAS2UBECDataMgrDblDecSingleInfo(Build(), 0, 0)->postDec[9], 0x2u);
}

TEST_F(JFKZRAS2UBECDataTest, ColoursWithTheSameInfoAndRatesShareTheirData) {
  const Rates ramp = Tones(3, [](uint32_t t) { return std::vector<uint32_t>{t * 5, t * 3, t * 7}; });
  Colour a = OneBlock({100, 900, 1700, 2500, 3300, 3400, 3500, 3600}, ramp);
  Colour b = a;
  b.weight = 11;  // the same rates, other dot weights: another SML record
  // Colours 0 and 2 take record a and info 0; colour 1 info 0 with record b;
  // colour 3 record b with info 1, an object of its own with the same blocks.
  Use({a, b});
  area_.ubec[1] = &infos_[0];
  JFKZRAS2UBECDataMgr* mgr = Build();
  ASSERT_NE(mgr, nullptr);
  const JFKZRAS2UBECData* data = JFKGetZRAS2UBECDataMgrUBECInfo(mgr, 0);
  EXPECT_EQ(data->color[2], data->color[0]);
  EXPECT_NE(data->color[1], data->color[0]);
  EXPECT_NE(data->color[3], data->color[1]);
  EXPECT_EQ(mgr->dataNum, 3);
  EXPECT_EQ(data->color[4], nullptr);
  for (uint32_t k = 0; k < 4; ++k) ExpectReference(mgr, k);
  EXPECT_EQ(JFKDeleteZRAS2UBECDataMgr(mgr, mem_.get()), 0u);
}

// 16 thresholds 100, 300, ..., 3100 and tones that walk every (large,
// medium) split of all 16 pixels in rising order: 153 steps, far more than
// twice the width, so the list is paired down more than once.
TEST_F(JFKZRAS2UBECDataTest, LongStepListsArePairedDownToTheWidth) {
  std::vector<uint32_t> t;
  for (uint32_t k = 0; k < 16; ++k) t.push_back(100 + 200 * k);
  auto limit = [&t](uint32_t count) { return count < 16 ? t[count] : 4080u; };
  std::vector<std::pair<uint32_t, uint32_t>> splits;
  for (uint32_t a = 0; a <= 16; ++a)
    for (uint32_t b = 0; a + b <= 16; ++b) splits.emplace_back(a, b);
  const Rates walk = Tones(3, [&](uint32_t tone) {
    const auto& [a, b] = splits[tone == 0 ? 0 : std::min<size_t>(tone - 1, splits.size() - 1)];
    const uint32_t large = a == 0 ? 0 : limit(a), medium = limit(a + b) - large;
    return std::vector<uint32_t>{4080 - large - medium, medium, large};
  });
  Colour c = OneBlock(t, walk);
  c.blocksH = 2;  // a second block with the thresholds in falling order
  for (uint32_t k = 0; k < 16; ++k) {
    c.thresh.push_back(t[15 - k]);
    c.rank.push_back(k);
  }
  Use({c});
  for (uint32_t step : {2u, 3u}) {
    SCOPED_TRACE(step);
    JFKZRAS2UBECDataMgr* mgr = Build(step);
    ASSERT_NE(mgr, nullptr);
    ExpectReference(mgr, 0);
    const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, 0);
    EXPECT_EQ(d->tableW, step == 2 ? 32u : 64u);
    EXPECT_EQ(d->preDec[d->tableW - 1], 255);  // the list fills its row and closes in it
  }
}

TEST_F(JFKZRAS2UBECDataTest, RandomMatricesAndRatesMatchTheModel) {
  std::mt19937 rng(44);
  auto pick = [&rng](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  const std::pair<uint32_t, uint32_t> shapes[] = {{4, 2}, {2, 4}, {4, 4}};
  int thinned = 0, short_lists = 0;  // blocks whose list was paired down, or ended early
  for (int round = 0; round < 24; ++round) {
    const auto [bw, bh] = shapes[round % 3];
    const uint32_t dots = round % 2 == 0 ? 3 : 1;
    const uint32_t step = 1 + static_cast<uint32_t>(round / 6) % 3;
    Colour c;
    c.bw = bw;
    c.bh = bh;
    c.blocksH = pick(1, 3);
    c.blocksV = pick(1, 3);
    const uint32_t n = bw * bh;
    for (uint32_t b = 0; b < c.blocksH * c.blocksV; ++b) {
      std::vector<uint32_t> ranks(n);
      for (uint32_t e = 0; e < n; ++e) ranks[e] = e;
      std::shuffle(ranks.begin(), ranks.end(), rng);
      for (uint32_t e = 0; e < n; ++e) {
        c.thresh.push_back(pick(0, 4095));
        c.rank.push_back(ranks[e]);
      }
      // Some blocks with their thresholds rising in rank order, as a matrix
      // made for UBEC has them.
      if (round % 4 < 2) std::sort(c.thresh.end() - n, c.thresh.end());
    }
    // Rising rates for most rounds; every few rounds rates that jump about.
    std::vector<uint32_t> level(dots, 0);
    c.rates = Tones(dots, [&](uint32_t) {
      std::vector<uint32_t> r(dots);
      uint32_t sum = 0;
      for (uint32_t d = 0; d < dots; ++d) {
        level[d] = round % 5 == 4 ? pick(0, 1360) : std::min<uint32_t>(1360, level[d] + pick(0, 12));
        r[d] = level[d];
        sum += r[d];
      }
      EXPECT_LE(sum, 4080u);
      return r;
    });
    SCOPED_TRACE(round);
    Use({c});
    JFKZRAS2UBECDataMgr* mgr = Build(step);
    ASSERT_NE(mgr, nullptr);
    ExpectReference(mgr, 0);
    const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, 0);
    for (uint64_t b = 0; b < JFKGetZRAS2UBECBlockNum(d); ++b) {
      const uint8_t* row = d->preDec + b * d->tableW;
      (row[d->tableW - 1] == 255 ? thinned : short_lists) += 1;
    }
    EXPECT_EQ(JFKDeleteZRAS2UBECDataMgr(mgr, mem_.get()), 0u);
  }
  EXPECT_GT(thinned, 0);
  EXPECT_GT(short_lists, 0);
}

TEST_F(JFKZRAS2UBECDataTest, RefusalsAndTheirCodes) {
  const Rates ramp = Tones(1, [](uint32_t t) { return std::vector<uint32_t>{t * 16}; });
  const std::vector<uint32_t> t = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t empty = JFKGetAllMemSize(mem_.get());

  // An SML record of 255 tones; one of two dots.
  Rates short255 = ramp;
  short255.pop_back();
  Use({OneBlock(t, short255)});
  EXPECT_EQ(Build(), nullptr);
  Use({OneBlock(t, Tones(2, [](uint32_t v) { return std::vector<uint32_t>{v, v}; }))});
  EXPECT_EQ(Build(), nullptr);
  // An unknown encode step or table type.
  Use({OneBlock(t, ramp)});
  EXPECT_EQ(Build(4), nullptr);
  EXPECT_EQ(JFKCreateZRAS2UBECDataMgr(&slc_, &smlMgr_, &dth_, 1, 0, 2, clr_, mem_.get()), nullptr);
  // A colour without block info; a block of 6 pixels; a rank past the block.
  area_.ubec[2] = nullptr;
  EXPECT_EQ(Build(), nullptr);
  area_.ubec[2] = &infos_[0];
  infos_[0].blockH = 3;
  infos_[0].blockW = 2;
  EXPECT_EQ(Build(), nullptr);
  infos_[0].blockW = 4;
  infos_[0].blockH = 2;
  colours_[0].rank[3] = 8;
  EXPECT_EQ(Build(), nullptr);
  colours_[0].rank[3] = 4;
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty);  // a failed build leaves nothing

  // No double-gamma tables: 7651.
  EXPECT_EQ(JFKCreateZRAS2UBECDataMgr(nullptr, &smlMgr_, &dth_, 1, 0, 1, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKUBECDataErrNoDbg);
  JFKSetErrorInfo(0);
  // Dither data of two areas: 7551.
  dth_.areaNum = 2;
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKUBECMgrErrAreas);
  dth_.areaNum = 1;

  JFKZRAS2UBECDataMgr* mgr = Build();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(JFKGetZRAS2UBECAreaNum(mgr), 1u);
  EXPECT_EQ(JFKGetZRAS2UBECAreaNum(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetZRAS2UBECDataMgrUBECInfo(nullptr, 0), nullptr);
  EXPECT_EQ(JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, 12), nullptr);
  EXPECT_EQ(JFKGetZRAS2UBECDataDblDecSingleInfo(nullptr, 0), nullptr);
  EXPECT_EQ(JFKDeleteZRAS2UBECDataMgr(nullptr, mem_.get()), kJFKUBECMgrErrNull);
  EXPECT_EQ(JFKDeleteZRAS2UBECData(nullptr, mem_.get()), kJFKUBECDataErrNull);
  EXPECT_EQ(JFKDeleteZRAS2UBECDataMgr(mgr, mem_.get()), 0u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty);
}

}  // namespace
