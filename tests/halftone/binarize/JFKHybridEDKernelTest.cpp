// Hybrid error-diffusion kernels: the threshold tables, hand-worked pixels
// and byte layouts, and every kernel of the four tables against the
// per-pixel model over random lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DitherFixture.h"
#include "HybridEDModel.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKHybridEDKernels.h"
#include "halftone/binarize/JFKHybridEDTables.h"

using dithertest::Matrix;

namespace {

const int32_t* T() { return kHybridEDThresholds.data(); }

TEST(HybridEDTables, ThresholdsAtTheirSamplePoints) {
  struct Case {
    int table, i, value;
  } cases[] = {
      {1, 0, 16320},     {1, 1, 0},          {1, 2, 64},          {1, 64, 78 * 64},   {1, 100, 125 * 64},
      {1, 128, 161 * 64}, {1, 192, 245 * 64}, {1, 200, 16320},     {1, 201, 253 * 64}, {1, 212, 227 * 64},
      {1, 224, 199 * 64}, {1, 255, 0},        {2, 0, -16320},      {2, 160, -16320},   {2, 161, -251 * 64},
      {2, 176, -191 * 64}, {2, 192, -127 * 64}, {2, 200, -95 * 64}, {2, 212, -48 * 64}, {2, 224, 0},
      {2, 255, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(T()[(c.table - 1) * 256 + c.i], c.value) << "T" << c.table << "[" << c.i << "]";
  }
}

// One line through a kernel: x, w, the row as a vector with 30 margin cells.
struct Call {
  JFKHybridEDKernel kernel;
  const Matrix* m;
  uint32_t xo = 0, yo = 0, line = 0;
  int32_t x = 0, w = 0;
  const std::vector<uint8_t>* ink = nullptr;
  const std::vector<uint32_t>* sml = nullptr;
  const int32_t* thresh = T();
};

void RunLine(const Call& c, std::vector<uint8_t>& out, uint32_t* counters, std::vector<int32_t>& row) {
  const JFKDthSingleInfo info = hybridtest::InfoOf(*c.m);
  const JFKDthOffSingleInfo off{c.xo, c.yo};
  const uint32_t* pair[2] = {c.sml->data(), nullptr};
  c.kernel(out.data(), counters, c.ink->data(), nullptr, row.data() + 30, pair, &info, &off, c.thresh, c.x, c.w,
           c.line);
}

// One line through the per-pixel model and through the kernel, each from
// its own copy of the same output bytes and error row: the bytes, the dot
// counts and the row must come out equal. `got` receives the kernel's counts.
void ExpectLineAsModel(JFKHybridEDKernel kernel, const hybridtest::Line& l, const Matrix& m,
                       std::vector<uint8_t>& out, std::vector<uint8_t>& wantOut, std::vector<int32_t>& row,
                       std::vector<int32_t>& wantRow, const std::string& where, uint32_t* got) {
  uint32_t want[6] = {};
  hybridtest::Model(l, m, wantOut, want, wantRow);
  Call call{kernel, &m, l.xo, l.yo, l.line, l.x, l.w, &l.ink, &l.sml, l.thresh};
  RunLine(call, out, got, row);
  ASSERT_EQ(out, wantOut) << where;
  for (int i = 0; i < 6; ++i) ASSERT_EQ(got[i], want[i]) << "counter " << i << " " << where;
  ASSERT_EQ(row, wantRow) << where;
}

std::string Where(int trial, const hybridtest::Line& l) {
  return "trial " + std::to_string(trial) + " x " + std::to_string(l.x) + " w " + std::to_string(l.w);
}

// A 4 x 1 matrix of one raw threshold.
Matrix Flat(uint16_t raw) { return Matrix(4, 1, 0, 0, {raw, raw, raw, raw}); }

// One pixel at column 0 with arriving error a: the code written and the row.
struct Pixel {
  uint32_t code;
  uint32_t counters[6];
  std::vector<int32_t> row;
};
Pixel OnePixel(JFKHybridEDKernel k, int bits, uint16_t raw, uint8_t tone, const std::vector<uint32_t>& sml,
               int32_t a) {
  const Matrix m = Flat(raw);
  std::vector<uint8_t> ink(8, 0);
  ink[0] = tone;
  Pixel p{0, {}, std::vector<int32_t>(61 + 8, 0)};
  p.row[30] = a;
  std::vector<uint8_t> out(2, 0x55);
  Call c{k, &m};
  c.w = 1;
  c.ink = &ink;
  c.sml = &sml;
  RunLine(c, out, p.counters, p.row);
  p.code = out[0] >> (8 - bits);
  EXPECT_EQ(out[1], 0x55) << "only byte 0 is written";
  return p;
}

std::vector<uint32_t> OneBitSml(uint8_t tone, uint32_t value) {
  std::vector<uint32_t> v(256, 0);
  v[tone] = value;
  return v;
}

TEST(HybridEDKernel, OneBitLevelsAndThresholds) {
  const JFKHybridEDKernel k = JFKBinarizeHybridEDIn8BitOut1Bit_1x1;
  struct Case {
    const char* what;
    uint32_t s;
    uint16_t raw;
    int32_t a;
    uint32_t code;
  } cases[] = {
      {"s = 7 is level 0, T1[0] = 16320", 7, 4095, 16320, 0},
      {"s = 7 above T1[0]", 7, 4095, 16321, 1},
      {"s = 8 is level 32, T1[1] = 0", 8, 4095, -31, 1},
      {"s = 8, v = 0 is not above", 8, 4095, -32, 0},
      {"matrix dot: T2[6] = -16320", 100, 50, -16000, 1},
      {"no matrix dot: T1[6] = 320", 100, 4095, -16000, 0},
      {"T1[6] = 320 exceeded", 100, 4095, -79, 1},
      {"full ink, T1[255] = 0", 4080, 4095, -16319, 1},
      {"value past the SML range: index held at 255", 0xFFFFFFFFu, 4095, 1, 1},
  };
  for (const Case& c : cases) {
    const Pixel p = OnePixel(k, 1, c.raw, 9, OneBitSml(9, c.s), c.a);
    EXPECT_EQ(p.code, c.code) << c.what;
    EXPECT_EQ(p.counters[1], c.code) << c.what;
  }
  // Full ink: the error left after the dot is the arriving error, spread by
  // P0 of 1x1-A (next line -2: 4, -1: 6, 0: 8; same line +1: 8, +2: 3 dropped
  // at the end of the line).
  const Pixel full = OnePixel(k, 1, 4095, 9, OneBitSml(9, 4080), -16319);
  EXPECT_EQ(full.row[30 - 3], 0);
  EXPECT_EQ(full.row[30 - 2], -2040);          // -16319 >> 3
  EXPECT_EQ(full.row[30 - 1], -2040 - 1020);   // (>> 3) + (>> 4)
  EXPECT_EQ(full.row[30], -4080);              // >> 2
  EXPECT_EQ(full.row[31], 0);
}

TEST(HybridEDKernel, TwoBitDecisions) {
  // Tone 9: cumulative values 3000 (S+M+L), 2000 (M+L), 1000 (L). Level of
  // 3000 is 12000, index 188: T1 = 15360, T2 = -9152.
  std::vector<uint32_t> sml(256 * 3, 0);
  sml[27] = 3000;
  sml[28] = 2000;
  sml[29] = 1000;
  struct Case {
    const char* what;
    JFKHybridEDKernel k;
    uint16_t raw;
    int32_t a;
    uint32_t code;
  } cases[] = {
      {"SML, matrix count 3: large whatever the error", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 999, -30000, 3},
      {"SML, matrix count 2: medium whatever the error", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 1000, -30000, 2},
      {"SML, count 1 = m: small above T2", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 2000, -21151, 1},
      {"SML, count 1 = m: none at T2", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 2000, -21152, 0},
      {"SML, count 0: small above T1", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 3000, 3361, 1},
      {"SML, count 0: none at T1", JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 3000, 3360, 0},
      // ML diffuses 2000 (level 8000, index 125: T1 = 158 x 64).
      {"ML, count 1 < m: tested against T1, code 2", JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_ML, 2500, 20000,
       2},
      {"ML, count 1: no dot below T1", JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_ML, 2500, -20000, 0},
      {"ML, count 3 > m: large", JFKBinarizeHybridEDIn8BitOut2Bit_2x1_ML, 500, -30000, 3},
      // L diffuses 1000 (level 4000, index 63): count 3 = m uses T2 = -16320.
      {"L, count 3 = m: T2", JFKBinarizeHybridEDIn8BitOut2Bit_4x1_L, 999, -20319, 3},
      {"L, count 3 = m: none at T2", JFKBinarizeHybridEDIn8BitOut2Bit_4x1_L, 999, -20320, 0},
      {"L, count 2 < m: T1, code 3", JFKBinarizeHybridEDIn8BitOut2Bit_1x2_L, 1500, 16000, 3},
  };
  for (const Case& c : cases) {
    const Pixel p = OnePixel(c.k, 2, c.raw, 9, sml, c.a);
    EXPECT_EQ(p.code, c.code) << c.what;
    for (uint32_t code = 1; code <= 3; ++code) EXPECT_EQ(p.counters[code], code == c.code ? 1u : 0u) << c.what;
  }
  // Tone 0 makes no matrix test: with values (100, 100, 100) and raw 50 the
  // matrix would count 3, but the pixel is tested against T1[6] = 320.
  std::vector<uint32_t> zero(256 * 3, 0);
  zero[0] = zero[1] = zero[2] = 100;
  EXPECT_EQ(OnePixel(JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 2, 50, 0, zero, -79).code, 1u);
  EXPECT_EQ(OnePixel(JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML, 2, 50, 0, zero, -80).code, 0u);
  EXPECT_EQ(OnePixel(JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L, 2, 50, 0, zero, -79).code, 3u);
}

// Full ink everywhere with a zero row: every pixel of the area gets a dot
// and the error stays 0, so the bytes show the layout alone.
TEST(HybridEDKernel, ByteLayouts) {
  struct Case {
    int bits;
    int32_t x, w;
    std::vector<uint8_t> bytes;  // bytes 0..3 after the call, 0xAA untouched
  } cases[] = {
      {1, 3, 2, {0x18, 0xAA, 0xAA, 0xAA}},  {1, 0, 8, {0xFF, 0xAA, 0xAA, 0xAA}},
      {1, 5, 11, {0x07, 0xFF, 0xAA, 0xAA}}, {1, 7, 6, {0x01, 0xF8, 0xAA, 0xAA}},
      {2, 2, 1, {0x0C, 0xAA, 0xAA, 0xAA}},  {2, 0, 4, {0xFF, 0xAA, 0xAA, 0xAA}},
      {2, 3, 2, {0x03, 0xC0, 0xAA, 0xAA}},  {2, 5, 7, {0xAA, 0x3F, 0xFF, 0xAA}},
      // An empty area ends the line at x: the pixels from x on in byte x / 8
      // (x / 4) are cleared, those before x keep what an earlier area wrote.
      {1, 8, 0, {0xAA, 0x00, 0xAA, 0xAA}},  {1, 9, 0, {0xAA, 0x80, 0xAA, 0xAA}},
      {1, 15, 0, {0xAA, 0xAA, 0xAA, 0xAA}}, {2, 4, 0, {0xAA, 0x00, 0xAA, 0xAA}},
      {2, 1, 0, {0x80, 0xAA, 0xAA, 0xAA}},  {2, 7, 0, {0xAA, 0xA8, 0xAA, 0xAA}},
  };
  const Matrix m = Flat(4095);
  const std::vector<uint8_t> ink(32, 255);
  for (const Case& c : cases) {
    std::vector<uint32_t> sml(c.bits == 1 ? 256 : 768, 0);
    for (size_t i = 0; i < sml.size(); ++i) sml[i] = i / (c.bits == 1 ? 1 : 3) == 255 ? 4080 : 0;
    std::vector<uint8_t> out(4, 0xAA);
    // An empty area sets cells x - 3 .. x - 1 of the row to 0 and no other.
    const int32_t fill = c.w == 0 ? 5 : 0;
    std::vector<int32_t> row(60 + 32, fill);
    uint32_t counters[6] = {};
    Call call{c.bits == 1 ? JFKBinarizeHybridEDIn8BitOut1Bit_1x1 : JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L, &m};
    call.x = c.x;
    call.w = c.w;
    call.ink = &ink;
    call.sml = &sml;
    RunLine(call, out, counters, row);
    EXPECT_EQ(out, c.bytes) << c.bits << " bit, x " << c.x << " w " << c.w;
    EXPECT_EQ(counters[c.bits == 1 ? 1 : 3], static_cast<uint32_t>(c.w));
    for (int32_t col = -30; col < 62; ++col) {
      const bool ended = c.w == 0 && col >= c.x - 3 && col < c.x;
      EXPECT_EQ(row[static_cast<size_t>(col + 30)], ended ? 0 : fill) << c.bits << " bit, x " << c.x << " col " << col;
    }
  }
}

// The kernels of the tables, with what the model needs to know of each.
struct Listed {
  std::string name;
  JFKHybridEDKernel kernel;
  int bits, dotKey;
  std::string filter;
};

std::vector<Listed> AllListed() {
  const char* cells[] = {"", "1x1", "2x1", "4x1", "1x2"};
  struct Table {
    const JFKHybridEDFuncRow* rows;
    int bits, type;
  } tables[] = {{HybridEDFuncTableOut1bit, 1, 6},
                {HybridEDAllEDOnlyFuncTableOut1bit, 1, 5},
                {HybridEDFuncTableOut2bit, 2, 6},
                {HybridEDAllEDOnlyFuncTableOut2bit, 2, 5}};
  std::vector<Listed> all;
  for (const Table& t : tables) {
    for (const JFKHybridEDFuncRow* r = t.rows; r->cellKey != 0; ++r) {
      const std::string cell = cells[r->cellKey];
      const std::string filter = cell == "1x1" ? (t.type == 6 ? "1x1-A" : "1x1-B") : cell;
      all.push_back({"type " + std::to_string(t.type) + " " + std::to_string(t.bits) + " bit cell " + cell +
                         " dot key " + std::to_string(r->dotKey),
                     r->kernel, t.bits, r->dotKey, filter});
    }
  }
  return all;
}

TEST(HybridEDKernel, TablesHoldTwentyKernelsBehindThirtyTwoNames) {
  const std::vector<Listed> all = AllListed();
  ASSERT_EQ(all.size(), 32u);
  std::set<JFKHybridEDKernel> distinct;
  for (const Listed& l : all) distinct.insert(l.kernel);
  EXPECT_EQ(distinct.size(), 20u);
  EXPECT_EQ(HybridEDFuncTableOut2bit[4].kernel, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_ML);
  EXPECT_EQ(HybridEDFuncTableOut2bit[12].dotKey, 2);
  EXPECT_EQ(HybridEDFuncTableOut2bit[12].cellKey, 0);
  EXPECT_EQ(JFKBinarizeHybridEDIn8BitOut1Bit_2x1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_2x1);
  EXPECT_NE(JFKBinarizeHybridEDIn8BitOut1Bit_1x1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x1);
}

// Random SML values with the light, empty and full ends well represented.
uint32_t RandomValue(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return rng() % 10;        // around the no-ink limit 8
    case 2: return rng() % 160;       // light: patterns P1..P3
    case 3: return 4080 - rng() % 160;  // dark, mirrored
    case 4: return 4080;
    default: return rng() % 4081;
  }
}

TEST(HybridEDKernel, EveryKernelMatchesTheModel) {
  std::mt19937 rng(20240611);
  std::vector<int32_t> randomThresh(512);
  for (const Listed& k : AllListed()) {
    SCOPED_TRACE(k.name);
    for (int trial = 0; trial < 60; ++trial) {
      // Matrix: W 4..19, H 1..6, raw thresholds 0..4095.
      const uint32_t mw = 4 + rng() % 16, mh = 1 + rng() % 6;
      std::vector<uint16_t> raw(mw * mh);
      for (auto& r : raw) r = static_cast<uint16_t>(rng() % 4096);
      const Matrix m(mw, mh, rng() % 7, rng() % 7, raw);

      hybridtest::Line l;
      l.bits = k.bits;
      l.dotKey = k.dotKey;
      l.filter = k.filter;
      l.x = static_cast<int32_t>(rng() % 40);
      l.w = trial % 4 == 0 ? static_cast<int32_t>(rng() % 12) : static_cast<int32_t>(rng() % 300);
      l.xo = rng() % 100;
      l.yo = rng() % 100;
      l.line = rng() % 1000;
      const size_t pixels = static_cast<size_t>(l.x + l.w) + 16;
      // SML: one value per tone, or three (a 1-bit kernel reads the array by
      // tone all the same); 2 bits cumulative.
      const bool three = k.bits == 2 || rng() % 2 == 0;
      l.sml.assign(three ? 768 : 256, 0);
      if (three) {
        for (size_t t = 0; t < 256; ++t) {
          uint32_t v[3] = {RandomValue(rng), RandomValue(rng), RandomValue(rng)};
          std::sort(v, v + 3, std::greater<>());
          for (int i = 0; i < 3; ++i) l.sml[t * 3 + i] = v[i];
        }
      } else {
        for (auto& v : l.sml) v = RandomValue(rng);
      }
      // Ink: flat runs of a tone, with zeros and full ink among them.
      l.ink.assign(pixels, 0);
      for (size_t c = 0; c < pixels;) {
        const uint8_t tone = static_cast<uint8_t>(rng() % 3 == 0 ? (rng() % 2) * 255 : rng() % 256);
        for (size_t n = 1 + rng() % 20; n > 0 && c < pixels; --n) l.ink[c++] = tone;
      }
      // Thresholds: the built tables, or random ones.
      if (trial % 3 == 2) {
        for (auto& t : randomThresh) t = static_cast<int32_t>(rng() % 32641) - 16320;
        l.thresh = randomThresh.data();
      } else {
        l.thresh = T();
      }
      // Row: seeded +-16, or a diffused-looking spread of errors.
      std::vector<int32_t> row(pixels + 60);
      for (auto& e : row) e = trial % 2 == 0 ? ((rng() & 1) ? 16 : -16) : static_cast<int32_t>(rng() % 20001) - 10000;
      std::vector<uint8_t> out(pixels / (8 / k.bits) + 2);
      for (auto& b : out) b = static_cast<uint8_t>(rng());

      std::vector<uint8_t> wantOut = out;
      std::vector<int32_t> wantRow = row;
      uint32_t got[6] = {};
      ASSERT_NO_FATAL_FAILURE(ExpectLineAsModel(k.kernel, l, m, out, wantOut, row, wantRow, Where(trial, l), got));
      // No code below the dot key's smallest size (ML never writes 1, L only 3).
      for (int code = 1; code <= k.dotKey; ++code) ASSERT_EQ(got[code], 0u) << "code " << code;
    }
  }
}

// Whole lines of the inputs that stress the kernels' fast paths: no ink,
// full ink, a ramp over every tone and a new random tone at every pixel (the
// outcome of each pixel unpredictable), at widths of 1, odd and long, three
// lines in a row on one error row, so the error carried from line to line is
// checked as well as the dots and counts.
TEST(HybridEDKernel, EveryKernelMatchesTheModelOnWholeLines) {
  enum Kind { kEmpty, kFull, kRamp, kNoise };
  const Matrix m(16, 5, 3, 2, [] {
    std::mt19937 rng(77);
    std::vector<uint16_t> raw(16 * 5);
    for (auto& r : raw) r = static_cast<uint16_t>(rng() % 4096);
    return raw;
  }());
  std::mt19937 rng(4242);
  for (const Listed& k : AllListed()) {
    SCOPED_TRACE(k.name);
    // Monotone SML values as a resource holds them (2 bits cumulative).
    std::vector<uint32_t> sml(k.bits == 1 ? 256 : 768);
    for (uint32_t t = 0; t < 256; ++t) {
      if (k.bits == 1) {
        sml[t] = t * 16;
      } else {
        sml[t * 3] = t * 16;
        sml[t * 3 + 1] = t * 10;
        sml[t * 3 + 2] = t * 4;
      }
    }
    for (const Kind kind : {kEmpty, kFull, kRamp, kNoise}) {
      for (const int32_t w : {1, 7, 33, 1001}) {
        for (const int32_t x : {0, 5}) {
          hybridtest::Line l;
          l.bits = k.bits;
          l.dotKey = k.dotKey;
          l.filter = k.filter;
          l.x = x;
          l.w = w;
          l.xo = 1;
          l.yo = 2;
          l.sml = sml;
          l.thresh = T();
          const size_t pixels = static_cast<size_t>(x + w) + 16;
          std::vector<int32_t> row(pixels + 60);
          for (auto& e : row) e = (rng() & 1) ? 16 : -16;
          std::vector<int32_t> wantRow = row;
          std::vector<uint8_t> out(pixels / (8 / k.bits) + 2), wantOut = out;
          for (uint32_t line = 0; line < 3; ++line) {
            l.line = line;
            l.ink.assign(pixels, 0);
            for (size_t c = 0; c < pixels; ++c) {
              l.ink[c] = kind == kEmpty ? 0
                         : kind == kFull ? 255
                         : kind == kRamp ? static_cast<uint8_t>(c * 255 / pixels)
                                         : static_cast<uint8_t>(rng());
            }
            const std::string where = "kind " + std::to_string(kind) + " x " + std::to_string(x) + " w " +
                                      std::to_string(w) + " line " + std::to_string(line);
            uint32_t got[6] = {};
            ASSERT_NO_FATAL_FAILURE(ExpectLineAsModel(k.kernel, l, m, out, wantOut, row, wantRow, where, got));
          }
        }
      }
    }
  }
}

// Whole bytes of white (tone 0) take their own path in the kernels. White
// stretches of every length and phase between inked pixels, with errors
// arriving large enough that white pixels place dots (T1 at level 0 is one
// full scale), on areas of 1 to 40 pixels (and some 200 longer) at every
// start within a byte.
TEST(HybridEDKernel, WhiteRunsMatchTheModel) {
  std::mt19937 rng(515);
  for (const Listed& k : AllListed()) {
    SCOPED_TRACE(k.name);
    std::vector<uint16_t> raw(8 * 3);
    for (auto& t : raw) t = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 16 : rng() % 4096);
    const Matrix m(8, 3, 1, 2, raw);
    std::vector<uint32_t> sml(k.bits == 1 ? 256 : 768, 0);
    for (uint32_t t = 1; t < 256; ++t) {
      for (uint32_t i = 0; i < (k.bits == 1 ? 1u : 3u); ++i) sml[t * (k.bits == 1 ? 1 : 3) + i] = t * (16 - 5 * i);
    }
    for (int trial = 0; trial < 80; ++trial) {
      hybridtest::Line l;
      l.bits = k.bits;
      l.dotKey = k.dotKey;
      l.filter = k.filter;
      l.x = static_cast<int32_t>(rng() % 9);
      l.w = 1 + static_cast<int32_t>(rng() % 40) + (trial % 4 == 0 ? 200 : 0);
      l.line = static_cast<uint32_t>(trial);
      l.sml = sml;
      l.thresh = T();
      const size_t pixels = static_cast<size_t>(l.x + l.w) + 16;
      l.ink.assign(pixels, 0);
      for (size_t c = 0; c < pixels; c += 1 + rng() % 24) l.ink[c] = static_cast<uint8_t>(rng());
      std::vector<int32_t> row(pixels + 60);
      for (auto& e : row) e = static_cast<int32_t>(rng() % 48001) - 20000;
      std::vector<uint8_t> out(pixels / (8 / k.bits) + 2, 0x5A), wantOut = out;
      std::vector<int32_t> wantRow = row;
      uint32_t got[6] = {};
      ASSERT_NO_FATAL_FAILURE(ExpectLineAsModel(k.kernel, l, m, out, wantOut, row, wantRow, Where(trial, l), got));
    }
  }
}

// 2-bit dots are counted per output byte in 21-bit fields of a packed word
// that is emptied into the counters every 2^18 bytes; a line of full ink
// longer than a field could count (every pixel a large dot, as in the byte
// layouts above) must count each.
TEST(HybridEDKernel, CountsHoldOnLinesLongerThanAPackedField) {
  const Matrix m = Flat(4095);
  for (const int32_t w : {(1 << 20) - 3, (1 << 21) + 9}) {
    const std::vector<uint8_t> ink(static_cast<size_t>(w) + 8, 255);
    std::vector<uint32_t> sml(768, 0);
    sml[765] = sml[766] = sml[767] = 4080;
    std::vector<uint8_t> out(static_cast<size_t>(w) / 4 + 4, 0);
    std::vector<int32_t> row(static_cast<size_t>(w) + 68, 0);
    uint32_t counters[6] = {};
    Call call{JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L, &m};
    call.x = 1;
    call.w = w;
    call.ink = &ink;
    call.sml = &sml;
    RunLine(call, out, counters, row);
    EXPECT_EQ(counters[3], static_cast<uint32_t>(w)) << w;
    EXPECT_EQ(counters[1] + counters[2], 0u) << w;
  }
}

}  // namespace
