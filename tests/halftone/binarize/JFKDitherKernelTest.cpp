// Dither kernels: hand-worked groups and edges, and every variant against the
// per-pixel model over random areas, matrices and offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "DitherFixture.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "support/JfkMemory.h"

using dithertest::Area;
using dithertest::Matrix;

namespace {

using RunFn = void (*)(std::vector<uint8_t>& out, uint32_t* counters, const std::vector<uint32_t>& samples,
                       const std::vector<uint32_t>& values, uint32_t lastTone, const Matrix& m, const Area& a);

// Through the wrapper of the sample width, with a binariser holding the
// named kernel.
template <class Sample, int Bits, auto NamedKernel>
void Run(std::vector<uint8_t>& out, uint32_t* counters, const std::vector<uint32_t>& samples,
         const std::vector<uint32_t>& values, uint32_t lastTone, const Matrix& m, const Area& a) {
  // Converts the 32-bit test samples to the kernel's width. The 8-bit callers keep their samples
  // at or below 255, so no sample is cut.
  const std::vector<Sample> ink(samples.begin(), samples.end());
  JFKSmlTable table{};
  // Tones 0 to lastTone. Each tone has one value for 1 bit, or three for 2 bits in the order
  // small, medium, large as Values2 lays them out.
  table.toneNum = lastTone + 1;
  table.dotNum = Bits == 1 ? 1 : 3;
  table.rate = const_cast<uint32_t*>(values.data());
  // The second table is empty but not null, because the wrapper refuses a pair with a null second
  // entry.
  JFKSmlTable other{};
  JFKSmlTable* pair[2] = {&table, &other};
  // Copies the Matrix geometry and points at its stored thresholds with its own stride.
  JFKDthSingleInfo info{};
  info.width = m.width;
  info.height = m.height;
  info.shiftH = m.shiftX;
  info.shiftV = m.shiftY;
  info.thresh16 = const_cast<uint16_t*>(m.stored.data());
  info.stride = m.stride;
  const JFKDthOffSingleInfo off{a.xo, a.yo};
  // Only the kernel of the width the wrapper dispatches on is set. The ASSERT below returns from
  // Run only.
  JFKBnrzDither dither{};
  uint32_t r;
  if constexpr (sizeof(Sample) == 1) {
    dither.elementSize = 1;
    dither.kernel8 = NamedKernel;
    r = JFKBinarizeDither(&dither, out.data(), counters, ink.data(), nullptr, a.x, a.w, &info, &off, pair, a.line);
  } else {
    dither.elementSize = 2;
    dither.kernel16 = NamedKernel;
    r = JFKBinarizeDither16bit(&dither, out.data(), counters, ink.data(), nullptr, a.x, a.w, &info, &off, pair,
                               a.line);
  }
  ASSERT_EQ(r, 0u);
}

// bits is the output bits per pixel, skip is whether all-zero four-pixel groups are left
// untouched, and wide marks 16-bit samples.
struct Variant {
  const char* name;
  int bits;
  bool skip;
  bool wide;
  RunFn run;
};

constexpr Variant kVariants[] = {
    {"In8Out1", 1, true, false, Run<uint8_t, 1, JFKBinarizeDitherIn8BitOut1Bit>},
    {"In8Out2", 2, true, false, Run<uint8_t, 2, JFKBinarizeDitherIn8BitOut2Bit>},
    {"GRYXIn8Out1", 1, false, false, Run<uint8_t, 1, JFKBinarizeGRYXDitherIn8BitOut1Bit>},
    {"GRYXIn8Out2", 2, false, false, Run<uint8_t, 2, JFKBinarizeGRYXDitherIn8BitOut2Bit>},
    {"In16Out1", 1, true, true, Run<uint16_t, 1, JFKBinarizeDitherIn16BitOut1Bit>},
    {"In16Out2", 2, true, true, Run<uint16_t, 2, JFKBinarizeDitherIn16BitOut2Bit>},
};
// An unknown name throws, so a mistyped name fails the test instead of picking a variant.
const Variant& V(const char* name) {
  for (const Variant& v : kVariants) {
    if (std::string(v.name) == name) return v;
  }
  throw std::invalid_argument(name);
}

// One row of raw thresholds.
Matrix Row(std::vector<uint16_t> raw) {
  // One row of thresholds with both shifts 0.
  const auto w = static_cast<uint32_t>(raw.size());
  return Matrix(w, 1, 0, 0, std::move(raw));
}

struct Result {
  std::vector<uint8_t> out;
  uint32_t counters[4] = {0, 0, 0, 0};
};

// Output starts as outBytes copies of fill, and counters start at 0. lastTone comes from the value
// count: 256 values at 1 bit or 768 at 2 bits both give 255.
Result Call(const Variant& v, const Matrix& m, const Area& a, const std::vector<uint32_t>& samples,
            const std::vector<uint32_t>& values, size_t outBytes, uint8_t fill = 0) {
  Result r;
  r.out.assign(outBytes, fill);
  v.run(r.out, r.counters, samples, values, static_cast<uint32_t>(values.size() / (v.bits == 1 ? 1 : 3) - 1), m, a);
  return r;
}

// 256 tones of 2-bit values, all 0 except the tone given.
std::vector<uint32_t> Values2(uint32_t tone, uint32_t sml, uint32_t ml, uint32_t l) {
  // Tone t uses entries 3t to 3t+2.
  std::vector<uint32_t> v(256 * 3, 0);
  v[tone * 3] = sml;
  v[tone * 3 + 1] = ml;
  v[tone * 3 + 2] = l;
  return v;
}

// Tone 7 against each threshold gives a dot only when the value exceeds it. Against 999, large
// 1000 wins (11). Against 1000, medium 2000 wins (10). Against 2000 and 2999, small 3000 wins
// (01). Against 3000 there is no dot. Each counter index equals its output code.
TEST(DitherKernel, WorkedGroupGivesLargeMediumSmallSmallThenNone) {
  const Matrix m = Row({999, 1000, 2000, 2999, 3000, 3000, 3000, 3000});
  const Result r = Call(V("In8Out2"), m, {0, 8, 0, 0, 0}, std::vector<uint32_t>(8, 7), Values2(7, 3000, 2000, 1000), 2);
  EXPECT_EQ(r.out, (std::vector<uint8_t>{0xE5, 0x00}));  // 11 10 01 01, then 00 x 4
  EXPECT_EQ(r.counters[1], 2u);
  EXPECT_EQ(r.counters[2], 1u);
  EXPECT_EQ(r.counters[3], 1u);
}

// Bits are packed from the top bit, pixel 0 first. Pixels 4 to 7 are tone 0 with value 0, so they
// give no dot.
TEST(DitherKernel, EqualValueGivesNoDotOneMoreGivesOne) {
  std::vector<uint32_t> values(256, 0);
  values[1] = 1000;
  values[2] = 1001;
  const Matrix m = Row({1000, 1000, 999, 4095, 0, 0, 0, 0});
  const Result r = Call(V("In8Out1"), m, {0, 8, 0, 0, 0}, {1, 2, 1, 1, 0, 0, 0, 0}, values, 1);
  EXPECT_EQ(r.out[0], 0x60);  // pixel 0 equal: none; 1 one more: dot; 2 above 999: dot; 3 none
  EXPECT_EQ(r.counters[1], 2u);
}

TEST(DitherKernel, SixWideMatrixContinuesInTheShiftedRow) {
  // Stride 10, shift Y 1: pixels 4..7 read columns 4, 5 of row 0 and 0, 1 of
  // row 1; pixels 8..11 columns 2..5 of row 1; 12..15 are back in row 0.
  const Matrix m(6, 2, 0, 1, {0, 4095, 0, 4095, 0, 4095, 4095, 4095, 0, 0, 4095, 0});
  ASSERT_EQ(m.stride, 10u);
  // Every tone has value 2000, so a raw threshold of 0 gives a dot and 4095 gives none. Rows
  // 0101... and 1101... give 0xA8 and 0xDA.
  std::vector<uint32_t> values(256, 2000);
  const Result r = Call(V("In8Out1"), m, {0, 16, 0, 0, 0}, std::vector<uint32_t>(16, 1), values, 2);
  EXPECT_EQ(r.out, (std::vector<uint8_t>{0xA8, 0xDA}));
}

TEST(DitherKernel, ShiftYWrapsFromTheLastRow) {
  // Only row 2 of three dots; line 2 = H - 1.
  std::vector<uint16_t> raw(24, 4095);
  std::fill(raw.begin() + 16, raw.end(), 0);
  std::vector<uint32_t> values(256, 2000);
  const std::vector<uint32_t> ones(24, 1);
  EXPECT_EQ(Call(V("In8Out1"), Matrix(8, 3, 0, 0, raw), {0, 24, 0, 0, 2}, ones, values, 3).out,
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Call(V("In8Out1"), Matrix(8, 3, 0, 1, raw), {0, 24, 0, 0, 2}, ones, values, 3).out,
            (std::vector<uint8_t>{0xFF, 0x00, 0x00}));
}

TEST(DitherKernel, PartialBytesKeepOldBitsAndClearTheTail) {
  // x = 5, w = 6, 2 bits: every binarised pixel is large.
  const Matrix m = Row(std::vector<uint16_t>(8, 0));
  // Pixels 5 to 10 at 2 bits each. Byte 1 keeps pixel 4's old 01 and sets pixels 5 to 7 to 11,
  // giving 0x7F. Byte 2 sets pixels 8 to 10 and clears pixel 11, giving 0xFC. Bytes 0 and 3 keep
  // 0x55.
  const Result r = Call(V("In8Out2"), m, {5, 6, 0, 0, 0}, std::vector<uint32_t>(16, 9), Values2(9, 3000, 2000, 1000),
                        4, 0x55);
  EXPECT_EQ(r.out, (std::vector<uint8_t>{0x55, 0x7F, 0xFC, 0x55}));
  EXPECT_EQ(r.counters[1], 0u);
  EXPECT_EQ(r.counters[2], 0u);
  EXPECT_EQ(r.counters[3], 6u);
}

TEST(DitherKernel, EmptyAreaTouchesNothing) {
  const Matrix m = Row(std::vector<uint16_t>(8, 0));
  for (const Variant& v : kVariants) {
    // A zero width at x 6 must leave the output bytes and all counters alone for every variant.
    Result r = Call(v, m, {6, 0, 0, 0, 0}, std::vector<uint32_t>(16, 9), std::vector<uint32_t>(768, 4080), 2, 0x5A);
    EXPECT_EQ(r.out, (std::vector<uint8_t>{0x5A, 0x5A})) << v.name;
    EXPECT_EQ(r.counters[1] + r.counters[2] + r.counters[3], 0u) << v.name;
  }
  uint8_t out[2] = {0x5A, 0x5A};
  uint32_t counters[4] = {7, 7, 7, 7};
  // With these arguments the two fraction helpers leave both bytes and counter 1 unchanged.
  JFKBinarizeFraction2Bit(out, counters, 0, 6, 0);
  JFKBinarizeFraction1Bit(out, counters, 0, 6, 0);
  EXPECT_EQ(out[0], 0x5A);
  EXPECT_EQ(out[1], 0x5A);
  EXPECT_EQ(counters[1], 7u);
}

TEST(DitherKernel, ZeroGroupsSkippedExceptByTheGRYXKernels) {
  // Tone 0 has values above raw threshold 0: only the GRYX kernels dot it.
  const Matrix m = Row(std::vector<uint16_t>(8, 0));
  const std::vector<uint32_t> zero(8, 0);
  const std::vector<uint32_t> v2 = Values2(0, 3000, 2000, 1000);
  const Result skip = Call(V("In8Out2"), m, {0, 8, 0, 0, 0}, zero, v2, 2);
  EXPECT_EQ(skip.out, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(skip.counters[1] + skip.counters[2] + skip.counters[3], 0u);
  // The GRYX kernel binarises the zero group anyway, so all eight pixels are large.
  const Result gryx = Call(V("GRYXIn8Out2"), m, {0, 8, 0, 0, 0}, zero, v2, 2);
  EXPECT_EQ(gryx.out, (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(gryx.counters[3], 8u);
  // One non-zero sample makes the group binarised in full: its tone-0
  // pixels are large, the tone-1 pixel (values 0) has no dot.
  const Result mixed = Call(V("In16Out2"), m, {0, 8, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0}, v2, 2);
  EXPECT_EQ(mixed.out, (std::vector<uint8_t>{0x00, 0xF3}));
  EXPECT_EQ(mixed.counters[3], 3u);
}

TEST(DitherKernel, WideSamplesClampToTheLastTone) {
  std::vector<uint32_t> values(256, 0);
  values[255] = 4080;
  const Matrix m = Row(std::vector<uint16_t>(8, 100));
  // Samples 256, 1000, 65535 and 255 all clamp to tone 255 (4080 > 100) and give dots. Tone 254
  // and tone 0 have value 0, so they do not, giving 0xF0.
  const Result r = Call(V("In16Out1"), m, {0, 8, 0, 0, 0}, {256, 1000, 65535, 255, 254, 0, 0, 0}, values, 1);
  EXPECT_EQ(r.out[0], 0xF0);
}

// The 2-bit kernels count per output byte in 21-bit fields that are
// emptied every 2^20 pixels: a line of more than 2^21 pixels of one code
// still counts every pixel.
TEST(DitherKernel, CountsOfVeryLongLinesAreExact) {
  // 2^21 + 12 is a multiple of four, so the output is exactly kPixels/4 bytes. Large value 1
  // exceeds threshold 0 at every pixel.
  constexpr int32_t kPixels = (1 << 21) + 12;
  const std::vector<uint32_t> samples(kPixels, 1);
  for (const char* name : {"In8Out2", "GRYXIn8Out2"}) {
    const Result r = Call(V(name), Row({0, 0, 0, 0}), Area{0, kPixels}, samples, Values2(1, 3, 2, 1), kPixels / 4);
    EXPECT_EQ(r.counters[3], static_cast<uint32_t>(kPixels)) << name;
    EXPECT_EQ(r.counters[1] + r.counters[2], 0u) << name;
    EXPECT_EQ(r.out.front(), 0xFF) << name;
    EXPECT_EQ(r.out.back(), 0xFF) << name;
  }
}

// Each trial draws a random matrix, area, values and samples. It then compares the output bytes
// and the counters with dithertest::Model, starting from random output bytes so that kept bits are
// checked too.
TEST(DitherKernel, EveryVariantMatchesThePerPixelModel) {
  std::mt19937 rng(2311);
  auto uni = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  for (const Variant& v : kVariants) {
    for (int trial = 0; trial < 400; ++trial) {
      const uint32_t W = uni(4, 13), H = uni(1, 9);
      std::vector<uint16_t> raw(W * H);
      for (auto& t : raw) t = static_cast<uint16_t>(uni(0, 4095));
      const uint32_t extra = uni(0, 1) != 0 ? 0 : W + 3 + uni(0, 4);  // built stride or a wider one
      const Matrix m(W, H, uni(0, W), uni(0, H), raw, extra);
      Area a;
      a.x = static_cast<int32_t>(uni(0, 40));
      a.w = static_cast<int32_t>(uni(0, 70));
      a.xo = uni(0, 50);
      a.yo = uni(0, 50);
      a.line = uni(0, 200);
      const uint32_t tonesN = 256;
      std::vector<uint32_t> values(tonesN * (v.bits == 1 ? 1 : 3));
      for (uint32_t t = 0; t < tonesN; ++t) {
        if (v.bits == 1) {
          values[t] = uni(0, 4080);
        } else {
          uint32_t s[3] = {uni(0, 4080), uni(0, 4080), uni(0, 4080)};
          // Sorted in descending order so small ≥ medium ≥ large, the same order as the worked
          // cases.
          std::sort(s, s + 3, std::greater<>());
          std::copy(s, s + 3, values.begin() + t * 3);
        }
      }
      const size_t pixels = 128;
      std::vector<uint32_t> samples(pixels);
      // 16-bit samples go past 255 to exercise clamping.
      const uint32_t maxSample = v.wide ? 400 : 255;
      for (size_t g = 0; g < pixels; g += 4) {
        const bool zero = uni(0, 3) == 0;
        // A quarter of the groups are all zero to exercise skipping. Other groups still get some
        // zero samples.
        for (size_t i = 0; i < 4; ++i) samples[g + i] = zero ? 0 : (uni(0, 4) == 0 ? 0 : uni(0, maxSample));
      }
      std::vector<uint32_t> tones(samples);
      // The model gets samples already clamped to the last tone, matching what the wide kernels
      // do.
      for (auto& t : tones) t = std::min(t, tonesN - 1);
      std::vector<uint8_t> before(pixels / 4);
      for (auto& b : before) b = static_cast<uint8_t>(uni(0, 255));
      std::vector<uint8_t> expect = before;
      uint32_t counts[4];
      dithertest::Model(v.bits, v.skip, m, a, tones, values, expect, counts);
      std::vector<uint8_t> got = before;
      uint32_t counters[4] = {0, 0, 0, 0};
      v.run(got, counters, samples, values, tonesN - 1, m, a);
      ASSERT_EQ(got, expect) << v.name << " trial " << trial << " x " << a.x << " w " << a.w;
      // A 1-bit variant has only code 1, so only counter 1 is compared.
      for (int c = 1; c < (v.bits == 1 ? 2 : 4); ++c) {
        ASSERT_EQ(counters[c], counts[c]) << v.name << " trial " << trial << " code " << c;
      }
    }
  }
}

// Kernel choice: mode 4 and 6 take the GRYX table, whose 16-bit column is
// the plain one; OUT_BIT 34 takes the 2-bit kernels.
TEST(DitherBinariser, CreationPicksTheKernelOfTheModeAndDepth) {
  struct Case {
    int32_t mode;
    uint32_t size;
    int32_t outBit;
    JFKDitherKernel8 k8;
    JFKDitherKernel16 k16;
  };
  // Each 8-bit binariser leaves kernel16 null and each 16-bit one leaves kernel8 null. OUT_BIT 1
  // gives 1 bit, while 2 and 34 give 2 bits. Mode and element size are stored as passed.
  const Case cases[] = {
      {1, 1, 1, JFKBinarizeDitherIn8BitOut1Bit, nullptr},
      {1, 1, 34, JFKBinarizeDitherIn8BitOut2Bit, nullptr},
      {4, 1, 2, JFKBinarizeGRYXDitherIn8BitOut2Bit, nullptr},
      {6, 1, 1, JFKBinarizeGRYXDitherIn8BitOut1Bit, nullptr},
      {6, 2, 34, nullptr, JFKBinarizeDitherIn16BitOut2Bit},
      {5, 2, 1, nullptr, JFKBinarizeDitherIn16BitOut1Bit},
  };
  qztest::JfkMemory mem;
  for (const Case& c : cases) {
    const JFKBnrzDither* d = JFKCreateBinarizeDither(c.mode, c.size, c.outBit, mem.get());
    ASSERT_NE(d, nullptr) << c.mode << " " << c.outBit;
    EXPECT_EQ(d->kernel8, c.k8);
    EXPECT_EQ(d->kernel16, c.k16);
    EXPECT_EQ(d->cnvMode, static_cast<uint32_t>(c.mode));
    EXPECT_EQ(d->elementSize, c.size);
  }
  // OUT_BIT 3, element sizes 0 and 3, and a null memory object are each refused.
  EXPECT_EQ(JFKCreateBinarizeDither(1, 1, 3, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateBinarizeDither(1, 0, 1, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateBinarizeDither(1, 3, 1, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateBinarizeDither(1, 1, 1, nullptr), nullptr);
}

// Shows the order of the wrapper's checks. A null binariser fails with 1. A null ink or output
// returns 0 even with null info, so those checks run before the info check. Null counters, info,
// offsets, pair or second table each fail with 1.
TEST(DitherBinariser, WrapperChecksInOrder) {
  qztest::JfkMemory mem;
  const JFKBnrzDither* d8 = JFKCreateBinarizeDither(1, 1, 2, mem.get());
  const JFKBnrzDither* d16 = JFKCreateBinarizeDither(1, 2, 2, mem.get());
  ASSERT_NE(d8, nullptr);
  ASSERT_NE(d16, nullptr);
  const Matrix m = Row(std::vector<uint16_t>(8, 0));
  JFKDthSingleInfo info{};
  info.width = 8;
  info.height = 1;
  info.thresh16 = const_cast<uint16_t*>(m.stored.data());
  info.stride = m.stride;
  const JFKDthOffSingleInfo off{0, 0};
  std::vector<uint32_t> values(768, 4080);
  JFKSmlTable table{};
  table.toneNum = 256;
  table.dotNum = 3;
  table.rate = values.data();
  JFKSmlTable* pair[2] = {&table, &table};
  JFKSmlTable* half[2] = {&table, nullptr};
  uint8_t ink[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  uint8_t out[2] = {0, 0};
  uint32_t cnt[4] = {0, 0, 0, 0};
  EXPECT_EQ(JFKBinarizeDither(nullptr, out, cnt, ink, nullptr, 0, 8, &info, &off, pair, 0), 1u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, nullptr, nullptr, 0, 8, nullptr, &off, pair, 0), 0u);
  EXPECT_EQ(JFKBinarizeDither(d8, nullptr, cnt, ink, nullptr, 0, 8, &info, &off, pair, 0), 0u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, nullptr, ink, nullptr, 0, 8, &info, &off, pair, 0), 1u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, ink, nullptr, 0, 8, nullptr, &off, pair, 0), 1u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, ink, nullptr, 0, 8, &info, nullptr, pair, 0), 1u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, ink, nullptr, 0, 8, &info, &off, nullptr, 0), 1u);
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, ink, nullptr, 0, 8, &info, &off, half, 0), 1u);
  // A 16-bit binariser has no 8-bit kernel.
  EXPECT_EQ(JFKBinarizeDither(d16, out, cnt, ink, nullptr, 0, 8, &info, &off, pair, 0), 1u);
  // Output and counters are still zero after every refused or early-returning call above, so none
  // of them wrote anything.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(cnt[3], 0u);
  // All thresholds are 0 and tone 1 has large value 4080, so all eight pixels become large: out[0]
  // is 0xFF and counter 3 is 8.
  EXPECT_EQ(JFKBinarizeDither(d8, out, cnt, ink, nullptr, 0, 8, &info, &off, pair, 0), 0u);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(cnt[3], 8u);
}

TEST(DitherBinariser, BindingChecksWhatTheKernelsIndex) {
  uint16_t thresholds[64] = {};
  struct MatrixCase {
    uint32_t w, h, stride;
    bool fits;
  };
  // Widths of 4 and 6 fit with stride 7 and 10, while width 3 and height 0 are refused. For width
  // 8, strides 10 and 8 are refused; the smallest stride accepted here is width plus 3.
  for (const MatrixCase& c : {MatrixCase{4, 1, 7, true}, MatrixCase{6, 2, 10, true}, MatrixCase{3, 1, 6, false},
                              MatrixCase{8, 0, 12, false}, MatrixCase{8, 2, 10, false}, MatrixCase{8, 2, 8, false}}) {
    JFKDthSingleInfo info{};
    info.width = c.w;
    info.height = c.h;
    info.stride = c.stride;
    info.thresh16 = thresholds;
    EXPECT_EQ(JFKBnrzDitherMatrixFits(&info), c.fits) << c.w << " " << c.h << " " << c.stride;
  }
  // A matrix with no threshold pointer is refused, as is a null info.
  JFKDthSingleInfo empty{};
  empty.width = 4;
  empty.height = 1;
  empty.stride = 8;
  EXPECT_FALSE(JFKBnrzDitherMatrixFits(&empty));
  EXPECT_FALSE(JFKBnrzDitherMatrixFits(nullptr));

  uint32_t values[1] = {};
  struct SmlCase {
    uint32_t tones, dots, bits;
    bool fits;
  };
  // Tables must have 256 tones, and 255 is refused. At 1 bit only one dot value fits. At 2 bits
  // three or six fit, while two and seven are refused. A bit depth of 3 is refused.
  for (const SmlCase& c : {SmlCase{256, 1, 1, true}, SmlCase{256, 3, 1, false}, SmlCase{256, 3, 2, true},
                           SmlCase{256, 6, 2, true}, SmlCase{256, 2, 2, false}, SmlCase{256, 7, 2, false},
                           SmlCase{255, 1, 1, false}, SmlCase{256, 3, 3, false}}) {
    JFKSmlTable t{};
    t.toneNum = c.tones;
    t.dotNum = c.dots;
    t.rate = values;
    EXPECT_EQ(JFKBnrzDitherSmlFits(&t, c.bits), c.fits) << c.tones << " " << c.dots << " " << c.bits;
  }
  // A table without a rate pointer is refused, as is a null table.
  JFKSmlTable noValues{};
  noValues.toneNum = 256;
  noValues.dotNum = 1;
  EXPECT_FALSE(JFKBnrzDitherSmlFits(&noValues, 1));
  EXPECT_FALSE(JFKBnrzDitherSmlFits(nullptr, 1));
}

}  // namespace
