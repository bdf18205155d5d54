/*
 * Builds the checked per-colour dot-rate tables of one SML resource and provides the operations on
 * single records. JFKCreateZRAS2SmlData walks the output colour orders, checks each colour's tone
 * count and double-gamma values against the first colour, and lets Colour check and copy the dots
 * and rates. A failed check throws Fail with its error code. The catch records a nonzero code,
 * frees the partly built set and returns null; code 0 (a missing colour or no memory) records
 * nothing.
 */
#include "halftone/data/JFKZRAS2SmlData.h"

#include <cstring>

#include "halftone/resources/JFKByteOrder.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

// The product is taken in 64 bits so a large tone and dot count cannot wrap.
uint64_t Values(const JFKSmlTable* t) { return uint64_t{t->toneNum} * t->dotNum; }

struct Fail {
  uint32_t code;
};

// Checks one colour and copies its rates; throws the code of a failed check.
void Colour(const JFKSmlResColor& c, uint32_t dots, JFKSmlTable& t, JFKMemMgr* mem) {
  if (c.maxValue != kJFKSmlFullScale) throw Fail{kJFKSmlDataErrMaxValue};
  if (c.dotNum < 1 || c.dotNum != dots) throw Fail{kJFKSmlDataErrDotNum};
  // Nonzero weights must not fall, and zero weights are skipped, so 10, 0, 20 passes while 20, 10
  // throws.
  int32_t last = 0;
  for (uint32_t d = 0; d < c.dotNum; ++d) {
    const int32_t w = c.dotWeight[d];
    if (w != 0 && w < last) throw Fail{kJFKSmlDataErrWeightOrder};
    if (w != 0) last = w;
    t.dotWeight[d] = static_cast<uint32_t>(w);
  }
  t.toneNum = c.toneNum;
  t.dotNum = c.dotNum;
  t.rate = JFKAllocSmlRates(mem, Values(&t));
  if (t.rate == nullptr) throw Fail{0};
  for (uint32_t tone = 0; tone < c.toneNum; ++tone) {
    uint32_t sum = 0;
    for (uint32_t d = 0; d < c.dotNum; ++d) {
      // In the resource all tones of one dot lie together (dot d, tone t at t + toneNum x d,
      // bytesPerValue bytes apart, read as 16-bit little-endian); the table transposes them so
      // each tone's dots sit together.
      const uint32_t r = LeToUint16(c.rate + (uint64_t{tone} + uint64_t{c.toneNum} * d) * c.bytesPerValue);
      if (c.dotWeight[d] == 0 && r != 0) throw Fail{kJFKSmlDataErrZeroWeight};
      t.rate[uint64_t{tone} * c.dotNum + d] = r;
      sum += r;
    }
    // Example: three dots with rates 2000, 1500 and 700 sum to 4200 and throw.
    if (sum > kJFKSmlFullScale) throw Fail{kJFKSmlDataErrRateSum};
  }
}

}  // namespace


uint32_t* JFKAllocSmlRates(JFKMemMgr* mem, uint64_t n) {
  const uint64_t size = n * 4;
  // The byte size must fit the 32-bit size JFKAllocMem takes; a zero count is refused as well.
  if (n == 0 || size > 0xFFFF0000u) return nullptr;
  return static_cast<uint32_t*>(JFKAllocMem(mem, static_cast<uint32_t>(size)));
}

JFKSmlTable* JFKCreateZRAS2SmlData(const JFKSmlResParser* parser, uint32_t toneNum, const JFKClrMgr* clr,
                                   JFKMemMgr* mem) {
  const uint32_t colors = JFKGetOutputColorNum(clr);
  if (parser == nullptr || colors < 1 || colors > kJFKSmlColors) return nullptr;
  auto* set = static_cast<JFKSmlTable*>(JFKAllocMem(mem, kJFKSmlColors * sizeof(JFKSmlTable)));
  if (set == nullptr) return nullptr;
  try {
    const JFKSmlResColor* first = nullptr;
    for (uint32_t o = 0; o < colors; ++o) {
      const JFKSmlResColor* c = JFKGetSmlColor(parser, static_cast<uint32_t>(JFKGetOutputColorCode(clr, o)));
      if (c == nullptr) throw Fail{0};
      if (c->toneNum == 0) throw Fail{kJFKSmlDataErrNoTone};
      // Every colour must have the first colour's tone count, and a nonzero toneNum argument must
      // equal it too.
      if ((first != nullptr && c->toneNum != first->toneNum) || (toneNum != 0 && c->toneNum != toneNum))
        throw Fail{kJFKSmlDataErrToneNum};
      if (first != nullptr && (c->dblGamma0 != first->dblGamma0 || c->dblGamma255 != first->dblGamma255))
        throw Fail{kJFKSmlDataErrDblGamma};
      if (first == nullptr) first = c;
      Colour(*c, JFKGetOutputDotNum(clr, o), set[o], mem);
    }
  } catch (const Fail& f) {
    if (f.code != 0) JFKSetErrorInfo(f.code);
    JFKDeleteZRAS2SmlData(set, mem);
    return nullptr;
  }
  return set;
}

uint32_t JFKDeleteZRAS2SmlData(JFKSmlTable* set, JFKMemMgr* mem) {
  if (set == nullptr) return kJFKSmlDataErrNull;
  for (uint32_t o = 0; o < kJFKSmlColors; ++o)
    if (set[o].rate != nullptr) JFKFreeMem(mem, set[o].rate);
  return JFKFreeMem(mem, set);
}

uint32_t JFKCopyZRAS2SmlDataEveryColor(const JFKSmlTable* src, JFKSmlTable* dst, JFKMemMgr* mem) {
  if (src == nullptr || dst == nullptr || src->rate == nullptr) return 1;
  uint32_t* rate = JFKAllocSmlRates(mem, Values(src));
  if (rate == nullptr) return 1;
  std::memcpy(rate, src->rate, Values(src) * 4);
  *dst = *src;
  dst->rate = rate;
  return 0;
}

uint32_t JFKSplitZRAS2SmlDataEveryColor(JFKSmlTable* t, uint32_t upper) {
  if (t == nullptr || t->rate == nullptr || t->dotNum > 6 || upper > 1) return 1;
  if (t->dotNum < 4) return 0;
  const uint32_t n = t->dotNum;
  // Each tone's kept rates are read before its row is rewritten at tone x 3, which never reaches a
  // later tone's row at tone x n. Example with 5 dots and flag 0: the rates of dots 3 and 4 move
  // to dots 0 and 1, and dot 2 becomes 0.
  for (uint32_t tone = 0; tone < t->toneNum; ++tone) {
    uint32_t keep[3] = {};
    for (uint32_t d = 0; d < 3; ++d) {
      const uint32_t from = upper == 1 ? d : d + 3;
      keep[d] = from < n ? t->rate[uint64_t{tone} * n + from] : 0;
    }
    for (uint32_t d = 0; d < 3; ++d) t->rate[uint64_t{tone} * 3 + d] = keep[d];
  }
  std::memset(t->rate + uint64_t{t->toneNum} * 3, 0, uint64_t{t->toneNum} * (n - 3) * 4);
  // The weights follow the part's pairing: part 0 keeps the weights of dots
  // 0-2, part 1 takes those of dots 3-5.
  for (uint32_t d = 0; d < 3; ++d) {
    if (upper == 1) t->dotWeight[d] = t->dotWeight[d + 3];
    t->dotWeight[d + 3] = 0;
  }
  t->dotNum = 3;
  return 0;
}

uint32_t JFKAddRateZRAS2SmlDataEveryColor(JFKSmlTable* t) {
  if (t == nullptr || t->rate == nullptr) return 1;
  for (uint32_t tone = 0; tone < t->toneNum; ++tone) {
    uint32_t* r = t->rate + uint64_t{tone} * t->dotNum;
    // Example: rates 10, 20, 30 become 60, 50, 30; a record with fewer than two dots is unchanged.
    for (int32_t d = static_cast<int32_t>(t->dotNum) - 2; d >= 0; --d) r[d] += r[d + 1];
  }
  return 0;
}

uint32_t JFKCheckSameZRAS2SmlDataEveryColor(const JFKSmlTable* a, const JFKSmlTable* b) {
  if (a == nullptr || b == nullptr || a->dotNum != b->dotNum || a->toneNum != b->toneNum) return 1;
  if (std::memcmp(a->dotWeight, b->dotWeight, sizeof(a->dotWeight)) != 0) return 1;
  if (a->rate == nullptr || b->rate == nullptr) return a->rate == b->rate ? 0 : 1;
  return std::memcmp(a->rate, b->rate, Values(a) * 4) == 0 ? 0 : 1;
}

uint32_t JFKCopyZRAS2SmlDotRate(const JFKSmlTable* src, JFKSmlTable* dst) {
  if (src == nullptr || dst == nullptr || src->rate == nullptr || dst->rate == nullptr) return 1;
  if (src->dotNum != dst->dotNum || src->toneNum != dst->toneNum ||
      std::memcmp(src->dotWeight, dst->dotWeight, sizeof(src->dotWeight)) != 0)
    return 1;
  std::memcpy(dst->rate, src->rate, Values(src) * 4);
  return 0;
}

uint32_t JFKResetZRAS2SmlDot(const JFKSmlTable* src, JFKSmlTable* dst) {
  if (src == nullptr || dst == nullptr) return 1;
  // Only the dot count and weights change; the tone count and rates of dst stay.
  dst->dotNum = src->dotNum;
  std::memcpy(dst->dotWeight, src->dotWeight, sizeof(src->dotWeight));
  return 0;
}
