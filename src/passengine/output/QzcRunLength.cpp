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
#include "platform/Mem.h"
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
  bool Stretch(const uint8_t*, uint32_t length) {
    n += uint64_t{length} + (length + 126) / 127;
    return n <= cap;
  }
};

// n bytes (1 .. 127) from s to d, inline: a literal is mostly short, where
// a call of the library copy costs more than the copy. Two moves of a width
// that overlap in the middle cover any n from that width to twice it;
// nothing outside the n bytes is read or written.
inline void CopyLiteral(uint8_t* d, const uint8_t* s, uint32_t n) {
  const auto move = [&](uint32_t at, auto word) {
    std::memcpy(&word, s + at, sizeof word);
    std::memcpy(d + at, &word, sizeof word);
  };
  if (n >= 32) {
    std::memcpy(d, s, n);
  } else if (n >= 16) {
    struct Bytes16 {
      uint64_t a, b;
    };
    move(0, Bytes16{});
    move(n - 16, Bytes16{});
  } else if (n >= 8) {
    move(0, uint64_t{});
    move(n - 8, uint64_t{});
  } else if (n >= 4) {
    move(0, uint32_t{});
    move(n - 4, uint32_t{});
  } else {
    d[0] = s[0];
    if (n > 1) move(n - 2, uint16_t{});
  }
}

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
  // A literal stretch of `length` bytes at once: literals of 127 and one of
  // the rest, room checked for all of them first (the coder fails on the
  // same rows as one literal at a time would). The engine's own copy is a
  // plain memcpy and is done inline, without a call through the table.
  bool Stretch(const uint8_t* source, uint32_t length) {
    if (length == 0) return true;
    const uint64_t size = uint64_t{length} + (length + 126) / 127;
    if (limit - n < size) return false;
    uint8_t* d = destination + n;
    n += size;
    const bool own = callbacks->Copy == Mem_Copy2;
    for (;;) {
      const uint32_t chunk = std::min<uint32_t>(length, 127);
      *d = static_cast<uint8_t>(chunk - 1);
      if (own) {
        CopyLiteral(d + 1, source, chunk);
      } else {
        callbacks->Copy(d + 1, source, static_cast<int>(chunk));
      }
      if (chunk == length) return true;
      d += 128;
      source += 127;
      length -= 127;
    }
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

// Minus rows from the row's runs alone. A Minus literal starts with the
// short run it found, so the coder's choices follow the maximal runs of the
// row: a run of n >= t bytes goes out as n / 128 runs of 128 and a run of
// the rest when that rest reaches t; every other byte (short runs, and a
// rest below t) joins the literal stretch up to the next such run, which
// goes out as literals of 127 and one of the rest. The coder then only has
// to find the runs of t or more bytes, which a vector scan does 64
// positions at a time, and needs no walk through the short runs between
// them. Holds for 2 <= t <= kMinusScanMaxRun.
constexpr uint32_t kMinusScanMaxRun = 16;

QzcRunStartsFn SelectedRunStarts() {
  static const QzcRunStartsFn starts = QzcRunStarts(Simd_Level());
  return starts;
}

// The starts of runs of t equal bytes in a row, block by block: the 64
// positions of the block at a multiple of 64 are scanned at once and kept
// while the walk stays inside the block. The last block, whose scan would
// read past the row, is scanned from a copy padded with bytes that each
// differ from the one before, so that no run reaches into the padding.
class RunFinder {
 public:
  RunFinder(const uint8_t* s, uint32_t length, uint32_t t, QzcRunStartsFn starts)
      : s_(s), length_(length), t_(t), starts_(starts) {}

  // The first k >= from where t equal bytes start (s[k] == ... ==
  // s[k + t - 1]), or the row length when there is none.
  uint32_t Next(uint32_t from) {
    while (from < length_) {
      const uint32_t block = from & ~63u;
      if (block != base_) Load(block);
      const uint64_t m = mask_ & (~uint64_t{0} << (from - block));
      if (m != 0) return block + static_cast<uint32_t>(__builtin_ctzll(m));
      from = block + 64;
    }
    return length_;
  }

  // The length of the maximal run at `start`, a position Next gave: where
  // the block's starts end, plus the t - 1 bytes of the last window; a run
  // that reaches past the block is followed on word by word.
  uint32_t RunFrom(uint32_t start) const {
    const uint64_t clear = ~mask_ & (~uint64_t{0} << (start - base_));
    if (clear != 0) return base_ + static_cast<uint32_t>(__builtin_ctzll(clear)) + t_ - 1 - start;
    const uint32_t next = base_ + 64;
    return next - start + RunAt(s_ + next, length_ - next);
  }

 private:
  void Load(uint32_t block) {
    base_ = block;
    if (uint64_t{block} + 63 + t_ <= length_) {
      mask_ = starts_(s_ + block, t_);
      return;
    }
    uint8_t padded[64 + kMinusScanMaxRun];
    const uint32_t n = length_ - block;  // 1 .. 62 + t
    std::memcpy(padded, s_ + block, n);
    for (uint32_t k = n; k < sizeof padded; ++k) padded[k] = static_cast<uint8_t>(padded[k - 1] ^ 1);
    mask_ = starts_(padded, t_);
  }

  const uint8_t* s_;
  uint32_t length_;
  uint32_t t_;
  QzcRunStartsFn starts_;
  uint32_t base_ = UINT32_MAX;  // block of mask_ (none yet)
  uint64_t mask_ = 0;
};

template <typename Sink>
bool MinusRuns(const uint8_t* src, uint32_t length, uint32_t t, Sink& sink) {
  RunFinder find(src, length, t, SelectedRunStarts());
  uint32_t stretch = 0;  // first byte of the literal stretch in progress
  uint32_t p = 0;
  for (;;) {
    const uint32_t start = find.Next(p);
    if (start == length) break;
    const uint32_t run = find.RunFrom(start);
    if (!sink.Stretch(src + stretch, start - stretch)) return false;
    for (uint32_t k = 0; k < run / 128; ++k)
      if (!sink.Run(128, src[start])) return false;
    p = start + run;
    const uint32_t rest = run % 128;
    if (rest >= t && !sink.Run(rest, src[start])) return false;
    stretch = rest >= t ? p : p - rest;
  }
  return sink.Stretch(src + stretch, length - stretch);
}

template <bool Plus, bool Fast, typename Sink>
bool Code(const uint8_t* src, uint32_t length, uint32_t t, Sink& sink) {
  if constexpr (Fast) {
    if (t == 1) return Singles(src, length, sink);
    if (!Plus && t <= kMinusScanMaxRun) return MinusRuns(src, length, t, sink);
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

QzcRunStartsFn QzcRunStarts(SimdLevel level) {
  return level >= SimdLevel::Avx2 ? QzcRunStarts64Avx2 : QzcRunStarts64Sse2;
}

QzcPath QzcSelectedPath() { return Simd_Level() == SimdLevel::Scalar ? QzcPath::Reference : QzcPath::Fast; }

uint32_t QzcRunLengthEncode(bool plus, QzcPath path, const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                            uint8_t* destination, uint32_t length, int parameter, uint64_t limit, uint32_t* written) {
  return plus ? Encode<true>(path, callbacks, source, destination, length, parameter, limit, written)
              : Encode<false>(path, callbacks, source, destination, length, parameter, limit, written);
}

uint64_t QzcRunLengthSize(const uint8_t* source, uint32_t length, int parameter, uint64_t cap, QzcPath path) {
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
