// The walk over a tiled threshold matrix shared by the dither kernels and the
// hybrid error-diffusion kernels: where a line's first group of four pixels
// sits in the matrix, the four thresholds of the current group, and the step
// to the next group.
//
// The matrix repeats across the line with each further horizontal repetition
// shifted down by shift Y rows, and down the page with each further vertical
// repetition shifted right by shift X columns. Every stored row carries at
// least three entries past column W - 1 that continue with columns 0, 1, 2 of
// the row the next horizontal repetition places there, so a group's four
// entries are read in one run without a wrap test per pixel.
#ifndef QZ_HALFTONE_BINARIZE_JFKDITHERWALK_H
#define QZ_HALFTONE_BINARIZE_JFKDITHERWALK_H

#include <cstddef>
#include <cstdint>

// One colour's threshold matrix as the kernels read it. Stored thresholds are
// the raw thresholds plus 0x2000. The data binding guarantees width >= 4,
// height >= 1 and stride >= width + 3 with the row extension described above.
struct JFKDitherMatrixView {
  const uint16_t* thresholds;  // row r starts at entry r x stride
  uint32_t width;
  uint32_t height;
  uint32_t shiftX;
  uint32_t shiftY;
  uint32_t stride;
};

struct JFKDitherWalk {
  const uint16_t* base;
  size_t col;      // column of the group's first pixel, 0..width-1
  size_t width;
  size_t rowOff;   // row x stride
  size_t stepOff;  // (shift Y mod height) x stride
  size_t wrapOff;  // height x stride

  // Position of the group that starts at pixel groupStart on the given line,
  // the matrix placed at offsets (xo, yo). Computed in 64 bits and reduced
  // term by term, so it equals the exact position modulo W and H for any
  // inputs; shift Y is taken modulo H.
  static JFKDitherWalk Start(const JFKDitherMatrixView& m, uint32_t xo, uint32_t yo, uint32_t line,
                             uint32_t groupStart) {
    const uint64_t w = m.width;
    const uint64_t h = m.height;
    const uint64_t down = uint64_t{yo} + line;
    const uint64_t across = uint64_t{groupStart} + xo;
    const uint64_t col = ((down / h) % w * (m.shiftX % w) + across % w) % w;
    const uint64_t row = ((across / w) % h * (m.shiftY % h) + down % h) % h;
    JFKDitherWalk walk;
    walk.base = m.thresholds;
    walk.col = static_cast<size_t>(col);
    walk.width = static_cast<size_t>(w);
    walk.rowOff = static_cast<size_t>(row) * m.stride;
    walk.stepOff = static_cast<size_t>(m.shiftY % h) * m.stride;
    walk.wrapOff = static_cast<size_t>(h) * m.stride;
    return walk;
  }

  // The four stored thresholds of the current group, first pixel first.
  const uint16_t* Group() const { return base + rowOff + col; }

  // To the next group of four: past column W the walk continues in the row
  // shift Y further down (width >= 4, so one wrap at most).
  void Advance() {
    col += 4;
    if (col >= width) {
      col -= width;
      rowOff += stepOff;
      if (rowOff >= wrapOff) rowOff -= wrapOff;
    }
  }
};

#endif
