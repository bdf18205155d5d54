#include "Kernel3DReference.h"

#include <algorithm>
#include <stdexcept>

namespace k3ref {

namespace {

using Px = k3test::ModelPixel;
using Walk = k3test::BandWalk;
using k3test::ModelFlag;
using k3test::ModelIn;

struct Lut {
  const k3test::TestLut* e[2];
  int n;
  Form form;

  int Pos(int v) const { return e[0]->lut->preTable[v]; }
  uint32_t Index(const int c[3], int o) const {
    const int q0 = (Pos(c[0]) + o) >> 8, q1 = (Pos(c[1]) + o) >> 8, q2 = (Pos(c[2]) + o) >> 8;
    return static_cast<uint32_t>(q0 << 12 | q1 << 6 | q2);
  }
  // Ink k of the node entry at index in element el.
  int Ink(int el, uint32_t index, int k) const {
    const uint32_t w = e[el]->grid[index * ((n + 3) / 4) + k / 4];
    return static_cast<int>((w >> k3test::kInkShift[k % 4]) & 0xFF);
  }
};

int Flag(uint32_t intent) { return ModelFlag(intent); }
bool In(int diff, int limit) { return ModelIn(diff, limit); }

struct Memory {
  bool valid = false;
  int ref[3] = {0, 0, 0};
  int flag = 0;
  int ink[12] = {};
};

int Largest(const int c[3]) { return std::max({c[0], c[1], c[2]}); }

// The white-print step on the inks of one fetched entry, from element el,
// for a colour whose largest component is M.
void WprintStep(const Lut& lut, int el, int M, int ink[12]) {
  const JFKWPrintParam& p = *lut.form.wprint;
  if (p.flags == 0) return;
  const JFKColorCvtLut& table = *lut.e[el]->lut;
  const int W = p.wInkIndex;
  uint64_t amount[12];
  for (int k = 0; k < lut.n; ++k) amount[k] = table.decTable[ink[k]];
  if (p.flags & 1) {
    uint64_t S = 0;
    for (int k = 0; k < lut.n; ++k) S += std::min<uint64_t>(amount[k] * p.weight[k], p.cap[k]);
    const uint64_t U = p.upper, L = p.lower;
    const uint64_t base = S < U - L ? U - S : L;
    const uint64_t x = base * p.multiplier;
    uint64_t w;
    if (x > p.upperScaled) {
      w = p.upperScaled;
    } else {
      w = std::max<uint64_t>(x, p.lowerScaled);
    }
    amount[W] = (w + 2048) >> 12;
  }
  const int T = static_cast<int32_t>(p.maxValue);
  if ((p.flags & 2) && M <= T) {
    uint64_t inkFactor = 0, wFactor = 0;
    if (T > 0) {
      const int q = (M * 255 + (T >> 1)) / T;
      inkFactor = p.curve[0][q];
      wFactor = p.curve[1][q];
    }
    for (int k = 0; k < lut.n; ++k) amount[k] = (amount[k] * (k == W ? wFactor : inkFactor) + 2048) >> 12;
  }
  for (int k = 0; k < lut.n; ++k) {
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
  if (lut.form.userTable && (px.intent & 4)) {
    const uint32_t* entry = lut.form.userTable + px.c[2] * ((lut.n + 3) / 4);
    for (int k = 0; k < lut.n; ++k) ink[k] = static_cast<int>((entry[k / 4] >> k3test::kInkShift[k % 4]) & 0xFF);
    return;
  }
  Fetch(lut, Flag(px.intent), lut.Index(px.c, static_cast<int>(d)), Largest(px.c), ink);
}

// Pattern-dither state of one call: re-lookup offset, valid flag, cached
// amounts of orders 0 and 2, and the key the last flat result left.
struct PdState {
  int offset = 192;
  bool valid = false;
  int cached0 = 0, cached2 = 0;
  int key[3] = {-9, -9, -9};
  int keyFlag = -1;
};

// The pattern-dither step on a flat result's inks: `colour` is what was
// looked up (means or the pixel), `key` what the next result compares with.
void PdStep(const Lut& lut, PdState& st, const int colour[3], int flag, const int key[3], int ink[12]) {
  if (!lut.form.patternDither) return;
  const uint32_t u0 = lut.e[flag]->lut->patternDitherUpper[0];
  const uint32_t u2 = lut.e[flag]->lut->patternDitherUpper[2];
  const bool t0 = ink[0] != 0 && static_cast<uint32_t>(ink[0]) <= u0;
  const bool t2 = ink[2] != 0 && static_cast<uint32_t>(ink[2]) <= u2;
  if (t0 || t2) {
    const bool hit = st.valid && colour[0] == st.key[0] && colour[1] == st.key[1] && colour[2] == st.key[2] &&
                     flag == st.keyFlag;
    if (!hit) {
      st.offset >>= 1;
      const uint32_t i1 = lut.Index(colour, st.offset), i2 = lut.Index(colour, st.offset + 128);
      st.cached0 = (lut.Ink(flag, i1, 0) + lut.Ink(flag, i2, 0)) >> 1;
      st.cached2 = (lut.Ink(flag, i1, 2) + lut.Ink(flag, i2, 2)) >> 1;
    }
    if (t0) ink[0] = st.cached0;
    if (t2) ink[2] = st.cached2;
  }
  st.valid = t0 || t2;
  for (int c = 0; c < 3; ++c) st.key[c] = key[c];
  st.keyFlag = flag;
}

// Ink k's value as the output mode writes it.
uint8_t Out(const Lut& lut, int k, int v) {
  if (!lut.form.wprint) return static_cast<uint8_t>(v);
  const JFKWPrintParam& p = *lut.form.wprint;
  const bool w = k == p.wInkIndex;
  if (p.outputMode == 0) return static_cast<uint8_t>(w ? v : 0);
  if (p.outputMode == 1) return static_cast<uint8_t>(w ? 0 : v);
  return static_cast<uint8_t>(v);
}

// Two-offset lookup, then smoothing against the memory when asked.
void FlatInks(const Lut& lut, const int colour[3], int flag, uint32_t d, uint32_t s, Memory* memory,
              const int refColour[3], int out[12]) {
  const int o1 = static_cast<int>(d >> 1), o2 = o1 + 128;
  int a[12], b[12];
  Fetch(lut, flag, lut.Index(colour, o1), Largest(colour), a);
  Fetch(lut, flag, lut.Index(colour, o2), Largest(colour), b);
  const int r = (s >> 22) & 1;
  for (int k = 0; k < lut.n; ++k) out[k] = (a[k] + b[k] + r) >> 1;
  if (!memory) return;
  const bool smooth = memory->valid && In(refColour[0] - memory->ref[0], 8) && In(refColour[1] - memory->ref[1], 8) &&
                      In(refColour[2] - memory->ref[2], 20) && flag == memory->flag;
  const int r2 = (s >> 20) & 1;
  for (int k = 0; k < lut.n; ++k) {
    if (smooth) out[k] = (memory->ink[k] + out[k] + r2) >> 1;
    memory->ink[k] = out[k];
  }
  for (int c = 0; c < 3; ++c) memory->ref[c] = refColour[c];
  memory->flag = flag;
  memory->valid = true;
}

uint32_t NextOffset(int64_t column, int bit, uint32_t s, uint32_t& remembered) {
  return k3test::ModelOffset(column, bit, s, remembered);
}

void Normal(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  const int64_t x0 = static_cast<int64_t>(start) * scale, x1 = static_cast<int64_t>(end) * scale;
  m.SetArea(x0, x1);
  if (start > 0) w.Move(start, 2);
  if (x1 <= x0) return;
  int64_t v = scale;
  Memory memory;
  PdState pd;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  for (int64_t x = x0; x < x1; x += 2) {
    const uint32_t d = NextOffset(x, 1, s, remembered);
    const bool two = v <= 1 && x != x1 - 1;
    const Px tl = w.Read(0, 0), bl = w.Read(1, 0);
    const Px tr = two ? w.Read(0, 1) : tl, br = two ? w.Read(1, 1) : bl;
    bool flat = true;
    for (int c = 0; c < 3; ++c) {
      if (two) {
        flat = flat && In(tl.c[c] - br.c[c], 25) && In(tr.c[c] - tl.c[c], 25) && In(tr.c[c] - bl.c[c], 25);
      } else {
        flat = flat && In(tl.c[c] - bl.c[c], 25);
      }
    }
    const int f[4] = {Flag(tl.intent), Flag(tr.intent), Flag(bl.intent), Flag(br.intent)};
    flat = flat && f[0] == f[1] && f[0] == f[2] && f[0] == f[3];
    // A user-table pixel makes its block not flat.
    if (lut.form.userTable && ((tl.intent | tr.intent | bl.intent | br.intent) & 4)) flat = false;
    v -= 2;
    if (v <= 0) {
      const int step = scale == 1 ? 2 : 1;
      w.Move(step, 2);
      v += static_cast<int64_t>(step) * scale;
    }
    if (flat) {
      const int t = (s >> 23) & 3;
      int mean[3];
      for (int c = 0; c < 3; ++c) mean[c] = (tl.c[c] + tr.c[c] + bl.c[c] + br.c[c] + t) >> 2;
      int ink[12];
      FlatInks(lut, mean, f[0], d, s, &memory, tl.c, ink);
      PdStep(lut, pd, mean, f[0], tl.c, ink);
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
      memory.valid = false;
      pd.valid = false;
      pd.keyFlag = -1;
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

void Expand(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  m.SetArea(static_cast<int64_t>(start) * scale, static_cast<int64_t>(end) * scale);
  if (start > 0) w.Move(start, 1);
  if (end <= start) return;
  Memory memory;
  PdState pd;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  Px px{};
  for (int64_t i = start; i < end; ++i) {
    for (int j = 0; j < scale; j += 2) {
      const int64_t x = i * scale + j;
      const uint32_t d = NextOffset(x, 1, s, remembered);
      if (j == 0) {
        px = w.Read(0, 0);
        w.Move(1, 1);
      }
      int ink[12];
      FlatInks(lut, px.c, Flag(px.intent), d, s, &memory, px.c, ink);
      PdStep(lut, pd, px.c, Flag(px.intent), px.c, ink);
      for (int k = 0; k < lut.n; ++k) m.Ink(k, 0, x) = m.Ink(k, 0, x + 1) = Out(lut, k, ink[k]);
      if (m.hasIntent) m.Intent(0, x) = m.Intent(0, x + 1) = static_cast<uint8_t>(px.intent);
      s = s * 69069u + 62003u;
    }
  }
}

int LinearMean(int a, int b, const k3test::TestLut& la, const k3test::TestLut& lb) {
  return k3test::ModelLinearMean(a, b, la, lb);
}

void ReduceH(const Lut& lut, Model& m, uint32_t seed, Walk& w, int32_t scale, int32_t start, int32_t end) {
  const int32_t hi = scale >> 16, lo = scale & 0xFFFF;
  if (hi == 0) return;
  const int32_t first = start * lo / hi, last = end * lo / hi;
  m.SetArea(first, last);
  if (start > 0) w.Move(start, 2);
  if (first >= last) return;
  uint32_t remembered = (seed >> 24) & 0xFE;
  uint32_t s = seed;
  PdState pd;
  for (int64_t o = first; o < last; ++o) {
    const uint32_t d = NextOffset(o, 0, s, remembered);
    const Px tl = w.Read(0, 0), tr = w.Read(0, 1), bl = w.Read(1, 0), br = w.Read(1, 1);
    bool flat = true;
    for (int c = 0; c < 3; ++c) {
      flat = flat && In(tl.c[c] - br.c[c], 25) && In(tr.c[c] - tl.c[c], 25) && In(tr.c[c] - bl.c[c], 25);
    }
    const int f[4] = {Flag(tl.intent), Flag(tr.intent), Flag(bl.intent), Flag(br.intent)};
    flat = flat && f[0] == f[1] && f[0] == f[2] && f[0] == f[3];
    w.Move(2, 2);
    if (flat) {
      const int t = (s >> 23) & 3;
      int mean[3];
      for (int c = 0; c < 3; ++c) mean[c] = (tl.c[c] + tr.c[c] + bl.c[c] + br.c[c] + t) >> 2;
      int ink[12];
      FlatInks(lut, mean, f[0], d, s, nullptr, nullptr, ink);
      PdStep(lut, pd, mean, f[0], mean, ink);
      for (int k = 0; k < lut.n; ++k) {
        m.Ink(k, 0, o) = static_cast<uint8_t>(ink[k]);
        m.Ink(k, 1, o) = static_cast<uint8_t>(ink[k]);
      }
    } else {
      const Px* px[4] = {&tl, &tr, &bl, &br};
      int ink[4][12];
      for (int p = 0; p < 4; ++p) {
        const uint32_t index = lut.Index(px[p]->c, static_cast<int>(d));
        for (int k = 0; k < lut.n; ++k) ink[p][k] = lut.Ink(f[p], index, k);
      }
      for (int k = 0; k < lut.n; ++k) {
        if (m.method == 0) {
          m.Ink(k, 0, o) = static_cast<uint8_t>((ink[0][k] + ink[1][k]) >> 1);
          m.Ink(k, 1, o) = static_cast<uint8_t>((ink[2][k] + ink[3][k]) >> 1);
        } else {
          m.Ink(k, 0, o) = static_cast<uint8_t>(LinearMean(ink[0][k], ink[1][k], *lut.e[f[0]], *lut.e[f[1]]));
          m.Ink(k, 1, o) = static_cast<uint8_t>(LinearMean(ink[2][k], ink[3][k], *lut.e[f[2]], *lut.e[f[3]]));
        }
      }
      pd.valid = false;
      pd.keyFlag = -1;
    }
    if (m.hasIntent) {
      m.Intent(0, o) = static_cast<uint8_t>(tl.intent);
      m.Intent(1, o) = static_cast<uint8_t>(bl.intent);
    }
    s = s * 69069u + 62003u;
  }
}

}  // namespace

void Convert(Geometry g, const k3test::TestLut& e0, const k3test::TestLut& e1, Model& m, uint32_t seed,
             const k3test::TestBand& band, int32_t scale, int32_t start, int32_t end, const Form& form) {
  const Lut lut{{&e0, &e1}, m.n, form};
  Walk w{band};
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
