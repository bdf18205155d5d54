// The zero scans over vector registers, one template for every register
// width. Included only by the files that instantiate it for one instruction
// set (ZeroScanSse2.cpp, ZeroScanAvx2.cpp); everything here has internal
// linkage so that code compiled for a wider instruction set is never shared
// with a narrower file.
//
// A scan tests four vectors per step (their OR against zero), then single
// vectors, and ends with one vector that overlaps the bytes already seen
// instead of a byte loop. Runs shorter than one vector go to the next
// narrower width, down to 8-, 4-, 2-byte words and one byte; two
// overlapping words cover any length between one word and two. Nothing
// outside the n bytes is read.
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

// The OR of four vectors at p, tested against zero: the whole work of one
// step while the run is zero. Forced inline so that the loop keeps its
// registers and never pays a call (nor an AVX state change) per step.
template <class L>
[[gnu::always_inline]] inline bool FourZero(const unsigned char* p)
{
    constexpr size_t W = L::kBytes;
    return L::AllZero(L::Or(L::Or(L::Load(p), L::Load(p + W)), L::Or(L::Load(p + 2 * W), L::Load(p + 3 * W))));
}

// Index of the first (forward) or last (backward) non-zero byte of the four
// vectors at p, given that one of them is non-zero. Runs once per scan, after
// the loop, so it loads the vectors again rather than keeping masks live in
// the loop.
template <class L, bool kForward>
size_t InFour(const unsigned char* p)
{
    constexpr size_t W = L::kBytes;
    for (size_t j = 0; j < 3; ++j) {
        const size_t k = kForward ? j : 3 - j;
        if (const uint64_t m = L::Mask(L::Load(p + k * W))) return k * W + (kForward ? L::First(m) : L::Last(m));
    }
    const size_t k = kForward ? 3 : 0;
    const uint64_t m = L::Mask(L::Load(p + k * W));
    return k * W + (kForward ? L::First(m) : L::Last(m));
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
    if (n - i >= 4 * W) {
        const size_t stop = n - 4 * W;  // the last start of a whole step
        for (; i <= stop; i += 4 * W) {
            if (!FourZero<L>(b + i)) return i + InFour<L, true>(b + i);
        }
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
        if (!FourZero<L>(b + base)) return base + InFour<L, false>(b + base);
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
