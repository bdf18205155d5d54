// Host-side halftoning data set: slot getters and the duty-factor choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/data/JFKZRAS2Data.h"

namespace {

// Turns an int's address into a T pointer, giving each slot a distinct non-null marker; the test
// only compares these pointers and never reads through them.
template <typename T>
T* Tag(int& x) {
  return reinterpret_cast<T*>(&x);
}

TEST(JFKZRAS2Data, SlotGettersByIntentAndSet) {
  int a[8] = {};
  // Value-initialised, so every slot not set below stays null.
  JFKZRAS2Data set{};
  set.smlDataMgr[0] = Tag<JFKZRAS2SmlDataMgr>(a[0]);
  set.smlDataMgr[1] = Tag<JFKZRAS2SmlDataMgr>(a[1]);
  set.smlDataMgr2[0] = Tag<JFKZRAS2SmlDataMgr>(a[2]);
  set.dthDataMgr[0] = Tag<JFKZRAS2DthDataMgr>(a[3]);
  set.dthDataMgr[1] = Tag<JFKZRAS2DthDataMgr>(a[4]);
  set.ubecDataMgr[1] = Tag<JFKZRAS2UBECDataMgr>(a[5]);
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 0, 0), set.smlDataMgr[0]);
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 1, 0), set.smlDataMgr[1]);
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 0, 1), set.smlDataMgr2[0]);
  // smlDataMgr2[1] is never set, so the second SML of intent 1 reads as null.
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 1, 1), nullptr);
  // A set index of 2 or an intent of 2 lies past both arrays and gives null.
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 0, 2), nullptr);
  EXPECT_EQ(JFKGetSmlDataMgr(&set, 2, 0), nullptr);
  EXPECT_EQ(JFKGetSmlDataMgr(nullptr, 0, 0), nullptr);
  EXPECT_EQ(JFKGetDthDataMgr(&set, 1), set.dthDataMgr[1]);
  EXPECT_EQ(JFKGetDthDataMgr(&set, 2), nullptr);
  EXPECT_EQ(JFKGetDthDataMgr(nullptr, 0), nullptr);
  // ubecDataMgr[0] keeps its null from the initialiser.
  EXPECT_EQ(JFKGetUBECDataMgr(&set, 0), nullptr);
  EXPECT_EQ(JFKGetUBECDataMgr(&set, 1), set.ubecDataMgr[1]);
  EXPECT_EQ(JFKGetUBECDataMgr(&set, 2), nullptr);
}

// A LUT duty-factor block: the mode text, the factor, seven words of -1.
void LutDutyBlock(_JFK_OPTION_INFO& opt, uint32_t factor, bool text = true) {
  // The altered text no longer matches the mode string, so the block does not count as a LUT
  // block.
  std::memcpy(opt.aucDutyFactor, text ? "DUTY_FACTOR_MODE" : "DUTY_FACTOR_MOD_", 16);
  std::memcpy(opt.aucDutyFactor + 16, &factor, 4);
  std::memset(opt.aucDutyFactor + 20, 0xFF, 28);
}

TEST(JFKZRAS2Data, DutyFactorChoice) {
  struct Case {
    const char* what;
    uint32_t smlWord;  // word 5 of intent 1's block; the rest 1024
    uint32_t lutFactor;
    bool lutText;
    uint32_t want;
    bool apply;
  };
  // want is both the chooser's return value and the error info it leaves behind; both are checked
  // below.
  const Case cases[] = {
      {"SML factors up to 4096", 4096, 1024, false, 0, true},
      {"4097 with a valid LUT block", 4097, 2048, true, 0, false},
      {"4097 without a LUT block", 4097, 2048, false, 6151, false},
      {"4097 with a LUT factor out of range", 4097, 8193, true, 6152, false},
  };
  for (const Case& c : cases) {
    // Clears the global error info so each case sees only its own result.
    JFKSetErrorInfo(0);
    uint32_t b0[12], b1[12];
    for (int i = 0; i < 12; ++i) b0[i] = b1[i] = kJFKDutyFactorUnit;
    b1[5] = c.smlWord;
    const uint32_t* blocks[2] = {b0, b1};
    _JFK_OPTION_INFO opt{};
    LutDutyBlock(opt, c.lutFactor, c.lutText);
    // apply starts at the opposite of the expected value, which shows that the chooser writes it
    // in every case.
    bool apply = !c.apply;
    EXPECT_EQ(JFKChooseZRAS2DutyFactor(blocks, &opt, kJFKDutyFactorMode, &apply), c.want) << c.what;
    EXPECT_EQ(apply, c.apply) << c.what;
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.want) << c.what;
  }
  // No blocks at all: nothing above 4096, so the SML path, with nothing to apply.
  const uint32_t* none[2] = {nullptr, nullptr};
  bool apply = false;
  EXPECT_EQ(JFKChooseZRAS2DutyFactor(none, nullptr, kJFKDutyFactorMode, &apply), 0u);
  EXPECT_TRUE(apply);
  // Resets the global error info so later tests start from zero.
  JFKSetErrorInfo(0);
}

}  // namespace
