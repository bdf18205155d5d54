/*
 * Validates a correction-config resource once at creation, then answers lookups through raw
 * pointers into it. JFKCreateCfgResParser checks the tag, the version and, through a bounded
 * reader, that both name lists, the mode table and every offset block fit and hold no duplicates.
 * The allocated parser keeps pointers into the caller's resource, so that resource must outlive
 * it. JFKSearchCorrectMode maps two names and two keys to an offset block, and JFKGetCorrectOffset
 * picks one row of it from the colour manager's dither-offset orders and dot counts. Those lookups
 * read without bounds checks, relying on the validation done at creation.
 */
#include "halftone/resources/JFKCfgRes.h"

#include <cstring>

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

constexpr uint32_t kModeRecord = 8;

// A name list lies inside and names no name twice (same length and text).
uint32_t CheckList(JFKBoundedReader& r, uint64_t at, JFKMemcmpFunc cmp, uint32_t duplicate) {
  // A list starting outside the data reads a count of 0 here and fails the reader, so the final Ok
  // test still reports it.
  const uint32_t n = r.U8(at);
  uint64_t rec = at + 1;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t len = r.U8(rec);
    // Covers the length byte, the L name bytes and the value byte together before anything is
    // compared.
    if (!r.Has(rec, len + 2ull)) return kJFKCfgErrBounds;
    // Walks the earlier records again, all already proven inside. Lengths are compared first, so
    // names of different length never reach cmp.
    for (uint64_t prev = at + 1; prev < rec; prev += r.U8(prev) + 2ull)
      if (r.U8(prev) == len && cmp(r.Ptr(prev + 1, len), r.Ptr(rec + 1, len), len) == 0) return duplicate;
    rec += len + 2ull;
  }
  return r.Ok() ? 0 : kJFKCfgErrBounds;
}

// The mode table and every offset block lie inside; no two records share
// their four key bytes.
uint32_t CheckModes(JFKBoundedReader& r, uint64_t at, uint32_t valueSize, JFKMemcmpFunc cmp) {
  const uint32_t n = r.U8(at);
  if (!r.Has(at + 1, uint64_t{n} * kModeRecord)) return kJFKCfgErrBounds;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t rec = at + 1 + uint64_t{i} * kModeRecord;
    for (uint32_t j = 0; j < i; ++j)
      if (cmp(r.Ptr(at + 1 + uint64_t{j} * kModeRecord, 4), r.Ptr(rec, 4), 4) == 0) return kJFKCfgErrMode;
    const int32_t block = r.I32(rec + 4);
    if (block < 0) return kJFKCfgErrBounds;
    const uint64_t rows = r.U8(static_cast<uint64_t>(block));
    const uint64_t width = r.U8(static_cast<uint64_t>(block) + 1);
    // For example, a version 3 block of 6 rows by 2 values needs 24 bytes after its two header
    // bytes. Width is held to 1..4 only when a row is read.
    if (!r.Has(static_cast<uint64_t>(block) + 2, rows * width * valueSize)) return kJFKCfgErrBounds;
  }
  return r.Ok() ? 0 : kJFKCfgErrBounds;
}

// The value of the first list record whose name begins the given name, -1
// when none does.
int32_t LookUp(const uint8_t* list, const char* name, JFKMemcmpFunc cmp) {
  if (list == nullptr || name == nullptr) return -1;
  size_t given = 0;
  while (given < kJFKCfgNameField && name[given] != '\0') ++given;
  const uint8_t* rec = list + 1;
  for (uint32_t i = 0; i < list[0]; ++i) {
    const uint32_t len = rec[0];
    // Prefix match: a record "AB" matches the name "ABC" but not "A", since len must not exceed
    // the name's length.
    if (len <= given && cmp(rec + 1, name, len) == 0) return rec[1 + len];
    rec += len + 2;
  }
  return -1;
}

}  // namespace

JFKCfgResParser* JFKCreateCfgResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem) {
  if (resource == nullptr || cmp == nullptr) return nullptr;
  JFKBoundedReader r(resource, size);
  const uint8_t* tag = r.Ptr(0, 4);
  if (tag == nullptr || cmp(tag, "HL<c", 4) != 0) {
    JFKSetErrorInfo(kJFKCfgErrTag);
    return nullptr;
  }
  const uint32_t version = r.U16(8);
  if (version != 2 && version != 3) {
    // A resource shorter than 10 bytes reads version 0 with the reader failed, and is reported as
    // a bounds error rather than a bad version.
    JFKSetErrorInfo(r.Ok() ? kJFKCfgErrVersion : kJFKCfgErrBounds);
    return nullptr;
  }
  const uint32_t valueSize = version == 2 ? 1 : 2;
  const int32_t at1 = r.I32(16), at2 = r.I32(20), atModes = r.I32(24);
  uint32_t rc = !r.Ok() || at1 < 0 || at2 < 0 || atModes < 0 ? kJFKCfgErrBounds : 0;
  if (rc == 0) rc = CheckList(r, static_cast<uint64_t>(at1), cmp, kJFKCfgErrName1);
  if (rc == 0) rc = CheckList(r, static_cast<uint64_t>(at2), cmp, kJFKCfgErrName2);
  if (rc == 0) rc = CheckModes(r, static_cast<uint64_t>(atModes), valueSize, cmp);
  if (rc != 0) {
    JFKSetErrorInfo(rc);
    return nullptr;
  }
  auto* p = static_cast<JFKCfgResParser*>(JFKAllocMem(mem, sizeof(JFKCfgResParser)));
  // An allocation failure returns null without recording an error code.
  if (p == nullptr) return nullptr;
  const auto* d = static_cast<const uint8_t*>(resource);
  *p = {d, d + at1, d + at2, d + atModes, valueSize};
  return p;
}

uint32_t JFKDeleteCfgResParser(JFKCfgResParser* parser, JFKMemMgr* mem) {
  if (parser == nullptr) return kJFKCfgErrNull;
  return JFKFreeMem(mem, parser);
}

uint32_t JFKGetIdPosSize(const JFKCfgResParser* p) { return p == nullptr ? 0xFFFFFFFFu : p->valueSize; }

const uint8_t* JFKSearchCorrectMode(const JFKCfgResParser* p, uint32_t key1, uint32_t key2, const char* name1,
                                    const char* name2, JFKMemcmpFunc cmp) {
  if (p == nullptr || cmp == nullptr) return nullptr;
  const int32_t v1 = LookUp(p->list1, name1, cmp);
  const int32_t v2 = LookUp(p->list2, name2, cmp);
  for (uint32_t i = 0; i < p->modes[0]; ++i) {
    const uint8_t* rec = p->modes + 1 + i * kModeRecord;
    if (rec[0] != key1 || rec[1] != key2) continue;
    // A name with no list match gives -1, which no byte equals, so such a record can be chosen
    // only through the 255 wildcard.
    if ((rec[2] == v1 || rec[2] >= 255) && (rec[3] == v2 || rec[3] >= 255))
      return p->resource + LeToInt32(rec + 4);
  }
  return nullptr;
}

void JFKGetCorrectOffset(JFKCorrectOffset* out, const uint8_t* block, uint32_t inkCode, int32_t dotIndex,
                         uint32_t valueSize, const JFKClrMgr* m) {
  if (out == nullptr) return;
  *out = {};
  if (block == nullptr || (valueSize != 1 && valueSize != 2)) return;
  const uint32_t width = block[1];
  if (width < 1 || width > 4) {
    JFKSetErrorInfo(kJFKCfgErrWidth);
    return;
  }
  const int32_t colour = JFKGetOutputColorOrder(m, inkCode);
  // An ink code not in the output row gives colour -1, which as an unsigned index lies past 12.
  // The order is then -1 and the call returns with count 0.
  const int32_t order = JFKGetOutputDthOffOrder(m, static_cast<uint32_t>(colour));
  if (order < 0) return;
  uint32_t base = 0;
  for (uint32_t c = 0; c < JFKGetOutputColorNum(m); ++c) {
    if (JFKGetOutputDthOffOrder(m, c) >= order) continue;
    const uint32_t dots = JFKGetOutputDotNum(m, c);
    if (dots == 0) return;
    base += dots;
  }
  const int32_t own = static_cast<int32_t>(JFKGetOutputDotNum(m, static_cast<uint32_t>(colour)));
  if (dotIndex < 0 || dotIndex >= own) return;
  // Rows of colours earlier in dither-offset order come first. If two earlier colours have 3 dot
  // sizes each, dot index 1 of this colour reads row 7.
  const uint32_t row = base + static_cast<uint32_t>(dotIndex);
  if (row >= block[0]) {
    JFKSetErrorInfo(kJFKCfgErrRow);
    return;
  }
  const uint32_t empty = valueSize == 1 ? 0xFF : 0xFFFF;
  const uint8_t* v = block + 2 + uint64_t{row} * width * valueSize;
  for (uint32_t i = 0; i < width; ++i, v += valueSize) {
    const uint32_t value = valueSize == 1 ? v[0] : LeToUint16(v);
    // Empty slots are skipped, so count can be below width and the kept values are packed at the
    // front.
    if (value != empty) out->value[out->count++] = value;
  }
}
