// Constant data of hybrid error diffusion: the two threshold tables and the
// five filter sets, all built at compile time.
//
// Levels are in the kernels' units: 4 x SML value, full scale 16320. T1 is
// the ordinary decision threshold by level index, T2 the lower one used where
// the threshold matrix would place a dot. Both are 64 times a piecewise-linear
// curve through a few breakpoints, rounded half away from zero.
//
// A filter set gives, for each of the six weight patterns P0..P5, the weight
// (in 32nds) of every same-line tap +1..+15 and every next-line tap
// -15..+1. A weight is applied as the sum of the arithmetic right shifts
// that make it up (3/32 of e is (e >> 4) + (e >> 5)), so it rounds each part
// toward minus infinity.
#ifndef QZ_HALFTONE_BINARIZE_JFKHYBRIDEDTABLES_H
#define QZ_HALFTONE_BINARIZE_JFKHYBRIDEDTABLES_H

#include <array>
#include <cstdint>
#include <initializer_list>

// ---- threshold tables ----

inline constexpr int kHybridEDFullScale = 16320;  // 255 x 64: one dot
inline constexpr int kHybridEDBreakpoints = 12;
inline constexpr std::array<int, kHybridEDBreakpoints> kHybridEDBreakX = {0,   1,   16,  126, 127, 160,
                                                                          192, 200, 224, 245, 254, 255};
inline constexpr std::array<int, kHybridEDBreakpoints> kHybridEDBreakT1 = {255, 0,   16,  159, 160, 203,
                                                                           245, 255, 199, 214, 239, 0};
inline constexpr std::array<int, kHybridEDBreakpoints> kHybridEDBreakT2 = {-255, -255, -255, -255, -255, -255,
                                                                           -127, -95,  0,    0,    0,    0};

constexpr std::array<int32_t, 256> JFKHybridEDCurve(const std::array<int, kHybridEDBreakpoints>& y) {
  std::array<int32_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int k = 1;
    while (kHybridEDBreakX[k] < i) ++k;
    const int span = kHybridEDBreakX[k] - kHybridEDBreakX[k - 1];
    const int num = y[k] * (i - kHybridEDBreakX[k - 1]) + y[k - 1] * (kHybridEDBreakX[k] - i);
    const int v = num > 0 ? (num + span / 2) / span : (num - span / 2) / span;
    t[i] = v * 64;
  }
  return t;
}

// T1 followed by T2, as a controller stores them.
inline constexpr std::array<int32_t, 512> kHybridEDThresholds = [] {
  std::array<int32_t, 512> t{};
  const auto t1 = JFKHybridEDCurve(kHybridEDBreakT1);
  const auto t2 = JFKHybridEDCurve(kHybridEDBreakT2);
  for (int i = 0; i < 256; ++i) {
    t[i] = t1[i];
    t[256 + i] = t2[i];
  }
  return t;
}();

static_assert(kHybridEDThresholds[0] == 16320 && kHybridEDThresholds[1] == 0 &&
              kHybridEDThresholds[128] == 161 * 64 && kHybridEDThresholds[200] == 16320 &&
              kHybridEDThresholds[224] == 199 * 64 && kHybridEDThresholds[255] == 0);
static_assert(kHybridEDThresholds[256 + 176] == -191 * 64 && kHybridEDThresholds[256 + 200] == -95 * 64 &&
              kHybridEDThresholds[256 + 224] == 0 && kHybridEDThresholds[256 + 160] == -16320);

// ---- filter sets ----

inline constexpr int kHybridEDMaxReach = 15;  // columns on either side

struct JFKHybridEDPattern {
  std::array<int8_t, kHybridEDMaxReach + 1> same{};  // [k]: same-line tap +k (index 0 unused)
  std::array<int8_t, kHybridEDMaxReach + 2> next{};  // [d + 15]: next-line tap d, -15..+1
  constexpr int Same(int k) const { return same[k]; }
  constexpr int Next(int d) const { return next[d + kHybridEDMaxReach]; }
  constexpr int Sum() const {
    int s = 0;
    for (int v : same) s += v;
    for (int v : next) s += v;
    return s;
  }
};

// One entry of a pattern as the tables write it: offsets from..to of one
// line, each with the same weight.
struct JFKHybridEDTaps {
  bool nextLine;
  int from, to, weight;
};
namespace jfk_hybrid_ed_taps {
constexpr JFKHybridEDTaps Same(int from, int to, int weight) { return {false, from, to, weight}; }
constexpr JFKHybridEDTaps Same(int at, int weight) { return {false, at, at, weight}; }
constexpr JFKHybridEDTaps Next(int from, int to, int weight) { return {true, from, to, weight}; }
constexpr JFKHybridEDTaps Next(int at, int weight) { return {true, at, at, weight}; }
}  // namespace jfk_hybrid_ed_taps

constexpr JFKHybridEDPattern JFKHybridEDMakePattern(std::initializer_list<JFKHybridEDTaps> taps) {
  JFKHybridEDPattern p;
  for (const JFKHybridEDTaps& t : taps) {
    for (int o = t.from; o <= t.to; ++o) {
      if (t.nextLine) {
        p.next[o + kHybridEDMaxReach] = static_cast<int8_t>(t.weight);
      } else {
        p.same[o] = static_cast<int8_t>(t.weight);
      }
    }
  }
  return p;
}

using JFKHybridEDFilterSet = std::array<JFKHybridEDPattern, 6>;

enum JFKHybridEDFilter : int { kHybridED1x1A, kHybridED1x1B, kHybridED2x1, kHybridED4x1, kHybridED1x2 };

inline constexpr std::array<JFKHybridEDFilterSet, 5> kHybridEDFilterSets = [] {
  using namespace jfk_hybrid_ed_taps;
  return std::array<JFKHybridEDFilterSet, 5>{{
    // 1x1-A (halftone type 6, cell 1x1)
    {{
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 3), Next(-2, 4), Next(-1, 6), Next(0, 8)}),
        JFKHybridEDMakePattern({Same(1, 8, 2), Same(9, 10, 1), Next(-10, -2, 1), Next(-1, 0, 2)}),
        JFKHybridEDMakePattern({Same(1, 4), Same(2, 3, 3), Same(4, 5, 2), Same(6, 7, 1), Next(-7, -5, 1),
                                Next(-4, -1, 2), Next(0, 4), Next(1, 1)}),
        JFKHybridEDMakePattern({Same(1, 2, 4), Same(3, 4, 2), Same(5, 6, 1), Next(-6, -3, 1), Next(-2, 2),
                                Next(-1, 1, 4)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 4, 3), Next(-3, 1), Next(-2, 2), Next(-1, 3),
                                Next(0, 6), Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 4, 3), Next(-3, 1), Next(-2, 2), Next(-1, 3),
                                Next(0, 6), Next(1, 2)}),
    }},
    // 1x1-B (halftone type 5, cell 1x1)
    {{
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 3), Next(-2, 4), Next(-1, 6), Next(0, 8)}),
        JFKHybridEDMakePattern({Same(1, 3), Same(2, 3, 2), Same(4, 9, 1), Next(-9, -5, 1), Next(-4, -1, 2),
                                Next(0, 3), Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 6), Same(2, 4, 2), Same(5, 6, 1), Next(-6, -4, 1), Next(-3, -2, 2),
                                Next(-1, 3), Next(0, 6), Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 6), Same(2, 5), Same(3, 2), Same(4, 1), Next(-4, -3, 1), Next(-2, 2),
                                Next(-1, 4), Next(0, 6), Next(1, 4)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 1), Next(-3, 1), Next(-2, 2), Next(-1, 4),
                                Next(0, 8), Next(1, 4)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 3, 4), Same(4, 1), Next(-2, 3), Next(-1, 4), Next(0, 8)}),
    }},
    // 2x1 (cell 2x1, both types)
    {{
        JFKHybridEDMakePattern({Same(1, 4), Same(2, 3), Same(3, 4, 2), Next(-4, -3, 2), Next(-2, 3),
                                Next(-1, 0, 4), Next(1, 3)}),
        JFKHybridEDMakePattern({Same(1, 15, 1), Next(-15, 0, 1)}),
        JFKHybridEDMakePattern({Same(1, 2, 2), Same(3, 12, 1), Next(-12, -3, 1), Next(-2, 1, 2)}),
        JFKHybridEDMakePattern({Same(1, 4, 2), Same(5, 10, 1), Next(-10, -5, 1), Next(-4, 1, 2)}),
        JFKHybridEDMakePattern({Same(1, 4), Same(2, 4, 3), Next(-4, -1, 3), Next(0, 4), Next(1, 3)}),
        JFKHybridEDMakePattern({Same(1, 3, 4), Same(4, 2), Next(-4, -3, 2), Next(-2, 0, 4), Next(1, 2)}),
    }},
    // 4x1 (cell 4x1, both types)
    {{
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4, 4), Next(-2, 1), Next(-1, 2), Next(0, 4), Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 15, 1), Next(-15, 0, 1)}),
        JFKHybridEDMakePattern({Same(1, 3), Same(2, 2), Same(3, 12, 1), Next(-11, -2, 1), Next(-1, 2), Next(0, 3),
                                Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 4), Same(2, 2), Same(3, 10, 1), Next(-10, -2, 1), Next(-1, 2), Next(0, 4),
                                Next(1, 3)}),
        JFKHybridEDMakePattern({Same(1, 6), Same(2, 3, 4), Same(4, 2), Next(-4, -2, 1), Next(-1, 4), Next(0, 7),
                                Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4, 4), Next(-2, -1, 2), Next(0, 6), Next(1, 2)}),
    }},
    // 1x2 (cell 1x2, both types)
    {{
        JFKHybridEDMakePattern({Same(1, 5), Same(2, 4), Next(-2, -1, 4), Next(0, 8), Next(1, 4)}),
        JFKHybridEDMakePattern({Same(1, 2, 3), Same(3, 2), Same(4, 8, 1), Next(-8, -4, 1), Next(-3, -2, 2),
                                Next(-1, 1, 3)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 2), Same(4, 5, 1), Next(-4, -3, 1),
                                Next(-2, -1, 2), Next(0, 8), Next(1, 2)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 2), Same(3, 4, 1), Next(-3, -2, 2), Next(-1, 4), Next(0, 8),
                                Next(1, 4)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 1), Next(-3, 1), Next(-2, 2), Next(-1, 4),
                                Next(0, 8), Next(1, 4)}),
        JFKHybridEDMakePattern({Same(1, 8), Same(2, 4), Same(3, 1), Next(-2, 1), Next(-1, 0, 8), Next(1, 2)}),
    }},
  }};
}();

// Every pattern spreads 32/32 of the error except P0 (29) and P1 (31), whose
// remainder is dropped; each weight is at most 15, a sum of some of the four
// shifts e >> 2 .. e >> 5.
constexpr bool JFKHybridEDFilterSetsValid() {
  for (const JFKHybridEDFilterSet& set : kHybridEDFilterSets) {
    for (int p = 0; p < 6; ++p) {
      const int want = p == 0 ? 29 : p == 1 ? 31 : 32;
      if (set[p].Sum() != want) return false;
      for (int v : set[p].same) {
        if (v < 0 || v > 15) return false;
      }
      for (int v : set[p].next) {
        if (v < 0 || v > 15) return false;
      }
    }
  }
  return true;
}
static_assert(JFKHybridEDFilterSetsValid(), "filter-set weights must sum to 29 (P0), 31 (P1) or 32");

#endif
