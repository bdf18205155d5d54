/*
 * Checks that the QZF_ defaults act as ordinary services. The memory calls return their
 * destination, memset keeps only the low byte, memmove handles overlap, and realloc keeps the
 * contents. The resource call returns its first argument, and SendMWInfo accepts only 0 and 1. The
 * log and message box calls are made just to show that they run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/QzfDefaults.h"

namespace {

TEST(QzfDefaults, BehaveAsPlainServices)
{
    auto* p = static_cast<unsigned char*>(QZF_malloc(8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QZF_memset(p, 0x1AB, 8), p);  // low byte only
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0xAB);
    const unsigned char src[4] = {1, 2, 3, 4};
    EXPECT_EQ(QZF_memcpy(p, src, 4), p);
    EXPECT_EQ(QZF_memmove(p + 1, p, 4), p + 1);  // overlapping
    const unsigned char want[8] = {1, 1, 2, 3, 4, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(std::memcmp(p, want, 8), 0);
    p = static_cast<unsigned char*>(QZF_realloc(p, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[4], 4);
    QZF_free(p);

    int handle = 0;
    EXPECT_EQ(QZF_GetResource(&handle, 5), &handle);
    EXPECT_EQ(QZF_SendData(nullptr, nullptr, 10, 1), 1);
    EXPECT_EQ(QZF_SendMWInfo(0), 1);
    EXPECT_EQ(QZF_SendMWInfo(1), 1);
    EXPECT_EQ(QZF_SendMWInfo(2), 0);
    EXPECT_EQ(QZF_SendMWInfo(0xFFFFFFFF), 0);
    EXPECT_EQ(QZF_GetMWParam(1, nullptr), 0);
    QZF_DebugLog("%d", 1);
    _MessageBox("text", "caption");
}

}  // namespace
