// Dot counter, data-shift table and text enhancement.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKCountDot.h"
#include "halftone/engine/JFKDataShift.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKTextEnhance.h"
#include "support/JfkMemory.h"

namespace {

TEST(JFKCountDot, AddsWithCarryAndRefusesBadColours) {
  qztest::JfkMemory mem;
  JFKCountDot* c = JFKCreateCountDot(mem.get());
  ASSERT_NE(c, nullptr);
  // Six 32-bit words for one colour; the first is all ones so that adding it twice must carry into
  // a 64-bit total.
  const uint32_t big[6] = {0xFFFFFFFFu, 1, 0, 0, 0, 7};
  ASSERT_EQ(JFKAddDotCounter(c, big, 11), 0u);
  ASSERT_EQ(JFKAddDotCounter(c, big, 11), 0u);
  uint64_t out[6] = {};
  ASSERT_EQ(JFKGetDotCounter(c, out, 11), 0u);
  // 0xFFFFFFFF + 0xFFFFFFFF = 0x1FFFFFFFE, so totals are kept wider than the 32-bit inputs.
  EXPECT_EQ(out[0], 0x1FFFFFFFEull);
  EXPECT_EQ(out[1], 2u);
  EXPECT_EQ(out[5], 14u);
  // Colour 10 was never added to, so all of its words read back as zero.
  ASSERT_EQ(JFKGetDotCounter(c, out, 10), 0u);
  EXPECT_EQ(out[0], 0u);

  // Colour 11 is accepted and colour 12 is not, both for adding and for reading; a null counter or
  // null array also gives 1.
  EXPECT_EQ(JFKAddDotCounter(c, big, 12), 1u);
  EXPECT_EQ(JFKGetDotCounter(c, out, 12), 1u);
  EXPECT_EQ(JFKAddDotCounter(nullptr, big, 0), 1u);
  EXPECT_EQ(JFKAddDotCounter(c, nullptr, 0), 1u);
  EXPECT_EQ(JFKGetDotCounter(c, nullptr, 0), 1u);

  // After clearing, colour 11's total of 0x1FFFFFFFE reads back as zero.
  EXPECT_EQ(JFKClearDotCounter(c), 0u);
  ASSERT_EQ(JFKGetDotCounter(c, out, 11), 0u);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(JFKClearDotCounter(nullptr), 1u);
}

TEST(JFKDataShift, BuiltInTableShiftsNothing) {
  qztest::JfkMemory mem;
  JFKSetErrorInfo(0);
  // With no function pair the object uses its built-in table, which the loop below shows maps each
  // line to itself.
  JFKDataShift* ds = JFKCreateDataShift(nullptr, nullptr, mem.get());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(JFKIsDataShiftCorrection(ds), 0);
  // Lines up to 0x7FFFFFFF all answer the same way: one head, nozzle equal to the line, full rate
  // 255 on head 0, and -1 with rate 0 for head 1.
  for (uint32_t line : {0u, 1u, 77u, 0x7FFFFFFFu}) {
    for (int32_t color : {0, 11}) {
      EXPECT_EQ(JFKGetUseHeadNum(ds, line, color), 1u);
      EXPECT_EQ(JFKGetUseNozzleNumber(ds, line, color, 0), static_cast<int32_t>(line));
      EXPECT_EQ(JFKGetUseSmlRate(ds, line, color, 0), 255u);
      EXPECT_EQ(JFKGetUseNozzleNumber(ds, line, color, 1), -1);
      EXPECT_EQ(JFKGetUseSmlRate(ds, line, color, 1), 0u);
    }
    EXPECT_EQ(JFKDataShiftGetCorrection(ds, static_cast<int32_t>(line)), 0u);
  }
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
  // A negative line is refused with 1, as is a null object; JFKIsDataShiftCorrection reports a
  // null object as -1.
  EXPECT_EQ(JFKDataShiftGetCorrection(ds, -1), 1u);
  EXPECT_EQ(JFKDataShiftGetCorrection(nullptr, 0), 1u);
  EXPECT_EQ(JFKIsDataShiftCorrection(nullptr), -1);
  EXPECT_EQ(JFKGetUseHeadNum(nullptr, 0, 0), 0u);
  // Colour 12 and head index 2 are both out of range and give nozzle -1.
  EXPECT_EQ(JFKGetUseNozzleNumber(ds, 0, 12, 0), -1);
  EXPECT_EQ(JFKGetUseNozzleNumber(ds, 0, 0, 2), -1);

  // A line beyond the table gives each query's failure value and 10105.
  EXPECT_EQ(JFKGetUseHeadNum(ds, 0x80000000u, 0), 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDataShiftErrLine);
  // The record keeps a failure, so it is cleared before the next queries and again at the end so
  // later tests start clean.
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKGetUseNozzleNumber(ds, 0x80000000u, 0, 0), -1);
  EXPECT_EQ(JFKGetUseSmlRate(ds, 0x80000000u, 0, 0), 0u);
  JFKSetErrorInfo(0);
}

TEST(JFKDataShift, RefusesAFullFunctionPair) {
  qztest::JfkMemory mem;
  int fn = 0, ctx = 0;
  // A pair with both words set is refused by creation and by the setter; one with only the first
  // word is accepted.
  const JFKDataShiftFuncPair full = {&fn, &ctx};
  const JFKDataShiftFuncPair half = {&fn, nullptr};
  EXPECT_EQ(JFKCreateDataShift(&full, nullptr, mem.get()), nullptr);
  JFKDataShift* ds = JFKCreateDataShift(&half, nullptr, mem.get());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(JFKSetDataShiftDataShift(ds, &full, nullptr), 1u);
  EXPECT_EQ(JFKSetDataShiftDataShift(nullptr, nullptr, nullptr), 1u);
  // A changed table is a correction until the object is reset.
  ds->lastLine = 10;
  EXPECT_EQ(JFKIsDataShiftCorrection(ds), 1);
  EXPECT_EQ(JFKDataShiftGetCorrection(ds, 11), 1u);
  // Setting a null pair resets the object, after which it no longer reports a correction.
  EXPECT_EQ(JFKSetDataShiftDataShift(ds, nullptr, nullptr), 0u);
  EXPECT_EQ(JFKIsDataShiftCorrection(ds), 0);
}

// A colour manager whose output row lists `count` codes starting at `first`.
struct ClrRow {
  // The row holds the count and then the codes; for example ClrRow(4, 10) gives {4, 10, 11, 12,
  // 13}.
  explicit ClrRow(int32_t count, int32_t first = 1) : row(1 + count) {
    row[0] = count;
    for (int32_t i = 0; i < count; ++i) row[1 + i] = first + i;
    // mgr points into this object's own vector, so a copied ClrRow would still point at the
    // original's row.
    mgr.pOutputRow = row.data();
  }
  std::vector<int32_t> row;
  JFKClrMgr mgr{};
};

TEST(JFKTextEnhance, EdgeConditionOverScaleDotCodeAndColourCount) {
  struct Case {
    uint32_t scale, dotCode;
    int32_t colors;
    uint32_t want;
  };
  // Only scale 0x20001 passes; with it dot codes 34, 2 and 66 pass with colour counts 4, 1 and 5,
  // while dot code 1 or a colour count of 3 fails, as do scales 0x10001 and 2.
  const Case cases[] = {
      {0x20001, 34, 4, 1}, {0x20001, 2, 1, 1},  {0x20001, 66, 5, 1}, {0x20001, 1, 4, 0},
      {0x20001, 34, 3, 0}, {0x10001, 34, 4, 0}, {2, 2, 4, 0},
  };
  for (const Case& c : cases) {
    ClrRow clr(c.colors);
    _JFK_HALFTONE_INFO ht{};
    ht.ulHScale = c.scale;
    ht.ulOutputDotCode = c.dotCode;
    EXPECT_EQ(IsTextEdge07Condition(&ht, &clr.mgr), c.want)
        << c.scale << " " << c.dotCode << " " << c.colors;
  }
  _JFK_HALFTONE_INFO ht{};
  // A null colour manager or null halftone info gives 0.
  EXPECT_EQ(IsTextEdge07Condition(&ht, nullptr), 0u);
  EXPECT_EQ(IsTextEdge07Condition(nullptr, nullptr), 0u);
}

TEST(JFKTextEnhance, BlackPlaneIsInkZeroElseTwelve) {
  // The reported value is the position of the ink in the row: codes 0..3 hold ink 0 at position 0,
  // codes 10..13 hold 12 at position 2, and codes 1..4 hold neither.
  ClrRow withZero(4, 0), withTwelve(4, 10), neither(4, 1);
  EXPECT_EQ(JFKGetTextEnhanceBlackPlane(&withZero.mgr), 0);
  EXPECT_EQ(JFKGetTextEnhanceBlackPlane(&withTwelve.mgr), 2);
  EXPECT_EQ(JFKGetTextEnhanceBlackPlane(&neither.mgr), -1);
}

// Channels are 16 bits wide so one case can carry two-byte samples.
struct Rgb {
  uint16_t r, g, b;
};
// K is all zero, W all 255, G mid grey, and R differs from K by one in its first channel.
constexpr Rgb K{0, 0, 0}, W{255, 255, 255}, R{1, 0, 0}, G{128, 128, 128};

// One band line of interleaved samples, sized exactly to its pixels so a
// read past the row end is caught under the address sanitizer; the output
// has two planes (plane 1 black) of one byte, all dots set to code 3.
struct TextCase {
  const char* what;
  std::vector<Rgb> pixels;
  // mode, elementSize and bytesPerSample fill the parameter block; want is the expected return.
  uint32_t mode, elementSize, bytesPerSample;
  // start and width are in pixels; dots are counted per pixel pair from the row's start.
  int32_t start, width;
  uint32_t want;
  // Expected bytes after the call; both start at 0xFF, four two-bit dots at code 3.
  uint8_t plane0, black;
};

TEST(JFKTextEnhance, PairsOfPureBlackAndWhite) {
  // A black/white pair on pixels 2k and 2k+1 clears dot k of plane 0 and sets dot k of the black
  // plane to code 2, so "second dot" gives 0xCF and 0xEF; pairs that straddle, match, or are only
  // nearly black change nothing.
  const TextCase cases[] = {
      {"black then white", {K, W, G, G}, 3, 1, 1, 0, 4, 0, 0x3F, 0xBF},
      {"white then black", {W, K, G, G}, 3, 1, 1, 0, 4, 0, 0x3F, 0xBF},
      {"nearly black", {R, W, G, G}, 3, 1, 1, 0, 4, 0, 0xFF, 0xFF},
      {"black beside black", {K, K, W, W}, 3, 1, 1, 0, 4, 0, 0xFF, 0xFF},
      {"pair straddling", {G, K, W, G}, 3, 1, 1, 0, 4, 0, 0xFF, 0xFF},
      {"second dot", {G, G, K, W}, 3, 1, 1, 0, 4, 0, 0xCF, 0xEF},
      {"fourth dot", {G, G, G, G, G, G, W, K}, 3, 1, 1, 0, 8, 0, 0xFC, 0xFE},
      {"from start 2", {K, W, K, W}, 3, 1, 1, 2, 2, 0, 0xCF, 0xEF},
      {"odd width at row end", {G, G, G, G, W, K, K}, 3, 1, 1, 0, 7, 0, 0xF3, 0xFB},
      {"16-bit samples", {{0x00FF, 0x00FF, 0x0000}, {0xFF00, 0xFF01, 0xFF00}}, 3, 1, 2, 0, 2, 0,
       0x3F, 0xBF},
      {"other mode at an edge", {G, G, K, W}, 2, 1, 1, 0, 4, 1, 0xFF, 0xFF},
      {"other mode, no edge", {G, G, R, W}, 2, 1, 1, 0, 4, 0, 0xFF, 0xFF},
      {"mode off", {K, W}, 0, 1, 1, 0, 2, 0, 0xFF, 0xFF},
      {"16-bit ink quantities", {K, W}, 3, 2, 1, 0, 2, 0, 0xFF, 0xFF},
  };
  for (const TextCase& c : cases) {
    const uint32_t bps = c.bytesPerSample;
    // Sized exactly to the pixels: the odd-width case leaves pixel 6 without a partner, and no
    // read past it may happen.
    std::vector<uint8_t> line(c.pixels.size() * 3 * bps);
    for (size_t x = 0; x < c.pixels.size(); ++x) {
      const uint16_t v[3] = {c.pixels[x].r, c.pixels[x].g, c.pixels[x].b};
      for (int k = 0; k < 3; ++k) {
        uint8_t* s = &line[(x * 3 + k) * bps];
        s[0] = static_cast<uint8_t>(v[k]);
        // Each sample is stored low byte first; the 16-bit case expects an edge only if the high
        // bytes decide, which read 0,0,0 then 255,255,255.
        if (bps == 2) s[1] = static_cast<uint8_t>(v[k] >> 8);
      }
    }
    // The three channel pointers are one sample apart inside the same interleaved line.
    const uint8_t* in[3] = {line.data(), line.data() + bps, line.data() + 2 * bps};
    uint8_t plane0 = 0xFF, black = 0xFF;
    uint8_t* out[2] = {&plane0, &black};
    // blackPlane is 1 here, so the second output byte is the black plane; colorCvtMode is 1.
    const JFKTextEnhanceParam p = {1, c.mode, c.elementSize, 3, bps, 1, 2};
    EXPECT_EQ(JFKTextEnhanceByValues(&p, in, out, c.width, c.start, 1), c.want) << c.what;
    EXPECT_EQ(plane0, c.plane0) << c.what;
    EXPECT_EQ(black, c.black) << c.what;
  }
}

TEST(JFKTextEnhance, TwoLinesAndGate) {
  // l0 is black then white in every channel, l1 is white twice; in holds three channel pointers
  // per line.
  const uint8_t l0[2] = {0, 255}, l1[2] = {255, 255};
  const uint8_t* in[6] = {l0, l0, l0, l1, l1, l1};
  // 0x40 puts code 1 in dot 0 of every byte.
  uint8_t o[4] = {0x40, 0x40, 0x40, 0x40};  // line 0 planes 0-1, line 1 planes 0-1
  uint8_t* out[4] = {&o[0], &o[1], &o[2], &o[3]};
  JFKTextEnhanceParam p = {1, 3, 1, 1, 1, 0, 2};
  EXPECT_EQ(JFKTextEnhanceByValues(&p, in, out, 2, 0, 2), 0u);
  EXPECT_EQ(o[0], 0x80);  // black plane of line 0
  EXPECT_EQ(o[1], 0x00);
  EXPECT_EQ(o[2], 0x40);  // line 1 has no edge
  EXPECT_EQ(o[3], 0x40);

  p.colorCvtMode = 2;  // four-component conversion: no pass
  // Null buffers are passed because these settings must return before touching them.
  EXPECT_EQ(JFKTextEnhanceByValues(&p, nullptr, nullptr, 2, 0, 2), 0u);
  p.colorCvtMode = 1;
  p.blackPlane = -1;  // no black ink: no pass
  EXPECT_EQ(JFKTextEnhanceByValues(&p, nullptr, nullptr, 2, 0, 2), 0u);
  p.blackPlane = 0;
  // Three lines are refused, as is a null input array, and blackPlane 2 is refused with only two
  // planes.
  EXPECT_EQ(JFKTextEnhanceByValues(&p, in, out, 2, 0, 3), 1u);
  EXPECT_EQ(JFKTextEnhanceByValues(&p, nullptr, out, 2, 0, 1), 1u);
  p.blackPlane = 2;
  EXPECT_EQ(JFKTextEnhanceByValues(&p, in, out, 2, 0, 1), 1u);
}

}  // namespace
