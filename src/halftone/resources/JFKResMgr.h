// The resource manager of one engine job start: fetches resources from the
// host through the callback table, decodes compressed ones, and keeps the
// engine's own copy of each in a cache keyed by id (the host's callback
// ignores the type, so ids form one name space). The engine never keeps a
// host block: each is freed as soon as its copy is made.
#ifndef QZ_HALFTONE_JFKRESMGR_H
#define QZ_HALFTONE_JFKRESMGR_H

#include <cstddef>
#include <cstdint>

#include "halftone/resources/JFKDeComp.h"
#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKResMgrErrNull = 3203;
// The host adds 100 to an id to form its 16-bit key, so larger ids would
// wrap onto other keys.
constexpr uint32_t kJFKResMaxId = 65435;

using JFKGetResourceFunc = void* (*)(void* context, uint32_t* size, int id, int type);
using JFKFreeResourceFunc = void (*)(void* context, void* p);

struct JFKResCacheEntry {
  JFKResCacheEntry* next;
  uint32_t id;
  void* data;     // the engine's copy
  uint32_t size;  // its length (the decoded length N for a compressed resource)
};

struct JFKResMgr {
  JFKResCacheEntry* head;
  JFKDeCompWork* work;
  JFKGetResourceFunc get;
  JFKFreeResourceFunc free;
  void* context;
  JFKCopyFunc copy;
  JFKMemMgr* mem;
};

// Null when get, free, copy or the memory manager is null, or an
// allocation fails.
JFKResMgr* JFKCreateResMgr(JFKGetResourceFunc get, JFKFreeResourceFunc free, void* context, JFKCopyFunc copy,
                           JFKMemMgr* mem);
// The engine's copy of resource id, its length in *size (when size is not
// null); null when the id is above 65435, the host has none, it does not
// decode, or memory runs out. Two types of one id share one copy.
void* JFKGetResource(JFKResMgr* mgr, uint32_t id, uint32_t type, uint32_t* size);
// 3203 for null; else frees every cached copy, the decoder and the manager
// and returns the first failing free code (0 when all succeed).
uint32_t JFKDeleteResMgr(JFKResMgr* mgr);

#endif
