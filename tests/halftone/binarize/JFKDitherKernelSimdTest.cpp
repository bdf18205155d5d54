// The fast 8-bit 2-bit dither line against the scalar template: the same
// output bytes and counters for any area, matrix, offsets and tones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "DitherFixture.h"
#include "HybridEDModel.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKDitherKernel.h"
#include "halftone/binarize/JFKDitherKernelSimd.h"

namespace {

using dithertest::Matrix;

struct Line {
  std::vector<uint8_t> out;
  uint32_t counters[4];
};

// Runs one line kernel on a copy of the given output line and counters.
Line RunLine(JFKDitherLine8Out2Fn* fn, const Line& before, const std::vector<uint8_t>& ink,
         const std::vector<uint32_t>& values, const Matrix& m, uint32_t xo, uint32_t yo, int32_t x, int32_t w,
         uint32_t line) {
  Line r = before;
  const JFKDitherTones tones{values.data(), 255};
  fn(r.out.data(), r.counters, ink.data(), tones, m.View(), xo, yo, x, w, line);
  return r;
}

void ExpectSame(const Line& fast, const Line& scalar, const char* what) {
  EXPECT_EQ(fast.out, scalar.out) << what;
  for (int c = 1; c < 4; ++c) EXPECT_EQ(fast.counters[c], scalar.counters[c]) << what << " code " << c;
}

TEST(DitherKernelSimd, ScalarLevelGivesTheTemplate) {
  EXPECT_EQ(JFKDitherLine8Out2For(SimdLevel::Scalar, true), (&JFKDitherLine<uint8_t, 2, true>));
  EXPECT_EQ(JFKDitherLine8Out2For(SimdLevel::Scalar, false), (&JFKDitherLine<uint8_t, 2, false>));
}

// Random areas (empty, sub-byte starts and ends, shorter and longer than one
// 32-pixel step), matrices with wide strides and shifts beyond W and H,
// offsets, tones with all-zero groups and runs, any 32-bit SML values.
TEST(DitherKernelSimd, MatchesTheScalarLineOverRandomAreas) {
  std::mt19937 rng(2323);
  auto uni = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  for (bool skip : {true, false}) {
    JFKDitherLine8Out2Fn* fast = JFKDitherLine8Out2For(Simd_ProcessorLevel(), skip);
    JFKDitherLine8Out2Fn* scalar = JFKDitherLine8Out2For(SimdLevel::Scalar, skip);
    for (int trial = 0; trial < 600; ++trial) {
      const uint32_t W = uni(4, 70), H = uni(1, 40);
      std::vector<uint16_t> raw(size_t{W} * H);
      for (auto& t : raw) t = static_cast<uint16_t>(uni(0, 4095));
      const Matrix m(W, H, uni(0, 2 * W), uni(0, 2 * H), raw, W + 3 + uni(0, 5));
      const int32_t x = static_cast<int32_t>(uni(0, 300));
      const int32_t w = trial % 10 == 0 ? 0 : static_cast<int32_t>(uni(1, 1200));
      std::vector<uint32_t> values(256 * 3);
      const bool anyValue = uni(0, 3) == 0;
      for (auto& v : values) v = anyValue ? static_cast<uint32_t>(rng()) : uni(0, 4080);
      std::vector<uint8_t> ink(static_cast<size_t>(x) + static_cast<size_t>(w) + 64);
      for (size_t p = 0; p < ink.size();) {
        const uint32_t kind = uni(0, 3);  // zero run, one-tone run, random tones
        const size_t run = uni(1, 80);
        const uint8_t tone = static_cast<uint8_t>(uni(0, 255));
        for (size_t i = 0; i < run && p < ink.size(); ++i, ++p) {
          ink[p] = kind == 0 ? 0 : kind == 1 ? tone : static_cast<uint8_t>(uni(0, 255));
        }
      }
      Line before;
      before.out.resize(ink.size() / 4 + 1);
      for (auto& b : before.out) b = static_cast<uint8_t>(uni(0, 255));
      for (auto& c : before.counters) c = static_cast<uint32_t>(rng());
      const uint32_t xo = uni(0, 200), yo = uni(0, 200), line = uni(0, 1000);
      ExpectSame(RunLine(fast, before, ink, values, m, xo, yo, x, w, line),
                 RunLine(scalar, before, ink, values, m, xo, yo, x, w, line), skip ? "skip zero" : "GRYX");
      if (HasFailure()) {
        ADD_FAILURE() << "W " << W << " H " << H << " x " << x << " w " << w << " trial " << trial;
        return;
      }
    }
  }
}

// The named kernels, as the binariser calls them, on a full line: a ramp
// with a sub-byte start and end, and a white line.
TEST(DitherKernelSimd, NamedKernelsMatchTheScalarLineOnRampAndWhite) {
  constexpr int32_t kPixels = 25920;
  std::vector<uint16_t> raw(64 * 64);
  std::mt19937 rng(5);
  for (auto& t : raw) t = static_cast<uint16_t>(rng() % 4096);
  const Matrix m(64, 64, 23, 17, raw);
  std::vector<uint32_t> values;
  for (uint32_t t = 0; t < 256; ++t) values.insert(values.end(), {16 * t, 10 * t, 4 * t});
  JFKSmlTable table{};
  table.toneNum = 256;
  table.dotNum = 3;
  table.rate = values.data();
  JFKSmlTable* pair[2] = {&table, &table};
  const JFKDthSingleInfo info = hybridtest::InfoOf(m);
  const JFKDthOffSingleInfo off{3, 5};
  for (bool white : {false, true}) {
    std::vector<uint8_t> ink(kPixels + 8, 0);
    if (!white) {
      for (int32_t i = 0; i < kPixels; ++i) ink[i] = static_cast<uint8_t>(1 + i * 254 / kPixels);
    }
    struct Case {
      JFKDitherKernel8 kernel;
      bool skip;
    };
    for (const Case& c : {Case{JFKBinarizeDitherIn8BitOut2Bit, true}, Case{JFKBinarizeGRYXDitherIn8BitOut2Bit, false}}) {
      Line before;
      before.out.assign(kPixels / 4 + 2, 0xA5);
      for (auto& n : before.counters) n = 0;
      Line named = before;
      c.kernel(named.out.data(), named.counters, ink.data(), nullptr, pair, &info, &off, 3, kPixels - 5, 7);
      ExpectSame(named, RunLine(&JFKDitherLine<uint8_t, 2, true>, before, ink, values, m, 3, 5, 3, kPixels - 5, 7),
                 white ? "white" : "ramp");
      if (!c.skip) {
        ExpectSame(named, RunLine(&JFKDitherLine<uint8_t, 2, false>, before, ink, values, m, 3, 5, 3, kPixels - 5, 7),
                   white ? "white" : "ramp");
      }
    }
  }
}

}  // namespace
