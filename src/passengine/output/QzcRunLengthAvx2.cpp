// The run-start scan of the run-length coder on 32-byte AVX2 registers.
#include "passengine/output/QzcRunLength.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "passengine/output/QzcRunLengthSimd.h"

namespace {

struct Avx2Lanes {
  using Reg = __m256i;
  static constexpr uint32_t kBytes = 32;
  static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Reg Equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static uint64_t Mask(Reg r) { return static_cast<uint32_t>(_mm256_movemask_epi8(r)); }
};

}  // namespace

uint64_t QzcRunStarts64Avx2(const uint8_t* s, uint32_t t) { return RunStarts64With<Avx2Lanes>(s, t); }

#endif
