// A plain per-pixel model of the three-input kernels, written from their
// description step by step: one ink at a time (no packed entries), explicit
// blocks with the column counter, the input position moved as the
// description moves it, and the random state, block offset and smoothing
// memory as named variables. The kernels are checked against it.
#ifndef QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DREFERENCE_H
#define QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DREFERENCE_H

#include <cstdint>
#include <vector>

#include "Kernel3DFixture.h"
#include "halftone/colour/JFKColorCvtSettings.h"

namespace k3ref {

enum class Geometry { kNormal, kExpand, kReduceH };

// The model of the intermediate object: plane and intent lines (line 1 is
// line 0 under vertical expansion), the written area and the reduction
// method.
struct Model {
  int n = 0;
  int width = 0;  // pixels per line
  bool vexpand = false;
  bool hasIntent = false;
  uint32_t method = 0;
  std::vector<uint8_t> ink[12][2];
  std::vector<uint8_t> intent[2];
  uint32_t areaStart = 0, areaWidth = 0;

  // Copies the current lines and area of an intermediate object.
  static Model Of(const k3test::TestInterm& interm, int n, bool vexpand, uint32_t method);
  uint8_t& Ink(int k, int l, int64_t x);
  uint8_t& Intent(int l, int64_t x);
  void SetArea(int64_t start, int64_t end);
};

// The form of the kernel: plain (both null), user table (256 entries laid
// out like node entries) or white print (the kernel's parameter block).
struct Form {
  const uint32_t* userTable = nullptr;
  const JFKWPrintParam* wprint = nullptr;
};

void Convert(Geometry g, const k3test::TestLut& e0, const k3test::TestLut& e1, Model& m, uint32_t seed,
             const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end, const Form& form = {});

}  // namespace k3ref

#endif
