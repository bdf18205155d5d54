// The zero scans over vector registers, one template for every register
// width. Included only by the files that instantiate it for one instruction
// set (ZeroScanSse2.cpp, ZeroScanAvx2.cpp); everything here has internal
// linkage so that code compiled for a wider instruction set is never shared
// with a narrower file.
//
// A scan tests four vectors per step (their OR against zero), then single
// vectors, and ends with one vector that overlaps the bytes already seen
// instead of a byte loop. Runs shorter than one vector go to the next
// narrower width, down to 8-, 4-, 2-byte words and one byte; two overlapping
// words cover any length between one word and two. Nothing outside the n
// bytes is read.
#ifndef QZ_PLATFORM_ZEROSCANSIMD_H
#define QZ_PLATFORM_ZEROSCANSIMD_H

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

namespace {

// A scalar word as the narrowest "vector": its mask is the word itself, and a
// byte's index is its lowest or highest set bit divided by 8 (little-endian).
template <class W, class Narrower>
struct WordLanes {
    using Reg = W;
    using Next = Narrower;
    static constexpr size_t kBytes = sizeof(W);
    static Reg Load(const unsigned char* p)
    {
        Reg r;
        __builtin_memcpy(&r, p, sizeof r);
        return r;
    }
    static Reg Or(Reg a, Reg b) { return static_cast<Reg>(a | b); }
    static uint64_t Mask(Reg r) { return r; }
    static bool AllZero(Reg r) { return r == 0; }
    static size_t First(uint64_t m) { return static_cast<size_t>(__builtin_ctzll(m)) / 8; }
    static size_t Last(uint64_t m) { return static_cast<size_t>(63 - __builtin_clzll(m)) / 8; }
};

// One byte: the end of the chain.
struct ByteLanes {
    using Reg = unsigned char;
    using Next = void;
    static constexpr size_t kBytes = 1;
    static Reg Load(const unsigned char* p) { return *p; }
    static Reg Or(Reg a, Reg b) { return static_cast<Reg>(a | b); }
    static uint64_t Mask(Reg r) { return r; }
    static bool AllZero(Reg r) { return r == 0; }
    static size_t First(uint64_t) { return 0; }
    static size_t Last(uint64_t) { return 0; }
};

using Lanes2 = WordLanes<uint16_t, ByteLanes>;
using Lanes4 = WordLanes<uint32_t, Lanes2>;
using Lanes8 = WordLanes<uint64_t, Lanes4>;

// Vector lanes: Mask has bit k set when byte k is non-zero.
template <class L>
struct VectorLanes : L {
    static size_t First(uint64_t m) { return static_cast<size_t>(__builtin_ctzll(m)); }
    static size_t Last(uint64_t m) { return static_cast<size_t>(63 - __builtin_clzll(m)); }
};

// 16-byte SSE2 registers, present on every x86-64.
struct Sse2Lanes {
    using Reg = __m128i;
    using Next = Lanes8;
    static constexpr size_t kBytes = 16;
    static Reg Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static uint64_t Mask(Reg r)
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(r, _mm_setzero_si128()))) ^ 0xFFFFu;
    }
    static bool AllZero(Reg r) { return Mask(r) == 0; }
};

// One step of four vectors at p: false when all are zero, else true with
// each vector's mask in m.
template <class L>
bool FourMasks(const unsigned char* p, uint64_t (&m)[4])
{
    constexpr size_t W = L::kBytes;
    const auto r0 = L::Load(p);
    const auto r1 = L::Load(p + W);
    const auto r2 = L::Load(p + 2 * W);
    const auto r3 = L::Load(p + 3 * W);
    if (L::AllZero(L::Or(L::Or(r0, r1), L::Or(r2, r3)))) return false;
    m[0] = L::Mask(r0);
    m[1] = L::Mask(r1);
    m[2] = L::Mask(r2);
    m[3] = L::Mask(r3);
    return true;
}

// Index of the first non-zero byte of b[0, n), n when there is none.
template <class L>
size_t ScanForward(const unsigned char* b, size_t n)
{
    constexpr size_t W = L::kBytes;
    if constexpr (W > 1) {
        if (n < W) return ScanForward<typename L::Next>(b, n);
    } else if (n == 0) {
        return 0;
    }
    // One unaligned vector, then aligned steps from the next vector boundary
    // (they may look at some of the same bytes again).
    if (const uint64_t m = L::Mask(L::Load(b))) return L::First(m);
    size_t i = W - (reinterpret_cast<uintptr_t>(b) & (W - 1));
    for (; n - i >= 4 * W; i += 4 * W) {
        uint64_t m[4];
        if (!FourMasks<L>(b + i, m)) continue;
        for (size_t k = 0; k < 3; ++k) {
            if (m[k] != 0) return i + k * W + L::First(m[k]);
        }
        return i + 3 * W + L::First(m[3]);
    }
    for (; n - i >= W; i += W) {
        if (const uint64_t m = L::Mask(L::Load(b + i))) return i + L::First(m);
    }
    // The last vector overlaps bytes already known to be zero.
    if (i < n) {
        if (const uint64_t m = L::Mask(L::Load(b + n - W))) return n - W + L::First(m);
    }
    return n;
}

// Index of the last non-zero byte of b[0, n), n when there is none.
template <class L>
size_t ScanBackward(const unsigned char* b, size_t n)
{
    constexpr size_t W = L::kBytes;
    if constexpr (W > 1) {
        if (n < W) return ScanBackward<typename L::Next>(b, n);
    } else if (n == 0) {
        return 0;
    }
    // One unaligned vector at the end, then aligned steps down from the
    // vector boundary below it.
    if (const uint64_t m = L::Mask(L::Load(b + n - W))) return n - W + L::Last(m);
    size_t end = n - W + (-reinterpret_cast<uintptr_t>(b + n - W) & (W - 1));
    // bytes [end, n) are known to be zero
    for (; end >= 4 * W; end -= 4 * W) {
        const size_t base = end - 4 * W;
        uint64_t m[4];
        if (!FourMasks<L>(b + base, m)) continue;
        for (size_t k = 3; k > 0; --k) {
            if (m[k] != 0) return base + k * W + L::Last(m[k]);
        }
        return base + L::Last(m[0]);
    }
    for (; end >= W; end -= W) {
        if (const uint64_t m = L::Mask(L::Load(b + end - W))) return end - W + L::Last(m);
    }
    if (end > 0) {
        if (const uint64_t m = L::Mask(L::Load(b))) return L::Last(m);
    }
    return n;
}

// The results of QZF_memsearch and QZF_memrsearch from the two scans.
template <class L>
int SearchWith(const void* p, int n)
{
    if (p == nullptr || n <= 0) return 0;
    return static_cast<int>(ScanForward<L>(static_cast<const unsigned char*>(p), static_cast<size_t>(n)));
}

template <class L>
int RSearchWith(const void* p, int n)
{
    if (p == nullptr || n <= 0) return 0;
    const size_t len = static_cast<size_t>(n);
    const size_t last = ScanBackward<L>(static_cast<const unsigned char*>(p), len);
    return last == len ? n : static_cast<int>(len - 1 - last);
}

}  // namespace

#endif
