// The LUT object the colour-conversion kernels read, one per intent class:
// a zero-filled block of 1,046 u32 words whose layout the kernels rely on
// (they read the pattern-dither upper values as words 1032 and 1034).
//
//   words 0-1        grid data: T^dimension entries of ceil(N/4) u32, packed in
//                    the order of JFKRearrangeLut; T = 64 (three components)
//                    or 32 (four)
//   words 2-257      pre-table: grid position of each input value in 1/256 steps
//   words 258-513    double-gamma decode table (256)
//   words 514-770    double-gamma encode table (257)
//   words 771-1027   source grid index: position of each input value on the
//                    resource LUT's grid in 1/128 steps (257)
//   words 1028-1029  adjusted resource LUT, entries padded to 4-byte multiples
//   words 1030-1031  gray-axis buffer, null without a 16-bit gray chunk
//   words 1032-1043  pattern-dither upper value per LUT colour order (0 = off)
//   words 1044-1045  additional-LUT copy, null without one
#ifndef QZ_HALFTONE_JFKCOLORCVTLUT_H
#define QZ_HALFTONE_JFKCOLORCVTLUT_H

#include <cstddef>
#include <cstdint>

// A host-supplied additional LUT: byte count and bytes (entries x LUT colours).
struct JFKAdditionalLut {
  int32_t size;
  uint8_t* data;
};

struct JFKColorCvtLut {
  uint32_t* grid;
  int32_t preTable[256];
  uint32_t decTable[256];
  uint32_t encTable[257];
  uint32_t srcGridIndex[257];
  uint8_t* adjustedLut;
  uint8_t* grayAxis;
  uint32_t patternDitherUpper[12];
  JFKAdditionalLut* additionalLut;
};

static_assert(sizeof(JFKColorCvtLut) == 1046 * 4, "the LUT object is 1,046 words");
static_assert(offsetof(JFKColorCvtLut, preTable) == 2 * 4);
static_assert(offsetof(JFKColorCvtLut, decTable) == 258 * 4);
static_assert(offsetof(JFKColorCvtLut, encTable) == 514 * 4);
static_assert(offsetof(JFKColorCvtLut, srcGridIndex) == 771 * 4);
static_assert(offsetof(JFKColorCvtLut, adjustedLut) == 1028 * 4);
static_assert(offsetof(JFKColorCvtLut, grayAxis) == 1030 * 4);
static_assert(offsetof(JFKColorCvtLut, patternDitherUpper) == 1032 * 4);
static_assert(offsetof(JFKColorCvtLut, additionalLut) == 1044 * 4);

#endif
