// Double-gamma tables, the encode lookup and the linear-domain mean.
#include <gtest/gtest.h>

#include <cstdint>

#include "halftone/colour/JFKDoubleGamma.h"

namespace {

struct Tables {
  uint32_t dec[256];
  uint32_t enc[257];
};

TEST(JFKDoubleGamma, GammasOfOneHundredAreLinear) {
  Tables t;
  ASSERT_EQ(JFKGetDbgDecTable(t.dec, 100, 100), 0u);
  ASSERT_EQ(JFKGetDbgEncTable(t.enc, 100, 100), 0u);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(t.dec[v], 256 * v) << v;
  for (uint32_t k = 0; k < 256; ++k) EXPECT_EQ(t.enc[k], 32 * k) << k;
  EXPECT_EQ(t.enc[256], t.enc[255]);

  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0), 0u);            // (0 + 16) / 32
  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0xFF00), 255u);     // (8160 + 16) / 32
  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0xFFFF), 255u);     // enc[255] = enc[256]
  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0x10000), 255u);    // index held at 255
  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0xFFFFFFFF), 255u);
  // 0x1280: i = 18, f = 128: 576 + (32 x 128 >> 8) = 592 -> (592 + 16) >> 5 = 19.
  EXPECT_EQ(JFKEncodeDoubleGamma(t.enc, 0x1280), 19u);
}

TEST(JFKDoubleGamma, MeanIsTakenInTheLinearDomain) {
  Tables t;
  ASSERT_EQ(JFKGetDbgDecTable(t.dec, 100, 100), 0u);
  ASSERT_EQ(JFKGetDbgEncTable(t.enc, 100, 100), 0u);
  const uint32_t* dec[2] = {t.dec, t.dec};
  // (255, 0): S = 255 x 256 x 128 + 64 = 8355904; i = 127, f = 128:
  // 4064 + 16 = 4080 -> (4080 + 16) >> 5 = 128.
  const uint32_t a[2] = {255, 0};
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(a, dec, t.enc), 128u);
  const uint32_t b[2] = {255, 255};  // the top: i = 255 reads enc[256]
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(b, dec, t.enc), 255u);
  const uint32_t c[2] = {10, 10};
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(c, dec, t.enc), 10u);

  const uint32_t* half[2] = {t.dec, nullptr};
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(a, half, t.enc), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(nullptr, dec, t.enc), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(a, nullptr, t.enc), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetMeanInkValueDecodeEncode(a, dec, nullptr), 0xFFFFFFFFu);
}

TEST(JFKDoubleGamma, UnsoundPairsAreRefused) {
  Tables t;
  struct Case { int32_t g0, g255; uint32_t result; };
  // 99 at 255 decodes 8160 to 8160 x 65280 / 8078 > 65280; 0 makes the
  // divisor at 8160 zero; a negative gamma at 0 a negative divisor at 0.
  for (const Case& c : {Case{100, 99, 1}, Case{100, 0, 1}, Case{-1, 100, 1}, Case{0, 100, 1},
                        Case{50, 100, 0}, Case{300, 100, 0}, Case{100, 300, 0}}) {
    EXPECT_EQ(JFKGetDbgDecTable(t.dec, c.g0, c.g255), c.result) << c.g0 << "/" << c.g255;
    EXPECT_EQ(JFKGetDbgEncTable(t.enc, c.g0, c.g255), c.result) << c.g0 << "/" << c.g255;
  }
  EXPECT_EQ(JFKGetDbgDecTable(nullptr, 100, 100), 1u);
  EXPECT_EQ(JFKGetDbgEncTable(nullptr, 100, 100), 1u);
}

// 50 at 0: D(0) = -4080 + 8160 = 4080, so dec[1] = 2088960 / D(32) with
// D(32) = ((8128 x -50) / 100 x 8128) / 8160 + 8160 = -4048 + 8160 = 4112.
TEST(JFKDoubleGamma, DecodeFollowsTheCurveByHand) {
  Tables t;
  ASSERT_EQ(JFKGetDbgDecTable(t.dec, 50, 100), 0u);
  EXPECT_EQ(t.dec[0], 0u);
  EXPECT_EQ(t.dec[1], 2088960u / 4112u);
  EXPECT_EQ(t.dec[255], 65280u);
}

// Every accepted pair of a sweep gives tables the kernels can index without
// leaving them: decoded values <= 65280, a non-decreasing encode table that
// ends at or below 8160, and the mean of two full-scale values inside.
TEST(JFKDoubleGamma, EveryAcceptedPairOfASweepStaysInsideTheTables) {
  Tables t;
  int accepted = 0;
  for (int32_t g0 = -20; g0 <= 420; g0 += 11) {
    for (int32_t g255 = -20; g255 <= 420; g255 += 13) {
      const bool dec = JFKGetDbgDecTable(t.dec, g0, g255) == 0;
      EXPECT_EQ(dec, JFKIsDblGammaPairValid(g0, g255));
      if (!dec) continue;
      ++accepted;
      for (int v = 0; v < 256; ++v) ASSERT_LE(t.dec[v], 65280u) << g0 << "/" << g255;
      if (JFKGetDbgEncTable(t.enc, g0, g255) != 0) continue;
      for (int k = 1; k < 257; ++k) ASSERT_LE(t.enc[k - 1], t.enc[k]);
      ASSERT_LE(t.enc[256], 8160u);
      const uint32_t* d[2] = {t.dec, t.dec};
      const uint32_t top[2] = {255, 255};
      EXPECT_LE(JFKGetMeanInkValueDecodeEncode(top, d, t.enc), 255u);
    }
  }
  EXPECT_GT(accepted, 100);
}

}  // namespace
