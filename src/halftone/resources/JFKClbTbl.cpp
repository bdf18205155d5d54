/*
 * Validates a calibration table against its own total size, then serves curves from it by id.
 * JFKCreateClbTblParser checks the fixed header fields and that every directory offset points past
 * the directory to a full 512-byte curve. The returned parser holds only the data pointer and the
 * count, so later lookups read the table unchecked.
 */
#include "halftone/resources/JFKClbTbl.h"

#include "halftone/resources/JFKBoundedReader.h"
#include "halftone/engine/JFKErrorInfo.h"

namespace {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kCurveBytes = 512;
constexpr uint32_t kCurveEntries = 256;

JFKClbTblParser Refuse(uint32_t code) {
  JFKSetErrorInfo(code);
  return {};
}

}  // namespace

JFKClbTblParser JFKCreateClbTblParser(const uint8_t* data) {
  if (data == nullptr) return {};
  const int32_t total = LeToInt32(data);
  // Nothing beyond the total size is read; the header must fit in it.
  if (total < static_cast<int32_t>(kHeaderSize)) return Refuse(kJFKClbErrSize);
  JFKBoundedReader r(data, static_cast<uint32_t>(total));
  if (r.U16(8) != 400) return Refuse(kJFKClbErrVersion);
  if (r.U32(16) != kCurveEntries) return Refuse(kJFKClbErrEntries);
  if (r.U32(20) != 12) return Refuse(kJFKClbErrTwelve);
  const uint32_t n = r.U32(24);
  if (n < 1 || n > 12) return Refuse(kJFKClbErrCount);
  // For example, with n = 2 the total must exceed 1151 bytes.
  if (int64_t{total} <= int64_t{n} * kCurveBytes + 127) return Refuse(kJFKClbErrSize);
  const uint64_t directoryEnd = kHeaderSize + uint64_t{n} * 8;
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t offset = r.I32(kHeaderSize + 8 * i);
    if (offset < static_cast<int64_t>(directoryEnd) || !r.Has(static_cast<uint64_t>(offset), kCurveBytes))
      return Refuse(kJFKClbErrSize);
  }
  if (!r.Ok()) return Refuse(kJFKClbErrSize);
  return {data, n};
}

const uint8_t* JFKSearchCalibTable(const JFKClbTblParser* p, uint32_t id) {
  if (p == nullptr || p->table == nullptr) return nullptr;
  for (uint32_t i = 0; i < p->curveNum; ++i) {
    const uint8_t* entry = p->table + kHeaderSize + 8 * i;
    // The first directory entry with a matching id wins.
    if (LeToUint32(entry + 4) == id) return p->table + LeToInt32(entry);
  }
  return nullptr;
}

uint32_t JFKGetCalibData(const uint8_t* curve, uint32_t i) {
  if (curve == nullptr || i >= kCurveEntries) return 0xFFFFFFFFu;
  // The signed value is multiplied before the cast, so negative entries wrap: -1 gives 0xFFFFFFF0.
  return static_cast<uint32_t>(int32_t{LeToInt16(curve + 2 * i)} * 16);
}
