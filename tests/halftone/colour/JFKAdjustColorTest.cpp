// Colour adjustment and duty factor on small resource LUTs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "halftone/colour/JFKAdjustColor.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "support/JfkMemory.h"
#include "support/LutRecords.h"

namespace {

using qztest::JfkMemory;

using qztest::Grid17;

// Builds a LUT with the given grid positions on each of dimension axes and n components per node.
// fill(e, k) gives component k of node e, with nodes counted in row-major order.
template <typename Fill>
JFKLutAdjustData MakeLut(JFKMemMgr* mem, const std::vector<int32_t>& pos, int32_t n, int32_t dimension,
                         Fill fill) {
  return qztest::MakeLutRecord(mem, pos, n, dimension, fill);
}

// Spreads values over 0..250 so that neighbouring nodes and components differ. The same node and
// component always give the same byte.
uint8_t Pseudo(uint64_t e, int k) { return static_cast<uint8_t>((e * 37 + k * 101 + 11) % 251); }

struct Adjust {
  // Seven setting words. The tests use word 0 as the gamma target (-1 keeps the LUT's own), word 2
  // as contrast and word 3 as saturation. -1 followed by six zeros leaves the LUT unchanged.
  int32_t w[7] = {-1, 0, 0, 0, 0, 0, 0};
};

class JFKAdjustColorTest : public ::testing::Test {
 protected:
  void SetUp() override { JFKSetErrorInfo(0); }
  void TearDown() override { JFKSetErrorInfo(0); }
  JfkMemory mem_;
};

TEST_F(JFKAdjustColorTest, IdentitySettingsLeaveTheLutUnchanged) {
  JFKLutAdjustData lut = MakeLut(mem_.get(), Grid17(), 5, 3, Pseudo);
  const std::vector<uint8_t> before(lut.entries, lut.entries + 17 * 17 * 17 * 5);
  Adjust a;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  EXPECT_EQ(std::vector<uint8_t>(lut.entries, lut.entries + before.size()), before);
  // The LUT's own gamma as target is the same as keeping it.
  a.w[0] = 100;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  EXPECT_EQ(std::vector<uint8_t>(lut.entries, lut.entries + before.size()), before);
}

TEST_F(JFKAdjustColorTest, SaturationLeavesGrayNodesAndMovesOthers) {
  JFKLutAdjustData lut = MakeLut(mem_.get(), Grid17(), 3, 3, Pseudo);
  const std::vector<uint8_t> before(lut.entries, lut.entries + 17 * 17 * 17 * 3);
  Adjust a;
  a.w[3] = 50;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  int changed = 0;
  for (int i = 0; i < 17; ++i) {
    for (int j = 0; j < 17; ++j) {
      for (int k = 0; k < 17; ++k) {
        const int e = ((i * 17 + j) * 17 + k) * 3;
        const bool same = std::memcmp(lut.entries + e, before.data() + e, 3) == 0;
        if (i == j && j == k) {
          EXPECT_TRUE(same) << i;
        } else if (!same) {
          ++changed;
        }
      }
    }
  }
  // The grid has 17^3 - 17 = 4896 non-gray nodes, and more than 1000 of them must move.
  EXPECT_GT(changed, 1000);
}

// Node (1, 2, 1) of a 3-node grid 0, 128, 255 holds positions (128, 255,
// 128). With saturation 50 the smallest is x (ties: y >= x, z >= x), so y
// moves to 128 + 150 x 127 / 100 = 318 -> 255: the node keeps its place.
// Node (2, 1, 1) = (255, 128, 128): smallest y (y < x, z >= y), x -> 255.
// Node (2, 2, 1) = (255, 255, 128): z alone is smallest, k = 50 x 80 / 100 +
// 100 = 140: x, y -> 128 + 140 x 127 / 100 = 305 -> 255. All corners stay;
// node (1, 1, 0) = (128, 128, 0): k = 140 -> 0 + 140 x 128 / 100 = 179, on
// a cell of width 127: 51 / 127 of the way from node 1 to node 2 on axes 0, 1.
TEST_F(JFKAdjustColorTest, SaturationByHandOnAThreeNodeGrid) {
  // Node e of the 3 x 3 x 3 grid is (e / 9, e / 3 % 3, e % 3). Component k holds 100 times
  // coordinate k, so node (i, j, k) starts as (100 i, 100 j, 100 k).
  auto coord = [](uint64_t e, int k) {
    const int c[3] = {static_cast<int>(e / 9), static_cast<int>(e / 3 % 3), static_cast<int>(e % 3)};
    return static_cast<uint8_t>(c[k] * 100);
  };
  JFKLutAdjustData lut = MakeLut(mem_.get(), {0, 128, 255}, 3, 3, coord);
  Adjust a;
  a.w[3] = 50;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  auto at = [&](int i, int j, int k, int ink) { return lut.entries[((i * 3 + j) * 3 + k) * 3 + ink]; };
  EXPECT_EQ(at(1, 2, 1, 0), 100);
  EXPECT_EQ(at(1, 2, 1, 1), 200);
  EXPECT_EQ(at(1, 2, 1, 2), 100);
  // Node (2, 2, 1) keeps z = 100, because its clamped x and y land back on node 2.
  EXPECT_EQ(at(2, 2, 1, 2), 100);
  // (179, 179, 0): fx = 51, fy = 51, fz = 0 on the cell from (1, 1, 0):
  // w0 = 127 - 51 = 76 on node 1, w1 = 0, w2 = 51 on (2, 2, 0).
  EXPECT_EQ(at(1, 1, 0, 0), (76 * 100 + 51 * 200) / 127);
  // Both nodes of that cell have z = 0, so component 2 stays 0.
  EXPECT_EQ(at(1, 1, 0, 2), 0);
}

TEST_F(JFKAdjustColorTest, RangeChecksRecordTheirCodes) {
  JFKLutAdjustData lut = MakeLut(mem_.get(), Grid17(), 1, 3, Pseudo);
  struct Case { int word; int32_t value; int32_t mono; uint32_t code; };
  // Words 1 and 6 accept -50..50 and fail at 51 and -51 with 9031. Word 0 fails at 49, 301 and 0
  // with 9032. Words 3 and 5 must stay 0 on mono, failing with 9033.
  for (const Case& c : {Case{1, 51, 0, 9031}, Case{6, -51, 0, 9031}, Case{0, 49, 0, 9032},
                        Case{0, 301, 0, 9032}, Case{0, 0, 0, 9032}, Case{3, 1, 1, 9033},
                        Case{5, -1, 1, 9033}}) {
    JFKSetErrorInfo(0);
    Adjust a;
    a.w[c.word] = c.value;
    EXPECT_EQ(JFKAdjustColor(&lut, nullptr, a.w, c.mono, mem_.get()), 1u) << c.word;
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.code) << c.word << " " << c.value;
  }
  JFKSetErrorInfo(0);
  Adjust ok;
  ok.w[1] = 50;
  ok.w[2] = -50;
  EXPECT_EQ(JFKAdjustColor(&lut, nullptr, ok.w, 1, mem_.get()), 0u);  // brightness is fine on mono
  EXPECT_EQ(JFKAdjustColor(nullptr, nullptr, ok.w, 0, mem_.get()), 1u);
  EXPECT_EQ(JFKAdjustColor(&lut, nullptr, nullptr, 0, mem_.get()), 1u);
  // A null LUT or null settings return 1 yet leave the error code at 0.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

TEST_F(JFKAdjustColorTest, FourComponentLutsAreNotAdjusted) {
  // Four axes of three nodes each: 81 nodes with two components apiece.
  JFKLutAdjustData lut = MakeLut(mem_.get(), {0, 100, 255}, 2, 4, Pseudo);
  const std::vector<uint8_t> before(lut.entries, lut.entries + 81 * 2);
  Adjust a;
  a.w[1] = 30;
  a.w[3] = -20;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  // Even with words 1 and 3 set, the call succeeds and leaves four-axis bytes alone.
  EXPECT_EQ(std::vector<uint8_t>(lut.entries, lut.entries + before.size()), before);
}

// Equal neighbouring positions make a cell of zero width; the search steps
// over it, so every node reads the node of the next real cell.
TEST_F(JFKAdjustColorTest, ZeroWidthCellIsSteppedOver) {
  JFKLutAdjustData lut = MakeLut(mem_.get(), {0, 0, 128, 255}, 2, 3, Pseudo);
  const std::vector<uint8_t> before(lut.entries, lut.entries + 64 * 2);
  Adjust a;
  ASSERT_EQ(JFKAdjustColor(&lut, nullptr, a.w, 0, mem_.get()), 0u);
  // Node 0 shares position 0 with node 1, so it reads node 1's values; every other node reads its
  // own.
  auto up = [](int i) { return i == 0 ? 1 : i; };
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) {
        const int e = ((i * 4 + j) * 4 + k) * 2;
        const int s = ((up(i) * 4 + up(j)) * 4 + up(k)) * 2;
        EXPECT_EQ(lut.entries[e], before[s]) << i << j << k;
        EXPECT_EQ(lut.entries[e + 1], before[s + 1]);
      }
    }
  }
}

TEST_F(JFKAdjustColorTest, GrayAxisFollowsCurveZero) {
  JFKLutAdjustData lut = MakeLut(mem_.get(), Grid17(), 1, 3, Pseudo);
  // A one-axis gray LUT of five nodes holding 0, 60, 120, 180 and 240.
  JFKLutAdjustData gray = MakeLut(mem_.get(), {0, 64, 128, 192, 255}, 1, 1,
                                  [](uint64_t e, int) { return static_cast<uint8_t>(e * 60); });
  Adjust a;
  ASSERT_EQ(JFKAdjustColor(&lut, &gray, a.w, 0, mem_.get()), 0u);
  for (int t = 0; t < 5; ++t) EXPECT_EQ(gray.entries[t], t * 60);  // identity
  // Contrast -50: curve(v) = (50 v + 6400) / 100 (64 -> 96), and smoothing
  // with truncation lowers it to 95: (60 x (128 - 95) + 120 x (95 - 64)) / 64 = 89.
  a.w[2] = -50;
  ASSERT_EQ(JFKAdjustColor(&lut, &gray, a.w, 0, mem_.get()), 0u);
  // The two ends keep 0 and 240 under the contrast change.
  EXPECT_EQ(gray.entries[0], 0);
  EXPECT_EQ(gray.entries[1], 89);
  EXPECT_EQ(gray.entries[4], 240);
}

TEST(JFKLogInteger, SumsThePrimeFactors) {
  // 12 = 2 x 2 x 3, so the entry for 2 is added twice.
  EXPECT_EQ(LogInteger(12), 2 * 3466 + 5493);
  EXPECT_EQ(LogInteger(1), 0);
  // 509 is prime, so its value is a single table entry.
  EXPECT_EQ(LogInteger(509), 31162);
  // The other terms are the entries for 2, 3 and 5, so LogTable[6] serves 17, the seventh prime.
  EXPECT_EQ(LogInteger(510), 3466 + 5493 + 8047 + LogTable[6]);  // 2 3 5 17
  // Over 2..511 the sum stays within 3 of 5000 ln n.
  for (int n = 2; n <= 511; ++n) {
    EXPECT_NEAR(LogInteger(n), 5000.0 * std::log(n), 3.0) << n;
  }
}

// The brightness and contrast curves for every pair in -50..50, against a
// 128-bit model of the same formulas: 64 bits must lose nothing.
__int128 Clamp(__int128 v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The same curves in 128-bit integers: brightness first, then contrast, each a line joined to
// cubic ends. For b = -50, k = 200, T = 192 and a = 118. At v = 192 the line gives 2 x 192 - 256 =
// 128, and the cubic gives 118 x 192^3 / 6553600 = 127 just below it.
void ModelCurve(int32_t b, int32_t c, int32_t* out) {
  __int128 t[256];
  for (int v = 0; v < 256; ++v) t[v] = v;
  if (b < 0) {
    const __int128 k = 10000 / (b + 100), T = (768 * k - 76800) / (2 * k), a = 65536 * k / (3 * T * T);
    for (int v = 0; v < 256; ++v)
      t[v] = Clamp(v >= T ? (t[v] * k + (100 - k) * 256) / 100 : a * t[v] * t[v] * t[v] / 6553600);
  } else if (b > 0) {
    // For b = 50, k = 200 and T = 64, so below 64 the curve is 2v.
    const __int128 k = 10000 / (100 - b), T = (300 - k) * 256 / (2 * k);
    const __int128 a = 65536 * k / ((3 * T - 768) * (T - 256));
    for (int v = 0; v < 256; ++v) {
      const __int128 u = t[v] - 256;
      t[v] = Clamp(v < T ? t[v] * k / 100 : a * u * u * u / 6553600 + 256);
    }
  }
  // For c = 50, k = 200, T1 = 96 and T2 = 160. The middle piece is 2v - 128, which keeps 128
  // fixed.
  if (c > 0) {
    const __int128 k = 10000 / (100 - c), T1 = (384 * k - 38400) / (2 * k);
    const __int128 a1 = 65536 * k / (3 * T1 * T1), T2 = (k + 300) * 128 / (2 * k);
    const __int128 a2 = 65536 * k / ((3 * T2 - 768) * (T2 - 256));
    for (int v = 0; v < 256; ++v) {
      const __int128 u = t[v] - 256;
      t[v] = Clamp(v < T1   ? a1 * t[v] * t[v] * t[v] / 6553600
                   : v < T2 ? (t[v] * k + (100 - k) * 128) / 100
                            : a2 * u * u * u / 6553600 + 256);
    }
  } else if (c < 0) {
    // Negative contrast pulls values linearly toward 128: c = -50 maps 0 to 64.
    for (int v = 0; v < 256; ++v) t[v] = Clamp((t[v] * (c + 100) - 128 * c) / 100);
  }
  for (int v = 0; v < 256; ++v) out[v] = static_cast<int32_t>(t[v]);
}

TEST(JFKAdjustCurves, EveryBrightnessAndContrastAgainstAWideModel) {
  for (int32_t b = -50; b <= 50; ++b) {
    for (int32_t c = -50; c <= 50; ++c) {
      int32_t t[256], m[256];
      for (int v = 0; v < 256; ++v) t[v] = v;
      if (b != 0) AdjustBrightness(t, b);
      if (c != 0) AdjustContrast(t, c);
      ModelCurve(b, c, m);
      // 101 x 101 pairs, each curve compared exactly at all 256 inputs. A zero setting skips its
      // step, just as the model does.
      for (int v = 0; v < 256; ++v) ASSERT_EQ(t[v], m[v]) << b << " " << c << " " << v;
    }
  }
}

TEST(JFKAdjustCurves, GammaChangeFollowsThePowerCurve) {
  for (const int32_t g0 : {100, 180, 220}) {
    for (const int32_t g : {50, 100, 150, 200, 300}) {
      int32_t c0[256], c1[256], c2[256];
      for (int v = 0; v < 256; ++v) c0[v] = c1[v] = c2[v] = v;
      int32_t* const curves[3] = {c0, c1, c2};
      const int32_t s[3] = {0, 5, -5};
      AdjustStrengthAndGamma(curves, s, g, g0);
      // The exponent is g / g0 cut to whole percent, then to 1/2048 steps. For g = 150 and g0 =
      // 220 that is 68 %, then 1392 / 2048, about 0.680.
      const double q = static_cast<double>(((g * 100 / g0) * 2048) / 100) / 2048;
      for (int v = 0; v < 256; ++v) {
        const double want = 255.0 * std::pow(v / 255.0, q);
        ASSERT_NEAR(c0[v], want, 1.5) << g << "/" << g0 << " " << v;
        if (g == g0) {
          ASSERT_EQ(c0[v], v);
        }
        // Curves 1 and 2 get curve 0 shifted by their strengths, +5 and -5, clamped to 0..255.
        ASSERT_EQ(c1[v], std::min(c0[v] + 5, 255));
        ASSERT_EQ(c2[v], std::max(c0[v] - 5, 0));
      }
    }
  }
}

// Duty factor blocks.
struct DutyBlock {
  // 48 bytes: 16 bytes of text, the factor's four bytes in host order, then 28 bytes of 0xFF.
  uint8_t b[48];
  explicit DutyBlock(uint32_t factor, const char* text = "DUTY_FACTOR_MODE") {
    std::memcpy(b, text, 16);
    std::memcpy(b + 16, &factor, 4);
    std::memset(b + 20, 0xFF, 28);
  }
};

TEST_F(JFKAdjustColorTest, DutyFactorStatesAndScaling) {
  struct Case { DutyBlock block; const char* mode; uint32_t state; };
  DutyBlock broken(2048);
  // A zero in the last padding byte makes the block unrecognised (state 1).
  broken.b[47] = 0;
  const Case cases[] = {{DutyBlock(2048), kJFKDutyFactorMode, 0},
                        {DutyBlock(128), kJFKDutyFactorMode, 0},
                        {DutyBlock(8192), kJFKDutyFactorMode, 0},
                        {DutyBlock(127), kJFKDutyFactorMode, 2},
                        {DutyBlock(100), kJFKDutyFactorMode, 2},
                        {DutyBlock(8193), kJFKDutyFactorMode, 2},
                        {DutyBlock(2048, "DUTY_FACTOR_MODX"), kJFKDutyFactorMode, 1},
                        {broken, kJFKDutyFactorMode, 1},
                        {DutyBlock(2048), nullptr, 1},
                        {DutyBlock(2048), "DUTY", 1}};
  // Both checkers agree: 0 for factors 128..8192, 2 for a recognised block whose factor is outside
  // that range, and 1 when the text, the padding or the mode string does not match.
  for (const Case& c : cases) {
    EXPECT_EQ(JFKCheckDutyFactorParam(c.block.b, c.mode), c.state);
    EXPECT_EQ(JFKCheckZRAS2LutSlcDutyFactorParam(c.block.b, c.mode), c.state);
  }
  EXPECT_EQ(JFKCheckDutyFactorParam(nullptr, kJFKDutyFactorMode), 1u);
  // Twelve words of 1024, the engine's default, are no block.
  uint32_t defaults[12];
  for (uint32_t& w : defaults) w = 1024;
  // Twelve 1024 words fill the same 48 bytes but lack the text, so they read as state 1.
  EXPECT_EQ(JFKCheckDutyFactorParam(reinterpret_cast<uint8_t*>(defaults), kJFKDutyFactorMode), 1u);

  auto fill = [](uint64_t e, int k) { return static_cast<uint8_t>((e * 3 + k) % 256); };
  JFKLutAdjustData lut = MakeLut(mem_.get(), {0, 255}, 40, 3, fill);
  JFKLutAdjustData gray = MakeLut(mem_.get(), {0, 255}, 40, 1, fill);
  // Factor 2048 doubles each byte of the 8 corner nodes' 40 components, capping at 255. The
  // three-axis LUT's axisScale stays 1024.
  ASSERT_EQ(JFKAdjustDuty(&lut, &gray, DutyBlock(2048).b, kJFKDutyFactorMode), 0u);
  for (int e = 0; e < 8 * 40; ++e) {
    EXPECT_EQ(lut.entries[e], std::min(2 * fill(e / 40, e % 40), 255)) << e;
  }
  // Gray node 0, component 1 was 1 and is doubled to 2.
  EXPECT_EQ(gray.entries[1], 2);
  EXPECT_EQ(lut.axisScale, 1024);
  // 1000 / 1024 of 255: (255000 + 512) / 1024 = 249; of 2: 2512 / 1024 = 2.
  lut.entries[0] = 255;
  ASSERT_EQ(JFKAdjustDuty(&lut, nullptr, DutyBlock(1000).b, kJFKDutyFactorMode), 0u);
  EXPECT_EQ(lut.entries[0], 249);
  EXPECT_EQ(lut.entries[1], 2);

  JFKLutAdjustData lut4 = MakeLut(mem_.get(), {0, 255}, 1, 4, fill);
  // Four-axis LUTs keep their bytes; the factor goes to axisScale instead.
  ASSERT_EQ(JFKAdjustDuty(&lut4, nullptr, DutyBlock(2048).b, kJFKDutyFactorMode), 0u);
  EXPECT_EQ(lut4.axisScale, 2048);
  EXPECT_EQ(lut4.entries[3], fill(3, 0));  // bytes untouched
  // An out-of-range factor returns 1 and puts axisScale back to 1024.
  EXPECT_EQ(JFKAdjustDuty(&lut4, nullptr, DutyBlock(100).b, kJFKDutyFactorMode), 1u);
  EXPECT_EQ(lut4.axisScale, 1024);
  // A block with other text counts as absent, and the call succeeds.
  EXPECT_EQ(JFKAdjustDuty(&lut4, nullptr, DutyBlock(2048, "OTHER_TEXT_16_BY").b, kJFKDutyFactorMode), 0u);
  EXPECT_EQ(JFKAdjustDuty(nullptr, nullptr, DutyBlock(2048).b, kJFKDutyFactorMode), 1u);
}

TEST_F(JFKAdjustColorTest, AdditionalLutCopyIsSizedAndScaled) {
  JFKClrMgr* clr = JFKCreateClrMgr(3, 2, 0, mem_.get());  // six LUT colours
  ASSERT_NE(clr, nullptr);
  uint8_t bytes[12] = {0, 1, 100, 127, 128, 200, 255, 3, 4, 5, 6, 7};
  JFKAdditionalLut src{12, bytes};
  JFKAdditionalLut* copy =
      JFK8SetZRAS2LutColorCopyAdditionalLUT(&src, 2, DutyBlock(2048).b, kJFKDutyFactorMode, clr, mem_.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->size, 12);
  // Colour 2 with factor 2048: each byte is doubled and capped, so 127 becomes 254, 128 and above
  // become 255, and 3..7 become 6..14.
  const uint8_t want[12] = {0, 2, 200, 254, 255, 255, 255, 6, 8, 10, 12, 14};
  EXPECT_EQ(std::memcmp(copy->data, want, 12), 0);
  EXPECT_EQ(bytes[2], 100);  // the host's bytes stay

  // Colour 3 is refused with code 20403 even without a block.
  EXPECT_EQ(JFK8SetZRAS2LutColorCopyAdditionalLUT(&src, 3, nullptr, kJFKDutyFactorMode, clr, mem_.get()),
            nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 20403u);
  JFKSetErrorInfo(0);
  // An out-of-range factor refuses the copy.
  EXPECT_EQ(JFK8SetZRAS2LutColorCopyAdditionalLUT(&src, 2, DutyBlock(100).b, kJFKDutyFactorMode, clr,
                                                  mem_.get()),
            nullptr);
  JFKAdditionalLut* plain =
      JFK8SetZRAS2LutColorCopyAdditionalLUT(&src, 2, nullptr, kJFKDutyFactorMode, clr, mem_.get());
  ASSERT_NE(plain, nullptr);
  // Without a block, the copy holds the source bytes unchanged.
  EXPECT_EQ(std::memcmp(plain->data, bytes, 12), 0);
}

}  // namespace
