/*
 * Reads the correction-id list of the printer-id blob in place: the parser keeps only the id count
 * and a pointer to the first id byte, and both getters index that byte array.
 */
#include "halftone/resources/JFKCrctId.h"

#include "halftone/resources/JFKByteOrder.h"
#include "halftone/engine/JFKErrorInfo.h"

JFKCrctIdParser JFKCreateCrctIdParser(const uint8_t* blob) {
  if (blob == nullptr) return {};
  uint32_t stored = 0;
  const uint8_t* ids = nullptr;
  // The stored count includes one extra, so a stored 5 gives 4 ids; a stored 0 or 1 is refused
  // below.
  if (blob[0] == ' ') {
    stored = blob[1];
    ids = blob + 3;
  } else if (blob[0] == '0') {
    stored = LeToUint16(blob + 1);
    ids = blob + 4;
  } else {
    return {};
  }
  if (stored < 2) {
    JFKSetErrorInfo(kJFKCrctIdErrCount);
    return {};
  }
  return {stored - 1, ids};
}

int32_t JFKIsCrctIdAllZero(const JFKCrctIdParser* p) {
  if (p == nullptr) return -1;
  for (uint32_t i = 0; i < p->count; ++i)
    if (p->ids[i] != 0) return 0;
  return 1;
}

int32_t JFKGetCrctId(const JFKCrctIdParser* p, int32_t i) {
  if (p == nullptr || p->ids == nullptr || i < 0 || static_cast<uint32_t>(i) >= p->count) return -1;
  return p->ids[i];
}
