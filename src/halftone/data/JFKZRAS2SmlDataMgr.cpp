/*
 * Ties together, for one intent and set, the original SML tables (sml), the correction data built
 * from them (correct) and, for the GRYX document type, a GRYX copy (gryx) whose rate blocks have
 * room for more tones. Creation builds them in that order and deletion frees them in reverse.
 * Ink-code functions map a code to an output colour order through the correction data's colour
 * manager and hand the work to the correction data. The GRYX functions refill gryx rates:
 * expanding a table 256 tones per interval, interpolating through the GRYX LUT, doubling 256 tones
 * to 512, or swapping blocks with a caller.
 */
#include "halftone/data/JFKZRAS2SmlDataMgr.h"

#include <cstring>

#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"

namespace {

// Marks an unused tone count at creation, and a failed search in JFKCalibPatternDitherUpperValue.
constexpr uint32_t kNone = 0xFFFFFFFF;

// The GRYX copy of the set: counts and weights of each colour with a block
// for `room` tones, holding `tones` tones.
JFKSmlTable* CreateGRYX(const JFKSmlTable* sml, uint32_t tones, uint32_t room, JFKMemMgr* mem) {
  auto* g = static_cast<JFKSmlTable*>(JFKAllocMem(mem, kJFKSmlColors * sizeof(JFKSmlTable)));
  if (g == nullptr) return nullptr;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o) {
    if (sml[o].rate == nullptr) continue;
    g[o] = sml[o];
    g[o].toneNum = tones;
    g[o].rate = JFKAllocSmlRates(mem, uint64_t{room} * sml[o].dotNum);
    if (g[o].rate == nullptr) {
      JFKDeleteZRAS2SmlData(g, mem);
      return nullptr;
    }
  }
  return g;
}

int32_t Order(const JFKZRAS2SmlDataMgr* m, uint32_t code) {
  // -1 for a null manager or one without correction data; otherwise the colour manager's order,
  // which callers reject when it is negative.
  return m == nullptr || m->correct == nullptr ? -1 : JFKGetOutputColorOrder(m->correct->clrMgr, code);
}

bool HasColour(const JFKSmlTable* set, uint32_t o) {
  return set != nullptr && o < kJFKSmlColors && set[o].rate != nullptr;
}

uint64_t Sum(const JFKSmlTable& t, const uint32_t* rates, uint32_t tone) {
  uint64_t s = 0;
  for (uint32_t d = 0; d < t.dotNum; ++d) s += rates[uint64_t{tone} * t.dotNum + d];
  return s;
}

}  // namespace

JFKZRAS2SmlDataMgr* JFKCreateZRAS2SmlDataMgr(const JFKResReadController* ctrl, uint32_t intent, uint32_t set,
                                             uint32_t toneNum, uint32_t lutNeeded, const _JFK_HALFTONE_INFO* ht,
                                             const uint8_t* calib, const uint8_t* printerIds,
                                             const _JFK_CALLBACK_FUNC* cb, const JFKClrMgr* clr, JFKMemMgr* mem,
                                             uint32_t* err) {
  uint32_t dummy = 0;
  uint32_t& e = err == nullptr ? dummy : *err;
  e = 0;
  const JFKSmlResParser* parser = JFKGetSmlParser(ctrl, intent, set);
  // No parser means the intent and set have no SML resource, so the result is null with err left
  // at 0. The build failures below leave kJFKSmlMgrErrBuild instead.
  if (parser == nullptr) return nullptr;
  e = kJFKSmlMgrErrBuild;
  if (toneNum == kNone || ht == nullptr || cb == nullptr) return nullptr;
  auto* m = static_cast<JFKZRAS2SmlDataMgr*>(JFKAllocMem(mem, sizeof(JFKZRAS2SmlDataMgr)));
  if (m == nullptr) return nullptr;
  m->sml = JFKCreateZRAS2SmlData(parser, toneNum, clr, mem);
  if (m->sml != nullptr) {
    const JFKSmlCorrectSource src = {calib,
                                     JFKGetCfgRateParser(ctrl, intent),
                                     JFKGetRateParser(ctrl, intent),
                                     printerIds,
                                     ht->ulInkSetId,
                                     ht->ulOutputDotCode,
                                     JFKGetInkSetStr(ctrl, intent),
                                     JFKGetMicroStr(ctrl, intent),
                                     cb->pfMemcmp};
    m->correct = JFKCreateZRAS2SmlCorrectData(m->sml, src, clr, mem);
  }
  bool ok = m->correct != nullptr;
  if (ok && ht->ulDocType == kJFKGRYXDocType) {
    const uint32_t n = m->sml[0].toneNum;
    // With a LUT needed, the block holds the resource's tone count but has room for at least
    // kJFKGRYXLutToneNum tones, the count the doubling in JFKExpandZRAS2SmlMgrGRYXDotRate
    // produces. Otherwise both counts are kJFKGRYXToneNum.
    m->gryx = lutNeeded != 0 ? CreateGRYX(m->sml, n, n > kJFKGRYXLutToneNum ? n : kJFKGRYXLutToneNum, mem)
                             : CreateGRYX(m->sml, kJFKGRYXToneNum, kJFKGRYXToneNum, mem);
    ok = m->gryx != nullptr;
  }
  if (!ok) {
    JFKDeleteZRAS2SmlDataMgr(m, mem);
    return nullptr;
  }
  e = 0;
  return m;
}

uint32_t JFKDeleteZRAS2SmlDataMgr(JFKZRAS2SmlDataMgr* m, JFKMemMgr* mem) {
  if (m == nullptr) return kJFKSmlMgrErrNull;
  if (m->gryx != nullptr) JFKDeleteZRAS2SmlData(m->gryx, mem);
  if (m->correct != nullptr) JFKDeleteZRAS2SmlCorrectData(m->correct, mem);
  if (m->sml != nullptr) JFKDeleteZRAS2SmlData(m->sml, mem);
  return JFKFreeMem(mem, m);
}

uint32_t JFKExecMultyDutyFactor(JFKZRAS2SmlDataMgr* m, const uint32_t factors[12]) {
  if (m == nullptr || JFKCheckMDFParam(factors) != 0) return 1;
  return JFKControlInkWeightZRAS2SmlByRate(m->correct, factors);
}

uint32_t JFKExecBrs(JFKZRAS2SmlDataMgr* m, const uint32_t curve[256], uint32_t code) {
  const int32_t o = Order(m, code);
  return o < 0 ? 1 : JFKControlInkWeightZRAS2SmlByIndex(m->correct, static_cast<uint32_t>(o), curve);
}

uint32_t JFKPrepareEveryLineCorrection(JFKZRAS2SmlDataMgr* m) {
  return m == nullptr ? 1 : JFKResetSmlCorrection(m->correct);
}

uint32_t JFKGetSDMSmlTable(const JFKZRAS2SmlDataMgr* m, uint32_t* out, uint32_t code) {
  const int32_t o = Order(m, code);
  return o < 0 ? 1 : JFKGetSmlTable(m->correct, static_cast<uint32_t>(o), out);
}

uint32_t JFKGetSDMSmlIndexTable(const JFKZRAS2SmlDataMgr* m, uint32_t* out, uint32_t code) {
  const int32_t o = Order(m, code);
  return o < 0 ? 1 : JFKGetSmlIndexTable(m->correct, static_cast<uint32_t>(o), out);
}

JFKSmlTable* JFKGetSDMOrgSmlTable(const JFKZRAS2SmlDataMgr* m) { return m == nullptr ? nullptr : m->sml; }
JFKSmlTable* JFKGetSDMOrgGRYXSmlTable(const JFKZRAS2SmlDataMgr* m) { return m == nullptr ? nullptr : m->gryx; }

uint32_t JFKCopySDMSmlData(const JFKZRAS2SmlDataMgr* m, JFKSmlTable* dst, JFKMemMgr* mem) {
  // Each present colour gets the original's counts, weights and a new block sized to its rates,
  // but the rates themselves are not copied. On a failed block, the colours already done keep
  // theirs.
  if (m == nullptr || dst == nullptr) return 1;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o) {
    dst[o] = m->sml[o];
    if (m->sml[o].rate == nullptr) continue;
    dst[o].rate = JFKAllocSmlRates(mem, uint64_t{m->sml[o].toneNum} * m->sml[o].dotNum);
    if (dst[o].rate == nullptr) return 1;
  }
  return 0;
}

uint32_t JFKCopySDMSmlDataEveryColor(const JFKZRAS2SmlDataMgr* m, JFKSmlTable* dst, uint32_t o, JFKMemMgr* mem) {
  if (m == nullptr || !HasColour(m->sml, o)) return 1;
  return JFKCopyZRAS2SmlDataEveryColor(&m->sml[o], dst, mem);
}

uint32_t JFKCopySDMSmlGRYXDataEveryColor(const JFKZRAS2SmlDataMgr* m, JFKSmlTable* dst, uint32_t o,
                                         JFKMemMgr* mem) {
  if (m == nullptr || !HasColour(m->gryx, o)) return 1;
  return JFKCopyZRAS2SmlDataEveryColor(&m->gryx[o], dst, mem);
}

// Only the shape of all twelve records is compared (tone count, dot count, weights), never the
// rates.
uint32_t JFKCheckSDMCoordinationSml(const JFKZRAS2SmlDataMgr* a, const JFKZRAS2SmlDataMgr* b) {
  if (a == nullptr || b == nullptr) return 1;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o) {
    const JFKSmlTable& x = a->sml[o];
    const JFKSmlTable& y = b->sml[o];
    if (x.toneNum != y.toneNum || x.dotNum != y.dotNum || std::memcmp(x.dotWeight, y.dotWeight, sizeof(x.dotWeight)))
      return 1;
  }
  return 0;
}

uint32_t JFKResetZRAS2SmlMgrDot(const JFKZRAS2SmlDataMgr* m, JFKSmlTable* t, uint32_t o) {
  if (m == nullptr || o >= kJFKSmlColors) return 1;
  return JFKResetZRAS2SmlDot(&m->sml[o], t);
}

uint32_t JFKResetZRAS2SmlMgrGRYXSml(JFKZRAS2SmlDataMgr* m, JFKSmlTable* t, uint32_t o) {
  if (m == nullptr || t == nullptr || !HasColour(m->gryx, o)) return 1;
  // The blocks are exchanged, not copied: gryx takes the caller's block and the caller gets
  // gryx's. The counts of neither record change.
  uint32_t* r = t->rate;
  t->rate = m->gryx[o].rate;
  m->gryx[o].rate = r;
  return 0;
}

uint32_t JFK8CheckZRAS2SmlMDFParam(const uint32_t factors[12]) { return JFKCheckMDFParam(factors); }

// Refills gryx colour o from table t through the GRYX LUT. Each LUT value is a tone of t in fixed
// point, index v >> 8 and fraction v & 255, and the dots are interpolated between tones i and i +
// 1 with rounding. Example: v = 0x0340 gives i = 3 and f = 64, so rates 100 and 200 give 100 +
// ((100 x 64 + 128) >> 8) = 125.
uint32_t JFKMergeLutInSml(JFKZRAS2SmlDataMgr* m, const JFKSmlTable* t, const JFKZRAS2LutGRYXData* lut,
                          uint32_t o, uint32_t lutColorNum, uint32_t lutOrder) {
  if (m == nullptr || t == nullptr || t->rate == nullptr || lut == nullptr || lut->values == nullptr ||
      !HasColour(m->gryx, o) || lutOrder >= lutColorNum)
    return 1;
  JFKSmlTable& g = m->gryx[o];
  if (g.dotNum != t->dotNum || t->toneNum == 0) return 1;
  const uint32_t n = t->toneNum;
  // Only as many tones as both the LUT grid and the gryx record hold are written; later gryx tones
  // keep their rates.
  const uint32_t tones = lut->gridNum < g.toneNum ? lut->gridNum : g.toneNum;
  for (uint32_t tone = 0; tone < tones; ++tone) {
    const uint32_t v = lut->values[uint64_t{tone} * lutColorNum + lutOrder];
    const uint32_t i = v >> 8;
    const int64_t f = v & 255;
    for (uint32_t d = 0; d < g.dotNum; ++d) {
      uint32_t& out = g.rate[uint64_t{tone} * g.dotNum + d];
      // An index at or past t's last tone takes the last tone's rates, since there is no tone i +
      // 1.
      if (i >= n - 1) {
        out = t->rate[uint64_t{n - 1} * t->dotNum + d];
        continue;
      }
      const int64_t a = t->rate[uint64_t{i} * t->dotNum + d];
      const int64_t b = t->rate[uint64_t{i + 1} * t->dotNum + d];
      out = static_cast<uint32_t>(a + (((b - a) * f + 128) >> 8));
    }
  }
  return 0;
}

// Spreads each interval of t over 256 gryx tones by linear interpolation and copies t's last tone
// to tone intervals x 256. Example: a = 0, b = 100, k = 64 gives (6400 + 128) >> 8 = 25.
uint32_t JFKExpandGRYXDrtSml(JFKZRAS2SmlDataMgr* m, const JFKSmlTable* t, uint32_t o) {
  if (m == nullptr || t == nullptr || t->rate == nullptr || t->toneNum < 1 || !HasColour(m->gryx, o)) return 1;
  JFKSmlTable& g = m->gryx[o];
  const uint64_t intervals = t->toneNum - 1;
  // The record needs room for (toneNum - 1) x 256 + 1 tones, e.g. 257 for a two-tone t. The block
  // is then zeroed, so tones past that stay 0.
  if (g.dotNum != t->dotNum || intervals * 256 + 1 > g.toneNum) return 1;
  std::memset(g.rate, 0, uint64_t{g.toneNum} * g.dotNum * 4);
  for (uint64_t i = 0; i < intervals; ++i)
    for (uint64_t k = 0; k < 256; ++k)
      for (uint32_t d = 0; d < g.dotNum; ++d) {
        const uint64_t a = t->rate[i * t->dotNum + d];
        const uint64_t b = t->rate[(i + 1) * t->dotNum + d];
        g.rate[(i * 256 + k) * g.dotNum + d] = static_cast<uint32_t>((a * (256 - k) + b * k + 128) >> 8);
      }
  for (uint32_t d = 0; d < g.dotNum; ++d) g.rate[intervals * 256 * g.dotNum + d] = t->rate[intervals * t->dotNum + d];
  return 0;
}

uint32_t JFKExpandZRAS2SmlMgrGRYXDotRate(JFKZRAS2SmlDataMgr* m, uint32_t o) {
  if (m == nullptr || !HasColour(m->gryx, o)) return 1;
  JFKSmlTable& g = m->gryx[o];
  // A record already at the LUT tone count is left as it is; otherwise only a 256-tone record
  // whose dot count fits the stack arrays is doubled.
  if (g.toneNum == kJFKGRYXLutToneNum) return 0;
  if (g.toneNum != 256 || g.dotNum > kJFKSmlMaxDot) return 1;
  const uint32_t dots = g.dotNum;
  uint32_t* r = g.rate;  // room for 512 tones
  auto at = [&](uint32_t tone, uint32_t d) -> uint64_t { return r[uint64_t{tone} * dots + d]; };
  // From the top down, tone t's pair lands at 2t and 2t + 1, never below a
  // tone still to be read.
  for (int32_t tone = 255; tone >= 0; --tone) {
    const auto u = static_cast<uint32_t>(tone);
    uint32_t even[kJFKSmlMaxDot], odd[kJFKSmlMaxDot];
    uint64_t sumT = 0, sumMean = 0;
    for (uint32_t d = 0; d < dots; ++d) {
      even[d] = static_cast<uint32_t>(at(u, d));
      // The odd tone is the floored mean of tones t and t + 1; the top tone has no successor and
      // repeats itself.
      odd[d] = u < 255 ? static_cast<uint32_t>((at(u, d) + at(u + 1, d)) / 2) : even[d];
      sumT += even[d];
      sumMean += odd[d];
    }
    // A mean whose dots sum to one below tone t's gives way to tone t.
    for (uint32_t d = 0; d < dots; ++d) {
      // Example: tone t with dots 3, 4 (sum 7) and tone t + 1 with dots 2, 4 give means 2, 4 (sum
      // 6 = 7 - 1), so tone 2t + 1 takes 3, 4.
      r[uint64_t{2 * u} * dots + d] = even[d];
      r[uint64_t{2 * u + 1} * dots + d] = sumMean + 1 == sumT ? even[d] : odd[d];
    }
  }
  g.toneNum = kJFKGRYXLutToneNum;
  return 0;
}

uint32_t JFKCalibPatternDitherUpperValue(const JFKZRAS2SmlDataMgr* m, uint32_t o, uint32_t level, JFKMemMgr* mem) {
  // Finds, for colour order o, the tone whose corrected dot-rate sum is nearest the original sum
  // at level. Returns kNone for a bad argument, no memory or a corrected table that cannot be
  // read.
  if (m == nullptr || !HasColour(m->sml, o) || level >= m->sml[o].toneNum) return kNone;
  const JFKSmlTable& t = m->sml[o];
  uint32_t* corrected = JFKAllocSmlRates(mem, uint64_t{t.toneNum} * t.dotNum);
  if (corrected == nullptr) return kNone;
  uint32_t result = kNone;
  if (JFKGetSmlTable(m->correct, o, corrected) == 0) {
    const uint64_t target = Sum(t, t.rate, level);
    result = t.toneNum - 1;
    // The first corrected tone reaching the target is taken unless the one below is strictly
    // closer; e.g. target 100 with sums 90 and 115 gives j - 1, and a tie gives j. If no tone
    // reaches the target, the last tone stands.
    for (uint32_t j = 0; j < t.toneNum; ++j) {
      const uint64_t s = Sum(t, corrected, j);
      if (s < target) continue;
      result = j > 0 && target - Sum(t, corrected, j - 1) < s - target ? j - 1 : j;
      break;
    }
  }
  JFKFreeMem(mem, corrected);
  return result;
}
