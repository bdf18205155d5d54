/*
 * Checks the little- and big-endian 16- and 32-bit readers, signed and unsigned, from an odd
 * offset into the array, so no aligned load is assumed.
 */
#include <gtest/gtest.h>

#include "halftone/resources/JFKByteOrder.h"

namespace {

TEST(JFKByteOrder, ReadsBothOrdersAtAnyAlignment) {
  const uint8_t b[] = {0x00, 0x81, 0x02, 0x83, 0xF4};
  const uint8_t* p = b + 1;  // odd address
  EXPECT_EQ(LeToUint16(p), 0x0281u);
  EXPECT_EQ(LeToInt16(p + 1), static_cast<int16_t>(0x8302));
  EXPECT_EQ(LeToUint32(p), 0xF4830281u);
  EXPECT_EQ(LeToInt32(p), static_cast<int32_t>(0xF4830281u));
  EXPECT_EQ(BeToUint16(p), 0x8102u);
  EXPECT_EQ(BeToInt16(p + 2), static_cast<int16_t>(0x83F4));
  EXPECT_EQ(BeToUint32(p), 0x810283F4u);
  EXPECT_EQ(BeToInt32(p), static_cast<int32_t>(0x810283F4u));
}

}  // namespace
