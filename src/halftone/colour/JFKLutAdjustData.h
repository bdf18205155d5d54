// Working record of one resource LUT while it is adjusted and rebuilt, and
// the tetrahedral split both steps share.
#ifndef QZ_HALFTONE_JFKLUTADJUSTDATA_H
#define QZ_HALFTONE_JFKLUTADJUSTDATA_H

#include <cstdint>

// A resource LUT (up to 32 grid positions) or its 16-bit gray axis (up to
// 64). Entries hold N bytes each, the last axis varying fastest.
struct JFKLutAdjustData {
  uint8_t* entries;
  int32_t gridNum;          // G
  int32_t gridPos[64];      // input value of each node, -1 beyond G
  int32_t inkNum;           // N
  int32_t dimension;        // 3 or 4 (1 for the gray axis)
  int32_t gamma;            // hundredths
  int32_t clearFlag;        // 1: the clear ink is 0 at the paper-white corner
  int32_t clearOrder;       // LUT colour order of ink code 10, -1 none
  int32_t axisScale;        // four-component axis scale in 1/1024 (1024 = none)
};

constexpr int32_t kJFKLutMaxGrid = 32;
constexpr int32_t kJFKGrayMaxGrid = 64;

// One tetrahedron of a cube cell: weights w0..w3 (summing to full) of the
// base vertex and of three further vertices, each given as a set of unit
// steps (bit 0 axis 0, bit 1 axis 1, bit 2 axis 2). Chosen by the order of
// the three fractions; equal fractions leave only w0 and w3.
struct JFKTetra {
  int32_t w[4];
  uint32_t steps[3];
};

constexpr JFKTetra JFKTetraSplit(int32_t fx, int32_t fy, int32_t fz, int32_t full) {
  constexpr uint32_t X = 1, Y = 2, Z = 4;
  if (fx >= fy && fy >= fz) return {{full - fx, fx - fy, fy - fz, fz}, {X, X | Y, X | Y | Z}};
  if (fx >= fz && fz > fy) return {{full - fx, fx - fz, fz - fy, fy}, {X, X | Z, X | Y | Z}};
  if (fz > fx && fx >= fy) return {{full - fz, fz - fx, fx - fy, fy}, {Z, X | Z, X | Y | Z}};
  if (fy > fx && fx >= fz) return {{full - fy, fy - fx, fx - fz, fz}, {Y, X | Y, X | Y | Z}};
  if (fy >= fz && fz > fx) return {{full - fy, fy - fz, fz - fx, fx}, {Y, Y | Z, X | Y | Z}};
  return {{full - fz, fz - fy, fy - fx, fx}, {Z, Y | Z, X | Y | Z}};
}

#endif
