/*
 * Replaces the global operator new and delete so that every allocation made through them adds its
 * usable size to a shared atomic count of bytes held, and raises a running peak. Every free
 * subtracts that size again. AllocationPeak takes the count when it is made as its base and resets
 * the peak to it, so Bytes reports only how far the peak rose above that base.
 */
#include "AllocationPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

void* Take(std::size_t n, std::size_t alignment = 0) noexcept
{
    // A request of zero bytes becomes one, so a null from malloc(0) is not taken for failure.
    if (n == 0) n = 1;
    // aligned_alloc wants a size that is a multiple of the alignment: n = 20 with alignment 16
    // asks for 32.
    void* p = alignment == 0 ? std::malloc(n) : std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
    if (p == nullptr) return nullptr;
    // The usable size is counted, not n, so Give subtracts exactly what was added for the same
    // pointer.
    const std::size_t held = g_held += malloc_usable_size(p);
    // When the exchange fails, peak is reloaded and the loop retries while held still exceeds it.
    for (std::size_t peak = g_peak; held > peak && !g_peak.compare_exchange_weak(peak, held);) {
    }
    return p;
}

void Give(void* p) noexcept
{
    if (p == nullptr) return;
    g_held -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n)
{
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
// The aligned forms, so that a type of extended alignment is counted and
// freed by the same pair (the sanitizers check that new and delete match).
void* operator new(std::size_t n, std::align_val_t a)
{
    if (void* p = Take(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    if (void* p = Take(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }

namespace qztest {

AllocationPeak::AllocationPeak() : base_(g_held)
{
    // The peak is shared, so making a second AllocationPeak resets the peak the first one reads.
    g_peak = base_;
}

std::size_t AllocationPeak::Bytes() const
{
    return g_peak - base_;
}

}  // namespace qztest
