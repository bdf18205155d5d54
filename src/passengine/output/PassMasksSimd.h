// The maskers' word phase over vector registers, one template for every
// register width. Included only by the files that instantiate it for one
// instruction set (PassMasksSse2.cpp, PassMasksAvx2.cpp); everything here
// has internal linkage so that code compiled for a wider instruction set is
// never shared with a narrower file.
#ifndef QZ_PASSENGINE_PASSMASKSSIMD_H
#define QZ_PASSENGINE_PASSMASKSSIMD_H

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Masks shorter than this many words are first repeated into a buffer of at
// least this length: a mask of k repeats read from the same word gives the
// same words, and the spans between wraps, each a run of whole registers,
// grow from a few words to at least this.
constexpr int32_t kWidenWords = 64;

struct WideMask {
  uint8_t bytes[8 * kWidenWords];  // up to 2 x kWidenWords - 1 words
  const uint8_t* m;
  int32_t words;
};

inline void Widen(const uint8_t* m, int32_t words, WideMask* out) {
  out->m = m;
  out->words = words;
  if (m == nullptr || words >= kWidenWords) return;
  int32_t have = 0;
  while (have < kWidenWords) {
    std::memcpy(out->bytes + 4 * have, m, 4 * static_cast<size_t>(words));
    have += words;
  }
  out->m = out->bytes;
  out->words = have;
}

// dst[k] = src[k] & a[k] (& b[k]) for k < bytes (a multiple of 4): whole
// registers, then words. src and dst may be the same.
template <class L, bool Two>
[[gnu::always_inline]] inline void AndSpan(const uint8_t* src, uint8_t* dst, const uint8_t* a, const uint8_t* b,
                                           int32_t bytes) {
  constexpr auto kW = static_cast<int32_t>(L::kBytes);
  int32_t k = 0;
  for (; bytes - k >= kW; k += kW) {
    typename L::Reg v = L::And(L::Load(src + k), L::Load(a + k));
    if constexpr (Two) v = L::And(v, L::Load(b + k));
    L::Store(dst + k, v);
  }
  for (; k < bytes; k += 4) {
    uint32_t v, m;
    std::memcpy(&v, src + k, 4);
    std::memcpy(&m, a + k, 4);
    v &= m;
    if constexpr (Two) {
      std::memcpy(&m, b + k, 4);
      v &= m;
    }
    std::memcpy(dst + k, &v, 4);
  }
}

// dst[k] = src[k] & the word m repeated, for k < bytes (a multiple of 4).
template <class L>
void AndWord(const uint8_t* src, uint8_t* dst, uint32_t m, int32_t bytes) {
  constexpr auto kW = static_cast<int32_t>(L::kBytes);
  const typename L::Reg r = L::Splat32(m);
  int32_t k = 0;
  for (; bytes - k >= kW; k += kW) L::Store(dst + k, L::And(L::Load(src + k), r));
  for (; k < bytes; k += 4) {
    uint32_t v;
    std::memcpy(&v, src + k, 4);
    v &= m;
    std::memcpy(dst + k, &v, 4);
  }
}

// The word phase: one-word masks (the solid patterns) as one repeated word,
// else spans up to the next wrap of either (widened) mask.
template <class L, bool Two>
void MaskWordsOf(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                 const uint8_t* m2, int32_t words2, int32_t w2) {
  if (words1 == 1 && (!Two || words2 == 1)) {
    uint32_t m, n = 0xFFFFFFFFu;
    std::memcpy(&m, m1, 4);
    if constexpr (Two) std::memcpy(&n, m2, 4);
    AndWord<L>(src, dst, m & n, 4 * words);
    return;
  }
  WideMask a, b;
  Widen(m1, words1, &a);
  Widen(Two ? m2 : nullptr, words2, &b);
  while (words > 0) {
    if (w1 >= a.words) w1 = 0;
    int32_t n = std::min(words, a.words - w1);
    if constexpr (Two) {
      if (w2 >= b.words) w2 = 0;
      n = std::min(n, b.words - w2);
    }
    AndSpan<L, Two>(src, dst, a.m + 4 * w1, Two ? b.m + 4 * w2 : nullptr, 4 * n);
    src += 4 * n;
    dst += 4 * n;
    words -= n;
    w1 += n;
    w2 += n;
  }
}

// The word phase of one mask, or of two when m2 is given.
template <class L>
void MaskWordsWith(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                   const uint8_t* m2, int32_t words2, int32_t w2) {
  if (m2 != nullptr) {
    MaskWordsOf<L, true>(src, dst, words, m1, words1, w1, m2, words2, w2);
  } else {
    MaskWordsOf<L, false>(src, dst, words, m1, words1, w1, m2, words2, w2);
  }
}

}  // namespace

#endif
