/*
 * Checks that _DEBUG_EXPORT returns 0 when no callback is stored, and otherwise forwards id and
 * size to the stored callback and returns its result.
 */
#include <gtest/gtest.h>

#include "printmode/DebugExport.h"

namespace {
int g_lastId, g_lastSize;
int Record(int id, int size, void*)
{
    g_lastId = id;
    g_lastSize = size;
    return 7;
}
}  // namespace

TEST(DebugExport, CallsTheStoredCallbackOnly)
{
    _DEBUG_SET_FUNCTION(nullptr);
    EXPECT_EQ(_DEBUG_EXPORT(1001, 0, nullptr), 0);
    _DEBUG_SET_FUNCTION(Record);
    EXPECT_EQ(_DEBUG_EXPORT(2001, 12, nullptr), 7);
    EXPECT_EQ(g_lastId, 2001);
    EXPECT_EQ(g_lastSize, 12);
    _DEBUG_SET_FUNCTION(nullptr);
}
