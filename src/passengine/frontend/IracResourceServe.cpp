/*
 * Turns a stored resource into a buffer from the host's Alloc. Id 768 is copied whole once its own
 * size check passes. Any other resource is decoded when it probes as compressed and its decoded
 * size fits the decoder's reach. Otherwise it is copied with its header's size field rewritten.
 */
#include "passengine/frontend/IracResourceServe.h"

#include <climits>

#include "codec/rdm/RdmDecoder.h"
#include "passengine/direct/Str.h"
#include "passengine/resources/ResourceContainer.h"

// For payloadSize 0x01020304, bytes 7, 5, 8 and 6 get 0x01, 0x02, 0x03 and 0x04.
void IRAC_SetContainerPayloadSize(uint8_t* header, uint32_t payloadSize) {
  header[7] = static_cast<uint8_t>(payloadSize >> 24);
  header[5] = static_cast<uint8_t>(payloadSize >> 16);
  header[8] = static_cast<uint8_t>(payloadSize >> 8);
  header[6] = static_cast<uint8_t>(payloadSize);
}

void* IRAC_ServeResource(const void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed,
                         const QZF_COMMON* host) {
  const auto* src = static_cast<const unsigned char*>(bytes);
  if (src == nullptr || host == nullptr || size < kIracContainerHeaderSize) return nullptr;
  if (mayBeCompressed != 0) {
    uint32_t n = 0;
    // Only a decoded size the code bits can reach is worth a buffer.
    if (IRAC_GetResourceDataSize(src, size, &n) == 0 && n <= INT_MAX &&
        n - kIracContainerHeaderSize <= RDM_MaxDecodedLength(size - kIracContainerHeaderSize)) {
      auto* buffer = static_cast<unsigned char*>(host->Alloc(static_cast<int>(n)));
      if (buffer != nullptr) {
        if (IRAC_DecompressResource(src, size, buffer, n, nullptr, host) == 0) {
          if (outSize != nullptr) *outSize = n;
          return buffer;
        }
        // A failed decode frees its buffer and falls through to the plain copy below.
        host->Free(buffer);
      }
    }
  }
  // Host allocation takes an int, so larger sizes are refused rather than truncated.
  if (size > INT_MAX) return nullptr;
  auto* copy = static_cast<unsigned char*>(host->Alloc(static_cast<int>(size)));
  if (copy == nullptr) return nullptr;
  host->Copy(copy, src, static_cast<int>(size));
  // The copy keeps the stored method bytes but states size - 9 as its payload: 100 stored bytes
  // give 91.
  IRAC_SetContainerPayloadSize(copy, size - kIracContainerHeaderSize);
  if (outSize != nullptr) *outSize = size;
  return copy;
}

void* IRAC_ServeStmResource(const void* bytes, uint32_t size, uint32_t* outSize, const QZF_COMMON* host) {
  const auto* src = static_cast<const unsigned char*>(bytes);
  // A zero from STR_ServedSize means the resource is missing.
  if (host == nullptr || STR_ServedSize(src, size) == 0 || size > INT_MAX) return nullptr;
  auto* copy = static_cast<unsigned char*>(host->Alloc(static_cast<int>(size)));
  if (copy == nullptr) return nullptr;
  host->Copy(copy, src, static_cast<int>(size));
  if (outSize != nullptr) *outSize = size;
  return copy;
}

void* IRAC_ServeResourceOfId(int id, const void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed,
                             const QZF_COMMON* host) {
  if (id == kStrResourceId) return IRAC_ServeStmResource(bytes, size, outSize, host);
  return IRAC_ServeResource(bytes, size, outSize, mayBeCompressed, host);
}
