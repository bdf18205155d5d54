// Monochrome-photo LUT: build from the "gryx" chunk and the adjustment
// stages. The tone curve is worked in double precision on T[v] = v / 255;
// ink values are truncated wherever they are scaled.
#include "halftone/data/JFKZRAS2LutGRYX.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

// Number of gray levels. The GRYX grid, the tone curve T and the resample all have exactly this
// many entries.
constexpr int kLevels = 256;
// Enumerators index order[], whose slots hold the LUT colour orders of the codes in kInkCodes at
// the same positions.
enum Ink { kInk1, kInk4, kInk2, kInk5, kInk3 };  // order[] slots of codes 1, 4, 2, 5, 3
constexpr int32_t kInkCodes[5] = {1, 4, 2, 5, 3};

double Clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// The tint point must lie in a circle of radius 75: (60,45) gives 5625 and passes, while (60,46)
// fails. Brightness through Highlight must each be -25..25, max OD -50..0, highlight point 0 or 1,
// and mono gamma non-negative.
bool ParamsInRange(const int32_t* p) {
  const int32_t x = p[kGRYXCircleX], y = p[kGRYXCircleY];
  if (x < -75 || x > 75 || y < -75 || y > 75 || x * x + y * y > 5625) return false;
  if (p[kGRYXMonoGamma] < 0) return false;
  for (int w = kGRYXBrightness; w <= kGRYXHighlight; ++w) {
    if (p[w] < -25 || p[w] > 25) return false;
  }
  if (p[kGRYXMaxOD] < -50 || p[kGRYXMaxOD] > 0) return false;
  return p[kGRYXHighlightPoint] == 0 || p[kGRYXHighlightPoint] == 1;
}

// Blends t toward one curve for positive b and another for negative b, by |b|/25. For example, t
// 0.5 with b 25 gives about 0.85.
double Brightness(double t, int32_t b) {
  double f;
  if (b > 0) {
    f = t <= 0.502 ? ((-1.5101 * t + 0.3422) * t + 1.9059) * t
                   : ((1.3267 * t - 3.7487) * t + 3.6008) * t - 0.1787;
    return Clamp01(t + (f - t) * b / 25);
  }
  f = t <= 0.502 ? ((1.5101 * t - 0.3422) * t + 0.0941) * t
                 : ((-1.3267 * t + 3.7487) * t - 1.6008) * t + 0.1787;
  return Clamp01(t + (f - t) * b / -25);
}

// For c below 0, t is pulled toward 0.5t+0.251 with the ends pinned, then damped near 0 and 1 by
// an asin weight. At t 0.1 that weight is 1/3, so out is scaled by 8/9. The weight falls to 0 at
// 0.2 and 0.8, so the curve stays continuous there.
double Contrast(double t, int32_t c) {
  if (c > 0) {
    const double r = 1 - t;
    const double h = t <= 0.5 ? ((2.9941 * t + 0.3343) * t + 0.0833) * t
                              : (r * -2.9941 - 0.3343) * r * r + 0.0833 * t + 0.9167;
    return Clamp01(t + (h - t) * c / 25);
  }
  const double g = t < 0.000001 ? 0 : (t > 0.999999 ? 1 : 0.5 * t + 0.251);
  double out = t + (g - t) * c / -25;
  if (t > 0.000001 && t < 0.2) {
    const double a = 2 * std::asin(1 - 5 * t) / std::numbers::pi;
    out = out * (1 - a * a);
  } else if (t > 0.8 && t < 0.999999) {
    const double a = 2 * std::asin(5 * t - 4) / std::numbers::pi;
    out = out * (1 - a * a) + a * a;
  }
  return Clamp01(out);
}

// Reshapes only the leading run of entries below 60/255 and stops at the first entry at or above
// it. Each entry is mapped to 0..1, bent, and scaled back, with results past the ends clamped to
// 60/255 or 0.
void Shadow(double* T, int32_t s) {
  constexpr double kTop = 60.0 / 255;
  for (int v = 0; v < kLevels && T[v] < kTop; ++v) {
    const double u = T[v] / kTop;
    double p, u2;
    if (s > 0) {
      p = ((0.9631 * u - 1.8606) * u + 1.8977) * u;
      u2 = u + (p - u) * s / 25;
    } else {
      p = ((-0.9551 * u + 1.8544) * u + 0.1006) * u;
      u2 = u + (p - u) * s / -25;
    }
    T[v] = u2 > 1 ? kTop : (u2 < 0 ? 0 : u2 * kTop);
  }
}

// Starts at the first entry above 192/255, or the last entry if none is, and reshapes every entry
// from there on. Results above 1 become 1, and those below 0 become 192/255.
void Highlight(double* T, int32_t h) {
  constexpr double kBase = 192.0 / 255, kSpan = 63.0 / 255;
  int first = kLevels - 1;
  for (int v = 0; v < kLevels - 1; ++v) {
    if (T[v] > kBase) {
      first = v;
      break;
    }
  }
  for (int v = first; v < kLevels; ++v) {
    const double u = (T[v] - kBase) / kSpan;
    double q, u2;
    if (h > 0) {
      q = u <= 0.6349 ? ((-1.0175 * u + 0.9372) * u + 1.1909) * u
                      : ((4.3528 * u - 11.956) * u + 11.02) * u - 2.4163;
      u2 = u + (q - u) * h / 25;
    } else {
      q = u <= 0.6349 ? ((0.9806 * u - 0.8906) * u + 0.8059) * u
                      : ((-6.2314 * u + 16.601) * u - 12.807) * u + 3.4372;
      u2 = u + (q - u) * h / -25;
    }
    T[v] = u2 > 1 ? 1 : (u2 < 0 ? kBase : kBase + u2 * kSpan);
  }
}

// Stages 2-8 on the tone curve; true when any of them ran.
bool ShapeToneCurve(double* T, const int32_t* p, int32_t gamma0) {
  // Stages run in a fixed order, each skipped when its parameter is neutral. The result tells the
  // caller whether a resample is needed.
  bool ran = false;
  if (p[kGRYXBrightness] != 0) {
    for (int v = 0; v < kLevels; ++v) T[v] = Brightness(T[v], p[kGRYXBrightness]);
    ran = true;
  }
  if (p[kGRYXContrast] != 0) {
    for (int v = 0; v < kLevels; ++v) T[v] = Contrast(T[v], p[kGRYXContrast]);
    ran = true;
  }
  if (p[kGRYXShadow] != 0) {
    Shadow(T, p[kGRYXShadow]);
    ran = true;
  }
  if (p[kGRYXHighlight] != 0) {
    Highlight(T, p[kGRYXHighlight]);
    ran = true;
  }
  if (p[kGRYXMaxOD] != 0) {
    const double m = p[kGRYXMaxOD];
    for (int v = 0; v < kLevels; ++v) {
      const double t = T[v];
      T[v] = Clamp01(t + ((((-0.0824 * t + 0.3291) * t + 0.0303) * t + 0.7232) - t) * m / -50);
    }
    ran = true;
  }
  if (p[kGRYXHighlightPoint] == 1) {
    // Scales the whole curve, so a full-scale 1.0 becomes 0.9608.
    for (int v = 0; v < kLevels; ++v) T[v] = T[v] * 0.9608;
    ran = true;
  }
  const int32_t g = p[kGRYXMonoGamma];
  // Raises T to g/gamma0 and caps it at 1, leaving zeros alone. For example, g 220 with gamma0 110
  // squares T, so 0.5 becomes 0.25.
  if (g != 0 && g != gamma0) {
    for (int v = 0; v < kLevels; ++v) {
      if (T[v] > 0.000001) T[v] = std::fmin(std::exp(g * std::log(T[v]) / gamma0), 1.0);
    }
    ran = true;
  }
  return ran;
}

// Stage 9: each entry takes the original entries at T x 255.
bool Resample(JFKGRYXAdjustData* rec, const double* T, JFKMemMgr* mem) {
  const int32_t n = rec->inkNum;
  const uint32_t bytes = static_cast<uint32_t>(kLevels * n * sizeof(uint32_t));
  // A copy is needed because the entries are overwritten in place while the original values are
  // still read.
  auto* orig = static_cast<uint32_t*>(JFKAllocMem(mem, bytes));
  if (orig == nullptr) return false;
  std::memcpy(orig, rec->entries, bytes);
  for (int e = 0; e < rec->gridNum; ++e) {
    const double x = T[e] * 255;
    // For example, T 0.5 gives x 127.5, which blends levels 127 and 128 half and half and
    // truncates the result. At x 255 both ends are level 255.
    int i = static_cast<int>(x);
    if (i > kLevels - 1) i = kLevels - 1;
    const int j = i + 1 < kLevels ? i + 1 : i;
    for (int k = 0; k < n; ++k) {
      const double a = orig[i * n + k];
      const double b = orig[j * n + k];
      rec->entries[e * n + k] = static_cast<uint32_t>(j == i ? a : a + (b - a) * (x - i));
    }
  }
  JFKFreeMem(mem, orig);
  return true;
}

// The rate of a tint record at k on its sorted tone values.
double TintRate(const int32_t* toneIn, const int32_t* rateIn, double k) {
  // Copies the six pairs and sorts them by tone, then interpolates in the first segment whose
  // upper tone is at least k. Equal tones return the lower rate, a k above every tone gives the
  // last rate, and a k below the first tone extrapolates from the first segment.
  int32_t t[6], r[6];
  std::memcpy(t, toneIn, sizeof(t));
  std::memcpy(r, rateIn, sizeof(r));
  gryx_sort(t, r);
  for (int i = 0; i < 5; ++i) {
    if (t[i + 1] < k) continue;
    if (t[i + 1] == t[i]) return r[i];
    return r[i] + (r[i + 1] - r[i]) * (k - t[i]) / (t[i + 1] - t[i]);
  }
  return r[5];
}

// Truncates toward zero, so values only stay the same or fall when f is at most 1.
void Scale(uint32_t* v, double f) { *v = static_cast<uint32_t>(*v * f); }

// Stage 10.
bool Tint(JFKGRYXAdjustData* rec, int32_t cx, int32_t cy) {
  const int32_t* o = rec->order;
  // Inks 1 to 3 must be present, and inks 4 and 5 must be both present or both absent.
  if (o[kInk1] < 0 || o[kInk2] < 0 || o[kInk3] < 0 || (o[kInk4] < 0) != (o[kInk5] < 0)) return false;
  double divisor;
  if (rec->incDecMode == 1) {
    divisor = 0.01;
  } else if (rec->incDecMode == 2) {
    divisor = 0.001;
  } else {
    return false;
  }
  const double s3 = std::sqrt(3.0);
  auto clamp75 = [](double v) { return v < -75 ? -75 : (v > 75 ? 75 : v); };
  // The tint point at the origin gives 0 on every axis. For example, (0,75) gives -37.5, -37.5 and
  // 75.
  const double k[3] = {clamp75(std::fabs(s3 * cx + cy - 150) / 2 - 75),
                       clamp75(std::fabs(s3 * cx - cy + 150) / 2 - 75),
                       clamp75(std::fabs(cy + 75.0) - 75)};
  double f[3];
  for (int r = 0; r < 3; ++r) {
    // For example, a rate of 20 in mode 1 gives a factor of 1.2. A negative factor fails the
    // stage.
    f[r] = 1 + TintRate(rec->tone[r], rec->rate[r], k[r]) * divisor;
    if (f[r] < 0) return false;
  }
  const int32_t n = rec->inkNum;
  for (int e = 0; e < rec->gridNum; ++e) {
    uint32_t* v = rec->entries + e * n;
    Scale(&v[o[kInk1]], f[0]);
    Scale(&v[o[kInk2]], f[1]);
    Scale(&v[o[kInk3]], f[2]);
    if (o[kInk4] >= 0) {
      Scale(&v[o[kInk4]], f[0]);
      Scale(&v[o[kInk5]], f[1]);
    }
  }
  return true;
}

// Stage 11: scale inks 1-5 down until no entry's ink sum exceeds the limit
// or a pass changes nothing. Values only fall, so the loop ends.
void LimitTotalInk(JFKGRYXAdjustData* rec) {
  const int32_t n = rec->inkNum;
  // For example, a duty of 204 with a max value of 1000 gives a limit of 800.
  const double limit = std::trunc(rec->totalInkDuty / 255.0 * rec->maxValue);
  const int32_t* o = rec->order;
  // Factor partner pairs: (scaled inks, ink whose value is the denominator).
  struct Group { int inks[2]; int den; double share; };
  // The excess d is split 3/7, 3/7 and 1/7, and each share is turned into a factor using the worst
  // entry's value of the denominator ink. For example, a d of 70 with a denominator value of 300
  // gives 1 - 30/300 = 0.9. Ink 4 and ink 1 share a factor, and so do ink 5 and ink 2.
  const Group groups[3] = {{{kInk1, kInk4}, o[kInk4] >= 0 ? kInk4 : kInk1, 3.0 / 7},
                           {{kInk2, kInk5}, o[kInk5] >= 0 ? kInk5 : kInk2, 3.0 / 7},
                           {{kInk3, -1}, kInk3, 1.0 / 7}};
  for (;;) {
    int worst = 0;
    uint64_t worstSum = 0;
    for (int e = 0; e < rec->gridNum; ++e) {
      uint64_t sum = 0;
      // Sums all n inks, including ones outside codes 1-5 that this stage never scales, so a pass
      // can change nothing while the sum is still above the limit.
      for (int k = 0; k < n; ++k) sum += rec->entries[e * n + k];
      if (sum > worstSum) {
        worstSum = sum;
        worst = e;
      }
    }
    if (static_cast<double>(worstSum) <= limit) return;
    const double d = static_cast<double>(worstSum) - limit;
    const uint32_t* w = rec->entries + worst * n;
    bool changed = false;
    for (const Group& g : groups) {
      if (o[g.den] < 0) continue;
      const double den = w[o[g.den]];
      double f = den == 0 ? 0 : 1 - g.share * d / den;
      if (f < 0) f = 0;
      for (const int ink : g.inks) {
        if (ink < 0 || o[ink] < 0) continue;
        for (int e = 0; e < rec->gridNum; ++e) {
          uint32_t* v = rec->entries + e * n + o[ink];
          const uint32_t before = *v;
          Scale(v, f);
          changed = changed || *v != before;
        }
      }
    }
    if (!changed) return;
  }
}

}  // namespace

// Bubble sort into ascending order, moving each companion with its value. Five passes are enough
// for six entries, and the strict comparison keeps equal values in their order.
void gryx_sort(int32_t* values, int32_t* companions) {
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < 5; ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        std::swap(companions[i], companions[i + 1]);
      }
    }
  }
}

uint32_t JFKAdjustColorGRYX(JFKGRYXAdjustData* rec, const int32_t* params, JFKMemMgr* mem) {
  if (rec == nullptr || params == nullptr || rec->entries == nullptr) return 1;
  if (rec->gridNum != kLevels || rec->inkNum < 1 || rec->inkNum > 12 || rec->gamma < 1) return 1;
  if (!ParamsInRange(params)) return 1;
  double T[kLevels];
  for (int v = 0; v < kLevels; ++v) T[v] = v / 255.0;
  // The curve starts as the identity v/255, and the entries are resampled only when some stage
  // changed it.
  if (ShapeToneCurve(T, params, rec->gamma) && !Resample(rec, T, mem)) return 1;
  if ((params[kGRYXCircleX] != 0 || params[kGRYXCircleY] != 0) &&
      !Tint(rec, params[kGRYXCircleX], params[kGRYXCircleY])) {
    return 1;
  }
  // The ink limit always runs, even when no other stage did.
  LimitTotalInk(rec);
  return 0;
}

JFKZRAS2LutGRYXData* JFKCreateZRAS2LutGRYXData(const JFKLutResParser* parser, int32_t dimension,
                                               int32_t /*targetGrid*/, uint32_t /*docType*/,
                                               const int32_t* params, const JFKClrMgr* clr,
                                               JFKMemMgr* mem) {
  // Only dimension 1 is accepted.
  if (parser == nullptr || params == nullptr || dimension != 1) return nullptr;
  JFKGRYXAdjustData rec{};
  const int32_t n = static_cast<int32_t>(JFKGetLutColorNum(clr));
  if (n < 1 || n > 12 || JFKGetLutGRYXInkNum(parser) != n) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (JFKGetLutGRYXInkCode(parser, i) != JFKGetLutColorCode(clr, static_cast<uint32_t>(i))) {
      return nullptr;
    }
  }
  for (int i = 0; i < 5; ++i) rec.order[i] = JFKGetLutColorOrder(clr, kInkCodes[i]);
  // Inks 4 and 5 must be both present or both absent, as Tint requires.
  if ((rec.order[kInk4] < 0) != (rec.order[kInk5] < 0)) return nullptr;
  // Conversion, binarisation and the resample index all 256 gray levels.
  if (JFKGetLutGRYXDimension(parser) != 1 || JFKGetLutGRYXGridNum(parser) != kLevels) return nullptr;
  if (JFKGetLutGRYXCtcnNum(parser) != 4) return nullptr;
  // Tones and rates are read as unsigned and stored as signed for the interpolation.
  uint32_t tone[3][6], rate[3][6];
  if (JFKGetLutGRYXColorControlParam(parser, tone, rate) != 0) return nullptr;
  rec.totalInkDuty = JFKGetLutGRYXTotalInkDuty(parser);
  rec.maxValue = JFKGetLutGRYXMaxValue(parser);
  rec.gamma = JFKGetLutGRYXGamma(parser);
  if (rec.totalInkDuty < 1 || rec.maxValue < 1 || rec.gamma < 1) return nullptr;
  rec.incDecMode = JFKGetLutGRYXCtcnIncAndDecRate(parser);
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 6; ++i) {
      rec.tone[r][i] = static_cast<int32_t>(tone[r][i]);
      rec.rate[r][i] = static_cast<int32_t>(rate[r][i]);
    }
  }
  rec.gridNum = kLevels;
  rec.inkNum = n;

  auto* data = static_cast<JFKZRAS2LutGRYXData*>(JFKAllocMem(mem, sizeof(JFKZRAS2LutGRYXData)));
  if (data == nullptr) return nullptr;
  // 256 levels times n inks, each held as a u32.
  rec.entries = static_cast<uint32_t*>(JFKAllocMem(mem, static_cast<uint32_t>(kLevels * n * 4)));
  bool ok = rec.entries != nullptr;
  uint32_t unit[12];
  for (int e = 0; ok && e < kLevels; ++e) {
    ok = JFKGetLutGRYXLut(parser, e, unit) == 0;
    for (int k = 0; ok && k < n; ++k) rec.entries[e * n + k] = unit[k];
  }
  ok = ok && JFKAdjustColorGRYX(&rec, params, mem) == 0;
  // Either failure frees both the entries and the object. On success the entries pass to
  // data->values.
  if (!ok) {
    if (rec.entries != nullptr) JFKFreeMem(mem, rec.entries);
    JFKFreeMem(mem, data);
    return nullptr;
  }
  data->values = rec.entries;
  data->gridNum = kLevels;
  return data;
}

uint32_t JFKDeleteZRAS2LutGRYXData(JFKZRAS2LutGRYXData* data, JFKMemMgr* mem) {
  // Returns the GRYX delete-null code for null. Otherwise it frees the values, then the object,
  // and returns the result of that free.
  if (data == nullptr) return kJFKGRYXErrDeleteNull;
  if (data->values != nullptr) JFKFreeMem(mem, data->values);
  return JFKFreeMem(mem, data);
}
