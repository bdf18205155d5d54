// The threshold matrix and SML values the dither and hybrid error-diffusion
// benchmarks binarise with: 64 x 64 random raw thresholds stored as the data
// binding does (raw + 0x2000, rows extended by the row shift Y down), and
// per tone S+M+L = 16 t, M+L = 10 t, L = 4 t (one value 16 t for 1 bit).
#ifndef QZ_BENCH_BENCHDITHERDATA_H
#define QZ_BENCH_BENCHDITHERDATA_H

#include <cstdint>
#include <random>
#include <vector>

#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKDitherWalk.h"

struct BenchDitherData {
  std::vector<uint16_t> stored;
  JFKDitherMatrixView matrix{};
  std::vector<uint32_t> values;

  // The matrix as the data binding hands it to the kernels.
  JFKDthSingleInfo Info() {
    JFKDthSingleInfo info{};
    info.width = matrix.width;
    info.height = matrix.height;
    info.shiftH = matrix.shiftX;
    info.shiftV = matrix.shiftY;
    info.thresh16 = stored.data();
    info.stride = matrix.stride;
    return info;
  }

  explicit BenchDitherData(int bits) {
    constexpr uint32_t w = 64, h = 64, shiftY = 17, stride = (w + 4) & ~1u;
    std::mt19937 rng(5);
    std::vector<uint16_t> raw(w * h);
    for (auto& t : raw) t = static_cast<uint16_t>(rng() % 4096);
    stored.resize(stride * h);
    for (uint32_t r = 0; r < h; ++r) {
      for (uint32_t c = 0; c < stride; ++c) {
        stored[r * stride + c] = static_cast<uint16_t>(raw[(c < w ? r : (r + shiftY) % h) * w + c % w] + 0x2000);
      }
    }
    matrix = {stored.data(), w, h, 23, shiftY, stride};
    for (uint32_t t = 0; t < 256; ++t) {
      if (bits == 1) {
        values.push_back(16 * t);
      } else {
        values.insert(values.end(), {16 * t, 10 * t, 4 * t});
      }
    }
  }
};

#endif
