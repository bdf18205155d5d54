// Colour manager: lists and orders of the ink sets, special dot layouts,
// refusals, and the null-manager answers.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkHost;

// TearDown expects no live host allocations after each test, so a test passes only if what it
// allocated has been released by its end.
class JFKClrMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { JfkHost::Reset(); }
  void TearDown() override { EXPECT_EQ(JfkHost::live, 0); }
};

// One of the manager's lists, read through its count and code getters.
template <uint32_t (*Num)(const JFKClrMgr*), int32_t (*Code)(const JFKClrMgr*, uint32_t)>
std::vector<int32_t> List(const JFKClrMgr* m) {
  // Calls Code once per index below Num(m). A null manager reports count 0, which gives an empty
  // list.
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < Num(m); ++i) v.push_back(Code(m, i));
  return v;
}
// Each alias binds one list's count getter to its matching code getter.
constexpr auto Outputs = List<JFKGetOutputColorNum, JFKGetOutputColorCode>;
constexpr auto Luts = List<JFKGetLutColorNum, JFKGetLutColorCode>;
constexpr auto Reals = List<JFKGetRealOutputColorNum, JFKGetRealOutputColorCode>;
constexpr auto Halftones = List<JFKGetHalftoneColorNum, JFKGetHalftoneColorCode>;

// inkSet, dotCode and black go to JFKCreateClrMgr. dots and dthOff give the expected value per
// output index, and indexes past their sizes expect 0 and -1.
struct Case {
  uint32_t inkSet, dotCode, black;
  std::vector<int32_t> outputs, luts, reals, halftones;
  std::vector<uint32_t> dots;
  std::vector<int32_t> dthOff;
};

TEST_F(JFKClrMgrTest, ListsOfEachInkSet) {
  const Case cases[] = {
      // Mono: one colour, code 0, order 0; black replaced in the real list.
      {0, 1, 12, {0}, {0}, {12}, {0}, {1}, {0}},
      // Three colours: orders 0, 1, 2; two bits per dot.
      {2, 2, 0, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {3, 3, 3}, {0, 1, 2}},
      // Partners 4 and 5 stand after 1 and 2 in the LUT.
      {3, 1, 0, {1, 2, 3, 0, 4, 5}, {1, 4, 2, 5, 3, 0}, {1, 2, 3, 0, 4, 5}, {1, 2, 3, 0, 4, 5},
       {1, 1, 1, 1, 1, 1}, {1, 2, 3, 0, 4, 5}},
      // Seven outputs, five LUT colours.
      {25, 2, 9, {1, 2, 3, 0, 4, 5, 17}, {1, 2, 3, 0, 17}, {1, 2, 3, 9, 4, 5, 17}, {1, 2, 3, 0, 4, 5, 17},
       {3, 3, 3, 3, 3, 3, 3}, {1, 2, 3, 0, 4, 5, 6}},
      // Upper-dot planes: the special dot layout, six real outputs.
      {11, 34, 7, {1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 7, 4, 5}, {1, 2, 3, 0, 257, 258}, {5, 5, 3, 3},
       {1, 2, 3, 0}},
      {44, 34, 0, {1, 2, 3, 0, 8, 7}, {1, 8, 2, 7, 3, 0}, {1, 2, 3, 0, 4, 5, 8, 7},
       {1, 2, 3, 0, 257, 258, 8, 7}, {5, 5, 3, 3, 3, 3}, {1, 2, 3, 0, 4, 5}},
      {38, 1, 0, {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13}, {1, 4, 2, 5, 3, 12, 7, 11, 14, 15, 9, 13},
       {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13}, {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inkSet);
    qztest::JfkMemory mem;
    JFKClrMgr* m = JFKCreateClrMgr(c.inkSet, c.dotCode, c.black, mem.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Outputs(m), c.outputs);
    EXPECT_EQ(Luts(m), c.luts);
    EXPECT_EQ(Reals(m), c.reals);
    EXPECT_EQ(Halftones(m), c.halftones);
    // All 12 output indexes are checked, so positions past a set's list must answer 0 dots and
    // dither-offset order -1.
    for (uint32_t i = 0; i < 12; ++i) {
      EXPECT_EQ(JFKGetOutputDotNum(m, i), i < c.dots.size() ? c.dots[i] : 0u) << i;
      EXPECT_EQ(JFKGetOutputDthOffOrder(m, i), i < c.dthOff.size() ? c.dthOff[i] : -1) << i;
    }
    // One past the last output code answers -1 rather than reading further.
    EXPECT_EQ(JFKGetOutputColorCode(m, static_cast<uint32_t>(c.outputs.size())), -1);
    EXPECT_EQ(JFKGetOutputDotNum(m, 12), 0u);
    // A successful delete returns 0.
    EXPECT_EQ(JFKDeleteClrMgr(m, mem.get()), 0u);
  }
}

TEST_F(JFKClrMgrTest, OrdersAndUpperPlanes) {
  qztest::JfkMemory mem;
  JFKClrMgr* set3 = JFKCreateClrMgr(3, 1, 0, mem.get());
  JFKClrMgr* set11 = JFKCreateClrMgr(11, 34, 0, mem.get());
  ASSERT_NE(set3, nullptr);
  ASSERT_NE(set11, nullptr);
  // Set 3's LUT list is {1, 4, 2, 5, 3, 0}, so code 4 sits at position 1. In the output list {1,
  // 2, 3, 0, 4, 5} it sits at position 4.
  EXPECT_EQ(JFKGetLutColorOrder(set3, 4), 1);
  EXPECT_EQ(JFKGetOutputColorOrder(set3, 4), 4);
  EXPECT_EQ(JFKGetOutputColorOrder(set3, 0x101), 0);  // low byte
  // Codes absent from the list answer -1.
  EXPECT_EQ(JFKGetOutputColorOrder(set3, 16), -1);
  EXPECT_EQ(JFKGetHalftoneColorOrder(set3, 0x101), -1);  // nine bits
  // Set 11's halftone list {1, 2, 3, 0, 257, 258} holds 257 (0x101) at position 4. Set 3 has no
  // 257, and the halftone lookup does not drop the ninth bit.
  EXPECT_EQ(JFKGetHalftoneColorOrder(set11, 0x101), 4);
  EXPECT_EQ(JFKGetRealOutputColorOrder(set11, 5), 5);
  EXPECT_EQ(JFKIsV6UpperColor(set11, 257), 1);
  EXPECT_EQ(JFKIsV6UpperColor(set11, 1), 0);
  // Code 4 is absent from set 11's halftone list, so the answer is -1 rather than 0.
  EXPECT_EQ(JFKIsV6UpperColor(set11, 4), -1);
  EXPECT_EQ(JFKGetOutputColorOrderByHalftoneIndex(set11, 4), 0);  // 257 -> ink 1
  EXPECT_EQ(JFKGetOutputColorOrderByHalftoneIndex(set11, 3), 3);
  // Set 11 has six halftone entries, so index 6 is past the end.
  EXPECT_EQ(JFKGetOutputColorOrderByHalftoneIndex(set11, 6), -1);
  // Set 3's dither-offset orders are {1, 2, 3, 0, 4, 5}, so order 0 belongs to output index 3.
  EXPECT_EQ(JFKGetOutputColorOrderByDthOff(set3, 0), 3);
  EXPECT_EQ(JFKGetOutputColorOrderByDthOff(set3, 6), -1);
}

TEST_F(JFKClrMgrTest, RefusalsLeaveNothingAllocated) {
  struct Refused {
    uint32_t inkSet, dotCode;
  };
  // Unknown ids; a special real-output set with an ordinary dot code; a
  // special dot code without its dot-size row.
  const Refused cases[] = {{21, 1}, {32, 1}, {50, 1}, {0xFFFFFFFF, 1}, {11, 2}, {44, 1}, {3, 34}, {11, 18}};
  qztest::JfkMemory mem;
  // The total is compared after each refusal: any partial allocation must be freed before null is
  // returned.
  const uint32_t before = JFKGetAllMemSize(mem.get());
  for (const Refused& c : cases) {
    EXPECT_EQ(JFKCreateClrMgr(c.inkSet, c.dotCode, 0, mem.get()), nullptr) << c.inkSet << " " << c.dotCode;
    EXPECT_EQ(JFKGetAllMemSize(mem.get()), before);
  }
  // A null memory handle is refused as well.
  EXPECT_EQ(JFKCreateClrMgr(1, 1, 0, nullptr), nullptr);
}

TEST_F(JFKClrMgrTest, NullManagerAndRowGetters) {
  EXPECT_EQ(JFKGetOutputColorNum(nullptr), 0u);
  EXPECT_EQ(JFKGetLutColorNum(nullptr), 0u);
  EXPECT_EQ(JFKGetRealOutputColorNum(nullptr), 0u);
  EXPECT_EQ(JFKGetHalftoneColorNum(nullptr), 0u);
  EXPECT_EQ(JFKGetOutputColorCode(nullptr, 0), -1);
  EXPECT_EQ(JFKGetOutputDotNum(nullptr, 0), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetOutputDthOffOrder(nullptr, 0), -1);
  EXPECT_EQ(JFKGetLutColorOrder(nullptr, 1), -1);
  EXPECT_EQ(JFKIsV6UpperColor(nullptr, 257), -1);
  // Deleting a null manager returns its own nonzero code, not 0.
  EXPECT_EQ(JFKDeleteClrMgr(nullptr, nullptr), 3301u);

  const int32_t* mono = JFKGetBaseOutputTable(0);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono[0], 1);
  EXPECT_EQ(JFKGetLutTable(49)[0], 7);
  EXPECT_EQ(JFKGetLutTable(49)[7], 22);
  EXPECT_EQ(JFKGetBaseOutputTable(23), nullptr);
  EXPECT_EQ(JFKGetBaseOutputTable(0xFFFFFFFF), nullptr);  // the end row is no row
  EXPECT_EQ(JFKGetSpecialOutputTable(44)[0], 8);
  EXPECT_EQ(JFKGetSpecialHalftoneTable(3), nullptr);
  const int32_t* dots = JFKGetSpecialDotTable(44, 34);
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots[0], 6);
  EXPECT_EQ(dots[1], 5);
  EXPECT_EQ(JFKGetSpecialDotTable(44, 2), nullptr);
}

}  // namespace
