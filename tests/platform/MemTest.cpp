/*
 * Checks the Mem_ and String_ wrappers: allocation that zeroes memory and refuses sizes of zero or
 * below, a Mem_Realloc to zero that returns null yet leaves the block usable, Mem_Set keeping only
 * the low byte of its value, Mem_Move handling overlap, and the return codes and outputs of the
 * length and copy helpers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Mem.h"

TEST(Mem, AllocZeroesAndRefusesEmptyOrNegative)
{
    EXPECT_EQ(Mem_Alloc(0), nullptr);
    EXPECT_EQ(Mem_Alloc(-5), nullptr);
    auto* p = static_cast<unsigned char*>(Mem_Alloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(Mem_Free(p), 1);
    EXPECT_EQ(Mem_Free(nullptr), 1);
}

TEST(Mem, ReallocToZeroKeepsTheBlock)
{
    auto* p = static_cast<char*>(Mem_Alloc(8));
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "abcdefg");
    EXPECT_EQ(Mem_Realloc(p, 0), nullptr);
    EXPECT_STREQ(p, "abcdefg");  // still ours to use and free
    p = static_cast<char*>(Mem_Realloc(p, 32));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abcdefg");
    Mem_Free(p);
}

TEST(Mem, SetUsesLowByteAndMoveOverlaps)
{
    unsigned char b[8] = {};
    Mem_Set(b, 0x1AB, 4);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(b[3], 0xAB);
    EXPECT_EQ(b[4], 0);
    unsigned char m[6] = {1, 2, 3, 4, 5, 6};
    // Shifting right by one over an overlapping range must copy as if through a temporary, giving
    // 1,1,2,3,4,5.
    Mem_Move(m + 1, m, 5);
    const unsigned char want[6] = {1, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(m, want, 6), 0);
}

TEST(Mem, StringHelpers)
{
    size_t n = 99;
    EXPECT_EQ(String_Length("hello", 2, &n), 1);
    EXPECT_EQ(n, 5u);
    char dst[8];
    EXPECT_EQ(String_Copy(dst, 1, "abc"), 1);
    EXPECT_STREQ(dst, "abc");
}
