// Blocks of the pass engine and its complement modules: obtained through
// slot 0 of the engine callback table, zero-filled at once through slot 3
// and released through slot 1. Sizes are worked out in 64 bits; a request
// that does not fit the allocator's int size is refused like a failed
// allocation. Empty arrays are never requested: they stay null.
#ifndef QZ_PASSENGINE_ENGINEMEMORY_H
#define QZ_PASSENGINE_ENGINEMEMORY_H

#include <cstdint>
#include <climits>

#include "passengine/frontend/IracTypes.h"

// count elements of T, zero-filled; null for count 0, an oversized request
// or a failed allocation.
template <typename T>
T* EngineAlloc(const IRACS_ENGINE_CALLBACKS* cb, uint64_t count = 1) {
  if (count == 0 || count > static_cast<uint64_t>(INT_MAX) / sizeof(T)) return nullptr;
  const auto bytes = static_cast<uint32_t>(count * sizeof(T));
  void* p = cb->Alloc(static_cast<int>(bytes));
  if (p == nullptr) return nullptr;
  cb->Fill(p, 0, bytes);
  return static_cast<T*>(p);
}

// Frees a block (null allowed) and clears the pointer.
template <typename T>
void EngineFree(const IRACS_ENGINE_CALLBACKS* cb, T*& p) {
  if (p != nullptr) cb->Free(const_cast<void*>(static_cast<const void*>(p)));
  p = nullptr;
}

#endif
