// Reading helpers shared by the engine resource reader's sections: typed
// values, arrays allocated only after the stream is known to hold them,
// and paper-source lists.
#ifndef QZ_PASSENGINE_RSCREAD_H
#define QZ_PASSENGINE_RSCREAD_H

#include <cstdint>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/resources/ResourceCursor.h"

namespace rsc {

inline bool Read(RSC_CURSOR& c, uint8_t* v) { return c.U8(v); }
inline bool Read(RSC_CURSOR& c, int8_t* v) { return c.I8(v); }
inline bool Read(RSC_CURSOR& c, uint16_t* v) { return c.U16(v); }
inline bool Read(RSC_CURSOR& c, int16_t* v) { return c.I16(v); }
inline bool Read(RSC_CURSOR& c, uint32_t* v) { return c.U32(v); }
inline bool Read(RSC_CURSOR& c, int32_t* v) { return c.I32(v); }

// count values of T into a new array (left null for count <= 0); the bytes
// must be there before anything is allocated.
template <typename T>
uint32_t ReadArray(RSC_CURSOR& c, const IRACS_ENGINE_CALLBACKS* cb, T*& out, int64_t count, uint32_t allocCode) {
  if (count <= 0) return 0;
  if (!c.Has(static_cast<uint64_t>(count) * sizeof(T))) return kRscErrFormat;
  out = EngineAlloc<T>(cb, static_cast<uint64_t>(count));
  if (out == nullptr) return allocCode;
  for (int64_t i = 0; i < count; ++i) Read(c, &out[i]);
  return 0;
}

// A paper-source list of p entries of T; the entry at rank is kept.
template <typename T>
bool ReadSourceList(RSC_CURSOR& c, int p, int rank, T* out) {
  for (int i = 0; i < p; ++i) {
    T v{};
    if (!Read(c, &v)) return false;
    if (i == rank) *out = v;
  }
  return true;
}

// A cursor over the n bytes that begin offset bytes after whole.p; false
// when they do not lie within whole.
inline bool SubCursor(const RSC_CURSOR& whole, uint64_t offset, uint64_t n, RSC_CURSOR* out) {
  if (offset > whole.Left() || n > whole.Left() - offset) return false;
  *out = RSC_CURSOR{whole.p + offset, whole.p + offset + n};
  return true;
}

}  // namespace rsc

// Evaluates a step that returns a code and returns it when not 0.
#define RSC_TRY(expr)            \
  do {                           \
    const uint32_t rc_ = (expr); \
    if (rc_ != 0) return rc_;    \
  } while (0)

#endif
