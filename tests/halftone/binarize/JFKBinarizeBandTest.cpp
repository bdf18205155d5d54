// The band driver: a type-3 band from the ink planes of the intermediate
// data through the controller into the output rows, the dot counter and its
// read-out, the any-dot flag, and the refusals that leave everything as it
// was.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKCountDot.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/binarize/DitherFixture.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKHybridED.h"
#include "halftone/binarize/SmlFixture.h"
#include "support/JfkMemory.h"

namespace {

constexpr uint32_t kWidth = 16;  // pixels: 4 bytes of 2-bit codes
constexpr uint8_t kUntouched = 0xA5;

// Tones 0, 85, 170, 255 have the cumulative values {0,0,0}, {2100,0,0},
// {2100,2100,0}, {2100,2100,2100}: against a threshold of 2000 everywhere
// they give codes 0, 1, 2, 3. Between them the dot-weighted total rises, so
// the manager hands the rates out unchanged.
constexpr uint8_t kToneOfCode[4] = {0, 85, 170, 255};
uint16_t Stepped(uint32_t d, uint32_t t) {
  const auto k = [](uint32_t u) { return static_cast<uint16_t>(u * 2100 / 85); };
  if (t <= 85) return d == 0 ? k(t) : 0;
  if (t <= 170) return d == 0 ? static_cast<uint16_t>(2100 - k(t - 85)) : d == 1 ? k(t - 85) : 0;
  return d == 0 ? 0 : d == 1 ? static_cast<uint16_t>(2100 - k(t - 170)) : k(t - 170);
}

class BinarizeBandTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(1, 1); }

  // Controller, data and intermediate data of an ink set (3 dot sizes, two
  // bits per pixel, halftone type 3) and colour-convert mode.
  void Build(uint32_t inkSet, uint32_t cnvMode, uint32_t elementSize = 1, uint32_t htType = 3) {
    clr_ = JFKCreateClrMgr(inkSet, 2, 0, mem_.get());
    ASSERT_NE(clr_, nullptr);
    colours_ = JFKGetHalftoneColorNum(clr_);
    std::vector<qztest::SmlColour> colours;
    for (uint32_t o = 0; o < JFKGetOutputColorNum(clr_); ++o) {
      colours.push_back(smltest::Colour(static_cast<uint8_t>(JFKGetOutputColorCode(clr_, o)), {10, 30, 70}, Stepped));
    }
    sml_ = std::make_unique<smltest::Manager>(colours, clr_, mem_.get());
    ASSERT_NE(sml_->get(), nullptr);
    std::vector<uint32_t> v(256 * 3);
    ASSERT_EQ(JFKGetSDMSmlTable(sml_->get(), v.data(), 1), 0u);
    ASSERT_EQ(std::vector<uint32_t>(v.begin() + 170 * 3, v.begin() + 171 * 3), (std::vector<uint32_t>{0, 2100, 0}));

    info_.width = matrix_.width;
    info_.height = matrix_.height;
    info_.thresh16 = matrix_.stored.data();
    info_.stride = matrix_.stride;
    for (auto& i : area_.info) i = &info_;
    dth_.areaNum = 1;
    dth_.dataNum = 1;
    dth_.data[0] = &area_;
    dth_.off[0] = off_;
    data_.smlDataMgr[0] = sml_->get();
    data_.dthDataMgr[0] = &dth_;

    ht_ = {};
    ht_.ulInkSetId = inkSet;
    ht_.ulHalftoneType = htType;
    ht_.ulOutputDotCode = 2;
    ht_.ulHRes = ht_.ulVRes = 720;
    const int printMode = 0;
    ctrl_ = JFKCreateBinarizeController(&ht_, &printMode, cnvMode, kWidth, elementSize, clr_, mem_.get());
    ASSERT_NE(ctrl_, nullptr);
    ASSERT_EQ(JFKSetBinarizeData(ctrl_, &data_, clr_, mem_.get()), 0u);
    ASSERT_EQ(JFKSetHtSwitchPos(ctrl_, nullptr, 0, mem_.get()), 0u);
    rand_ = JFKCreateRandNum(mem_.get());
    planes_ = JFKGetLutColorNum(clr_);
    interm_ = JFKCreateIntermediateData(static_cast<int32_t>(planes_), kWidth, elementSize, 0, nullptr, -1,
                                        mem_.get());
    ASSERT_NE(interm_, nullptr);
    if (htType != 3) {
      ASSERT_EQ(JFKSetHybridEDBinarize(ctrl_, &ht_, cnvMode, elementSize, clr_, interm_, rand_, mem_.get()), 0u);
    }
    ASSERT_EQ(JFKResetBnrzErrorBuffer(ctrl_, rand_), 0u);
    ASSERT_EQ(JFKSetWritingArea(interm_, 0, kWidth), 0u);
    rows_.assign(2 * colours_, std::vector<uint8_t>(kWidth / 4 + 1, kUntouched));
    rowPtr_.clear();
    for (auto& r : rows_) rowPtr_.push_back(r.data());
  }

  // Every pixel of plane p on line l gets the tone of the given code.
  void Fill(uint32_t p, uint32_t l, uint32_t code) {
    if (uint16_t* wide = JFKGetInkQuantityBuf16(interm_, static_cast<int32_t>(p), l); wide != nullptr) {
      std::fill(wide, wide + kWidth, kToneOfCode[code]);
      return;
    }
    uint8_t* ink = JFKGetInkQuantityBuf(interm_, static_cast<int32_t>(p), l);
    ASSERT_NE(ink, nullptr);
    std::fill(ink, ink + kWidth, kToneOfCode[code]);
  }
  uint32_t Plane(uint32_t i) const {
    return static_cast<uint32_t>(JFKGetLutColorOrder(clr_, static_cast<uint32_t>(JFKGetHalftoneColorCode(clr_, i))));
  }
  std::vector<uint8_t> Row(uint32_t code) const {
    std::vector<uint8_t> r(kWidth / 4, static_cast<uint8_t>(code * 0x55));
    r.push_back(kUntouched);
    return r;
  }
  std::vector<uint64_t> ReadOut() {
    std::vector<uint64_t> out(36, 99);
    const uint32_t n = JFKGetBnrzCtrlDotCounter(ctrl_, out.data());
    out.resize(n);
    return out;
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  std::unique_ptr<smltest::Manager> sml_;
  dithertest::Matrix matrix_{4, 1, 0, 0, {2000, 2000, 2000, 2000}};
  JFKDthSingleInfo info_{};
  JFKZRAS2DthData area_{};
  JFKDthOffSingleInfo off_[12] = {};
  JFKZRAS2DthDataMgr dth_{};
  JFKZRAS2Data data_{};
  _JFK_HALFTONE_INFO ht_{};
  JFKBnrzCtrl* ctrl_ = nullptr;
  JFKRandNum* rand_ = nullptr;
  JFKIntermediateData* interm_ = nullptr;
  uint32_t colours_ = 0, planes_ = 0;
  std::vector<std::vector<uint8_t>> rows_;
  std::vector<uint8_t*> rowPtr_;
};

TEST_F(BinarizeBandTest, TwoLineBandWritesRowsInOrderAndCounts) {
  // Plane p gets code p on line 0 and p + 1 (mod 4) on line 1.
  for (uint32_t p = 0; p < colours_; ++p) {
    Fill(p, 0, p);
    Fill(p, 1, (p + 1) % 4);
  }
  int32_t anyDot = 7;
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, 2, 0, nullptr), 0u);
  EXPECT_EQ(anyDot, 1);
  std::vector<uint64_t> want(3 * colours_, 0);
  for (uint32_t l = 0; l < 2; ++l) {
    for (uint32_t i = 0; i < colours_; ++i) {
      const uint32_t code = (Plane(i) + l) % 4;
      EXPECT_EQ(rows_[l * colours_ + i], Row(code)) << l << " " << i;
      if (code != 0) want[3 * i + code - 1] += kWidth;
    }
  }
  EXPECT_EQ(ReadOut(), want);
  EXPECT_EQ(ReadOut(), std::vector<uint64_t>(3 * colours_, 0));  // cleared
}

// Halftone types 5 and 6 (hybrid error diffusion, dot key SML): where the
// matrix places medium and large dots they are placed outright, and tone 85
// (small dot under the matrix) meets the lower threshold T2, so the rows are
// those of the dither band; tone 0 never gets a dot from the negative error.
TEST_F(BinarizeBandTest, HybridTypesRunThroughTheBandDriver) {
  for (uint32_t type : {5u, 6u}) {
    _JFK_HALFTONE_INFO ht{};
    ht.ulInkSetId = 1;
    ht.ulHalftoneType = type;
    ht.ulOutputDotCode = 2;
    ht.ulHRes = 720;
    ht.ulVRes = 720;
    const int printMode = 0;
    JFKBnrzCtrl* ctrl = JFKCreateBinarizeController(&ht, &printMode, 1, kWidth, 1, clr_, mem_.get());
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(JFKSetBinarizeData(ctrl, &data_, clr_, mem_.get()), 0u);
    ASSERT_EQ(JFKSetHybridEDBinarize(ctrl, &ht, 1, 1, clr_, interm_, rand_, mem_.get()), 0u);
    for (uint32_t i = 0; i < colours_; ++i) {
      ASSERT_NE(ctrl->evrClr->hybrid[i], nullptr) << i;
      EXPECT_EQ(ctrl->evrClr->hybrid[i]->kernel, type == 6 ? JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML
                                                            : JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_SML);
    }
    ASSERT_EQ(JFKSetHtSwitchPos(ctrl, nullptr, 0, mem_.get()), 0u);
    ASSERT_EQ(JFKResetBnrzErrorBuffer(ctrl, rand_), 0u);
    for (uint32_t p = 0; p < colours_; ++p) {
      Fill(p, 0, p);
      Fill(p, 1, (p + 1) % 4);
    }
    ASSERT_EQ(JFKBinarize(ctrl, interm_, rand_, rowPtr_.data(), nullptr, 2, 0, nullptr), 0u);
    for (uint32_t l = 0; l < 2; ++l) {
      for (uint32_t i = 0; i < colours_; ++i) {
        EXPECT_EQ(rows_[l * colours_ + i], Row((Plane(i) + l) % 4)) << "type " << type << " " << l << " " << i;
      }
    }
  }
}

TEST_F(BinarizeBandTest, RefusedBandsTouchNothing) {
  for (uint32_t p = 0; p < colours_; ++p) Fill(p, 0, 3);
  const auto before = rows_;
  int32_t anyDot = 7;
  for (uint32_t lines : {0u, 3u}) {
    EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, lines, 0, nullptr), 1u) << lines;
  }
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, nullptr, rowPtr_.data(), &anyDot, 1, 0, nullptr), 1u);
  EXPECT_EQ(JFKBinarize(ctrl_, nullptr, rand_, rowPtr_.data(), &anyDot, 1, 0, nullptr), 1u);
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, nullptr, &anyDot, 1, 0, nullptr), 1u);
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, 1, -1, nullptr), 1u);  // before the table
  EXPECT_EQ(JFKBinarize(nullptr, interm_, rand_, rowPtr_.data(), &anyDot, 1, 0, nullptr), 1u);
  EXPECT_EQ(rows_, before);
  EXPECT_EQ(anyDot, 7);
  EXPECT_EQ(ReadOut(), std::vector<uint64_t>(3 * colours_, 0));
}

TEST_F(BinarizeBandTest, SwitchedOffPlaneKeepsItsRowAndCounts) {
  for (uint32_t p = 0; p < colours_; ++p) Fill(p, 0, 2);
  // Plane of halftone colour 1 switched off for the line.
  std::vector<const void*> planes(colours_, &kToneOfCode);
  planes[Plane(1)] = nullptr;
  ASSERT_EQ(JFKSetValidInput(interm_, planes.data(), 1), 0u);
  int32_t anyDot = 0;
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, 1, 5, nullptr), 0u);
  std::vector<uint64_t> want(3 * colours_, 0);
  for (uint32_t i = 0; i < colours_; ++i) {
    EXPECT_EQ(rows_[i], i == 1 ? std::vector<uint8_t>(kWidth / 4 + 1, kUntouched) : Row(2)) << i;
    if (i != 1) want[3 * i + 1] = kWidth;
  }
  EXPECT_EQ(ReadOut(), want);
}

TEST_F(BinarizeBandTest, AnyDotFlag) {
  for (uint32_t p = 0; p < colours_; ++p) Fill(p, 0, 0);
  int32_t anyDot = 7;
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, 1, 0, nullptr), 0u);
  EXPECT_EQ(anyDot, 0);
  EXPECT_EQ(rows_[0], Row(0));
  // One dot in the last colour is enough.
  uint8_t* ink = JFKGetInkQuantityBuf(interm_, static_cast<int32_t>(Plane(colours_ - 1)), 0);
  ink[kWidth - 1] = kToneOfCode[1];
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), &anyDot, 1, 1, nullptr), 0u);
  EXPECT_EQ(anyDot, 1);
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 2, nullptr), 0u);
}

TEST_F(BinarizeBandTest, CountsCarryPastThirtyTwoBits) {
  for (uint32_t p = 0; p < colours_; ++p) Fill(p, 0, 1);
  ctrl_->evrClr->countDot->count[0][0] = 0xFFFFFFFFull;
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 0u);
  EXPECT_EQ(ReadOut()[0], 0xFFFFFFFFull + kWidth);
}

// The read-out by the output colour's dot-size count: one size {n, 0, 0},
// five sizes codes 1-3 only, any other count fails and keeps the counts.
TEST(BinarizeReadOut, ByDotSizeCount) {
  qztest::JfkMemory mem;
  static const int32_t outputs[] = {3, 1, 2, 3};
  JFKClrMgr clr{};
  clr.pOutputRow = outputs;
  clr.dotNum[0] = 1;
  clr.dotNum[1] = 5;
  clr.dotNum[2] = 3;
  clr.realOutputNum = 2;
  clr.halftoneNum = 2;
  for (uint32_t& c : clr.halftoneCode) c = 0xFFFFFFFF;
  clr.halftoneCode[0] = 1;
  clr.halftoneCode[1] = 2;
  JFKBnrzEvrClr e{};
  e.clrMgr = &clr;
  e.countDot = JFKCreateCountDot(mem.get());
  ASSERT_NE(e.countDot, nullptr);
  const uint32_t counts[6] = {10, 20, 30, 40, 50, 60};
  for (uint32_t k : {0u, 1u}) ASSERT_EQ(JFKAddDotCounter(e.countDot, counts, k), 0u);
  uint64_t out[6] = {};
  ASSERT_EQ(JFKGetBnrzEvrClrDotCounter(&e, out), 6u);
  EXPECT_EQ(std::vector<uint64_t>(out, out + 6), (std::vector<uint64_t>{10, 0, 0, 10, 20, 30}));
  ASSERT_EQ(JFKGetBnrzEvrClrDotCounter(&e, out), 6u);
  EXPECT_EQ(std::vector<uint64_t>(out, out + 6), std::vector<uint64_t>(6, 0));
  clr.dotNum[1] = 2;
  ASSERT_EQ(JFKAddDotCounter(e.countDot, counts, 0), 0u);
  EXPECT_EQ(JFKGetBnrzEvrClrDotCounter(&e, out), 0u);
  clr.dotNum[1] = 5;
  ASSERT_EQ(JFKGetBnrzEvrClrDotCounter(&e, out), 6u);
  EXPECT_EQ(out[0], 10u);  // the failed read-out left the counts
  EXPECT_EQ(JFKGetBnrzEvrClrDotCounter(&e, nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzEvrClrDotCounter(nullptr, out), 0u);
}

}  // namespace

namespace {

// The job-start binding checks once what the kernels index: a matrix too
// narrow for the row extension, a stride without it, no rows, or SML records
// whose dot-size count does not fit the output depth fail the binding.
TEST_F(BinarizeBandTest, BindingRefusesDataTheKernelsCannotIndex) {
  struct Case {
    uint32_t width, height, stride;
    bool fits;
  };
  const Case cases[] = {{4, 1, 7, true}, {3, 1, 6, false}, {4, 1, 6, false}, {4, 0, 7, false}};
  for (const Case& c : cases) {
    info_.width = c.width;
    info_.height = c.height;
    info_.stride = c.stride;
    EXPECT_EQ(JFKSetBinarizeData(ctrl_, &data_, clr_, mem_.get()), c.fits ? 0u : 1u) << c.width << " " << c.stride;
  }
  JFKZRAS2Data noDither = data_;
  noDither.dthDataMgr[0] = nullptr;
  EXPECT_EQ(JFKSetBinarizeData(ctrl_, &noDither, clr_, mem_.get()), 1u);
  // One bit per pixel reads one value per tone: three dot sizes do not fit.
  _JFK_HALFTONE_INFO ht{};
  ht.ulInkSetId = 1;
  ht.ulHalftoneType = 3;
  ht.ulOutputDotCode = 1;
  const int printMode = 0;
  JFKBnrzCtrl* oneBit = JFKCreateBinarizeController(&ht, &printMode, 1, kWidth, 1, clr_, mem_.get());
  ASSERT_NE(oneBit, nullptr);
  EXPECT_EQ(JFKSetBinarizeData(oneBit, &data_, clr_, mem_.get()), 1u);
}

}  // namespace

namespace {

// GRYX LUT mode: every halftone colour reads ink plane 0. The monochrome
// LUT here maps each tone to itself, so the merged tables equal the others.
TEST_F(BinarizeBandTest, GryxLutModeReadsPlaneZero) {
  Build(1, 4);
  JFKSmlTable gryx[12] = {};
  std::vector<std::vector<uint32_t>> rates(12);
  const JFKSmlTable* org = JFKGetSDMOrgSmlTable(sml_->get());
  for (uint32_t o = 0; o < JFKGetOutputColorNum(clr_); ++o) {
    gryx[o] = org[o];
    rates[o].assign(uint64_t{org[o].toneNum} * org[o].dotNum, 0);
    gryx[o].rate = rates[o].data();
  }
  sml_->get()->gryx = gryx;
  std::vector<uint32_t> lutValues(256 * planes_);
  for (uint32_t t = 0; t < 256; ++t) {
    for (uint32_t p = 0; p < planes_; ++p) lutValues[t * planes_ + p] = t << 8;
  }
  const JFKZRAS2LutGRYXData lut{lutValues.data(), 256};
  Fill(0, 0, 3);
  for (uint32_t p = 1; p < planes_; ++p) Fill(p, 0, 1);
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, &lut), 0u);
  for (uint32_t i = 0; i < colours_; ++i) EXPECT_EQ(rows_[i], Row(3)) << i;
}

// Ink set 26 has an output (code 18) without a LUT plane: its index lies past
// the LUT colour count but within the output colours, so the band succeeds
// and that colour's row stays as it was.
TEST_F(BinarizeBandTest, OutputWithoutLutPlaneKeepsItsRow) {
  Build(26, 1);
  ASSERT_EQ(colours_, 5u);
  ASSERT_EQ(planes_, 4u);
  for (uint32_t p = 0; p < planes_; ++p) Fill(p, 0, 2);
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 0u);
  for (uint32_t i = 0; i < colours_; ++i) {
    const bool noPlane = JFKGetLutColorOrder(clr_, static_cast<uint32_t>(JFKGetHalftoneColorCode(clr_, i))) < 0;
    EXPECT_EQ(rows_[i], noPlane ? std::vector<uint8_t>(kWidth / 4 + 1, kUntouched) : Row(2)) << i;
  }
}

}  // namespace

namespace {

// 16-bit ink lines go through the 16-bit dither kernels.
TEST_F(BinarizeBandTest, SixteenBitInksThroughTheWideKernels) {
  Build(1, 1, 2);
  for (uint32_t p = 0; p < planes_; ++p) Fill(p, 0, 3);
  ASSERT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 0u);
  for (uint32_t i = 0; i < colours_; ++i) EXPECT_EQ(rows_[i], Row(3)) << i;
}

// A colour without a binarise mode (an ink set's row shorter than the
// colour list) fails the band when it is reached, after the colours before
// it were binarised; a hybrid colour without its controller fails too, as
// do 16-bit inks for a hybrid colour.
TEST_F(BinarizeBandTest, ColoursWithoutABinariserFailTheBand) {
  for (uint32_t p = 0; p < planes_; ++p) Fill(p, 0, 1);
  JFKBnrzEvrClr* e = ctrl_->evrClr;
  e->mode[2] = kJFKBnrzModeNone;
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 1u);
  for (uint32_t i = 0; i < colours_; ++i) {
    EXPECT_EQ(rows_[i], i < 2 ? Row(1) : std::vector<uint8_t>(kWidth / 4 + 1, kUntouched)) << i;
  }
  EXPECT_EQ(ReadOut(), (std::vector<uint64_t>{kWidth, 0, 0, kWidth, 0, 0, 0, 0, 0, 0, 0, 0}));
  e->mode[2] = kJFKBnrzModeHybridED;
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 1u);
  // Type 6 with its hybrid controllers: 8-bit inks give a band, 16-bit
  // inks none.
  Build(1, 1, 1, 6);
  for (uint32_t p = 0; p < planes_; ++p) Fill(p, 0, 1);
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 0u);
  Build(1, 1, 2, 6);
  for (uint32_t p = 0; p < planes_; ++p) Fill(p, 0, 1);
  EXPECT_EQ(JFKBinarize(ctrl_, interm_, rand_, rowPtr_.data(), nullptr, 1, 0, nullptr), 1u);
}

}  // namespace
