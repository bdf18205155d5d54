// A plain per-pixel model of the three-input kernels, written from their
// description step by step: one ink at a time (no packed entries), explicit
// blocks with the column counter, the input position moved as the
// description moves it, and the random state, block offset and smoothing
// memory as named variables; the walks, the smoothing memory, the flat test
// and the pattern-dither step are the pieces both families' models share
// (support/KernelFixtureModel.h). The kernels are checked against it.
#ifndef QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DREFERENCE_H
#define QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DREFERENCE_H

#include <cstdint>
#include <vector>

#include "halftone/colour/JFKColorCvtSettings.h"
#include "support/KernelFixture.h"

namespace k3ref {

enum class Geometry { kNormal, kExpand, kReduceH };

using Model = k3test::OutputModel;

// The form of the kernel: plain (both null), user table (256 entries laid
// out like node entries) or white print (the kernel's parameter block).
struct Form {
  const uint32_t* userTable = nullptr;
  const JFKWPrintParam* wprint = nullptr;
  // Pattern dither on flat results (upper values from the LUTs).
  bool patternDither = false;
};

void Convert(Geometry g, const k3test::TestLut& e0, const k3test::TestLut& e1, Model& m, uint32_t seed,
             const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end, const Form& form = {});

}  // namespace k3ref

#endif
