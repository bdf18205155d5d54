// The binarisation controller: creation by halftone type, OUT_BIT, mode and
// element size, the binarise modes of the hybrid mode table, and the
// job-start and page steps through the outer functions.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKDataShift.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKRuntimeDither.h"
#include "support/JfkMemory.h"

namespace {

// Fixture shared by the controller tests: each test gets its own memory object and a colour
// manager for ink set 1. The error info is cleared before and after each test, so an error code
// left by one test cannot reach the checks of the next.
class BinarizeControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JFKSetErrorInfo(0);
    clr_ = JFKCreateClrMgr(1, 2, 0, mem_.get());  // four colours, 3 dot sizes
    ASSERT_NE(clr_, nullptr);
  }
  void TearDown() override { JFKSetErrorInfo(0); }

  // Create overwrites only the four halftone fields it needs (ink set 1, type, output dot code,
  // 720 by 720), so values from an earlier call never carry over. It passes the fixture's colour
  // manager unless another is given. Width is the pixels per line, and size is the element size: 2
  // gives the 16-bit kernel below.
  JFKBnrzCtrl* Create(uint32_t type, uint32_t outBit, uint32_t mode = 1, uint32_t size = 1, uint32_t width = 100,
                      JFKClrMgr* clr = nullptr) {
    ht_.ulInkSetId = 1;
    ht_.ulHalftoneType = type;
    ht_.ulOutputDotCode = outBit;
    ht_.ulHRes = ht_.ulVRes = 720;
    return JFKCreateBinarizeController(&ht_, &printMode_, mode, width, size, clr != nullptr ? clr : clr_, mem_.get());
  }

  qztest::JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  // Value-initialised, so every field that Create does not set reads as zero.
  _JFK_HALFTONE_INFO ht_{};
  // Passed only by address; a null pointer in its place is refused in the creation test.
  int printMode_ = 0;
};

// Each case gives type, OUT_BIT, mode and element size, whether a controller is made, and the
// error code left afterwards. Resetting the error info before each case means the code read
// belongs to that case alone.
TEST_F(BinarizeControllerTest, CreationByTypeOutBitModeAndSize) {
  struct Case {
    uint32_t type, outBit, mode, size;
    bool made;
    uint32_t error;
  };
  // The first two rows differ only in mode and give different codes, so the mode is tested first.
  // Element sizes 0 and 3, OUT_BIT 3, and types 4 and 7 all return null while leaving the error
  // code at 0.
  const Case cases[] = {
      {5, 34, 4, 1, false, 8401},  // the mode is tested before the type
      {5, 34, 1, 1, false, 8402}, {3, 34, 6, 1, false, 8401}, {3, 34, 1, 1, true, 0},
      {3, 3, 1, 1, false, 0},     {3, 1, 1, 0, false, 0},     {3, 1, 1, 3, false, 0},
      {4, 1, 1, 1, false, 0},     {7, 1, 1, 1, false, 0},     {5, 2, 1, 1, true, 0},
      {6, 1, 1, 2, true, 0},
  };
  for (const Case& c : cases) {
    JFKSetErrorInfo(0);
    JFKBnrzCtrl* ctrl = Create(c.type, c.outBit, c.mode, c.size);
    EXPECT_EQ(ctrl != nullptr, c.made) << c.type << " " << c.outBit << " " << c.mode << " " << c.size;
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.error) << c.type << " " << c.outBit;
  }
  EXPECT_EQ(JFKCreateBinarizeController(nullptr, &printMode_, 1, 8, 1, clr_, mem_.get()), nullptr);
  // A creatable type and OUT_BIT are set first, so the next two refusals can come only from the
  // null print mode and the null manager.
  ht_.ulHalftoneType = 3;
  ht_.ulOutputDotCode = 1;
  EXPECT_EQ(JFKCreateBinarizeController(&ht_, nullptr, 1, 8, 1, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKCreateBinarizeController(&ht_, &printMode_, 1, 8, 1, nullptr, mem_.get()), nullptr);
}

// OUT_BIT 34 with element size 1 sets only the 8-bit 2-bit kernel. The dither mode read back is
// the mode that was passed, and a null binariser reads as 0xFFFFFFFF.
TEST_F(BinarizeControllerTest, OutBit34GivesTwoBitsAndTheTwoBitKernels) {
  JFKBnrzCtrl* ctrl = Create(3, 34);
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(ctrl->kind, 1u);
  EXPECT_EQ(JFKGetBnrzBitPerColor(ctrl), 2u);
  EXPECT_EQ(ctrl->evrClr->dither->kernel8, &JFKBinarizeDitherIn8BitOut2Bit);
  EXPECT_EQ(ctrl->evrClr->dither->kernel16, nullptr);
  EXPECT_EQ(JFKGetBnrzDitheMode(ctrl->evrClr->dither), 1u);
  EXPECT_EQ(JFKGetBnrzDitheMode(nullptr), 0xFFFFFFFFu);
  // Mode 6 with 16-bit inks takes the same 16-bit kernel as the others.
  JFKBnrzCtrl* gryx = Create(3, 1, 6, 2);
  ASSERT_NE(gryx, nullptr);
  EXPECT_EQ(gryx->evrClr->dither->kernel16, &JFKBinarizeDitherIn16BitOut1Bit);
  // Companions: runtime dither and SML, data shift in its built-in state,
  // dot counter, no hybrid controller.
  const JFKBnrzEvrClr* e = ctrl->evrClr;
  EXPECT_NE(e->runtimeDither, nullptr);
  EXPECT_NE(e->runtimeSml, nullptr);
  EXPECT_EQ(JFKIsDataShiftCorrection(e->dataShift), 0);
  EXPECT_NE(e->countDot, nullptr);
  EXPECT_EQ(e->clrMgr, clr_);
  // The loop walks every hybrid slot, so creation makes none of them.
  for (const JFKHybridEDCtrl* h : e->hybrid) EXPECT_EQ(h, nullptr);
}

TEST_F(BinarizeControllerTest, PixelsPerLineRaisedToAMultipleOfEight) {
  // Widths are rounded up to the next multiple of eight: 1 gives 8 and 9 gives 16. Both 8 and
  // 0xFFFFFFF8, the largest 32-bit multiple of eight, stay as they are.
  for (auto [width, want] : {std::pair{1u, 8u}, {8u, 8u}, {9u, 16u}, {0xFFFFFFF8u, 0xFFFFFFF8u}}) {
    JFKBnrzCtrl* ctrl = Create(3, 1, 1, 1, width);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(JFKGetBnrzPixelSize(ctrl), want) << width;
  }
  // A null controller reads as 0 for both the pixel size and the bits per colour.
  EXPECT_EQ(JFKGetBnrzPixelSize(nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzBitPerColor(nullptr), 0u);
}

TEST_F(BinarizeControllerTest, BinariseModes) {
  // Types 3, 5 and 6 are accepted with 0, and type 4 is refused with 1.
  EXPECT_EQ(JFKCheckHtType(3), 0u);
  EXPECT_EQ(JFKCheckHtType(5), 0u);
  EXPECT_EQ(JFKCheckHtType(6), 0u);
  EXPECT_EQ(JFKCheckHtType(4), 1u);
  // Type 3: dither for any ink set, also one without a hybrid row.
  for (int32_t set : {0, 11, 38, 99}) EXPECT_EQ(JFKGetBinarizeMode(set, 3, 0), 1u) << set;
  // Colour index 12 gives 0 even for type 3, while index 0 gave dither for every ink set tried.
  EXPECT_EQ(JFKGetBinarizeMode(11, 3, 12), 0u);
  // Types 5 and 6: the row's colour count of mode 2.
  struct Case {
    int32_t inkSet;
    uint32_t colours;
  };
  // For each case, colour indices below the count are mode 2 and the rest are 0, under both types.
  // For example, set 26 gives 2 at indices 0 to 3 and 0 from 4 to 11. Sets with a count of 0 give
  // 0 everywhere.
  const Case cases[] = {{0, 1}, {2, 3}, {26, 4}, {34, 5}, {46, 6}, {49, 7}, {45, 8}, {40, 9}, {48, 10}, {38, 12},
                        {11, 0}, {21, 0}, {22, 0}, {23, 0}, {32, 0}, {44, 0}, {50, 0}};
  for (const Case& c : cases) {
    for (int32_t type : {5, 6}) {
      for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(JFKGetBinarizeMode(c.inkSet, type, i), i < c.colours ? 2u : 0u) << c.inkSet << " " << i;
      }
    }
  }
  // Type 4 gives 0 even for set 38, which has twelve mode-2 colours under types 5 and 6.
  EXPECT_EQ(JFKGetBinarizeMode(38, 4, 0), 0u);
  // The table ends at a row whose inkSet is -1. Each row's ink set must be strictly greater than
  // the one before it, so the table is sorted with no duplicates, and 44 rows come before the end
  // marker.
  int rows = 0;
  for (const JFKHybridEdModeRow* r = hybridEdMode; r->inkSet != -1; ++r) {
    if (rows > 0) {
      EXPECT_LT(r[-1].inkSet, r->inkSet);
    }
    ++rows;
  }
  EXPECT_EQ(rows, 44);
}

TEST_F(BinarizeControllerTest, ModesOfTheHalftoneColours) {
  // Ink set 38 with its own twelve halftone colours: twelve of mode 2.
  JFKClrMgr* twelve = JFKCreateClrMgr(38, 2, 0, mem_.get());
  ASSERT_NE(twelve, nullptr);
  ASSERT_EQ(JFKGetHalftoneColorNum(twelve), 12u);
  ht_.ulInkSetId = 38;
  ht_.ulHalftoneType = 6;
  ht_.ulOutputDotCode = 2;
  JFKBnrzCtrl* ctrl = JFKCreateBinarizeController(&ht_, &printMode_, 1, 64, 1, twelve, mem_.get());
  ASSERT_NE(ctrl, nullptr);
  for (uint32_t m : ctrl->evrClr->mode) EXPECT_EQ(m, 2u);
  // Ink set 2 (three hybrid colours) with a manager of four: the fourth is 0.
  JFKBnrzEvrClr* e = JFKCreateBinarizeEveryColor(5, 2, 720, 720, 1, 1, 1, clr_, mem_.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode[2], 2u);
  EXPECT_EQ(e->mode[3], 0u);
  // A null colour manager makes the every-colour binariser refuse and return null.
  EXPECT_EQ(JFKCreateBinarizeEveryColor(5, 2, 720, 720, 1, 1, 1, nullptr, mem_.get()), nullptr);
}

TEST_F(BinarizeControllerTest, OuterStepsRefuseANullControllerOrAnotherKind) {
  JFKBnrzCtrl* ctrl = Create(3, 1);
  ASSERT_NE(ctrl, nullptr);
  // A plain struct copy shares the real controller's every-colour pointer, so only the kind
  // differs between the two.
  JFKBnrzCtrl other = *ctrl;
  other.kind = 2;
  qztest::JfkMemory mem;
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  const int32_t none[1] = {0};
  // Each outer step returns 1 for both the null controller and the kind-2 copy. The getters answer
  // 0 colours and order -1 for both.
  for (JFKBnrzCtrl* c : {static_cast<JFKBnrzCtrl*>(nullptr), &other}) {
    EXPECT_EQ(JFKSetBinarizeData(c, nullptr, clr_, mem_.get()), 1u);
    EXPECT_EQ(JFKSetHybridEDBinarize(c, &ht_, 1, 1, clr_, nullptr, rand, mem_.get()), 1u);
    EXPECT_EQ(JFKSetBrsBinarize(c, nullptr), 1u);
    EXPECT_EQ(JFKSetDataShiftBinarize(c, nullptr, clr_), 1u);
    EXPECT_EQ(JFKSetHtSwitchPos(c, none, 0, mem_.get()), 1u);
    EXPECT_EQ(JFKResetBnrzErrorBuffer(c, rand), 1u);
    EXPECT_EQ(JFKGetBnrzHalftoneColorNum(c), 0u);
    EXPECT_EQ(JFKGetBnrzOutputColorOrder(c, 1), -1);
  }
  // The every-colour steps are given null directly and also return 1.
  EXPECT_EQ(JFKSetBrsBinarizeEveryColor(nullptr, nullptr), 1u);
  EXPECT_EQ(JFKSetDataShiftBinarizeEveryColor(nullptr, nullptr, clr_), 1u);
  EXPECT_EQ(JFKSetBnrzEvrClrSwitchPos(nullptr, none, 0, mem_.get()), 1u);
  EXPECT_EQ(JFKSetBinarizeEveryColorData(nullptr, nullptr, clr_, mem_.get()), 1u);
  // The real kind-1 controller reports the manager's four colours. Colour 2's output code maps
  // back to order 2.
  EXPECT_EQ(JFKGetBnrzHalftoneColorNum(ctrl), 4u);
  EXPECT_EQ(JFKGetBnrzOutputColorOrder(ctrl, JFKGetOutputColorCode(clr_, 2)), 2);
}

TEST_F(BinarizeControllerTest, BrsDataShiftSwitchingAndPageSteps) {
  JFKBnrzCtrl* ctrl = Create(3, 1);
  ASSERT_NE(ctrl, nullptr);
  // BRS: only a block whose first word is 0 is accepted.
  const uint64_t brsOff[2] = {0, 5}, brsOn[2] = {1, 0};
  // A null BRS block is accepted with 0.
  EXPECT_EQ(JFKSetBrsBinarize(ctrl, nullptr), 0u);
  EXPECT_EQ(JFKSetBrsBinarize(ctrl, reinterpret_cast<const _JFK_BRS_FUNC*>(brsOff)), 0u);
  EXPECT_EQ(JFKSetBrsBinarize(ctrl, reinterpret_cast<const _JFK_BRS_FUNC*>(brsOn)), 1u);
  // Data shift: a pair with both words set is refused.
  int fn = 0, ctx = 0;
  const JFKDataShiftFuncPair both{&fn, &ctx}, one{&fn, nullptr};
  EXPECT_EQ(JFKSetDataShiftBinarize(ctrl, &both, clr_), 1u);
  EXPECT_EQ(JFKSetDataShiftBinarize(ctrl, &one, clr_), 0u);
  // A null data-shift pair is accepted with 0.
  EXPECT_EQ(JFKSetDataShiftBinarize(ctrl, nullptr, clr_), 0u);
  // Switching positions on a manager of three areas: page start, rewrite,
  // other modes.
  JFKZRAS2DthDataMgr areas{};
  areas.areaNum = 3;
  ASSERT_EQ(JFKSetDthMgr(ctrl->evrClr->runtimeDither, &areas), 0u);
  // Each position array starts with its count: two holds the positions 10 and 20, moved holds 12
  // and 22, and three holds three positions.
  const int32_t two[3] = {2, 10, 20}, moved[3] = {2, 12, 22}, three[4] = {3, 1, 2, 3};
  // A null list at page start is accepted.
  EXPECT_EQ(JFKSetHtSwitchPos(ctrl, nullptr, 0, mem_.get()), 0u);
  EXPECT_EQ(JFKSetHtSwitchPos(ctrl, two, 0, mem_.get()), 0u);
  // A rewrite with the same count replaces the stored positions, so the first one becomes 12.
  EXPECT_EQ(JFKSetHtSwitchPos(ctrl, moved, 1, mem_.get()), 0u);
  EXPECT_EQ(ctrl->evrClr->runtimeDither->switchInfo->pos[0], 12);
  // A rewrite whose count differs from the stored two is refused, and the error info names the
  // reason.
  EXPECT_EQ(JFKSetHtSwitchPos(ctrl, three, 1, mem_.get()), 1u);  // another count
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthSwitchErrResetNum);
  // Mode 2 is refused even with a valid list.
  EXPECT_EQ(JFKSetHtSwitchPos(ctrl, two, 2, mem_.get()), 1u);
  // Page start of a job without hybrid colours; a null random state fails.
  qztest::JfkMemory mem;
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  EXPECT_EQ(JFKResetBnrzErrorBuffer(ctrl, rand), 0u);
  EXPECT_EQ(JFKResetBnrzErrorBuffer(ctrl, nullptr), 1u);
}

}  // namespace
