// Colour adjustment of a resource LUT before it is rebuilt: brightness and
// contrast curves, per-channel strength, a gamma change relative to the LUT's
// own gamma, and saturation, applied on the LUT's own grid in the 8-bit ink
// domain. Once per intent class at job start.
#ifndef QZ_HALFTONE_JFKADJUSTCOLOR_H
#define QZ_HALFTONE_JFKADJUSTCOLOR_H

#include <cstdint>

struct JFKLutAdjustData;
struct JFKMemMgr;

// Words of the colour-adjustment block (the first seven of the option record).
enum JFKAdjustWord : int {
  kJFKAdjGamma = 0,       // target gamma in hundredths, -1 = keep the LUT's
  kJFKAdjBrightness = 1,  // -50..50
  kJFKAdjContrast = 2,
  kJFKAdjSaturation = 3,
  kJFKAdjStrength0 = 4,   // strengths of input channels 0, 1, 2
};
constexpr int kJFKAdjustWords = 7;

constexpr uint32_t kJFKErrAdjustRange = 9031;
constexpr uint32_t kJFKErrAdjustGamma = 9032;
constexpr uint32_t kJFKErrAdjustMono = 9033;

// round(5000 ln p) of the primes 2..509.
extern const int32_t LogTable[97];
// 5000 ln n as the sum of LogTable over the prime factors of n (1..511); 0
// for 1 and for n outside 1..511.
int32_t LogInteger(int32_t n);

// The curve steps, each over a 256-entry curve indexed by input value and
// clamped to 0..255 afterwards; the branches follow the index, not the value.
void AdjustBrightness(int32_t* t, int32_t b);
void AdjustContrast(int32_t* t, int32_t c);
// d(v) from the gamma change g0 -> g in the logarithm domain, plus strength
// s[i], added to curve i (three curves).
void AdjustStrengthAndGamma(int32_t* const curves[3], const int32_t s[3], int32_t g, int32_t g0);

// Adjusts a three-component LUT (and its gray axis when given) in place;
// a four-component LUT is left untouched. 0, or 1 with 9031 (words 1-6 out
// of -50..50), 9032 (gamma neither -1 nor 50..300), 9033 (saturation or
// strength on a mono LUT) recorded, or 1 without a code for a null argument
// or no memory.
uint32_t JFKAdjustColor(JFKLutAdjustData* lut, JFKLutAdjustData* gray, const int32_t* adjust,
                        int32_t mono, JFKMemMgr* mem);

#endif
