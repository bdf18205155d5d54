// An engine memory manager for tests, over calloc/free that count the host
// blocks still live, so a test can see what a function leaves allocated.
#ifndef QZ_TESTS_SUPPORT_JFKMEMORY_H
#define QZ_TESTS_SUPPORT_JFKMEMORY_H

#include <cstddef>
#include <vector>

#include "halftone/engine/JFKMemMgr.h"

namespace qztest {

// Host callbacks as the engine binding provides them; they count live
// blocks, record the order of frees, and can be told to fail.
struct JfkHost {
  static void* Calloc(size_t count, size_t size);
  static void Free(void* p);
  static long live;                  // host blocks not yet freed
  static long failAfter;             // allocations left before one fails; -1 never
  static std::vector<void*> freed;   // every freed pointer, in order
  static void Reset();
};

class JfkMemory {
 public:
  JfkMemory();
  ~JfkMemory();
  JfkMemory(const JfkMemory&) = delete;
  JfkMemory& operator=(const JfkMemory&) = delete;
  JFKMemMgr* get() const { return mgr_; }

 private:
  JFKMemMgr* mgr_;
};

}  // namespace qztest

#endif
