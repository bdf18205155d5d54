// The one running cursor over an engine resource. It knows where the
// served buffer ends (9 header bytes plus the payload length in the header's
// size field), reads little-endian values byte by byte, and refuses every
// read that would pass the end: the reader and every block loader it calls
// then answer kRscErrFormat.
#ifndef QZ_PASSENGINE_RESOURCECURSOR_H
#define QZ_PASSENGINE_RESOURCECURSOR_H

#include <cstddef>
#include <cstdint>

// Malformed resource: a read past its end, a negative size product, or a
// count beyond what the tables can hold.
constexpr uint32_t kRscErrFormat = 104;

struct RSC_CURSOR {
  const uint8_t* p;
  const uint8_t* end;

  size_t Left() const { return static_cast<size_t>(end - p); }
  bool Has(uint64_t n) const { return n <= Left(); }
  bool Skip(uint64_t n) {
    if (!Has(n)) return false;
    p += n;
    return true;
  }
  bool U8(uint8_t* v) {
    if (!Has(1)) return false;
    *v = *p++;
    return true;
  }
  bool I8(int8_t* v) {
    uint8_t u;
    if (!U8(&u)) return false;
    *v = static_cast<int8_t>(u);
    return true;
  }
  bool U16(uint16_t* v) {
    if (!Has(2)) return false;
    *v = static_cast<uint16_t>(p[0] | p[1] << 8);
    p += 2;
    return true;
  }
  bool I16(int16_t* v) {
    uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool U32(uint32_t* v) {
    if (!Has(4)) return false;
    *v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    p += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // Copies n bytes out.
  bool Bytes(uint8_t* out, uint64_t n) {
    if (!Has(n)) return false;
    for (uint64_t i = 0; i < n; ++i) out[i] = p[i];
    p += n;
    return true;
  }
  // Reads n u16 values into out.
  bool U16s(uint16_t* out, uint64_t n) {
    if (!Has(n * 2)) return false;
    for (uint64_t i = 0; i < n; ++i) U16(&out[i]);
    return true;
  }
};

// A cursor over a whole served resource buffer: its end is 9 + the size
// field of the container header (bytes 7, 5, 8, 6 from most to least
// significant).
inline RSC_CURSOR RSC_ResourceCursor(const uint8_t* buffer) {
  const uint32_t size = (uint32_t{buffer[7]} << 24) | (uint32_t{buffer[5]} << 16) |
                        (uint32_t{buffer[8]} << 8) | buffer[6];
  return RSC_CURSOR{buffer, buffer + 9 + static_cast<uint64_t>(size)};
}

#endif
