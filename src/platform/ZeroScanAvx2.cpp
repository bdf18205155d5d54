// The zero scans on 32-byte AVX2 registers; shorter runs fall to 16-byte
// SSE2 registers and words.
#include "platform/ZeroScan.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "platform/ZeroScanSimd.h"

namespace {

// These are 32-byte lanes; runs under 32 bytes drop to SSE2 lanes through Next.
struct Avx2Lanes {
    using Reg = __m256i;
    using Next = VectorLanes<Sse2Lanes>;
    static constexpr size_t kBytes = 32;
    static Reg Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static uint64_t Mask(Reg r)
    {
        // Bit k is set when byte k is non-zero; the uint32_t cast keeps the upper 32 bits clear.
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r, _mm256_setzero_si256())));
    }
    // The whole register is tested for zero without building a mask.
    static bool AllZero(Reg r) { return _mm256_testz_si256(r, r) != 0; }
};

}  // namespace

int ZeroScan_SearchAvx2(const void* p, int n) { return SearchWith<VectorLanes<Avx2Lanes>>(p, n); }
int ZeroScan_RSearchAvx2(const void* p, int n) { return RSearchWith<VectorLanes<Avx2Lanes>>(p, n); }

#endif
