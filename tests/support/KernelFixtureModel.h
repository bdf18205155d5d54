// Pieces the per-pixel models of both kernel families (three or four
// components) share, written once from the kernels' description: the LUT
// pair as the models read it (positions, node index, one ink of a node), the
// smoothing memory, the flat test and the block means, and the
// pattern-dither step with its offset, cache and key as named variables,
// and the walks of the three geometries over a band. Every piece works one
// ink and one component at a time, with the number of components as a
// plain value.
#ifndef QZ_TESTS_SUPPORT_KERNELFIXTUREMODEL_H
#define QZ_TESTS_SUPPORT_KERNELFIXTUREMODEL_H

#include <cstdint>

#include "support/KernelFixture.h"

namespace k3test {

// The LUT pair of a model: element 0 for classes 0, 2, 3 and element 1 for
// class 1, n inks, 3 components (64 nodes an axis) or 4 (32 nodes).
struct ModelLut {
  const TestLut* e[2];
  int n;
  int components;

  // Position of value v on an axis (element 0's table for every pixel).
  int Pos(int v) const { return e[0]->lut->preTable[v]; }
  // Node index at offset o: q_k = (P[c_k] + o) >> 8, component 0 the most
  // significant.
  uint32_t Index(const int c[4], int o) const;
  // Ink k of the node entry at index in element el.
  int Ink(int el, uint32_t index, int k) const;
};

// The smoothing memory: the last flat result and its reference.
struct ModelMemory {
  bool valid = false;
  int ref[4] = {};
  int flag = 0;
  int ink[12] = {};
};

// Smoothing of a flat result against the memory (reference within 8, 8,
// 20 and 8 of the memory's, same class flag: the mean with the rounding bit
// 20), then the memory takes the result and the reference.
void ModelSmooth(ModelMemory& memory, const int ref[4], int components, int flag, uint32_t s, int n, int ink[12]);

// Two-column block: TL - BR, TR - TL and TR - BL within 25 on every
// component and the four class flags equal.
bool ModelFlatSquare(const ModelPixel& tl, const ModelPixel& tr, const ModelPixel& bl, const ModelPixel& br,
                     int components);
// The block means with the rounding term of bits 23-24.
void ModelMeans(const ModelPixel& tl, const ModelPixel& tr, const ModelPixel& bl, const ModelPixel& br, uint32_t s,
                int components, int mean[4]);

// Pattern dither of one call: the decaying offset (from 192, shifted right
// by 1, two entries at o + 128 k with three components; from 64, by 2, four
// entries at o + 64 k with four), the active flag, the cached values of
// inks 0 and 2 and the key the last flat result left.
struct ModelPd {
  int offset = 0;
  int shift = 0;
  int entries = 0;
  bool active = false;
  int cache0 = 0, cache2 = 0;
  int key[4] = {-9, -9, -9, -9};
  int keyFlag = -1;

  explicit ModelPd(int components)
      : offset(components == 3 ? 192 : 64), shift(components == 3 ? 1 : 2), entries(components == 3 ? 2 : 4) {}
};

// The step on a flat result's inks after smoothing: `colour` is what was
// looked up (means or pixel), `key` what the next flat result compares
// with. Inks 0 and 2 trigger when non-zero and at most the upper value of
// their LUT colour order in the class's LUT.
void ModelPdStep(const ModelLut& lut, ModelPd& pd, const int colour[4], int flag, const int key[4], int ink[12]);
// A block that is not flat ends the reuse chain.
void ModelPdBreak(ModelPd& pd);

// ---- The geometries' walks --------------------------------------------------
// Each walk declares the written area, moves the input as the description
// moves it, draws the block offset d from the random state s (one step per
// block or output column), hands each block to `block` and writes the
// intent bytes; what a block converts to is the model's own.

// Normal: blocks of output columns x, x + 1 on both lines; at scale 1 a
// block reads two input columns (one for a last block at end - 1), at
// scales 2, 4, 8 one column, each pixel serving scale / 2 blocks (TR = TL,
// BR = BL). block(x, d, s, tl, tr, bl, br, flat) with `flat` the square
// test alone (the form may refuse a flat block).
template <class Block>
void ModelNormalWalk(OutputModel& m, uint32_t seed, BandWalk& w, int32_t scale, int32_t start, int32_t end,
                     int components, Block&& block) {
  const int64_t x0 = static_cast<int64_t>(start) * scale, x1 = static_cast<int64_t>(end) * scale;
  m.SetArea(x0, x1);
  if (start > 0) w.Move(start, 2);
  if (x1 <= x0) return;
  int64_t left = scale;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  for (int64_t x = x0; x < x1; x += 2) {
    const uint32_t d = ModelOffset(x, 1, s, remembered);
    const bool square = x != x1 - 1 && left <= 1;
    const ModelPixel tl = w.Read(0, 0), bl = w.Read(1, 0);
    const ModelPixel tr = square ? w.Read(0, 1) : tl, br = square ? w.Read(1, 1) : bl;
    left -= 2;
    if (left <= 0) {
      const int step = scale == 1 ? 2 : 1;
      w.Move(step, 2);
      left += static_cast<int64_t>(step) * scale;
    }
    // A one-column block repeats TL and BL, so the square's test is the
    // pair's: TL - BL and the class flags of TL and BL.
    block(x, d, s, tl, tr, bl, br, ModelFlatSquare(tl, tr, bl, br, components));
    if (m.hasIntent) {
      m.Intent(0, x) = static_cast<uint8_t>(tl.intent);
      m.Intent(0, x + 1) = static_cast<uint8_t>(tr.intent);
      m.Intent(1, x) = static_cast<uint8_t>(bl.intent);
      m.Intent(1, x + 1) = static_cast<uint8_t>(br.intent);
    }
    s = s * 69069u + 62003u;
  }
}

// ExpandH2NxV2: line 0 only; every input pixel gives scale / 2 blocks of
// columns x, x + 1. block(x, d, s, px).
template <class Block>
void ModelExpandWalk(OutputModel& m, uint32_t seed, BandWalk& w, int32_t scale, int32_t start, int32_t end,
                     Block&& block) {
  m.SetArea(static_cast<int64_t>(start) * scale, static_cast<int64_t>(end) * scale);
  if (start > 0) w.Move(start, 1);
  if (end <= start) return;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  ModelPixel px{};
  for (int64_t i = start; i < end; ++i) {
    for (int j = 0; j < scale; j += 2) {
      const int64_t x = i * scale + j;
      const uint32_t d = ModelOffset(x, 1, s, remembered);
      if (j == 0) {
        px = w.Read(0, 0);
        w.Move(1, 1);
      }
      block(x, d, s, px);
      if (m.hasIntent) m.Intent(0, x) = m.Intent(0, x + 1) = static_cast<uint8_t>(px.intent);
      s = s * 69069u + 62003u;
    }
  }
}

// ReduceH: output column o from input columns 2o, 2o + 1 of both lines (the
// scale a fraction: numerator in bits 0-15, denominator above; the
// offset's deciding bit is bit 0 of o). block(o, d, s, tl, tr, bl, br,
// flat).
template <class Block>
void ModelReduceWalk(OutputModel& m, uint32_t seed, BandWalk& w, int32_t scale, int32_t start, int32_t end,
                     int components, Block&& block) {
  const int32_t hi = scale >> 16, lo = scale & 0xFFFF;
  if (hi == 0) return;
  const int32_t first = start * lo / hi, last = end * lo / hi;
  m.SetArea(first, last);
  if (start > 0) w.Move(start, 2);
  if (first >= last) return;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  for (int64_t o = first; o < last; ++o) {
    const uint32_t d = ModelOffset(o, 0, s, remembered);
    const ModelPixel tl = w.Read(0, 0), tr = w.Read(0, 1), bl = w.Read(1, 0), br = w.Read(1, 1);
    w.Move(2, 2);
    block(o, d, s, tl, tr, bl, br, ModelFlatSquare(tl, tr, bl, br, components));
    if (m.hasIntent) {
      m.Intent(0, o) = static_cast<uint8_t>(tl.intent);
      m.Intent(1, o) = static_cast<uint8_t>(bl.intent);
    }
    s = s * 69069u + 62003u;
  }
}

}  // namespace k3test

#endif
