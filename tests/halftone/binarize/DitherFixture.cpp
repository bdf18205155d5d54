/*
 * Builds the stored form of a test threshold matrix and computes, pixel by pixel, the output line
 * and the dot counters a dither kernel is expected to produce. Matrix keeps the raw thresholds
 * next to the offset, row-extended copy that the kernels read. Model reads the raw values through
 * Raw and walks the same tiling of shifted repeats.
 */
#include "DitherFixture.h"

#include <stdexcept>

namespace dithertest {

Matrix::Matrix(uint32_t w, uint32_t h, uint32_t sx, uint32_t sy, std::vector<uint16_t> rawRows, uint32_t strideIn)
    : width(w), height(h), shiftX(sx), shiftY(sy), raw(std::move(rawRows)) {
  if (raw.size() != size_t{w} * h) throw std::invalid_argument("matrix size");
  // The default stride is w + 4 rounded down to even, so w = 4 gives 8 and w = 3 gives 6, leaving
  // at least three extension columns after each row.
  stride = strideIn != 0 ? strideIn : ((w + 4) & ~1u);
  stored.resize(size_t{stride} * h);
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t c = 0; c < stride; ++c) {
      // Extension columns c >= w repeat column c % w of the row shiftY further down, wrapping at
      // the bottom.
      const uint32_t row = c < w ? r : (r + sy) % h;
      stored[size_t{r} * stride + c] = static_cast<uint16_t>(Raw(row, c % w) + 0x2000);
    }
  }
}

void Model(int bits, bool skipZero, const Matrix& m, const Area& a, const std::vector<uint32_t>& tones,
           const std::vector<uint32_t>& values, std::vector<uint8_t>& out, uint32_t counts[4]) {
  for (int i = 0; i < 4; ++i) counts[i] = 0;
  if (a.w <= 0) return;
  const int64_t perByte = 8 / bits;
  const int64_t x = a.x, end = a.x + a.w;
  // g0 is the first pixel of x's output byte, and the matrix position is measured from there.
  const int64_t g0 = x / perByte * perByte;
  // The matrix cell of the area's first group, then every pixel by its
  // distance from there: each full width further right is shift Y rows down.
  const int64_t W = m.width, H = m.height;
  const int64_t col0 = ((a.yo + int64_t{a.line}) / H * m.shiftX + a.xo + g0) % W;
  const int64_t row0 = ((g0 + a.xo) / W * m.shiftY + a.yo + a.line) % H;
  // The loop runs to the end of the last touched byte, so pixels past end write code 0 while
  // pixels before x in the first byte keep their bits.
  for (int64_t p = x; p < (end + perByte - 1) / perByte * perByte; ++p) {
    uint32_t code = 0;
    if (p < end) {
      const int64_t u = col0 + (p - g0);
      const uint32_t raw = m.Raw(static_cast<uint32_t>((row0 + u / W * m.shiftY) % H), static_cast<uint32_t>(u % W));
      const int64_t gs = p & ~int64_t{3};
      // The zero-group test looks at the aligned group of four tones holding p, not at p alone.
      const bool zero = tones[gs] == 0 && tones[gs + 1] == 0 && tones[gs + 2] == 0 && tones[gs + 3] == 0;
      if (!(skipZero && zero)) {
        const uint32_t t = tones[p];
        if (bits == 1) {
          code = values[t] > raw ? 1 : 0;
        } else {
          for (int k = 0; k < 3; ++k) code += values[t * 3 + k] > raw ? 1 : 0;
        }
      }
      counts[code] += 1;
    }
    // Pixels pack from the high bits: for bits = 2, p % 4 == 0 lands at shift 6 and p % 4 == 3 at
    // shift 0.
    const int shift = 8 - bits * static_cast<int>(p % perByte + 1);
    uint8_t& b = out[p / perByte];
    b = static_cast<uint8_t>((b & ~(((1 << bits) - 1) << shift)) | (code << shift));
  }
  counts[0] = 0;
}

}  // namespace dithertest
