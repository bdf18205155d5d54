/*
 * Serves resources by id from a cache kept as a singly linked list with the newest entry at the
 * head. On a miss it fetches from the host callback, runs the block through the decoder and caches
 * an engine-owned copy with a zero tail, freeing the host block before returning. Deletion frees
 * every cached copy and entry, the decoder work and the manager.
 */
#include "halftone/resources/JFKResMgr.h"

JFKResMgr* JFKCreateResMgr(JFKGetResourceFunc get, JFKFreeResourceFunc free, void* context, JFKCopyFunc copy,
                           JFKMemMgr* mem) {
  if (get == nullptr || free == nullptr || copy == nullptr || mem == nullptr) return nullptr;
  auto* m = static_cast<JFKResMgr*>(JFKAllocMem(mem, sizeof(JFKResMgr)));
  if (m == nullptr) return nullptr;
  // One decoder work area is made per manager and reused for every fetch; if it cannot be made,
  // the manager block is released again.
  if (JFKDeCompNew(&m->work, mem) != 0) {
    JFKFreeMem(mem, m);
    return nullptr;
  }
  m->head = nullptr;
  m->get = get;
  m->free = free;
  m->context = context;
  m->copy = copy;
  m->mem = mem;
  return m;
}

void* JFKGetResource(JFKResMgr* mgr, uint32_t id, uint32_t type, uint32_t* size) {
  if (mgr == nullptr || id > kJFKResMaxId) return nullptr;
  for (JFKResCacheEntry* e = mgr->head; e != nullptr; e = e->next) {
    // The type plays no part in the match: the first entry with this id is returned.
    if (e->id != id || e->data == nullptr) continue;
    if (size != nullptr) *size = e->size;
    return e->data;
  }
  uint32_t hostSize = 0;
  void* host = mgr->get(mgr->context, &hostSize, static_cast<int>(id), static_cast<int>(type));
  if (host == nullptr) return nullptr;
  void* data = nullptr;
  if (JFKDeComp(mgr->work, host, hostSize, &data, mgr->mem) != 0) {
    mgr->free(mgr->context, host);
    return nullptr;
  }
  uint32_t length = hostSize;
  // The decoder hands back the host block itself when there is nothing to decode.
  if (data == host) {
    // A plain resource: the engine's copy carries the same zero tail as a
    // decoded one.
    const uint64_t blockSize = uint64_t{hostSize} + kJFKDeCompExtraBytes;
    // The sum is taken in 64 bits so that a host size near 4 GiB cannot wrap to a small
    // allocation.
    data = blockSize > UINT32_MAX ? nullptr : JFKAllocMem(mgr->mem, static_cast<uint32_t>(blockSize));
    if (data == nullptr) {
      mgr->free(mgr->context, host);
      return nullptr;
    }
    mgr->copy(data, host, hostSize);
  } else {
    // A decoded block's length is its allocation size less the extra tail bytes.
    length = JFKGetMemSize(mgr->mem, data) - kJFKDeCompExtraBytes;
  }
  mgr->free(mgr->context, host);
  auto* entry = static_cast<JFKResCacheEntry*>(JFKAllocMem(mgr->mem, sizeof(JFKResCacheEntry)));
  if (entry == nullptr) {
    JFKFreeMem(mgr->mem, data);
    return nullptr;
  }
  *entry = {mgr->head, id, data, length};
  mgr->head = entry;
  if (size != nullptr) *size = length;
  return data;
}

uint32_t JFKDeleteResMgr(JFKResMgr* mgr) {
  if (mgr == nullptr) return kJFKResMgrErrNull;
  JFKMemMgr* mem = mgr->mem;
  uint32_t first = 0;
  // Only the first nonzero code is kept; later frees still run.
  auto keep = [&first](uint32_t rc) {
    if (first == 0) first = rc;
  };
  for (JFKResCacheEntry* e = mgr->head; e != nullptr;) {
    // The next link is read before the entry is freed.
    JFKResCacheEntry* next = e->next;
    keep(JFKFreeMem(mem, e->data));
    keep(JFKFreeMem(mem, e));
    e = next;
  }
  keep(static_cast<uint32_t>(JFKDeCompDelete(mgr->work, mem)));
  keep(JFKFreeMem(mem, mgr));
  return first;
}
