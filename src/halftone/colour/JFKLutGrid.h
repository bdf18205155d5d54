// LUT geometry: the fixed node positions of the rebuilt grids, the pre-table
// that maps an 8-bit input value to its grid position, the source-grid index
// of a resource LUT, and the packed byte order of a grid entry.
#ifndef QZ_HALFTONE_JFKLUTGRID_H
#define QZ_HALFTONE_JFKLUTGRID_H

#include <cstdint>

// Node input values of the rebuilt grids (first 0, last 255, increasing).
extern const int32_t Rebuild3DGridPos32[32];
extern const int32_t Rebuild3DGridPos64[64];
extern const int32_t Rebuild4DGridPos32[32];

// Copies the node values of (grid count, dimension): (32 or 64, 3), (32, 4),
// or (256, 1) for the identity 0..255. 0, or 1 for any other pair or null.
uint32_t JFKGetRebuildGridPos(int32_t* out, int32_t gridNum, int32_t dimension);

// Grid position of every input value 0..255 in 1/256 node steps, for n
// increasing node values from 0 to 255: out[v] = 256 i where node i is v,
// else 256 i - floor(256 (g[i] - v) / (g[i] - g[i-1])) with i the first node
// above v.
void CalcPreTable(int32_t* out, const int32_t* gridPos, int32_t n);
// CalcPreTable of the rebuilt grid (grid count, dimension) of
// JFKGetRebuildGridPos, dimension 1 excluded: 0, or 1 for another pair.
uint32_t JFKGetPreTable(int32_t* out, int32_t gridNum, int32_t dimension);

// Position of every input value 0..255 on a resource grid in 1/128 node
// steps (257 entries; entry 256 is left as it is). Grid positions must start
// at 0, end at 255 and not decrease; intervals of zero width are stepped
// over. 0, or 1 for a null pointer or a grid that breaks those rules.
uint32_t JFKGetSrcLutGridPosIndex(uint32_t* idx, const int32_t* gridPos, int32_t gridNum);

// u32 words of one packed grid entry of n inks.
constexpr int32_t JFKGetLutUnitSizeU32(int32_t n) { return (n + 3) / 4; }

// Packed position of ink i: the bytes of each word hold inks 0, 2, 1, 3 from
// the lowest byte up.
constexpr int32_t JFKSortIndexLutResToRebuildLut(int32_t i) {
  constexpr int32_t kOrder[4] = {0, 2, 1, 3};
  return (i & ~3) + kOrder[i & 3];
}

// Packs n ink values (each 0..255) into ceil(n/4) words: value k shifted
// left by 0, 16, 8, 24 for k mod 4 = 0..3 into word k / 4. Returns the word
// count; n < 1 writes nothing and returns 0.
inline int32_t JFKRearrangeLut(uint32_t* dst, const uint32_t* src, int32_t n) {
  if (n < 1) return 0;
  const int32_t words = JFKGetLutUnitSizeU32(n);
  for (int32_t w = 0; w < words; ++w) dst[w] = 0;
  constexpr uint32_t kShift[4] = {0, 16, 8, 24};
  for (int32_t k = 0; k < n; ++k) dst[k >> 2] |= src[k] << kShift[k & 3];
  return words;
}

#endif
