// The colour kernels reached through an engine instance, for both families
// (three or four components): one band of planar rows with an intent byte a
// pixel through JFK_ConvertColor, the pieces a per-pixel model needs to
// convert the same band (copies of the instance's LUT pair, the kernel's
// seed, empty output lines) and the comparisons of the rows with a model's.
#ifndef QZ_TESTS_SUPPORT_KERNELFIXTUREENGINE_H
#define QZ_TESTS_SUPPORT_KERNELFIXTUREENGINE_H

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "halftone/colour/JFKColorCvt.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "jfk_engine.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"
#include "support/KernelFixture.h"

namespace k3test {

// The conversion object of an instance whose job has started.
JFKColorCvt* EngineCvt(void* handle);

// A test LUT that is a copy of one of an instance's LUT objects, on the
// 64-node (components 3) or 32-node (components 4) grid.
std::unique_ptr<TestLut> CopyOfLut(const JFKColorCvtLut& from, int inks, int components);

// A user colour table of three entries: ink k of entry j is 40 j + 10 k + 5.
qztest::Blob ThreeEntryUserTable(int inks);

// One line of gradients with noise for a band of the engine tests: pixel i
// has v = (13 i + 7 which) mod 256 and components v, 255 - v, 3v, 5v (mod
// 256); intent class 1 where i mod 9 is 4, the user-table mark 0x04 where i
// mod 7 is 3, whose last component then names entry (i / 7) mod 4 (entries
// 0-2 and one past a three-entry table).
std::vector<PixelIn> GradientLine(int which, int width, int components);

struct EngineBand {
  int components = 3;
  int inks = 0;
  int width = 0;       // input pixels
  uint32_t scale = 1;  // 1, 2, 4, 8 or 0x20001 (halving)
  int lines = 2;       // 1: line 0 repeated, the vertically expanded band
  int lineNumber = 0;
};

// What one band call gave, and what a model needs for the same band.
struct EngineRows {
  std::vector<std::vector<uint8_t>> rows;  // line l, ink k: rows[l * inks + k]
  int written = 0;                         // output columns from 0
  std::unique_ptr<TestBand> band;
  std::unique_ptr<TestLut> e0, e1;  // the instance's LUT pair
  uint32_t seed = 0;                // the kernel's seed for the band's line number
  OutputModel model;                // zero lines of the output's size, vertical expansion as the band
};

// Converts the band through JFK_ConvertColor (line1 unused when lines is
// 1); a failing call or an unexpected written range fails the test.
EngineRows ConvertThroughEngine(void* handle, const EngineBand& b, const std::vector<PixelIn>& line0,
                                const std::vector<PixelIn>& line1);
// The rows equal the model's lines over the written columns.
void ExpectRowsOfModel(const EngineRows& r, const EngineBand& b, const OutputModel& m);
// Line 0 of the two models differs in inks 0 and 2 (LUT colour orders 0 and
// 2) and in no other ink.
void ExpectDifferInOrders02Only(const OutputModel& m, const OutputModel& other);

// The set-up both families' engine-form tests share: an instance of
// `components` input components with an intent plane (planar rows, one
// intent byte a pixel) on the resources in set_, the counting host reset
// before and checked after. Base: ::testing::Test or TestWithParam<...>.
template <class Base>
class EngineFormsFixture : public Base {
 protected:
  // Before the test's own resources: error state, host counters, image and
  // halftone records, default options.
  void Begin(int components, uint32_t inkSet, int width) {
    JFKSetErrorInfo(0);
    qztest::JfkHost::Reset();
    image_ = {static_cast<uint32_t>(components), 1, 1, 1, static_cast<uint32_t>(width)};
    halftone_ = qztest::DefaultHalftoneInfo(inkSet);
    ASSERT_EQ(JFK_GetDefaultValue(&option_), 0u);
  }
  // After the instance is deleted: every host block freed.
  void End() {
    EXPECT_EQ(qztest::JfkHost::live, 0);
    JFKSetErrorInfo(0);
  }
  JFKColorCvt* Cvt() const { return EngineCvt(handle_); }

  qztest::EngineResourceSet set_;
  _JFK_CALLBACK_FUNC cb_{};
  _JFK_IMAGE_INFO image_{};
  _JFK_HALFTONE_INFO halftone_{};
  _JFK_OPTION_INFO option_{};
  qztest::Blob user_;
  void* handle_ = nullptr;
};

}  // namespace k3test

#endif
