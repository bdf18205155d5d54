/*
 * Supplies the pieces of the per-pixel models: the node index of a colour, an ink byte of a LUT
 * element, smoothing against the remembered previous pixel, the flatness test and rounded means of
 * a 2x2 square, and the pattern-dither step with its re-lookup. ModelMemory and ModelPd carry
 * state from pixel to pixel, and ModelPdBreak clears the pattern-dither state between runs.
 */
#include "support/KernelFixtureModel.h"

namespace k3test {

uint32_t ModelLut::Index(const int c[4], int o) const {
  const int bits = components == 3 ? 6 : 5;
  uint32_t index = 0;
  // Each component's position plus offset o, shifted down by 8, becomes a 6-bit field (three
  // components) or a 5-bit field (four), the first component highest, as in CoordLut's layout.
  for (int k = 0; k < components; ++k) index = index << bits | static_cast<uint32_t>((Pos(c[k]) + o) >> 8);
  return index;
}

int ModelLut::Ink(int el, uint32_t index, int k) const {
  // An entry has (n + 3) / 4 words; ink k is in word k / 4 at the lane kInkShift gives.
  const uint32_t w = e[el]->grid[index * ((n + 3) / 4) + k / 4];
  return static_cast<int>((w >> kInkShift[k % 4]) & 0xFF);
}

void ModelSmooth(ModelMemory& memory, const int ref[4], int components, int flag, uint32_t s, int n, int ink[12]) {
  constexpr int kWindow[4] = {8, 8, 20, 8};
  // Smoothing needs a remembered pixel of the same intent flag with every component within its
  // window (8, 8, 20, 8); the memory is overwritten either way.
  bool smooth = memory.valid && flag == memory.flag;
  for (int c = 0; c < components; ++c) smooth = smooth && ModelIn(ref[c] - memory.ref[c], kWindow[c]);
  const int r = (s >> 20) & 1;
  for (int k = 0; k < n; ++k) {
    // Averages with a rounding bit from bit 20 of s: previous 100, current 103 and r = 1 give 102.
    if (smooth) ink[k] = (memory.ink[k] + ink[k] + r) >> 1;
    memory.ink[k] = ink[k];
  }
  for (int c = 0; c < components; ++c) memory.ref[c] = ref[c];
  memory.flag = flag;
  memory.valid = true;
}

bool ModelFlatSquare(const ModelPixel& tl, const ModelPixel& tr, const ModelPixel& bl, const ModelPixel& br,
                     int components) {
  bool flat = true;
  for (int c = 0; c < components; ++c) {
    // Only tl-br, tr-tl and tr-bl are tested against 25; the four intent flags must also agree.
    flat = flat && ModelIn(tl.c[c] - br.c[c], 25) && ModelIn(tr.c[c] - tl.c[c], 25) && ModelIn(tr.c[c] - bl.c[c], 25);
  }
  const int f = ModelFlag(tl.intent);
  return flat && f == ModelFlag(tr.intent) && f == ModelFlag(bl.intent) && f == ModelFlag(br.intent);
}

void ModelMeans(const ModelPixel& tl, const ModelPixel& tr, const ModelPixel& bl, const ModelPixel& br, uint32_t s,
                int components, int mean[4]) {
  const int t = (s >> 23) & 3;
  // Adds 0..3 from bits 23 and 24 of s before dividing by 4: 10 + 11 + 11 + 11 + 3 = 46 gives 11.
  for (int c = 0; c < components; ++c) mean[c] = (tl.c[c] + tr.c[c] + bl.c[c] + br.c[c] + t) >> 2;
}

void ModelPdStep(const ModelLut& lut, ModelPd& pd, const int colour[4], int flag, const int key[4], int ink[12]) {
  const uint32_t p0 = lut.e[flag]->lut->patternDitherUpper[0], p2 = lut.e[flag]->lut->patternDitherUpper[2];
  // Ink 0 or 2 takes part only when nonzero and at most its element's upper bound; neither taking
  // part ends the active run.
  const bool t0 = ink[0] != 0 && static_cast<uint32_t>(ink[0]) <= p0;
  const bool t2 = ink[2] != 0 && static_cast<uint32_t>(ink[2]) <= p2;
  if (!t0 && !t2) {
    pd.active = false;
  } else {
    // The cached averages are reused only while active, with the same flag and a colour equal to
    // the stored key.
    bool reuse = pd.active && flag == pd.keyFlag;
    for (int c = 0; c < lut.components; ++c) reuse = reuse && colour[c] == pd.key[c];
    if (!reuse) {
      // The re-lookup: the entries at o + 256 q / E, averaged truncating.
      pd.offset >>= pd.shift;
      int w0 = 0, w2 = 0;
      for (int q = 0; q < pd.entries; ++q) {
        const uint32_t index = lut.Index(colour, pd.offset + 256 / pd.entries * q);
        w0 += lut.Ink(flag, index, 0);
        w2 += lut.Ink(flag, index, 2);
      }
      pd.cache0 = w0 / pd.entries;
      pd.cache2 = w2 / pd.entries;
    }
    if (t0) ink[0] = pd.cache0;
    if (t2) ink[2] = pd.cache2;
    pd.active = true;
  }
  // The key is always updated from `key`, not from `colour`, whether or not the step was active.
  for (int c = 0; c < lut.components; ++c) pd.key[c] = key[c];
  pd.keyFlag = flag;
}

void ModelPdBreak(ModelPd& pd) {
  pd.active = false;
  pd.keyFlag = -1;
}

}  // namespace k3test
