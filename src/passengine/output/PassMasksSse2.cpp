// The maskers' word phase on 16-byte SSE2 registers (present on every x86-64).
#include "passengine/output/PassMasks.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "passengine/output/PassMasksSimd.h"

namespace {

struct Sse2Lanes {
  using Reg = __m128i;
  static constexpr int32_t kBytes = 16;
  static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
};

}  // namespace

void PMM_MaskWordsSse2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                       const uint8_t* m2, int32_t words2, int32_t w2) {
  MaskWordsWith<Sse2Lanes, false>(src, dst, words, m1, words1, w1, m2, words2, w2);
}

void PMM_MaskWords2Sse2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                        const uint8_t* m2, int32_t words2, int32_t w2) {
  MaskWordsWith<Sse2Lanes, true>(src, dst, words, m1, words1, w1, m2, words2, w2);
}

#endif
