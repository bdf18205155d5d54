// Colour adjustment: curves, strength and gamma, saturation, and the
// re-interpolation of every node on the unadjusted grid. All curve arithmetic
// is done in 64 bits with truncating divisions (strong brightness followed by
// strong contrast passes 2^31 in the cubic terms).
#include "halftone/colour/JFKAdjustColor.h"

#include <cstdint>
#include <initializer_list>

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/engine/JFKMemMgr.h"

// Entry i belongs to the i-th prime of kPrimeList, so the two must stay in the same order and both
// hold kPrimes entries; LogInteger pairs them by index only.
const int32_t LogTable[97] = {
    3466,  5493,  8047,  9730,  11989, 12825, 14166, 14722, 15677, 16836, 17170, 18055, 18568,
    18806, 19251, 19851, 20388, 20554, 21023, 21313, 21452, 21847, 22094, 22443, 22874, 23076,
    23174, 23364, 23457, 23637, 24221, 24376, 24600, 24672, 25020, 25086, 25281, 25469, 25590,
    25766, 25937, 25992, 26261, 26313, 26416, 26467, 26759, 27036, 27125, 27169, 27255, 27382,
    27424, 27627, 27745, 27861, 27974, 28011, 28120, 28192, 28227, 28401, 28634, 28699, 28731,
    28795, 29011, 29100, 29247, 29275, 29332, 29417, 29527, 29608, 29688, 29740, 29818, 29920,
    29970, 30069, 30189, 30213, 30331, 30354, 30422, 30468, 30535, 30623, 30667, 30689, 30732,
    30859, 30941, 30982, 31063, 31103, 31162};

namespace {

// Number of primes, and so of LogTable entries, that LogInteger may try as factors.
constexpr int kPrimes = 97;

// The primes of LogTable, in order.
constexpr auto kPrimeList = [] {
  // Built at compile time by trial division: each n from 2 is kept when no d with d*d <= n divides
  // it, until 97 primes are found. 509 is the largest prime not above 511, so every prime factor
  // LogInteger can meet is listed.
  struct List { int32_t p[kPrimes]; } list{};
  int count = 0;
  for (int32_t n = 2; count < kPrimes; ++n) {
    bool prime = true;
    for (int32_t d = 2; d * d <= n; ++d) prime = prime && n % d != 0;
    if (prime) list.p[count++] = n;
  }
  return list;
}();
static_assert(kPrimeList.p[kPrimes - 1] == 509);

int64_t Clamp255(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Applied after each curve step so that the next step, and the curves later used as indices in
// AdjustNodes, only see 0..255.
void ClampCurve(int32_t* t) {
  for (int v = 0; v < 256; ++v) t[v] = static_cast<int32_t>(Clamp255(t[v]));
}

// Smooths a curve in place over 1..254, each value averaged with its already
// smoothed left neighbour and its right neighbour.
void Smooth(int32_t* c) {
  // The ends c[0] and c[255] are never rewritten, and each average truncates. Example: 0, 30, 0, 0
  // becomes 0, 10, 3, because c[2] = (10 + 0 + 0) / 3 uses the new c[1].
  for (int v = 1; v < 255; ++v) c[v] = (c[v - 1] + c[v] + c[v + 1]) / 3;
}

// A grid usable for the cell search: 2..max nodes from 0 to 255, not
// decreasing.
bool GridIsSound(const JFKLutAdjustData& r, int32_t maxGrid) {
  if (r.gridNum < 2 || r.gridNum > maxGrid) return false;
  if (r.gridPos[0] != 0 || r.gridPos[r.gridNum - 1] != 255) return false;
  for (int32_t i = 1; i < r.gridNum; ++i) {
    if (r.gridPos[i] < r.gridPos[i - 1]) return false;
  }
  // AdjustNodes and AdjustGray rely on these bounds without checking again: node positions used as
  // curve indices stay in 0..255, and the node and ink counts size the tables they allocate.
  return r.inkNum >= 1 && r.inkNum <= 12 && r.entries != nullptr;
}

// Upper node of the cell that holds value: the first node from 1 whose
// position is at least value, stepping over cells of zero width.
int32_t FindCell(const int32_t* gp, int32_t g, int32_t value) {
  // Example: with nodes 0, 0, 64, 255, value 0 skips node 1 (zero width) and gives node 2; value
  // 100 gives node 3.
  for (int32_t j = 1; j < g; ++j) {
    if (gp[j] >= value && gp[j] > gp[j - 1]) return j;
  }
  // Reached only when no node qualifies; the last cell is used then.
  return g - 1;
}

struct Cell {
  int32_t lower;  // lower node
  int32_t width;
  int32_t frac;   // value - position of the lower node, 0..width
};

Cell CellOf(const int32_t* gp, int32_t g, int32_t value) {
  const int32_t j = FindCell(gp, g, value);
  Cell c{j - 1, gp[j] - gp[j - 1], value - gp[j - 1]};
  // Clamping keeps frac within 0..width even when the returned cell does not contain value, as
  // with the fallback of FindCell, so the fractions passed on stay inside the cell.
  if (c.frac < 0) c.frac = 0;
  if (c.frac > c.width) c.frac = c.width;
  return c;
}

// Base curve from brightness and contrast.
void BaseCurve(int32_t* t, int32_t brightness, int32_t contrast) {
  for (int v = 0; v < 256; ++v) t[v] = v;
  // Contrast works on the curve that brightness left behind, so the two compose; a zero skips its
  // step and leaves that part of the identity curve in place.
  if (brightness != 0) AdjustBrightness(t, brightness);
  if (contrast != 0) AdjustContrast(t, contrast);
}

// Saturation: the two larger values move away from the smallest.
void Saturate(int32_t& x, int32_t& y, int32_t& z, int32_t s) {
  // Equal components are a gray and keep their values.
  if (s == 0 || (x == y && y == z)) return;
  int32_t* smallest;
  int64_t k = s + 100;
  // Picks the smallest component, with ties going to x or y before z; when z is the smallest only
  // 80% of s applies. Example: s = 50 and (200, 100, 150): y is smallest and k = 150, so x = 250
  // and z = 175. With (200, 150, 100), k = 140, so x = 240 and y = 170.
  if (y < x) {
    smallest = z >= y ? &y : &z;
  } else {
    smallest = z >= x ? &x : &z;
  }
  if (smallest == &z) k = int64_t{s} * 80 / 100 + 100;
  const int64_t m = *smallest;
  for (int32_t* v : {&x, &y, &z}) {
    if (v == smallest) continue;
    // With s in -50..50, as JFKAdjustColor enforces, k stays positive, so a negative s pulls
    // values toward the smallest but never below it; only the upper cap is needed.
    const int64_t moved = m + k * (*v - m) / 100;
    *v = static_cast<int32_t>(moved > 255 ? 255 : moved);
  }
}

// Re-interpolates every node of a three-component LUT through the curves.
bool AdjustNodes(JFKLutAdjustData* lut, int32_t* const curves[3], int32_t saturation,
                 JFKMemMgr* mem) {
  const int32_t g = lut->gridNum;
  const int32_t n = lut->inkNum;
  // The new table has g*g*g nodes of n one-byte inks, with axis 0 slowest; step holds each axis's
  // byte stride.
  const uint64_t bytes = static_cast<uint64_t>(g) * g * g * n;
  auto* out = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(bytes)));
  if (out == nullptr) return false;
  const int32_t* gp = lut->gridPos;
  const uint8_t* src = lut->entries;
  const int64_t step[3] = {int64_t{g} * g * n, int64_t{g} * n, n};
  uint8_t* dst = out;
  for (int32_t i0 = 0; i0 < g; ++i0) {
    for (int32_t i1 = 0; i1 < g; ++i1) {
      for (int32_t i2 = 0; i2 < g; ++i2, dst += n) {
        int32_t x = gp[i0], y = gp[i1], z = gp[i2];
        // GridIsSound pins the grid ends to 0 and 255, so these are the nodes (0,0,0) and
        // (255,255,255); they are looked up at their own position, bypassing saturation and
        // curves.
        const bool corner = i0 == i1 && i1 == i2 && (i0 == 0 || i0 == g - 1);
        if (!corner) {
          Saturate(x, y, z, saturation);
          // Saturate leaves each value between the smallest input and 255, so it can index the
          // 256-entry curves.
          x = curves[0][x];
          y = curves[1][y];
          z = curves[2][z];
        }
        const Cell cx = CellOf(gp, g, x), cy = CellOf(gp, g, y), cz = CellOf(gp, g, z);
        // Axes 1 and 2 rescaled to the width of axis 0's cell.
        const int32_t fy = cy.frac * cx.width / cy.width;
        const int32_t fz = cz.frac * cx.width / cz.width;
        const JFKTetra t = JFKTetraSplit(cx.frac, fy, fz, cx.width);
        const uint8_t* base = src + cx.lower * step[0] + cy.lower * step[1] + cz.lower * step[2];
        int64_t off[3];
        // Bit a of t.steps[k] adds axis a's stride, so off[k] is the byte offset from the lower
        // corner to the k-th further corner JFKTetraSplit names.
        for (int k = 0; k < 3; ++k) {
          off[k] = 0;
          for (int a = 0; a < 3; ++a) {
            if (t.steps[k] & (1u << a)) off[k] += step[a];
          }
        }
        for (int32_t ink = 0; ink < n; ++ink) {
          const int64_t sum = int64_t{t.w[0]} * base[ink] + int64_t{t.w[1]} * base[off[0] + ink] +
                              int64_t{t.w[2]} * base[off[1] + ink] +
                              int64_t{t.w[3]} * base[off[2] + ink];
          // Dividing by cx.width undoes the common scale of the fractions; the quotient truncates.
          dst[ink] = static_cast<uint8_t>(sum / cx.width);
        }
      }
    }
  }
  // The old table is read until the last node is written, so it is freed only here; if allocation
  // failed, the LUT is left as it was.
  JFKFreeMem(mem, lut->entries);
  lut->entries = out;
  return true;
}

// The gray axis through curve 0, interpolated linearly on its own grid.
bool AdjustGray(JFKLutAdjustData* gray, const int32_t* adjust, JFKMemMgr* mem) {
  int32_t c0[256], c1[256], c2[256];
  // The gray axis gets brightness, contrast and gamma only: strengths are zero and saturation does
  // not apply. c1 and c2 exist because AdjustStrengthAndGamma writes three curves; only c0 is
  // used.
  BaseCurve(c0, adjust[kJFKAdjBrightness], adjust[kJFKAdjContrast]);
  for (int v = 0; v < 256; ++v) c1[v] = c2[v] = c0[v];
  int32_t* const curves[3] = {c0, c1, c2};
  const int32_t zero[3] = {0, 0, 0};
  // The gray data's own gamma is the reference; -1 makes the target equal to it, so no gamma
  // change is added.
  const int32_t target = adjust[kJFKAdjGamma] == -1 ? gray->gamma : adjust[kJFKAdjGamma];
  AdjustStrengthAndGamma(curves, zero, target, gray->gamma);
  Smooth(c0);

  const int32_t g = gray->gridNum;
  const int32_t n = gray->inkNum;
  const int32_t* gp = gray->gridPos;
  auto* out = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(g * n)));
  if (out == nullptr) return false;
  for (int32_t t = 0; t < g; ++t) {
    // End nodes keep their positions; inner nodes are moved through the curve.
    const int32_t value = t == 0 || t == g - 1 ? gp[t] : c0[gp[t]];
    const int32_t j = FindCell(gp, g, value);
    const int32_t width = gp[j] - gp[j - 1];
    int32_t lo = value - gp[j - 1];
    if (lo < 0) lo = 0;
    if (lo > width) lo = width;
    const uint8_t* e0 = gray->entries + (j - 1) * n;
    const uint8_t* e1 = gray->entries + j * n;
    for (int32_t ink = 0; ink < n; ++ink) {
      // Example: width 64, lo 16 and entries 100 and 200 give (100*48 + 200*16)/64 = 125.
      out[t * n + ink] = static_cast<uint8_t>((e0[ink] * (width - lo) + e1[ink] * lo) / width);
    }
  }
  JFKFreeMem(mem, gray->entries);
  gray->entries = out;
  return true;
}

}  // namespace

// Divides out each prime in turn while it divides n, adding its table value once per factor, and
// stops once n reaches 1. Example: 12 = 2*2*3 gives 2*3466 + 5493 = 12425.
int32_t LogInteger(int32_t n) {
  if (n < 1 || n > 511) return 0;
  int32_t sum = 0;
  for (int i = 0; i < kPrimes && n > 1; ++i) {
    while (n % kPrimeList.p[i] == 0) {
      sum += LogTable[i];
      n /= kPrimeList.p[i];
    }
  }
  return sum;
}

// For b < 0 the curve is cubic below index T and linear above it. Example b = -50: k = 200, T =
// 192, a = 118, so indices from 192 take 2x - 256 and lower ones a*x^3/6553600 (x = 192 gives 127,
// next to the linear 128). For b = 50: k = 200, T = 64, 2x below T and a cubic in x - 256 above.
// For b in -50..50 the divisors are non-zero.
void AdjustBrightness(int32_t* t, int32_t b) {
  if (b < 0) {
    const int64_t k = 10000 / (b + 100);
    const int64_t T = (768 * k - 76800) / (2 * k);
    const int64_t a = 65536 * k / (3 * T * T);
    for (int64_t v = 0; v < 256; ++v) {
      const int64_t x = t[v];
      t[v] = static_cast<int32_t>(Clamp255(v >= T ? (x * k + (100 - k) * 256) / 100
                                                  : a * x * x * x / 6553600));
    }
  } else if (b > 0) {
    const int64_t k = 10000 / (100 - b);
    const int64_t T = (300 - k) * 256 / (2 * k);
    const int64_t a = 65536 * k / ((3 * T - 768) * (T - 256));
    for (int64_t v = 0; v < 256; ++v) {
      const int64_t x = t[v];
      const int64_t u = x - 256;
      t[v] = static_cast<int32_t>(Clamp255(v < T ? x * k / 100 : a * u * u * u / 6553600 + 256));
    }
  }
  ClampCurve(t);
}

// For c > 0 there are three pieces by index: a cubic from 0 below T1, a line through the middle,
// and a cubic toward 256 from T2. Example c = 50: k = 200, T1 = 96, T2 = 160, a1 = a2 = 474, and
// the middle is 2x - 128. For c < 0 the curve is a line pulled toward 128: c = -50 gives x/2 + 64.
void AdjustContrast(int32_t* t, int32_t c) {
  if (c > 0) {
    const int64_t k = 10000 / (100 - c);
    const int64_t T1 = (384 * k - 38400) / (2 * k);
    const int64_t a1 = 65536 * k / (3 * T1 * T1);
    const int64_t T2 = (k + 300) * 128 / (2 * k);
    const int64_t a2 = 65536 * k / ((3 * T2 - 768) * (T2 - 256));
    for (int64_t v = 0; v < 256; ++v) {
      const int64_t x = t[v];
      int64_t r;
      if (v < T1) {
        r = a1 * x * x * x / 6553600;
      } else if (v < T2) {
        r = (x * k + (100 - k) * 128) / 100;
      } else {
        const int64_t u = x - 256;
        r = a2 * u * u * u / 6553600 + 256;
      }
      t[v] = static_cast<int32_t>(Clamp255(r));
    }
  } else if (c < 0) {
    for (int v = 0; v < 256; ++v) {
      t[v] = static_cast<int32_t>(Clamp255((int64_t{t[v]} * (c + 100) - 128 * int64_t{c}) / 100));
    }
  }
  ClampCurve(t);
}

// When the gamma changes, y for each inner v is half of the first odd u from 3 whose scaled
// LogInteger passes q*LogInteger(v) shifted by b, so y moves in unit steps from 1 to 255. The ends
// 0 and 255 map to themselves, and d = y - v is shared by all three curves.
void AdjustStrengthAndGamma(int32_t* const curves[3], const int32_t s[3], int32_t g, int32_t g0) {
  for (int32_t v = 0; v < 256; ++v) {
    int64_t d = 0;
    if (g != g0 && g0 > 0) {
      int64_t y;
      if (v == 0) {
        y = 0;
      } else if (v == 255) {
        y = 255;
      } else {
        // The ratio g/g0 in 2048ths, truncated to whole percent first: g = 150 and g0 = 100 give
        // 3072; g = 101 and g0 = 300 give 33*2048/100 = 675.
        const int64_t q = ((int64_t{g} * 100 / g0) * 2048) / 100;
        const int64_t b = q * 27706 - 63855256;
        const int64_t rhs = q * LogInteger(v);
        if (b > rhs) {
          y = 0;
        } else {
          y = 255;  // no odd u up to 511 reaches it
          for (int32_t u = 3; u <= 511; u += 2) {
            if (2048 * int64_t{LogInteger(u)} + b > rhs) {
              y = Clamp255(u / 2);
              break;
            }
          }
        }
      }
      d = y - v;
    }
    for (int i = 0; i < 3; ++i) {
      // Strength and gamma offset are added to the current curve value at v, then clamped; with
      // the gamma unchanged or g0 not positive, d stays 0.
      curves[i][v] = static_cast<int32_t>(Clamp255(curves[i][v] + s[i] + d));
    }
  }
}

uint32_t JFKAdjustColor(JFKLutAdjustData* lut, JFKLutAdjustData* gray, const int32_t* adjust,
                        int32_t mono, JFKMemMgr* mem) {
  if (lut == nullptr || adjust == nullptr) return 1;
  // Words 1 to 6 (brightness, contrast, saturation and the three strengths) are range-checked
  // here; word 0, the gamma, is checked separately below.
  for (int w = kJFKAdjBrightness; w < kJFKAdjustWords; ++w) {
    if (adjust[w] < -50 || adjust[w] > 50) {
      JFKSetErrorInfo(kJFKErrAdjustRange);
      return 1;
    }
  }
  const int32_t gamma = adjust[kJFKAdjGamma];
  if (gamma != -1 && (gamma < 50 || gamma > 300)) {
    JFKSetErrorInfo(kJFKErrAdjustGamma);
    return 1;
  }
  // Mono input allows only brightness, contrast and gamma.
  if (mono != 0) {
    for (int w = kJFKAdjSaturation; w < kJFKAdjustWords; ++w) {
      if (adjust[w] != 0) {
        JFKSetErrorInfo(kJFKErrAdjustMono);
        return 1;
      }
    }
  }
  // The words are still checked first, so bad words fail even for a LUT that is then left
  // untouched.
  if (lut->dimension != 3) return 0;
  if (!GridIsSound(*lut, kJFKLutMaxGrid) || lut->gamma <= 0) return 1;
  // Both tables are checked before either is changed; a failure inside AdjustGray comes after the
  // three-component LUT has already been replaced.
  if (gray != nullptr && (!GridIsSound(*gray, kJFKGrayMaxGrid) || gray->gamma <= 0)) return 1;

  int32_t base[256];
  BaseCurve(base, adjust[kJFKAdjBrightness], adjust[kJFKAdjContrast]);
  int32_t c0[256], c1[256], c2[256];
  for (int v = 0; v < 256; ++v) c0[v] = c1[v] = c2[v] = base[v];
  int32_t* const curves[3] = {c0, c1, c2};
  const int32_t strengths[3] = {adjust[kJFKAdjStrength0], adjust[kJFKAdjStrength0 + 1],
                                adjust[kJFKAdjStrength0 + 2]};
  // -1 passes the LUT's own gamma as target, so only strengths move the curves; smoothing follows
  // strengths and gamma.
  AdjustStrengthAndGamma(curves, strengths, gamma == -1 ? lut->gamma : gamma, lut->gamma);
  for (int32_t* c : curves) Smooth(c);

  if (!AdjustNodes(lut, curves, adjust[kJFKAdjSaturation], mem)) return 1;
  if (gray != nullptr && !AdjustGray(gray, adjust, mem)) return 1;
  return 0;
}
