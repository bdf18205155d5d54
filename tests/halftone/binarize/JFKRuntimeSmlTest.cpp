// The runtime SML tables: binding, the rebuild for a set and rate (rate
// scaling, cumulative values, the split by plane), the (set, rate) cache,
// the resource records and the BRS state that stays off.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/binarize/JFKRuntimeSml.h"
#include "halftone/binarize/SmlFixture.h"
#include "support/JfkMemory.h"

namespace {

// Dot 0 has rate 1 at tone 1 only; dot 2 has 16 t from tone 2 (4080 at 255).
uint16_t Ramp(uint32_t d, uint32_t t) {
  if (d == 0) return t == 1 ? 1 : 0;
  return d == 2 && t >= 2 ? static_cast<uint16_t>(16 * t) : 0;
}

class RuntimeSmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clr_ = JFKCreateClrMgr(1, 2, 0, mem_.get());  // inks 1, 2, 3, 0 with 3 dot sizes
    ASSERT_NE(clr_, nullptr);
    std::vector<qztest::SmlColour> colours;
    for (uint8_t ink : {1, 2, 3, 0}) colours.push_back(smltest::Colour(ink, {10, 30, 70}, Ramp));
    mgr_ = std::make_unique<smltest::Manager>(colours, clr_, mem_.get());
    ASSERT_NE(mgr_->get(), nullptr);
    // The manager hands out the resource's rates.
    std::vector<uint32_t> v(256 * 3);
    ASSERT_EQ(JFKGetSDMSmlTable(mgr_->get(), v.data(), 1), 0u);
    ASSERT_EQ(v[1 * 3 + 0], 1u);
    ASSERT_EQ(v[255 * 3 + 2], 4080u);
    rs_ = JFKCreateRuntimeSml(nullptr, mem_.get());
    ASSERT_NE(rs_, nullptr);
    for (int32_t intent : {0, 1}) {
      for (uint32_t set : {0u, 1u}) ASSERT_EQ(JFKSetSmlData(rs_, mgr_->get(), intent, set, 1, clr_, mem_.get()), 0u);
    }
  }
  JFKSmlTable* Get(uint32_t set, uint32_t rate, uint32_t code = 1) {
    if (JFKPrepareEveryLineSml(rs_, 0, static_cast<int32_t>(set)) != 0) return nullptr;
    return JFKGetRnrzSmlTable(rs_, code, 0, set, rate, 1, nullptr, clr_);
  }
  static std::vector<uint32_t> Tone(const JFKSmlTable* t, uint32_t tone) {
    return {t->rate + tone * t->dotNum, t->rate + (tone + 1) * t->dotNum};
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  std::unique_ptr<smltest::Manager> mgr_;
  JFKRuntimeSml* rs_ = nullptr;
};

TEST_F(RuntimeSmlTest, RateScalesThenValuesBecomeCumulative) {
  struct Case {
    uint32_t rate;
    std::vector<uint32_t> tone1, tone2, tone255;
  };
  const Case cases[] = {
      {255, {1, 0, 0}, {32, 32, 32}, {4080, 4080, 4080}},
      {128, {0, 0, 0}, {16, 16, 16}, {2048, 2048, 2048}},  // floor(v x 128 / 255)
      {0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const JFKSmlTable* t = Get(0, c.rate);
    ASSERT_NE(t, nullptr) << c.rate;
    EXPECT_EQ(t->toneNum, 256u);
    EXPECT_EQ(t->dotNum, 3u);
    EXPECT_EQ(Tone(t, 1), c.tone1) << c.rate;
    EXPECT_EQ(Tone(t, 2), c.tone2) << c.rate;
    EXPECT_EQ(Tone(t, 255), c.tone255) << c.rate;
  }
}

TEST_F(RuntimeSmlTest, CacheServesTheSameSetAndRate) {
  JFKSmlTable* t = Get(0, 255);
  ASSERT_NE(t, nullptr);
  t->rate[100 * 3] = 7;  // marks the record: a rebuild overwrites it
  EXPECT_EQ(Get(0, 255), t);
  EXPECT_EQ(t->rate[100 * 3], 7u);
  EXPECT_EQ(Get(1, 255), t);  // set 0 -> 1 rebuilds
  EXPECT_EQ(t->rate[100 * 3], 1600u);
  t->rate[100 * 3] = 7;
  EXPECT_EQ(Get(0, 255), t);  // and back
  EXPECT_EQ(t->rate[100 * 3], 1600u);
  t->rate[100 * 3] = 7;
  EXPECT_EQ(Get(0, 254), t);  // another rate
  EXPECT_EQ(t->rate[100 * 3], 1600u * 254 / 255);
  // Each colour has its own record and cache entry.
  EXPECT_NE(Get(0, 255, 2), t);
}

// A rebuilt record never holds a value above full scale: the kernels assume
// 4080. Here the manager's rates of the last tone are raised past it.
TEST_F(RuntimeSmlTest, ValuesAboveFullScaleAreCapped) {
  const int32_t o = JFKGetOutputColorOrder(clr_, 1);
  JFKSmlTable& source = mgr_->get()->correct->sml[o];
  source.rate[255 * 3 + 0] = 100;
  source.rate[255 * 3 + 2] = 5000;
  const JFKSmlTable* t = Get(0, 255);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Tone(t, 255), (std::vector<uint32_t>{4080, 4080, 4080}));
  EXPECT_EQ(Tone(t, 2), (std::vector<uint32_t>{32, 32, 32}));  // in range: unchanged
}

TEST_F(RuntimeSmlTest, BindingAndLookupRefusals) {
  EXPECT_EQ(JFKSetSmlData(rs_, mgr_->get(), 0, 2, 1, clr_, mem_.get()), 1u);
  EXPECT_EQ(JFKSetSmlData(nullptr, mgr_->get(), 0, 0, 1, clr_, mem_.get()), 1u);
  JFKClrMgr empty{};
  EXPECT_EQ(JFKSetSmlData(rs_, mgr_->get(), 0, 0, 1, &empty, mem_.get()), 1u);
  EXPECT_EQ(JFKSetSmlData(rs_, mgr_->get(), 0, 0, 1, clr_, mem_.get()), 0u);
  EXPECT_EQ(JFKGetRnrzSmlTable(rs_, 1, 0, 2, 255, 1, nullptr, clr_), nullptr);
  EXPECT_EQ(JFKGetRnrzSmlTable(rs_, 9, 0, 0, 255, 1, nullptr, clr_), nullptr);  // not listed
  EXPECT_EQ(JFKGetRnrzSmlTable(nullptr, 1, 0, 0, 255, 1, nullptr, clr_), nullptr);
  // Mode 4 needs the GRYX LUT: a failed rebuild is null, and is tried again.
  EXPECT_EQ(JFKGetRnrzSmlTable(rs_, 1, 0, 0, 255, 4, nullptr, clr_), nullptr);
  EXPECT_EQ(JFKPrepareEveryLineSml(rs_, 0, 2), 1u);
  EXPECT_EQ(JFKPrepareEveryLineSml(nullptr, 0, 0), 1u);
  // Resource records by output index.
  const int32_t o = JFKGetOutputColorOrder(clr_, 3);
  EXPECT_EQ(JFKGetRnrzOrgSmlTable(rs_, 3, 0, 1, clr_), JFKGetSDMOrgSmlTable(mgr_->get()) + o);
  EXPECT_EQ(JFKGetRnrzOrgSmlTable(rs_, 9, 0, 0, clr_), nullptr);
  EXPECT_EQ(JFKGetRnrzOrgSmlTable(rs_, 3, 2, 0, clr_), nullptr);
}

TEST_F(RuntimeSmlTest, BrsStaysOff) {
  const uint64_t on[2] = {1, 0}, off[2] = {0, 9};
  EXPECT_EQ(JFKCreateRuntimeSml(reinterpret_cast<const _JFK_BRS_FUNC*>(on), mem_.get()), nullptr);
  EXPECT_NE(JFKCreateRuntimeSml(reinterpret_cast<const _JFK_BRS_FUNC*>(off), mem_.get()), nullptr);
  EXPECT_EQ(JFKSetBrsRuntimeSml(rs_, reinterpret_cast<const _JFK_BRS_FUNC*>(on)), 1u);
  EXPECT_EQ(JFKSetBrsRuntimeSml(nullptr, nullptr), 1u);
  EXPECT_EQ(JFKBrsGetCorrection(rs_, 0, nullptr), 0u);
  EXPECT_EQ(JFKBrsGetCorrection(nullptr, 0, nullptr), 1u);
  EXPECT_EQ(JFKCorrectBrs(rs_, 1, 0, 0, 0), 0u);
}

// One ink of six dot sizes split over two planes: the code with the upper
// bit keeps sizes 0-2, the other sizes 3-5; neither is made cumulative.
TEST(RuntimeSmlSplit, UpperPlaneBitSelectsTheSizes) {
  qztest::JfkMemory mem;
  static const int32_t outputRow[] = {1, 5};
  JFKClrMgr clr{};
  clr.pOutputRow = outputRow;
  clr.pLutRow = outputRow;
  clr.dotNum[0] = 6;
  clr.realOutputNum = 1;
  clr.halftoneNum = 2;
  for (int i = 0; i < 12; ++i) {
    clr.dthOffOrder[i] = i == 0 ? 0 : -1;
    clr.realOutputCode[i] = i == 0 ? 5 : -1;
    clr.halftoneCode[i] = 0xFFFFFFFF;
  }
  clr.halftoneCode[0] = 5;
  clr.halftoneCode[1] = 0x105;
  smltest::Manager mgr({smltest::Colour(5, {10, 20, 30, 40, 50, 60},
                                        [](uint32_t d, uint32_t t) { return static_cast<uint16_t>(t ? (d + 1) * 100 : 0); })},
                       &clr, mem.get());
  ASSERT_NE(mgr.get(), nullptr);
  JFKRuntimeSml* rs = JFKCreateRuntimeSml(nullptr, mem.get());
  ASSERT_NE(rs, nullptr);
  ASSERT_EQ(JFKSetSmlData(rs, mgr.get(), 0, 0, 1, &clr, mem.get()), 0u);
  for (auto [code, want] : {std::pair{0x105u, std::vector<uint32_t>{100, 200, 300}},
                            std::pair{5u, std::vector<uint32_t>{400, 500, 600}}}) {
    const JFKSmlTable* t = JFKGetRnrzSmlTable(rs, code, 0, 0, 255, 1, nullptr, &clr);
    ASSERT_NE(t, nullptr) << code;
    EXPECT_EQ(t->dotNum, 3u);
    EXPECT_EQ(std::vector<uint32_t>(t->rate + 3 * 200, t->rate + 3 * 201), want) << code;
  }
}

}  // namespace
