// The direct band engine's resource reader.
#include "passengine/direct/Str.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/resources/ResourceCursor.h"

namespace {

// The ink count from bytes 10-11, little-endian, read straight from the bytes so that
// STR_ServedSize can use it before any parse.
int16_t InkNum(const uint8_t* bytes) { return static_cast<int16_t>(bytes[10] | bytes[11] << 8); }

// Everything but the fetch: 0 and the filled handle, or a code.
uint32_t Parse(STR_HANDLE* h, const uint8_t* buffer) {
  // The serving rule guarantees the 12 header bytes and, for N >= 0, the
  // 2N code bytes behind them.
  RSC_CURSOR head{buffer, buffer + kStrHeaderSize};
  STR_STM_RESOURCE& r = h->resource;
  // Fields in layout order: 2 + 3 + 4 + 1 + 2 = the 12 header bytes.
  if (!head.U16(&r.version) || !head.Bytes(r.reserved, sizeof r.reserved) || !head.U32(&r.lineNum) ||
      !head.I8(&r.rle) || !head.I16(&r.inkNum))
    return kStrErrFormat;
  if (r.version != 1 || r.inkNum < 0) return kStrErrFormat;
  // Every band position is taken modulo the line count, and the count
  // sizes the band buffers.
  if (r.lineNum == 0 || r.lineNum > kStrMaxLineNum) return kStrErrLineNum;
  // With no inks no code arrays are made; the handle stays valid, and every ink lookup on it
  // fails.
  if (r.inkNum == 0) return 0;
  const auto n = static_cast<uint64_t>(r.inkNum);
  r.inkCodes = EngineAlloc<uint8_t>(&h->callbacks, n);
  r.colorCodes = EngineAlloc<uint8_t>(&h->callbacks, n);
  // When only one of the two allocations fails, the other is freed by STR_Destructor through the
  // constructor.
  if (r.inkCodes == nullptr || r.colorCodes == nullptr) return kStrErrAlloc;
  RSC_CURSOR codes{buffer + kStrHeaderSize, buffer + kStrHeaderSize + 2 * n};
  // The first N bytes are ink codes and the next N their colour codes, matched by index.
  if (!codes.Bytes(r.inkCodes, n) || !codes.Bytes(r.colorCodes, n)) return kStrErrFormat;
  return 0;
}

}  // namespace

uint64_t STR_ServedSize(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || size < kStrHeaderSize) return 0;
  const int16_t n = InkNum(bytes);
  if (n < 0) return 0;
  const uint64_t need = kStrHeaderSize + 2 * static_cast<uint64_t>(n);
  // For example N = 3 needs 18 bytes: a size of 17 gives 0, a size of 20 gives 18.
  return need <= size ? need : 0;
}

uint32_t STR_Constructor(STR_HANDLE** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  *out = nullptr;
  auto* buffer = static_cast<const uint8_t*>(callbacks->GetResource(callbacks->ResourceContext2, kStrResourceId));
  if (buffer == nullptr) return kStrErrMissing;
  auto* h = EngineAlloc<STR_HANDLE>(callbacks);
  uint32_t rc = kStrErrAlloc;
  if (h != nullptr) {
    h->callbacks = *callbacks;
    rc = Parse(h, buffer);
  }
  // The buffer is released whether the parse succeeds or not; the handle keeps only copies of its
  // fields.
  callbacks->FreeResource(callbacks->ResourceContext2, const_cast<uint8_t*>(buffer));
  if (rc != 0) {
    // `h` may be null here when its allocation failed; the destructor returns at once on null.
    STR_Destructor(h, callbacks);
    return rc;
  }
  *out = h;
  return 0;
}

void STR_Destructor(STR_HANDLE* handle, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (handle == nullptr) return;
  EngineFree(callbacks, handle->resource.inkCodes);
  EngineFree(callbacks, handle->resource.colorCodes);
  EngineFree(callbacks, handle);
}

uint32_t STR_GetLineNum(const STR_HANDLE* handle) { return handle->resource.lineNum; }

int8_t STR_GetRle(const STR_HANDLE* handle) { return handle->resource.rle; }

void STR_GetJFKInkInfo(const STR_HANDLE* handle, int16_t* inkNum, const uint8_t** inkCodes,
                       const uint8_t** colorCodes) {
  *inkNum = handle->resource.inkNum;
  *inkCodes = handle->resource.inkCodes;
  *colorCodes = handle->resource.colorCodes;
}

uint32_t STR_CheckJFKInkCodeExist(const STR_HANDLE* handle, uint8_t code) {
  const STR_STM_RESOURCE& r = handle->resource;
  // A linear search; with no inks the loop never runs and the result is 705.
  for (int16_t i = 0; i < r.inkNum; ++i)
    if (r.inkCodes[i] == code) return 0;
  return kStrErrInkCode;
}
