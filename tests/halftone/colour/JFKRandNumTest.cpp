// Random state: the seed is a fixed function of n.
#include <gtest/gtest.h>

#include <cstdint>

#include "halftone/colour/JFKRandNum.h"
#include "support/JfkMemory.h"

namespace {

TEST(JFKRandNum, SeedsWorkedOutByHand) {
  qztest::JfkMemory mem;
  JFKRandNum* r = JFKCreateRandNum(mem.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(JFKGetRandNum(r, 0), 0xE82F2E4Fu);
  EXPECT_EQ(r->w[0], 0xC02BB292u);
  EXPECT_EQ(JFKGetRandNum(r, 1), 0xB89DC331u);
  // Lines 6 and 7 share n = 3; its w2 has the top bit set.
  EXPECT_EQ(JFKGetRandNum(r, 7 / 2), 0x42A52D1Au);
  EXPECT_EQ(r->w[2], 3910036348u);
  EXPECT_EQ(JFKGetRandNum(r, 6 / 2), 0x42A52D1Au);
  EXPECT_EQ(JFKGetRandNum(nullptr, 3), 0u);
  EXPECT_EQ(JFKDeleteRandNum(nullptr, mem.get()), 8101u);
  EXPECT_EQ(JFKDeleteRandNum(r, mem.get()), 0u);
}

}  // namespace
