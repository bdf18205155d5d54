/*
 * Reads the tagged-chunk LUT resource into a JFKLutResParser and serves its tables and values
 * through the exported getters. JFKCreateLutResParser checks the signature, lets LutParse map the
 * directory to one offset per known tag, checks the version, and then runs the chunk readers in a
 * fixed order. A reader throws Fail; the create call catches it, records any nonzero code and
 * frees the parser. Tables keep pointers into the resource, so the getters read the caller's bytes
 * directly and bound each index by the table's own counts. The user colour table is a separate
 * small reader over a blob.
 */
#include "halftone/resources/JFKLutRes.h"

#include <cstring>

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

// Compared with atoi of the four version bytes at offset 16.
constexpr int32_t kVersion = 5100;
constexpr uint64_t kDirectoryOffset = 24;
// Ink code that ends the used slots of an ink-code list.
constexpr uint8_t kNoInk = 255;
// A "ctcn" range must be exactly this upper and lower pair, and every tone value must lie between
// them.
constexpr int32_t kRangeUpper = 75;
constexpr int32_t kRangeLower = -75;
// Picked by a 0-3 index byte in "egry" and "gryx"; for example, index 2 gives 255.
constexpr int32_t kMaxValues[4] = {4080, 4095, 255, 65280};

enum Tag { kClut, kMlut, kEgry, kCdbg, kMdbg, kGama, kEncd, kInkd, kGryx, kCtcn, kTagCount };
// Compared four bytes at a time with the host memcmp, in Tag order, so a tag's index is its slot
// in the directory array.
constexpr char kTags[kTagCount][5] = {"clut", "mlut", "egry", "cdbg", "mdbg", "gama", "encd", "inkd", "gryx", "ctcn"};

// A chunk failed: with a code it goes to the error record.
struct Fail {
  // Code 0 fails the parse without recording anything; Need throws it when bytes run past the end.
  uint32_t code;
};

// Writes each chunk's results straight into the parser being built; lists and tables are taken
// through Need, so a short resource becomes a failed parse.
class LutParse {
 public:
  LutParse(JFKBoundedReader& r, JFKLutResParser& p, JFKMemcmpFunc memcmpFn) : r_(r), p_(p), memcmp_(memcmpFn) {}

  // Offsets of the known chunks (0 = absent); a later entry replaces an
  // earlier one.
  bool Directory(uint64_t chunk[kTagCount]) {
    // The count sits at offset 20, and the whole directory of 8-byte entries must fit before any
    // entry is read. An unknown tag is skipped, and a known tag whose offset points at a different
    // tag leaves its slot unchanged.
    const uint32_t count = r_.U32(20);
    if (!r_.Has(kDirectoryOffset, uint64_t{count} * 8)) return false;
    for (uint32_t e = 0; e < count; ++e) {
      const uint64_t at = kDirectoryOffset + uint64_t{e} * 8;
      const int tag = KnownTag(r_.Ptr(at, 4));
      if (tag < 0) continue;
      const uint32_t offset = r_.U32(at + 4);
      const uint8_t* own = r_.Ptr(offset, 4);
      if (own == nullptr) return false;  // a chunk past the end
      if (KnownTag(own) == tag) chunk[tag] = offset;
    }
    return true;
  }

  // Each reader throws Fail on a malformed chunk.
  void Clut(uint64_t c) {
    // Layout after the tag: dimension at +4, unit size +5, output type +6, dim grid counts from
    // +7, unit ink codes, dim×g positions, then g^dim entries of unit bytes. E.g. dim 3, g 17,
    // unit 4 puts the codes at +10, the positions at +14 (51 bytes) and the table at +65 (4913
    // entries, 19652 bytes).
    Need(c, 8);
    const int32_t dim = r_.U8(c + 4);
    JFKLutTableRef& t = p_.color;
    if (dim != 3 && dim != 4) throw Fail{kJFKLutErrColorDimension};
    const int32_t g = r_.U8(c + 7);
    // Every axis must have the first axis's grid count.
    for (int32_t a = 1; a < dim; ++a)
      if (r_.U8(c + 7 + a) != g) throw Fail{kJFKLutErrGridCounts};
    const int32_t unit = r_.U8(c + 5);
    const uint64_t codes = c + 7 + dim;
    const uint64_t pos = codes + unit;
    const uint8_t* axis0 = Need(pos, uint64_t(g) * dim);
    for (int32_t a = 1; a < dim; ++a)
      if (std::memcmp(axis0, axis0 + a * g, g) != 0) throw Fail{kJFKLutErrAxisPositions};
    if (!CheckGridPos(axis0, g)) throw Fail{kJFKLutErrColorGrid};
    uint64_t entries = 1;
    for (int32_t a = 0; a < dim; ++a) entries *= g;
    // The table is assigned only after every check and Need, so a failure leaves p_.color as
    // cleared.
    t = {dim, unit, r_.U8(c + 6), g, Need(codes, unit), axis0, Need(pos + uint64_t(g) * dim, entries * unit)};
  }

  void Mlut(uint64_t c) {
    // One axis: g positions from +8, then g entries of unit bytes. The dimension byte is stored as
    // read, and there is no ink-code list.
    Need(c, 8);
    const int32_t g = r_.U8(c + 7);
    const int32_t unit = r_.U8(c + 5);
    const uint8_t* pos = Need(c + 8, g);
    if (!CheckGridPos(pos, g)) throw Fail{kJFKLutErrMonoGrid};
    p_.mono = {r_.U8(c + 4), unit, r_.U8(c + 6), g, nullptr, pos, Need(c + 8 + g, uint64_t(g) * unit)};
  }

  void Egry(uint64_t c) {
    // The max-value index at +11 chooses from kMaxValues; the 16-bit gamma is at +8, ink codes
    // start at +14, positions follow, and each slot takes two bytes.
    const int32_t maxIndex = r_.U8(c + 11);
    Need(c, 14);
    if (maxIndex > 3) throw Fail{kJFKLutErrMaxValue};
    const int32_t unit = r_.U8(c + 5);
    const int32_t g = r_.U8(c + 7);
    const uint8_t* pos = Need(c + 14 + unit, g);
    if (!CheckGridPos(pos, g)) throw Fail{kJFKLutErrGrayGrid};
    p_.gray16 = {r_.U8(c + 4), unit, r_.U8(c + 6), g, Need(c + 14, unit), pos,
                 Need(c + 14 + unit + g, uint64_t(g) * unit * 2)};
    // Compared later with the "gama" value when both are present.
    p_.gray16Gamma = r_.I16(c + 8);
    p_.gray16MaxValue = kMaxValues[maxIndex];
  }

  void Pair(uint64_t c, int32_t& at0, int32_t& at255) {
    Need(c, 8);
    // Signed 16-bit values at +4 and +6: the value at 0 and the value at 255.
    at0 = r_.I16(c + 4);
    at255 = r_.I16(c + 6);
  }

  void Gama(uint64_t c) {
    Need(c, 6);
    p_.gamma = r_.I16(c + 4);
  }

  void Inkd(uint64_t c) {
    // n ink codes from +6, then n 16-bit duties in the same order; both lists must fit before the
    // search. The duty of the first code 20 is kept.
    const uint32_t n = r_.U8(c + 5);
    const uint8_t* codes = Need(c + 6, n);
    Need(c + 6 + n, uint64_t{n} * 2);
    for (uint32_t i = 0; i < n; ++i) {
      if (codes[i] != 20) continue;
      p_.gryxTotalInkDuty = r_.I16(c + 6 + n + 2 * i);
      return;
    }
    throw Fail{0};  // no count, or no total among the inks
  }

  void Gryx(uint64_t c) {
    // The dimension byte at +4 must be 1. Unit size is at +5, the 16-bit grid count at +7, gamma
    // at +9 and the max-value index at +12; codes start at +15, then g positions, then g entries
    // of unit 16-bit values.
    Need(c, 15);
    if (r_.U8(c + 4) != 1) throw Fail{kJFKLutErrMaxValue};
    const int32_t unit = r_.U8(c + 5);
    const int32_t g = r_.I16(c + 7);
    const int32_t gamma = r_.I16(c + 9);
    const int32_t maxIndex = r_.U8(c + 12);
    if (unit > 12 || gamma < 1 || maxIndex > 3 || g < 0) throw Fail{0};
    const uint64_t pos = c + 15 + unit;
    p_.gryx = {1, unit, 0, g, Need(c + 15, unit), Need(pos, g), Need(pos + g, uint64_t(g) * unit * 2)};
    p_.gryxGamma = gamma;
    p_.gryxMaxValue = kMaxValues[maxIndex];
  }

  void Ctcn(uint64_t c) {
    // After n type bytes from +8 come three (upper, lower) range pairs in 12 bytes, n tone records
    // of four 16-bit values and n rate records of six; all must fit before any value is checked.
    Need(c, 8);
    const uint32_t n = r_.U8(c + 4);
    const int32_t perTone = r_.U8(c + 6);
    const int32_t mode = r_.U8(c + 7);
    const uint8_t* types = Need(c + 8, n);
    const uint64_t ranges = c + 8 + n;
    const uint64_t tones = ranges + 12;
    const uint64_t rates = tones + uint64_t{n} * 8;
    Need(rates, uint64_t{n} * 12);
    // The tone loop reads exactly four values, so no other count is accepted.
    if (perTone != 4) throw Fail{0};
    for (int i = 0; i < 3; ++i) {
      p_.ctcnRange[i][0] = r_.I16(ranges + 4 * i);
      p_.ctcnRange[i][1] = r_.I16(ranges + 4 * i + 2);
      if (p_.ctcnRange[i][0] != kRangeUpper || p_.ctcnRange[i][1] != kRangeLower) throw Fail{0};
    }
    p_.ctcnValuesPerTone = perTone;
    p_.ctcnIncDecMode = mode;
    for (uint32_t e = 0; e < n; ++e) {
      const uint8_t type = types[e];
      // Types 0, 7-16, 20 and 21 are passed over; 6, 17-19 and anything above 21 fail. A later
      // entry of the same type overwrites an earlier one.
      if (type == 0 || (type >= 7 && type <= 16) || type == 20 || type == 21) continue;
      if (type < 1 || type > 5) throw Fail{0};
      for (int v = 0; v < 4; ++v) {
        const int32_t tone = r_.I16(tones + e * 8 + 2 * v);
        if (tone < kRangeLower || tone > kRangeUpper) throw Fail{0};
        p_.ctcnTone[type - 1][v] = tone;
      }
      for (int v = 0; v < 6; ++v) p_.ctcnRate[type - 1][v] = r_.I16(rates + e * 12 + 2 * v);
      // In modes 1 and 2 the third rate value must be 0.
      if ((mode == 1 || mode == 2) && p_.ctcnRate[type - 1][2] != 0) throw Fail{0};
    }
  }

 private:
  int KnownTag(const uint8_t* tag) const {
    if (tag == nullptr) return -1;
    for (int t = 0; t < kTagCount; ++t)
      if (memcmp_(tag, kTags[t], 4) == 0) return t;
    return -1;
  }
  // The n bytes at offset, or a failed parse when they pass the end.
  const uint8_t* Need(uint64_t offset, uint64_t n) {
    const uint8_t* q = r_.Ptr(offset, n);
    if (q == nullptr) throw Fail{0};
    return q;
  }

  JFKBoundedReader& r_;
  JFKLutResParser& p_;
  JFKMemcmpFunc memcmp_;
};

// Counts of -1 and null pointers, so the getters and LUT readers give -1 for a table whose chunk
// is absent.
void ClearTable(JFKLutTableRef& t) { t = {-1, -1, -1, -1, nullptr, nullptr, nullptr}; }

// Ink codes before the first 255 among n.
int32_t InkNum(const uint8_t* codes, int32_t n) {
  // E.g. codes {0, 1, 2, 255} with n 4 give 3; a list without 255 gives n.
  if (codes == nullptr || n < 0) return -1;
  int32_t i = 0;
  while (i < n && codes[i] != kNoInk) ++i;
  return i;
}

int32_t Index(const uint8_t* list, int32_t n, int32_t i) {
  return list == nullptr || i < 0 || i >= n ? -1 : list[i];
}

// One entry into out by mode (0 all inks, 1 all but k, 2 only k); T reads
// one value of the entry.
template <typename Out, typename Read>
int32_t CopyEntry(int32_t inks, int32_t mode, int32_t k, Out* out, Read read) {
  // keep holds for every ink in mode 0, for j != k in mode 1 and for j == k in mode 2. E.g. with 3
  // inks and k 1, mode 1 gives {v0, 0, v2} and mode 2 gives {0, v1, 0}. Only the first inks slots
  // of out are written.
  if (out == nullptr || mode < 0 || mode > 2) return -1;
  if (mode != 0 && (k < 0 || k >= inks)) return -1;
  for (int32_t j = 0; j < inks; ++j) {
    const bool keep = mode == 0 || (mode == 1) == (j != k);
    out[j] = keep ? static_cast<Out>(read(j)) : Out{0};
  }
  return 0;
}

// Offset of a colour entry, or -1 when the table or an index does not fit.
int64_t ColorEntry(const JFKLutResParser* p, int32_t dim, const int32_t* idx) {
  // Row-major with the first index most significant: g 17 and indices (1, 2, 3) give (1×17+2)×17+3
  // = 326, a byte offset of 326×unit.
  if (p == nullptr || p->color.lut == nullptr || p->color.dimension != dim) return -1;
  const int32_t g = p->color.gridNum;
  int64_t e = 0;
  for (int32_t a = 0; a < dim; ++a) {
    if (idx[a] < 0 || idx[a] >= g) return -1;
    e = e * g + idx[a];
  }
  return e * p->color.unitSize;
}

int32_t ColorLut(const JFKLutResParser* p, int32_t dim, const int32_t* idx, int32_t mode, int32_t k, uint8_t* out) {
  const int64_t e = ColorEntry(p, dim, idx);
  if (e < 0) return -1;
  const int32_t inks = InkNum(p->color.inkCode, p->color.unitSize);
  if (inks > p->color.unitSize) return -1;
  const uint8_t* entry = p->color.lut + e;
  return CopyEntry(inks, mode, k, out, [entry](int32_t j) { return entry[j]; });
}

}  // namespace

bool CheckGridPos(const uint8_t* pos, int32_t n) {
  // E.g. {0, 255} and {0, 128, 255} pass, while {0, 200, 100, 255} fails at 100.
  if (pos == nullptr || n < 2) return false;
  if (pos[0] != 0 || pos[n - 1] != 255) return false;
  for (int32_t i = 1; i < n; ++i)
    if (pos[i] < pos[i - 1]) return false;
  return true;
}

JFKLutResParser* JFKCreateLutResParser(const void* resource, uint32_t size, JFKStrncmpFunc strncmpFn,
                                       JFKAtoiFunc atoiFn, JFKMemcmpFunc memcmpFn, JFKMemMgr* mem) {
  // A null resource or host function returns null without recording a code.
  if (resource == nullptr || strncmpFn == nullptr || atoiFn == nullptr || memcmpFn == nullptr) return nullptr;
  JFKBoundedReader r(resource, size);
  const uint8_t* sig = r.Ptr(0, 2);
  if (sig == nullptr || strncmpFn(reinterpret_cast<const char*>(sig), "QZ", 2) != 0) {
    // Recorded before anything is allocated, so nothing needs freeing.
    JFKSetErrorInfo(kJFKLutErrSignature);
    return nullptr;
  }
  auto* p = static_cast<JFKLutResParser*>(JFKAllocMem(mem, sizeof(JFKLutResParser)));
  if (p == nullptr) return nullptr;
  LutParse parse(r, *p, memcmpFn);
  uint64_t chunk[kTagCount] = {};
  char version[5] = {};
  const uint8_t* v = r.Ptr(16, 4);
  // The buffer is zeroed, so the four copied bytes end in a NUL for atoi.
  if (v != nullptr) std::memcpy(version, v, 4);
  try {
    // The directory is read before the version check, so a bad directory fails with no code even
    // when the version is wrong too.
    if (!parse.Directory(chunk)) throw Fail{0};
    if (atoiFn(version) != kVersion) throw Fail{kJFKLutErrVersion};
    // Cleared after both checks and before the readers, so an absent chunk leaves its values at
    // -1.
    ClearTable(p->color);
    ClearTable(p->mono);
    ClearTable(p->gray16);
    p->gray16Gamma = p->gray16MaxValue = -1;
    p->colorDblGamma0 = p->colorDblGamma255 = p->monoDblGamma0 = p->monoDblGamma255 = p->gamma = -1;
    if (chunk[kClut] != 0) parse.Clut(chunk[kClut]);
    if (chunk[kMlut] != 0) parse.Mlut(chunk[kMlut]);
    if (chunk[kEgry] != 0) parse.Egry(chunk[kEgry]);
    if (chunk[kCdbg] != 0) parse.Pair(chunk[kCdbg], p->colorDblGamma0, p->colorDblGamma255);
    if (chunk[kMdbg] != 0) parse.Pair(chunk[kMdbg], p->monoDblGamma0, p->monoDblGamma255);
    if (chunk[kGama] != 0) parse.Gama(chunk[kGama]);
    // Total ink duty and colour controls are read only when a "gryx" chunk exists.
    if (chunk[kGryx] != 0) {
      if (chunk[kInkd] != 0) parse.Inkd(chunk[kInkd]);
      parse.Gryx(chunk[kGryx]);
      if (chunk[kCtcn] != 0) parse.Ctcn(chunk[kCtcn]);
    }
    // Checked only when both gammas were read.
    if (p->gray16Gamma != -1 && p->gamma != -1 && p->gray16Gamma != p->gamma) throw Fail{kJFKLutErrGammaMismatch};
  } catch (const Fail& f) {
    if (f.code != 0) JFKSetErrorInfo(f.code);
    JFKFreeMem(mem, p);
    return nullptr;
  }
  return p;
}

uint32_t JFKDeleteLutResParser(JFKLutResParser* parser, JFKMemMgr* mem) {
  if (parser == nullptr) return kJFKLutErrNull;
  return JFKFreeMem(mem, parser);
}

// Each generated getter gives -1 for a null parser; the GRYX and ctcn getters also map stored
// values below 1, or below 0 for the mode, to -1.
#define JFK_LUT_FIELD(name, expr) \
  int32_t name(const JFKLutResParser* p) { return p == nullptr ? -1 : (expr); }

JFK_LUT_FIELD(JFKGetLutColorDimension, p->color.dimension)
JFK_LUT_FIELD(JFKGetLutColorUnitSize, p->color.unitSize)
JFK_LUT_FIELD(JFKGetLutColorOutputType, p->color.outputType)
JFK_LUT_FIELD(JFKGetLutColorGridNum, p->color.gridNum)
JFK_LUT_FIELD(JFKGetLutColorInkNum, InkNum(p->color.inkCode, p->color.unitSize))
JFK_LUT_FIELD(JFKGetLutMonoDimension, p->mono.dimension)
JFK_LUT_FIELD(JFKGetLutMonoUnitSize, p->mono.unitSize)
JFK_LUT_FIELD(JFKGetLutMonoOutputType, p->mono.outputType)
JFK_LUT_FIELD(JFKGetLutMonoGridNum, p->mono.gridNum)
JFK_LUT_FIELD(JFKGetLutMonoInkNum, p->mono.unitSize >= 1 ? 1 : -1)
JFK_LUT_FIELD(JFKGetLut16GrayDimension, p->gray16.dimension)
JFK_LUT_FIELD(JFKGetLut16GrayUnitSize, p->gray16.unitSize)
JFK_LUT_FIELD(JFKGetLut16GrayOutputType, p->gray16.outputType)
JFK_LUT_FIELD(JFKGetLut16GrayGridNum, p->gray16.gridNum)
JFK_LUT_FIELD(JFKGetLut16GrayGamma, p->gray16Gamma)
JFK_LUT_FIELD(JFKGetLut16GrayMaxValue, p->gray16MaxValue)
JFK_LUT_FIELD(JFKGetLut16GrayInkNum, InkNum(p->gray16.inkCode, p->gray16.unitSize))
JFK_LUT_FIELD(JFKGetLutColorDblGamma0, p->colorDblGamma0)
JFK_LUT_FIELD(JFKGetLutColorDblGamma255, p->colorDblGamma255)
JFK_LUT_FIELD(JFKGetLutMonoDblGamma0, p->monoDblGamma0)
JFK_LUT_FIELD(JFKGetLutMonoDblGamma255, p->monoDblGamma255)
JFK_LUT_FIELD(JFKGetLutGamma, p->gamma)
JFK_LUT_FIELD(JFKGetLutGRYXGamma, p->gryxGamma)
JFK_LUT_FIELD(JFKGetLutGRYXDimension, p->gryx.dimension)
JFK_LUT_FIELD(JFKGetLutGRYXUnitSize, p->gryx.unitSize)
JFK_LUT_FIELD(JFKGetLutGRYXOutputType, p->gryx.outputType)
JFK_LUT_FIELD(JFKGetLutGRYXGridNum, p->gryx.gridNum)
JFK_LUT_FIELD(JFKGetLutGRYXInkNum, InkNum(p->gryx.inkCode, p->gryx.unitSize))
JFK_LUT_FIELD(JFKGetLutGRYXTotalInkDuty, p->gryxTotalInkDuty < 1 ? -1 : p->gryxTotalInkDuty)
JFK_LUT_FIELD(JFKGetLutGRYXMaxValue, p->gryxMaxValue < 1 ? -1 : p->gryxMaxValue)
JFK_LUT_FIELD(JFKGetLutGRYXCtcnNum, p->ctcnValuesPerTone < 1 ? -1 : p->ctcnValuesPerTone)
JFK_LUT_FIELD(JFKGetLutGRYXCtcnIncAndDecRate, p->ctcnIncDecMode < 0 ? -1 : p->ctcnIncDecMode)
#undef JFK_LUT_FIELD

int32_t JFKGetLutColorInkCode(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->color.inkCode, p->color.unitSize, i);
}
int32_t JFKGetLutColorGridPos(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->color.gridPos, p->color.gridNum, i);
}
int32_t JFKGetLutColor3dLut(const JFKLutResParser* p, int32_t i0, int32_t i1, int32_t i2, int32_t mode, int32_t k,
                            uint8_t* out) {
  const int32_t idx[3] = {i0, i1, i2};
  return ColorLut(p, 3, idx, mode, k, out);
}
int32_t JFKGetLutColor4dLut(const JFKLutResParser* p, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t mode,
                            int32_t k, uint8_t* out) {
  const int32_t idx[4] = {i0, i1, i2, i3};
  return ColorLut(p, 4, idx, mode, k, out);
}

int32_t JFKGetLutMonoInkCode(const JFKLutResParser* p, int32_t i) {
  // "mlut" has no code list, so every slot within the unit size reports ink code 0.
  return p == nullptr || i < 0 || i >= p->mono.unitSize ? -1 : 0;
}
int32_t JFKGetLutMonoGridPos(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->mono.gridPos, p->mono.gridNum, i);
}
int32_t JFKGetLutMonoLut(const JFKLutResParser* p, int32_t i, uint8_t* out) {
  if (p == nullptr || out == nullptr || p->mono.lut == nullptr || i < 0 || i >= p->mono.gridNum) return -1;
  // Copies all unitSize bytes of the entry, whatever the ink count.
  std::memcpy(out, p->mono.lut + int64_t{i} * p->mono.unitSize, static_cast<size_t>(p->mono.unitSize));
  return 0;
}

int32_t JFKGetLut16GrayInkCode(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->gray16.inkCode, p->gray16.unitSize, i);
}
int32_t JFKGetLut16GrayGridPos(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->gray16.gridPos, p->gray16.gridNum, i);
}
int32_t JFKGetLut16GrayLut(const JFKLutResParser* p, int32_t i, int32_t mode, int32_t k, uint32_t* out) {
  if (p == nullptr || p->gray16.lut == nullptr || i < 0 || i >= p->gray16.gridNum) return -1;
  const int32_t inks = InkNum(p->gray16.inkCode, p->gray16.unitSize);
  if (inks > p->gray16.unitSize) return -1;
  // Two bytes per slot. Each value is sign-extended, so -5 comes out as 0xFFFFFFFB.
  const uint8_t* entry = p->gray16.lut + int64_t{i} * p->gray16.unitSize * 2;
  return CopyEntry(inks, mode, k, out,
                   [entry](int32_t j) { return static_cast<uint32_t>(int32_t{LeToInt16(entry + 2 * j)}); });
}

int32_t JFKGetLutGRYXInkCode(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->gryx.inkCode, p->gryx.unitSize, i);
}
int32_t JFKGetLutGRYXGridPos(const JFKLutResParser* p, int32_t i) {
  return p == nullptr ? -1 : Index(p->gryx.gridPos, p->gryx.gridNum, i);
}
int32_t JFKGetLutGRYXLut(const JFKLutResParser* p, int32_t i, uint32_t* out) {
  if (p == nullptr || out == nullptr || p->gryx.lut == nullptr || p->gryx.dimension != 1 || i < 0 ||
      i >= p->gryx.gridNum)
    return -1;
  const uint8_t* entry = p->gryx.lut + int64_t{i} * p->gryx.unitSize * 2;
  // Every unitSize slot is copied as an unsigned 16-bit value.
  for (int32_t j = 0; j < p->gryx.unitSize; ++j) out[j] = LeToUint16(entry + 2 * j);
  return 0;
}

int32_t JFKGetLutGRYXColorControlParam(const JFKLutResParser* p, uint32_t tone[3][6], uint32_t rate[3][6]) {
  if (p == nullptr || tone == nullptr || rate == nullptr) return -1;
  int32_t partners = 0;
  for (int32_t j = 0; j < p->gryx.unitSize && p->gryx.inkCode != nullptr; ++j)
    if (p->gryx.inkCode[j] == 4 || p->gryx.inkCode[j] == 5) ++partners;
  // Exactly one ink with code 4 or 5 fails. Two such inks select types 4, 5, 3, and any other
  // count selects 1, 2, 3.
  if (partners == 1) return -1;
  const int32_t types[3] = {partners == 2 ? 4 : 1, partners == 2 ? 5 : 2, 3};
  constexpr int kToneOrder[4] = {2, 0, 3, 1};
  constexpr int kRateOrder[6] = {4, 2, 5, 3, 1, 0};
  for (int o = 0; o < 3; ++o) {
    const int32_t t = types[o] - 1;
    const int32_t range = t % 3;  // types 1 and 4 the first range, 2 and 5 the second, 3 the third
    for (int v = 0; v < 4; ++v) tone[o][v] = static_cast<uint32_t>(p->ctcnTone[t][kToneOrder[v]]);
    // The range is stored as (upper, lower) but written lower first.
    tone[o][4] = static_cast<uint32_t>(p->ctcnRange[range][1]);
    tone[o][5] = static_cast<uint32_t>(p->ctcnRange[range][0]);
    for (int v = 0; v < 6; ++v) rate[o][v] = static_cast<uint32_t>(p->ctcnRate[t][kRateOrder[v]]);
  }
  return 0;
}

JFKUserLutParser JFKCreateUserLutParser(const uint8_t* blob) {
  // A null blob or an ink count outside 1..12 gives the zero parser without recording a code.
  if (blob == nullptr || blob[0] < 1 || blob[0] > 12) return {};
  const int32_t entries = LeToInt16(blob + 2);
  if (entries < 1 || entries > 256) {
    JFKSetErrorInfo(kJFKUserLutErrCount);
    return {};
  }
  return {blob[0], entries, blob + 4};
}

uint32_t JFKGetUserLutData(const JFKUserLutParser* p, int32_t entry, uint32_t* out) {
  if (p == nullptr || out == nullptr || p->entries == nullptr || entry < 0 || entry >= p->entryNum) return 0;
  // Entries follow the 4-byte header at entry×inkNum; with 3 inks, entry 10 starts at byte 30
  // after the header.
  const uint8_t* e = p->entries + int64_t{entry} * p->inkNum;
  for (uint32_t j = 0; j < p->inkNum; ++j) out[j] = e[j];
  return p->inkNum;
}
