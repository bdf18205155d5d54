// A host for tests of the host interface: counting allocation callbacks,
// a fixed clock and a callback block with every slot set.
#ifndef QZ_TESTS_API_HOSTFIXTURE_H
#define QZ_TESTS_API_HOSTFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "api/HostState.h"
#include "api/PrintOptions.h"
#include "qzcg.h"

namespace hosttest {

inline int g_allocs = 0;
inline int g_frees = 0;
inline int g_failAfter = -1; // allocations that succeed before one fails; -1 never

inline void* CountingAlloc(size_t size)
{
    if (g_failAfter == 0)
        return nullptr;
    if (g_failAfter > 0)
        --g_failAfter;
    ++g_allocs;
    // Garbage-filled, so that code relying on zeroed memory is caught.
    void* p = std::malloc(size);
    if (p != nullptr)
        std::memset(p, 0xCD, size);
    return p;
}

inline void CountingFree(void* p)
{
    ++g_frees;
    std::free(p);
}

inline void FixedTime(qzcgLocalTime* t)
{
    *t = {2026, 12, 12, 6, 19, 17};
}

inline int g_slot;

inline qzcgCallbacks FullCallbacks()
{
    qzcgCallbacks cb{};
    cb.slot0 = nullptr;
    cb.alloc = CountingAlloc;
    cb.free = CountingFree;
    cb.localTime = FixedTime;
    cb.slot4 = cb.slot5 = cb.slot6 = cb.slot7 = &g_slot;
    return cb;
}

// Starts every test with a fresh state and no chosen options; checks at the
// end that every allocation was freed.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qzcgRelease();
        ww_ResetChoices();
        g_allocs = g_frees = 0;
        g_failAfter = -1;
    }
    void TearDown() override
    {
        qzcgRelease();
        EXPECT_EQ(g_allocs, g_frees) << "every host allocation is freed";
        ww_ResetChoices();
    }
    int Init()
    {
        const qzcgCallbacks cb = FullCallbacks();
        return qzcgInitialize("model", &cb);
    }
};

}  // namespace hosttest

#endif
