/*
 * Thin wrappers over the C allocator and byte functions that skip the work on zero or negative
 * sizes. A test hook makes one chosen allocation fail.
 */
#include "platform/Mem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_failIn{-1};  // allocations left before the one that fails

}  // namespace

long Mem_FailAllocationForTest(long n)
{
    return g_failIn.exchange(n < 0 ? -1 : n);
}

void* Mem_Alloc(int size)
{
    if (size <= 0) return nullptr;
    // With n set to 2, the first two calls see 2 and 1 and allocate, and the third sees 0 and
    // fails. The counter then sits at -1, so later calls allocate again.
    if (g_failIn.load(std::memory_order_relaxed) >= 0 && g_failIn.fetch_sub(1) == 0) return nullptr;
    // calloc returns the block zeroed.
    return std::calloc(1, static_cast<size_t>(size));
}

int Mem_Free(void* p)
{
    if (p) std::free(p);
    return 1;
}

void* Mem_Copy(void* dst, const void* src, int n)
{
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
    return dst;
}

void* Mem_Copy2(void* dst, const void* src, int n)
{
    return Mem_Copy(dst, src, n);
}

void Mem_Zero(void* p, int n)
{
    if (n > 0) std::memset(p, 0, static_cast<size_t>(n));
}

void Mem_Set(void* p, unsigned value, unsigned n)
{
    if (n) std::memset(p, static_cast<int>(value & 0xFF), n);
}

void Mem_Move(void* dst, const void* src, unsigned n)
{
    if (n) std::memmove(dst, src, n);
}

void* Mem_Realloc(void* p, unsigned size)
{
    if (size == 0) return nullptr;
    return std::realloc(p, size);
}

int String_Length(const char* s, int /*limit*/, size_t* out)
{
    if (out) *out = s ? std::strlen(s) : 0;
    return 1;
}

int String_Copy(char* dst, unsigned /*size*/, const char* src)
{
    if (dst && src) std::memcpy(dst, src, std::strlen(src) + 1);
    return 1;
}
