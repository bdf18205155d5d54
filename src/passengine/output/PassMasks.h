// Pass-overlap masks: the dispersion orders, threshold-matrix mask rows, the
// repeating pattern of the mask work with its per-sub-row shift, and the two
// maskers that AND raster bytes with one or two masks read cyclically.
#ifndef QZ_PASSENGINE_PASSMASKS_H
#define QZ_PASSENGINE_PASSMASKS_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/RscTables.h"
#include "platform/SimdLevel.h"

// The record the maskers read.
struct PMM_MASK_WORK {
  const uint8_t* mask1;
  const uint8_t* mask2;
  int32_t mask1Length;
  int32_t mask2Length;
  int16_t position1;  // reading positions; the maskers never move them
  int16_t position2;
  uint8_t kind;        // 1 when the repeating pattern is in use
  int16_t entries;     // entries of the pattern arrays
  uint32_t* pattern;             // one per sub-row
  uint32_t* patternComplement;
  uint16_t* invertedFirst;
};

constexpr uint32_t kPmmErrPattern = 34;
constexpr uint32_t kPmmErrPatternCount = 91;

// Dispersion orders: x <- (13 x + 7) mod 2^k from x = 2^k - 1. The 32-entry
// order keeps every value, the 63- and 31-entry orders only non-zero ones.
constexpr int kPmmOrder32 = 32;
constexpr int kPmmOrder63 = 63;
constexpr int kPmmOrder31 = 31;
// Fills `order` (room for `length` entries: 32, 63 or 31) and returns the
// count written.
int PMM_MakeDispersionOrder(uint8_t* order, int length);

// One mask row (and its complement) from a threshold matrix; returns the
// bytes written, 0 for a matrix of non-positive size.
int d_mask(uint16_t bits, int16_t rowPosition, uint16_t dots, uint16_t overlap, uint32_t threshold, int8_t matrixWidth,
           int8_t matrixHeight, int8_t rowStep, const uint8_t* matrix, uint8_t* mask, uint8_t* complement);

// Fixed-dispersion rows (64 bytes each) for rotation step 1 (63-entry order,
// kind 0x4) or 2 (31-entry order, kind 0x8): the row count is
// min(rowCount, order length x M / gcd(M, S mod M)) with M = 64 or 32 and S
// the order's sum (126 rows for step 1, 62 for step 2 at most).
uint32_t PMM_FixedDispersionRowCount(int step, uint32_t rowCount);
// Writes PMM_FixedDispersionRowCount rows: V(-1) = pattern, V(i) = V(i - 1)
// rotated right by order[i mod length] x step bits; chunk j of row r is
// V(r + 180 j), most significant byte first; the complement rows hold the
// NOTs. Returns the row count.
uint32_t PMM_MakeFixedDispersionRows(uint64_t pattern, int step, uint32_t rowCount, uint8_t* mask,
                                     uint8_t* complement);

// Gradation-dispersion rows for rotation step 1 (kind 0x1, 63-entry order)
// or 2 (kind 0x2, 31-entry order): one 64-byte row per (phase, row), stored
// at phase x rows + row. A row's pattern is pair `pairs[2n]` (high) and
// `pairs[2n + 1]` (low) with n = rowList[row], or without a list n = level - 1,
// level = min(first + (row + 1) x (last - first + 1) / rows, last); a pair
// number outside the table gives a zero pattern. Chunk k of a row is chunk
// k - 1 (the pattern for k = 0) rotated right by (order[i] + offset of the
// phase) x step mod 64 bits, i running on through the order within a phase.
struct PMM_GRADATION_SOURCE {
  const uint32_t* pairs;
  uint32_t pairCount;
  const uint16_t* rowList;  // null: level range
  uint16_t first;
  uint16_t last;
  const int16_t* phaseOffsets;
  uint32_t phaseCount;
};
void PMM_MakeGradationDispersionRows(const PMM_GRADATION_SOURCE* source, int step, uint32_t rows, uint8_t* mask,
                                     uint8_t* complement);

// Pattern-table rows: mask row r from the table's first half, complement row
// r from its second half, `rowBytes` table bytes per row, copied for 1-bit
// dots and widened through PMM_Expand_BitFlagTwice (high byte first) for
// 2-bit dots. 75 when the rows need more than half the table.
constexpr uint32_t kPmmErrPatternRows = 75;
uint32_t PMM_MakePatternTableRows(const uint8_t* table, uint32_t tableBytes, uint32_t rowBytes, uint32_t rows,
                                  uint16_t bits, uint8_t* mask, uint8_t* complement);

void PMM_Expand_BitFlagTwice(uint8_t v, uint8_t* high, uint8_t* low);

uint32_t PMM_Alloc_POLMaskWork(PMM_MASK_WORK* work, int16_t layerCount, const RSC_NOZZLE_GROUP* layers, int16_t entries,
                               const IRACS_ENGINE_CALLBACKS* callbacks);
void PMM_Free_POLMaskWork(PMM_MASK_WORK* work, const IRACS_ENGINE_CALLBACKS* callbacks);
void PMM_ShiftPOLMaskPattern(PMM_MASK_WORK* work, int16_t entries, uint32_t bits, int16_t q, int16_t r);

// The maskers: destination[i] = source[i] AND the masks read cyclically from
// their positions (source and destination the same or apart). The word
// phase, where both masks are read in whole words, runs on vector registers
// at the SSE2 and AVX2 levels (PassMasksSse2.cpp, PassMasksAvx2.cpp) and on
// plain words, the reference, at QZ_SIMD=scalar; every level gives the same
// bytes. PMM_MaskingAtLevel runs a given level (at most the processor's).
void PMM_Masking_RasterData_pol(const uint8_t* source, int32_t count, const PMM_MASK_WORK* work, uint8_t* destination);
void PMM_Masking_RasterData_polpol(const uint8_t* source, int32_t count, const PMM_MASK_WORK* work,
                                   uint8_t* destination);
void PMM_MaskingAtLevel(SimdLevel level, bool two, const uint8_t* source, int32_t count, const PMM_MASK_WORK* work,
                        uint8_t* destination);

// A word phase: `words` 4-byte words of src ANDed into dst with the words of
// m1 (and of m2 unless null) read from word w1 (w2) on, each mask wrapping at
// its length in words (w1 < words1, w2 < words2).
using PmmWordPhaseFn = void (*)(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1,
                                int32_t w1, const uint8_t* m2, int32_t words2, int32_t w2);
void PMM_MaskWordsSse2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                       const uint8_t* m2, int32_t words2, int32_t w2);
void PMM_MaskWordsAvx2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                       const uint8_t* m2, int32_t words2, int32_t w2);

uint32_t PMM_CountPOLMaskSetNum();

#endif
