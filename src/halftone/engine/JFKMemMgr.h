// The halftone engine's memory manager: every block the engine allocates is
// kept in one list, so deleting the manager frees everything at once.
#ifndef QZ_HALFTONE_JFKMEMMGR_H
#define QZ_HALFTONE_JFKMEMMGR_H

#include <cstddef>
#include <cstdint>

// Host allocation as (count, size), returning zeroed memory or null, and the
// matching free.
using JFKAllocFunc = void* (*)(size_t count, size_t size);
using JFKFreeFunc = void (*)(void* p);

struct JFKMemBlock;

struct JFKMemMgr {
  JFKMemBlock* head;  // first block, null when empty
  JFKAllocFunc alloc;
  JFKFreeFunc free;
  JFKMemBlock* tail;  // last block, so an allocation appends in constant time
};

constexpr uint32_t kJFKMemErrNullManager = 3101;
constexpr uint32_t kJFKMemErrNotFound = 3102;

// New manager, or null when either function is null or the allocation fails.
// The context is accepted for the callers' argument list; the host
// allocation takes none.
JFKMemMgr* JFKCreateMemMgr(JFKAllocFunc alloc, JFKFreeFunc free, void* context);
// Zeroed block of size bytes appended to the list; null for a null manager,
// a size whose block would not fit 32 bits, or a failed host allocation.
void* JFKAllocMem(JFKMemMgr* mgr, uint32_t size);
// 0 (also for a null pointer); 3101 null manager; 3102 not held.
uint32_t JFKFreeMem(JFKMemMgr* mgr, void* data);
// Frees every block in list order, then the manager; 0 or 3101.
uint32_t JFKDeleteMemMgr(JFKMemMgr* mgr);
// Requested size of a held block; 0 when not held or an argument is null.
uint32_t JFKGetMemSize(JFKMemMgr* mgr, void* data);
// 24 plus size + 32 for every block; 0 for a null manager.
uint32_t JFKGetAllMemSize(JFKMemMgr* mgr);

#endif
