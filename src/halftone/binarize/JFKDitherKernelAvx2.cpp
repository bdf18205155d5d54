// The 8-bit, 2-bit dither line with AVX2: the three SML values of eight
// pixels are gathered at once, the codes of 32 pixels are packed into eight
// output bytes in registers, and the counts are kept in byte lanes.
#include "halftone/binarize/JFKDitherKernelSimd.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "halftone/binarize/JFKDitherKernel.h"

namespace {

// The codes of eight pixels (32-bit lanes, first pixel first): how many of
// the tone's three values pass the pixel's threshold, each pass being bit 12
// of T - v as in the scalar kernel. Eight pixels of one tone (flat areas,
// gradients) read its three values once instead of gathering them.
inline __m256i Codes8(const uint8_t* s, const int* values, __m128i thresholds) {
  uint64_t eight;
  std::memcpy(&eight, s, sizeof eight);
  __m256i v0, v1, v2;
  if (eight == (eight & 0xFF) * 0x0101010101010101u) {
    const int* v = values + (eight & 0xFF) * 3;
    v0 = _mm256_set1_epi32(v[0]);
    v1 = _mm256_set1_epi32(v[1]);
    v2 = _mm256_set1_epi32(v[2]);
  } else {
    const __m256i tone = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(tone, 1), tone);
    v0 = _mm256_i32gather_epi32(values, index, 4);
    v1 = _mm256_i32gather_epi32(values + 1, index, 4);
    v2 = _mm256_i32gather_epi32(values + 2, index, 4);
  }
  const __m256i t = _mm256_cvtepu16_epi32(thresholds);
  const __m256i bit = _mm256_set1_epi32(1 << 12);
  const __m256i p0 = _mm256_and_si256(_mm256_sub_epi32(t, v0), bit);
  const __m256i p1 = _mm256_and_si256(_mm256_sub_epi32(t, v1), bit);
  const __m256i p2 = _mm256_and_si256(_mm256_sub_epi32(t, v2), bit);
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(p0, p1), p2), 12);
}

// Thresholds of the walk's next two groups, then past them.
inline __m128i TwoGroups(JFKDitherWalk& walk) {
  const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(walk.Group()));
  walk.Advance();
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(walk.Group()));
  walk.Advance();
  return _mm_unpacklo_epi64(a, b);
}

inline uint64_t Sum64(__m256i v) {
  const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<uint64_t>(_mm_cvtsi128_si64(s)) + static_cast<uint64_t>(_mm_extract_epi64(s, 1));
}

// One step: the codes of 32 pixels as bytes in packus order (32-bit lane k
// holds the group (0 2 4 6 1 3 5 7)[k]), all-zero groups cleared when
// skipped, and the walk moved past the step's eight groups.
template <bool SkipZero>
inline __m256i StepCodes(const uint8_t* s, const int* values, JFKDitherWalk& walk) {
  const __m256i c0 = Codes8(s, values, TwoGroups(walk));
  const __m256i c1 = Codes8(s + 8, values, TwoGroups(walk));
  const __m256i c2 = Codes8(s + 16, values, TwoGroups(walk));
  const __m256i c3 = Codes8(s + 24, values, TwoGroups(walk));
  const __m256i codes = _mm256_packus_epi16(_mm256_packus_epi32(c0, c1), _mm256_packus_epi32(c2, c3));
  if constexpr (!SkipZero) return codes;
  const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i zeroGroups = _mm256_cmpeq_epi32(samples, _mm256_setzero_si256());
  return _mm256_andnot_si256(_mm256_permutevar8x32_epi32(zeroGroups, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)),
                             codes);
}

// The eight output bytes of a step's codes, first group first.
inline __m128i StepBytes(__m256i codes) {
  // A group's codes c0..c3 (first pixel first) to c0<<6 | c1<<4 | c2<<2 | c3.
  const __m256i bytes =
      _mm256_madd_epi16(_mm256_maddubs_epi16(codes, _mm256_set1_epi32(0x01041040)), _mm256_set1_epi16(1));
  const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i picked = _mm256_shuffle_epi8(bytes, lowBytes);
  // Groups 0 2 4 6 in the low half, 1 3 5 7 in the high: interleaved.
  return _mm_unpacklo_epi8(_mm256_castsi256_si128(picked), _mm256_extracti128_si256(picked, 1));
}

struct Counts {
  __m256i n1, n2, n3;  // byte lanes
  void Add(__m256i codes) {
    n1 = _mm256_sub_epi8(n1, _mm256_cmpeq_epi8(codes, _mm256_set1_epi8(1)));
    n2 = _mm256_sub_epi8(n2, _mm256_cmpeq_epi8(codes, _mm256_set1_epi8(2)));
    n3 = _mm256_sub_epi8(n3, _mm256_cmpeq_epi8(codes, _mm256_set1_epi8(3)));
  }
};

}  // namespace

template <bool SkipZero>
void JFKDitherLine8Out2Avx2(uint8_t* out, uint32_t* counters, const uint8_t* ink, const JFKDitherTones& tones,
                            const JFKDitherMatrixView& matrix, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
                            uint32_t line) {
  if (w <= 0 || x < 0) return;
  const uint32_t start = static_cast<uint32_t>(x);
  const uint64_t first = start / 4;
  const uint64_t end = (uint64_t{start} + static_cast<uint32_t>(w) + 3) / 4;
  const uint64_t mid = first + (end - first) / 8 * 8;
  const uint8_t saved = out[first];
  JFKDitherWalk walk = JFKDitherWalk::Start(matrix, xo, yo, line, static_cast<uint32_t>(first * 4));
  const int* values = reinterpret_cast<const int*>(tones.values);
  const __m256i zero = _mm256_setzero_si256();
  __m256i sum1 = zero, sum2 = zero, sum3 = zero;  // 64-bit lanes

  const uint8_t* s = ink + first * 4;
  for (uint64_t b = first; b < end;) {
    // Byte-lane counts grow by at most 1 a step: emptied every 255 steps.
    const uint64_t runEnd = mid - b > 255 * 8 ? b + 255 * 8 : mid;
    Counts n{zero, zero, zero};
    for (; b < runEnd; b += 8, s += 32) {
      if constexpr (SkipZero) {
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        if (_mm256_testz_si256(samples, samples)) {
          std::memset(out + b, 0, 8);
          for (int g = 0; g < 8; ++g) walk.Advance();
          continue;
        }
      }
      const __m256i codes = StepCodes<SkipZero>(s, values, walk);
      n.Add(codes);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), StepBytes(codes));
    }
    if (b == mid && mid < end) {
      // The last one to seven bytes: a step over a copy of their samples,
      // its codes past them cleared before they are counted.
      const uint64_t bytes = end - mid;
      alignas(32) uint8_t rest[32] = {};
      std::memcpy(rest, s, bytes * 4);
      const __m256i valid = _mm256_permutevar8x32_epi32(
          _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(bytes)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
      const __m256i codes = _mm256_and_si256(StepCodes<SkipZero>(rest, values, walk), valid);
      n.Add(codes);
      alignas(16) uint8_t stepOut[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(stepOut), StepBytes(codes));
      std::memcpy(out + mid, stepOut, bytes);
      b = end;
    }
    sum1 = _mm256_add_epi64(sum1, _mm256_sad_epu8(n.n1, zero));
    sum2 = _mm256_add_epi64(sum2, _mm256_sad_epu8(n.n2, zero));
    sum3 = _mm256_add_epi64(sum3, _mm256_sad_epu8(n.n3, zero));
  }
  counters[1] += static_cast<uint32_t>(Sum64(sum1));
  counters[2] += static_cast<uint32_t>(Sum64(sum2));
  counters[3] += static_cast<uint32_t>(Sum64(sum3));
  JFKDitherFixEdges<2>(out, counters, saved, x, static_cast<uint32_t>(w));
}

template void JFKDitherLine8Out2Avx2<true>(uint8_t*, uint32_t*, const uint8_t*, const JFKDitherTones&,
                                           const JFKDitherMatrixView&, uint32_t, uint32_t, int32_t, int32_t,
                                           uint32_t);
template void JFKDitherLine8Out2Avx2<false>(uint8_t*, uint32_t*, const uint8_t*, const JFKDitherTones&,
                                            const JFKDitherMatrixView&, uint32_t, uint32_t, int32_t, int32_t,
                                            uint32_t);

#endif
