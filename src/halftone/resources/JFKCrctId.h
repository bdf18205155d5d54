// The correction-id list of the printer-id blob: one byte per id, in one
// of two forms (the stored count is the number of ids plus 1):
//   " " (0x20), u8 count + 1, one byte not read, ids from byte 3
//   "0" (0x30), LE16 count + 1, one byte not read, ids from byte 4
#ifndef QZ_HALFTONE_JFKCRCTID_H
#define QZ_HALFTONE_JFKCRCTID_H

#include <cstdint>

constexpr uint32_t kJFKCrctIdErrCount = 5351;

struct JFKCrctIdParser {
  uint32_t count;
  const uint8_t* ids;
};

// A stored count below 2 records 5351 and gives a zero parser; another
// first byte gives a zero parser without a record.
JFKCrctIdParser JFKCreateCrctIdParser(const uint8_t* blob);
// -1 for null; 1 when there are no ids or every id is 0; else 0.
int32_t JFKIsCrctIdAllZero(const JFKCrctIdParser* parser);
// Id i, or -1 outside the list.
int32_t JFKGetCrctId(const JFKCrctIdParser* parser, int32_t i);

#endif
