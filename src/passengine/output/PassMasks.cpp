// Pass-overlap masks: dispersion orders, threshold rows, the repeating
// pattern and the maskers.
#include "passengine/output/PassMasks.h"
#include "passengine/output/RasterRing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "passengine/frontend/EngineMemory.h"
#include "platform/SimdLevel.h"

namespace {

// Non-negative remainder.
int Mod(int a, int m) {
  // C++ % keeps the dividend's sign, so -3 % 64 is -3; adding m gives 61. Rows and rotations
  // passed here can be negative.
  const int r = a % m;
  return r < 0 ? r + m : r;
}

// memcpy reads four bytes at any alignment; masking is a bytewise AND, so the host's byte order
// does not change the bytes written.
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Index of a reading position inside a mask of `length` units: the position
// itself when it lies inside, else the start.
int32_t Wrap(int32_t position, int32_t length) { return position >= 0 && position < length ? position : 0; }

// The word phase of the reference: plain loops over 4-byte words up to the
// next wrap of either mask. One-word masks (the solid patterns) give the
// same word for every word of the row and are taken eight bytes at a time.
template <bool Two>
void WordsScalar(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                 const uint8_t* m2, int32_t words2, int32_t w2) {
  int32_t i = 0;
  const int32_t count = 4 * words;
  // Both masks one word long: their AND is the same at every position, so it is doubled into 64
  // bits and applied eight bytes per step, with one 4-byte step left for an odd word count.
  if (words1 == 1 && (!Two || words2 == 1)) {
    const uint32_t m = Load32(m1) & (Two ? Load32(m2) : 0xFFFFFFFFu);
    const uint64_t mm = uint64_t{m} | uint64_t{m} << 32;
    for (; count - i >= 8; i += 8) {
      uint64_t v;
      std::memcpy(&v, src + i, 8);
      v &= mm;
      std::memcpy(dst + i, &v, 8);
    }
    for (; count - i >= 4; i += 4) {
      const uint32_t v = Load32(src + i) & m;
      std::memcpy(dst + i, &v, 4);
    }
    return;
  }
  // Otherwise each pass covers the words up to the nearer wrap of either mask, so the inner loop
  // indexes the masks without a modulo; e.g. words1 = 5, w1 = 3 and 10 words left give a span of
  // 2, after which w1 wraps to 0.
  while (count - i >= 4) {
    w1 = Wrap(w1, words1);
    if constexpr (Two) w2 = Wrap(w2, words2);
    int32_t n = std::min((count - i) / 4, words1 - w1);
    if constexpr (Two) n = std::min(n, words2 - w2);
    for (int32_t k = 0; k < n; ++k) {
      uint32_t v = Load32(src + i + 4 * k) & Load32(m1 + 4 * (w1 + k));
      if constexpr (Two) v &= Load32(m2 + 4 * (w2 + k));
      std::memcpy(dst + i + 4 * k, &v, 4);
    }
    i += 4 * n;
    w1 += n;
    w2 += n;
  }
}

// Both maskers: a byte phase until the first reading position is a multiple
// of 4, a word phase over whole words (`words`: the reference's or a vector
// form), and a tail, each mask wrapping at its length (in whole words in the
// word phase and the tail). A mask shorter than one word is read byte by
// byte.
template <bool Two>
void Mask(const uint8_t* src, int32_t count, const PMM_MASK_WORK* work, uint8_t* dst, PmmWordPhaseFn words) {
  const uint8_t* m1 = work->mask1;
  const uint8_t* m2 = work->mask2;
  const int32_t l1 = work->mask1Length;
  // With one mask the second length is fixed at 4, so it cannot force the early copy or the
  // byte-by-byte path.
  const int32_t l2 = Two ? work->mask2Length : 4;
  // An empty row or mask leaves the bytes unmasked: they are copied when the buffers differ, with
  // memmove because they may overlap.
  if (count <= 0 || l1 <= 0 || l2 <= 0) {
    if (count > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(count));
    return;
  }
  int32_t p1 = Wrap(work->position1, l1);
  int32_t p2 = Two ? Wrap(work->position2, l2) : 0;
  int32_t i = 0;
  // A mask under 4 bytes has no whole word to read, so every byte is masked and each position
  // steps on modulo its length.
  if (l1 < 4 || l2 < 4) {
    for (; i < count; ++i) {
      uint8_t v = static_cast<uint8_t>(src[i] & m1[p1]);
      if constexpr (Two) v = static_cast<uint8_t>(v & m2[p2]);
      dst[i] = v;
      p1 = (p1 + 1) % l1;
      if constexpr (Two) p2 = (p2 + 1) % l2;
    }
    return;
  }
  // Byte phase: runs until mask 1's reading position reaches a word boundary, so the word phase
  // reads mask 1 in whole words.
  for (; i < count && p1 % 4 != 0; ++i) {
    const int32_t i1 = Wrap(p1, l1);
    uint8_t v = static_cast<uint8_t>(src[i] & m1[i1]);
    p1 = i1 + 1;
    if constexpr (Two) {
      const int32_t i2 = Wrap(p2, l2);
      v = static_cast<uint8_t>(v & m2[i2]);
      p2 = i2 + 1;
    }
    dst[i] = v;
  }
  // Word counts round down, so from here on a mask's bytes after its last whole word are not read.
  const int32_t words1 = l1 / 4, words2 = l2 / 4;
  const int32_t w1 = Wrap(p1 / 4, words1), w2 = Two ? Wrap(p2 / 4, words2) : 0;
  const int32_t n = (count - i) / 4;
  words(src + i, dst + i, n, m1, words1, w1, Two ? m2 : nullptr, words2, w2);
  i += 4 * n;
  // The tail resumes where the word phase stopped: e.g. words1 = 3, w1 = 2 and n = 5 give (2 + 5)
  // % 3 = 1, byte 4; the 64-bit sum keeps w1 + n from overflowing.
  int32_t b1 = static_cast<int32_t>((int64_t{w1} + n) % words1 * 4);
  int32_t b2 = Two ? static_cast<int32_t>((int64_t{w2} + n) % words2 * 4) : 0;
  for (; i < count; ++i) {
    b1 = Wrap(b1, words1 * 4);
    uint8_t v = static_cast<uint8_t>(src[i] & m1[b1++]);
    if constexpr (Two) {
      b2 = Wrap(b2, words2 * 4);
      v = static_cast<uint8_t>(v & m2[b2++]);
    }
    dst[i] = v;
  }
}

// The reference word phase of one mask, or of two when m2 is given.
void WordsScalarAny(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                    const uint8_t* m2, int32_t words2, int32_t w2) {
  if (m2 != nullptr) {
    WordsScalar<true>(src, dst, words, m1, words1, w1, m2, words2, w2);
  } else {
    WordsScalar<false>(src, dst, words, m1, words1, w1, m2, words2, w2);
  }
}

// On x86-64 the widest form the given level allows; elsewhere, or below SSE2, the plain-word form.
PmmWordPhaseFn WordPhaseFor(SimdLevel level) {
#if defined(__x86_64__)
  if (level >= SimdLevel::Avx2) return PMM_MaskWordsAvx2;
  if (level >= SimdLevel::Sse2) return PMM_MaskWordsSse2;
#endif
  return WordsScalarAny;
}

// The function-local static reads the processor's level once, on first use, and the language makes
// that one initialisation hold even with concurrent first calls.
PmmWordPhaseFn SelectedWordPhase() {
  static const PmmWordPhaseFn phase = WordPhaseFor(Simd_Level());
  return phase;
}

// A zero rotation is returned as it is, because a shift by 32 is undefined.
uint32_t Rotr32(uint32_t v, uint32_t s) { return s == 0 ? v : (v >> s) | (v << (32 - s)); }

}  // namespace

// Modulus 64 for the 63-entry order, else 32. As 13 is 1 mod 4 and 7 is odd, the sequence visits
// every residue once in `modulus` steps; from x = 31 the 32-entry order starts at (13 x 31 + 7) %
// 32 = 26. Skipping zero leaves 63 or 31 entries.
int PMM_MakeDispersionOrder(uint8_t* order, int length) {
  const int modulus = length == kPmmOrder63 ? 64 : 32;
  const bool nonZeroOnly = length != kPmmOrder32;
  int x = modulus - 1;
  int n = 0;
  for (int step = 0; step < modulus; ++step) {
    x = (13 * x + 7) % modulus;
    if (nonZeroOnly && x == 0) continue;
    if (n < length) order[n++] = static_cast<uint8_t>(x);
  }
  return n;
}

// Each dot takes the on value when the level exceeds the matrix cell, packed most significant
// first; a byte and its NOT are stored once 8 bits are filled, so a last remainder under 8 bits is
// not stored.
int d_mask(uint16_t bits, int16_t rowPosition, uint16_t dots, uint16_t overlap, uint32_t threshold, int8_t matrixWidth,
           int8_t matrixHeight, int8_t rowStep, const uint8_t* matrix, uint8_t* mask, uint8_t* complement) {
  if (matrixWidth <= 0 || matrixHeight <= 0 || matrix == nullptr || (bits != 1 && bits != 2)) return 0;
  uint32_t on = bits == 1 ? 1 : 3;
  uint32_t off = 0;
  int row = rowPosition;
  auto level = static_cast<uint8_t>(threshold);
  // The upper half of the overlap mirrors the lower half.
  if (overlap / 2 < rowPosition) {
    // E.g. overlap 8, rowPosition 6: matrix row 2 with level 255 - threshold and on/off swapped,
    // so the row is the complement of its mirror row.
    row = overlap - rowPosition;
    level = static_cast<uint8_t>(255 - level);
    on = 0;
    off = bits == 1 ? 1 : 3;
  }
  const int size = matrixWidth * matrixHeight;
  // The matrix row is the row position modulo the height; after every matrixWidth dots the index
  // moves on by rowStep matrix rows, wrapping inside the matrix.
  int index = Mod(row, matrixHeight) * matrixWidth;
  const int advance = Mod(matrixWidth * rowStep, size);
  uint32_t acc = 0;
  int filled = 0;
  int written = 0;
  int column = 0;
  for (int d = 0; d < dots; ++d) {
    acc = (acc << bits) | (level > matrix[index + column] ? on : off);
    filled += bits;
    if (filled == 8) {
      mask[written] = static_cast<uint8_t>(acc);
      complement[written] = static_cast<uint8_t>(~acc);
      ++written;
      acc = 0;
      filled = 0;
    }
    if (++column == matrixWidth) {
      column = 0;
      index = (index + advance) % size;
    }
  }
  return written;
}

namespace {

// An order with its length and modulus; the array fits the longest, 63-entry, order.
struct FixedOrder {
  uint8_t order[kPmmOrder63];
  int length;
  int modulus;
};

// Step 1 takes the 63-entry order modulo 64; any other step takes the 31-entry order modulo 32.
FixedOrder MakeFixedOrder(int step) {
  FixedOrder f{};
  f.length = PMM_MakeDispersionOrder(f.order, step == 1 ? kPmmOrder63 : kPmmOrder31);
  f.modulus = step == 1 ? 64 : 32;
  return f;
}

uint64_t Rotr64(uint64_t v, uint32_t s) { return s == 0 ? v : (v >> s) | (v << (64 - s)); }

// A 64-bit value as 8 bytes, most significant first, and its NOT.
void StoreChunk(uint64_t v, uint8_t* mask, uint8_t* complement) {
  for (int b = 0; b < 8; ++b) {
    mask[b] = static_cast<uint8_t>(v >> (56 - 8 * b));
    complement[b] = static_cast<uint8_t>(~mask[b]);
  }
}

}  // namespace

// Step 1: the 63 order values 1..63 sum to 2016, 2016 % 64 = 32, gcd(64, 32) = 32, cycle = 63 x 64
// / 32 = 126. Step 2: 1..31 sum to 496, 496 % 32 = 16, cycle = 31 x 32 / 16 = 62.
uint32_t PMM_FixedDispersionRowCount(int step, uint32_t rowCount) {
  const FixedOrder f = MakeFixedOrder(step);
  int sum = 0;
  for (int i = 0; i < f.length; ++i) sum += f.order[i];
  const int rest = sum % f.modulus;
  int cycle = f.length;
  if (rest != 0) {
    int a = f.modulus, b = rest;
    while (b != 0) {
      const int t = a % b;
      a = b;
      b = t;
    }
    cycle = f.length * f.modulus / a;
  }
  return rowCount < static_cast<uint32_t>(cycle) ? rowCount : static_cast<uint32_t>(cycle);
}

uint32_t PMM_MakeFixedDispersionRows(uint64_t pattern, int step, uint32_t rowCount, uint8_t* mask,
                                     uint8_t* complement) {
  const FixedOrder f = MakeFixedOrder(step);
  const uint32_t rows = PMM_FixedDispersionRowCount(step, rowCount);
  // V(i) is the pattern rotated by the running sum of the order's steps.
  const uint32_t values = rows + 180 * 7;
  uint32_t rotation = 0;
  for (uint32_t i = 0; i < values; ++i) {
    rotation = (rotation + static_cast<uint32_t>(f.order[i % f.length] * step)) % 64;
    const uint64_t v = Rotr64(pattern, rotation);
    for (uint32_t j = 0; j < 8; ++j) {
      // Value i becomes chunk j of row i - 180 j, skipped when that row would be negative or past
      // the count.
      if (i < 180 * j || i - 180 * j >= rows) continue;
      StoreChunk(v, mask + (i - 180 * j) * 64 + 8 * j, complement + (i - 180 * j) * 64 + 8 * j);
    }
  }
  return rows;
}

void PMM_MakeGradationDispersionRows(const PMM_GRADATION_SOURCE* source, int step, uint32_t rows, uint8_t* mask,
                                     uint8_t* complement) {
  if (rows == 0) return;
  const FixedOrder f = MakeFixedOrder(step);
  // The order index i starts at 0 in each phase and runs on across that phase's rows, eight
  // entries per row.
  for (uint32_t phase = 0; phase < source->phaseCount; ++phase) {
    const int offset = source->phaseOffsets != nullptr ? source->phaseOffsets[phase] : 0;
    int i = 0;
    for (uint32_t row = 0; row < rows; ++row) {
      int64_t pair;
      if (source->rowList != nullptr) {
        pair = source->rowList[row];
      } else {
        const int64_t span = int64_t{source->last} - source->first + 1;
        // E.g. first 1, last 10, rows 5: span 10; row 0 gives level 3 (pair 2), row 4 gives 11,
        // clamped to 10 (pair 9). The 64-bit product cannot overflow.
        int64_t level = source->first + (int64_t{row} + 1) * span / rows;
        if (level > source->last) level = source->last;
        pair = level - 1;
      }
      uint64_t v = 0;
      if (pair >= 0 && static_cast<uint64_t>(pair) < source->pairCount) {
        v = (uint64_t{source->pairs[2 * pair]} << 32) | source->pairs[2 * pair + 1];
      }
      const std::size_t at = (std::size_t{phase} * rows + row) * 64;
      for (int chunk = 0; chunk < 8; ++chunk) {
        // Mod keeps the rotation of a negative phase offset within 0..63.
        v = Rotr64(v, static_cast<uint32_t>(Mod((f.order[i] + offset) * step, 64)));
        i = (i + 1) % f.length;
        StoreChunk(v, mask + at + 8 * chunk, complement + at + 8 * chunk);
      }
    }
  }
}

// Each bit of the low nibble becomes a bit pair in *low, each of the high nibble a pair in *high;
// bits are ORed in, so callers clear both first. E.g. 0x21 adds 0x03 to *low and 0x0C to *high.
void PMM_Expand_BitFlagTwice(uint8_t v, uint8_t* high, uint8_t* low) {
  for (int bit = 0; bit < 4; ++bit) {
    if (v & (1u << bit)) *low = static_cast<uint8_t>(*low | (3u << (2 * bit)));
    if (v & (0x10u << bit)) *high = static_cast<uint8_t>(*high | (3u << (2 * bit)));
  }
}

// Only the first layer with a 0x30 group flag is used: more than one value gives 91, a failed
// allocation frees the three arrays and gives 34. Every entry holds the first value's low byte in
// all four bytes, e.g. 0xA5 gives 0xA5A5A5A5; only invertedFirst[0] is set.
uint32_t PMM_Alloc_POLMaskWork(PMM_MASK_WORK* work, int16_t layerCount, const RSC_NOZZLE_GROUP* layers, int16_t entries,
                               const IRACS_ENGINE_CALLBACKS* callbacks) {
  for (int i = 0; i < layerCount && layers != nullptr; ++i) {
    const RSC_NOZZLE_GROUP& layer = layers[i];
    if ((layer.groupFlags & 0x30) == 0) continue;
    if (layer.valueNum > 1) return kPmmErrPatternCount;
    // No pattern or no entries: nothing to repeat.
    if (layer.valueNum < 1 || layer.values == nullptr || entries < 1) return 0;
    work->pattern = EngineAlloc<uint32_t>(callbacks, static_cast<uint64_t>(entries));
    work->patternComplement = EngineAlloc<uint32_t>(callbacks, static_cast<uint64_t>(entries));
    work->invertedFirst = EngineAlloc<uint16_t>(callbacks, static_cast<uint64_t>(entries));
    if (work->pattern == nullptr || work->patternComplement == nullptr || work->invertedFirst == nullptr) {
      PMM_Free_POLMaskWork(work, callbacks);
      return kPmmErrPattern;
    }
    const uint32_t first = layer.values[0] & 0xFFu;
    const uint32_t entry = first * 0x01010101u;
    for (int k = 0; k < entries; ++k) {
      work->pattern[k] = entry;
      work->patternComplement[k] = ~entry;
    }
    work->invertedFirst[0] = static_cast<uint16_t>(~layer.values[0]);
    work->entries = entries;
    work->kind = 1;
    return 0;
  }
  return 0;
}

// Releases the three arrays and marks the work as holding no pattern.
void PMM_Free_POLMaskWork(PMM_MASK_WORK* work, const IRACS_ENGINE_CALLBACKS* callbacks) {
  EngineFree(callbacks, work->pattern);
  EngineFree(callbacks, work->patternComplement);
  EngineFree(callbacks, work->invertedFirst);
  work->entries = 0;
  work->kind = 0;
}

// Entry 0 is saved before the loop because the loop rewrites it; each entry becomes that word
// rotated right by the sub-row's dot shift times bits per dot, mod 32, with n capped at the
// allocated entries.
void PMM_ShiftPOLMaskPattern(PMM_MASK_WORK* work, int16_t entries, uint32_t bits, int16_t q, int16_t r) {
  if (work->pattern == nullptr || q <= 0 || r < 0) return;
  const int n = entries < work->entries ? entries : work->entries;
  const uint32_t entry0 = work->pattern[0];
  for (int k = 0; k < n; ++k) {
    // The same shift as the sub-row's raster bytes (entries = sub-rows K).
    const uint32_t s = RBM_SubRowShiftDots(static_cast<uint32_t>(r), static_cast<uint32_t>(k),
                                           static_cast<uint32_t>(q), static_cast<uint32_t>(entries)) * bits;
    work->pattern[k] = Rotr32(entry0, s % 32);
    work->patternComplement[k] = ~work->pattern[k];
  }
}

// Both entries use the word phase picked once for the processor.
void PMM_Masking_RasterData_pol(const uint8_t* source, int32_t count, const PMM_MASK_WORK* work, uint8_t* destination) {
  Mask<false>(source, count, work, destination, SelectedWordPhase());
}

void PMM_Masking_RasterData_polpol(const uint8_t* source, int32_t count, const PMM_MASK_WORK* work,
                                   uint8_t* destination) {
  Mask<true>(source, count, work, destination, SelectedWordPhase());
}

// The same maskers at a caller's level; the word phase is chosen again on every call.
void PMM_MaskingAtLevel(SimdLevel level, bool two, const uint8_t* source, int32_t count, const PMM_MASK_WORK* work,
                        uint8_t* destination) {
  if (two) {
    Mask<true>(source, count, work, destination, WordPhaseFor(level));
  } else {
    Mask<false>(source, count, work, destination, WordPhaseFor(level));
  }
}

// Each output half takes `bytes` bytes when copied and 2 x bytes when widened, high byte first;
// e.g. rowBytes 16 and rows 4 need 64 table bytes per half, so a table of at least 128.
uint32_t PMM_MakePatternTableRows(const uint8_t* table, uint32_t tableBytes, uint32_t rowBytes, uint32_t rows,
                                  uint16_t bits, uint8_t* mask, uint8_t* complement) {
  const uint64_t half = tableBytes / 2;
  const uint64_t bytes = uint64_t{rowBytes} * rows;
  if (bytes > half) return kPmmErrPatternRows;
  const uint8_t* halves[2] = {table, table + half};
  uint8_t* outs[2] = {mask, complement};
  for (int h = 0; h < 2; ++h) {
    if (bits != 2) {
      std::memcpy(outs[h], halves[h], static_cast<std::size_t>(bytes));
      continue;
    }
    for (uint64_t i = 0; i < bytes; ++i) {
      // Cleared first because PMM_Expand_BitFlagTwice only ORs bits in.
      outs[h][2 * i] = 0;
      outs[h][2 * i + 1] = 0;
      PMM_Expand_BitFlagTwice(halves[h][i], &outs[h][2 * i], &outs[h][2 * i + 1]);
    }
  }
  return 0;
}

uint32_t PMM_CountPOLMaskSetNum() { return 0xFFFFFFFFu; }
