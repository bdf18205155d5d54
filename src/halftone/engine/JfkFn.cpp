/*
 * Wraps the C library for the engine's callback tables, skipping calls of zero length and null
 * frees, and maps engine resource ids to keys of the job's resource file.
 */
#include "halftone/engine/JfkFn.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ResourceFile.h"

namespace {

constexpr int kEngineResourceType = 2000;
constexpr int kEngineIdOffset = 100;

}  // namespace

void* JfkFn_calloc(size_t count, size_t size)
{
    // A zero size gives null rather than calloc's implementation-defined result.
    if (count == 0 || size == 0) return nullptr;
    return std::calloc(count, size);
}

void JfkFn_free(void* p)
{
    if (p != nullptr) std::free(p);
}

void* JfkFn_GetResource(void* /*context*/, uint32_t* size, int id, int /*type*/)
{
    // The sum is cut to 16 bits and read as signed, so id 32700 becomes key 32800 - 65536 =
    // -32736.
    const int key = static_cast<int16_t>(static_cast<uint16_t>(id + kEngineIdOffset));
    return qzs_GetResource(key, kEngineResourceType, size);
}

void JfkFn_FreeResource(void* /*context*/, void* p) { qzs_FreeResource(p); }

// With n = 0 memcpy is skipped, so no null pointer reaches it.
void* JfkFn_memcpy(void* dst, const void* src, size_t n) { return n ? std::memcpy(dst, src, n) : dst; }

void* JfkFn_memset(void* dst, int value, size_t n) { return n ? std::memset(dst, value, n) : dst; }

int JfkFn_memcmp(const void* a, const void* b, size_t n) { return n ? std::memcmp(a, b, n) : 0; }

char* JfkFn_strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

int JfkFn_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }

int JfkFn_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

size_t JfkFn_strlen(const char* s) { return std::strlen(s); }

int JfkFn_atoi(const char* s)
{
    if (s == nullptr) return 0;
    // strtol saturates at the long range, and the checks then narrow the result to int where long
    // is wider.
    const long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
