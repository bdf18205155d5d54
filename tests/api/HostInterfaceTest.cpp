/*
 * Checks the host interface's session rules: how qzcgInitialize checks the callback block, how it
 * stores the hooks and how it keeps or replaces the state in lp_info. It also covers what
 * qzcgRelease gives back, how each entry point answers when no state exists, and the heap and
 * version helpers. Every TEST_F starts after qzcgRelease with zeroed counters and no chosen
 * options. Its TearDown then checks that each CountingAlloc was matched by a CountingFree, so any
 * leak in a path under test fails the test that caused it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "api/PageInfo.h"
#include "api/PrintStream.h"
#include "platform/HostClock.h"
#include "platform/ResourceFile.h"

namespace {

using namespace hosttest;

class HostInterfaceTest : public HostTest {};

// A null block and a null slot 4 to 7 or localTime give -1300; a null model name gives -1200. In
// each refused case no state is made.
TEST_F(HostInterfaceTest, CallbackBlockChecks)
{
    EXPECT_EQ(-1300, qzcgInitialize("model", nullptr));
    EXPECT_EQ(nullptr, lp_info);

    // Slot 0 is not read.
    qzcgCallbacks cb = FullCallbacks();
    cb.slot0 = nullptr;
    EXPECT_EQ(0, qzcgInitialize("model", &cb));
    EXPECT_NE(nullptr, lp_info);
    qzcgRelease();

    // Pointers to members let one loop null each of the four slots in turn, with every other slot
    // left set.
    void* qzcgCallbacks::*const slots[] = {&qzcgCallbacks::slot4, &qzcgCallbacks::slot5,
                                           &qzcgCallbacks::slot6, &qzcgCallbacks::slot7};
    for (auto slot : slots) {
        cb = FullCallbacks();
        cb.*slot = nullptr;
        EXPECT_EQ(-1300, qzcgInitialize("model", &cb));
        EXPECT_EQ(nullptr, lp_info);
        // The three hooks were stored before the check.
        EXPECT_EQ(&CountingAlloc, qzsMemAlloc);
        EXPECT_EQ(&FixedTime, qzsGetLocalTime);
    }
    cb = FullCallbacks();
    cb.localTime = nullptr;
    EXPECT_EQ(-1300, qzcgInitialize("model", &cb));
    cb = FullCallbacks();
    EXPECT_EQ(-1200, qzcgInitialize(nullptr, &cb));
    EXPECT_EQ(nullptr, lp_info);
}

TEST_F(HostInterfaceTest, OutOfMemoryKeepsNoState)
{
    // The state block, then its media options.
    for (int succeed : {0, 1}) {
        // With g_failAfter 0 the first allocation fails (the state block). With 1 the block is
        // made and the next one (its media options) fails. Both must end in -1001 with the block
        // freed again.
        g_failAfter = succeed;
        EXPECT_EQ(-1001, Init()) << succeed;
        EXPECT_EQ(nullptr, lp_info) << succeed;
        EXPECT_EQ(g_allocs, g_frees) << succeed;
    }
    g_failAfter = -1;
    EXPECT_EQ(0, Init());
}

TEST_F(HostInterfaceTest, SecondInitializeReleasesTheFirst)
{
    ASSERT_EQ(0, Init());
    ASSERT_EQ(0, qzcgSetResource(1, "/tmp/first.res"));
    ASSERT_EQ(0, Init());
    EXPECT_EQ(nullptr, lp_info->lpszResourceFile);
    // Three frees: the state block, its media options and the copied resource path. This shows the
    // second Initialize released the whole first state before making a new one.
    EXPECT_EQ(3, g_frees) << "block, media options and path of the first state";
}

// A new session, after qzcgRelease or a second qzcgInitialize, starts from
// the default print options, custom page size included.
TEST_F(HostInterfaceTest, ANewSessionStartsFromTheDefaultOptions)
{
    // True ends the first session with qzcgRelease, false with a second Init; both must reset the
    // options.
    for (bool release : {true, false}) {
        SCOPED_TRACE(release ? "release" : "second initialize");
        ASSERT_EQ(0, Init());
        ASSERT_EQ(0, qzcgSetPrintOption("Mode", "CAD"));
        ASSERT_EQ(0, qzcgSetPrintOption("PageSize", "custom.2000x3000"));
        if (release) {
            ASSERT_EQ(0, qzcgRelease());
        }
        ASSERT_EQ(0, Init());
        // The table ends at the row whose option is null; a value of -1 marks an option with no
        // chosen value.
        for (const tagPARAMDEPORDER* row = ww_ParamDepOrders; row->option != nullptr; ++row)
            EXPECT_EQ(row->value, -1) << row->option;
        EXPECT_EQ(ww_CustomPageSizeWidth, 0u);
        EXPECT_EQ(ww_CustomPageSizeHeight, 0u);
        ASSERT_EQ(0, qzcgRelease());
    }
}

void* OtherAlloc(size_t)
{
    return nullptr;
}

TEST_F(HostInterfaceTest, RefusedSecondInitializeKeepsTheWorkingState)
{
    // nullBlock passes a null pointer in place of cb, spoil nulls one hook of an otherwise full
    // block, and code is the result the refused call must give.
    struct Case {
        const char* what;
        bool nullBlock;
        void (*spoil)(qzcgCallbacks&);
        const char* model;
        int code;
    };
    const Case cases[] = {
        {"null block", true, nullptr, "model", -1300},
        {"slot 5 null", false, [](qzcgCallbacks& cb) { cb.slot5 = nullptr; }, "model", -1300},
        {"free null", false, [](qzcgCallbacks& cb) { cb.free = nullptr; }, "model", -1300},
        {"local time null", false, [](qzcgCallbacks& cb) { cb.localTime = nullptr; }, "model", -1300},
        {"null model", false, nullptr, nullptr, -1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp and TearDown are called by hand, so each case starts from a fresh state and has
        // its own allocation balance checked.
        SetUp();
        ASSERT_EQ(0, Init());
        ASSERT_EQ(0, qzcgSetResource(1, "/tmp/first.res"));
        ASSERT_EQ(0, qzcgSetPrintOption("Mode", "CAD"));
        tagQZCGINFO* const state = lp_info;

        qzcgCallbacks cb = FullCallbacks();
        cb.alloc = OtherAlloc; // would fail every later allocation if it were taken
        if (c.spoil != nullptr)
            c.spoil(cb);
        EXPECT_EQ(c.code, qzcgInitialize(c.model, c.nullBlock ? nullptr : &cb));

        // The refused call must leave the state pointer, all three hooks and the resource path as
        // they were. The state must also still take new values.
        EXPECT_EQ(state, lp_info);
        EXPECT_EQ(&CountingAlloc, qzsMemAlloc);
        EXPECT_EQ(&CountingFree, qzsMemFree);
        EXPECT_EQ(&FixedTime, qzsGetLocalTime);
        ASSERT_NE(nullptr, lp_info->lpszResourceFile);
        EXPECT_STREQ("/tmp/first.res", lp_info->lpszResourceFile);
        EXPECT_EQ(0, qzcgSetResource(1, "/tmp/second.res"));
        EXPECT_EQ(0, qzcgSetPrintOption("Mode", "GIS"));
        TearDown(); // every allocation of the working state is freed with its own hooks
    }
}

TEST_F(HostInterfaceTest, HostClockServesTheJobWhileTheStateLives)
{
    // With no state the host clock is the local GetLocalTime; Init switches it to the host's
    // FixedTime.
    EXPECT_EQ(&GetLocalTime, GetHostClock());
    ASSERT_EQ(0, Init());
    uint16_t t[8];
    // The clock fills eight 16-bit words; the expected vector shows their order, with the third
    // and last words zero.
    GetHostClock()(t);
    // FixedTime: 2026-12-12 06:19:17; the host's record has no day of week.
    EXPECT_EQ((std::vector<uint16_t>{2026, 12, 0, 12, 6, 19, 17, 0}), std::vector<uint16_t>(t, t + 8));
    // A refused second start-up keeps it; release gives the local clock back.
    EXPECT_EQ(-1300, qzcgInitialize("model", nullptr));
    EXPECT_NE(&GetLocalTime, GetHostClock());
    qzcgRelease();
    EXPECT_EQ(&GetLocalTime, GetHostClock());
}

TEST_F(HostInterfaceTest, EveryFunctionNeedsTheState)
{
    int count = 0;
    unsigned value = 0;
    const char* names[8];
    // qzcgRelease answers 0 even when no state exists, before any Init and again after a release.
    EXPECT_EQ(0, qzcgRelease());
    EXPECT_EQ(-1000, qzcgSetResource(1, "x"));
    EXPECT_EQ(-1000, qzcgGetOptionList(&count, names));
    EXPECT_EQ(-1000, qzcgGetChoiceList("Mode", &count, names));
    EXPECT_EQ(-1000, qzcgSetPrintOption("Mode", "CAD"));
    EXPECT_EQ(-1000, qzcgGetPageAttribute(0, &value));
    EXPECT_EQ(-1000, qzcgStartJob(nullptr, "job"));
    EXPECT_EQ(-1000, qzcgStartPage());
    EXPECT_EQ(-1000, qzcgRasterOut(nullptr, 0, 0));
    EXPECT_EQ(-1000, qzcgEndPage(0));
    EXPECT_EQ(-1000, qzcgEndJob());

    ASSERT_EQ(0, Init());
    EXPECT_EQ(0, qzcgRelease());
    EXPECT_EQ(nullptr, lp_info);
    EXPECT_EQ(-1000, qzcgSetPrintOption("Mode", "CAD"));
    EXPECT_EQ(0, qzcgRelease());
}

TEST_F(HostInterfaceTest, SetResource)
{
    ASSERT_EQ(0, Init());
    // A null path and any resource index other than 1 give -1200. A failed copy of a new path
    // (-1001) keeps the old one.
    EXPECT_EQ(-1200, qzcgSetResource(1, nullptr));
    ASSERT_EQ(0, qzcgSetResource(1, "/tmp/a.res"));
    EXPECT_EQ(-1200, qzcgSetResource(2, "/tmp/b.res"));
    EXPECT_STREQ("/tmp/a.res", lp_info->lpszResourceFile);
    g_failAfter = 0;
    EXPECT_EQ(-1001, qzcgSetResource(1, "/tmp/c.res"));
    g_failAfter = -1;
    EXPECT_STREQ("/tmp/a.res", lp_info->lpszResourceFile);
    ASSERT_EQ(0, qzcgSetResource(1, "/tmp/d.res"));
    EXPECT_STREQ("/tmp/d.res", lp_info->lpszResourceFile);
}

TEST_F(HostInterfaceTest, SetPrintOptionNullArguments)
{
    ASSERT_EQ(0, Init());
    EXPECT_EQ(-1200, qzcgSetPrintOption(nullptr, "CAD"));
    EXPECT_EQ(-1200, qzcgSetPrintOption("Mode", nullptr));
}

TEST_F(HostInterfaceTest, PageAttributes)
{
    ASSERT_EQ(0, Init());
    unsigned v = 99;
    // Only attributes 0 to 3 exist, so 4 and -1 give -1200, as does a null out pointer.
    EXPECT_EQ(-1200, qzcgGetPageAttribute(4, &v));
    EXPECT_EQ(-1200, qzcgGetPageAttribute(-1, &v));
    EXPECT_EQ(-1200, qzcgGetPageAttribute(0, nullptr));
    uint32_t* page = lp_info->pageInfo;
    page[PAGE_INFO_ATTR_WIDTH] = 4820;
    page[PAGE_INFO_ATTR_HEIGHT] = 6876;
    EXPECT_EQ(0, qzcgGetPageAttribute(0, &v));
    EXPECT_EQ(4820u, v);
    EXPECT_EQ(0, qzcgGetPageAttribute(1, &v));
    EXPECT_EQ(6876u, v);

    struct Case {
        uint32_t w5, w6, w7, w10, w11;
        unsigned a2, a3;
    };
    // Each row lists words 5, 6, 7, 10 and 11, then the expected attributes 2 and 3. For example
    // {1, 0, 2, 0, 0, 1, 1} sets word 5 with a page count of 2 and expects 1 for both.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 1, 1}, {0, 0, 0, 0, 1, 0, 1},
        {1, 0, 1, 0, 0, 0, 0}, {1, 0, 2, 0, 0, 1, 1}, {1, 1, 2, 1, 0, 0, 0},
        {1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        page[PAGE_INFO_SWITCH_CLOSE] = c.w5;
        page[PAGE_INFO_SWITCH_6] = c.w6;
        page[PAGE_INFO_PAGE_COUNT] = c.w7;
        page[PAGE_INFO_SWITCH_10] = c.w10;
        page[PAGE_INFO_SWITCH_11] = c.w11;
        EXPECT_EQ(0, qzcgGetPageAttribute(2, &v));
        EXPECT_EQ(c.a2, v) << c.w5 << c.w6 << c.w7 << c.w10 << c.w11;
        EXPECT_EQ(0, qzcgGetPageAttribute(3, &v));
        EXPECT_EQ(c.a3, v) << c.w5 << c.w6 << c.w7 << c.w10 << c.w11;
    }
    page[PAGE_INFO_SWITCH_CLOSE] = 0; // nothing to close at release
}

TEST_F(HostInterfaceTest, InitializeClearsStickyStreamError)
{
    // A nonzero streamError left over before Init must read 0 once the state is made.
    streamError = 1;
    ASSERT_EQ(0, Init());
    EXPECT_EQ(0, streamError);
}

TEST(HostHeap, MallocZeroFillsAndFreeIgnoresNull)
{
    g_allocs = g_frees = 0;
    g_failAfter = -1;
    // The hooks are set directly, outside a session. CountingAlloc fills memory with 0xCD, so the
    // zero bytes checked below can only come from qzcg_malloc clearing the block.
    qzcg_heap_set_extern_functions(CountingAlloc, CountingFree);
    auto* p = static_cast<unsigned char*>(qzcg_malloc(64));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0, p[i]);
    qzcg_free(p);
    qzcg_free(nullptr);
    // A single free is counted: qzcg_free(nullptr) does not reach CountingFree.
    EXPECT_EQ(1, g_allocs);
    EXPECT_EQ(1, g_frees);
}

// A pair with a null function is not taken, also inside a session: the
// session's media options are still given back at its end (the fixture
// counts every block), and qzcg_malloc still allocates.
TEST_F(HostInterfaceTest, HeapHooksRefuseANullFunction)
{
    ASSERT_EQ(0, Init());
    const std::pair<qzcgAllocFunc, qzcgFreeFunc> pairs[] = {
        {nullptr, nullptr}, {CountingAlloc, nullptr}, {nullptr, CountingFree}};
    // Each pair has at least one null function. qzcg_malloc must still return memory, and the
    // TearDown balance shows the session's own hooks stayed in place.
    for (const auto& [alloc, free] : pairs) {
        qzcg_heap_set_extern_functions(alloc, free);
        void* p = qzcg_malloc(8);
        EXPECT_NE(nullptr, p);
        qzcg_free(p);
    }
}

TEST(HostVersion, OneZeroAndNullsSkipped)
{
    // minor starts at 7, so reading 0 shows it was written. The two calls with a null pointer only
    // need to return.
    int major = 0, minor = 7;
    qzcgGetVersion(&major, &minor);
    EXPECT_EQ(1, major);
    EXPECT_EQ(0, minor);
    qzcgGetVersion(nullptr, &minor);
    qzcgGetVersion(&major, nullptr);
}

}  // namespace
