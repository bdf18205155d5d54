// The user-table and white-print forms at the engine's interface: an
// instance made by JFK_CreateInstanceEx with an intent plane, a user colour
// table and the white-print values 1024-1026 on a five-ink LUT whose last
// ink is the W ink (code 16). After JFK_StartJob the conversion object holds
// the kernels of the forms' rows, and JFK_ConvertColor gives the rows the
// per-pixel model gives on the instance's own LUTs, table and block.
// Pattern dither runs on the model's resource file (eight inks, ink set 9:
// inks 1 and 2 at LUT colour orders 0 and 2, a linear dot rate), with levels
// set by the values 256 and 257.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/KernelFixture.h"
#include "support/KernelFixtureEngine.h"
#include "Kernel3DReference.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "jfk_engine.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "platform/ResourceFile.h"
#include "support/JfkMemory.h"
#include "support/ModelResources.h"

namespace {

using k3test::PixelIn;

constexpr int kInks = 5;  // ink set 34: codes 1, 2, 3, 0, 16
constexpr int kWidth = 40;

// The kit's resources with the LUT and SML of the five inks.
qztest::EngineResourceSet WhiteInkResources() {
  qztest::EngineResourceSet set = qztest::MinimalEngineResources();
  qztest::LutResource lut = qztest::MinimalLut();
  qztest::ClutRecipe c;
  c.grid = 17;
  c.unitSize = kInks;
  c.inkCodes = {1, 2, 3, 0, 16};
  lut.chunks[0] = qztest::Clut(c);
  set.Add(1, lut);
  qztest::SmlResource sml = qztest::MinimalSml();
  sml.colours.push_back(sml.colours[0]);
  sml.colours.back().inkCode = 16;
  set.Add(2, sml.Bytes());
  return set;
}

class JFKEngine3DFormsTest : public k3test::EngineFormsFixture<::testing::Test> {
 protected:
  void SetUp() override {
    Begin(3, 34, kWidth);
    set_ = WhiteInkResources();
    cb_ = set_.Callbacks();
  }
  void TearDown() override {
    JFK_DeleteInstance(handle_);
    if (modelFile_) qzs_resUnLoadFile();
    End();
  }
  void Start(uint32_t scale) {
    halftone_.ulHScale = scale;
    ASSERT_EQ(JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, &cb_, 1), 0u);
    for (const auto& [id, value] : values_) ASSERT_EQ(JFK_SetValue(handle_, id, value), 0u) << id;
    ASSERT_EQ(JFK_StartJob(handle_), 0u) << JFKGetErrorInfo(nullptr);
  }
  // White print on: mode 2, W from weights 4096 and caps at the maximum, U
  // 60000 x 16 (so W is 60000 less the others' sum), L 1000 x 16, gain 1;
  // reduction below the threshold 200 by a falling curve, W by a rising one.
  void WhitePrint() {
    ink_.assign(27, 0);
    auto& ink = ink_;
    for (int k = 0; k < 12; ++k) {
      ink[k] = 4096;
      ink[12 + k] = 0xFF000;
    }
    ink[24] = 60000 * 16;
    ink[25] = 1000 * 16;
    ink[26] = 1;
    curves_ = {2, 0, 1, 2, 12};
    auto& curves = curves_;
    for (int c = 0; c < 2; ++c) {
      for (int j = 0; j < 256; ++j) {
        const uint32_t f = c == 0 ? 4096 - 8 * j : 2048 + 16 * j;
        curves.push_back(static_cast<uint8_t>(f));
        curves.push_back(static_cast<uint8_t>(f >> 8));
      }
    }
    // Thresholds 10, 20, 200 and values 10, 200, 30 (T = 200); curve 0
    // for the inks, curve 1 for W; the block's address in words 12-13.
    reduction_ = {3, 10, 20, 200, 0, 10, 200, 30, 0, 0, 1, 0, 0, 0};
    const uintptr_t address = reinterpret_cast<uintptr_t>(curves.data());
    reduction_[12] = static_cast<uint32_t>(address);
    reduction_[13] = static_cast<uint32_t>(address >> 32);
    values_ = {{JFK_VALUE_WPRINT_OUTPUT, &mode_}, {JFK_VALUE_WPRINT_INK, ink_.data()},
               {JFK_VALUE_WPRINT_REDUCTION, reduction_.data()}};
  }
  // The instance on the model's resource file: its eight inks, the matrix
  // dither mode of its index (PAPER3, PHOTO, 600 dpi, two bits).
  void OnModelFile() {
    ASSERT_EQ(qzs_resLoadFile(qztest::WriteModelResourceFile("engine-forms.rsc", {}).c_str()), 0);
    modelFile_ = true;
    cb_ = qztest::EngineResourceSet::FileCallbacks();
    halftone_ = {qztest::kModelInkSet, qztest::kModelMedia, 0, 0, 3, 600, 600, 2, 0, 0x10001, 0};
    inks_ = static_cast<int>(qztest::kModelInks.size());
  }
  // Pattern-dither levels: `level0` for intent 0 and `level1` for intent 1
  // at the output positions of inks 1 and 2 (the first two of the model's
  // output order).
  void Levels(uint32_t level0, uint32_t level1) {
    levels_[0].fill(0);
    levels_[1].fill(0);
    levels_[0][0] = levels_[0][1] = level0;
    levels_[1][0] = levels_[1][1] = level1;
    values_ = {{JFK_VALUE_PATTERN_DITHER1, levels_[0].data()}, {JFK_VALUE_PATTERN_DITHER2, levels_[1].data()}};
  }
  void UserTable() {
    user_ = k3test::ThreeEntryUserTable(kInks);
    option_.pucUserColor = user_.data();
  }

  // Converts the band through JFK_ConvertColor and through the model on the
  // instance's LUTs; one line (lines 1) is the vertically expanded band.
  // With `unlike`, the rows also differ from that form's model in inks 0
  // and 2 (LUT colour orders 0 and 2) somewhere, and in no other ink.
  void ExpectModel(const std::vector<PixelIn>& line0, const std::vector<PixelIn>& line1, int lines,
                   const k3ref::Form& form, k3ref::Geometry geometry, uint32_t scale, int lineNumber,
                   const k3ref::Form* unlike = nullptr) {
    const k3test::EngineBand b{3, inks_, kWidth, scale, lines, lineNumber};
    k3test::EngineRows r = k3test::ConvertThroughEngine(handle_, b, line0, line1);
    ASSERT_FALSE(HasFailure());
    k3ref::Model& m = r.model;
    k3ref::Model other = m;
    k3ref::Convert(geometry, *r.e0, *r.e1, m, r.seed, *r.band, static_cast<int32_t>(scale), 0, kWidth, form);
    if (unlike != nullptr) {
      k3ref::Convert(geometry, *r.e0, *r.e1, other, r.seed, *r.band, static_cast<int32_t>(scale), 0, kWidth, *unlike);
      k3test::ExpectDifferInOrders02Only(m, other);
    }
    k3test::ExpectRowsOfModel(r, b, m);
  }

  // Two lines of gradients with noise, some pixels marked for the user
  // table (entries 0-2 and one past the table), classes 0 and 1.
  static std::vector<PixelIn> Line(int which) {
    std::vector<PixelIn> px = k3test::GradientLine(which, kWidth, 3);
    // A flat stretch.
    for (int i = 20; i < 30; ++i) px[i] = PixelIn{120 + which, 60, 200, 0};
    return px;
  }

  const uint32_t mode_ = 2;
  std::vector<uint32_t> ink_, reduction_;
  std::vector<uint8_t> curves_;
  std::vector<std::pair<uint32_t, const void*>> values_;
  std::array<std::array<uint32_t, 12>, 2> levels_{};
  int inks_ = kInks;
  bool modelFile_ = false;
};

TEST_F(JFKEngine3DFormsTest, UserTableRowsConvertAsTheModel) {
  UserTable();
  Start(2);
  const JFKColorCvt* cvt = Cvt();
  EXPECT_EQ(cvt->userFunc[0], JFKColorConvert3D5CUserNormal);
  EXPECT_EQ(cvt->userFunc[1], JFKColorConvert3D5CUserNormal);
  EXPECT_EQ(cvt->mainFunc[0], JFKColorConvert3D5CNormal);
  ASSERT_NE(cvt->userTable, nullptr);
  k3ref::Form form;
  form.userTable = cvt->userTable;
  ExpectModel(Line(0), Line(1), 2, form, k3ref::Geometry::kNormal, 2, 6);
  ExpectModel(Line(0), {}, 1, form, k3ref::Geometry::kNormal, 2, 9);
}

TEST_F(JFKEngine3DFormsTest, WhitePrintRowsConvertAsTheModel) {
  WhitePrint();
  Start(2);
  const JFKColorCvt* cvt = Cvt();
  EXPECT_EQ(cvt->wprintFunc[0], JFKColorConvert3D5CWpNormal);
  EXPECT_EQ(cvt->wprintFunc[1], JFKColorConvert3D5CWpExpandH2NxV2);
  EXPECT_EQ(cvt->mainFunc[0], nullptr);
  EXPECT_EQ(cvt->wprint.wInkIndex, 4);
  EXPECT_EQ(cvt->wprint.flags, 3u);
  EXPECT_EQ(cvt->wprint.maxValue, 200u);
  k3ref::Form form;
  form.wprint = &cvt->wprint;
  ExpectModel(Line(0), Line(1), 2, form, k3ref::Geometry::kNormal, 2, 4);
  ExpectModel(Line(0), {}, 1, form, k3ref::Geometry::kExpand, 2, 5);
}

// White print with a user table and an intent plane runs the user pair,
// with no white-print step.
TEST_F(JFKEngine3DFormsTest, UserTableBeforeWhitePrint) {
  WhitePrint();
  UserTable();
  Start(1);
  const JFKColorCvt* cvt = Cvt();
  EXPECT_EQ(cvt->wprintFunc[0], JFKColorConvert3D5CWpNormal);
  EXPECT_EQ(cvt->userFunc[0], JFKColorConvert3D5CUserNormal);
  k3ref::Form form;
  form.userTable = cvt->userTable;
  ExpectModel(Line(0), Line(1), 2, form, k3ref::Geometry::kNormal, 1, 2);
}

// Light cyan and light magenta stretches (inks 1 and 2 in 1 .. 64; the
// magenta one partly of class 1) between gradients; line 1 a little off.
std::vector<PixelIn> PdLine(int which) {
  std::vector<PixelIn> px;
  for (int i = 0; i < kWidth; ++i) {
    const int v = (i * 29 + which * 5) % 256;
    px.push_back(PixelIn{v, (v * 7) % 256, 255 - v, i % 11 == 5 ? 1u : 0u});
  }
  for (int i = 8; i < 18; ++i) px[i] = PixelIn{150 + which, 255, 255, 0};
  for (int i = 20; i < 32; ++i) px[i] = PixelIn{255, 152, 255 - which, i >= 26 ? 1u : 0u};
  return px;
}

// Levels 64 (intent 0) and 40 (intent 1): the model's linear dot rate
// makes each upper value its level, at LUT colour orders 0 and 2 only. The
// main pair is the pattern-dither row at every scale, and JFK_ConvertColor
// gives the model's rows, which differ from plain conversion in inks 1 and
// 2 only.
TEST_F(JFKEngine3DFormsTest, PatternDitherRowsConvertAsTheModel) {
  OnModelFile();
  Levels(64, 40);
  struct Case {
    uint32_t scale;
    int lines;
    k3ref::Geometry geometry;
    JFKColorConvertKernel kernel;
  };
  const Case cases[] = {{1, 2, k3ref::Geometry::kNormal, JFKColorConvert3D8CPdNormal},
                        {2, 1, k3ref::Geometry::kExpand, JFKColorConvert3D8CPdExpandH2NxV2},
                        {0x20001, 2, k3ref::Geometry::kReduceH, JFKColorConvert3D8CPdReduceH}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Start(c.scale);
    const JFKColorCvt* cvt = Cvt();
    EXPECT_EQ(c.lines == 2 ? cvt->mainFunc[0] : cvt->mainFunc[1], c.kernel);
    for (int e = 0; e < 2; ++e) {
      for (int order = 0; order < 12; ++order) {
        const uint32_t want = order == 0 || order == 2 ? (cvt->lut[e] == cvt->lut[0] ? 64u : 40u) : 0u;
        EXPECT_EQ(cvt->lut[e]->patternDitherUpper[order], want) << e << " " << order;
      }
    }
    k3ref::Form pd, plain;
    pd.patternDither = true;
    ExpectModel(PdLine(0), PdLine(1), c.lines, pd, c.geometry, c.scale, 4, &plain);
    JFK_DeleteInstance(handle_);
    handle_ = nullptr;
  }
}

}  // namespace
