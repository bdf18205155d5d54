// Colour-conversion controller: the dispatch tables, the mode and kernel
// choice at creation, the per-band slot choice, direct input and the
// white-print parameters.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkMemory;

// Col picks a column of a dispatch row: kE the expand kernel, kN the normal one, kR the reduce
// one; kNull marks a pair expected to be null.
enum Col { kE, kN, kR, kNull };

// Scans rows up to the -1 sentinel and returns the chosen column of the first row with n inks;
// with no such row it returns null, so a missing row compares equal to an empty slot.
JFKColorConvertKernel At(const JFKColorCvtFuncRow* table, int n, Col c) {
  for (; table->inkCount != -1; ++table) {
    if (table->inkCount == n) return c == kE ? table->expandH2NxV2 : c == kN ? table->normal : table->reduceH;
  }
  return nullptr;
}

// ---- Tables -----------------------------------------------------------------

template <class Table>
void CheckTable(const Table& t, std::vector<int> counts, const char* name) {
  SCOPED_TRACE(name);
  // Exactly one row per listed ink count plus the sentinel, which is what At and
  // GetColorCvtColorFunc stop on.
  ASSERT_EQ(t.size(), counts.size() + 1);
  for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(t[i].inkCount, counts[i]);
  // The sentinel row has inkCount -1 and all three kernel columns null.
  EXPECT_EQ(t.back().inkCount, -1);
  EXPECT_EQ(t.back().expandH2NxV2, nullptr);
  EXPECT_EQ(t.back().normal, nullptr);
  EXPECT_EQ(t.back().reduceH, nullptr);
}

TEST(JFKColorCvtTables, RowsFollowTheInkCountsAndEndWithMinusOne) {
  // Three-input tables have a one-ink row and four-input ones start at four inks; neither has rows
  // for 2, 3 or 11 inks.
  const std::vector<int> c3 = {1, 4, 5, 6, 7, 8, 9, 10, 12};
  const std::vector<int> c4 = {4, 5, 6, 7, 8, 9, 10, 12};
  CheckTable(Color3DFuncTable, c3, "3D");
  CheckTable(Color3DPatternDFuncTable, c3, "3D Pd");
  CheckTable(Color3DWprintFuncTable, c3, "3D Wp");
  CheckTable(Color3DUserSpecFuncTable, c3, "3D User");
  CheckTable(Color3DUserSpecPatternDFuncTable, c3, "3D UserPd");
  CheckTable(Color4DFuncTable, c4, "4D");
  CheckTable(Color4DPatternDFuncTable, c4, "4D Pd");
  CheckTable(Color4DUnderWhiteFuncTable, c4, "4D UW");
  CheckTable(Color4DUnderWhitePatternDFuncTable, c4, "4D UWPd");
  CheckTable(Color4DUserSpecFuncTable, c4, "4D User");
  CheckTable(Color4DUserSpecPatternDFuncTable, c4, "4D UserPd");
  CheckTable(Color4DUserSpecUnderWhiteFuncTable, c4, "4D UserUW");
  CheckTable(Color4DUserSpecUnderWhitePatternDFuncTable, c4, "4D UserUWPd");
  // Direct tables hold the same expand function in every row and nothing in the second column; the
  // GRYX table covers only 6, 7, 8, 10 and 12.
  const std::vector<std::pair<const JFKColorCvtDirectRow*, std::vector<int>>> direct = {
      {DirectFuncTable.data(), c3}, {GRYXDirectFuncTable.data(), {6, 7, 8, 10, 12}}};
  for (const auto& [t, counts] : direct) {
    for (size_t i = 0; i < counts.size(); ++i) {
      EXPECT_EQ(t[i].inkCount, counts[i]);
      EXPECT_EQ(t[i].expand, &JFKColorConvertDirectExpand);
      EXPECT_EQ(t[i].second, nullptr);
    }
    EXPECT_EQ(t[counts.size()].inkCount, -1);
  }
}

TEST(JFKColorCvtTables, ColumnsOfEachForm) {
  // The plain three-input rows are the built kernels.
  for (size_t i = 0; i < kJFKColorConvert3DPlainRows.size(); ++i) {
    // Row i of the plain three-input table holds exactly the kernels of
    // kJFKColorConvert3DPlainRows row i, column by column.
    EXPECT_EQ(Color3DFuncTable[i].normal, kJFKColorConvert3DPlainRows[i].normal);
    EXPECT_EQ(Color3DFuncTable[i].expandH2NxV2, kJFKColorConvert3DPlainRows[i].expandH2NxV2);
    EXPECT_EQ(Color3DFuncTable[i].reduceH, kJFKColorConvert3DPlainRows[i].reduceH);
  }
  // No one-ink pattern-dither kernels of three inputs.
  for (const JFKColorCvtFuncRow& r : {Color3DPatternDFuncTable[0], Color3DUserSpecPatternDFuncTable[0]}) {
    EXPECT_EQ(r.inkCount, 1);
    EXPECT_EQ(r.expandH2NxV2, nullptr);
    EXPECT_EQ(r.normal, nullptr);
    EXPECT_EQ(r.reduceH, nullptr);
  }
  // User forms: Normal in both slots, no ReduceH; under-white: no ReduceH;
  // white print: its own empty ReduceH.
  for (const JFKColorCvtFuncRow* t : {Color3DUserSpecFuncTable.data(), Color4DUserSpecFuncTable.data(),
                                      Color4DUserSpecUnderWhitePatternDFuncTable.data()}) {
    // In these tables row 1 reuses the normal kernel for the expand slot and puts
    // JFKColorConvertDummy in the reduce slot.
    EXPECT_EQ(t[1].expandH2NxV2, t[1].normal);
    EXPECT_EQ(t[1].reduceH, &JFKColorConvertDummy);
  }
  // Under-white keeps a distinct expand kernel but has only the dummy for reducing.
  EXPECT_NE(Color4DUnderWhiteFuncTable[0].expandH2NxV2, Color4DUnderWhiteFuncTable[0].normal);
  EXPECT_EQ(Color4DUnderWhiteFuncTable[0].reduceH, &JFKColorConvertDummy);
  // The white-print table's reduce column holds its own dummy, JFKColorConvertDummyWp, distinct
  // from JFKColorConvertDummy.
  EXPECT_EQ(Color3DWprintFuncTable[3].reduceH, &JFKColorConvertDummyWp);
  // Forms are distinct kernels.
  EXPECT_NE(Color4DFuncTable[0].normal, Color4DPatternDFuncTable[0].normal);
  // Rows 0 and 1 of the four-input table (4 and 5 inks) hold different normal kernels.
  EXPECT_NE(Color4DFuncTable[0].normal, Color4DFuncTable[1].normal);
  EXPECT_NE(Color3DFuncTable[1].normal, Color3DPatternDFuncTable[1].normal);
}

// A kernel set exists only for the form bits a dispatch row uses; any other
// combination fails to compile rather than stand for a kernel that writes
// nothing.
template <int N, uint32_t Form>
concept Has3DFormSet = requires { typename JFKColorConvert3DFormSet<N, Form>; };
template <int N, uint32_t Form>
concept Has4DFormSet = requires { typename JFKColorConvert4DFormSet<N, Form>; };
template <int N, uint32_t Form>
concept Has4DPdFormSet = requires { typename JFKColorConvert4DPdFormSet<N, Form>; };

TEST(JFKColorCvtTables, OnlyFormsWithARowHaveKernels) {
  // Three-input kernel sets exist for user, white print, pattern dither, and user with pattern
  // dither; under-white, white print with pattern dither, and user with white print have none.
  static_assert(Has3DFormSet<4, kJFKCvtFormUser> && Has3DFormSet<4, kJFKCvtFormWp> &&
                Has3DFormSet<4, kJFKCvtFormPd> && Has3DFormSet<4, kJFKCvtFormUser | kJFKCvtFormPd>);
  static_assert(!Has3DFormSet<4, kJFKCvtFormUnderWhite> && !Has3DFormSet<4, kJFKCvtFormWp | kJFKCvtFormPd> &&
                !Has3DFormSet<4, kJFKCvtFormUser | kJFKCvtFormWp>);
  // Four-input sets exist for plain and user under-white, but not for white print or pattern
  // dither alone; the same holds for the pattern-dither four-input sets.
  static_assert(Has4DFormSet<4, kJFKCvtFormPlain> && Has4DFormSet<4, kJFKCvtFormUser | kJFKCvtFormUnderWhite>);
  static_assert(!Has4DFormSet<4, kJFKCvtFormWp> && !Has4DFormSet<4, kJFKCvtFormPd>);
  static_assert(Has4DPdFormSet<4, kJFKCvtFormUser | kJFKCvtFormUnderWhite>);
  static_assert(!Has4DPdFormSet<4, kJFKCvtFormWp> && !Has4DPdFormSet<4, kJFKCvtFormPd>);
  // The four-input LUT grid every four-input row reads.
  EXPECT_EQ(JFKGetColorCvt4DLutGridNumCore(), 32u);
}

// GetColorCvtColorFunc fills a two-slot pair from the row for the ink count; slot 1 is the one
// used when a line repeats.
TEST(JFKColorCvtTables, RowSearchSlots) {
  JFKColorConvertKernel pair[2] = {};
  struct Case { uint32_t scale; Col s0, s1; };
  // Scale 1 takes the normal kernel in both slots, scales 2, 4 and 8 normal then expand, and
  // 0x20001 (halving) the reduce kernel in both.
  for (const Case& c : {Case{1, kN, kN}, Case{2, kN, kE}, Case{4, kN, kE}, Case{8, kN, kE},
                        Case{0x20001, kR, kR}}) {
    ASSERT_EQ(GetColorCvtColorFunc(pair, 6, c.scale, Color3DFuncTable.data()), 0u);
    EXPECT_EQ(pair[0], At(Color3DFuncTable.data(), 6, c.s0)) << c.scale;
    EXPECT_EQ(pair[1], At(Color3DFuncTable.data(), 6, c.s1)) << c.scale;
  }
  // It returns 1 when the ink count has no row (3, 11) or the row found is empty (one ink in
  // pattern dither), and also for one ink in the four-input table, which has no such row.
  EXPECT_EQ(GetColorCvtColorFunc(pair, 3, 1, Color3DFuncTable.data()), 1u);
  EXPECT_EQ(GetColorCvtColorFunc(pair, 11, 1, Color3DFuncTable.data()), 1u);
  EXPECT_EQ(GetColorCvtColorFunc(pair, 1, 1, Color3DPatternDFuncTable.data()), 1u);
  EXPECT_EQ(GetColorCvtColorFunc(pair, 1, 1, Color4DFuncTable.data()), 1u);
}

// ---- Creation ---------------------------------------------------------------

struct CvtSetup {
  // The defaults give a mode-1 controller: three 8-bit inputs, three bytes per pixel, no intent
  // plane, no pattern dither, under-white or white print; cases override single fields by
  // designated initialisers.
  uint32_t colourType = 3;
  uint32_t docType = 0;
  uint32_t scale = 1;
  uint32_t inkSet = 1;  // 4 output colours
  uint32_t pdLevel = 0;  // written to class 1, output colour 1
  uint32_t underWhite = 0;
  // -1 leaves white print off, so creation fills the main pair and leaves the white-print pair
  // null.
  int32_t wprintMode = -1;
  uint32_t bytesPerSample = 1;
  uint32_t pixelStep = 3;
  uint32_t intentStep = 0;
};

class JFKColorCvtCreate : public ::testing::Test {
 protected:
  // Clears the error info first so each test reads only the code this creation leaves, then builds
  // a colour manager for the ink set, the image and halftone info, and fresh settings with
  // white-print defaults.
  JFKColorCvtController* Create(const CvtSetup& s, JFKColorCvtSettings* settings = nullptr) {
    JFKSetErrorInfo(0);
    clr_ = JFKCreateClrMgr(s.inkSet, 2, 0, mem_.get());
    // If the colour manager cannot be made no controller is created.
    if (clr_ == nullptr) return nullptr;
    // The last value bounds start + width per band at 64 pixels: bands at 60 + 6 and 63 + 2 are
    // refused in the tests below.
    image_ = {s.colourType, s.bytesPerSample, s.pixelStep, s.intentStep, 64};
    halftone_ = {};
    halftone_.ulDocType = s.docType;
    halftone_.ulHScale = s.scale;
    settings_ = {};
    // Defaults first, so the chosen outputMode overrides the default one.
    JFKSetJFKColorCvtWPrintParamDefaultValue(&settings_.wprint);
    settings_.wprint.outputMode = s.wprintMode;
    settings_.patternDither[1][1] = s.pdLevel;
    settings_.underWhite = s.underWhite;
    // Read back unchanged by JFKGetColorCvtTextEnhance, which the creation tests expect to return
    // 3.
    settings_.textEnhance = 3;
    // A caller's settings replace settings_ when given; otherwise creation reads and may write
    // settings_.
    return JFKCreateColorCvtController(&image_, &halftone_, settings != nullptr ? settings : &settings_, clr_,
                                       mem_.get());
  }
  JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  _JFK_IMAGE_INFO image_{};
  _JFK_HALFTONE_INFO halftone_{};
  JFKColorCvtSettings settings_{};
};

// Each case gives the mode, the main and user tables, which column each slot of both pairs must
// hold, and the ink count n that picks the row.
TEST_F(JFKColorCvtCreate, KernelPairsChosenOnce) {
  struct Case {
    const char* what;
    CvtSetup s;
    uint32_t mode;
    const JFKColorCvtFuncRow* mainTable;  // null: main pair null
    Col m0, m1;
    const JFKColorCvtFuncRow* userTable;
    Col u0, u1;
    int n;
  };
  // pdLevel 255, 1 and 7 choose the pattern-dither tables but 256 does not; three inputs ignore
  // the under-white flag; white print leaves the main pair null and uses 5 inks.
  const Case cases[] = {
      {"3D scale 1", {}, 1, Color3DFuncTable.data(), kN, kN, Color3DUserSpecFuncTable.data(), kN, kN, 4},
      {"3D scale 2", {.scale = 2}, 1, Color3DFuncTable.data(), kN, kE, Color3DUserSpecFuncTable.data(), kN, kE, 4},
      {"3D halving", {.scale = 0x20001}, 1, Color3DFuncTable.data(), kR, kR, Color3DUserSpecFuncTable.data(), kR,
       kR, 4},
      {"3D pattern dither", {.scale = 2, .pdLevel = 255}, 1, Color3DPatternDFuncTable.data(), kN, kE,
       Color3DUserSpecPatternDFuncTable.data(), kN, kE, 4},
      {"level 256 is no pattern dither", {.pdLevel = 256}, 1, Color3DFuncTable.data(), kN, kN,
       Color3DUserSpecFuncTable.data(), kN, kN, 4},
      {"3D one ink", {.inkSet = 0}, 1, Color3DFuncTable.data(), kN, kN, Color3DUserSpecFuncTable.data(), kN, kN, 1},
      {"4D", {.colourType = 4, .scale = 4}, 2, Color4DFuncTable.data(), kN, kE, Color4DUserSpecFuncTable.data(), kN,
       kE, 4},
      {"4D pattern dither", {.colourType = 4, .pdLevel = 1}, 2, Color4DPatternDFuncTable.data(), kN, kN,
       Color4DUserSpecPatternDFuncTable.data(), kN, kN, 4},
      {"4D under-white", {.colourType = 4, .scale = 2, .underWhite = 1}, 2, Color4DUnderWhiteFuncTable.data(), kN,
       kE, Color4DUserSpecUnderWhiteFuncTable.data(), kN, kE, 4},
      {"4D under-white pattern dither", {.colourType = 4, .pdLevel = 7, .underWhite = 1}, 2,
       Color4DUnderWhitePatternDFuncTable.data(), kN, kN, Color4DUserSpecUnderWhitePatternDFuncTable.data(), kN, kN,
       4},
      {"3D under-white flag ignored", {.underWhite = 1}, 1, Color3DFuncTable.data(), kN, kN,
       Color3DUserSpecFuncTable.data(), kN, kN, 4},
      {"3D white print", {.scale = 2, .inkSet = 34, .wprintMode = 2}, 1, nullptr, kNull, kNull,
       Color3DUserSpecFuncTable.data(), kN, kE, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JFKColorCvtController* ctrl = Create(c.s);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
    EXPECT_EQ(JFKGeColorCvtMode(ctrl), c.mode);
    // The controller's object is the JFKColorCvt, so its kernel slots can be read directly.
    const auto* cvt = static_cast<const JFKColorCvt*>(ctrl->object);
    if (c.mainTable == nullptr) {
      EXPECT_EQ(cvt->mainFunc[0], nullptr);
      EXPECT_EQ(cvt->mainFunc[1], nullptr);
    } else {
      EXPECT_EQ(cvt->mainFunc[0], At(c.mainTable, c.n, c.m0));
      EXPECT_EQ(cvt->mainFunc[1], At(c.mainTable, c.n, c.m1));
      // Whenever a main pair is set the white-print pair stays null.
      EXPECT_EQ(cvt->wprintFunc[0], nullptr);
    }
    EXPECT_EQ(cvt->userFunc[0], At(c.userTable, c.n, c.u0));
    EXPECT_EQ(cvt->userFunc[1], At(c.userTable, c.n, c.u1));
    EXPECT_EQ(cvt->scale, c.s.scale);
    // The default pixel step 3 is kept and reported as the pixel offset.
    EXPECT_EQ(cvt->pixelStep, 3u);
    EXPECT_EQ(JFKGetColorCvtPixelOffset(ctrl), 3u);
    EXPECT_EQ(JFKGetColorCvtTextEnhance(ctrl), 3u);
    // Mode 1 uses LUT type 3 on a 64 grid and mode 2 type 4 on a 32 grid, the same 32
    // JFKGetColorCvt4DLutGridNumCore reports.
    EXPECT_EQ(JFKGetColorCvtLutType(ctrl), c.mode == 1 ? 3u : 4u);
    EXPECT_EQ(JFKGetColorCvtLutGridNum(ctrl), c.mode == 1 ? 64u : 32u);
    // 8-bit samples give one-byte ink quantities in every case.
    EXPECT_EQ(JFKGetInkQuantityElementSize(ctrl), 1u);
  }
}

TEST_F(JFKColorCvtCreate, WhitePrintTakesTheWInkOut) {
  // Ink set 34: LUT colours 1, 2, 3, 0, 16; the W ink is LUT colour 4.
  CvtSetup s{.scale = 2, .inkSet = 34, .wprintMode = 0};
  JFKColorCvtController* ctrl = Create(s);
  ASSERT_NE(ctrl, nullptr);
  // Creation writes into the settings it was given: it stores W ink index 4, clears that ink's
  // weight and cap, and leaves the other weights at the all-ones default.
  EXPECT_EQ(settings_.wprint.wInkIndex, 4);
  EXPECT_EQ(settings_.wprint.weight[4], 0u);
  EXPECT_EQ(settings_.wprint.cap[4], 0u);
  EXPECT_EQ(settings_.wprint.weight[3], 0xFFFFFFFFu);
  const auto* cvt = static_cast<const JFKColorCvt*>(ctrl->object);
  // At scale 2 the white-print pair takes the 5-ink row's normal then expand kernels.
  EXPECT_EQ(cvt->wprintFunc[0], At(Color3DWprintFuncTable.data(), 5, kN));
  EXPECT_EQ(cvt->wprintFunc[1], At(Color3DWprintFuncTable.data(), 5, kE));
  // The object holds its own copy of the white-print parameters, with the W ink already removed.
  EXPECT_EQ(cvt->wprint.wInkIndex, 4);
  EXPECT_EQ(cvt->wprint.cap[4], 0u);
  // Later changes of the settings do not reach the object.
  settings_.wprint.outputMode = 1;
  EXPECT_EQ(cvt->wprint.outputMode, 0);
  // White print without a W ink in the ink set.
  EXPECT_EQ(Create({.wprintMode = 0}), nullptr);
  // Failing for lack of a W ink sets no error code.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

TEST_F(JFKColorCvtCreate, RefusalsAndTheirCodes) {
  struct Case { const char* what; CvtSetup s; uint32_t error; };
  // Parameter faults give 9001, unsupported colour types 9002, a direct plane count that differs
  // from the ink set 9003, and a bad scale 9011; well-formed setups with no kernel for them fail
  // with code 0.
  const Case cases[] = {
      {"bytes per sample 3", {.bytesPerSample = 3}, 9001},
      {"negative pixel step", {.pixelStep = 0x80000000u}, 9001},
      {"negative intent step", {.intentStep = 0xFFFFFFFFu}, 9001},
      {"scale 3", {.scale = 3}, 9011},
      {"scale 0x20002", {.scale = 0x20002}, 9011},
      {"colour type 5", {.colourType = 5}, 9002},
      {"direct 11 inks", {.colourType = 111}, 9002},
      {"direct 2 inks", {.colourType = 102}, 9002},
      {"four components as monochrome photo", {.colourType = 4, .docType = 7}, 9002},
      {"direct count differs from the ink set", {.colourType = 106}, 9003},
      {"no row for 3 output colours", {.inkSet = 2}, 0},
      {"one ink with pattern dither", {.inkSet = 0, .pdLevel = 1}, 0},
      {"direct input halved", {.colourType = 104, .scale = 0x20001}, 0},
      {"direct monochrome photo of 4 output colours", {.colourType = 104, .docType = 7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Create(c.s), nullptr);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.error);
  }
  // Reset so the null-argument refusals are checked for leaving code 0.
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKCreateColorCvtController(nullptr, &halftone_, &settings_, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKCreateColorCvtController(&image_, nullptr, &settings_, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKCreateColorCvtController(&image_, &halftone_, &settings_, nullptr, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

TEST_F(JFKColorCvtCreate, OtherModes) {
  // Doc type 7 on three inputs gives mode 4, LUT type 17 on a 256 grid, and pixel offset 0 in
  // place of the step.
  JFKColorCvtController* gryx = Create({.docType = 7});
  ASSERT_NE(gryx, nullptr);
  EXPECT_EQ(JFKGeColorCvtMode(gryx), 4u);
  EXPECT_EQ(JFKGetColorCvtLutType(gryx), 17u);
  EXPECT_EQ(JFKGetColorCvtLutGridNum(gryx), 256u);
  EXPECT_EQ(JFKGetColorCvtPixelOffset(gryx), 0u);

  // Direct input gives mode 5 with no LUT, two-byte ink quantities for 16-bit samples, and accepts
  // null colour data.
  JFKColorCvtController* direct = Create({.colourType = 106, .scale = 8, .inkSet = 3, .bytesPerSample = 2});
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(JFKGeColorCvtMode(direct), 5u);
  EXPECT_EQ(JFKGetColorCvtLutType(direct), 0u);
  EXPECT_EQ(JFKIfUseLut(direct), 0u);
  EXPECT_EQ(JFKGetInkQuantityElementSize(direct), 2u);
  EXPECT_EQ(JFKSetColorCvtData(direct, nullptr), 0u);

  JFKColorCvtController* directGryx = Create({.colourType = 106, .docType = 7, .inkSet = 3});
  ASSERT_NE(directGryx, nullptr);
  EXPECT_EQ(JFKGeColorCvtMode(directGryx), 6u);
  EXPECT_EQ(JFKGetColorCvtLutGridNum(directGryx), 0u);

  // A null controller makes the getters return 0 and the setters and conversion return 1.
  EXPECT_EQ(JFKGeColorCvtMode(nullptr), 0u);
  EXPECT_EQ(JFKGetInkQuantityElementSize(nullptr), 0u);
  EXPECT_EQ(JFKSetColorCvtData(nullptr, nullptr), 1u);
  EXPECT_EQ(JFKColorConvert(nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 1, 0), 1u);
}

// ---- Per band ---------------------------------------------------------------

// Recording kernels stand in the object's slots, so a test sees which slot
// ran and with what.
struct Call {
  // Arguments of the last kernel call; id -1 means no kernel ran.
  int id = -1;
  const void* form = nullptr;
  uint32_t seed = 0;
  int32_t scale = 0, start = 0, end = 0;
  const uint8_t* in[8] = {};
  const uint8_t* intent[2] = {};
};
// Kernels are plain function pointers with no context, so the record is global and reset before
// each run.
Call g_call;
// What every recording kernel returns, so a test can make a band's kernel fail.
int g_result = 0;

template <int Id>
int Record(JFKColorCvtLut* const*, const void* form, JFKIntermediateData*, uint32_t seed, int32_t, int32_t,
           int32_t scale, const uint8_t* const* const* input, const uint8_t* const* intent, int32_t, int32_t start,
           int32_t end) {
  // One instantiation per slot, so the id alone tells which slot the controller called.
  g_call.id = Id;
  g_call.form = form;
  g_call.seed = seed;
  g_call.scale = scale;
  g_call.start = start;
  g_call.end = end;
  // Copies six plane pointers: three components for each of the two lines.
  for (int i = 0; i < 6; ++i) g_call.in[i] = (*input)[i];
  g_call.intent[0] = intent[0];
  g_call.intent[1] = intent[1];
  return g_result;
}

class JFKColorCvtBand : public JFKColorCvtCreate {
 protected:
  enum { kMain0, kMain1, kUser0, kUser1, kWp0, kWp1 };
  // Replaces every filled kernel slot with a recorder; main and white-print pairs only when
  // creation set them, the user pair always, as the band step is what decides among them.
  void Make(CvtSetup s) {
    ctrl_ = Create(s);
    ASSERT_NE(ctrl_, nullptr);
    cvt_ = static_cast<JFKColorCvt*>(ctrl_->object);
    if (cvt_->mainFunc[0] != nullptr) {
      cvt_->mainFunc[0] = &Record<kMain0>;
      cvt_->mainFunc[1] = &Record<kMain1>;
    }
    cvt_->userFunc[0] = &Record<kUser0>;
    cvt_->userFunc[1] = &Record<kUser1>;
    if (cvt_->wprintFunc[0] != nullptr) {
      cvt_->wprintFunc[0] = &Record<kWp0>;
      cvt_->wprintFunc[1] = &Record<kWp1>;
    }
    // Both LUT classes get a non-null LUT, since a band whose LUT pointer is null is refused
    // before any kernel runs.
    cvt_->lut[0] = cvt_->lut[1] = &lut_;
    // Intermediate buffers match the output colour count, with 128 one-byte columns and an intent
    // plane.
    interm_ = JFKCreateIntermediateData(static_cast<int32_t>(JFKGetOutputColorNum(clr_)), 128, 1, 1, nullptr, -1,
                                        mem_.get());
    rand_ = JFKCreateRandNum(mem_.get());
    ASSERT_NE(interm_, nullptr);
    g_call = Call{};
    g_result = 0;
  }
  uint32_t Run(const uint8_t* const* planes, uint32_t lines, int32_t start = 0, int32_t width = 8,
               uint32_t line = 0) {
    g_call = Call{};
    return JFKColorConvert(ctrl_, interm_, rand_, planes, intents_, width, start, lines, line);
  }
  JFKColorCvtController* ctrl_ = nullptr;
  JFKColorCvt* cvt_ = nullptr;
  JFKColorCvtLut lut_{};
  JFKIntermediateData* interm_ = nullptr;
  JFKRandNum* rand_ = nullptr;
  uint8_t a_[64] = {}, b_[64] = {}, i0_[64] = {}, i1_[64] = {};
  const uint8_t* two_[6] = {a_, a_ + 1, a_ + 2, b_, b_ + 1, b_ + 2};
  const uint8_t* same_[6] = {a_, a_ + 1, a_ + 2, a_, a_ + 1, a_ + 2};
  const uint8_t* intents_[2] = {i0_, i1_};
  uint32_t user_[256] = {};
};

TEST_F(JFKColorCvtBand, SlotFollowsTheRepeatedLine) {
  struct Case { uint32_t scale; const uint8_t* const* planes; uint32_t lines; int slot; };
  for (const Case& c : {Case{2, two_, 2, kMain0}, Case{2, same_, 2, kMain1}, Case{2, two_, 1, kMain1},
                        Case{1, two_, 2, kMain0}}) {
    Make({.scale = c.scale});
    ASSERT_EQ(Run(c.planes, c.lines, 2, 6), 0u);
    EXPECT_EQ(g_call.id, c.slot);
    EXPECT_EQ(g_call.scale, static_cast<int32_t>(c.scale));
    EXPECT_EQ(g_call.start, 2);
    // end is start + width: 2 + 6 gives 8.
    EXPECT_EQ(g_call.end, 8);
    // With no user table or white print the form argument is null.
    EXPECT_EQ(g_call.form, nullptr);
    // One line: line 1 repeats line 0.
    EXPECT_EQ(g_call.in[3], c.lines == 2 ? c.planes[3] : c.planes[0]);
    // No intent plane: both intent pointers share one zero byte.
    ASSERT_NE(g_call.intent[0], nullptr);
    EXPECT_EQ(g_call.intent[0], g_call.intent[1]);
    EXPECT_EQ(*g_call.intent[0], 0);
    EXPECT_EQ(interm_->vExpansion, c.slot == kMain1 ? 1u : 0u);
  }
}

// The user pair runs only with both an intent plane and a user table, and then it wins over white
// print; otherwise white print runs its pair with the object's own parameters as form, even
// without intent plane.
TEST_F(JFKColorCvtBand, UserAndWhitePrintPairs) {
  struct Case {
    const char* what;
    uint32_t intentStep;
    bool userTable;
    int32_t wprint;
    int slot;
  };
  const Case cases[] = {
      {"no intent plane: user table unused", 0, true, -1, kMain0},
      {"intent plane and user table", 1, true, -1, kUser0},
      {"intent plane, no user table", 1, false, -1, kMain0},
      {"white print with user table and intent plane", 1, true, 2, kUser0},
      {"white print", 1, false, 2, kWp0},
      {"white print, no intent plane", 0, true, 0, kWp0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ink set 34 has a W ink, so each white-print mode here can be created; with -1 the main pair
    // is set instead.
    Make({.inkSet = 34, .wprintMode = c.wprint, .intentStep = c.intentStep});
    // Set after creation so the same setup runs with and without a user table.
    cvt_->userTable = c.userTable ? user_ : nullptr;
    ASSERT_EQ(Run(two_, 2), 0u);
    EXPECT_EQ(g_call.id, c.slot);
    EXPECT_EQ(g_call.form, c.slot == kWp0 ? static_cast<const void*>(&cvt_->wprint)
                                         : c.userTable ? static_cast<const void*>(user_) : nullptr);
    // With an intent plane the caller's intent lines reach the kernel unchanged.
    if (c.intentStep != 0) {
      EXPECT_EQ(g_call.intent[0], i0_);
      EXPECT_EQ(g_call.intent[1], i1_);
    }
  }
}

TEST_F(JFKColorCvtBand, SeedFromTheLinePair) {
  Make({});
  JFKRandNum* ref = JFKCreateRandNum(mem_.get());
  for (uint32_t line : {0u, 1u, 6u, 7u, 1001u}) {
    ASSERT_EQ(Run(two_, 2, 0, 8, line), 0u);
    EXPECT_EQ(g_call.seed, JFKGetRandNum(ref, line / 2)) << line;
  }
}

TEST_F(JFKColorCvtBand, RefusalsWriteNothingAndRunNoKernel) {
  // Halving with an intent plane, so odd start and width and a missing intent line are all
  // refused.
  Make({.scale = 0x20001, .intentStep = 1});
  const uint8_t* missing[6] = {a_, a_ + 1, nullptr, b_, b_ + 1, b_ + 2};
  const uint8_t* noIntent[2] = {i0_, nullptr};
  struct Case { const char* what; const uint8_t* const* planes; const uint8_t* const* intent; uint32_t lines;
                int32_t start, width; };
  // Halving needs even start and width, start + width must stay within 64 pixels, only 1 or 2
  // lines are taken, and every component pointer and both intent lines must be present.
  const Case cases[] = {
      {"odd start when halving", two_, intents_, 2, 1, 4},
      {"odd width when halving", two_, intents_, 2, 0, 3},
      {"past the pixels per line", two_, intents_, 2, 60, 6},
      {"negative start", two_, intents_, 2, -2, 4},
      {"three lines", two_, intents_, 3, 0, 4},
      {"missing component", missing, intents_, 2, 0, 4},
      {"missing intent line", two_, noIntent, 2, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_call = Call{};
    EXPECT_EQ(JFKColorConvert(ctrl_, interm_, rand_, c.planes, c.intent, c.width, c.start, c.lines, 0), 1u);
    EXPECT_EQ(g_call.id, -1);
  }
  EXPECT_EQ(Run(two_, 2, 2, 4), 0u);  // even start and width
  // In this mode a null intermediate or a null generator is refused too, unlike direct input,
  // which takes a null generator.
  EXPECT_EQ(JFKColorConvert(ctrl_, nullptr, rand_, two_, intents_, 4, 0, 2, 0), 1u);
  EXPECT_EQ(JFKColorConvert(ctrl_, interm_, nullptr, two_, intents_, 4, 0, 2, 0), 1u);
  // LUTs not yet handed over.
  cvt_->lut[0] = nullptr;
  EXPECT_EQ(Run(two_, 2, 0, 4), 1u);
  EXPECT_EQ(g_call.id, -1);
}

TEST_F(JFKColorCvtBand, BufferTooNarrowAndFailingKernel) {
  Make({.scale = 8});
  // A buffer made for 128 columns holds 136: 17 pixels at scale 8.
  EXPECT_EQ(Run(two_, 2, 0, 17), 0u);
  // Start 1 moves the end to pixel 18, 144 columns, and the band is refused before any kernel
  // runs.
  EXPECT_EQ(Run(two_, 2, 1, 17), 1u);
  EXPECT_EQ(g_call.id, -1);
  // Intermediate buffers of another ink count.
  for (int32_t inks : {3, 6}) {
    JFKIntermediateData* other = JFKCreateIntermediateData(inks, 128, 1, 0, nullptr, -1, mem_.get());
    // Intermediate buffers for 3 or 6 inks do not match the controller's 4 and are refused.
    EXPECT_EQ(JFKColorConvert(ctrl_, other, rand_, two_, intents_, 4, 0, 2, 0), 1u) << inks;
  }
  // A kernel that fails its band fails the conversion.
  g_result = 1;
  EXPECT_EQ(Run(two_, 2, 0, 4), 1u);
  // The kernel did run; its failure is what the conversion returns.
  EXPECT_EQ(g_call.id, kMain0);
}

TEST_F(JFKColorCvtBand, FourInputBandThroughTheFourInputKernel) {
  ctrl_ = Create({.colourType = 4});
  ASSERT_NE(ctrl_, nullptr);
  cvt_ = static_cast<JFKColorCvt*>(ctrl_->object);
  // Every node of the 32^4 grid holds inks 10, 20, 30, 40.
  std::vector<uint32_t> grid(32 * 32 * 32 * 32, 10u | 30u << 8 | 20u << 16 | 40u << 24);
  // Copies the empty fixture LUT and sets only the grid.
  JFKColorCvtLut lut4 = lut_;
  lut4.grid = grid.data();
  cvt_->lut[0] = cvt_->lut[1] = &lut4;
  interm_ = JFKCreateIntermediateData(4, 64, 1, 0, nullptr, -1, mem_.get());
  rand_ = JFKCreateRandNum(mem_.get());
  const uint8_t* planes[8] = {a_, a_, a_, a_, b_, b_, b_, b_};
  // Null intent lines are accepted when the setup has no intent plane.
  EXPECT_EQ(JFKColorConvert(ctrl_, interm_, rand_, planes, nullptr, 4, 0, 2, 0), 0u);
  for (int c = 0; c < 4; ++c)
    for (int l = 0; l < 2; ++l)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(JFKGetInkQuantityBuf(interm_, c, l)[x], 10 * (c + 1)) << c << " " << x;
}

// ---- One pixel --------------------------------------------------------------

TEST_F(JFKColorCvtCreate, OnePixelThroughTheLutOfItsIntentClass) {
  JFKColorCvtController* ctrl = Create({});  // 4 inks, mode 1
  ASSERT_NE(ctrl, nullptr);
  auto* cvt = static_cast<JFKColorCvt*>(ctrl->object);
  // Every node of LUT class 0 holds inks 10, 20, 30, 40 and of class 1
  // 50, 60, 70, 80 (packed bytes 0, 2, 1, 3 hold inks 0, 1, 2, 3).
  std::vector<uint32_t> grid0(64 * 64 * 64, 10u | 30u << 8 | 20u << 16 | 40u << 24);
  std::vector<uint32_t> grid1(64 * 64 * 64, 50u | 70u << 8 | 60u << 16 | 80u << 24);
  static JFKColorCvtLut lut0{}, lut1{};
  lut0.grid = grid0.data();
  lut1.grid = grid1.data();
  // Both LUTs get the same decode and encode tables, so only the grid tells the two classes apart.
  for (JFKColorCvtLut* l : {&lut0, &lut1}) {
    ASSERT_EQ(JFKGetDbgDecTable(l->decTable, 120, 100), 0u);
    ASSERT_EQ(JFKGetDbgEncTable(l->encTable, 120, 100), 0u);
  }
  uint8_t out[4] = {};
  const uint8_t px[4] = {0, 255, static_cast<uint8_t>(Rebuild3DGridPos64[5]), 0x05};
  // Arguments after the pixel are input type, mode, class switch and ink count; with no LUT handed
  // over the call fails.
  EXPECT_EQ(JFKGetColorConvertColorConvertData(ctrl, out, px, 3, 1, 1, 4), 1u);  // no LUT yet
  cvt->lut[0] = &lut0;
  cvt->lut[1] = &lut1;
  struct Case { uint8_t intent; uint32_t sw; uint8_t first; };
  // With switch 1, intent 0x05 reads LUT class 1 (first ink 50) and 0x06 class 0 (first ink 10);
  // with switch 0 class 0 is used whatever the intent.
  for (const Case& c : {Case{0x05, 1, 50}, Case{0x06, 1, 10}, Case{0x05, 0, 10}}) {
    uint8_t p[4] = {px[0], px[1], px[2], c.intent};
    ASSERT_EQ(JFKGetColorConvertColorConvertData(ctrl, out, p, 3, 1, c.sw, 4), 0u);
    EXPECT_EQ(out[0], c.first);
    EXPECT_EQ(out[1], c.first + 10);
    EXPECT_EQ(out[2], c.first + 20);
    EXPECT_EQ(out[3], c.first + 30);
  }
  EXPECT_EQ(JFKGetColorConvertColorConvertData(ctrl, out, px, 3, 2, 0, 4), 1u);  // type 3 needs mode 1
  EXPECT_EQ(JFKGetColorConvertColorConvertData(ctrl, out, px, 4, 2, 0, 4), 1u);  // controller is mode 1
  // Five inks differs from the controller's four and is refused.
  EXPECT_EQ(JFKGetColorConvertColorConvertData(ctrl, out, px, 3, 1, 0, 5), 1u);  // ink count
  EXPECT_EQ(JFKGetColorConvertColorConvertData(nullptr, out, px, 3, 1, 0, 4), 1u);
}

TEST_F(JFKColorCvtCreate, BuiltKernelRunsThroughTheController) {
  // Every node holds inks 10, 20, 30, 40, so every pixel gets them, on both
  // lines and at every scale position.
  std::vector<uint32_t> grid(64 * 64 * 64, 10u | 30u << 8 | 20u << 16 | 40u << 24);
  static JFKColorCvtLut lut{};
  lut.grid = grid.data();
  // The real kernel needs the pre, decode and encode tables; the uniform grid makes every output
  // equal the node value at any input.
  ASSERT_EQ(JFKGetPreTable(lut.preTable, 64, 3), 0u);
  ASSERT_EQ(JFKGetDbgDecTable(lut.decTable, 120, 100), 0u);
  ASSERT_EQ(JFKGetDbgEncTable(lut.encTable, 120, 100), 0u);
  for (uint32_t scale : {1u, 2u}) {
    JFKColorCvtController* ctrl = Create({.scale = scale, .intentStep = 1});
    ASSERT_NE(ctrl, nullptr);
    auto* cvt = static_cast<JFKColorCvt*>(ctrl->object);
    cvt->lut[0] = cvt->lut[1] = &lut;
    // 16 columns hold 8 pixels at scale 2.
    JFKIntermediateData* interm = JFKCreateIntermediateData(4, 16, 1, 1, nullptr, -1, mem_.get());
    JFKRandNum* rand = JFKCreateRandNum(mem_.get());
    // Line values vary so a result equal to the node value does not depend on the input; intents
    // are zero.
    uint8_t line0[24], line1[24], in0[8] = {}, in1[8] = {};
    for (int i = 0; i < 24; ++i) {
      line0[i] = static_cast<uint8_t>(i * 11);
      line1[i] = static_cast<uint8_t>(255 - i * 7);
    }
    const uint8_t* planes[6] = {line0, line0 + 1, line0 + 2, line1, line1 + 1, line1 + 2};
    const uint8_t* intents[2] = {in0, in1};
    ASSERT_EQ(JFKColorConvert(ctrl, interm, rand, planes, intents, 8, 0, 2, 0), 0u) << scale;
    // Every column of both lines is checked, 8 at scale 1 and 16 at scale 2.
    for (uint32_t l = 0; l < 2; ++l)
      for (int c = 0; c < 4; ++c)
        for (uint32_t x = 0; x < 8 * scale; ++x)
          ASSERT_EQ(JFKGetInkQuantityBuf(interm, c, l)[x], 10 * (c + 1)) << scale << l << c << x;
  }
}

// ---- Direct input -----------------------------------------------------------

TEST_F(JFKColorCvtCreate, DirectExpandAtScaleFourByHand) {
  // Four planes, pixel step 2, intent step 2, scale 4; plane 2 is direct-ink-off.
  JFKColorCvtController* ctrl = Create({.colourType = 104, .scale = 4, .pixelStep = 2, .intentStep = 2});
  ASSERT_NE(ctrl, nullptr);
  // Ink 2 is off, so its buffers must come out all zeros.
  const uint32_t off[4] = {0, 0, 1, 0};
  // 16 columns hold 4 pixels at scale 4.
  JFKIntermediateData* interm = JFKCreateIntermediateData(4, 16, 1, 1, off, -1, mem_.get());
  ASSERT_NE(interm, nullptr);
  // Plane c of line l holds sample (x) = 100 l + 10 c + x at x x 2; odd bytes 0xEE.
  uint8_t src[2][4][8];
  const uint8_t* planes[8];
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 4; ++c) {
      for (int x = 0; x < 4; ++x) {
        src[l][c][2 * x] = static_cast<uint8_t>(100 * l + 10 * c + x);
        src[l][c][2 * x + 1] = 0xEE;
      }
      planes[l * 4 + c] = src[l][c];
    }
  const uint8_t i0[8] = {1, 0xEE, 2, 0xEE, 3, 0xEE, 4, 0xEE};
  const uint8_t i1[8] = {5, 0xEE, 6, 0xEE, 7, 0xEE, 8, 0xEE};
  const uint8_t* intents[2] = {i0, i1};
  // Pixels 1 and 2 -> columns 4..11.
  ASSERT_EQ(JFKColorConvert(ctrl, interm, nullptr, planes, intents, 2, 1, 2, 0), 0u);
  const uint8_t plane0line0[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0};
  const uint8_t plane3line1[16] = {0, 0, 0, 0, 131, 131, 131, 131, 132, 132, 132, 132, 0, 0, 0, 0};
  const uint8_t zeros[16] = {};
  const uint8_t intent0[16] = {0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0};
  const uint8_t intent1[16] = {0, 0, 0, 0, 6, 6, 6, 6, 7, 7, 7, 7, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(JFKGetInkQuantityBuf(interm, 0, 0), plane0line0, 16), 0);
  EXPECT_EQ(std::memcmp(JFKGetInkQuantityBuf(interm, 3, 1), plane3line1, 16), 0);
  EXPECT_EQ(std::memcmp(JFKGetInkQuantityBuf(interm, 2, 0), zeros, 16), 0);
  EXPECT_EQ(std::memcmp(JFKGetInkQuantityBuf(interm, 2, 1), zeros, 16), 0);
  EXPECT_EQ(std::memcmp(JFKGetIntentBuf(interm, 0), intent0, 16), 0);
  EXPECT_EQ(std::memcmp(JFKGetIntentBuf(interm, 1), intent1, 16), 0);
  uint32_t start = 0, width = 0;
  // The written area is pixel 1 times scale 4 for start and 2 pixels times 4 for width.
  JFKGetWrittenArea(interm, &start, &width);
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(width, 8u);
  EXPECT_EQ(interm->vExpansion, 0u);

  // One line: V-expansion, line 0 only.
  ASSERT_EQ(JFKColorConvert(ctrl, interm, nullptr, planes, intents, 1, 0, 1, 0), 0u);
  EXPECT_EQ(interm->vExpansion, 1u);
  const uint8_t head[4] = {0, 0, 0, 0};
  // Pixel 0 of plane 0 is 0, so this checks the head is written, not kept.
  EXPECT_EQ(std::memcmp(JFKGetInkQuantityBuf(interm, 0, 0), head, 4), 0);
  EXPECT_EQ(JFKGetInkQuantityBuf(interm, 1, 0)[0], 10);

  // Refusals: too wide for the buffer (24 columns), past the pixels per
  // line, missing plane.
  EXPECT_EQ(JFKColorConvert(ctrl, interm, nullptr, planes, intents, 4, 3, 2, 0), 1u);
  // 63 + 2 passes the 64 pixels per line.
  EXPECT_EQ(JFKColorConvert(ctrl, interm, nullptr, planes, intents, 2, 63, 2, 0), 1u);
  const uint8_t* gap[8] = {planes[0], planes[1], nullptr, planes[3], planes[4], planes[5], planes[6], planes[7]};
  // A missing plane is refused even though plane 2 is off.
  EXPECT_EQ(JFKColorConvert(ctrl, interm, nullptr, gap, intents, 2, 0, 2, 0), 1u);
}

TEST_F(JFKColorCvtCreate, DirectExpandSixteenBit) {
  // Type 101, one plane for ink set 0, 16-bit samples one sample apart, doubled by scale 2.
  JFKColorCvtController* ctrl = Create({.colourType = 101, .scale = 2, .inkSet = 0, .bytesPerSample = 2,
                                        .pixelStep = 1});
  ASSERT_NE(ctrl, nullptr);
  JFKIntermediateData* interm = JFKCreateIntermediateData(1, 8, 2, 0, nullptr, -1, mem_.get());
  ASSERT_NE(interm, nullptr);
  // Little-endian pairs: 0x34, 0x12 gives 0x1234 and 0xCD, 0xAB gives 0xABCD, each written to two
  // columns.
  const uint8_t line[4] = {0x34, 0x12, 0xCD, 0xAB};
  const uint8_t* planes[1] = {line};
  ASSERT_EQ(JFKColorConvert(ctrl, interm, nullptr, planes, nullptr, 2, 0, 1, 0), 0u);
  const uint16_t* out = JFKGetInkQuantityBuf16(interm, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 0x1234);
  EXPECT_EQ(out[1], 0x1234);
  EXPECT_EQ(out[2], 0xABCD);
  EXPECT_EQ(out[3], 0xABCD);
  // An 8-bit buffer does not take 16-bit samples.
  JFKIntermediateData* narrow = JFKCreateIntermediateData(1, 8, 1, 0, nullptr, -1, mem_.get());
  EXPECT_EQ(JFKColorConvert(ctrl, narrow, nullptr, planes, nullptr, 2, 0, 1, 0), 1u);
}

// ---- White print ------------------------------------------------------------

TEST(JFKColorCvtWPrint, Defaults) {
  JFKWPrintParam p;
  // Filling with 0x5A first makes any word the default setter skips show as 0x5A5A5A5A.
  std::memset(&p, 0x5A, sizeof(p));
  JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
  uint32_t w[46];
  std::memcpy(w, &p, sizeof(w));
  for (int i = 0; i < 46; ++i) {
    // Of the 46 words, words 1, 29, 30 and 41 on default to zero, all others to all-ones.
    const bool zero = i == 1 || i == 29 || i == 30 || i >= 41;
    EXPECT_EQ(w[i], zero ? 0u : 0xFFFFFFFFu) << "word " << i;
  }
}

TEST(JFKColorCvtWPrint, AcceptanceByFlagsAndMode) {
  // Per flags value, per mode -1, 0, 1, 2: 'v' valid, 'x' invalid, or the
  // digit of the flags a valid check leaves.
  struct Row { uint32_t flags; const char* result; };
  // Example: flags 1 is invalid for mode -1, valid for 0 and 2, and valid for 1 but cleared to 0;
  // flags 3 with mode 1 keeps 2; flags 4 is invalid in every mode.
  const Row rows[] = {{0, "v" "x" "v" "x"}, {1, "x" "v" "0" "v"}, {2, "x" "x" "v" "x"},
                      {3, "x" "v" "2" "v"}, {4, "x" "x" "x" "x"}};
  for (const Row& r : rows) {
    for (int m = 0; m < 4; ++m) {
      JFKWPrintParam p;
      JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
      p.flags = r.flags;
      p.outputMode = m - 1;
      const char want = r.result[m];
      EXPECT_EQ(JFKCheckColorCvtWPrintParam(&p), want == 'x' ? 1u : 0u) << r.flags << " " << m - 1;
      EXPECT_EQ(p.flags, want == '0' ? 0u : want == '2' ? 2u : r.flags) << r.flags << " " << m - 1;
    }
  }
  EXPECT_EQ(JFKCheckColorCvtWPrintParam(nullptr), 1u);
}

TEST(JFKColorCvtWPrint, OutputAndWInformation) {
  JFKWPrintParam p;
  JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
  // Modes -1 to 2 are accepted with result 1 and stored as given.
  for (uint32_t mode : {0xFFFFFFFFu, 0u, 1u, 2u}) {
    EXPECT_EQ(JFKSetColorCvtWPrintOutputInfo(&p, &mode), 1u);
    EXPECT_EQ(p.outputMode, static_cast<int32_t>(mode));
  }
  for (uint32_t mode : {3u, 0xFFFFFFFEu}) {
    // 3 and -2 are refused with 0 and leave the mode at 2 from the last accepted call.
    EXPECT_EQ(JFKSetColorCvtWPrintOutputInfo(&p, &mode), 0u);
    EXPECT_EQ(p.outputMode, 2);
  }
  uint32_t in[27];
  // Words 0..11 are weights, 12..23 caps, then upper, lower and multiplier.
  for (int i = 0; i < 12; ++i) {
    in[i] = 1000u * i;
    in[12 + i] = 0x100u * i;
  }
  in[24] = 0xFF000;  // upper
  in[25] = 0x1000;   // lower
  in[26] = 16;
  ASSERT_EQ(JFKSetColorCvtWPrintWInfo(&p, in), 1u);
  EXPECT_EQ(p.flags, 1u);
  EXPECT_EQ(p.weight[11], 11000u);
  // Caps, upper and lower are stored shifted left by 8: 0x300 gives 0x30000, 0x1000 gives
  // 0x100000.
  EXPECT_EQ(p.cap[3], 0x30000u);
  EXPECT_EQ(p.upper, 0xFF00000u);
  EXPECT_EQ(p.lower, 0x100000u);
  EXPECT_EQ(p.upperScaled, 0xFF00000u);  // 0xFF000000 capped
  // The scaled lower is lower times the multiplier: 0x100000 * 16 = 0x1000000.
  EXPECT_EQ(p.lowerScaled, 0x1000000u);
  EXPECT_EQ(p.multiplier, 16u);
  // Refused values change nothing.
  const JFKWPrintParam before = p;
  struct Bad { int word; uint32_t value; };
  // Too large a weight, cap, upper, lower or multiplier each refuses the whole call; the
  // parameters stay byte-identical to before.
  for (const Bad& b : {Bad{0, 32769}, Bad{23, 0xFF001}, Bad{24, 0xFF001}, Bad{25, 0xFF001}, Bad{26, 17}}) {
    uint32_t bad[27];
    std::memcpy(bad, in, sizeof(in));
    bad[b.word] = b.value;
    if (b.word == 0) bad[1] = 5;  // a valid word after the bad one
    EXPECT_EQ(JFKSetColorCvtWPrintWInfo(&p, bad), 0u) << b.word;
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(p)), 0) << b.word;
  }
}

// The curve blob: count, 256 (u16 LE), 2, 12, then count x 256 u16 LE.
std::vector<uint8_t> CurveBlob(uint8_t count) {
  // Byte 0 is the curve count, bytes 1..2 are 256 little-endian, then 2 and 12; curve n, entry i
  // holds n * 0x1000 + i * 3.
  std::vector<uint8_t> b = {count, 0x00, 0x01, 2, 12};
  for (int n = 0; n < count; ++n)
    for (int i = 0; i < 256; ++i) {
      const uint16_t v = static_cast<uint16_t>(n * 0x1000 + i * 3);
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    }
  return b;
}

TEST(JFKColorCvtWPrint, ReductionInformationAndCurves) {
  JfkMemory mem;
  JFKWPrintParam p;
  JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
  std::vector<uint8_t> blob = CurveBlob(3);
  const uintptr_t addr = reinterpret_cast<uintptr_t>(blob.data());
  // Word 0 must be 3, words 9 and 10 name the curves for slots 0 and 1, and words 12 and 13 hold
  // the low and high halves of the blob's address.
  uint32_t in[14] = {3, 10, 20, 30, 0, 40, 90, 60, 0, 2, 0, 0,
                     static_cast<uint32_t>(addr), static_cast<uint32_t>(uint64_t{addr} >> 32)};
  ASSERT_EQ(JFKSetColorCvtWPrintReductionInfo(&p, in, mem.get()), 1u);
  // Accepting reduction info sets flags to 2.
  EXPECT_EQ(p.flags, 2u);
  EXPECT_EQ(p.threshold[2], 30u);
  EXPECT_EQ(p.value[0], 40u);
  EXPECT_EQ(p.thresholdEnd, 0u);
  EXPECT_EQ(p.valueEnd, 0u);
  EXPECT_EQ(p.maxValue, 90u);
  ASSERT_NE(p.curve[0], nullptr);
  ASSERT_NE(p.curve[1], nullptr);
  // Word 9 is 2, so slot 0 holds curve 2: 2 * 0x1000 at entry 0 and 765 more at entry 255; slot 1
  // holds curve 0, whose entry 1 is 3.
  EXPECT_EQ(p.curve[0][0], 0x2000u);      // curve 2, entry 0
  EXPECT_EQ(p.curve[0][255], 0x2000u + 765u);
  EXPECT_EQ(p.curve[1][1], 3u);           // curve 0, entry 1
  // Refused: a curve number past the count, a bad header byte, a first word
  // other than 3, a value above 255. Nothing changes.
  const JFKWPrintParam before = p;
  struct Bad { int word; uint32_t value; };
  for (const Bad& b : {Bad{10, 3}, Bad{0, 2}, Bad{7, 256}, Bad{1, 256}}) {
    uint32_t bad[14];
    std::memcpy(bad, in, sizeof(in));
    bad[b.word] = b.value;
    EXPECT_EQ(JFKSetColorCvtWPrintReductionInfo(&p, bad, mem.get()), 0u) << b.word;
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(p)), 0) << b.word;
  }
  // A zero curve count or any changed header byte 2, 3 or 4 makes the blob refused.
  for (int byte : {0, 2, 3, 4}) {
    std::vector<uint8_t> badBlob = blob;
    badBlob[byte] = byte == 0 ? 0 : 7;
    uint32_t bad[14];
    std::memcpy(bad, in, sizeof(in));
    const uintptr_t a = reinterpret_cast<uintptr_t>(badBlob.data());
    bad[12] = static_cast<uint32_t>(a);
    bad[13] = static_cast<uint32_t>(uint64_t{a} >> 32);
    EXPECT_EQ(JFKSetColorCvtWPrintReductionInfo(&p, bad, mem.get()), 0u) << byte;
  }
  // Curve number 3 is past a count of 3, and 128 entries do not match the header's 256, so both
  // return null.
  EXPECT_EQ(GetReductionCurve(blob.data(), 3, 256, 2, 3, mem.get()), nullptr);
  EXPECT_EQ(GetReductionCurve(blob.data(), 3, 128, 2, 0, mem.get()), nullptr);
}

}  // namespace
