// Threshold-matrix dither of one ink line into packed 1- or 2-bit dot codes:
// one template over the sample type (u8, u16), the output depth and the
// skipping of all-zero groups, and the edge fix-up every kernel ends with.
//
// The kernel binarises every pixel of every output byte the area [x, x + w)
// touches, four pixels (one group) at a time, reading the samples of the
// whole bytes as they stand; the fix-up then gives the pixels before x their
// previous bits back, clears the pixels past the end in the last byte, and
// takes back the counts of both. Counters are indexed by code; index 0 is
// scratch.
#ifndef QZ_HALFTONE_BINARIZE_JFKDITHERKERNEL_H
#define QZ_HALFTONE_BINARIZE_JFKDITHERKERNEL_H

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "halftone/binarize/JFKDitherWalk.h"

// The SML values a kernel reads: tone-major, one value per tone for 1-bit
// output, three cumulative values (S+M+L, M+L, L) for 2-bit output.
struct JFKDitherTones {
  const uint32_t* values;
  uint32_t lastTone;  // 16-bit samples above it read this tone's values
};

// A value v passes a stored threshold T (raw + 0x2000) when bit 12 of T - v
// is set: for raw 0..4095 and v 0..4080 exactly when v > raw.
inline uint32_t JFKDitherPass(uint32_t stored, uint32_t value) { return ((stored - value) >> 12) & 1u; }

// For each byte of four 2-bit codes: how many are 1, 2 and 3, in the 21-bit
// fields 0, 1 and 2 of one word.
constexpr uint64_t kJFKDitherCountMask = (uint64_t{1} << 21) - 1;
inline constexpr std::array<uint64_t, 256> kJFKDitherCodeCounts = [] {
  std::array<uint64_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t c = (byte >> (2 * i)) & 3;
      if (c != 0) table[byte] += uint64_t{1} << (21 * (c - 1));
    }
  }
  return table;
}();

// Fixes the partial first and last bytes of a binarised area (see above).
// saved is the byte holding pixel x before the kernel wrote it. An empty or
// negative area changes nothing.
template <int Bits>
void JFKDitherFixEdges(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w) {
  static_assert(Bits == 1 || Bits == 2);
  constexpr uint32_t k = 8 / Bits;
  constexpr uint32_t codeMask = (1u << Bits) - 1;
  if (w == 0 || x < 0) return;
  const uint64_t start = static_cast<uint32_t>(x);
  const uint32_t lead = static_cast<uint32_t>(start % k);
  if (lead != 0) {
    uint8_t& b = out[start / k];
    for (uint32_t i = 0; i < lead; ++i) {
      const uint32_t c = (b >> (8 - Bits * (i + 1))) & codeMask;
      if (c != 0) --counters[c];
    }
    const uint8_t keepOld = static_cast<uint8_t>(0xFFu << (8 - Bits * lead));
    b = static_cast<uint8_t>((b & ~keepOld) | (saved & keepOld));
  }
  const uint64_t end = start + w;
  const uint32_t tail = static_cast<uint32_t>(end % k);
  if (tail != 0) {
    uint8_t& b = out[end / k];
    for (uint32_t i = tail; i < k; ++i) {
      const uint32_t c = (b >> (8 - Bits * (i + 1))) & codeMask;
      if (c != 0) --counters[c];
    }
    b = static_cast<uint8_t>(b & (0xFFu << (8 - Bits * tail)));
  }
}

// Binarises [x, x + w) of one line. The ink line must hold every sample up to
// the end of the last touched byte, the output line that byte; w <= 0 or
// x < 0 returns at once touching nothing.
template <class Sample, int Bits, bool SkipZero>
void JFKDitherLine(uint8_t* out, uint32_t* counters, const Sample* ink, const JFKDitherTones& tones,
                   const JFKDitherMatrixView& matrix, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
                   uint32_t line) {
  static_assert(Bits == 1 || Bits == 2);
  static_assert(sizeof(Sample) == 1 || sizeof(Sample) == 2);
  using Word = std::conditional_t<sizeof(Sample) == 1, uint32_t, uint64_t>;
  constexpr uint32_t perByte = 8 / Bits;
  constexpr uint32_t groupsPerByte = perByte / 4;
  if (w <= 0 || x < 0) return;

  const uint32_t start = static_cast<uint32_t>(x);
  const uint8_t saved = out[start / perByte];
  const uint32_t groupStart = start & ~(perByte - 1);
  const uint64_t first = groupStart / perByte;
  const uint64_t end = (uint64_t{start} + static_cast<uint32_t>(w) + perByte - 1) / perByte;
  JFKDitherWalk walk = JFKDitherWalk::Start(matrix, xo, yo, line, groupStart);
  const uint32_t* values = tones.values;

  // Counts are kept in registers for the whole line (a counter store per
  // pixel would chain every pixel to the one before). 1 bit: the codes are
  // summed. 2 bits: counted per output byte, whose four codes index a table
  // of their counts in 21-bit fields of one word; a field grows by at most 4
  // per byte, so the word is emptied into the counters every kFlushBytes.
  constexpr uint64_t kFlushBytes = uint64_t{1} << 18;
  const Sample* s = ink + first * perByte;
  uint32_t n1 = 0;
  for (uint64_t chunk = first; chunk < end; chunk += kFlushBytes) {
    const uint64_t chunkEnd = end - chunk > kFlushBytes ? chunk + kFlushBytes : end;
    uint64_t packed = 0;
    for (uint64_t b = chunk; b < chunkEnd; ++b) {
      uint32_t byte = 0;
      for (uint32_t g = 0; g < groupsPerByte; ++g, s += 4) {
        uint32_t codes = 0;  // the group's four codes, packed as in the byte
        if constexpr (SkipZero) {
          Word all;
          std::memcpy(&all, s, sizeof all);
          if (all == 0) {
            walk.Advance();
            byte <<= 4 * Bits;
            continue;
          }
        }
        const uint16_t* t = walk.Group();
#pragma GCC unroll 4
        for (uint32_t i = 0; i < 4; ++i) {
          uint32_t tone = s[i];
          if constexpr (sizeof(Sample) == 2) tone = tone < tones.lastTone ? tone : tones.lastTone;
          uint32_t c;
          if constexpr (Bits == 1) {
            c = JFKDitherPass(t[i], values[tone]);
            n1 += c;
          } else {
            const uint32_t* v = values + size_t{tone} * 3;
            c = JFKDitherPass(t[i], v[0]) + JFKDitherPass(t[i], v[1]) + JFKDitherPass(t[i], v[2]);
          }
          codes = (codes << Bits) | c;
        }
        walk.Advance();
        byte = (byte << 4 * Bits) | codes;
      }
      out[b] = static_cast<uint8_t>(byte);
      if constexpr (Bits == 2) packed += kJFKDitherCodeCounts[byte];
    }
    if constexpr (Bits == 2) {
      counters[1] += static_cast<uint32_t>(packed & kJFKDitherCountMask);
      counters[2] += static_cast<uint32_t>((packed >> 21) & kJFKDitherCountMask);
      counters[3] += static_cast<uint32_t>((packed >> 42) & kJFKDitherCountMask);
    }
  }
  if constexpr (Bits == 1) counters[1] += n1;
  JFKDitherFixEdges<Bits>(out, counters, saved, x, static_cast<uint32_t>(w));
}

#endif
