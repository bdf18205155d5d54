/*
 * Parses the SML resource into a fixed-size parser. It checks the header, then walks the directory
 * and records the first table of each kind. For each colour it follows the colour block to a
 * kind-3 rate item, and from there to its kind-1 dot item and kind-2 gamma item. It copies the
 * scalar values and keeps a pointer to the rate values inside the resource. Errors are thrown as
 * Fail and caught in the create function, which records the code and frees the parser. The getters
 * find a colour by ink code and return ~0 when a lookup fails.
 */
#include "halftone/resources/JFKSmlRes.h"

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kSignature[4] = {0xFB, 0x69, 0xF7, 0xDC};
constexpr uint32_t kVersion = 5;
constexpr uint8_t kLastKind = 5;

// Carries an error code from deep in the parse up to JFKCreateSmlResParser.
struct Fail {
  uint32_t code;
};

// One table of the directory: where its entries start, how many, how wide.
struct Table {
  uint64_t at = 0;
  uint32_t count = 0;
  uint32_t size = 0;
  bool present = false;
};

class SmlParse {
 public:
  SmlParse(JFKBoundedReader& r, JFKSmlResParser& p) : r_(r), p_(p) {}

  void Run(JFKMemcmpFunc cmp) {
    // Eighteen bytes cover the header up to the LE16 tone count at 16-17.
    if (!r_.Has(0, 18)) throw Fail{kJFKSmlErrData};
    if (cmp(r_.Ptr(4, 4), kSignature, 4) != 0) throw Fail{kJFKSmlErrSignature};
    if (r_.U32(8) != kVersion) throw Fail{kJFKSmlErrVersion};
    const uint32_t tones = r_.U16(16);
    Directory(r_.U32(12));
    const Table& colours = tables_[0];
    // A colour entry needs at least 5 bytes: the u8 ink code followed by the LE32 block offset.
    if (!colours.present || colours.count < 1 || colours.count > 12 || colours.size < 5)
      throw Fail{kJFKSmlErrData};
    p_.colorNum = colours.count;
    for (uint32_t i = 0; i < 12; ++i) p_.inkCode[i] = -1;
    for (uint32_t i = 0; i < colours.count; ++i) {
      // For example, entries at 100 with size 5 put colour 2 at 110.
      const uint64_t e = colours.at + uint64_t{i} * colours.size;
      p_.inkCode[i] = r_.U8(e);
      Colour(r_.U32(e + 1), tones, p_.color[i]);
    }
  }

 private:
  // The first table of each kind is the one read.
  void Directory(uint64_t dir) {
    const uint32_t n = r_.U8(dir);
    uint64_t at = dir + 1;
    for (uint32_t t = 0; t < n; ++t) {
      const uint8_t kind = r_.U8(at);
      const uint32_t count = r_.U8(at + 1);
      const uint32_t size = r_.U8(at + 2);
      // The kind is bounded before it indexes tables_, and the table's whole body must lie inside
      // the resource.
      if (kind > kLastKind || !r_.Has(at + 3, uint64_t{count} * size)) throw Fail{kJFKSmlErrData};
      if (!tables_[kind].present) tables_[kind] = {at + 3, count, size, true};
      // For example, a table with 2 entries of 5 bytes moves the cursor 13 bytes on.
      at += 3 + uint64_t{count} * size;
    }
  }

  // Offset of item i of a list kind, or throws the kind's missing code.
  uint64_t Item(uint8_t kind, uint32_t i, uint32_t missing) {
    const Table& t = tables_[kind];
    // An entry narrower than 4 bytes cannot hold the LE32 item offset.
    if (!t.present || i >= t.count || t.size < 4) throw Fail{missing};
    return r_.U32(t.at + uint64_t{i} * t.size);
  }

  void Colour(uint64_t block, uint32_t tones, JFKSmlResColor& c) {
    const uint32_t rateIndex = r_.U8(block);
    const uint8_t end = r_.U8(block + 1);
    // The two block bytes are read first, and the reader's Ok state then decides whether they were
    // in range.
    if (!r_.Ok()) throw Fail{kJFKSmlErrData};
    if (end < 255) throw Fail{kJFKSmlErrBlockEnd};
    const uint64_t rates = Item(3, rateIndex, kJFKSmlErrRateItem);
    // Bytes 0-5 of the rate item must be present; its values begin at 6.
    if (!r_.Has(rates, 6)) throw Fail{kJFKSmlErrData};
    const uint32_t dots = r_.U8(rates + 3);
    const uint64_t dot = Item(1, r_.U8(rates + 2), kJFKSmlErrDotItem);
    if (!r_.Has(dot, 4)) throw Fail{kJFKSmlErrData};
    c.bytesPerValue = r_.U8(dot);
    if (c.bytesPerValue < 2) throw Fail{kJFKSmlErrDotItem};
    c.maxValue = r_.U16(dot + 1);
    // The dot item's count must equal the rate item's, and it may be at most 6.
    if (r_.U8(dot + 3) != dots || dots > kJFKSmlMaxDot) throw Fail{kJFKSmlErrDotNum};
    if (!r_.Has(dot + 4, 6 * uint64_t{dots})) throw Fail{kJFKSmlErrData};
    // Weights are divided by 10 with truncation toward zero, so 125 gives 12 and -15 gives -1;
    // unused slots are 0.
    for (uint32_t d = 0; d < kJFKSmlMaxDot; ++d) c.dotWeight[d] = d < dots ? r_.I16(dot + 4 + 6 * d) / 10 : 0;
    const uint64_t gamma = Item(2, r_.U8(rates + 4), kJFKSmlErrGammaItem);
    if (!r_.Has(gamma, 5)) throw Fail{kJFKSmlErrData};
    c.dblGamma0 = r_.I16(gamma + 1);
    c.dblGamma255 = r_.I16(gamma + 3);
    const uint64_t values = uint64_t{tones} * dots;
    // The last value starts at (values - 1) x bytes per value and is read as an LE16, hence the
    // extra 2. For example, 256 tones, 3 dots and 2 bytes need 1536 bytes after rates + 6.
    if (values > 0 && !r_.Has(rates + 6, (values - 1) * c.bytesPerValue + 2)) throw Fail{kJFKSmlErrData};
    // This points into the resource bytes, so the parser is usable only while those bytes live.
    c.rate = r_.Data() + rates + 6;
    c.toneNum = tones;
    c.dotNum = dots;
  }

  JFKBoundedReader& r_;
  JFKSmlResParser& p_;
  Table tables_[kLastKind + 1];
};

}  // namespace

JFKSmlResParser* JFKCreateSmlResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem) {
  if (resource == nullptr || cmp == nullptr || mem == nullptr) return nullptr;
  auto* p = static_cast<JFKSmlResParser*>(JFKAllocMem(mem, sizeof(JFKSmlResParser)));
  if (p == nullptr) return nullptr;
  JFKBoundedReader r(resource, size);
  try {
    // Run fills *p in place; on a throw the partly filled parser is freed.
    SmlParse(r, *p).Run(cmp);
  } catch (const Fail& f) {
    JFKSetErrorInfo(f.code);
    JFKFreeMem(mem, p);
    return nullptr;
  }
  return p;
}

uint32_t JFKDeleteSmlResParser(JFKSmlResParser* p, JFKMemMgr* mem) {
  return p == nullptr ? kJFKSmlErrNull : JFKFreeMem(mem, p);
}

const JFKSmlResColor* JFKGetSmlColor(const JFKSmlResParser* p, uint32_t code) {
  if (p == nullptr) return nullptr;
  // Only the first colorNum slots are searched, and the first match wins.
  for (uint32_t i = 0; i < p->colorNum; ++i)
    if (static_cast<uint32_t>(p->inkCode[i]) == code) return &p->color[i];
  return nullptr;
}

uint32_t JFKGetSmlGradNum(const JFKSmlResParser* p, uint32_t code) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr ? kNone : c->toneNum;
}

uint32_t JFKGetSmlMaxValue(const JFKSmlResParser* p, uint32_t code) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr ? kNone : c->maxValue;
}

uint32_t JFKGetSmlDotNum(const JFKSmlResParser* p, uint32_t code) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr ? kNone : c->dotNum;
}

uint32_t JFKGetSmlDotWeight(const JFKSmlResParser* p, uint32_t code, uint32_t dot) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr || dot >= c->dotNum ? kNone : static_cast<uint32_t>(c->dotWeight[dot]);
}

uint32_t JFKGetSmlGenerateRate(const JFKSmlResParser* p, uint32_t code, uint32_t dot, uint32_t tone) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  if (c == nullptr || dot >= c->dotNum || tone >= c->toneNum) return kNone;
  // For example, tone 10, dot 1, 256 tones and 2 bytes per value read offset 532. Only the first
  // two bytes of each value are read.
  return LeToUint16(c->rate + (uint64_t{tone} + uint64_t{c->toneNum} * dot) * c->bytesPerValue);
}

uint32_t JFKGetSmlDoubleGamma0(const JFKSmlResParser* p, uint32_t code) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr ? kNone : static_cast<uint32_t>(c->dblGamma0);
}

uint32_t JFKGetSmlDoubleGamma255(const JFKSmlResParser* p, uint32_t code) {
  const JFKSmlResColor* c = JFKGetSmlColor(p, code);
  return c == nullptr ? kNone : static_cast<uint32_t>(c->dblGamma255);
}
