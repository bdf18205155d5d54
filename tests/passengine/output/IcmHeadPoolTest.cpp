// The head workers: the fork/join pool itself, and a page whose allocations
// for the workers and the held rows fail one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "passengine/output/IcmHeadPool.h"
#include "passengine/output/IcmRig.h"

namespace {

using namespace icmtest;

struct Tally {
  std::vector<int> lane;  // per item: the lane that ran it, -1 none
  std::vector<std::thread::id> thread;
  std::atomic<int> runs{0};
};

void Mark(void* argument, uint32_t item, int lane) {
  auto* t = static_cast<Tally*>(argument);
  t->lane[item] = lane;
  t->thread[item] = std::this_thread::get_id();
  t->runs.fetch_add(1, std::memory_order_relaxed);
}

TEST(IcmHeadPool, EveryItemRunsOnceOnItsLaneAndIsSeenAfterRun) {
  for (const int lanes : {1, 4}) {
    SCOPED_TRACE(lanes);
    IcmHeadPool pool(lanes);
    ASSERT_EQ(pool.Start(), lanes);
    EXPECT_EQ(pool.Start(), lanes);  // once
    for (const uint32_t n : {0u, 1u, 3u, 500u, 7u}) {
      Tally t;
      t.lane.assign(n, -1);
      t.thread.resize(n);
      pool.Run(n, Mark, &t);
      EXPECT_EQ(t.runs.load(), static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i) {
        ASSERT_GE(t.lane[i], 0);
        ASSERT_LT(t.lane[i], lanes);
        // Lane 0 is the calling thread, the others are not.
        EXPECT_EQ(t.lane[i] == 0, t.thread[i] == std::this_thread::get_id());
      }
    }
  }
}

// A page of masked heads, noisy and sparse lines, its rows coded by four
// lanes; `fail` fails that allocation after the page started (0: none).
struct PageRun {
  int rc = 0;
  std::vector<uint8_t> bytes;
  long allocations = 0;  // during the draw
  long live = 0;         // after the job ended
};

PageRun MaskedPage(int lanes, long fail) {
  PageRun run;
  EngineHost host;
  {
    Engine e(host, PageSetup{.pitch = 1, .rle = -3, .maskKind = 0x4}, 40, 9);
    EXPECT_EQ(e.StartJob(), 0);
    e.Icm()->headLanes = lanes;
    e.Icm()->headPoolFrom = 0;
    EXPECT_EQ(e.StartPage(), 0);
    auto image = Image(40, 9, 0.5, 5);
    const auto sparse = Image(40, 9, 0.02, 6);
    for (size_t i = 0; i < image.size(); i += 2) image[i] = sparse[i];
    const long before = host.AllocCalls();
    host.FailAllocation(fail);
    run.rc = e.DrawAll(image);
    if (run.rc == 0) run.rc = e.EndPage();
    run.allocations = host.AllocCalls() - before;
    run.bytes = host.SentBytes();
  }
  run.live = host.Live();
  return run;
}

TEST_F(FakeScheduleTest, HeadWorkersThatCannotBeHadLeaveTheCallingThreadsStream) {
  Use(qztest::HalfFeedOverlap(8, 40, 1));
  const PageRun alone = MaskedPage(1, 0);
  ASSERT_EQ(alone.rc, 0);
  const PageRun workers = MaskedPage(4, 0);
  EXPECT_EQ(workers.bytes, alone.bytes);
  // The held rows, their sizes and records, the workers' line buffers.
  ASSERT_GE(workers.allocations, 4);
  for (long k = 1; k <= workers.allocations; ++k) {
    SCOPED_TRACE(k);
    const PageRun failed = MaskedPage(4, k);
    EXPECT_EQ(failed.rc, 0);
    EXPECT_EQ(failed.bytes, alone.bytes);
    EXPECT_EQ(failed.live, 0);
  }
}

}  // namespace
