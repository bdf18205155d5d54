/*
 * Reads the rate resource, whose records each map a code to a list of point-pair offsets, one per
 * dot, and turns a pair into a corrected value by linear interpolation. JFKCreateRateResParser
 * allocates the parser and lets Check validate the 32-byte header, the record table and every
 * point offset, so the getters read the resource without further bounds checks. JFKGetCorrectValue
 * finds the pair through JFKGetRateData2Point and interpolates at x.
 */
#include "halftone/resources/JFKRateRes.h"

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kSignature[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
constexpr uint64_t kRecords = 32;

// A 2-byte code, then one 2-byte point offset per dot; 3 points make 8 bytes.
uint64_t RecordSize(const JFKRateResParser* p) { return 2 + 2 * uint64_t{p->pointNum}; }

// The parse's code, 0 when it holds.
uint32_t Check(JFKBoundedReader& r, JFKMemcmpFunc cmp, JFKRateResParser& p) {
  // The host memcmp checks the 8-byte signature; the fields at 8 and 20 must be 1.
  if (!r.Has(0, kRecords)) return kJFKRateErrData;
  if (cmp(r.Ptr(0, 8), kSignature, 8) != 0) return kJFKRateErrSignature;
  if (r.U16(8) != 1 || r.U8(20) != 1) return kJFKRateErrVersion;
  p = {r.Data(), r.U16(16), 1, r.U8(18), r.U8(19)};
  // Records start at byte 32.
  if (!r.Has(kRecords, p.recordNum * RecordSize(&p))) return kJFKRateErrData;
  // Every point the getters can reach lies inside the resource.
  for (uint64_t i = 0; i < p.recordNum; ++i)
    for (uint64_t d = 0; d < p.pointNum; ++d)
      if (!r.Has(r.U16(kRecords + i * RecordSize(&p) + 2 + 2 * d), 8)) return kJFKRateErrData;
  return 0;
}

}  // namespace

JFKRateResParser* JFKCreateRateResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem) {
  if (resource == nullptr || cmp == nullptr || mem == nullptr) return nullptr;
  auto* p = static_cast<JFKRateResParser*>(JFKAllocMem(mem, sizeof(JFKRateResParser)));
  if (p == nullptr) return nullptr;
  JFKBoundedReader r(resource, size);
  if (const uint32_t code = Check(r, cmp, *p); code != 0) {
    JFKSetErrorInfo(code);
    JFKFreeMem(mem, p);
    return nullptr;
  }
  return p;
}

uint32_t JFKDeleteRateResParser(JFKRateResParser* p, JFKMemMgr* mem) {
  return p == nullptr ? kJFKRateErrNull : JFKFreeMem(mem, p);
}

uint32_t JFKGetRateData2Point(const JFKRateResParser* p, int32_t out[4], uint32_t code, uint32_t dot) {
  if (p == nullptr || out == nullptr) return 1;
  for (uint64_t i = 0; i < p->recordNum; ++i) {
    const uint8_t* rec = p->resource + kRecords + i * RecordSize(p);
    // The first record with the code wins; an unmatched code returns 1 without recording anything.
    if (LeToUint16(rec) != code) continue;
    if (dot >= p->pointNum) {
      JFKSetErrorInfo(kJFKRateErrDot);
      return 1;
    }
    // The offset counts from the resource's start; the point holds four signed 16-bit values x0,
    // y0, x1, y1.
    const uint8_t* pt = p->resource + LeToUint16(rec + 2 + 2 * uint64_t{dot});
    for (int k = 0; k < 4; ++k) out[k] = LeToInt16(pt + 2 * k);
    return 0;
  }
  return 1;
}

uint32_t JFKGetCorrectValue(const JFKRateResParser* p, uint32_t code, uint32_t dot, int32_t x) {
  int32_t pt[4];
  if (JFKGetRateData2Point(p, pt, code, dot) != 0) return kNone;
  const int64_t x0 = pt[0], y0 = pt[1], x1 = pt[2], y1 = pt[3];
  if (x1 == x0) {
    JFKSetErrorInfo(kJFKRateErrFlat);
    return kNone;
  }
  // Value on the line through (x0, y0) and (x1, y1) at x, times 256, plus 32768, truncated toward
  // zero; x outside the pair extrapolates. E.g. (0, 0), (100, 10) and x 50 give 256×500/100 =
  // 1280, so the result is 34048.
  return static_cast<uint32_t>(32768 + 256 * (y0 * (x1 - x) + y1 * (x - x0)) / (x1 - x0));
}
