// Byte-order readers of the engine's resource parsers: 2 or 4 bytes at any
// alignment, little- or big-endian. The caller has checked that the bytes
// lie inside its resource.
#ifndef QZ_HALFTONE_JFKBYTEORDER_H
#define QZ_HALFTONE_JFKBYTEORDER_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T, bool BigEndian>
inline T JFKReadBytes(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t shift = 8 * (BigEndian ? sizeof(T) - 1 - i : i);
    v = static_cast<U>(v | static_cast<U>(U{b[i]} << shift));
  }
  return static_cast<T>(v);
}

inline uint16_t LeToUint16(const void* p) { return JFKReadBytes<uint16_t, false>(p); }
inline int16_t LeToInt16(const void* p) { return JFKReadBytes<int16_t, false>(p); }
inline uint32_t LeToUint32(const void* p) { return JFKReadBytes<uint32_t, false>(p); }
inline int32_t LeToInt32(const void* p) { return JFKReadBytes<int32_t, false>(p); }
inline uint16_t BeToUint16(const void* p) { return JFKReadBytes<uint16_t, true>(p); }
inline int16_t BeToInt16(const void* p) { return JFKReadBytes<int16_t, true>(p); }
inline uint32_t BeToUint32(const void* p) { return JFKReadBytes<uint32_t, true>(p); }
inline int32_t BeToInt32(const void* p) { return JFKReadBytes<int32_t, true>(p); }

#endif
