// The two run-length encoders of the raster command encoder and the size
// estimate: one procedure, instantiated for the Plus and Minus literal start
// and for a writing or a counting sink, so the estimate always equals what
// the encoder writes.
//
// Coded form: a run is the control byte 1 - n (two's complement) and the
// repeated byte, n from t to 128; a literal is the control byte n - 1 and n
// copied bytes, n from 1 to 127.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "passengine/output/QzcEncoder.h"
#include "passengine/output/QzcRunLength.h"
#include "platform/SimdLevel.h"

namespace {

// Bytes equal to s[0] from s on, at most max (max >= 1). Eight bytes are
// compared at a time; the first differing byte of a little-endian word is
// its lowest set byte of the XOR.
inline uint32_t RunAt(const uint8_t* s, uint32_t max) {
  uint32_t n = 1;
  const uint8_t v = s[0];
  const uint64_t pattern = 0x0101010101010101ull * v;
  while (n + 8 <= max) {
    uint64_t w;
    std::memcpy(&w, s + n, 8);
    const uint64_t x = w ^ pattern;
    if (x != 0) return n + static_cast<uint32_t>(__builtin_ctzll(x) >> 3);
    n += 8;
  }
  while (n < max && s[n] == v) ++n;
  return n;
}

struct CountSink {
  uint64_t cap = UINT64_MAX;
  uint64_t n = 0;
  bool Run(uint32_t, uint8_t) {
    n += 2;
    return n <= cap;
  }
  bool Literal(const uint8_t*, uint32_t length) {
    n += uint64_t{length} + 1;
    return n <= cap;
  }
};

struct WriteSink {
  const IRACS_ENGINE_CALLBACKS* callbacks;
  uint8_t* destination;
  uint64_t limit;
  uint64_t n = 0;
  bool Run(uint32_t length, uint8_t value) {
    if (limit - n < 2) return false;
    destination[n] = static_cast<uint8_t>(1u - length);
    destination[n + 1] = value;
    n += 2;
    return true;
  }
  bool Literal(const uint8_t* source, uint32_t length) {
    if (limit - n < uint64_t{length} + 1) return false;
    destination[n] = static_cast<uint8_t>(length - 1);
    callbacks->Copy(destination + n + 1, source, static_cast<int>(length));
    n += uint64_t{length} + 1;
    return true;
  }
};

// The minimum run length t for a parameter: its magnitude, 1 ... 128.
inline uint32_t MinimumRun(int parameter) {
  const int64_t m = parameter < 0 ? -int64_t{parameter} : int64_t{parameter};
  return static_cast<uint32_t>(std::clamp<int64_t>(m, 1, 128));
}

// Plus starts a literal with t bytes at once, Minus with the short run it
// found. The Plus start is held to 127 so that a literal never reaches 128
// bytes and the bytes carried past a cut literal are always one run.
//
// The fast path changes only how a literal grows: every byte from x up to
// the first byte that equals its successor is a run of 1 (below t, which is
// at least 2 inside a literal), so the walk jumps there at once; a literal
// that would pass 127 bytes on the way is cut at 127 and the byte after it
// is again a run of 1.
template <bool Plus, bool Fast, typename Sink>
bool RunLength(const uint8_t* src, uint32_t length, uint32_t t, Sink& sink) {
  const uint32_t plusStart = std::min<uint32_t>(t, 127);
  uint32_t p = 0;
  uint32_t r = 0;
  for (;;) {
    const uint32_t left = length - p;
    if (left < t) return left == 0 || sink.Literal(src + p, left);
    if (r == 0) r = RunAt(src + p, std::min<uint32_t>(left, 128));
    if (r >= t) {
      if (!sink.Run(r, src[p])) return false;
      p += r;
      r = 0;
      continue;
    }
    uint32_t literal = Plus ? plusStart : r;
    for (;;) {
      if constexpr (Fast) {
        const uint32_t x = p + literal;
        const uint32_t end = std::min<uint32_t>(length - 1, p + 128);
        // A run starting right at x (the common case in sparse rows) needs
        // no scan.
        const uint32_t target = x >= end ? end : src[x] == src[x + 1] ? x : QzcFirstEqualPairSse2(src, x + 1, end);
        const uint32_t reach = target < end ? target : std::min<uint32_t>(length, p + 128);
        if (reach - p >= 128) {
          if (!sink.Literal(src + p, 127)) return false;
          p += 127;
          r = 1;
          break;
        }
        literal = std::max(literal, reach - p);
      }
      if (literal == left) {
        if (!sink.Literal(src + p, literal)) return false;
        p += literal;
        r = 0;
        break;
      }
      const uint32_t r2 = RunAt(src + p + literal, std::min<uint32_t>(left - literal, 128));
      if (r2 >= t) {
        if (!sink.Literal(src + p, literal)) return false;
        p += literal;
        r = r2;
        break;
      }
      literal += r2;
      if (literal >= 128) {
        if (!sink.Literal(src + p, 127)) return false;
        p += 127;
        r = literal - 127;
        break;
      }
    }
  }
}

// Set bits of a word (the library is built without the popcount
// instruction, and the compiler's fallback is a call per word).
inline uint64_t Ones(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (x * 0x0101010101010101ull) >> 56;
}

// Rows at t = 1, where every run is coded as one or more (1 - n, byte)
// pairs of at most 128 bytes each. The runs end where a byte differs from
// its successor; 64 positions are taken at a time. The count needs only
// the number of runs: two bytes for each 128 bytes (or part) of every
// maximal run, and only the first run that ends in a block can be longer
// than 63 bytes. The writer walks the change positions of each block.
template <typename Sink>
bool Singles(const uint8_t* src, uint32_t length, Sink& sink) {
  if (length == 0) return true;
  constexpr bool kCount = std::is_same_v<Sink, CountSink>;
  uint64_t runs = 0;
  uint32_t start = 0;  // first byte of the run in progress
  const auto endRun = [&](uint32_t last) {
    const uint64_t n = uint64_t{last} - start + 1;
    if constexpr (kCount) {
      runs += (n + 127) / 128;
    } else {
      for (uint64_t k = 0; k < n; k += 128)
        if (!sink.Run(static_cast<uint32_t>(std::min<uint64_t>(n - k, 128)), src[start])) return false;
    }
    start = last + 1;
    return true;
  };
  uint32_t j = 0;
  for (; j + 64 < length; j += 64) {
    uint64_t m = QzcChangeMask64Sse2(src + j);
    if (m == 0) continue;
    if constexpr (kCount) {
      endRun(j + static_cast<uint32_t>(__builtin_ctzll(m)));
      runs += Ones(m) - 1;
      start = j + 64 - static_cast<uint32_t>(__builtin_clzll(m));
      if (2 * runs > sink.cap) {
        sink.n = 2 * runs;
        return false;
      }
    } else {
      for (; m != 0; m &= m - 1)
        if (!endRun(j + static_cast<uint32_t>(__builtin_ctzll(m)))) return false;
    }
  }
  for (; j + 1 < length; ++j)
    if (src[j] != src[j + 1] && !endRun(j)) return false;
  if (!endRun(length - 1)) return false;
  if constexpr (kCount) {
    sink.n = 2 * runs;
    return sink.n <= sink.cap;
  }
  return true;
}

// The Minus form's count from the row's runs alone. A Minus literal starts
// with the short run it found, so the coder's choices follow the maximal
// runs of the row: a run of n >= t bytes goes out as n / 128 runs of 128
// and a run of the rest when that rest reaches t; every other byte (short
// runs, and a rest below t) joins the literal stretch up to the next such
// run, and a stretch of L bytes costs L + ceil(L / 127) (literals cut at
// 127). The count then only has to find the runs of t or more bytes, which
// a vector scan does 64 positions at a time, and needs no walk through the
// short runs between them. Holds for 2 <= t <= kMinusScanMaxRun.
constexpr uint32_t kMinusScanMaxRun = 16;

// The first k in [from, length - t] where t bytes are equal (s[k] ==
// ... == s[k + t - 1]), or `length` when there is none. Bit k of the AND of
// the change masks of s + j + i, i = 0 .. t - 2, is clear exactly there.
uint32_t FirstRunOf(const uint8_t* s, uint32_t from, uint32_t length, uint32_t t) {
  uint32_t j = from;
  // A block reads s[j .. j + 64 + t - 2].
  for (; uint64_t{j} + 64 + t - 2 < length; j += 64) {
    uint64_t change = 0;
    for (uint32_t i = 0; i + 1 < t; ++i) change |= QzcChangeMask64Sse2(s + j + i);
    if (change != ~uint64_t{0}) return j + static_cast<uint32_t>(__builtin_ctzll(~change));
  }
  for (; uint64_t{j} + t <= length; ++j) {
    uint32_t equal = 1;
    while (equal < t && s[j + equal] == s[j]) ++equal;
    if (equal == t) return j;
  }
  return length;
}

uint64_t MinusSize(const uint8_t* src, uint32_t length, uint32_t t, uint64_t cap) {
  const auto stretch = [](uint64_t bytes) { return bytes + (bytes + 126) / 127; };
  uint64_t n = 0;
  uint64_t pending = 0;  // bytes of the literal stretch in progress
  uint32_t p = 0;
  while (p < length) {
    const uint32_t start = FirstRunOf(src, p, length, t);
    pending += start - p;
    if (start == length) break;
    const uint32_t run = RunAt(src + start, length - start);
    const uint32_t rest = run % 128;
    n += stretch(pending) + 2 * (uint64_t{run / 128} + (rest >= t ? 1 : 0));
    pending = rest >= t ? 0 : rest;
    p = start + run;
    if (n > cap) return n;
  }
  return n + stretch(pending);
}

template <bool Plus, bool Fast, typename Sink>
bool Code(const uint8_t* src, uint32_t length, uint32_t t, Sink& sink) {
  if constexpr (Fast) {
    if (t == 1) return Singles(src, length, sink);
  }
  return RunLength<Plus, Fast>(src, length, t, sink);
}

template <bool Plus, typename Sink>
bool CodeOn(QzcPath path, const uint8_t* src, uint32_t length, uint32_t t, Sink& sink) {
  return path == QzcPath::Fast ? Code<Plus, true>(src, length, t, sink) : Code<Plus, false>(src, length, t, sink);
}

template <bool Plus>
uint32_t Encode(QzcPath path, const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source, uint8_t* destination,
                uint32_t length, int parameter, uint64_t limit, uint32_t* written) {
  WriteSink sink{callbacks, destination, limit};
  if (destination == nullptr || !CodeOn<Plus>(path, source, length, MinimumRun(parameter), sink)) {
    *written = 0;
    return kQzcErrCapacity;
  }
  *written = static_cast<uint32_t>(sink.n);
  return 0;
}

}  // namespace

uint64_t QZC_RowCapacity(uint64_t width, int parameter) {
  if (MinimumRun(parameter) <= 2) return 2 * width + 2;
  return width + (width + 126) / 127 + 1;
}

uint32_t QZC_RunLengthEncoding_Plus(const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                                    uint8_t* destination, uint32_t length, int parameter, uint64_t limit,
                                    uint32_t* written) {
  return Encode<true>(QzcSelectedPath(), callbacks, source, destination, length, parameter, limit, written);
}

uint32_t QZC_RunLengthEncoding_Minus(const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                                     uint8_t* destination, uint32_t length, int parameter, uint64_t limit,
                                     uint32_t* written) {
  return Encode<false>(QzcSelectedPath(), callbacks, source, destination, length, parameter, limit, written);
}

QzcPath QzcSelectedPath() { return Simd_Level() == SimdLevel::Scalar ? QzcPath::Reference : QzcPath::Fast; }

uint32_t QzcRunLengthEncode(bool plus, QzcPath path, const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                            uint8_t* destination, uint32_t length, int parameter, uint64_t limit, uint32_t* written) {
  return plus ? Encode<true>(path, callbacks, source, destination, length, parameter, limit, written)
              : Encode<false>(path, callbacks, source, destination, length, parameter, limit, written);
}

uint64_t QzcRunLengthSize(const uint8_t* source, uint32_t length, int parameter, uint64_t cap, QzcPath path) {
  if (path == QzcPath::Fast && parameter < 0) {
    const uint32_t t = MinimumRun(parameter);
    if (t >= 2 && t <= kMinusScanMaxRun) return MinusSize(source, length, t, cap);
  }
  CountSink sink;
  sink.cap = cap;
  if (parameter > 0) {
    CodeOn<true>(path, source, length, MinimumRun(parameter), sink);
  } else {
    CodeOn<false>(path, source, length, MinimumRun(parameter), sink);
  }
  return sink.n;
}

uint64_t QzcNullRowSize(uint64_t length, int parameter) {
  const uint64_t m = length % 128;
  const uint64_t tail = m == 0 ? 0 : (m >= MinimumRun(parameter) ? 2 : m + 1);
  return length / 128 * 2 + tail;
}

uint32_t QzcEncodeNullRow(const IRACS_ENGINE_CALLBACKS* callbacks, uint8_t* destination, uint32_t length,
                          int parameter, uint64_t limit, uint32_t* written) {
  const uint64_t size = QzcNullRowSize(length, parameter);
  *written = 0;
  if (destination == nullptr || size > limit) return kQzcErrCapacity;
  uint8_t* d = destination;
  for (uint32_t i = 0; i < length / 128; ++i) {
    *d++ = 0x81;
    *d++ = 0x00;
  }
  const uint32_t m = length % 128;
  if (m >= MinimumRun(parameter)) {
    *d++ = static_cast<uint8_t>(1u - m);
    *d++ = 0x00;
  } else if (m > 0) {
    *d++ = static_cast<uint8_t>(m - 1);
    callbacks->Fill(d, 0, m);
  }
  *written = static_cast<uint32_t>(size);
  return 0;
}
