/*
 * Models the three-input kernels one pixel and one ink at a time. Convert bundles the two test
 * LUTs, the model's ink count and the form into a Lut, then hands a per-block callback to the
 * shared walk for the chosen geometry. Flat blocks go through FlatInks (two averaged lookups,
 * optional smoothing) and then the pattern-dither step. Other blocks are looked up pixel by pixel,
 * which resets the smoothing memory and the pattern-dither run. Normal and Expand write through
 * Out's white-print output mode, while ReduceH writes raw inks and never smooths.
 */
#include "Kernel3DReference.h"

#include <algorithm>
#include <stdexcept>

#include "support/KernelFixtureModel.h"

namespace k3ref {

namespace {

using Px = k3test::ModelPixel;
using Walk = k3test::BandWalk;
using k3test::ModelFlag;

constexpr int kComponents = 3;

// The model's LUT pair and the kernel's form.
struct Lut : k3test::ModelLut {
  Form form;
};

int Flag(uint32_t intent) { return ModelFlag(intent); }

using Memory = k3test::ModelMemory;

int Largest(const int c[3]) { return std::max({c[0], c[1], c[2]}); }

// The white-print step on the inks of one fetched entry, from element el,
// for a colour whose largest component is M.
void WprintStep(const Lut& lut, int el, int M, int ink[12]) {
  // Flag bit 1 recomputes the white ink from the other amounts and bit 2 scales every amount by a
  // curve; with no bits set the inks are left as fetched.
  const JFKWPrintParam& p = *lut.form.wprint;
  if (p.flags == 0) return;
  const JFKColorCvtLut& table = *lut.e[el]->lut;
  const int W = p.wInkIndex;
  uint64_t amount[12];
  // Work in decoded amounts; the encode step at the end turns them back into ink values.
  for (int k = 0; k < lut.n; ++k) amount[k] = table.decTable[ink[k]];
  if (p.flags & 1) {
    uint64_t S = 0;
    for (int k = 0; k < lut.n; ++k) S += std::min<uint64_t>(amount[k] * p.weight[k], p.cap[k]);
    const uint64_t U = p.upper, L = p.lower;
    // With U=1000 and L=200, S=300 gives base 700, while S=900 fails S<800 and gives base 200.
    const uint64_t base = S < U - L ? U - S : L;
    const uint64_t x = base * p.multiplier;
    uint64_t w;
    // The upper bound is tested first, so it wins if the scaled bounds cross.
    if (x > p.upperScaled) {
      w = p.upperScaled;
    } else {
      w = std::max<uint64_t>(x, p.lowerScaled);
    }
    // Rounds away 12 fraction bits, so w=8192 gives 2.
    amount[W] = (w + 2048) >> 12;
  }
  const int T = static_cast<int32_t>(p.maxValue);
  if ((p.flags & 2) && M <= T) {
    uint64_t inkFactor = 0, wFactor = 0;
    if (T > 0) {
      // Maps M from 0..T onto 0..255 with rounding: T=200, M=100 gives (25500+100)/200 = 128. With
      // T<=0 both factors stay 0, so every amount becomes 0.
      const int q = (M * 255 + (T >> 1)) / T;
      inkFactor = p.curve[0][q];
      wFactor = p.curve[1][q];
    }
    for (int k = 0; k < lut.n; ++k) amount[k] = (amount[k] * (k == W ? wFactor : inkFactor) + 2048) >> 12;
  }
  for (int k = 0; k < lut.n; ++k) {
    // The clamped amount splits into a high-byte index and a low-byte fraction for linear
    // interpolation in encTable. Amounts of 65280 and up read entry 256, and the +16 >> 5 rounds
    // off five bits.
    const uint64_t a = std::min<uint64_t>(amount[k], 65535);
    const uint32_t i = static_cast<uint32_t>(a >> 8), f = static_cast<uint32_t>(a & 255);
    const uint32_t* t = table.encTable;
    ink[k] = static_cast<int>((t[i] + (((t[i + 1] - t[i]) * f) >> 8) + 16) >> 5);
  }
}

// The inks of a fetched entry as the form hands them on.
void Fetch(const Lut& lut, int el, uint32_t index, int M, int ink[12]) {
  for (int k = 0; k < lut.n; ++k) ink[k] = lut.Ink(el, index, k);
  if (lut.form.wprint) WprintStep(lut, el, M, ink);
}

// A pixel of a block that is not flat: a user-table entry, or the lookup
// at the block offset.
void PixelInks(const Lut& lut, const Px& px, uint32_t d, int ink[12]) {
  // Only pixels whose intent has bit value 4 read the user table, and only in user-table forms.
  // c[2] picks the entry, which is (n+3)/4 words long (2 words for 7 inks).
  if (lut.form.userTable && (px.intent & 4)) {
    const uint32_t* entry = lut.form.userTable + px.c[2] * ((lut.n + 3) / 4);
    // Four inks share a word: ink k is a byte of word k/4 at the shift for k%4.
    for (int k = 0; k < lut.n; ++k) ink[k] = static_cast<int>((entry[k / 4] >> k3test::kInkShift[k % 4]) & 0xFF);
    return;
  }
  // The LUT is chosen by the intent's flag, the lookup uses block offset d, and the white-print
  // step gets the largest component.
  Fetch(lut, Flag(px.intent), lut.Index(px.c, static_cast<int>(d)), Largest(px.c), ink);
}

// The pattern-dither step of the pattern-dither form.
void PdStep(const Lut& lut, k3test::ModelPd& pd, const int colour[3], int flag, const int key[3], int ink[12]) {
  if (lut.form.patternDither) k3test::ModelPdStep(lut, pd, colour, flag, key, ink);
}

// Ink k's value as the output mode writes it.
uint8_t Out(const Lut& lut, int k, int v) {
  if (!lut.form.wprint) return static_cast<uint8_t>(v);
  const JFKWPrintParam& p = *lut.form.wprint;
  const bool w = k == p.wInkIndex;
  // Mode 0 keeps only the white ink, mode 1 keeps all but the white ink, and any other mode passes
  // everything.
  if (p.outputMode == 0) return static_cast<uint8_t>(w ? v : 0);
  if (p.outputMode == 1) return static_cast<uint8_t>(w ? 0 : v);
  return static_cast<uint8_t>(v);
}

// Two-offset lookup, then smoothing against the memory when asked.
void FlatInks(const Lut& lut, const int colour[3], int flag, uint32_t d, uint32_t s, Memory* memory,
              const int refColour[3], int out[12]) {
  // The two lookups sit 128 apart from half the block offset.
  const int o1 = static_cast<int>(d >> 1), o2 = o1 + 128;
  int a[12], b[12];
  Fetch(lut, flag, lut.Index(colour, o1), Largest(colour), a);
  Fetch(lut, flag, lut.Index(colour, o2), Largest(colour), b);
  // Bit 22 of s is the rounding bit: a=10, b=13 gives 12 with r=1 and 11 with r=0.
  const int r = (s >> 22) & 1;
  for (int k = 0; k < lut.n; ++k) out[k] = (a[k] + b[k] + r) >> 1;
  // Smoothing runs only when a memory is passed; ReduceH passes null.
  if (memory) k3test::ModelSmooth(*memory, refColour, kComponents, flag, s, lut.n, out);
}

void Normal(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  Memory memory;
  k3test::ModelPd pd(kComponents);
  k3test::ModelNormalWalk(m, seed, w, scale, start, end, kComponents,
                          [&](int64_t x, uint32_t d, uint32_t s, const Px& tl, const Px& tr, const Px& bl,
                              const Px& br, bool flat) {
    // A user-table pixel makes its block not flat.
    if (lut.form.userTable && ((tl.intent | tr.intent | bl.intent | br.intent) & 4)) flat = false;
    if (flat) {
      int mean[4];
      k3test::ModelMeans(tl, tr, bl, br, s, kComponents, mean);
      int ink[12];
      // The top-left pixel supplies the flag, the smoothing reference and the pattern-dither key
      // for the whole 2x2 block.
      FlatInks(lut, mean, Flag(tl.intent), d, s, &memory, tl.c, ink);
      PdStep(lut, pd, mean, Flag(tl.intent), tl.c, ink);
      for (int k = 0; k < lut.n; ++k) {
        m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = Out(lut, k, ink[k]);
        m.Ink(k, 1, x) = m.Ink(k, 1, x + 1) = Out(lut, k, ink[k]);
      }
    } else {
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) PixelInks(lut, *px[p], d, ink[p]);
      for (int k = 0; k < lut.n; ++k) {
        m.Ink(k, 0, x) = Out(lut, k, ink[0][k]);
        m.Ink(k, 0, x + 1) = Out(lut, k, ink[1][k]);
        m.Ink(k, 1, x) = Out(lut, k, ink[2][k]);
        m.Ink(k, 1, x + 1) = Out(lut, k, ink[3][k]);
      }
      // A non-flat block stops the next flat block from smoothing against results from before it.
      memory.valid = false;
      k3test::ModelPdBreak(pd);
    }
  });
}

void Expand(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  Memory memory;
  k3test::ModelPd pd(kComponents);
  // Every pixel takes the flat path and fills two columns of row 0. The memory and the
  // pattern-dither run are never broken here.
  k3test::ModelExpandWalk(m, seed, w, scale, start, end, [&](int64_t x, uint32_t d, uint32_t s, const Px& px) {
    int ink[12];
    FlatInks(lut, px.c, Flag(px.intent), d, s, &memory, px.c, ink);
    PdStep(lut, pd, px.c, Flag(px.intent), px.c, ink);
    for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = Out(lut, k, ink[k]);
  });
}

int LinearMean(int a, int b, const k3test::TestLut& la, const k3test::TestLut& lb) {
  return k3test::ModelLinearMean(a, b, la, lb);
}

void ReduceH(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  k3test::ModelPd pd(kComponents);
  k3test::ModelReduceWalk(m, seed, w, scale, start, end, kComponents,
                          [&](int64_t o, uint32_t d, uint32_t s, const Px& tl, const Px& tr, const Px& bl,
                              const Px& br, bool flat) {
    const int f[4] = {Flag(tl.intent), Flag(tr.intent), Flag(bl.intent), Flag(br.intent)};
    if (flat) {
      int mean[4];
      k3test::ModelMeans(tl, tr, bl, br, s, kComponents, mean);
      int ink[12];
      FlatInks(lut, mean, f[0], d, s, nullptr, nullptr, ink);
      // The key here is the block mean, not the top-left colour.
      PdStep(lut, pd, mean, f[0], mean, ink);
      for (int k = 0; k < lut.n; ++k) {
        // Flat results skip Out, so white-print output modes do not apply in this geometry.
        m.Ink(k, 0, o) = static_cast<uint8_t>(ink[k]);
        m.Ink(k, 1, o) = static_cast<uint8_t>(ink[k]);
      }
    } else {
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) {
        const uint32_t index = lut.Index(px[p]->c, static_cast<int>(d));
        // Raw LUT inks with no white-print step or user table.
        for (int k = 0; k < lut.n; ++k) ink[p][k] = lut.Ink(f[p], index, k);
      }
      for (int k = 0; k < lut.n; ++k) {
        // Method 0 averages each horizontal pair with truncation (5 and 8 give 6); other methods
        // use the linear mean on each pixel's own LUT.
        if (m.method == 0) {
          m.Ink(k, 0, o) = static_cast<uint8_t>((ink[0][k] + ink[1][k]) >> 1);
          m.Ink(k, 1, o) = static_cast<uint8_t>((ink[2][k] + ink[3][k]) >> 1);
        } else {
          m.Ink(k, 0, o) = static_cast<uint8_t>(LinearMean(ink[0][k], ink[1][k], *lut.e[f[0]], *lut.e[f[1]]));
          m.Ink(k, 1, o) = static_cast<uint8_t>(LinearMean(ink[2][k], ink[3][k], *lut.e[f[2]], *lut.e[f[3]]));
        }
      }
      k3test::ModelPdBreak(pd);
    }
  });
}

}  // namespace

void Convert(Geometry g, const k3test::TestLut& e0, const k3test::TestLut& e1, Model& m, uint32_t seed,
             const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end, const Form& form) {
  // The entry pair is indexed by flag, and the ink count comes from the model.
  const Lut lut{{{&e0, &e1}, m.n, kComponents}, form};
  Walk w{band};
  // There is no default case, so a geometry outside the three leaves m unchanged.
  switch (g) {
    case Geometry::kNormal:
      Normal(lut, m, seed, w, scale, start, end);
      break;
    case Geometry::kExpand:
      Expand(lut, m, seed, w, scale, start, end);
      break;
    case Geometry::kReduceH:
      ReduceH(lut, m, seed, w, scale, start, end);
      break;
  }
}

}  // namespace k3ref
