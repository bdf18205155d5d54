/*
 * Computes the expected ink bytes of the four-input kernels for one band, one ink at a time.
 * Convert builds a two-table LUT view and a band walk, then hands them to Normal, Expand or
 * ReduceH. Each of these drives a walk from the shared fixture model, which calls back once per
 * output position with the dither offset d, the random state s and the input pixels. The callback
 * turns colours into inks by a per-pixel or a per-block lookup, optionally smooths and applies the
 * pattern-dither and under-white steps, and writes bytes into the OutputModel. Smoothing memory
 * and pattern-dither state live across the callbacks of one call only.
 */
#include "Kernel4DReference.h"

#include "support/KernelFixtureModel.h"

namespace k4ref {
namespace {

using k3test::OutputModel;

using Px = k3test::ModelPixel;
using Walk = k3test::BandWalk;

// Bit shift of ink k inside a 32-bit user-table word, indexed by k % 4. Ink 5 gives index 1, so it
// takes bits 16..23.
constexpr int kShift[4] = {0, 16, 8, 24};
// Components of one input colour, passed to every shared model helper.
constexpr int kComponents = 4;

using Lut = k3test::ModelLut;

int Flag(uint32_t intent) { return k3test::ModelFlag(intent); }
// A pixel takes the user-table path only when the form has a table and its own intent has bit
// 0x04.
bool Marked(const Form& form, uint32_t intent) { return form.userTable != nullptr && (intent & 0x04) != 0; }

// Pixel lookup: entries at d/2 and d/2 + 128, (a + b + r) >> 1 with r = bit
// 22; a marked pixel of the user form takes user entry c3 as it is.
void PixelInks(const Lut& lut, const Form& form, const Px& px, uint32_t d, uint32_t s, int out[12]) {
  // Marked pixels skip the LUT, rounding and flag entirely; their row is chosen by component c3
  // alone.
  if (Marked(form, px.intent)) {
    // Each row packs four inks per word, rounded up. With n = 6 a row is 2 words, and ink 5 reads
    // word c3 * 2 + 1 at shift 16.
    const int words = (lut.n + 3) / 4;
    for (int k = 0; k < lut.n; ++k) {
      out[k] = static_cast<int>((form.userTable[px.c[3] * words + k / 4] >> kShift[k % 4]) & 0xFF);
    }
    return;
  }
  // Example: d = 100 gives entries 50 and 178. Inks 3 and 4 average to 4 when bit 22 of s is set
  // and to 3 when it is clear.
  const int o = static_cast<int>(d >> 1);
  const uint32_t i1 = lut.Index(px.c, o), i2 = lut.Index(px.c, o + 128);
  const int r = (s >> 22) & 1;
  const int f = Flag(px.intent);
  for (int k = 0; k < lut.n; ++k) out[k] = (lut.Ink(f, i1, k) + lut.Ink(f, i2, k) + r) >> 1;
}

// Block lookup: entries at d/4 + 64 j, (sum + r) >> 2 with r = bits 21-22.
void BlockInks(const Lut& lut, const int colour[4], int flag, uint32_t d, uint32_t s, int out[12]) {
  // Example: d = 200 gives entries 50, 114, 178 and 242. With inks summing to 10 and r = 2, the
  // result is 12 >> 2 = 3.
  const int q = static_cast<int>(d >> 2);
  uint32_t index[4];
  for (int j = 0; j < 4; ++j) index[j] = lut.Index(colour, q + 64 * j);
  const int r = (s >> 21) & 3;
  for (int k = 0; k < lut.n; ++k) {
    int sum = r;
    for (int j = 0; j < 4; ++j) sum += lut.Ink(flag, index[j], k);
    out[k] = sum >> 2;
  }
}

// The under-white ink's byte of a colour with deciding intent byte: 0 when
// the rule is on, all four components 0 and neither 0x04 nor 0x10 is set.
void UnderWhite(const Form& form, int n, const int colour[4], uint32_t intent, int ink[12]) {
  // The default clearPos of -1 leaves every ink unchanged, as does a position at or past n.
  if (!form.underWhite || form.clearPos < 0 || form.clearPos >= n) return;
  // Masking with 0x14 tests bits 0x04 and 0x10 together, so either bit keeps the ink.
  if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0 && colour[3] == 0 && (intent & 0x14) == 0) {
    ink[form.clearPos] = 0;
  }
}

using Memory = k3test::ModelMemory;

void Smooth(Memory& memory, const int ref[4], int flag, uint32_t s, int n, int ink[12]) {
  k3test::ModelSmooth(memory, ref, kComponents, flag, s, n, ink);
}

void PdStep(const Lut& lut, const Form& form, k3test::ModelPd& pd, const int colour[4], int flag, const int key[4],
            int ink[12]) {
  // With pattern dither off, the inks from the lookup and smoothing pass through unchanged.
  if (form.patternDither) k3test::ModelPdStep(lut, pd, colour, flag, key, ink);
}

void Means(const Px& tl, const Px& tr, const Px& bl, const Px& br, uint32_t s, int mean[4]) {
  k3test::ModelMeans(tl, tr, bl, br, s, kComponents, mean);
}

void Normal(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start,
            int32_t end) {
  Memory memory;
  k3test::ModelPd pd(kComponents);
  k3test::ModelNormalWalk(m, seed, w, scale, start, end, kComponents,
                          [&](int64_t x, uint32_t d, uint32_t s, const Px& tl, const Px& tr, const Px& bl,
                              const Px& br, bool flat) {
    // A user-table pixel anywhere in the 2x2 block forces the per-pixel path, so its table entry
    // is written as is rather than averaged away.
    if (form.userTable != nullptr && ((tl.intent | tr.intent | bl.intent | br.intent) & 0x04) != 0) flat = false;
    // Flat block: the mean colour is looked up once, with the flag and intent of the top-left
    // pixel. Smoothing and the pattern-dither key use the top-left colour, and the same bytes go
    // to both columns of both output rows.
    if (flat) {
      int mean[4], ink[12];
      Means(tl, tr, bl, br, s, mean);
      BlockInks(lut, mean, Flag(tl.intent), d, s, ink);
      Smooth(memory, tl.c, Flag(tl.intent), s, lut.n, ink);
      PdStep(lut, form, pd, mean, Flag(tl.intent), tl.c, ink);
      UnderWhite(form, lut.n, mean, tl.intent, ink);
      for (int k = 0; k < lut.n; ++k) {
        m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = static_cast<uint8_t>(ink[k]);
        m.Ink(k, 1, x) = m.Ink(k, 1, x + 1) = static_cast<uint8_t>(ink[k]);
      }
    } else {
      // The order tl, tr, bl, br matches the writes below: the first two go to row 0 and the last
      // two to row 1, at columns x and x + 1.
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) {
        PixelInks(lut, form, *px[p], d, s, ink[p]);
        UnderWhite(form, lut.n, px[p]->c, px[p]->intent, ink[p]);
      }
      for (int k = 0; k < lut.n; ++k) {
        m.Ink(k, 0, x) = static_cast<uint8_t>(ink[0][k]);
        m.Ink(k, 0, x + 1) = static_cast<uint8_t>(ink[1][k]);
        m.Ink(k, 1, x) = static_cast<uint8_t>(ink[2][k]);
        m.Ink(k, 1, x + 1) = static_cast<uint8_t>(ink[3][k]);
      }
      // The next flat block must not smooth against a colour remembered from before this non-flat
      // block.
      memory.valid = false;
      k3test::ModelPdBreak(pd);
    }
  });
}

void Expand(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start,
            int32_t end) {
  Memory memory;
  k3test::ModelPd pd(kComponents);
  // One input pixel per callback, looked up as a block and written to columns x and x + 1 of row 0
  // only.
  k3test::ModelExpandWalk(m, seed, w, scale, start, end, [&](int64_t x, uint32_t d, uint32_t s, const Px& px) {
    int ink[12];
    BlockInks(lut, px.c, Flag(px.intent), d, s, ink);
    Smooth(memory, px.c, Flag(px.intent), s, lut.n, ink);
    PdStep(lut, form, pd, px.c, Flag(px.intent), px.c, ink);
    UnderWhite(form, lut.n, px.c, px.intent, ink);
    for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = static_cast<uint8_t>(ink[k]);
  });
}

void ReduceH(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start,
             int32_t end) {
  // A default Form has no user table, so PixelInks below never takes the user-table path here,
  // whatever the caller's form holds.
  const Form plain;
  k3test::ModelPd pd(kComponents);
  k3test::ModelReduceWalk(m, seed, w, scale, start, end, kComponents,
                          [&](int64_t x, uint32_t d, uint32_t s, const Px& tl, const Px& tr, const Px& bl,
                              const Px& br, bool flat) {
    // Reduced flat blocks get no smoothing and no under-white step. One byte goes to column x of
    // both rows.
    if (flat) {
      int mean[4], ink[12];
      Means(tl, tr, bl, br, s, mean);
      BlockInks(lut, mean, Flag(tl.intent), d, s, ink);
      PdStep(lut, form, pd, mean, Flag(tl.intent), mean, ink);
      for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 1, x) = static_cast<uint8_t>(ink[k]);
    } else {
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) PixelInks(lut, plain, *px[p], d, s, ink[p]);
      // Row l combines pixels 2l and 2l + 1. Method 0 averages with truncation (5 and 8 give 6);
      // any other method calls ModelLinearMean with each pixel's own LUT, chosen by its flag.
      for (int l = 0; l < 2; ++l) {
        const int a = 2 * l, b = 2 * l + 1;
        for (int k = 0; k < lut.n; ++k) {
          m.Ink(k, l, x) = static_cast<uint8_t>(
              m.method == 0 ? (ink[a][k] + ink[b][k]) >> 1
                            : k3test::ModelLinearMean(ink[a][k], ink[b][k], *lut.e[Flag(px[a]->intent)],
                                                      *lut.e[Flag(px[b]->intent)]));
        }
      }
      k3test::ModelPdBreak(pd);
    }
  });
}

}  // namespace

void Convert(Geometry g, const Form& form, const k3test::TestLut& e0, const k3test::TestLut& e1, OutputModel& m,
             uint32_t seed, const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end) {
  // The two tables are indexed by flag, with m.n inks and four components.
  const Lut lut{{&e0, &e1}, m.n, kComponents};
  Walk w{band};
  // The switch has no default: a Geometry outside the three cases leaves m untouched.
  switch (g) {
    case Geometry::kNormal:
      Normal(lut, form, m, seed, w, scale, start, end);
      break;
    case Geometry::kExpand:
      Expand(lut, form, m, seed, w, scale, start, end);
      break;
    case Geometry::kReduceH:
      ReduceH(lut, form, m, seed, w, scale, start, end);
      break;
  }
}

}  // namespace k4ref
