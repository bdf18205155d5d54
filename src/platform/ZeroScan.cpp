#include "platform/ZeroScan.h"

#include <cstdint>
#include <cstring>

// The scalar reference: both scans test single bytes up to a word boundary,
// then whole aligned words while they are zero, then single bytes again.
// Words are loaded with memcpy (no aliasing or alignment assumptions); a word
// is 8 bytes, which gives the same result as any narrower word and halves the
// loop count.

namespace {

using Word = uint64_t;
constexpr uintptr_t kWordMask = sizeof(Word) - 1;

Word LoadWord(const unsigned char* p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

int SearchScalar(const void* p, int n)
{
    if (!p || n <= 0) return 0;
    const auto* b = static_cast<const unsigned char*>(p);
    const auto len = static_cast<size_t>(n);
    size_t i = 0;
    while (i < len && (reinterpret_cast<uintptr_t>(b + i) & kWordMask) != 0) {
        if (b[i]) return static_cast<int>(i);
        ++i;
    }
    while (len - i >= sizeof(Word) && LoadWord(b + i) == 0) i += sizeof(Word);
    for (; i < len; ++i) {
        if (b[i]) return static_cast<int>(i);
    }
    return n;
}

int RSearchScalar(const void* p, int n)
{
    if (!p || n <= 0) return 0;
    const auto* b = static_cast<const unsigned char*>(p);
    const auto len = static_cast<size_t>(n);
    size_t end = len;  // bytes [end, len) are known to be zero
    while (end > 0 && (reinterpret_cast<uintptr_t>(b + end) & kWordMask) != 0) {
        if (b[end - 1]) return static_cast<int>(len - end);
        --end;
    }
    while (end >= sizeof(Word) && LoadWord(b + end - sizeof(Word)) == 0) end -= sizeof(Word);
    for (; end > 0; --end) {
        if (b[end - 1]) return static_cast<int>(len - end);
    }
    return n;
}

const ZeroScanPaths& Chosen()
{
    static const ZeroScanPaths paths = ZeroScan_Paths(Simd_Level());
    return paths;
}

}  // namespace

ZeroScanPaths ZeroScan_Paths(SimdLevel level)
{
#if defined(__x86_64__)
    if (level >= SimdLevel::Avx2) return {ZeroScan_SearchAvx2, ZeroScan_RSearchAvx2};
    if (level >= SimdLevel::Sse2) return {ZeroScan_SearchSse2, ZeroScan_RSearchSse2};
#else
    (void)level;
#endif
    return {SearchScalar, RSearchScalar};
}

int QZF_memsearch(const void* p, int n) { return Chosen().search(p, n); }

int QZF_memrsearch(const void* p, int n) { return Chosen().rsearch(p, n); }
