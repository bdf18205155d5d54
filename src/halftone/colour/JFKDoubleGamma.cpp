// Double-gamma decode and encode tables from a gamma pair.
//
// The decode curve of encoded value e (0..8160) is L(e) = e x 65280 / D(e) with
// D(e) = (((8160 - e) x (g0 - g255)) / 100 x (8160 - e)) / 8160 + (g255 x 8160) / 100,
// truncating divisions. It is evaluated in signed 64 bits, which equals the
// historical unsigned 32-bit form wherever that one does not wrap.
#include "halftone/colour/JFKDoubleGamma.h"

#include <cstdint>

namespace {

constexpr int64_t kE = kJFKDbgEncodedMax;

int64_t Divisor(int64_t e, int64_t g0, int64_t g255) {
  const int64_t r = kE - e;
  return (r * (g0 - g255) / 100 * r) / kE + g255 * kE / 100;
}

// L(e); the caller has checked that the divisor is positive.
int64_t Linear(int64_t e, int64_t g0, int64_t g255) {
  return e * int64_t{kJFKDbgLinearMax} / Divisor(e, g0, g255);
}

}  // namespace

bool JFKIsDblGammaPairValid(int32_t gamma0, int32_t gamma255) {
  for (int64_t e = 0; e <= kE; ++e) {
    if (Divisor(e, gamma0, gamma255) <= 0) return false;
  }
  for (int64_t v = 0; v < kJFKDbgDecSize; ++v) {
    if (Linear(v * 32, gamma0, gamma255) > kJFKDbgLinearMax) return false;
  }
  return true;
}

uint32_t JFKGetDbgDecTable(uint32_t* table, int32_t gamma0, int32_t gamma255) {
  if (table == nullptr || !JFKIsDblGammaPairValid(gamma0, gamma255)) return 1;
  for (int v = 0; v < kJFKDbgDecSize; ++v) {
    table[v] = static_cast<uint32_t>(Linear(int64_t{v} * 32, gamma0, gamma255));
  }
  return 0;
}

uint32_t JFKGetDbgEncTable(uint32_t* table, int32_t gamma0, int32_t gamma255) {
  if (table == nullptr || !JFKIsDblGammaPairValid(gamma0, gamma255)) return 1;
  // The largest linear value: full scale over the divisor at 8160.
  const int64_t cap = int64_t{532684800} / (int64_t{gamma255} * kE / 100);
  table[0] = 0;
  for (int64_t k = 1; k < 256; ++k) {
    const int64_t target = k * 256 < cap ? k * 256 : cap;
    int64_t e = table[k - 1];
    if (target > Linear(e, gamma0, gamma255)) {
      do {
        ++e;
        if (e > kE) return 1;
      } while (Linear(e, gamma0, gamma255) < target);
    }
    table[k] = static_cast<uint32_t>(e);
  }
  table[256] = table[255];
  return 0;
}
