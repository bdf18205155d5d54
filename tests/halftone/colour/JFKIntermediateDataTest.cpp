// Intermediate data: line geometry, V-expansion, valid plane lines, the
// written area and the refusals of creation.
#include <gtest/gtest.h>

#include <cstdint>

#include "halftone/colour/JFKIntermediateData.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkMemory;

// The expected per-line width is the next multiple of 8 strictly above the pixel width, so a width
// that is already a multiple still gains 8 columns: 96 gives 104 and 8 gives 16, while 1 and 7
// both give 8.
TEST(JFKIntermediateData, LineWidthKeepsAtLeastOneSpareColumn) {
  JfkMemory mem;
  struct Case { int32_t width; int32_t w; };
  for (const Case& c : {Case{100, 104}, Case{96, 104}, Case{1, 8}, Case{7, 8}, Case{8, 16}}) {
    // The arguments as used across these tests are ink count, pixel width, element size in bytes,
    // intent flag, per-ink offset flags, clear position (-1 for none) and the memory block; widths
    // vary here with four 8-bit inks and no intent plane.
    JFKIntermediateData* d = JFKCreateIntermediateData(4, c.width, 1, 0, nullptr, -1, mem.get());
    ASSERT_NE(d, nullptr) << c.width;
    EXPECT_EQ(JFKGet1Color1LinePixelSize(d), c.w) << c.width;
  }
}

TEST(JFKIntermediateData, PlaneAndIntentAddressesFollowTheLayout) {
  JfkMemory mem;
  const uint32_t off[3] = {0, 1, 0};
  JFKIntermediateData* d = JFKCreateIntermediateData(3, 100, 1, 1, off, 2, mem.get());
  ASSERT_NE(d, nullptr);
  const uint32_t w = 104;
  uint8_t* base = JFKGetInkQuantityBuf(d, 0, 0);
  ASSERT_NE(base, nullptr);
  for (int c = 0; c < 3; ++c) {
    for (uint32_t l = 0; l < 2; ++l) {
      EXPECT_EQ(JFKGetInkQuantityBuf(d, c, l), base + (c * 2 + l) * w);
    }
  }
  EXPECT_EQ(JFKGetIntentBuf(d, 0), base + 3 * 2 * w);
  EXPECT_EQ(JFKGetIntentBuf(d, 1), base + 3 * 2 * w + w);
  // The allocation holds (N + 1) x 2 lines; writing all of it stays inside.
  for (uint32_t i = 0; i < w * 8; ++i) base[i] = 0xAB;

  // Under V-expansion line 1 is line 0, for planes and intent.
  EXPECT_EQ(JFKSetVExpansion(d, 1), 0u);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 2, 1), base + 4 * w);
  EXPECT_EQ(JFKGetIntentBuf(d, 1), base + 6 * w);
  // Only 0 and 1 are accepted as expansion settings here; 2 is refused with 1.
  EXPECT_EQ(JFKSetVExpansion(d, 2), 1u);

  // The getters return what creation was given: three inks, one byte per element, clear position
  // 2, and off[1] as ink 1's flag.
  EXPECT_EQ(JFKGetInkNum(d), 3);
  EXPECT_EQ(JFKGetInkElementSize(d), 1u);
  EXPECT_EQ(JFKGetIntermClearPos(d), 2);
  EXPECT_EQ(JFKGetInkDirectInkOffFlag(d, 1), 1u);
  // An ink index outside 0..N-1, on either side, reads as flag 0 rather than failing.
  EXPECT_EQ(JFKGetInkDirectInkOffFlag(d, 3), 0u);
  EXPECT_EQ(JFKGetInkDirectInkOffFlag(d, -1), 0u);

  // Refusals of the getters.
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 3, 0), nullptr);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, -1, 0), nullptr);
  // Line index 2 is past the two stored lines, so it is refused like an out-of-range ink.
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 0, 2), nullptr);
  EXPECT_EQ(JFKGetInkQuantityBuf16(d, 0, 0), nullptr);  // 8-bit data
  EXPECT_EQ(JFKGetIntentBuf(d, 2), nullptr);
}

TEST(JFKIntermediateData, SixteenBitPlanesAndNoIntentPlane) {
  JfkMemory mem;
  JFKIntermediateData* d = JFKCreateIntermediateData(2, 10, 2, 0, nullptr, -1, mem.get());
  ASSERT_NE(d, nullptr);
  const uint32_t w = 16;
  auto* base = reinterpret_cast<uint8_t*>(JFKGetInkQuantityBuf16(d, 0, 0));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(JFKGetInkQuantityBuf16(d, 1, 1)), base + 3 * w * 2);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 0, 0), nullptr);
  // Created with intent flag 0, the data has no intent plane, so the intent getter returns null.
  EXPECT_EQ(JFKGetIntentBuf(d, 0), nullptr);
  EXPECT_EQ(JFKGetInkElementSize(d), 2u);
}

TEST(JFKIntermediateData, OneLineInputInvalidatesLineOneUnlessExpanded) {
  JfkMemory mem;
  JFKIntermediateData* d = JFKCreateIntermediateData(2, 20, 1, 0, nullptr, -1, mem.get());
  ASSERT_NE(d, nullptr);
  int dummy = 0;
  const void* planes[4] = {&dummy, nullptr, &dummy, &dummy};
  ASSERT_EQ(JFKSetValidInput(d, planes, 1), 0u);
  EXPECT_NE(JFKGetInkQuantityBuf(d, 0, 0), nullptr);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 1, 0), nullptr);  // null pointer of line 0
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 0, 1), nullptr);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 1, 1), nullptr);
  ASSERT_EQ(JFKSetVExpansion(d, 1), 0u);
  EXPECT_EQ(JFKGetInkQuantityBuf(d, 0, 1), JFKGetInkQuantityBuf(d, 0, 0));

  ASSERT_EQ(JFKSetVExpansion(d, 0), 0u);
  ASSERT_EQ(JFKSetValidInput(d, planes, 2), 0u);
  EXPECT_NE(JFKGetInkQuantityBuf(d, 0, 1), nullptr);
  EXPECT_NE(JFKGetInkQuantityBuf(d, 1, 1), nullptr);
  // Three lines exceed the two that are stored, and a null pointer array is refused as well.
  EXPECT_EQ(JFKSetValidInput(d, planes, 3), 1u);
  EXPECT_EQ(JFKSetValidInput(d, nullptr, 1), 1u);
}

TEST(JFKIntermediateData, WritingAreaEndsAtTheLineWidth) {
  JfkMemory mem;
  JFKIntermediateData* d = JFKCreateIntermediateData(1, 100, 1, 0, nullptr, -1, mem.get());
  ASSERT_NE(d, nullptr);
  uint32_t start = 9, width = 9;
  // Before any area is set, the written area reads as start 0 and width 0.
  ASSERT_EQ(JFKGetWrittenArea(d, &start, &width), 0u);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(width, 0u);
  // End 104 equals the padded line width for width 100; it is the largest end accepted, as 105 is
  // refused below.
  EXPECT_EQ(JFKSetWritingArea(d, 4, 104), 0u);
  struct Case { int32_t s, e; };
  // These cases are refused: an end past the line width, a start after the end, and a negative
  // start.
  for (const Case& c : {Case{0, 105}, Case{5, 4}, Case{-1, 3}}) {
    EXPECT_EQ(JFKSetWritingArea(d, c.s, c.e), 1u) << c.s << " " << c.e;
  }
  // Refused calls leave the last accepted area in place: start 4 and width 104 - 4 = 100.
  ASSERT_EQ(JFKGetWrittenArea(d, &start, &width), 0u);
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(width, 100u);
  // A start equal to the end, an empty area, is accepted.
  EXPECT_EQ(JFKSetWritingArea(d, 7, 7), 0u);
  EXPECT_EQ(JFKGetWrittenArea(d, nullptr, &width), 1u);
  EXPECT_EQ(JFKSetWritingArea(nullptr, 0, 0), 1u);
}

TEST(JFKIntermediateData, CreationRefusalsAndNullBlock) {
  JfkMemory mem;
  struct Case { int32_t n, width; uint32_t elem, intent; int32_t clear; };
  // The refused cases show the accepted ranges: 1 to 12 inks, a positive width, element size 1 or
  // 2, intent 0 or 1, clear position -1 to N-1, and a block that can be sized, which fails for 12
  // inks of two-byte elements at a width near the int32 limit.
  for (const Case& c : {Case{0, 10, 1, 0, -1}, Case{13, 10, 1, 0, -1}, Case{1, 0, 1, 0, -1},
                        Case{1, -5, 1, 0, -1}, Case{1, 10, 0, 0, -1}, Case{1, 10, 3, 0, -1},
                        Case{1, 10, 1, 2, -1}, Case{4, 10, 1, 0, 4}, Case{4, 10, 1, 0, -2},
                        Case{12, 0x7FFFFFF0, 2, 1, -1}}) {
    EXPECT_EQ(JFKCreateIntermediateData(c.n, c.width, c.elem, c.intent, nullptr, c.clear, mem.get()),
              nullptr)
        << c.n << " " << c.width << " " << c.elem << " " << c.intent << " " << c.clear;
  }
  // A null memory block makes creation fail even when every other argument is valid.
  EXPECT_EQ(JFKCreateIntermediateData(1, 10, 1, 0, nullptr, -1, nullptr), nullptr);

  EXPECT_EQ(JFKGet1Color1LinePixelSize(nullptr), 0);
  EXPECT_EQ(JFKGetInkNum(nullptr), 0);
  // The getters return 0 for a null data pointer, except element size, which returns 0xFFFFFFFF.
  EXPECT_EQ(JFKGetInkElementSize(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(JFKGetIntermClearPos(nullptr), 0);
  EXPECT_EQ(JFKGetReductionMethod(nullptr), 0u);
  EXPECT_EQ(JFKSetReductionMethod(nullptr, 0), 1u);

  JFKIntermediateData* d = JFKCreateIntermediateData(1, 10, 1, 0, nullptr, -1, mem.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(JFKSetReductionMethod(d, 1), 0u);
  // Method 2 is refused and leaves the earlier setting of 1 in place.
  EXPECT_EQ(JFKSetReductionMethod(d, 2), 1u);
  EXPECT_EQ(JFKGetReductionMethod(d), 1u);
}

}  // namespace
