// Double-gamma tables: every LUT carries a decode table (8-bit ink value ->
// linear amount, 65280 = full scale) and an encode table (linear amount / 256
// -> ink value in 1/32 steps, 8160 = full scale; entry 256 repeats entry 255
// so that interpolation at the top stays inside). Colour kernels average and
// interpolate ink values in the linear domain through them.
#ifndef QZ_HALFTONE_JFKDOUBLEGAMMA_H
#define QZ_HALFTONE_JFKDOUBLEGAMMA_H

#include <cstdint>

constexpr int kJFKDbgDecSize = 256;
constexpr int kJFKDbgEncSize = 257;
constexpr uint32_t kJFKDbgLinearMax = 65280;  // 255 x 256
constexpr uint32_t kJFKDbgEncodedMax = 8160;  // 255 x 32

// Whether a gamma pair (hundredths, at 0 and at 255) makes sound tables: every
// divisor of the decode curve is positive and no decoded value exceeds 65280
// (the mean lookup relies on the second to stay inside the encode table).
bool JFKIsDblGammaPairValid(int32_t gamma0, int32_t gamma255);

// Decode table of 256 entries: 0, or 1 for a null table or a refused pair.
uint32_t JFKGetDbgDecTable(uint32_t* table, int32_t gamma0, int32_t gamma255);
// Encode table of 257 entries: 0, or 1 for a null table, a refused pair or a
// search that runs past 8160 (the table is then incomplete).
uint32_t JFKGetDbgEncTable(uint32_t* table, int32_t gamma0, int32_t gamma255);

// Ink value of a linear amount in 8.8 form through a 257-entry encode table,
// rounded from 1/32 steps. The entry index stops at 255, so any amount reads
// inside the table; amounts 0..65535 are unaffected by that bound.
inline uint32_t JFKEncodeDoubleGamma(const uint32_t* enc, uint32_t amount) {
  uint32_t i = amount >> 8;
  if (i > 255) i = 255;
  const uint32_t x = enc[i] + (((enc[i + 1] - enc[i]) * (amount & 255)) >> 8);
  return (x + 16) >> 5;
}

// Mean of ink values v[0] (decoded by dec[0]) and v[1] (decoded by dec[1]),
// taken in the linear domain and encoded again; 0xFFFFFFFF when a pointer or
// a table is null.
inline uint32_t JFKGetMeanInkValueDecodeEncode(const uint32_t* v, const uint32_t* const* dec,
                                               const uint32_t* enc) {
  if (v == nullptr || dec == nullptr || dec[0] == nullptr || dec[1] == nullptr || enc == nullptr) {
    return 0xFFFFFFFFu;
  }
  const uint32_t s = ((dec[1][v[1]] + dec[0][v[0]]) << 7) + 64;
  uint32_t i = s >> 16;
  if (i > 255) i = 255;
  const uint32_t f = (s >> 8) & 255;
  return (enc[i] + (((enc[i + 1] - enc[i]) * f) >> 8) + 16) >> 5;
}

#endif
