/*
 * Parses the three kinds of dither resource in place. Each create function hands a lambda to
 * Create, which allocates the parser struct, wraps the resource in a bounded reader and runs the
 * lambda. The lambda checks the header and throws a Fail whose code Create records before freeing
 * the struct. Parsers keep pointers into the resource, so it must outlive them. The getters then
 * check indices only against the counts stored at parse time, and report a failure by returning
 * ~0, some of them with an error record.
 */
#include "halftone/resources/JFKDthRes.h"

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

// The failure result of every getter that reads the resource.
constexpr uint32_t kNone = 0xFFFFFFFF;
// The only accepted value of the scale field in both matrix formats.
constexpr uint32_t kScale = 4080;
constexpr uint8_t kSwitchSignature[4] = {0xFC, 0xF9, 0x2E, 0xB8};
constexpr uint8_t kPlainSignature[4] = {0xCF, 0xF9, 0x2E, 0x47};
constexpr uint8_t kUBECSignature[4] = {0xE7, 0xCB, 0x0D, 0x1E};
constexpr uint8_t kOffsetSignature[4] = {0xE7, 0xCB, 0x0D, 0xFF};
// Element data must begin exactly here plus the length held at offset 68.
constexpr uint64_t kUBECHeader = 72;

// A failed parse: the code for the error record.
struct Fail {
  uint32_t code;
};

// Reads the signature at offset 4; a resource too short for it gives false, so the caller reports
// a signature error.
bool SignatureIs(JFKBoundedReader& r, JFKMemcmpFunc cmp, const uint8_t (&sig)[4]) {
  const uint8_t* at = r.Ptr(4, 4);
  return at != nullptr && cmp(at, sig, 4) == 0;
}

// Allocates T, runs the parse, and on a Fail records its code and frees.
template <typename T, typename Parse>
T* Create(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem, Parse parse) {
  // Null arguments give null without an error record, unlike failed parses.
  if (resource == nullptr || cmp == nullptr || mem == nullptr) return nullptr;
  auto* p = static_cast<T*>(JFKAllocMem(mem, sizeof(T)));
  if (p == nullptr) return nullptr;
  JFKBoundedReader r(resource, size);
  // A parse may leave *p partly written before it throws; the struct is freed before anyone sees
  // it.
  try {
    parse(r, *p);
  } catch (const Fail& f) {
    JFKSetErrorInfo(f.code);
    JFKFreeMem(mem, p);
    return nullptr;
  }
  return p;
}

void Plain(JFKBoundedReader& r, JFKDthResParser& p) {
  if (!r.Has(0, 28)) throw Fail{kJFKDthErrPlainData};
  if (r.U8(8) != 3 || r.U8(9) != 3) throw Fail{kJFKDthErrVersion};
  if (r.U32(16) != kScale) throw Fail{kJFKDthErrScale};
  const uint32_t w = r.U16(12);
  const uint32_t h = r.U16(14);
  if (w < 1 || h < 1) throw Fail{kJFKDthErrSize};
  const uint8_t shiftKind = r.U8(26);
  if (shiftKind > 1) throw Fail{kJFKDthErrShiftKind};
  const uint8_t bytes = r.U8(22);
  const uint8_t depth = r.U8(23);
  uint32_t bits = 0;
  // Only two threshold layouts pass: 2 bytes at depth 0 (16-bit) and 1 byte at depth 4 (packed
  // 12-bit).
  if (bytes == 2 && depth == 0) bits = 16;
  if (bytes == 1 && depth == 4) bits = 12;
  if (bits == 0) throw Fail{kJFKDthErrDepth};
  if (r.U8(27) != 0) throw Fail{kJFKDthErrReserved};
  const uint64_t n = uint64_t{w} * h;
  // Packed thresholds take 1.5 bytes each, rounded up: a 3x3 matrix, n = 9, needs (27 + 1) / 2 =
  // 14 bytes.
  const uint64_t need = bits == 16 ? 2 * n : (3 * n + 1) / 2;
  const uint8_t* data = r.Ptr(r.U16(10), need);
  if (data == nullptr) throw Fail{kJFKDthErrPlainData};
  const uint32_t shift = r.U16(24);
  // Shift kind 1 puts the shift in shiftH and 0 puts it in shiftV; the other shift is 0.
  p = {data, kScale, w, h, shiftKind == 1 ? shift : 0, shiftKind == 1 ? 0 : shift, kJFKDthKindPlain, bits,
       0, 0, 0, 0};
}

void UBEC(JFKBoundedReader& r, JFKDthResParser& p) {
  if (!r.Has(0, kUBECHeader)) throw Fail{kJFKDthErrUBECData};
  if (r.U32(8) != 2) throw Fail{kJFKDthErrVersion};
  const uint64_t dataOffset = r.U32(12);
  // For example, 8 at offset 68 requires the data offset to be 80.
  if (dataOffset != kUBECHeader + r.U32(68)) throw Fail{kJFKDthErrUBECOffset};
  if (r.U32(40) != kScale) throw Fail{kJFKDthErrUBECScale};
  const uint32_t w = r.U32(32);
  const uint32_t h = r.U32(36);
  if (w < 1 || h < 1) throw Fail{kJFKDthErrUBECSize};
  const uint32_t n = r.U32(16);
  if (n != 16 && n != 8) throw Fail{kJFKDthErrUBECElements};
  const uint32_t bw = r.U32(20);
  const uint32_t bh = r.U32(24);
  // 16 elements form a 4x4 block; 8 form a 4x2 or a 2x4 block.
  const bool shapeOk = n == 16 ? (bw == 4 && bh == 4) : ((bw == 4 && bh == 2) || (bw == 2 && bh == 4));
  if (!shapeOk) throw Fail{kJFKDthErrUBECShape};
  if (w % bw != 0) throw Fail{kJFKDthErrUBECWidth};
  if (h % bh != 0) throw Fail{kJFKDthErrUBECHeight};
  const uint32_t blocks = r.U32(28);
  // The product is taken in 64 bits so it cannot wrap; 32x16 with n = 16 must give 32 blocks.
  if (uint64_t{blocks} != uint64_t{w} * h / n) throw Fail{kJFKDthErrUBECBlockCount};
  const uint32_t shiftH = r.U32(52);
  const uint32_t shiftV = r.U32(56);
  // At most one shift may be nonzero, and a shift must be a whole number of blocks.
  if (shiftH > 0 && shiftV > 0) throw Fail{kJFKDthErrUBECBothShifts};
  if (shiftH % bw != 0) throw Fail{kJFKDthErrUBECShiftH};
  if (shiftV % bh != 0) throw Fail{kJFKDthErrUBECShiftV};
  if (r.U32(60) != 0) throw Fail{kJFKDthErrUBECReserved};
  const uint8_t* data = r.Ptr(dataOffset, uint64_t{blocks} * n * 2);
  if (data == nullptr) throw Fail{kJFKDthErrUBECData};
  // A block's orders must name each of its elements once: an order past the
  // block would read the next block's threshold.
  for (uint64_t b = 0; b < blocks; ++b) {
    uint32_t seen = 0;
    // The top 4 bits of each word are its order. With n = 8, orders 0..7 each once give 0xFF; an
    // order of 8 or more sets a bit outside the mask, and a repeated order leaves a bit unset.
    for (uint32_t e = 0; e < n; ++e) seen |= 1u << (LeToUint16(data + 2 * (b * n + e)) >> 12);
    if (seen != (1u << n) - 1) throw Fail{kJFKDthErrUBECOrder};
  }
  p = {data, kScale, w, h, shiftH, shiftV, kJFKDthKindUBEC, 0, n, bw, bh, blocks};
}

bool IsUBEC(const JFKDthResParser* p) { return p != nullptr && p->kind == kJFKDthKindUBEC; }

// Element word (UBEC) of (block, element), or null outside the matrix.
const uint8_t* UBECWord(const JFKDthResParser* p, uint32_t block, uint32_t element) {
  // Because the parse checked the data range against blockNum and blockSize, a word within these
  // bounds lies inside the resource.
  if (!IsUBEC(p) || block >= p->blockNum || element >= p->blockSize) return nullptr;
  return p->data + 2 * (uint64_t{block} * p->blockSize + element);
}

template <typename T>
uint32_t Delete(T* p, JFKMemMgr* mem, uint32_t nullCode) {
  return p == nullptr ? nullCode : JFKFreeMem(mem, p);
}

// One offset: entry bytes at `at` are {multiplier, divisor, addend}.
uint32_t Offset(const JFKDthOffResParser* p, uint32_t order, uint32_t size, uint32_t at) {
  // A null parser gives ~0 without an error record.
  if (p == nullptr) return kNone;
  if (order >= p->entryNum) {
    JFKSetErrorInfo(kJFKDthOffErrEntry);
    return kNone;
  }
  // Entries are 6 bytes: the H triple at 0, the V triple at 3.
  const uint8_t* e = p->table + 6 * uint64_t{order} + at;
  if (e[1] == 0) {
    JFKSetErrorInfo(kJFKDthOffErrDivisor);
    return kNone;
  }
  // The product is taken in 64 bits and divided before the addend; multiplier 3, divisor 2, addend
  // 1 and size 5 give 15 / 2 + 1 = 8.
  return static_cast<uint32_t>(uint64_t{e[0]} * size / e[1] + e[2]);
}

}  // namespace

JFKDthSwcResParser* JFKCreateDthSwcResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp,
                                             JFKMemMgr* mem) {
  // Layout 1 has one area whose table starts at 16; layout 2 reads one LE32 table offset per area
  // from 16.
  return Create<JFKDthSwcResParser>(resource, size, cmp, mem, [cmp](JFKBoundedReader& r, JFKDthSwcResParser& p) {
    if (!r.Has(0, 16)) throw Fail{kJFKDthSwcErrData};
    if (!SignatureIs(r, cmp, kSwitchSignature)) throw Fail{kJFKDthSwcErrSignature};
    const uint8_t layout = r.U8(8);
    if (layout != 1 && layout != 2) throw Fail{kJFKDthSwcErrLayout};
    p.colorNum = r.U8(9);
    if (p.colorNum > 12) throw Fail{kJFKDthSwcErrColorCount};
    p.areaNum = layout == 1 ? 1 : r.U8(10);
    // The area count is limited to 1..6 because table holds six pointers.
    if (p.areaNum < 1 || p.areaNum > 6) throw Fail{kJFKDthSwcErrAreaCount};
    p.resource = r.Data();
    for (uint32_t a = 0; a < p.areaNum; ++a) {
      const uint64_t at = layout == 1 ? 16 : r.U32(16 + 4 * uint64_t{a});
      p.table[a] = r.Ptr(at, 2 * uint64_t{p.colorNum});
      // A table that does not fit inside the resource fails the whole parse.
      if (!r.Ok()) throw Fail{kJFKDthSwcErrData};
    }
  });
}

JFKDthResParser* JFKCreateDthResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem) {
  return Create<JFKDthResParser>(resource, size, cmp, mem, [cmp](JFKBoundedReader& r, JFKDthResParser& p) {
    // Only the signature chooses the format; Plain and UBEC each assign every field of p.
    if (SignatureIs(r, cmp, kPlainSignature)) return Plain(r, p);
    if (SignatureIs(r, cmp, kUBECSignature)) return UBEC(r, p);
    throw Fail{kJFKDthErrSignature};
  });
}

JFKDthOffResParser* JFKCreateDthOffResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp,
                                             JFKMemMgr* mem) {
  return Create<JFKDthOffResParser>(resource, size, cmp, mem, [cmp](JFKBoundedReader& r, JFKDthOffResParser& p) {
    if (!r.Has(0, 20)) throw Fail{kJFKDthOffErrData};
    if (!SignatureIs(r, cmp, kOffsetSignature)) throw Fail{kJFKDthOffErrSignature};
    if (r.U32(8) != 1) throw Fail{kJFKDthOffErrVersion};
    p.entryNum = r.U32(16);
    // The count is multiplied in 64 bits, so a huge entry count cannot wrap the range check.
    p.table = r.Ptr(r.U32(12), 6 * uint64_t{p.entryNum});
    if (p.table == nullptr) throw Fail{kJFKDthOffErrData};
  });
}

uint32_t JFKDeleteDthSwcResParser(JFKDthSwcResParser* p, JFKMemMgr* mem) { return Delete(p, mem, kJFKDthSwcErrNull); }
uint32_t JFKDeleteDthResParser(JFKDthResParser* p, JFKMemMgr* mem) { return Delete(p, mem, kJFKDthErrNull); }
uint32_t JFKDeleteDthOffResParser(JFKDthOffResParser* p, JFKMemMgr* mem) { return Delete(p, mem, kJFKDthOffErrNull); }

uint32_t JFKGetDthResNo(const JFKDthSwcResParser* p, uint32_t area, uint32_t color) {
  if (p == nullptr) return kNone;
  // The area is checked before the colour, so when both are out of range only 5154 is recorded.
  if (area >= p->areaNum) {
    JFKSetErrorInfo(kJFKDthSwcErrArea);
    return kNone;
  }
  if (color >= p->colorNum) {
    JFKSetErrorInfo(kJFKDthSwcErrColor);
    return kNone;
  }
  return LeToUint16(p->table[area] + 2 * color);
}

uint32_t JFKGetDthSwcResAreaNum(const JFKDthSwcResParser* p) { return p == nullptr ? 0 : p->areaNum; }

uint32_t JFKGetDthThresh(const JFKDthResParser* p, uint32_t x, uint32_t y) {
  // A UBEC matrix gives ~0 here; its thresholds are read with the UBEC getters.
  if (p == nullptr || p->kind != kJFKDthKindPlain || x >= p->width || y >= p->height) return kNone;
  const uint64_t i = uint64_t{y} * p->width + x;
  if (p->bits == 16) return LeToUint16(p->data + 2 * i);
  // A packed element i starts at byte 3i/2. An even i takes the low 12 bits of that LE16 and an
  // odd i the high 12, so i = 1 reads bytes 1-2 shifted right by 4.
  const uint32_t v = LeToUint16(p->data + 3 * i / 2);
  return (i % 2 == 0 ? v : v >> 4) & 0xFFF;
}

// The size and shift getters serve both matrix kinds.
uint32_t JFKGetDthSizeH(const JFKDthResParser* p) { return p == nullptr ? kNone : p->width; }
uint32_t JFKGetDthSizeV(const JFKDthResParser* p) { return p == nullptr ? kNone : p->height; }
uint32_t JFKGetDthShiftH(const JFKDthResParser* p) { return p == nullptr ? kNone : p->shiftH; }
uint32_t JFKGetDthShiftV(const JFKDthResParser* p) { return p == nullptr ? kNone : p->shiftV; }
uint32_t JFKGetDthResType(const JFKDthResParser* p) { return p == nullptr ? kNone : p->kind; }

uint32_t JFKGetDthUBECThresh(const JFKDthResParser* p, uint32_t block, uint32_t element) {
  const uint8_t* w = UBECWord(p, block, element);
  // The threshold is the low 12 bits of the element word.
  return w == nullptr ? kNone : LeToUint16(w) & 0xFFFu;
}

uint32_t JFKGetDthUBECOrder(const JFKDthResParser* p, uint32_t block, uint32_t element) {
  const uint8_t* w = UBECWord(p, block, element);
  // The order is the top 4 bits of the element word, 0..15.
  return w == nullptr ? kNone : LeToUint16(w) >> 12u;
}

uint32_t JFKGetDthUBECBlockNum(const JFKDthResParser* p) { return IsUBEC(p) ? p->blockNum : kNone; }
// The parse required width and height to be multiples of the block sides, so these divisions are
// exact.
uint32_t JFKGetDthUBECBlockNumH(const JFKDthResParser* p) { return IsUBEC(p) ? p->width / p->blockW : kNone; }
uint32_t JFKGetDthUBECBlockNumV(const JFKDthResParser* p) { return IsUBEC(p) ? p->height / p->blockH : kNone; }
uint32_t JFKGetDthUBECBlockSize(const JFKDthResParser* p) { return IsUBEC(p) ? p->blockSize : kNone; }
uint32_t JFKGetDthUBECBlockSizeH(const JFKDthResParser* p) { return IsUBEC(p) ? p->blockW : kNone; }
uint32_t JFKGetDthUBECBlockSizeV(const JFKDthResParser* p) { return IsUBEC(p) ? p->blockH : kNone; }

// The area argument is ignored because one table serves every area.
uint32_t JFKGetDthOffsetH(const JFKDthOffResParser* p, uint32_t /*area*/, uint32_t order, uint32_t size) {
  return Offset(p, order, size, 0);
}

uint32_t JFKGetDthOffsetV(const JFKDthOffResParser* p, uint32_t /*area*/, uint32_t order, uint32_t size) {
  return Offset(p, order, size, 3);
}
