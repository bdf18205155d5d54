// The vector registers of the pass engine's row scans and maskers, one
// struct per instruction set with the same members, for the templates of
// QzcRunLengthSimd.h and PassMasksSimd.h. Included only by the files compiled
// for that instruction set (the AVX2 one exists only there); internal
// linkage, so that code for a wider instruction set is never shared with a
// narrower file.
#ifndef QZ_PASSENGINE_PASSVECTORLANES_H
#define QZ_PASSENGINE_PASSVECTORLANES_H

#include <cstdint>

#include <immintrin.h>

namespace {

// 16-byte SSE2 registers, present on every x86-64.
struct Sse2Lanes {
  using Reg = __m128i;
  static constexpr uint32_t kBytes = 16;
  static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Splat32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static Reg Equal(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  // Bit k set when byte k of r has its top bit set.
  static uint64_t Mask(Reg r) { return static_cast<uint32_t>(_mm_movemask_epi8(r)); }
};

#if defined(__AVX2__)
// 32-byte AVX2 registers.
struct Avx2Lanes {
  using Reg = __m256i;
  static constexpr uint32_t kBytes = 32;
  static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Splat32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static Reg Equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static uint64_t Mask(Reg r) { return static_cast<uint32_t>(_mm256_movemask_epi8(r)); }
};
#endif

}  // namespace

#endif
