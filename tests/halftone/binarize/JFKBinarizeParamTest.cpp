// Parameter answers of the binarisation controller by kind, and the computed
// answers through the every-colour binariser.
#include <gtest/gtest.h>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKBinarizeParam.h"
#include "halftone/binarize/JFKBnrzCtrl.h"

namespace {

// Hand-built kind-N controller on the stack: a colour manager whose halftone count is the number
// of modes given, one dither binariser, and an every-colour binariser pointing at both.
struct Controller {
  JFKClrMgr clr{};
  JFKBnrzDither dither{};
  JFKBnrzEvrClr evr{};
  JFKBnrzCtrl ctrl{};
  explicit Controller(uint32_t kind, std::initializer_list<uint32_t> modes = {1, 1, 1}) {
    clr.halftoneNum = static_cast<int32_t>(modes.size());
    uint32_t i = 0;
    // Writes one mode per list entry from index 0, so the list must not be longer than the mode
    // array.
    for (uint32_t m : modes) evr.mode[i++] = m;
    evr.clrMgr = &clr;
    evr.dither = &dither;
    ctrl.kind = kind;
    ctrl.evrClr = &evr;
  }
  Controller(const Controller&) = delete;  // holds pointers to itself
  Controller& operator=(const Controller&) = delete;
};

// Each getter answers 0 for null and for kinds 0, 2 and 3. For kind 1 it answers a fixed value,
// for example 256 SML grades or a threshold update every 4 pixels.
TEST(BinarizeParam, KindTablesAnswerForKindOneOnly) {
  struct Getter {
    uint32_t (*get)(const JFKBnrzCtrl*);
    uint32_t kind1;
  };
  const Getter getters[] = {
      {JFKGetBnrzSmlGradNum, 256}, {JFKIfUseDth, 1},          {JFKGetBnrzDthOrder, 1},
      {JFKGetBnrzDthDataBytes, 2}, {JFKGetBnrzDthThreshUpdatePixel, 4}, {JFKGetBnrzUBECBlockSize, 1},
      {JFKGetBnrzUBECEncodeStep, 1}, {JFKGetBnrzUBECTableType, 1},
  };
  for (const Getter& g : getters) {
    EXPECT_EQ(g.get(nullptr), 0u);
    const Controller one(1);
    EXPECT_EQ(g.get(&one.ctrl), g.kind1);
    for (uint32_t kind : {0u, 2u, 3u}) {
      const Controller other(kind);
      EXPECT_EQ(g.get(&other.ctrl), 0u) << kind;
    }
  }
}

// The 0x2000 addition can be read at all three levels. The last two checks clear first the dither,
// then the every-colour link, so each null link on the path is shown to give 0.
TEST(BinarizeParam, ThresholdAdditionComesFromTheDitherBinariser) {
  Controller c(1);
  EXPECT_EQ(JFKGetBnrzDthThreshAddition(&c.ctrl), 0x2000u);
  EXPECT_EQ(JFKGetBnrzEvrClrDthThreshAddition(&c.evr), 0x2000u);
  EXPECT_EQ(JFKGetBnrzDitherDthThreshAddition(&c.dither), 0x2000u);
  EXPECT_EQ(JFKGetBnrzDitherDthThreshAddition(nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzEvrClrDthThreshAddition(nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzDthThreshAddition(nullptr), 0u);
  const Controller two(2);
  EXPECT_EQ(JFKGetBnrzDthThreshAddition(&two.ctrl), 0u);
  c.evr.dither = nullptr;
  EXPECT_EQ(JFKGetBnrzDthThreshAddition(&c.ctrl), 0u);
  c.ctrl.evrClr = nullptr;
  EXPECT_EQ(JFKGetBnrzDthThreshAddition(&c.ctrl), 0u);
}

// With kind 1, mixed modes give data type 1 and no UBEC, while all mode 4 gives type 2 and UBEC.
// One mode-1 colour among mode 4 falls back to 1 and 0, and no colours gives 0. Kind 2 gives 0
// even with all mode 4.
TEST(BinarizeParam, DataTypeAndUBECFollowTheModes) {
  struct Case {
    uint32_t kind;
    std::initializer_list<uint32_t> modes;
    uint32_t type, ubec;
  };
  const Case cases[] = {
      {1, {1, 2, 1}, 1, 0}, {1, {4, 4}, 2, 1}, {1, {4, 1}, 1, 0}, {1, {}, 0, 0}, {2, {4, 4}, 0, 0},
  };
  for (const Case& c : cases) {
    Controller ctl(c.kind, c.modes);
    EXPECT_EQ(JFKGetBnrzDthDataType(&ctl.ctrl), c.type) << c.modes.size();
    EXPECT_EQ(JFKIfUseUBEC(&ctl.ctrl), c.ubec) << c.modes.size();
  }
  EXPECT_EQ(JFKGetBnrzDthDataType(nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzEvrClrDthDataType(nullptr), 0u);
  EXPECT_EQ(JFKIfUseUBEC(nullptr), 0u);
  EXPECT_EQ(JFKGetBnrzEvrClrUsingUBECTable(nullptr), 0u);
  // Both parameterless queries answer 0.
  EXPECT_EQ(JFKBnrzIfAddBiggerDotRate(), 0u);
  EXPECT_EQ(JFKIfExecUBECSmlCalib(), 0u);
}

}  // namespace
