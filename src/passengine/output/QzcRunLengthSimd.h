// The run-start scan of the run-length coder over vector registers, one
// template for every register width. Included only by the files that
// instantiate it for one instruction set (QzcRunLengthSse2.cpp,
// QzcRunLengthAvx2.cpp); everything here has internal linkage so that code
// compiled for a wider instruction set is never shared with a narrower file.
#ifndef QZ_PASSENGINE_QZCRUNLENGTHSIMD_H
#define QZ_PASSENGINE_QZCRUNLENGTHSIMD_H

#include <cstdint>

namespace {

// Bit k set when s[k] == s[k + 1] == ... == s[k + t - 1], k = 0 .. 63: each
// register of the block is compared with the registers one to t - 1 bytes
// further on and the answers are ANDed before one mask per register is
// taken (reads s[0 .. 62 + t]).
template <class L>
[[gnu::always_inline]] inline uint64_t RunStarts64With(const uint8_t* s, uint32_t t) {
  constexpr uint32_t kW = L::kBytes;
  constexpr uint32_t kRegs = 64 / kW;
  typename L::Reg first[kRegs];
  typename L::Reg all[kRegs];
  for (uint32_t g = 0; g < kRegs; ++g) {
    first[g] = L::Load(s + g * kW);
    all[g] = L::Equal(first[g], L::Load(s + g * kW + 1));
  }
  for (uint32_t i = 2; i < t; ++i) {
    for (uint32_t g = 0; g < kRegs; ++g) all[g] = L::And(all[g], L::Equal(first[g], L::Load(s + g * kW + i)));
  }
  uint64_t m = 0;
  for (uint32_t g = 0; g < kRegs; ++g) m |= L::Mask(all[g]) << (g * kW);
  return m;
}

}  // namespace

#endif
