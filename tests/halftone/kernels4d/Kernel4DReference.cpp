#include "Kernel4DReference.h"

namespace k4ref {
namespace {

using k3test::OutputModel;

using Px = k3test::ModelPixel;
using Walk = k3test::BandWalk;

constexpr int kShift[4] = {0, 16, 8, 24};

struct Lut {
  const k3test::TestLut* e[2];
  int n;

  int Pos(int v) const { return e[0]->lut->preTable[v]; }
  uint32_t Index(const int c[4], int o) const {
    uint32_t index = 0;
    for (int k = 0; k < 4; ++k) index = index << 5 | static_cast<uint32_t>((Pos(c[k]) + o) >> 8);
    return index;
  }
  int Ink(int el, uint32_t index, int k) const {
    const uint32_t w = e[el]->grid[index * ((n + 3) / 4) + k / 4];
    return static_cast<int>((w >> kShift[k % 4]) & 0xFF);
  }
};

int Flag(uint32_t intent) { return k3test::ModelFlag(intent); }
bool In(int diff, int limit) { return k3test::ModelIn(diff, limit); }
bool Marked(const Form& form, uint32_t intent) { return form.userTable != nullptr && (intent & 0x04) != 0; }

// Pixel lookup: entries at d/2 and d/2 + 128, (a + b + r) >> 1 with r = bit
// 22; a marked pixel of the user form takes user entry c3 as it is.
void PixelInks(const Lut& lut, const Form& form, const Px& px, uint32_t d, uint32_t s, int out[12]) {
  if (Marked(form, px.intent)) {
    const int words = (lut.n + 3) / 4;
    for (int k = 0; k < lut.n; ++k) {
      out[k] = static_cast<int>((form.userTable[px.c[3] * words + k / 4] >> kShift[k % 4]) & 0xFF);
    }
    return;
  }
  const int o = static_cast<int>(d >> 1);
  const uint32_t i1 = lut.Index(px.c, o), i2 = lut.Index(px.c, o + 128);
  const int r = (s >> 22) & 1;
  const int f = Flag(px.intent);
  for (int k = 0; k < lut.n; ++k) out[k] = (lut.Ink(f, i1, k) + lut.Ink(f, i2, k) + r) >> 1;
}

// Block lookup: entries at d/4 + 64 j, (sum + r) >> 2 with r = bits 21-22.
void BlockInks(const Lut& lut, const int colour[4], int flag, uint32_t d, uint32_t s, int out[12]) {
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

struct Memory {
  bool valid = false;
  int ref[4] = {};
  int flag = 0;
  int ink[12] = {};
};

// Smoothing against the memory (window 8, 8, 20, 8 and the same class
// flag), then the memory takes the result and the reference.
void Smooth(Memory& memory, const int ref[4], int flag, uint32_t s, int n, int ink[12]) {
  const bool smooth = memory.valid && In(ref[0] - memory.ref[0], 8) && In(ref[1] - memory.ref[1], 8) &&
                      In(ref[2] - memory.ref[2], 20) && In(ref[3] - memory.ref[3], 8) && flag == memory.flag;
  const int r = (s >> 20) & 1;
  for (int k = 0; k < n; ++k) {
    if (smooth) ink[k] = (memory.ink[k] + ink[k] + r) >> 1;
    memory.ink[k] = ink[k];
  }
  for (int c = 0; c < 4; ++c) memory.ref[c] = ref[c];
  memory.flag = flag;
  memory.valid = true;
}

// The under-white ink's byte of a colour with deciding intent byte: 0 when
// the rule is on, all four components 0 and neither 0x04 nor 0x10 is set.
void UnderWhite(const Form& form, int n, const int colour[4], uint32_t intent, int ink[12]) {
  if (!form.underWhite || form.clearPos < 0 || form.clearPos >= n) return;
  if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0 && colour[3] == 0 && (intent & 0x14) == 0) {
    ink[form.clearPos] = 0;
  }
}

// Pattern dither of one call: the decaying offset, the active flag, the
// cached values of inks 0 and 2, and the previous block's key and class
// flag (the key: TL in Normal, the pixel in the expansion, the means in
// ReduceH).
struct PdState {
  int offset = 64;
  bool active = false;
  int cache0 = 0, cache2 = 0;
  int key[4] = {-9, -9, -9, -9};
  int keyFlag = -1;
};

// The step on a flat block's inks after smoothing: `colour` is what was
// looked up (means or pixel), `key` what the next flat block compares with.
void PdStep(const Lut& lut, const Form& form, PdState& pd, const int colour[4], int flag, const int key[4],
            int ink[12]) {
  if (!form.patternDither) return;
  const uint32_t p0 = lut.e[flag]->lut->patternDitherUpper[0], p2 = lut.e[flag]->lut->patternDitherUpper[2];
  const bool t0 = ink[0] != 0 && static_cast<uint32_t>(ink[0]) <= p0;
  const bool t2 = ink[2] != 0 && static_cast<uint32_t>(ink[2]) <= p2;
  if (!t0 && !t2) {
    pd.active = false;
  } else {
    bool reuse = pd.active && flag == pd.keyFlag;
    for (int c = 0; c < 4; ++c) reuse = reuse && colour[c] == pd.key[c];
    if (!reuse) {
      pd.offset >>= 2;
      int w0 = 0, w2 = 0;
      for (int q = 0; q < 4; ++q) {
        const uint32_t index = lut.Index(colour, pd.offset + 64 * q);
        w0 += lut.Ink(flag, index, 0);
        w2 += lut.Ink(flag, index, 2);
      }
      pd.cache0 = w0 >> 2;
      pd.cache2 = w2 >> 2;
    }
    if (t0) ink[0] = pd.cache0;
    if (t2) ink[2] = pd.cache2;
    pd.active = true;
  }
  for (int c = 0; c < 4; ++c) pd.key[c] = key[c];
  pd.keyFlag = flag;
}

// A block that is not flat ends the reuse chain.
void PdBreak(PdState& pd) {
  pd.active = false;
  pd.keyFlag = -1;
}

uint32_t NextOffset(int64_t column, int bit, uint32_t s, uint32_t& remembered) {
  return k3test::ModelOffset(column, bit, s, remembered);
}

bool FlatSquare(const Px& tl, const Px& tr, const Px& bl, const Px& br) {
  bool flat = true;
  for (int c = 0; c < 4; ++c) {
    flat = flat && In(tl.c[c] - br.c[c], 25) && In(tr.c[c] - tl.c[c], 25) && In(tr.c[c] - bl.c[c], 25);
  }
  const int f = Flag(tl.intent);
  return flat && f == Flag(tr.intent) && f == Flag(bl.intent) && f == Flag(br.intent);
}

void Means(const Px& tl, const Px& tr, const Px& bl, const Px& br, uint32_t s, int mean[4]) {
  const int t = (s >> 23) & 3;
  for (int c = 0; c < 4; ++c) mean[c] = (tl.c[c] + tr.c[c] + bl.c[c] + br.c[c] + t) >> 2;
}

void Normal(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start,
            int32_t end) {
  const int64_t x0 = static_cast<int64_t>(start) * scale, x1 = static_cast<int64_t>(end) * scale;
  m.SetArea(x0, x1);
  if (start > 0) w.Move(start, 2);
  if (x1 <= x0) return;
  int64_t left = scale;
  Memory memory;
  PdState pd;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  for (int64_t x = x0; x < x1; x += 2) {
    const uint32_t d = NextOffset(x, 1, s, remembered);
    const bool square = x != x1 - 1 && left <= 1;
    const Px tl = w.Read(0, 0), bl = w.Read(1, 0);
    const Px tr = square ? w.Read(0, 1) : tl, br = square ? w.Read(1, 1) : bl;
    bool flat;
    if (square) {
      flat = FlatSquare(tl, tr, bl, br);
    } else {
      flat = Flag(tl.intent) == Flag(bl.intent);
      for (int c = 0; c < 4; ++c) flat = flat && In(tl.c[c] - bl.c[c], 25);
    }
    if (form.userTable != nullptr && ((tl.intent | tr.intent | bl.intent | br.intent) & 0x04) != 0) flat = false;
    left -= 2;
    if (left <= 0) {
      const int b = scale == 1 ? 2 : 1;
      w.Move(b, 2);
      left += static_cast<int64_t>(b) * scale;
    }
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
      memory.valid = false;
      PdBreak(pd);
    }
    if (m.hasIntent) {
      m.Intent(0, x) = static_cast<uint8_t>(tl.intent);
      m.Intent(0, x + 1) = static_cast<uint8_t>(tr.intent);
      m.Intent(1, x) = static_cast<uint8_t>(bl.intent);
      m.Intent(1, x + 1) = static_cast<uint8_t>(br.intent);
    }
    s = s * 69069u + 62003u;
  }
}

void Expand(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start,
            int32_t end) {
  m.SetArea(static_cast<int64_t>(start) * scale, static_cast<int64_t>(end) * scale);
  if (start > 0) w.Move(start, 1);
  if (end <= start) return;
  Memory memory;
  PdState pd;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  Px px{};
  for (int64_t p = start; p < end; ++p) {
    for (int j = 0; j < scale; j += 2) {
      const int64_t x = p * scale + j;
      const uint32_t d = NextOffset(x, 1, s, remembered);
      if (j == 0) {
        px = w.Read(0, 0);
        w.Move(1, 1);
      }
      int ink[12];
      BlockInks(lut, px.c, Flag(px.intent), d, s, ink);
      Smooth(memory, px.c, Flag(px.intent), s, lut.n, ink);
      PdStep(lut, form, pd, px.c, Flag(px.intent), px.c, ink);
      UnderWhite(form, lut.n, px.c, px.intent, ink);
      for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = static_cast<uint8_t>(ink[k]);
      if (m.hasIntent) m.Intent(0, x) = m.Intent(0, x + 1) = static_cast<uint8_t>(px.intent);
      s = s * 69069u + 62003u;
    }
  }
}

void ReduceH(const Lut& lut, const Form& form, OutputModel& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  const int32_t hi = scale >> 16, lo = scale & 0xFFFF;
  if (hi == 0) return;
  const int32_t x0 = start * lo / hi, x1 = end * lo / hi;
  m.SetArea(x0, x1);
  if (start > 0) w.Move(start, 2);
  if (x0 >= x1) return;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  const Form plain;
  PdState pd;
  for (int64_t x = x0; x < x1; ++x) {
    const uint32_t d = NextOffset(x, 0, s, remembered);
    const Px tl = w.Read(0, 0), tr = w.Read(0, 1), bl = w.Read(1, 0), br = w.Read(1, 1);
    w.Move(2, 2);
    if (FlatSquare(tl, tr, bl, br)) {
      int mean[4], ink[12];
      Means(tl, tr, bl, br, s, mean);
      BlockInks(lut, mean, Flag(tl.intent), d, s, ink);
      PdStep(lut, form, pd, mean, Flag(tl.intent), mean, ink);
      for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 1, x) = static_cast<uint8_t>(ink[k]);
    } else {
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) PixelInks(lut, plain, *px[p], d, s, ink[p]);
      for (int l = 0; l < 2; ++l) {
        const int a = 2 * l, b = 2 * l + 1;
        for (int k = 0; k < lut.n; ++k) {
          m.Ink(k, l, x) = static_cast<uint8_t>(
              m.method == 0 ? (ink[a][k] + ink[b][k]) >> 1
                            : k3test::ModelLinearMean(ink[a][k], ink[b][k], *lut.e[Flag(px[a]->intent)], *lut.e[Flag(px[b]->intent)]));
        }
      }
      PdBreak(pd);
    }
    if (m.hasIntent) {
      m.Intent(0, x) = static_cast<uint8_t>(tl.intent);
      m.Intent(1, x) = static_cast<uint8_t>(bl.intent);
    }
    s = s * 69069u + 62003u;
  }
}

}  // namespace

void Convert(Geometry g, const Form& form, const k3test::TestLut& e0, const k3test::TestLut& e1, OutputModel& m,
             uint32_t seed, const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end) {
  const Lut lut{{&e0, &e1}, m.n};
  Walk w{band};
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
