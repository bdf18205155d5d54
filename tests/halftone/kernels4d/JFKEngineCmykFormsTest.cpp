// The four-input forms at the engine's interface, which a driver job never
// reaches (it sets no intent plane, user table or under-white switch): an
// instance of colour type 4 made by JFK_CreateInstanceEx with an intent
// plane and a second document type (so intent classes 0 and 1 have LUTs of
// their own), on four-input LUTs of ink set 7, whose last ink is the one the
// under-white rule clears (code 10). After JFK_StartJob the conversion
// object holds the kernels of the case's forms, and JFK_ConvertColor gives
// the rows the per-pixel model gives on the instance's own LUTs and table,
// for two computed lines and for one line repeated (vertical expansion).
// Each case is a row of kCases. The pattern-dither rows set levels at ink
// codes 1 and 2 (output positions 0 and 1 of ink set 7, LUT colour orders 0
// and 2) through JFK_SetValue 256 and 257, as a host of the interface does,
// alone, with the under-white switch and with the user table; their rows
// also differ from the same form's rows without pattern dither in inks 0
// and 2 and in no other ink.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Kernel4DReference.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"
#include "jfk_engine.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"
#include "support/KernelFixture.h"
#include "support/KernelFixtureEngine.h"

namespace {

using k3test::PixelIn;
using k4ref::Geometry;

constexpr uint32_t kInkSet = 7;
const qztest::Blob kInkCodes = {1, 8, 2, 9, 3, 0, 10};
constexpr int kInks = 7;
constexpr int32_t kClearPos = 6;  // ink code 10
constexpr int kWidth = 40;
constexpr uint32_t kHalving = 0x20001;
// Pattern-dither levels of the two intent classes.
constexpr uint32_t kLevel0 = 120, kLevel1 = 90;

// The kit's resources with four-input LUTs and the SML of ink set 7: the
// job's CAD mode with a LUT of 5 nodes an axis, and a PHOTO mode (the second
// document type, intent class 1) with one of 4 nodes, so the two classes
// convert through LUTs of their own.
qztest::EngineResourceSet CmykResources() {
  qztest::EngineResourceSet set = qztest::MinimalEngineResources();
  qztest::IndexText index;
  qztest::IndexMode photo = qztest::DefaultIndexMode();
  photo["DocType"] = "PHOTO";
  photo["CMM-ID"] = "5";
  index.modes.push_back(photo);
  set.Add(0, index.Bytes());
  for (const auto& [id, grid] : {std::pair<uint32_t, uint8_t>{1, 5}, {5, 4}}) {
    qztest::LutResource lut = qztest::MinimalLut();
    qztest::ClutRecipe c;
    c.dimension = 4;
    c.grid = grid;
    c.unitSize = kInks;
    c.inkCodes = kInkCodes;
    lut.chunks[0] = qztest::Clut(c);
    set.Add(id, lut);
  }
  qztest::SmlResource sml = qztest::MinimalSml();
  sml.colours.resize(kInks, sml.colours[0]);
  for (int k = 0; k < kInks; ++k) sml.colours[k].inkCode = kInkCodes[k];
  set.Add(2, sml.Bytes());
  return set;
}

// One instance set-up and what it must convert with.
struct FormCase {
  const char* name;
  bool userTable;
  bool underWhite;  // JFK_SetValue 258 with 1
  uint32_t scale;
  // Further JFK_SetValue calls (id, words), after the under-white switch.
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> values;
  // The kernels of two computed lines and of a repeated line.
  JFKColorConvertKernel twoLines, oneLine;
  Geometry twoLinesGeometry, oneLineGeometry;
  uint32_t reductionMethod = 0;
  // Pattern-dither levels of intent classes 0 and 1 at ink codes 1 and 2
  // (0: none set).
  uint32_t level0 = 0, level1 = 0;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase kCases[] = {
    {"plain, halving, plain mean", false, false, kHalving, {}, JFKColorConvert4D7CReduceH,
     JFKColorConvert4D7CReduceH, Geometry::kReduceH, Geometry::kReduceH},
    {"plain, halving, decoded mean", false, false, kHalving, {{JFK_VALUE_HALVING, {1}}}, JFKColorConvert4D7CReduceH,
     JFKColorConvert4D7CReduceH, Geometry::kReduceH, Geometry::kReduceH, 1},
    {"user table, scale 1", true, false, 1, {}, JFKColorConvert4D7CUserNormal, JFKColorConvert4D7CUserNormal,
     Geometry::kNormal, Geometry::kNormal},
    {"user table, scale 2", true, false, 2, {}, JFKColorConvert4D7CUserNormal, JFKColorConvert4D7CUserNormal,
     Geometry::kNormal, Geometry::kNormal},
    {"under-white, scale 1", false, true, 1, {}, JFKColorConvert4D7CUnderWhiteNormal,
     JFKColorConvert4D7CUnderWhiteNormal, Geometry::kNormal, Geometry::kNormal},
    {"under-white, scale 2", false, true, 2, {}, JFKColorConvert4D7CUnderWhiteNormal,
     JFKColorConvert4D7CUnderWhiteExpandH2NxV2, Geometry::kNormal, Geometry::kExpand},
    {"user table and under-white, scale 2", true, true, 2, {}, JFKColorConvert4D7CUserUnderWhiteNormal,
     JFKColorConvert4D7CUserUnderWhiteNormal, Geometry::kNormal, Geometry::kNormal},
    {"pattern dither, scale 1", false, false, 1, {}, JFKColorConvert4D7CPdNormal, JFKColorConvert4D7CPdNormal,
     Geometry::kNormal, Geometry::kNormal, 0, kLevel0, kLevel1},
    {"pattern dither, scale 2", false, false, 2, {}, JFKColorConvert4D7CPdNormal, JFKColorConvert4D7CPdExpandH2NxV2,
     Geometry::kNormal, Geometry::kExpand, 0, kLevel0, kLevel1},
    {"pattern dither, halving", false, false, kHalving, {}, JFKColorConvert4D7CPdReduceH,
     JFKColorConvert4D7CPdReduceH, Geometry::kReduceH, Geometry::kReduceH, 0, kLevel0, kLevel1},
    {"pattern dither, halving, decoded mean", false, false, kHalving, {{JFK_VALUE_HALVING, {1}}},
     JFKColorConvert4D7CPdReduceH, JFKColorConvert4D7CPdReduceH, Geometry::kReduceH, Geometry::kReduceH, 1, kLevel0,
     kLevel1},
    {"pattern dither and under-white, scale 1", false, true, 1, {}, JFKColorConvert4D7CUnderWhitePdNormal,
     JFKColorConvert4D7CUnderWhitePdNormal, Geometry::kNormal, Geometry::kNormal, 0, kLevel0, kLevel1},
    {"pattern dither and under-white, scale 2", false, true, 2, {}, JFKColorConvert4D7CUnderWhitePdNormal,
     JFKColorConvert4D7CUnderWhitePdExpandH2NxV2, Geometry::kNormal, Geometry::kExpand, 0, kLevel0, kLevel1},
    {"pattern dither and user table, scale 1", true, false, 1, {}, JFKColorConvert4D7CUserPdNormal,
     JFKColorConvert4D7CUserPdNormal, Geometry::kNormal, Geometry::kNormal, 0, kLevel0, kLevel1},
    {"pattern dither and user table, scale 2", true, false, 2, {}, JFKColorConvert4D7CUserPdNormal,
     JFKColorConvert4D7CUserPdNormal, Geometry::kNormal, Geometry::kNormal, 0, kLevel0, kLevel1},
    {"pattern dither, user table and under-white, scale 2", true, true, 2, {},
     JFKColorConvert4D7CUserUnderWhitePdNormal, JFKColorConvert4D7CUserUnderWhitePdNormal, Geometry::kNormal,
     Geometry::kNormal, 0, kLevel0, kLevel1},
};

class JFKEngineCmykFormsTest : public k3test::EngineFormsFixture<::testing::TestWithParam<FormCase>> {
 protected:
  void SetUp() override {
    Begin(4, kInkSet, kWidth);
    set_ = CmykResources();
    cb_ = set_.Callbacks();
    option_.ulSecondDocType = 0;  // PHOTO
  }
  void TearDown() override {
    JFK_DeleteInstance(handle_);
    End();
  }
  void Start(const FormCase& c) {
    halftone_.ulHScale = c.scale;
    if (c.userTable) {
      // Three entries; a marked pixel past them reads the table as it is.
      user_ = k3test::ThreeEntryUserTable(kInks);
      option_.pucUserColor = user_.data();
    }
    ASSERT_EQ(JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, &cb_, 1), 0u);
    const uint32_t on = 1;
    if (c.underWhite) {
      ASSERT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, &on), 0u);
    }
    for (const auto& [id, words] : c.values) ASSERT_EQ(JFK_SetValue(handle_, id, words.data()), 0u) << id;
    if (c.level0 != 0 || c.level1 != 0) {
      uint32_t levels[2][12] = {{c.level0, c.level0}, {c.level1, c.level1}};
      ASSERT_EQ(JFK_SetValue(handle_, JFK_VALUE_PATTERN_DITHER1, levels[0]), 0u);
      ASSERT_EQ(JFK_SetValue(handle_, JFK_VALUE_PATTERN_DITHER2, levels[1]), 0u);
    }
    ASSERT_EQ(JFK_StartJob(handle_), 0u) << JFKGetErrorInfo(nullptr);
  }

  // Converts the band through JFK_ConvertColor and through the model on the
  // instance's LUTs; with `lines` 1 the band is line 0 repeated.
  void ExpectModel(const FormCase& c, int lines, int lineNumber) {
    const JFKColorCvt* cvt = Cvt();
    const bool pd = c.level0 != 0 || c.level1 != 0;
    const k3test::EngineBand b{4, kInks, kWidth, c.scale, lines, lineNumber};
    k3test::EngineRows r = k3test::ConvertThroughEngine(handle_, b, pd ? PdLine(0) : Line(0), pd ? PdLine(1) : Line(1));
    ASSERT_FALSE(HasFailure());
    k3test::OutputModel& m = r.model;
    m.method = c.reductionMethod;
    k4ref::Form form;
    if (c.userTable) form.userTable = cvt->userTable;
    form.underWhite = c.underWhite;
    form.clearPos = c.underWhite ? kClearPos : -1;
    form.patternDither = pd;
    const Geometry geometry = lines == 1 ? c.oneLineGeometry : c.twoLinesGeometry;
    k3test::OutputModel plain = m;
    k4ref::Convert(geometry, form, *r.e0, *r.e1, m, r.seed, *r.band, static_cast<int32_t>(c.scale), 0, kWidth);
    if (pd) {
      k4ref::Form without = form;
      without.patternDither = false;
      k4ref::Convert(geometry, without, *r.e0, *r.e1, plain, r.seed, *r.band, static_cast<int32_t>(c.scale), 0,
                     kWidth);
      k3test::ExpectDifferInOrders02Only(m, plain);
    }
    k3test::ExpectRowsOfModel(r, b, m);
  }

  // Two lines of gradients with noise: some pixels marked for the user
  // table (entries 0-2 and one past the table), classes 0 and 1, paper (all
  // four components 0) with and without the bytes that keep the
  // under-white ink, a component of 1, and a flat stretch.
  static std::vector<PixelIn> Line(int which) {
    std::vector<PixelIn> px = k3test::GradientLine(which, kWidth, 4);
    for (int i = 24; i < 32; ++i) px[i] = PixelIn{120 + which, 60, 200, 0, 30};
    // Paper: a flat pair, and pixels of class 0, 1, 2 and with 0x10, 0x14.
    const std::pair<int, uint32_t> paper[] = {{5, 1}, {6, 0x10}, {12, 2}, {13, 0}, {34, 0x14}, {36, 0}, {37, 0}};
    for (const auto& [i, intent] : paper) px[i] = PixelIn{0, 0, 0, intent, 0};
    px[17] = PixelIn{0, 1, 0, 0, 0};
    return px;
  }

  // Line(which) with light areas: a uniform run of class 0 and one of
  // class 1 that are the same on both lines (the cache serves them), and a
  // near-uniform run that differs a little from pixel to pixel.
  static std::vector<PixelIn> PdLine(int which) {
    std::vector<PixelIn> px = Line(which);
    for (int i = 8; i < 12; ++i) px[i] = PixelIn{40, 10, 30, 0, 20};
    for (int i = 14; i < 17; ++i) px[i] = PixelIn{40, 10, 30, 1, 20};
    for (int i = 18; i < 24; ++i) px[i] = PixelIn{60 + (i + which) % 3, 12, 20 + i % 2, 0, 8};
    return px;
  }

};

TEST_P(JFKEngineCmykFormsTest, RowsConvertAsTheModel) {
  const FormCase& c = GetParam();
  Start(c);
  ASSERT_FALSE(HasFatalFailure());
  const JFKColorCvt* cvt = Cvt();
  const JFKColorConvertKernel* pair = c.userTable ? cvt->userFunc : cvt->mainFunc;
  EXPECT_EQ(pair[0], c.twoLines);
  EXPECT_EQ(pair[1], c.oneLine);
  if (c.userTable) {
    ASSERT_NE(cvt->userTable, nullptr);
  }
  // The levels reach the upper values of LUT colour orders 0 and 2 of the
  // class's LUT: SML's linear dot rate keeps each level as it is.
  ASSERT_NE(cvt->lut[0], cvt->lut[1]);
  for (int e = 0; e < 2; ++e) {
    for (int order = 0; order < 12; ++order) {
      const uint32_t want = order == 0 || order == 2 ? (e == 0 ? c.level0 : c.level1) : 0u;
      EXPECT_EQ(cvt->lut[e]->patternDitherUpper[order], want) << e << " " << order;
    }
  }
  ExpectModel(c, 2, 6);
  ExpectModel(c, 1, 9);
}

INSTANTIATE_TEST_SUITE_P(Forms, JFKEngineCmykFormsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
                               name += *p;
                             }
                           }
                           return name;
                         });

}  // namespace
