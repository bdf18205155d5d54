// Engine memory manager: a singly linked list of host blocks, each with a
// 32-byte header in front of the data handed out.
#include "halftone/engine/JFKMemMgr.h"

#include <cstdint>

struct JFKMemBlock {
  JFKMemBlock* next;
  void* data;  // header + 32
  uint32_t size;
  uint32_t reserved[3];
};
static_assert(sizeof(JFKMemBlock) == 32, "block header is 32 bytes");

namespace {

// The manager counts itself as its three-field record in the size total; the
// tail pointer is bookkeeping that does not change what is reported.
constexpr uint32_t kManagerAccountedSize = 24;
constexpr uint64_t kHeaderSize = sizeof(JFKMemBlock);

}  // namespace

JFKMemMgr* JFKCreateMemMgr(JFKAllocFunc alloc, JFKFreeFunc free, void* /*context*/) {
  if (alloc == nullptr || free == nullptr) return nullptr;
  auto* mgr = static_cast<JFKMemMgr*>(alloc(sizeof(JFKMemMgr), 1));
  if (mgr == nullptr) return nullptr;
  mgr->head = nullptr;
  mgr->tail = nullptr;
  mgr->alloc = alloc;
  mgr->free = free;
  return mgr;
}

void* JFKAllocMem(JFKMemMgr* mgr, uint32_t size) {
  if (mgr == nullptr) return nullptr;
  const uint64_t total = uint64_t{size} + kHeaderSize;
  if (total > UINT32_MAX) return nullptr;
  auto* block = static_cast<JFKMemBlock*>(mgr->alloc(static_cast<size_t>(total), 1));
  if (block == nullptr) return nullptr;
  block->next = nullptr;
  block->data = reinterpret_cast<unsigned char*>(block) + kHeaderSize;
  block->size = size;
  if (mgr->tail == nullptr)
    mgr->head = block;
  else
    mgr->tail->next = block;
  mgr->tail = block;
  return block->data;
}

uint32_t JFKFreeMem(JFKMemMgr* mgr, void* data) {
  if (mgr == nullptr) return kJFKMemErrNullManager;
  if (data == nullptr) return 0;
  JFKMemBlock* prev = nullptr;
  for (JFKMemBlock* b = mgr->head; b != nullptr; prev = b, b = b->next) {
    if (b->data != data) continue;
    if (prev == nullptr)
      mgr->head = b->next;
    else
      prev->next = b->next;
    if (mgr->tail == b) mgr->tail = prev;
    mgr->free(b);
    return 0;
  }
  return kJFKMemErrNotFound;
}

uint32_t JFKDeleteMemMgr(JFKMemMgr* mgr) {
  if (mgr == nullptr) return kJFKMemErrNullManager;
  for (JFKMemBlock* b = mgr->head; b != nullptr;) {
    JFKMemBlock* next = b->next;
    mgr->free(b);
    b = next;
  }
  mgr->free(mgr);
  return 0;
}

uint32_t JFKGetMemSize(JFKMemMgr* mgr, void* data) {
  if (mgr == nullptr || data == nullptr) return 0;
  for (JFKMemBlock* b = mgr->head; b != nullptr; b = b->next)
    if (b->data == data) return b->size;
  return 0;
}

uint32_t JFKGetAllMemSize(JFKMemMgr* mgr) {
  if (mgr == nullptr) return 0;
  uint32_t total = kManagerAccountedSize;
  for (JFKMemBlock* b = mgr->head; b != nullptr; b = b->next)
    total += b->size + static_cast<uint32_t>(kHeaderSize);
  return total;
}
