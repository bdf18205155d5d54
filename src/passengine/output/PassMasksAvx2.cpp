// The maskers' word phase on 32-byte AVX2 registers.
#include "passengine/output/PassMasks.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "passengine/output/PassMasksSimd.h"

namespace {

// The lane set for the shared word-phase template: 32-byte unaligned loads and stores and a
// bitwise AND, so neither the raster nor the masks need alignment.
struct Avx2Lanes {
  using Reg = __m256i;
  static constexpr int32_t kBytes = 32;
  static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
};

}  // namespace

// Hands the word phase to the shared template with the 32-byte lanes; the entry below is the same
// with the template's second flag set.
void PMM_MaskWordsAvx2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                       const uint8_t* m2, int32_t words2, int32_t w2) {
  MaskWordsWith<Avx2Lanes, false>(src, dst, words, m1, words1, w1, m2, words2, w2);
}

void PMM_MaskWords2Avx2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                        const uint8_t* m2, int32_t words2, int32_t w2) {
  MaskWordsWith<Avx2Lanes, true>(src, dst, words, m1, words1, w1, m2, words2, w2);
}

#endif
