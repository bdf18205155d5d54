// A plain per-pixel model of the four-input kernels, written from their
// description step by step: one ink at a time (no packed entries or lanes),
// explicit blocks with the column counter, the input position moved as the
// description moves it, the random state, block offset and smoothing memory
// as named variables, and the user-table and under-white rules as the
// description states them, and the pattern-dither step with its offset,
// flag, cache and key as named variables. The walks, the smoothing memory,
// the flat test and the pattern-dither step are the pieces both families'
// models share (support/KernelFixtureModel.h). The kernels are checked
// against it.
#ifndef QZ_TESTS_HALFTONE_KERNELS4D_KERNEL4DREFERENCE_H
#define QZ_TESTS_HALFTONE_KERNELS4D_KERNEL4DREFERENCE_H

#include <cstdint>

#include "support/KernelFixture.h"

namespace k4ref {

enum class Geometry { kNormal, kExpand, kReduceH };

struct Form {
  const uint32_t* userTable = nullptr;  // non-null: the user-table form
  bool underWhite = false;
  int32_t clearPos = -1;  // the under-white ink (outside 0 .. N - 1: none)
  bool patternDither = false;  // upper values from the LUTs
};

void Convert(Geometry g, const Form& form, const k3test::TestLut& e0, const k3test::TestLut& e1,
             k3test::OutputModel& m, uint32_t seed, const k3test::TestBand& band, int32_t scale, int32_t start,
             int32_t end);

}  // namespace k4ref

#endif
