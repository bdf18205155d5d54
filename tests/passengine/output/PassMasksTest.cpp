// Pass-overlap masks: dispersion orders, threshold rows and their mirror,
// the 1-bit to 2-bit expansion, the repeating pattern and its shift, and the
// maskers against dst[i] = src[i] AND mask[(p + i) mod L].
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "passengine/output/PassMasks.h"
#include "platform/SimdLevel.h"
#include "support/EngineHost.h"
#include "support/Hex.h"

namespace {

using qztest::EngineHost;

// Each length's order must open with the listed eight entries and be a permutation of lowest ..
// lowest + length - 1: length 32 starts at 0, lengths 63 and 31 at 1.
TEST(PassMasks, DispersionOrders) {
  struct Case {
    int length;
    std::vector<int> opening;
    int lowest;
  };
  const Case cases[] = {{kPmmOrder32, {26, 25, 12, 3, 14, 29, 0, 7}, 0},
                        {kPmmOrder63, {58, 57, 44, 3, 46, 29, 7, 34}, 1},
                        {kPmmOrder31, {26, 25, 12, 3, 14, 29, 7, 2}, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> order(c.length);
    ASSERT_EQ(PMM_MakeDispersionOrder(order.data(), c.length), c.length);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 8), c.opening);
    std::vector<int> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(sorted[i], c.lowest + i);  // a permutation
  }
  std::vector<uint8_t> order63(63);
  PMM_MakeDispersionOrder(order63.data(), 63);
  int sum = 0;
  for (uint8_t v : order63) sum += v;
  // Follows from the permutation: 1 + ... + 63 = 2016 = 31 * 64 + 32.
  EXPECT_EQ(sum % 64, 32);
}

TEST(PassMasks, ThresholdRowsAndTheirMirror) {
  const uint8_t matrix[16] = {0, 50, 100, 150, 200, 250, 10, 130, 255, 0, 255, 0, 255, 0, 255, 0};
  uint8_t mask[4] = {}, comp[4] = {};
  struct Case {
    uint16_t bits;
    int16_t row;
    uint16_t dots;
    int8_t width, height, step;
    int written;
    std::vector<uint8_t> mask;
  };
  // Written byte counts follow dots times bits: 16 one-bit dots or 8 two-bit dots fill 2 bytes,
  // and 12 one-bit dots fill only 1 whole byte.
  const Case cases[] = {
      {1, 2, 16, 8, 2, 1, 2, {0xE2, 0x55}},   // lower half: on where 120 > matrix byte
      {1, 8, 16, 8, 2, 1, 2, {0x1C, 0xAA}},   // mirrored: overlap - 8 = row 2, threshold 135, on/off swapped
      {1, -2, 16, 8, 2, -1, 2, {0xE2, 0x55}}, // negative row and step taken modulo
      {1, 2, 16, 8, 2, 5, 2, {0xE2, 0x55}},   // a step beyond the matrix wraps modulo its size
      {2, 2, 8, 8, 2, 1, 2, {0xFC, 0x0C}},    // 2-bit dots
      {1, 2, 12, 8, 2, 1, 1, {0xE2}},         // a partial last byte is not written
      {1, 2, 16, 0, 2, 1, 0, {}},             // no matrix, no mask
      {1, 2, 16, 8, -1, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " row " << c.row << " step " << int(c.step));
    // Filled with 0xEE so the check on mask[n] catches any write past the returned count.
    std::fill(std::begin(mask), std::end(mask), 0xEE);
    const int n = d_mask(c.bits, c.row, c.dots, 10, 120, c.width, c.height, c.step, matrix, mask, comp);
    ASSERT_EQ(n, c.written);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(mask[i], c.mask[i]) << i;
      EXPECT_EQ(comp[i], static_cast<uint8_t>(~c.mask[i])) << i;
    }
    EXPECT_EQ(mask[n], 0xEE);
  }
}

// At limit 1000 the counts are twice the order lengths used below (63 and 31); a smaller limit,
// 20, caps the count.
TEST(PassMasks, FixedDispersionRows) {
  EXPECT_EQ(PMM_FixedDispersionRowCount(1, 1000), 126u);
  EXPECT_EQ(PMM_FixedDispersionRowCount(2, 1000), 62u);
  EXPECT_EQ(PMM_FixedDispersionRowCount(1, 20), 20u);
  for (int step : {1, 2}) {
    const uint64_t pattern = 0x8000000000000001ull;
    const uint32_t rows = PMM_FixedDispersionRowCount(step, 500);
    std::vector<uint8_t> mask(rows * 64), comp(rows * 64);
    ASSERT_EQ(PMM_MakeFixedDispersionRows(pattern, step, 500, mask.data(), comp.data()), rows);
    // The sequence written out literally: V(i) = V(i - 1) rotated right.
    std::vector<uint8_t> order(step == 1 ? 63 : 31);
    PMM_MakeDispersionOrder(order.data(), static_cast<int>(order.size()));
    std::vector<uint64_t> v;
    uint64_t prev = pattern;
    // 1260 extra entries because chunk j of row r reads entry r + 180 * j and j reaches 7.
    for (uint32_t i = 0; i < rows + 1260; ++i) {
      // A zero shift is kept apart because shifting a 64-bit value by 64 is undefined.
      const unsigned s = order[i % order.size()] * step % 64;
      prev = s == 0 ? prev : (prev >> s) | (prev << (64 - s));
      v.push_back(prev);
    }
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t j = 0; j < 8; ++j) {
        for (uint32_t b = 0; b < 8; ++b) {
          // Each chunk's word is stored most significant byte first.
          const auto want = static_cast<uint8_t>(v[r + 180 * j] >> (56 - 8 * b));
          ASSERT_EQ(mask[r * 64 + j * 8 + b], want) << "step " << step << " row " << r << " chunk " << j;
          ASSERT_EQ(comp[r * 64 + j * 8 + b], static_cast<uint8_t>(~want));
        }
      }
    }
  }
  // By hand: a single top bit rotated by 58 is bit 5 of the lowest byte.
  std::vector<uint8_t> mask(126 * 64), comp(126 * 64);
  PMM_MakeFixedDispersionRows(0x8000000000000000ull, 1, 126, mask.data(), comp.data());
  EXPECT_EQ(mask[7], 0x20);
  EXPECT_EQ(mask[64 + 6], 0x10);  // row 1: rotated 58 + 57 = 115 = 51 mod 64, bit 12
}

// Output is phase-major: phase p, row r starts at (p * rows + r) * 64. With no row list a row's
// pair comes from its level; with a list the entry is the pair itself, and 9, past the 3 pairs,
// gives a zero word.
TEST(PassMasks, GradationDispersionRows) {
  const uint32_t pairs[] = {0x80000000u, 0, 0x00000001u, 0x00000001u, 0xF0000000u, 0x0000000Fu};
  const int16_t offsets[] = {0, -3};
  const uint16_t list[] = {2, 0, 9};  // 9: no such pair, zero pattern
  for (int step : {1, 2}) {
    for (const uint16_t* rowList : {static_cast<const uint16_t*>(nullptr), list}) {
      const PMM_GRADATION_SOURCE src{pairs, 3, rowList, 1, 3, offsets, 2};
      const uint32_t rows = 3;
      std::vector<uint8_t> mask(2 * rows * 64), comp(2 * rows * 64);
      PMM_MakeGradationDispersionRows(&src, step, rows, mask.data(), comp.data());
      std::vector<uint8_t> order(step == 1 ? 63 : 31);
      PMM_MakeDispersionOrder(order.data(), static_cast<int>(order.size()));
      for (uint32_t phase = 0; phase < 2; ++phase) {
        // The order index runs on across rows within a phase and restarts at 0 for each phase.
        size_t i = 0;
        for (uint32_t row = 0; row < rows; ++row) {
          // Levels over [1, 3] for 3 rows: 2, 3, 3 -> pairs 1, 2, 2.
          const int pair = rowList != nullptr ? rowList[row] : std::min<int>(1 + (row + 1) * 3 / 3, 3) - 1;
          // Pair p is the word pairs[2p] : pairs[2p + 1], e.g. pair 2 is 0xF00000000000000F; the
          // rotation then accumulates chunk by chunk.
          uint64_t v = pair < 3 ? (uint64_t{pairs[2 * pair]} << 32) | pairs[2 * pair + 1] : 0;
          for (int chunk = 0; chunk < 8; ++chunk) {
            // The phase offset can make the product negative, so it is brought back into 0 .. 63:
            // order entry 1, offset -3, step 2 gives -4, then 60.
            const int s = (((order[i] + offsets[phase]) * step) % 64 + 64) % 64;
            i = (i + 1) % order.size();
            v = s == 0 ? v : (v >> s) | (v << (64 - s));
            for (int b = 0; b < 8; ++b) {
              const size_t at = (phase * rows + row) * 64 + chunk * 8 + b;
              ASSERT_EQ(mask[at], static_cast<uint8_t>(v >> (56 - 8 * b))) << phase << " " << row << " " << chunk;
              ASSERT_EQ(comp[at], static_cast<uint8_t>(~mask[at]));
            }
          }
        }
      }
    }
  }
}

TEST(PassMasks, PatternTableRows) {
  const uint8_t table[] = {0xA5, 0x0F, 0x81, 0x00, 0x11, 0x22, 0x33, 0x44, 0x5A, 0xF0, 0x7E, 0xFF, 0xEE, 0xDD, 0xCC, 0xBB};
  uint8_t mask[8] = {}, comp[8] = {};
  ASSERT_EQ(PMM_MakePatternTableRows(table, 16, 2, 2, 1, mask, comp), 0u);
  EXPECT_EQ(qztest::ToHex(mask, 4), "A5 0F 81 00");
  EXPECT_EQ(qztest::ToHex(comp, 4), "5A F0 7E FF");
  // Each source bit becomes two equal bits: A5 is 1010 0101, giving 11001100 00110011, CC 33.
  ASSERT_EQ(PMM_MakePatternTableRows(table, 16, 1, 2, 2, mask, comp), 0u);
  EXPECT_EQ(qztest::ToHex(mask, 4), "CC 33 00 FF");  // A5 -> CC 33, 0F -> 00 FF
  EXPECT_EQ(qztest::ToHex(comp, 4), "33 CC FF 00");  // 5A -> 33 CC, F0 -> FF 00
  EXPECT_EQ(PMM_MakePatternTableRows(table, 16, 3, 3, 1, mask, comp), kPmmErrPatternRows);
  EXPECT_EQ(PMM_MakePatternTableRows(table, 15, 4, 2, 1, mask, comp), kPmmErrPatternRows);
}

TEST(PassMasks, BitFlagTwice) {
  uint8_t high = 0x01, low = 0x00;
  // Input bits 7 .. 4 are doubled into high and 3 .. 0 into low, ORed with what the outputs held,
  // so high keeps its 01.
  PMM_Expand_BitFlagTwice(0xA5, &high, &low);
  EXPECT_EQ(high, 0xCD);  // bits 7, 5 -> C0, 0C; ORed into 01
  EXPECT_EQ(low, 0x33);   // bits 2, 0 -> 30, 03
}

TEST(PassMasks, RepeatingPatternAndShift) {
  EngineHost host;
  uint16_t one[] = {0x12AB};
  uint16_t two[] = {1, 2};
  RSC_NOZZLE_GROUP layers[3] = {};
  layers[0].groupFlags = 0x4;  // no repeating pattern
  layers[1].groupFlags = 0x10;
  layers[1].valueNum = 1;
  layers[1].values = one;
  layers[2].groupFlags = 0x20;
  layers[2].valueNum = 2;
  layers[2].values = two;
  PMM_MASK_WORK work{};
  EXPECT_EQ(PMM_Alloc_POLMaskWork(&work, 1, layers, 4, &host.Engine()), 0u);
  EXPECT_EQ(work.pattern, nullptr);
  // A lone 0x20 layer with two values is refused and leaves nothing allocated.
  EXPECT_EQ(PMM_Alloc_POLMaskWork(&work, 1, layers + 2, 4, &host.Engine()), kPmmErrPatternCount);
  EXPECT_EQ(host.Live(), 0);
  ASSERT_EQ(PMM_Alloc_POLMaskWork(&work, 3, layers, 4, &host.Engine()), 0u);
  EXPECT_EQ(work.kind, 1);
  for (int k = 0; k < 4; ++k) {
    // The 0x10 layer's value 0x12AB repeats its low byte AB in every word; the complement is ~AB
    // per byte, and invertedFirst holds ~0x12AB.
    EXPECT_EQ(work.pattern[k], 0xABABABABu);
    EXPECT_EQ(work.patternComplement[k], 0x54545454u);
  }
  EXPECT_EQ(work.invertedFirst[0], 0xED54);
  PMM_ShiftPOLMaskPattern(&work, 4, 1, 2, 0);  // r = 0: unchanged
  for (int k = 0; k < 4; ++k) EXPECT_EQ(work.pattern[k], 0xABABABABu);
  // Four sub-rows, two bytes a group, 2-bit dots, 3 dots of offset: sub-rows
  // 0, 1 and 2 have one of their dots before the offset (worth K / q = 2
  // dots, 4 bits), sub-row 3 none.
  PMM_ShiftPOLMaskPattern(&work, 4, 2, 2, 3);
  // Rotating the repeating AB bytes by 4 bits gives BA, while sub-row 3 keeps AB.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(work.pattern[k], 0xBABABABAu) << k;
  EXPECT_EQ(work.pattern[3], 0xABABABABu);
  EXPECT_EQ(work.patternComplement[1], ~0xBABABABAu);
  PMM_Free_POLMaskWork(&work, &host.Engine());
  EXPECT_EQ(host.Live(), 0);
  // Failing any one of the first three allocations returns kPmmErrPattern, frees whatever was got
  // and leaves pattern null.
  for (long k = 1; k <= 3; ++k) {
    EngineHost h;
    h.FailAllocation(k);
    PMM_MASK_WORK w{};
    EXPECT_EQ(PMM_Alloc_POLMaskWork(&w, 3, layers, 4, &h.Engine()), kPmmErrPattern);
    EXPECT_EQ(h.Live(), 0);
    EXPECT_EQ(w.pattern, nullptr);
  }
}

// Only the two masks, their lengths and start positions are set; every other field is zero.
PMM_MASK_WORK Work(const uint8_t* m1, const uint8_t* m2, int32_t l1, int32_t l2, int16_t p1, int16_t p2) {
  PMM_MASK_WORK w{};
  w.mask1 = m1;
  w.mask2 = m2;
  w.mask1Length = l1;
  w.mask2Length = l2;
  w.position1 = p1;
  w.position2 = p2;
  return w;
}

TEST(PassMasks, MaskersReadMasksCyclicallyFromTheirPositions) {
  std::mt19937 rng(5);
  std::vector<uint8_t> src(70);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  for (const auto& [l1, l2] : {std::pair{2, 16}, {4, 16}, {4, 4}, {8, 16}, {8, 4}, {12, 16}, {64, 16}}) {
    std::vector<uint8_t> m1(l1), m2(l2);
    for (auto& b : m1) b = static_cast<uint8_t>(rng());
    for (auto& b : m2) b = static_cast<uint8_t>(rng());
    for (int16_t p = 0; p < l1; ++p) {
      for (int32_t count : {0, 1, 3, 4, 5, 8, 12, 17, 70}) {
        SCOPED_TRACE(testing::Message() << "L=" << l1 << "," << l2 << " p=" << p << " n=" << count);
        // The second mask starts 8 positions ahead, wrapped by its length.
        const PMM_MASK_WORK work = Work(m1.data(), m2.data(), l1, l2, p, static_cast<int16_t>((p + 8) % l2));
        // One byte longer and filled with 0xEE so a write past count shows in the last byte.
        std::vector<uint8_t> one(count + 1, 0xEE), two(count + 1, 0xEE);
        PMM_Masking_RasterData_pol(src.data(), count, &work, one.data());
        PMM_Masking_RasterData_polpol(src.data(), count, &work, two.data());
        for (int i = 0; i < count; ++i) {
          const uint8_t a = static_cast<uint8_t>(src[i] & m1[(p + i) % l1]);
          ASSERT_EQ(one[i], a) << i;
          // The two-mask result is checked only for first-mask lengths that are multiples of 4, so
          // length 2 is skipped.
          if (l1 % 4 == 0) {
            ASSERT_EQ(two[i], static_cast<uint8_t>(a & m2[(p + 8 + i) % l2])) << i;
          }
        }
        EXPECT_EQ(one[count], 0xEE);
        EXPECT_EQ(work.position1, p);  // positions never move
      }
    }
  }
  // 64-byte mask from position 62: bytes 0, 1 use mask 62, 63; byte 2 mask 0.
  std::vector<uint8_t> mask(64, 0);
  mask[62] = 0x0F;
  mask[63] = 0xF0;
  mask[0] = 0x3C;
  const PMM_MASK_WORK work = Work(mask.data(), nullptr, 64, 0, 62, 0);
  uint8_t row[3] = {0xFF, 0xFF, 0xFF};
  // Source and destination are the same buffer.
  PMM_Masking_RasterData_pol(row, 3, &work, row);  // in place
  EXPECT_EQ(row[0], 0x0F);
  EXPECT_EQ(row[1], 0xF0);
  EXPECT_EQ(row[2], 0x3C);
  EXPECT_EQ(PMM_CountPOLMaskSetNum(), 0xFFFFFFFFu);
}

// The vector word phases of every level the processor has give the
// reference's bytes: random masks of lengths below a word, odd, short, one
// word (the solid patterns) and long, read from random positions (also
// past the mask, which reads from its start) over rows of odd lengths that
// wrap the masks many times, one mask and two, apart and in place.
TEST(PassMasks, VectorMaskersGiveTheReferenceBytes) {
  // Scalar is the reference; SSE2 is always compared and AVX2 only when the processor reports it.
  std::vector<SimdLevel> levels = {SimdLevel::Sse2};
  if (Simd_ProcessorLevel() >= SimdLevel::Avx2) levels.push_back(SimdLevel::Avx2);
  std::mt19937 rng(71);
  const int32_t lengths[] = {1, 3, 4, 5, 7, 8, 12, 29, 64, 65, 100, 128, 131, 256, 300};
  std::vector<uint8_t> src(6000), ref(6001), got(6001);
  for (int n = 0; n < 1500; ++n) {
    const int32_t l1 = lengths[rng() % std::size(lengths)];
    const int32_t l2 = lengths[rng() % std::size(lengths)];
    std::vector<uint8_t> m1(static_cast<size_t>(l1)), m2(static_cast<size_t>(l2));
    for (auto& b : m1) b = static_cast<uint8_t>(rng());
    for (auto& b : m2) b = static_cast<uint8_t>(rng());
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    // Positions reach the mask length plus one, so some start past the mask's end.
    const auto p1 = static_cast<int16_t>(rng() % (l1 + 2));
    const auto p2 = static_cast<int16_t>(rng() % (l2 + 2));
    // Every fifth round uses rows up to 5999 bytes, the others under 300; odd rounds use both
    // masks.
    const int32_t count = n % 5 == 0 ? static_cast<int32_t>(rng() % 6000) : static_cast<int32_t>(rng() % 300);
    const bool two = n % 2 == 1;
    const PMM_MASK_WORK work = Work(m1.data(), m2.data(), l1, l2, p1, p2);
    // The buffers are one byte longer than src and prefilled, so the whole-buffer comparison also
    // requires identical bytes past count.
    std::fill(ref.begin(), ref.end(), 0xEE);
    PMM_MaskingAtLevel(SimdLevel::Scalar, two, src.data(), count, &work, ref.data());
    for (const SimdLevel level : levels) {
      SCOPED_TRACE(testing::Message() << "L=" << l1 << "," << l2 << " p=" << p1 << "," << p2 << " n=" << count
                                      << " two=" << two << " level=" << static_cast<int>(level));
      std::fill(got.begin(), got.end(), 0xEE);
      PMM_MaskingAtLevel(level, two, src.data(), count, &work, got.data());
      ASSERT_TRUE(std::equal(ref.begin(), ref.end(), got.begin()));
      // In place, only the first count bytes exist, compared against the reference's first count.
      std::vector<uint8_t> inPlace(src.begin(), src.begin() + count);
      PMM_MaskingAtLevel(level, two, inPlace.data(), count, &work, inPlace.data());
      ASSERT_TRUE(std::equal(inPlace.begin(), inPlace.end(), ref.begin()));
    }
  }
}

}  // namespace
