/*
 * Counting host allocator behind an engine memory manager: Calloc rejects zero sizes and fails
 * once failAfter reaches 0, Free tallies and logs each pointer, and Reset restores the shared
 * static state between tests.
 */
#include "support/JfkMemory.h"

#include <cstdlib>

namespace qztest {

long JfkHost::live = 0;
long JfkHost::failAfter = -1;
std::vector<void*> JfkHost::freed;

void* JfkHost::Calloc(size_t count, size_t size) {
  if (count == 0 || size == 0) return nullptr;
  if (failAfter == 0) return nullptr;
  // failAfter 2 lets two allocations through; the third returns null. -1 never counts down.
  if (failAfter > 0) --failAfter;
  void* p = std::calloc(count, size);
  if (p != nullptr) ++live;
  return p;
}

void JfkHost::Free(void* p) {
  if (p == nullptr) return;
  --live;
  freed.push_back(p);
  std::free(p);
}

void JfkHost::Reset() {
  live = 0;
  failAfter = -1;
  freed.clear();
}

JfkMemory::JfkMemory() : mgr_(JFKCreateMemMgr(JfkHost::Calloc, JfkHost::Free, nullptr)) {}

JfkMemory::~JfkMemory() { JFKDeleteMemMgr(mgr_); }

}  // namespace qztest
