/*
 * Tests the thread shim: thread start, close and multi-wait on arrays of CTHREAD_STRUCT_tag
 * records, manual-reset events, mutex-based critical sections and sleep. Bad arguments are
 * rejected with -10 before anything starts or blocks. Worker functions get a void* argument
 * pointing at a small struct that is shared by every worker in a test, so the test can see from
 * the main thread what they did.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/ThreadShim.h"

namespace {

// A worker that waits for a gate event, then marks its slot.
struct GatedWork {
    CEVENT* gate;
    std::atomic<int>* done;
};

// Blocks until the gate event is set, then adds one to the shared atomic counter, so a count of
// zero proves no worker got past the gate.
void WaitThenMark(void* arg)
{
    auto* w = static_cast<GatedWork*>(arg);
    ht_wait_single_thread(w->gate);
    w->done->fetch_add(1);
}

struct Counter {
    pthread_mutex_t* cs;
    long* value;
};

// Each worker does 10000 locked increments of a plain long. The total comes out exact only if
// enter and leave really exclude the other workers.
void CountUnderLock(void* arg)
{
    auto* c = static_cast<Counter*>(arg);
    for (int i = 0; i < 10000; ++i) {
        ht_cs_enter(c->cs);
        ++*c->value;
        ht_cs_leave(c->cs);
    }
}

TEST(ThreadShim, ArgumentChecks)
{
    // -10 is the rejection code used by every checked call below.
    EXPECT_EQ(ht_begin_thread(nullptr), -10);
    CTHREAD_STRUCT_tag rec{};
    rec.status = 7;
    EXPECT_EQ(ht_begin_thread(&rec), -10);  // no entry function: nothing starts
    EXPECT_EQ(rec.status, 7u);

    // One record more than kHtMaxThreads, so the count one above the limit can be passed with
    // valid memory behind it.
    CTHREAD_STRUCT_tag recs[kHtMaxThreads + 1]{};
    struct Case {
        CTHREAD_STRUCT_tag* array;
        int n, result;
    } cases[] = {{recs, 0, -10}, {recs, -1, -10}, {recs, 17, -10}, {nullptr, 1, -10}, {recs, 1, 0}, {recs, 16, 0}};
    for (const Case& c : cases) EXPECT_EQ(ht_close_handle(c.array, c.n), c.result) << c.n;
    // Only the counts that close rejected are passed to the wait, which must reject them too.
    for (const Case& c : cases) {
        if (c.result != 0) {
            EXPECT_EQ(ht_wait_multi_thread(c.array, c.n), -10) << c.n;
        }
    }

    EXPECT_EQ(ht_init_event(nullptr), -10);
    EXPECT_EQ(ht_set_event(nullptr), -10);
    EXPECT_EQ(ht_reset_event(nullptr), -10);
    EXPECT_EQ(ht_wait_single_thread(nullptr), -10);
    // The critical-section calls use other codes: init gives 0 on null and 1 on success, and enter
    // on null gives 1.
    EXPECT_EQ(ht_cs_init(nullptr), 0);
    EXPECT_EQ(ht_cs_enter(nullptr), 1);
    // Zero, negative and one-millisecond sleeps all return 0.
    EXPECT_EQ(ht_sleep(0), 0);
    EXPECT_EQ(ht_sleep(-5), 0);
    EXPECT_EQ(ht_sleep(1), 0);
}

// Sixteen workers wait behind one event. A wait for seventeen is refused
// without joining any (it would block on the gated workers otherwise); one
// set releases them all, and the wait for sixteen joins them.
TEST(ThreadShim, SixteenWorkersOneGate)
{
    CTHREAD_STRUCT_tag gate{};
    ASSERT_EQ(ht_init_event(&gate), 0);
    std::atomic<int> done{0};
    CTHREAD_STRUCT_tag recs[kHtMaxThreads + 1]{};
    GatedWork work{&gate.event, &done};
    for (int i = 0; i < kHtMaxThreads; ++i) {
        recs[i].entry = WaitThenMark;
        recs[i].argument = &work;
        // The status is preset to 5 so the check below proves that a successful start writes 0.
        recs[i].status = 5;
        ASSERT_EQ(ht_begin_thread(&recs[i]), 0);
        EXPECT_EQ(recs[i].status, 0u);
    }
    // The count above the limit is refused before any join; done staying 0 shows that no worker
    // was released.
    EXPECT_EQ(ht_wait_multi_thread(recs, kHtMaxThreads + 1), -10);
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(ht_set_event(&gate), 0);
    EXPECT_EQ(ht_wait_multi_thread(recs, kHtMaxThreads), 0);
    EXPECT_EQ(done.load(), kHtMaxThreads);
    EXPECT_EQ(ht_close_handle(recs, kHtMaxThreads), 0);
}

TEST(ThreadShim, EventIsManualReset)
{
    CTHREAD_STRUCT_tag rec{};
    ASSERT_EQ(ht_init_event(&rec), 0);
    // A freshly initialised event has state 0, that is unset.
    EXPECT_EQ(rec.event.state, 0u);
    ASSERT_EQ(ht_set_event(&rec), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ht_wait_single_thread(&rec.event), 0);  // stays set
    EXPECT_EQ(rec.event.state, 1u);
    ASSERT_EQ(ht_reset_event(&rec), 0);
    EXPECT_EQ(rec.event.state, 0u);

    // After the reset a waiter blocks again until the next set.
    std::atomic<int> done{0};
    GatedWork work{&rec.event, &done};
    CTHREAD_STRUCT_tag waiter{};
    waiter.entry = WaitThenMark;
    waiter.argument = &work;
    ASSERT_EQ(ht_begin_thread(&waiter), 0);
    // The waiter may or may not have reached its wait yet; since the event stays set, it is
    // released either way.
    ASSERT_EQ(ht_set_event(&rec), 0);
    EXPECT_EQ(ht_wait_multi_thread(&waiter, 1), 0);
    EXPECT_EQ(done.load(), 1);
}

TEST(ThreadShim, CriticalSectionSerialisesWorkers)
{
    pthread_mutex_t cs;
    ASSERT_EQ(ht_cs_init(&cs), 1);
    long value = 0;
    Counter c{&cs, &value};
    CTHREAD_STRUCT_tag recs[8]{};
    for (auto& r : recs) {
        r.entry = CountUnderLock;
        r.argument = &c;
        ASSERT_EQ(ht_begin_thread(&r), 0);
    }
    EXPECT_EQ(ht_wait_multi_thread(recs, 8), 0);
    // 8 workers × 10000 increments.
    EXPECT_EQ(value, 80000);
    EXPECT_EQ(ht_cs_delete(&cs), 0);
}

}  // namespace
