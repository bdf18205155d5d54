// Engine memory manager: list order, lookups, refusals and release of all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "halftone/engine/JFKMemMgr.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkHost;

class JFKMemMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JfkHost::Reset();
    mgr_ = JFKCreateMemMgr(JfkHost::Calloc, JfkHost::Free, nullptr);
    ASSERT_NE(mgr_, nullptr);
  }
  void TearDown() override {
    if (mgr_ != nullptr) {
      EXPECT_EQ(JFKDeleteMemMgr(mgr_), 0u);
    }
    EXPECT_EQ(JfkHost::live, 0);
  }
  // The host block behind a data pointer: its 32-byte header.
  static void* Header(void* data) { return static_cast<unsigned char*>(data) - 32; }

  JFKMemMgr* mgr_ = nullptr;
};

TEST_F(JFKMemMgrTest, BlocksAreZeroedAndSizedAndCountedWithTheirHeaders) {
  auto* a = static_cast<uint8_t*>(JFKAllocMem(mgr_, 10));
  auto* b = static_cast<uint8_t*>(JFKAllocMem(mgr_, 100));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(b[i], 0);
  EXPECT_EQ(JFKGetMemSize(mgr_, a), 10u);
  EXPECT_EQ(JFKGetMemSize(mgr_, b), 100u);
  EXPECT_EQ(JFKGetAllMemSize(mgr_), 24u + 42u + 132u);
  // Size 0 still makes a header-only block with its own data pointer.
  void* z = JFKAllocMem(mgr_, 0);
  ASSERT_NE(z, nullptr);
  EXPECT_NE(z, a);
  EXPECT_NE(z, b);
  EXPECT_EQ(JFKGetAllMemSize(mgr_), 198u + 32u);
  EXPECT_EQ(JfkHost::live, 4);  // the manager and three blocks
}

TEST_F(JFKMemMgrTest, FreeRefusesWhatItDoesNotHold) {
  void* a = JFKAllocMem(mgr_, 8);
  int outside = 0;
  EXPECT_EQ(JFKFreeMem(mgr_, &outside), 3102u);
  EXPECT_EQ(JFKFreeMem(mgr_, nullptr), 0u);
  EXPECT_EQ(JFKFreeMem(mgr_, a), 0u);
  EXPECT_EQ(JfkHost::freed.back(), Header(a));  // the header goes to the host, not the data
  EXPECT_EQ(JFKFreeMem(mgr_, a), 3102u);        // second free of the same block
  EXPECT_EQ(JFKGetMemSize(mgr_, a), 0u);        // the list is empty now
  EXPECT_EQ(JFKGetAllMemSize(mgr_), 24u);
}

// Freeing from the head, the middle and the tail keeps the list in
// allocation order, and a block allocated afterwards goes to its end.
TEST_F(JFKMemMgrTest, ListStaysInAllocationOrderAcrossFrees) {
  void* p[5];
  for (int i = 0; i < 5; ++i) p[i] = JFKAllocMem(mgr_, static_cast<uint32_t>(i + 1));
  EXPECT_EQ(JFKFreeMem(mgr_, p[4]), 0u);  // tail
  EXPECT_EQ(JFKFreeMem(mgr_, p[0]), 0u);  // head
  EXPECT_EQ(JFKFreeMem(mgr_, p[2]), 0u);  // middle
  void* e = JFKAllocMem(mgr_, 6);
  void* f = JFKAllocMem(mgr_, 7);
  for (void* q : {p[1], p[3], e, f}) EXPECT_GT(JFKGetMemSize(mgr_, q), 0u);
  JfkHost::freed.clear();
  EXPECT_EQ(JFKDeleteMemMgr(mgr_), 0u);
  const std::vector<void*> order = {Header(p[1]), Header(p[3]), Header(e), Header(f)};
  ASSERT_EQ(JfkHost::freed.size(), 5u);  // the four blocks in list order, then the manager
  EXPECT_EQ(std::vector<void*>(JfkHost::freed.begin(), JfkHost::freed.end() - 1), order);
  EXPECT_EQ(JfkHost::freed.back(), static_cast<void*>(mgr_));
  mgr_ = nullptr;
}

TEST_F(JFKMemMgrTest, EmptyingTheListThenAllocatingAgainStartsANewHead) {
  void* a = JFKAllocMem(mgr_, 4);
  EXPECT_EQ(JFKFreeMem(mgr_, a), 0u);
  void* b = JFKAllocMem(mgr_, 5);
  void* c = JFKAllocMem(mgr_, 6);
  EXPECT_EQ(JFKGetMemSize(mgr_, b), 5u);
  EXPECT_EQ(JFKGetMemSize(mgr_, c), 6u);
  EXPECT_EQ(JFKGetAllMemSize(mgr_), 24u + 37u + 38u);
}

TEST_F(JFKMemMgrTest, NullArgumentsAndFailedAllocations) {
  EXPECT_EQ(JFKCreateMemMgr(nullptr, JfkHost::Free, nullptr), nullptr);
  EXPECT_EQ(JFKCreateMemMgr(JfkHost::Calloc, nullptr, nullptr), nullptr);
  EXPECT_EQ(JFKAllocMem(nullptr, 4), nullptr);
  EXPECT_EQ(JFKFreeMem(nullptr, nullptr), 3101u);
  EXPECT_EQ(JFKDeleteMemMgr(nullptr), 3101u);
  EXPECT_EQ(JFKGetMemSize(nullptr, nullptr), 0u);
  EXPECT_EQ(JFKGetMemSize(mgr_, nullptr), 0u);
  EXPECT_EQ(JFKGetAllMemSize(nullptr), 0u);
  // A size whose block (size + 32) does not fit 32 bits is refused.
  EXPECT_EQ(JFKAllocMem(mgr_, UINT32_MAX - 31), nullptr);
  EXPECT_EQ(JFKAllocMem(mgr_, UINT32_MAX), nullptr);
  JfkHost::failAfter = 0;
  EXPECT_EQ(JFKAllocMem(mgr_, 4), nullptr);
  EXPECT_EQ(JFKCreateMemMgr(JfkHost::Calloc, JfkHost::Free, nullptr), nullptr);
  JfkHost::failAfter = -1;
  EXPECT_EQ(JFKGetAllMemSize(mgr_), 24u);  // nothing was linked
}

}  // namespace
