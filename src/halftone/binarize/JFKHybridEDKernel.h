// Hybrid error diffusion of one 8-bit ink line into packed 1- or 2-bit dot
// codes: one template over the output depth, the dot key and the filter set.
//
// Per pixel the level L = 4 x SML value (0 below 8) plus the arriving error
// is compared with T1[i] (i = level index, (L + 32) >> 6), or with the much
// lower T2[i] where the threshold matrix would place the pixel's dot; with 2
// bits a matrix dot larger than the diffused size is placed outright. A dot
// of any size takes one full scale (16320) off the error, which is spread
// with one of six weight patterns of the filter set, chosen by the level
// mirrored about mid tone and by whether the pixel took the minority outcome.
//
// One error row serves both lines: cells of columns not yet reached hold the
// current line's error, cells behind the pixel receive the next line's. The
// near taps (same line +1, +2; next line -2 .. +1) travel in six running
// values so that a cell is never overwritten while it still holds
// current-line error; far taps go straight into the row. At the end of the
// area the running next-line values of columns P - 2 .. P are stored and the
// rest (column P + 1's next-line share, the current-line shares of +1, +2)
// is dropped.
//
// The per-tone work (level, thresholds, patterns) is done once per line for
// all 256 tones; a pixel looks its tone up. The caller's SML values cover
// every tone (the set-up refuses shorter tables).
//
// The decisions stay branches: the dots of error diffusion form regular
// patterns that the processor predicts well, and a predicted branch lets it
// run ahead of the error chain where a select would wait on it. The speed is
// in the instruction count per pixel: one 32-byte tone record, the matrix
// test of dot key L as one combined test, thresholds read in place, 2-bit
// dot counts per output byte. A byte of white pixels (tone 0, level 0: P0
// with or without a dot) takes a path with tone 0 fixed: no tone look-up
// and no pattern test.
//
// Every output byte the area touches is written whole: pixels before x in
// the first byte and from x + w on in the last are 0. The pixels before x in
// the first byte use up their matrix thresholds without being processed.
#ifndef QZ_HALFTONE_BINARIZE_JFKHYBRIDEDKERNEL_H
#define QZ_HALFTONE_BINARIZE_JFKHYBRIDEDKERNEL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "halftone/binarize/JFKDitherKernel.h"
#include "halftone/binarize/JFKDitherWalk.h"
#include "halftone/binarize/JFKHybridEDTables.h"

#define QZ_HYBRID_INLINE inline __attribute__((always_inline))

// W/32 of e as the sum of the right shifts that make up W.
template <int W>
QZ_HYBRID_INLINE int32_t JFKHybridEDShare(int32_t e) {
  int32_t r = 0;
  if constexpr ((W & 8) != 0) r += e >> 2;
  if constexpr ((W & 4) != 0) r += e >> 3;
  if constexpr ((W & 2) != 0) r += e >> 4;
  if constexpr ((W & 1) != 0) r += e >> 5;
  return r;
}

// Weight pattern from the mirrored level (L <= 0 only for values above full
// scale) and the minority flag f.
QZ_HYBRID_INLINE int JFKHybridEDPatternOf(int32_t mirrored, bool f) {
  if (mirrored <= 0) return 0;
  if (mirrored >= 577) return 4;
  if (!f) return 5;
  if (mirrored <= 128) return 1;
  return mirrored <= 320 ? 2 : 3;
}

// The running values of the row walk (see above).
struct JFKHybridEDRun {
  int32_t a;   // error arriving at c
  int32_t b;   // error arriving at c + 1
  int32_t n3;  // finished next-line value of c - 3
  int32_t n2, n1, n0;  // partial next-line values of c - 2, c - 1, c
};

template <JFKHybridEDFilter F, int P>
QZ_HYBRID_INLINE void JFKHybridEDSpread(int32_t* cell, int32_t e, int32_t ahead2, JFKHybridEDRun& r) {
  constexpr const JFKHybridEDPattern& pat = kHybridEDFilterSets[F][P];
  cell[-3] = r.n3 + JFKHybridEDShare<pat.Next(-3)>(e);
  // Far next-line taps -4 .. -15, far same-line taps +3 .. +15.
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((pat.Next(-4 - I) != 0 ? void(cell[-4 - I] += JFKHybridEDShare<pat.Next(-4 - I)>(e)) : void()), ...);
  }(std::make_integer_sequence<int, kHybridEDMaxReach - 3>{});
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((pat.Same(3 + I) != 0 ? void(cell[3 + I] += JFKHybridEDShare<pat.Same(3 + I)>(e)) : void()), ...);
  }(std::make_integer_sequence<int, kHybridEDMaxReach - 2>{});
  r.n3 = r.n2 + JFKHybridEDShare<pat.Next(-2)>(e);
  r.n2 = r.n1 + JFKHybridEDShare<pat.Next(-1)>(e);
  r.n1 = r.n0 + JFKHybridEDShare<pat.Next(0)>(e);
  r.n0 = JFKHybridEDShare<pat.Next(1)>(e);
  r.a = r.b + JFKHybridEDShare<pat.Same(1)>(e);
  r.b = ahead2 + JFKHybridEDShare<pat.Same(2)>(e);
}

// The line's constant inputs.
struct JFKHybridEDLineArgs {
  const uint8_t* ink;
  int32_t* err;           // column 0
  const uint32_t* sml;    // intent-0 values
  const int32_t* thresh;  // T1, then T2
};

// Dots placed so far (1 bit; 2 bits count per output byte).
struct JFKHybridEDCounts {
  uint32_t c1;
};

// What a pixel needs of its tone, worked out once per line for all 256
// tones: the level, its T1 and T2, the weight pattern without and with a
// dot, and the values the matrix test compares (2 bits: all 0 for tone 0,
// which makes no matrix test; a 0 value never passes, stored thresholds
// being at least 0x2000).
template <int Bits>
struct alignas(32) JFKHybridEDTone {
  int32_t level;
  int32_t thresh[2];  // T1, T2
  uint8_t pattern[2];  // no dot, dot
  uint32_t value[Bits == 1 ? 1 : 3];
};

template <int Bits, int DotKey>
void JFKHybridEDTones(const JFKHybridEDLineArgs& in, JFKHybridEDTone<Bits>* tones) {
  for (uint32_t tone = 0; tone < 256; ++tone) {
    JFKHybridEDTone<Bits>& t = tones[tone];
    const uint32_t* v = in.sml + size_t{tone} * (Bits == 1 ? 1 : 3);
    const uint32_t s = Bits == 1 ? v[0] : v[DotKey];
    for (int i = 0; i < (Bits == 1 ? 1 : 3); ++i) t.value[i] = Bits == 2 && tone == 0 ? 0 : v[i];
    // Values past the SML range (never produced) are held at 4095, and the
    // index at 255, so no table is read outside.
    const int32_t sc = static_cast<int32_t>(s < 4095u ? s : 4095u);
    const int32_t level = sc > 7 ? 4 * sc : 0;
    int32_t idx = (level + 32) >> 6;
    idx = idx < 255 ? idx : 255;
    t.level = level;
    t.thresh[0] = in.thresh[idx];
    t.thresh[1] = in.thresh[idx + 256];
    const bool flip = level > 8191;
    const int32_t mirrored = flip ? kHybridEDFullScale - level : level;
    for (int f = 0; f < 2; ++f) {
      t.pattern[f] = static_cast<uint8_t>(JFKHybridEDPatternOf(mirrored, (f != 0) != flip));
    }
  }
}

// One pixel: decides, counts and spreads; returns the code.
// DotKey (2 bits only): index of the diffused cumulative value, the smallest
// code produced being DotKey + 1. White: the pixel is tone 0, whose pattern
// is P0 with or without a dot.
template <int Bits, int DotKey, JFKHybridEDFilter F, bool White = false>
QZ_HYBRID_INLINE uint32_t JFKHybridEDPixel(const JFKHybridEDLineArgs& in, const JFKHybridEDTone<Bits>* tones,
                                           ptrdiff_t c, uint32_t stored, JFKHybridEDRun& r,
                                           JFKHybridEDCounts& n) {
  int32_t* cell = in.err + c;
  const int32_t ahead2 = cell[2];
  const JFKHybridEDTone<Bits>& t = tones[White ? 0 : in.ink[c]];
  constexpr uint32_t m = Bits == 1 ? 1 : DotKey + 1;
  uint32_t count;  // matrix count: how many sizes the matrix would place
  if constexpr (Bits == 1) {
    count = JFKDitherPass(stored, t.value[0]);
  } else if constexpr (White) {
    // Tone 0 makes no matrix test: its values are 0.
    count = 3 * JFKDitherPass(stored, 0);
  } else {
    if constexpr (m == 3) {
      // Dot key L only asks whether the matrix places all three sizes: bit
      // 12 of all three differences at once.
      count = 3 * JFKDitherPass((stored - t.value[0]) & (stored - t.value[1]) & (stored - t.value[2]), 0);
    } else {
      count = JFKDitherPass(stored, t.value[0]) + JFKDitherPass(stored, t.value[1]) + JFKDitherPass(stored, t.value[2]);
    }
  }
  int32_t v = t.level + r.a;
  uint32_t code;
  if (count > m) {
    code = count;
  } else {
    code = v > t.thresh[count == m] ? m : 0;
  }
  const bool f = code != 0;
  if (f) v -= kHybridEDFullScale;
  // Counts in registers: a counter in memory indexed by code would chain
  // every pixel to the one before through a store and a load.
  if constexpr (Bits == 1) n.c1 += code;
  if constexpr (White) {
    JFKHybridEDSpread<F, 0>(cell, v, ahead2, r);
    return code;
  }
  switch (t.pattern[f]) {
    case 0: JFKHybridEDSpread<F, 0>(cell, v, ahead2, r); break;
    case 1: JFKHybridEDSpread<F, 1>(cell, v, ahead2, r); break;
    case 2: JFKHybridEDSpread<F, 2>(cell, v, ahead2, r); break;
    case 3: JFKHybridEDSpread<F, 3>(cell, v, ahead2, r); break;
    case 4: JFKHybridEDSpread<F, 4>(cell, v, ahead2, r); break;
    default: JFKHybridEDSpread<F, 5>(cell, v, ahead2, r); break;
  }
  return code;
}

// Binarises [x, x + w) of one line. The caller keeps: x >= 0, the ink line
// and the output line cover every touched byte, the error row has 30 margin
// cells on both sides of the area, the SML values cover all 256 tones.
// An empty area (w = 0) ends the line at x: cells x - 3 .. x - 1 of the row
// become 0 and the pixels from x on in byte x / pixels-per-byte are cleared;
// that byte's pixels before x keep their dots, since an earlier area of the
// same line may have written them. w < 0 or x < 0 returns touching nothing.
template <int Bits, int DotKey, JFKHybridEDFilter F>
void JFKHybridEDLine(uint8_t* out, uint32_t* counters, const JFKHybridEDLineArgs& in,
                     const JFKDitherMatrixView& matrix, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
                     uint32_t line) {
  static_assert(Bits == 1 || Bits == 2);
  static_assert(Bits == 2 ? (DotKey >= 0 && DotKey <= 2) : DotKey == 0);
  constexpr uint32_t perByte = 8 / Bits;
  constexpr uint32_t groups = perByte / 4;
  if (w < 0 || x < 0) return;
  if (w == 0) {
    const uint64_t b = static_cast<uint32_t>(x) / perByte;
    const uint32_t keep = static_cast<uint32_t>(x) % perByte * Bits;
    out[b] = keep == 0 ? 0 : static_cast<uint8_t>(out[b] & (0xFFu << (8 - keep)));
    in.err[x - 3] = 0;
    in.err[x - 2] = 0;
    in.err[x - 1] = 0;
    return;
  }

  const uint64_t first = static_cast<uint32_t>(x);
  const uint64_t end = first + static_cast<uint32_t>(w);
  const uint64_t b0 = first / perByte;
  const uint64_t bLast = (end - 1) / perByte;
  JFKDitherWalk walk = JFKDitherWalk::Start(matrix, xo, yo, line, static_cast<uint32_t>(b0 * perByte));
  JFKHybridEDTone<Bits> tones[256];
  JFKHybridEDTones<Bits, DotKey>(in, tones);
  JFKHybridEDRun r{in.err[first], in.err[first + 1], 0, 0, 0, 0};
  JFKHybridEDCounts n{0};
  // 2 bits: each output byte's codes index a table of their counts in
  // 21-bit fields of one word; a field grows by at most 4 per byte, so the
  // word is emptied into the counters after every kFlushBytes whole bytes
  // (with the area's first and last byte at most kFlushBytes + 2 in a word).
  constexpr uint64_t kFlushBytes = uint64_t{1} << 18;
  uint64_t packed = 0;
  auto flush = [&] {
    if constexpr (Bits == 2) {
      counters[1] += static_cast<uint32_t>(packed & kJFKDitherCountMask);
      counters[2] += static_cast<uint32_t>((packed >> 21) & kJFKDitherCountMask);
      counters[3] += static_cast<uint32_t>((packed >> 42) & kJFKDitherCountMask);
    }
    packed = 0;
  };
  const bool whiteP0 = tones[0].pattern[0] == 0 && tones[0].pattern[1] == 0;
  const JFKHybridEDTone<Bits> white = tones[0];  // held in registers on the white path
  // A copy of the line's inputs that the output stores cannot alias.
  const JFKHybridEDLineArgs lineArgs = in;

  // One output byte: pixels lo..hi-1 of it processed, the rest 0.
  auto byte = [&](uint64_t b, uint32_t lo, uint32_t hi) __attribute__((always_inline)) {
    // The byte's stored thresholds, read in place (four per group).
    const uint16_t* t[groups];
    for (uint32_t g = 0; g < groups; ++g) {
      t[g] = walk.Group();
      walk.Advance();
    }
    uint32_t bits = 0;
    const ptrdiff_t base = static_cast<ptrdiff_t>(b * perByte);
    uint64_t inks = 1;  // the byte's tones, 0 for a whole byte of white
    if (whiteP0 && lo == 0 && hi == perByte) {
      inks = 0;
      std::memcpy(&inks, lineArgs.ink + base, perByte);
    }
    if (inks == 0) {
#pragma GCC unroll 8
      for (uint32_t j = 0; j < perByte; ++j) {
        const uint32_t code =
            JFKHybridEDPixel<Bits, DotKey, F, true>(lineArgs, &white, base + j, t[j / 4][j % 4], r, n);
        bits |= code << (8 - Bits * (j + 1));
      }
    } else {
#pragma GCC unroll 8
      for (uint32_t j = lo; j < hi; ++j) {
        const uint32_t code = JFKHybridEDPixel<Bits, DotKey, F>(lineArgs, tones, base + j, t[j / 4][j % 4], r, n);
        bits |= code << (8 - Bits * (j + 1));
      }
    }
    out[b] = static_cast<uint8_t>(bits);
    if constexpr (Bits == 2) {
      packed += kJFKDitherCodeCounts[bits];
    }
  };

  const uint32_t lo0 = static_cast<uint32_t>(first % perByte);
  const uint32_t hiLast = static_cast<uint32_t>((end - 1) % perByte) + 1;
  if (b0 == bLast) {
    byte(b0, lo0, hiLast);
  } else {
    byte(b0, lo0, perByte);
    for (uint64_t b = b0 + 1; b < bLast;) {
      const uint64_t stop = bLast - b > kFlushBytes ? b + kFlushBytes : bLast;
      for (; b < stop; ++b) byte(b, 0, perByte);
      flush();
    }
    byte(bLast, 0, hiLast);
  }
  const ptrdiff_t last = static_cast<ptrdiff_t>(end - 1);
  in.err[last - 2] = r.n3;
  in.err[last - 1] = r.n2;
  in.err[last] = r.n1;

  if constexpr (Bits == 1) counters[1] += n.c1;
  flush();
}

#endif
