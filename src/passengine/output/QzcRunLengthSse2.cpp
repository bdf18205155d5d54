// Byte-pair scans of the run-length coder on 16-byte SSE2 registers
// (present on every x86-64): where a byte equals its successor, and where t
// equal bytes start.
#include "passengine/output/QzcRunLength.h"

#include "passengine/output/PassVectorLanes.h"
#include "passengine/output/QzcRunLengthSimd.h"

namespace {

// Bit k set when s[k] == s[k + 1], k = 0 .. 15 (reads s[0 .. 16]).
inline uint32_t EqualPairs16(const uint8_t* s) {
  return static_cast<uint32_t>(Sse2Lanes::Mask(Sse2Lanes::Equal(Sse2Lanes::Load(s), Sse2Lanes::Load(s + 1))));
}

}  // namespace

uint32_t QzcFirstEqualPairSse2(const uint8_t* s, uint32_t from, uint32_t to) {
  uint32_t j = from;
  for (; j + 16 <= to; j += 16) {
    if (const uint32_t m = EqualPairs16(s + j); m != 0) return j + static_cast<uint32_t>(__builtin_ctz(m));
  }
  for (; j < to; ++j)
    if (s[j] == s[j + 1]) return j;
  return to;
}

// A change is where no run of two equal bytes starts.
uint64_t QzcChangeMask64Sse2(const uint8_t* s) { return ~RunStarts64With<Sse2Lanes>(s, 2); }

uint64_t QzcRunStarts64Sse2(const uint8_t* s, uint32_t t) { return RunStarts64With<Sse2Lanes>(s, t); }
