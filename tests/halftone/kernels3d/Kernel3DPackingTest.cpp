// The packed arithmetic of the kernels against the per-value rules it
// stands for, over every pair of values: byte means of packed entries, and
// range tests of components held in 12-bit fields.
#include <gtest/gtest.h>

#include <cstdlib>

#include "halftone/kernels3d/JFKColorConvert3DCore.h"

using namespace jfk3d;

// Every byte of a 64-bit chunk averages as (a + b + r) >> 1 on its own, with
// its neighbours at their extremes so that a carry or borrow would show.
TEST(Kernel3DPacking, ByteMeanIsThePerInkMean) {
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t b = 0; b < 256; ++b) {
        for (int byte : {0, 3, 4, 7}) {
          const uint64_t fillA = 0xFF00FF00FF00FF00ull, fillB = 0xFF00FF00FF00FF00ull;
          const uint64_t mask = 0xFFull << (8 * byte);
          const uint64_t pa = (fillA & ~mask) | (static_cast<uint64_t>(a) << (8 * byte));
          const uint64_t pb = (fillB & ~mask) | (static_cast<uint64_t>(b) << (8 * byte));
          const uint64_t m = ByteMean(pa, pb, r);
          ASSERT_EQ((m >> (8 * byte)) & 0xFF, (a + b + r) >> 1) << a << " " << b << " " << r;
          for (int other = 0; other < 8; ++other) {
            if (other == byte) continue;
            const uint64_t va = (pa >> (8 * other)) & 0xFF, vb = (pb >> (8 * other)) & 0xFF;
            ASSERT_EQ((m >> (8 * other)) & 0xFF, (va + vb + r) >> 1);
          }
        }
      }
    }
  }
}

// A field's test depends on its own difference only: within -L .. L is in
// range, whatever the other fields hold.
TEST(Kernel3DPacking, RangeTestPerField) {
  auto flat = [](uint64_t a, uint64_t b) { return OutOfRange<25, 25, 25>(a, b) == 0; };
  auto near = [](uint64_t a, uint64_t b) { return OutOfRange<8, 8, 20>(a, b) == 0; };
  const uint32_t others[] = {0, 255};
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      const int diff = static_cast<int>(a) - static_cast<int>(b);
      for (uint32_t o : others) {
        // The other fields equal in both words (difference 0).
        ASSERT_EQ(flat(PackColour(a, o, o), PackColour(b, o, o)), std::abs(diff) <= 25);
        ASSERT_EQ(flat(PackColour(o, a, o), PackColour(o, b, o)), std::abs(diff) <= 25);
        ASSERT_EQ(flat(PackColour(o, o, a), PackColour(o, o, b)), std::abs(diff) <= 25);
        ASSERT_EQ(near(PackColour(a, o, o), PackColour(b, o, o)), std::abs(diff) <= 8);
        ASSERT_EQ(near(PackColour(o, a, o), PackColour(o, b, o)), std::abs(diff) <= 8);
        ASSERT_EQ(near(PackColour(o, o, a), PackColour(o, o, b)), std::abs(diff) <= 20);
      }
      // The other fields at the largest differences either way still in
      // range: the result follows this field alone.
      ASSERT_EQ(flat(PackColour(a, 25, 0), PackColour(b, 0, 25)), std::abs(diff) <= 25);
      ASSERT_EQ(flat(PackColour(255, a, 230), PackColour(230, b, 255)), std::abs(diff) <= 25);
    }
  }
}
