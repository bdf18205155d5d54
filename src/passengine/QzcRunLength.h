// Internals of the raster command encoder shared by its run-length file and
// its command file.
#ifndef QZ_PASSENGINE_QZCRUNLENGTH_H
#define QZ_PASSENGINE_QZCRUNLENGTH_H

#include <cstdint>

#include "passengine/IracTypes.h"

// Bytes the encoder of the parameter's sign writes for the row (parameter
// non-zero: > 0 Plus, < 0 Minus).
uint64_t QzcRunLengthSize(const uint8_t* source, uint32_t length, int parameter,
                          uint64_t cap = UINT64_MAX);
// With a cap the count stops once it passes the cap: the answer is then
// some value above the cap (a caller that only compares with a budget
// needs no more).

// The coded form of `length` zero bytes: pairs 81 00 for every 128 bytes,
// then one run or one literal for the rest; equal to what the encoder
// writes for that row.
uint64_t QzcNullRowSize(uint64_t length, int parameter);
uint32_t QzcEncodeNullRow(const IRACS_ENGINE_CALLBACKS* callbacks, uint8_t* destination, uint32_t length,
                          int parameter, uint64_t limit, uint32_t* written);

#endif
