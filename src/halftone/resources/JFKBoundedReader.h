// Bounded view of an engine resource: every read names its offset, is
// checked against the size the resource was given with, and a read outside
// it yields zero and marks the view as failed, so a parser can read a group
// of fields and test once. Offsets are 64-bit, so offset + length never
// wraps for any count a resource can hold.
#ifndef QZ_HALFTONE_JFKBOUNDEDREADER_H
#define QZ_HALFTONE_JFKBOUNDEDREADER_H

#include <cstddef>
#include <cstdint>

#include "halftone/resources/JFKByteOrder.h"

class JFKBoundedReader {
 public:
  JFKBoundedReader(const void* data, uint64_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data == nullptr ? 0 : size) {}

  uint64_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  // False once any read or check has fallen outside the data.
  bool Ok() const { return ok_; }

  // True when the n bytes at offset lie inside the data; marks a failure
  // otherwise.
  bool Has(uint64_t offset, uint64_t n) {
    if (offset <= size_ && n <= size_ - offset) return true;
    ok_ = false;
    return false;
  }
  // Pointer to n bytes at offset, or null (and failed) when they do not fit.
  const uint8_t* Ptr(uint64_t offset, uint64_t n) { return Has(offset, n) ? data_ + offset : nullptr; }

  uint8_t U8(uint64_t o) { return Has(o, 1) ? data_[o] : 0; }
  uint16_t U16(uint64_t o) { return Has(o, 2) ? LeToUint16(data_ + o) : 0; }
  int16_t I16(uint64_t o) { return Has(o, 2) ? LeToInt16(data_ + o) : 0; }
  uint32_t U32(uint64_t o) { return Has(o, 4) ? LeToUint32(data_ + o) : 0; }
  int32_t I32(uint64_t o) { return Has(o, 4) ? LeToInt32(data_ + o) : 0; }

 private:
  const uint8_t* data_;
  uint64_t size_;
  bool ok_ = true;
};

#endif
