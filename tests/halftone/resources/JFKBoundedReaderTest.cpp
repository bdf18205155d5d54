// Bounded reader: reads inside the data, refusals at and past its end, and
// offsets large enough to wrap a 64-bit sum.
#include <gtest/gtest.h>

#include <cstdint>

#include "halftone/resources/JFKBoundedReader.h"
#include "jfk_engine.h"

namespace {

TEST(JFKBoundedReaderTest, ReadsInsideAndFailsOutside) {
  const uint8_t d[6] = {0x01, 0x02, 0xFE, 0xFF, 0x10, 0x80};
  JFKBoundedReader r(d, sizeof d);
  EXPECT_EQ(r.U16(0), 0x0201);
  EXPECT_EQ(r.I16(2), -2);
  EXPECT_EQ(r.I32(2), static_cast<int32_t>(0x8010FFFE));
  EXPECT_EQ(r.U8(5), 0x80);
  EXPECT_TRUE(r.Has(6, 0));
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.U32(3), 0u);  // one byte short
  EXPECT_FALSE(r.Ok());

  JFKBoundedReader w(d, sizeof d);
  EXPECT_FALSE(w.Has(UINT64_MAX, 2));
  EXPECT_EQ(w.Ptr(2, UINT64_MAX), nullptr);
  EXPECT_FALSE(w.Has(7, 0));

  JFKBoundedReader none(nullptr, 100);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.U8(0), 0);
}

}  // namespace
