// Runtime dither: the area of each line from the switching positions, and
// the create and reset rules with their error codes.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKRuntimeDither.h"
#include "support/JfkMemory.h"

namespace {

// A dither data manager of the given number of areas; area a's matrix of
// colour 0 is infos[a], its offsets offs[a][0].
struct Manager {
  JFKZRAS2DthDataMgr mgr{};
  JFKZRAS2DthData data[6]{};
  JFKDthSingleInfo infos[6]{};
  JFKDthOffSingleInfo offs[6][12]{};
  explicit Manager(int32_t areas) {
    mgr.areaNum = areas;
    for (int32_t a = 0; a < areas; ++a) {
      data[a].info[0] = &infos[a];
      mgr.data[a] = &data[a];
      mgr.off[a] = offs[a];
    }
  }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;
};

class RuntimeDither : public ::testing::Test {
 protected:
  void SetUp() override {
    JFKSetErrorInfo(0);
    rd = JFKCreateRuntimeDither(mem.get());
    ASSERT_NE(rd, nullptr);
  }
  void TearDown() override { JFKSetErrorInfo(0); }
  // Index of the area whose matrix serves line y (-1 for none).
  int Area(const Manager& m, int32_t y) {
    const JFKDthSingleInfo* info = JFKGetDthDataSingleInfo(rd, y, 0);
    const JFKDthOffSingleInfo* off = JFKGetDthOffDataSingleInfo(rd, y, 0);
    for (int a = 0; a < 6; ++a) {
      if (info == &m.infos[a]) {
        EXPECT_EQ(off, &m.offs[a][0]);
        return a;
      }
    }
    return -1;
  }
  static uint32_t Error() { return JFKGetErrorInfo(nullptr); }
  qztest::JfkMemory mem;
  JFKRuntimeDither* rd = nullptr;
};

TEST_F(RuntimeDither, LinesFindTheirArea) {
  Manager three(3);
  ASSERT_EQ(JFKSetDthMgr(rd, &three.mgr), 0u);
  EXPECT_EQ(Area(three, 500), 0);  // no positions
  const int32_t none[] = {0};
  ASSERT_EQ(JFKCreatDthSwitchInfo(rd, none, mem.get()), 1u);
  EXPECT_EQ(Area(three, 500), 0);
  const int32_t twice[] = {2, 100, 100};
  ASSERT_EQ(JFKCreatDthSwitchInfo(rd, twice, mem.get()), 1u);
  EXPECT_EQ(Area(three, 0), 0);
  EXPECT_EQ(Area(three, 99), 0);
  EXPECT_EQ(Area(three, 100), 2);
  EXPECT_EQ(Area(three, 100000), 2);
  EXPECT_EQ(Area(three, -5), 0);
  EXPECT_EQ(JFKGetDthDataSingleInfo(nullptr, 0, 0), nullptr);
  EXPECT_EQ(JFKGetDthDataSingleInfo(rd, 0, 13), nullptr);
  EXPECT_EQ(JFKSetDthMgr(nullptr, &three.mgr), 1u);
}

TEST_F(RuntimeDither, OneAreaAcceptsAnyCount) {
  Manager one(1);
  JFKSetDthMgr(rd, &one.mgr);
  const int32_t five[] = {5, 10, 20, 30, 40, 50};
  ASSERT_EQ(JFKCreatDthSwitchInfo(rd, five, mem.get()), 1u);
  for (int32_t y : {0, 15, 45, 60}) EXPECT_EQ(Area(one, y), 0) << y;
  EXPECT_EQ(Error(), 0u);
}

TEST_F(RuntimeDither, CreateRefusesAndKeepsThePreviousPositions) {
  Manager two(2);
  JFKSetDthMgr(rd, &two.mgr);
  const int32_t first[] = {1, 50};
  ASSERT_EQ(JFKCreatDthSwitchInfo(rd, first, mem.get()), 1u);
  struct Case {
    std::vector<int32_t> positions;
    uint32_t code;
  };
  const Case cases[] = {
      {{2, 10, 20}, kJFKDthSwitchErrCount},  // n equal to the area count
      {{-1}, kJFKDthSwitchErrCount},         // negative count
      {{1, -1}, kJFKDthSwitchErrOrder},
  };
  for (const Case& c : cases) {
    JFKSetErrorInfo(0);
    EXPECT_EQ(JFKCreatDthSwitchInfo(rd, c.positions.data(), mem.get()), 0u);
    EXPECT_EQ(Error(), c.code);
    EXPECT_EQ(Area(two, 49), 0);
    EXPECT_EQ(Area(two, 50), 1);
  }
  // A count of 0 never reads p[0]; a null array changes nothing.
  EXPECT_EQ(JFKCreatDthSwitchInfo(rd, nullptr, mem.get()), 1u);
  EXPECT_EQ(Area(two, 50), 1);
  const int32_t zero[] = {0, -1};
  EXPECT_EQ(JFKCreatDthSwitchInfo(rd, zero, mem.get()), 1u);
  EXPECT_EQ(Area(two, 50), 0);
  // Without a manager every count is refused (area count -1).
  JFKRuntimeDither* unbound = JFKCreateRuntimeDither(mem.get());
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKCreatDthSwitchInfo(unbound, zero, mem.get()), 0u);
  EXPECT_EQ(Error(), kJFKDthSwitchErrCount);
}

TEST_F(RuntimeDither, DecreasingPositionsAreRefused) {
  Manager four(4);
  JFKSetDthMgr(rd, &four.mgr);
  const int32_t bad[] = {3, 10, 30, 20};
  EXPECT_EQ(JFKCreatDthSwitchInfo(rd, bad, mem.get()), 0u);
  EXPECT_EQ(Error(), kJFKDthSwitchErrOrder);
}

TEST_F(RuntimeDither, ResetRewritesInPlaceWithTheSameCount) {
  Manager three(3);
  JFKSetDthMgr(rd, &three.mgr);
  EXPECT_EQ(JFKResetDthSwitchInfo(rd, nullptr), 1u);  // nothing on either side
  const int32_t page[] = {2, 10, 20};
  ASSERT_EQ(JFKCreatDthSwitchInfo(rd, page, mem.get()), 1u);
  EXPECT_EQ(JFKResetDthSwitchInfo(rd, nullptr), 0u);
  EXPECT_EQ(Error(), 0u);

  const int32_t other[] = {1, 15};
  EXPECT_EQ(JFKResetDthSwitchInfo(rd, other), 0u);
  EXPECT_EQ(Error(), kJFKDthSwitchErrResetNum);
  JFKSetErrorInfo(0);
  const int32_t down[] = {2, 40, 30};
  EXPECT_EQ(JFKResetDthSwitchInfo(rd, down), 0u);
  EXPECT_EQ(Error(), kJFKDthSwitchErrOrder);
  EXPECT_EQ(Area(three, 15), 1);  // nothing stored by a refused reset
  EXPECT_EQ(Area(three, 25), 2);

  const int32_t moved[] = {2, 30, 40};
  EXPECT_EQ(JFKResetDthSwitchInfo(rd, moved), 1u);
  EXPECT_EQ(Area(three, 25), 0);
  EXPECT_EQ(Area(three, 35), 1);
  EXPECT_EQ(Area(three, 40), 2);
}

}  // namespace
