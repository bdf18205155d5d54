// Test data for the dither kernels: a threshold matrix stored with its row
// extension, SML values and a plain per-pixel model of what a kernel writes.
#ifndef QZ_TESTS_HALFTONE_BINARIZE_DITHERFIXTURE_H
#define QZ_TESTS_HALFTONE_BINARIZE_DITHERFIXTURE_H

#include <cstdint>
#include <vector>

#include "halftone/binarize/JFKDitherWalk.h"

namespace dithertest {

// A matrix given by its raw thresholds (0..4095), row-major H x W, stored as
// the data binding does: raw + 0x2000, each row followed by columns 0, 1, 2 ...
// of the row shift Y further down.
struct Matrix {
  uint32_t width = 0, height = 0, shiftX = 0, shiftY = 0, stride = 0;
  std::vector<uint16_t> raw;
  std::vector<uint16_t> stored;

  Matrix(uint32_t w, uint32_t h, uint32_t sx, uint32_t sy, std::vector<uint16_t> rawRows, uint32_t strideIn = 0);
  uint16_t Raw(uint32_t r, uint32_t c) const { return raw[r * width + c]; }
  JFKDitherMatrixView View() const { return {stored.data(), width, height, shiftX, shiftY, stride}; }
};

struct Area {
  int32_t x = 0, w = 0;
  uint32_t xo = 0, yo = 0, line = 0;
};

// What the kernel of the given depth and zero-group rule writes: out is the
// output line before the call and becomes the expected line; counts gets the
// expected counters 1..3. samples are tones (already clamped by the caller's
// rule); values as the kernel reads them.
void Model(int bits, bool skipZero, const Matrix& m, const Area& a, const std::vector<uint32_t>& tones,
           const std::vector<uint32_t>& values, std::vector<uint8_t>& out, uint32_t counts[4]);

}  // namespace dithertest

#endif
