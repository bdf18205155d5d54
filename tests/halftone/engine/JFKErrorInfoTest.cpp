// The engine's process-wide error record: the first non-zero code wins,
// also when several threads report at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "halftone/engine/JFKErrorInfo.h"

namespace {

TEST(JFKErrorInfo, FirstCodeWinsUntilCleared) {
  // Clearing with 0 first keeps this test independent of any code an earlier test left in the
  // process-wide record.
  JFKSetErrorInfo(0);
  char* text = nullptr;
  EXPECT_EQ(JFKGetErrorInfo(&text), 0u);
  // With no code recorded the text pointer is still set, to an empty string rather than left null.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  JFKSetErrorInfo(4151);
  JFKSetErrorInfo(9022);
  // 9022 came second, so it is dropped and 4151 stays.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 4151u);
  JFKSetErrorInfo(0);
  // Only 0 clears the record; after it the next non-zero code, 9022, is taken.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  JFKSetErrorInfo(9022);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 9022u);
  JFKSetErrorInfo(0);
}

TEST(JFKErrorInfo, ConcurrentReportsKeepExactlyOneOfThem) {
  JFKSetErrorInfo(0);
  constexpr int kThreads = 12;
  std::atomic<int> ready{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t, &ready] {
      // Every thread waits until all twelve have arrived, so their reports start together and
      // contend for the record.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < 1000; ++i) JFKSetErrorInfo(static_cast<uint32_t>(1000 + t));
    });
  }
  for (auto& w : workers) w.join();
  const uint32_t code = JFKGetErrorInfo(nullptr);
  // The kept code must be one whole thread's value, 1000 to 1011, not a mix of two.
  EXPECT_GE(code, 1000u);
  EXPECT_LT(code, 1000u + kThreads);
  JFKSetErrorInfo(1);  // later codes do not replace it
  EXPECT_EQ(JFKGetErrorInfo(nullptr), code);
  JFKSetErrorInfo(0);
}

}  // namespace
