// Host-side halftoning data set built from a kit print mode: one and two
// intents, the duty-factor choice, dither areas, pattern-dither upper
// values, and reading every table after the read controller is gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "EngineModeFixture.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/data/JFKZRAS2UBECData.h"

namespace {

using qztest::MinimalSml;

class JFKZRAS2DataBuildTest : public qztest::EngineModeTest {
 protected:
  void SetUp() override {
    EngineModeTest::SetUp();
    needs_.needLut = 1;
    needs_.lutType = kJFKLutSlcType3D;
    needs_.lutGridNum = 64;
    needs_.lutGridInfoType = 1;
    needs_.colorCvtMode = 1;
    needs_.clearMode[0] = needs_.clearMode[1] = -1;
    needs_.needDth = 1;
    needs_.dthOrder = 1;
    needs_.dthThreshAddition = 0x2000;
    needs_.dthDataBytes = 2;
    needs_.dthUpdatePixel = 4;
    needs_.ubecBlockKind = 1;
    needs_.dthDataType = 1;
    needs_.smlGradNum = 256;
    for (int i = 0; i < 12; ++i) duty_[0][i] = duty_[1][i] = kJFKDutyFactorUnit;
    ht_ = qztest::DefaultHalftoneInfo(1);
    // The engine's default option record.
    opt_.ulGamma = 0xFFFFFFFF;
    opt_.ulMonoGamma = 220;
    for (int i = 0; i < 12; ++i) std::memcpy(opt_.aucDutyFactor + 4 * i, &kJFKDutyFactorUnit, 4);
    opt_.ulSecondDocType = 0xFFFFFFFF;
    opt_.ulLast = 0xFFFFFFFF;
  }
  // The set lives with the memory manager; only the controller is checked.
  void TearDown() override {
    if (ctrl_ != nullptr) {
      EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    }
    EXPECT_EQ(set_.outstanding, 0);
    JFKSetErrorInfo(0);
  }

  // The fixture's mode with the kit's full LUT and a 256-tone SML.
  void AddMode() {
    EngineModeTest::AddMode();
    set_.Add(1, qztest::MinimalLut()).Add(2, MinimalSml().Bytes());
  }
  // A second mode under DocType GIS with its own LUT 21, SML 22 and second SML 23.
  void AddGisMode(int16_t secondWeight10) {
    qztest::IndexMode gis = qztest::DefaultIndexMode();
    gis["DocType"] = "GIS";
    gis["CMM-ID"] = "21";
    gis["cSMB-ID"] = "22";
    gis["bSMB-ID"] = "23";
    index_.modes.push_back(gis);
    AddMode();
    set_.Add(21, qztest::MinimalLut()).Add(22, MinimalSml().Bytes()).Add(23, MinimalSml(secondWeight10).Bytes());
  }

  JFKZRAS2Data* Build(const JFKClrMgr* clr = nullptr) {
    const uint32_t* duty[2] = {duty_[0], duty_[1]};
    return JFKCreateZRAS2DataFromNeeds(ctrl_, &needs_, &ht_, &opt_, duty, &cb_,
                                       clr != nullptr ? clr : clr_, mem_.get(),
                                       kJFKDutyFactorMode);
  }
  void DeleteController() {
    ASSERT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    ctrl_ = nullptr;
  }

  JFKZRAS2DataNeeds needs_{};
  uint32_t duty_[2][12];
  _JFK_OPTION_INFO opt_{};
  _JFK_HALFTONE_INFO ht_{};
};

// Reads every threshold and offset of the intent's dither data and every
// rate of its SML tables: under the address sanitizer a table left in the
// resource cache would be caught here.
uint64_t Touch(const JFKZRAS2Data* set, uint32_t intent) {
  uint64_t sum = 0;
  const JFKZRAS2DthDataMgr* dth = JFKGetDthDataMgr(set, intent);
  for (int32_t a = 0; a < JFKGetZRAS2DthAreaNum(dth); ++a) {
    for (uint32_t k = 0; k < 4; ++k) {
      const JFKDthSingleInfo* info = JFKGetZRAS2DthDataMgrDthSingleInfo(dth, a, k);
      if (info == nullptr) continue;
      for (uint32_t e = 0; e < info->stride * info->height; ++e) sum += info->thresh16[e];
      const JFKDthOffSingleInfo* off = JFKGetZRAS2DthDataMgrDthOffSingleInfo(dth, a, k);
      sum += off->x + off->y;
    }
  }
  for (uint32_t s = 0; s < 2; ++s) {
    const JFKZRAS2SmlDataMgr* sml = JFKGetSmlDataMgr(set, intent, s);
    if (sml == nullptr) continue;
    const JFKSmlTable* data = JFKGetSDMOrgSmlTable(sml);
    for (uint32_t k = 0; k < 12; ++k)
      for (uint32_t r = 0; r < data[k].toneNum * data[k].dotNum; ++r) sum += data[k].rate[r];
    uint32_t rates[256 * 6] = {};
    EXPECT_EQ(JFKGetSDMSmlTable(sml, rates, 1), 0u);
    for (uint32_t r : rates) sum += r;
  }
  const JFKColorCvtLut* lut = JFKGetLut3DData(set, intent);
  sum += lut->grid[0] + lut->grid[64 * 64 * 64 - 1];
  return sum;
}

TEST_F(JFKZRAS2DataBuildTest, OneIntentFillsIntentZeroOnly) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  JFKZRAS2Data* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_NE(JFKGetLut3DData(set, 0), nullptr);
  EXPECT_NE(JFKGetSmlDataMgr(set, 0, 0), nullptr);
  EXPECT_EQ(JFKGetSmlDataMgr(set, 0, 1), nullptr);
  EXPECT_NE(JFKGetDthDataMgr(set, 0), nullptr);
  EXPECT_EQ(JFKGetUBECDataMgr(set, 0), nullptr);
  EXPECT_EQ(JFKGetLutUserData(set), nullptr);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 0), 0u);
  for (uint32_t s : {0u, 1u}) EXPECT_EQ(JFKGetSmlDataMgr(set, 1, s), nullptr);
  EXPECT_EQ(JFKGetLut3DData(set, 1), nullptr);
  EXPECT_EQ(JFKGetDthDataMgr(set, 1), nullptr);
  EXPECT_EQ(set->lutSlc[1], nullptr);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 1), 0u);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 2), 1u);
  EXPECT_EQ(JFKCheckCoordinationSml(nullptr, 0), 1u);

  const uint64_t before = Touch(set, 0);
  DeleteController();
  EXPECT_EQ(Touch(set, 0), before);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

TEST_F(JFKZRAS2DataBuildTest, TwoIntentsWithTheirOwnLutAndSml) {
  AddGisMode(/*secondWeight10=*/250);
  ASSERT_EQ(Read(2), 0u);
  JFKZRAS2Data* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_NE(JFKGetLut3DData(set, 1), nullptr);
  EXPECT_NE(JFKGetLut3DData(set, 1), JFKGetLut3DData(set, 0));
  EXPECT_NE(JFKGetSmlDataMgr(set, 1, 0), nullptr);
  EXPECT_NE(JFKGetSmlDataMgr(set, 1, 0), JFKGetSmlDataMgr(set, 0, 0));
  EXPECT_EQ(JFKGetSmlDataMgr(set, 0, 1), nullptr);
  EXPECT_NE(JFKGetSmlDataMgr(set, 1, 1), nullptr);
  EXPECT_NE(JFKGetDthDataMgr(set, 1), nullptr);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 0), 0u);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 1), 1u);  // weight 25 against 10

  const uint64_t before0 = Touch(set, 0), before1 = Touch(set, 1);
  DeleteController();
  EXPECT_EQ(Touch(set, 0), before0);
  EXPECT_EQ(Touch(set, 1), before1);
}

TEST_F(JFKZRAS2DataBuildTest, SecondSmlThatAgreesIsCoordinated) {
  AddGisMode(/*secondWeight10=*/100);
  ASSERT_EQ(Read(2), 0u);
  JFKZRAS2Data* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(JFKCheckCoordinationSml(set, 1), 0u);
}

// The colour's final ink-weight table at the top tone.
uint32_t TopWeight(const JFKZRAS2Data* set) {
  uint32_t rates[256 * 6] = {};
  EXPECT_EQ(JFKGetSDMSmlTable(JFKGetSmlDataMgr(set, 0, 0), rates, 1), 0u);
  return rates[255];
}

TEST_F(JFKZRAS2DataBuildTest, DutyFactorAboveSmlRangeNeedsAValidLutBlock) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  JFKZRAS2Data* plain = Build();
  ASSERT_NE(plain, nullptr);
  const uint32_t unscaled = TopWeight(plain);

  duty_[0][0] = 512;  // an SML factor of one half scales the first colour
  JFKZRAS2Data* half = Build();
  ASSERT_NE(half, nullptr);
  EXPECT_LT(TopWeight(half), unscaled);

  // 4097 is no SML factor: the LUT block takes over and the SML stays as read.
  duty_[0][0] = 4097;
  std::memcpy(opt_.aucDutyFactor, "DUTY_FACTOR_MODE", 16);
  const uint32_t factor = 1024;
  std::memcpy(opt_.aucDutyFactor + 16, &factor, 4);
  std::memset(opt_.aucDutyFactor + 20, 0xFF, 28);
  JFKZRAS2Data* lutDuty = Build();
  ASSERT_NE(lutDuty, nullptr);
  EXPECT_EQ(TopWeight(lutDuty), unscaled);

  const uint32_t tooBig = 8193;
  std::memcpy(opt_.aucDutyFactor + 16, &tooBig, 4);
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKZRAS2DataErrDutyFactor);
  JFKSetErrorInfo(0);
  opt_.aucDutyFactor[0] = 'X';
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKZRAS2DataErrDutyNotBlock);
}

TEST_F(JFKZRAS2DataBuildTest, PatternDitherLevelLandsAtTheLutOrder) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  // Halftone colour 0 is ink 1; give it level 255 (the top tone) and ink 0
  // (halftone colour 3) level 0.
  const int32_t k = JFKGetHalftoneColorOrder(clr_, 1);
  ASSERT_GE(k, 0);
  needs_.patternDitherLevel[0][k] = 255;
  JFKZRAS2Data* set = Build();
  ASSERT_NE(set, nullptr);
  const JFKColorCvtLut* lut = JFKGetLut3DData(set, 0);
  const int32_t order = JFKGetLutColorOrder(clr_, 1);
  ASSERT_GE(order, 0);
  EXPECT_EQ(lut->patternDitherUpper[order], 255u);
  for (int32_t o = 0; o < 4; ++o) {
    if (o != order) {
      EXPECT_EQ(lut->patternDitherUpper[o], 0u) << o;
    }
  }
}

TEST_F(JFKZRAS2DataBuildTest, UbecMatrixGivesUbecDataWhenAskedFor) {
  AddMode();
  set_.Add(3, qztest::UbecMatrix{}.Bytes());  // the switch id names the UBEC matrix itself
  ASSERT_EQ(Read(), 0u);
  needs_.dthDataType = 3;
  needs_.needUbec = 1;
  needs_.ubecEncodeStep = 1;
  needs_.ubecTableType = 1;
  JFKZRAS2Data* set = Build();
  ASSERT_NE(set, nullptr);
  const JFKZRAS2UBECDataMgr* ubec = JFKGetUBECDataMgr(set, 0);
  ASSERT_NE(ubec, nullptr);
  EXPECT_EQ(JFKGetZRAS2UBECAreaNum(ubec), 1u);
  // Every colour has the one matrix and the same rates: one shared data.
  EXPECT_EQ(ubec->dataNum, 1);
  const JFKZRAS2UBECColorData* d = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(ubec, 0, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d, JFKGetZRAS2UBECDataMgrDblDecSingleInfo(ubec, 0, 0));
  EXPECT_EQ(d->blockW * d->blockH, 8u);
  EXPECT_EQ(d->tableW, 32u);
  EXPECT_EQ(JFKGetUBECDataMgr(set, 1), nullptr);
  EXPECT_EQ(JFKDeleteZRAS2Data(set, mem_.get()), 0u);

  // The same mode without the LUT: UBEC reads the double-gamma tables only.
  needs_.needLut = 0;
  set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_NE(JFKGetUBECDataMgr(set, 0), nullptr);
  EXPECT_EQ(JFKDeleteZRAS2Data(set, mem_.get()), 0u);
  // A UBEC table type other than 1 fails the set.
  needs_.ubecTableType = 2;
  EXPECT_EQ(Build(), nullptr);
}

TEST_F(JFKZRAS2DataBuildTest, FailuresGiveNull) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  // A halftone colour that is not an output colour.
  JFKClrMgr odd = *clr_;
  odd.halftoneCode[3] = 9;
  EXPECT_EQ(Build(&odd), nullptr);
  // Without a LUT no upper value is stored, so the same colours build.
  needs_.needLut = 0;
  EXPECT_NE(Build(&odd), nullptr);
  needs_.needLut = 1;
  // An area without dither data (no such order kind).
  needs_.dthOrder = 3;
  EXPECT_EQ(Build(), nullptr);
  needs_.dthOrder = 1;
  // The kit's matrices are plain: no UBEC blocks for UBEC data.
  needs_.needUbec = 1;
  EXPECT_EQ(Build(), nullptr);
  needs_.needUbec = 0;
  // The requested tone count differs from the SML's.
  needs_.smlGradNum = 4;
  EXPECT_EQ(Build(), nullptr);
  needs_.smlGradNum = 256;
  EXPECT_EQ(JFKCreateZRAS2DataFromNeeds(nullptr, &needs_, &ht_, &opt_, nullptr, &cb_, clr_,
                                        mem_.get(), kJFKDutyFactorMode),
            nullptr);
  JFKSetErrorInfo(0);
}

TEST_F(JFKZRAS2DataBuildTest, AnAreaWithoutOffsetsFails) {
  AddMode();
  qztest::DitherOffset off;  // entries for dither orders 0 and 1 only
  off.entries.assign(2, {1, 2, 0, 1, 1, 1});
  set_.Add(4, off.Bytes());
  ASSERT_EQ(Read(), 0u);
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthOffErrEntry);
}

}  // namespace
