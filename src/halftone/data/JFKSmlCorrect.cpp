/*
 * Keeps three tables per output colour of the ink weight at each tone: table 0 is the weight of
 * the SML rates as read, table 1 a corrected copy made from a calibration curve or from a rate
 * correction by printer ids, and a third that the controls write. finalSel and nextSel are
 * one-based picks of the final table and of the table the next control writes. Positions in table
 * 0 are fixed point with JFKSmlShift fractional bits: JFKSmlInterp reads a weight at a position
 * and JFKSmlIndex finds the position of a weight. The getters turn final weights back into rates
 * or index entries through those positions.
 */
#include "halftone/data/JFKSmlCorrect.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "halftone/resources/JFKClbTbl.h"
#include "halftone/resources/JFKCrctId.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

// Table 0 must stay below this weight at every tone.
constexpr uint32_t kWeightLimit = 0x400000;
// Correction value meaning no correction for that dot.
constexpr uint32_t kNone = 0xFFFFFFFF;
// A factor of 1.0 in units of 1/65536.
constexpr uint32_t kUnitFactor = 0x10000;

// Eight times the slope of the line that continues the table past its end,
// from the rise before the flat run that ends it.
int64_t EndSlope8(const uint32_t* t, uint32_t n) {
  // Steps back to the first entry of the flat run that ends the table. The differences from there
  // to the entries 2, 4 and 8 before it, weighted 32, 6 and 1 over 12, give eight times the slope.
  // For a table rising by 3 per entry: (32·6 + 6·12 + 24) / 12 = 24. Indices below 0 read entry 0.
  int64_t k = static_cast<int64_t>(n) - 1;
  while (k > 0 && t[k - 1] == t[n - 1]) --k;
  const int64_t e = t[n - 1];
  auto at = [&](int64_t i) { return static_cast<int64_t>(t[i < 0 ? 0 : i]); };
  return ((e - at(k - 2)) * 32 + (e - at(k - 4)) * 6 + (e - at(k - 8))) / 12;
}

// Ink weight of a tone with a factor per dot (in 1/65536).
int64_t Weight(const JFKSmlTable& t, uint32_t tone, const uint32_t factor[6]) {
  // Factors drop their low 8 bits and the sum is rounded back by 8 bits, so unit factors give the
  // plain sum of dot weight times rate; dot weights are read as signed.
  int64_t sum = 0;
  for (uint32_t d = 0; d < t.dotNum; ++d)
    sum += int64_t{factor[d] >> 8} * static_cast<int32_t>(t.dotWeight[d]) * t.rate[uint64_t{tone} * t.dotNum + d];
  return (sum + 128) >> 8;
}

// Thrown inside creation; code 0 ends creation without recording a cause.
struct Fail {
  uint32_t code;
};

// Table 1 from the calibration curve whose id is the colour's ink code.
void Calibrate(JFKSmlCorrectData& c, uint32_t o, const JFKClbTblParser& clb, uint32_t s) {
  // Without a curve for the colour's ink code, or with a tone count other than 256 or 512, table 1
  // stays the copy of table 0. Each curve value is a position in table 0 and is replaced by the
  // weight at that position.
  const uint32_t n = c.toneNum;
  const uint8_t* curve = JFKSearchCalibTable(&clb, static_cast<uint32_t>(JFKGetOutputColorCode(c.clrMgr, o)));
  uint32_t* t0 = c.table[o][0];
  uint32_t* t1 = c.table[o][1];
  if (curve == nullptr || (n != 256 && n != 512)) return;
  auto cal = [&](uint32_t i) { return static_cast<int64_t>(static_cast<int32_t>(JFKGetCalibData(curve, i))); };
  for (uint32_t i = 0; i < n; ++i) {
    if (n == 512 && i == 511) {
      t1[i] = t1[i - 1];  // the pair of the last entry would lie past the curve
      continue;
    }
    // With 512 tones each entry averages two curve points: tone 5 takes (cal(2) + cal(3)) / 2,
    // tone 4 takes cal(2).
    const int64_t v = n == 256 ? cal(i) : (cal(i / 2) + cal((i + 1) / 2)) / 2;
    t1[i] = static_cast<uint32_t>(JFKSmlInterp(t0, n, v, s));
  }
}

// Table 1 from the rate correction; all-zero ids leave it as table 0.
void RateCorrect(JFKSmlCorrectData& c, const JFKSmlCorrectSource& src) {
  const uint8_t* block = JFKSearchCorrectMode(src.cfg, src.inkSetId, src.dotCode, src.micro, src.inkSet, src.cmp);
  const JFKCrctIdParser ids = JFKCreateCrctIdParser(src.printerIds);
  // No ids ends creation without a code, and one-byte positions can address at most 254 ids. With
  // all-zero ids, table 1 stays equal to table 0.
  if (ids.count == 0) throw Fail{0};
  const uint32_t posSize = JFKGetIdPosSize(src.cfg);
  if (posSize == 1 && ids.count > 254) throw Fail{kJFKSmlCrctErrIdCount};
  if (JFKIsCrctIdAllZero(&ids) == 1) return;
  for (uint32_t o = 0; o < JFKGetOutputColorNum(c.clrMgr); ++o) {
    const JFKSmlTable& t = c.sml[o];
    const auto code = static_cast<uint32_t>(JFKGetOutputColorCode(c.clrMgr, o));
    uint32_t factor[6] = {kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor};
    // For each dot, the ids at its positions are averaged (2 and 5 give 3). The correction value
    // for that average becomes the dot's factor, clamped to 0x8000..0x17F00, from 0.5 to just
    // under 1.5 of the unit.
    for (uint32_t d = 0; d < t.dotNum; ++d) {
      JFKCorrectOffset pos{};
      JFKGetCorrectOffset(&pos, block, code, static_cast<int32_t>(d), posSize, c.clrMgr);
      if (pos.count == 0) throw Fail{0};
      int64_t sum = 0;
      for (uint32_t p = 0; p < pos.count; ++p) {
        if (pos.value[p] >= ids.count) throw Fail{kJFKSmlCrctErrUnknownId};
        sum += JFKGetCrctId(&ids, static_cast<int32_t>(pos.value[p]));
      }
      const uint32_t v = JFKGetCorrectValue(src.rate, code, d, static_cast<int32_t>(sum / pos.count));
      factor[d] = v == kNone ? kUnitFactor : std::clamp<uint32_t>(v, 0x8000, 0x17F00);
    }
    for (uint32_t tone = 0; tone < c.toneNum; ++tone)
      c.table[o][1][tone] = static_cast<uint32_t>(std::max<int64_t>(0, Weight(t, tone, factor)));
  }
}

// finalSel is one-based.
const uint32_t* Final(const JFKSmlCorrectData* c, uint32_t o) { return c->table[o][c->finalSel[o] - 1]; }

// A colour counts as present once its table 0 exists.
bool Present(const JFKSmlCorrectData* c, uint32_t o) {
  return c != nullptr && o < kJFKSmlColors && c->table[o][0] != nullptr;
}

}  // namespace

// Fractional bits chosen so that n tones span 65536: 256 tones give 8, 512 give 7.
uint32_t JFKSmlShift(uint32_t n) { return 16 - static_cast<uint32_t>(std::bit_width(n == 0 ? 0 : n - 1)); }

// Reads t at fixed-point position v. A negative position gives 0, and a position inside the table
// interpolates with rounding. Past the last entry it extends the table along EndSlope8, or stays
// flat when that slope is not positive. With s = 8, v = 0x180 gives t[1] plus half of t[2] − t[1].
int64_t JFKSmlInterp(const uint32_t* t, uint32_t n, int64_t v, uint32_t s) {
  const int64_t i = v >> s;
  const int64_t f = v & ((int64_t{1} << s) - 1);
  if (i < 0 || n == 0) return 0;
  if (i < static_cast<int64_t>(n) - 1)
    return t[i] + ((((static_cast<int64_t>(t[i + 1]) - t[i]) * f) + (int64_t{1} << (s - 1))) >> s);
  const int64_t a8 = EndSlope8(t, n);
  if (a8 <= 0) return t[n - 1];
  return t[n - 1] + (((i - n + 1) << s) + f) * a8 / (int64_t{1} << (s + 3));
}

// Inverse of JFKSmlInterp. From the hint, clamped into the table, it searches up for the first
// t[j] ≥ v when v is above t[start], else down for the first t[k−1] below v. It then places v
// between the two neighbours: t[2] = 100, t[3] = 200, v = 150, s = 8 give 640, which is 2.5. Both
// searches stop on a pair with t[j] > t[j−1], so the divisor is never 0. Values at or below t[0]
// give 0.
int64_t JFKSmlIndex(const uint32_t* t, uint32_t n, int64_t v, int64_t hint, uint32_t s) {
  if (n == 0) return 0;
  const int64_t last = static_cast<int64_t>(n) - 1;
  const int64_t start = std::clamp<int64_t>(hint, 0, last);
  auto between = [&](int64_t j) {
    return (j << s) - (static_cast<int64_t>(t[j]) - v) * (int64_t{1} << s) / (static_cast<int64_t>(t[j]) - t[j - 1]);
  };
  if (v > t[start]) {
    for (int64_t j = start + 1; j <= last; ++j)
      if (v <= t[j]) return between(j);
    // Above the last entry the result is the last position, extended along the end slope only when
    // the search started there.
    if (start < last) return last << s;
    const int64_t a8 = EndSlope8(t, n);
    if (a8 <= 0) return last << s;
    return (last << s) + (v - t[last]) * (int64_t{1} << (s + 3)) / a8;
  }
  for (int64_t k = start; k >= 1; --k)
    if (t[k - 1] < v) return between(k);
  return 0;
}

JFKSmlCorrectData* JFKCreateZRAS2SmlCorrectData(JFKSmlTable* sml, const JFKSmlCorrectSource& src,
                                                const JFKClrMgr* clr, JFKMemMgr* mem) {
  const uint32_t colors = JFKGetOutputColorNum(clr);
  // The tone count of colour 0 is used for every colour.
  if (sml == nullptr || colors < 1 || colors > kJFKSmlColors || sml[0].toneNum == 0) return nullptr;
  auto* c = static_cast<JFKSmlCorrectData*>(JFKAllocMem(mem, sizeof(JFKSmlCorrectData)));
  if (c == nullptr) return nullptr;
  c->toneNum = sml[0].toneNum;
  c->sml = sml;
  c->clrMgr = clr;
  const uint32_t n = c->toneNum;
  try {
    const uint32_t unit[6] = {kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor, kUnitFactor};
    for (uint32_t o = 0; o < colors; ++o) {
      for (uint32_t k = 0; k < 3; ++k) {
        // Three tables of toneNum 32-bit words per colour; a failed allocation ends creation
        // without a code.
        c->table[o][k] = static_cast<uint32_t*>(JFKAllocMem(mem, n * 4));
        if (c->table[o][k] == nullptr) throw Fail{0};
      }
      int64_t prev = 0;
      for (uint32_t tone = 0; tone < n; ++tone) {
        const int64_t w = Weight(sml[o], tone, unit);
        // Weights must not fall as the tone rises and must stay below kWeightLimit, which keeps
        // JFKSmlIndex's searches well defined.
        if (w < prev || w >= kWeightLimit) throw Fail{kJFKSmlCrctErrWeight};
        prev = w;
        c->table[o][0][tone] = c->table[o][1][tone] = static_cast<uint32_t>(w);
      }
      c->finalSel[o] = c->nextSel[o] = kJFKSmlTable1;
    }
    // A calibration set takes precedence; rate correction needs all three of configuration, rates
    // and printer ids.
    if (src.calib != nullptr) {
      const JFKClbTblParser clb = JFKCreateClbTblParser(src.calib);
      for (uint32_t o = 0; o < colors; ++o) Calibrate(*c, o, clb, JFKSmlShift(n));
    } else if (src.cfg != nullptr && src.rate != nullptr && src.printerIds != nullptr) {
      RateCorrect(*c, src);
    }
  } catch (const Fail& f) {
    // On any throw, Delete frees the record and each non-null table.
    if (f.code != 0) JFKSetErrorInfo(f.code);
    JFKDeleteZRAS2SmlCorrectData(c, mem);
    return nullptr;
  }
  for (uint32_t o = 0; o < colors; ++o) c->nextSel[o] = kJFKSmlTable2;
  return c;
}

uint32_t JFKDeleteZRAS2SmlCorrectData(JFKSmlCorrectData* c, JFKMemMgr* mem) {
  if (c == nullptr) return kJFKSmlCrctErrNull;
  for (auto& tables : c->table)
    for (uint32_t* t : tables)
      if (t != nullptr) JFKFreeMem(mem, t);
  return JFKFreeMem(mem, c);
}

// For each tone, the final weight is located in table 0. The rates of the two rows around that
// position are interpolated, and at or past the last row that row is copied. out takes toneNum
// times dotNum entries, and each position is the search hint for the next tone.
uint32_t JFKGetSmlTable(const JFKSmlCorrectData* c, uint32_t o, uint32_t* out) {
  if (!Present(c, o) || out == nullptr) return 1;
  const JFKSmlTable& t = c->sml[o];
  const uint32_t n = c->toneNum;
  const uint32_t s = JFKSmlShift(n);
  const uint32_t* fin = Final(c, o);
  int64_t hint = 0;
  for (uint32_t tone = 0; tone < n; ++tone) {
    const int64_t x = JFKSmlIndex(c->table[o][0], n, fin[tone], hint, s);
    const int64_t i = x >> s;
    const int64_t f = x & ((int64_t{1} << s) - 1);
    hint = i;
    for (uint32_t d = 0; d < t.dotNum; ++d) {
      uint32_t& r = out[uint64_t{tone} * t.dotNum + d];
      if (i >= static_cast<int64_t>(n) - 1) {
        r = t.rate[uint64_t{n - 1} * t.dotNum + d];
      } else {
        const int64_t a = t.rate[uint64_t(i) * t.dotNum + d];
        const int64_t b = t.rate[uint64_t(i + 1) * t.dotNum + d];
        r = static_cast<uint32_t>((a * ((int64_t{1} << s) - f) + b * f + (int64_t{1} << (s - 1))) >> s);
      }
    }
  }
  return 0;
}

uint32_t JFKGetSmlIndexTable(const JFKSmlCorrectData* c, uint32_t o, uint32_t* out) {
  if (!Present(c, o) || out == nullptr || c->toneNum < 256) return 1;
  const uint32_t n = c->toneNum;
  const uint32_t s = JFKSmlShift(n);
  const uint32_t* fin = Final(c, o);
  int64_t hint = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    const int64_t x = JFKSmlIndex(c->table[o][0], n, fin[uint64_t{i} * (n / 256)], hint, s);
    hint = x >> s;
    // Samples the final table every n/256 tones, so 512 tones use every second one. Any position
    // from 255 on is set to exactly 255 << s.
    out[i] = static_cast<uint32_t>((x >> s) > 254 ? int64_t{255} << s : x);
  }
  return 0;
}

// Accepts 12 factors of at most 4096 each.
uint32_t JFKCheckMDFParam(const uint32_t factors[12]) {
  if (factors == nullptr) return 1;
  for (int o = 0; o < 12; ++o)
    if (factors[o] > 4096) return 1;
  return 0;
}

uint32_t JFKControlInkWeightZRAS2SmlByRate(JFKSmlCorrectData* c, const uint32_t factors[12]) {
  if (c == nullptr || factors == nullptr) return 1;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o) {
    if (!Present(c, o)) continue;
    const uint64_t f = factors[o];
    const uint32_t* src = Final(c, o);
    uint32_t* dst = c->table[o][c->nextSel[o] - 1];
    for (uint32_t t = 0; t < c->toneNum; ++t) {
      const uint64_t v = src[t];
      // Computes v·f/1024 with rounding, in two parts: f = 1024 keeps the weight, and f = 512
      // turns 1000 into 500.
      dst[t] = static_cast<uint32_t>((v * (f >> 8) + ((v * (f & 255)) >> 8) + 2) >> 2);
    }
    // The table just written becomes final, so a second call reads and rewrites that same table,
    // compounding the factors.
    c->finalSel[o] = c->nextSel[o];
  }
  return 0;
}

uint32_t JFKControlInkWeightZRAS2SmlByIndex(JFKSmlCorrectData* c, uint32_t o, const uint32_t curve[256]) {
  if (!Present(c, o) || curve == nullptr) return 1;
  // Acts only while the picks are at their start (table 1 final, table 2 next); otherwise it
  // returns 0 and changes nothing.
  if (c->finalSel[o] != kJFKSmlTable1 || c->nextSel[o] != kJFKSmlTable2) return 0;
  const uint32_t n = c->toneNum;
  const uint32_t s = JFKSmlShift(n);
  const uint32_t* t0 = c->table[o][0];
  const uint32_t* src = Final(c, o);
  uint32_t* dst = c->table[o][2];
  int64_t hint = 0;
  for (uint32_t t = 0; t < n; ++t) {
    const int64_t x = JFKSmlIndex(t0, n, src[t], hint, s);
    hint = x >> s;
    // Each tone's position in table 0 is remapped through the 256-entry curve, and table 0's
    // weight at the new position goes into the third table.
    dst[t] = static_cast<uint32_t>(JFKSmlInterp(t0, n, JFKSmlInterp(curve, 256, x, JFKSmlShift(256)), s));
  }
  c->finalSel[o] = kJFKSmlTable2;
  return 0;
}

// Returns the picks to their start without changing any table, so later controls start again from
// table 1.
uint32_t JFKResetSmlCorrection(JFKSmlCorrectData* c) {
  if (c == nullptr) return 1;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o) {
    c->finalSel[o] = kJFKSmlTable1;
    c->nextSel[o] = kJFKSmlTable2;
  }
  return 0;
}
