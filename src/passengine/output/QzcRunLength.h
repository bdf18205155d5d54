// Internals of the raster command encoder shared by its run-length file and
// its command file.
#ifndef QZ_PASSENGINE_QZCRUNLENGTH_H
#define QZ_PASSENGINE_QZCRUNLENGTH_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "platform/SimdLevel.h"

// How the coder finds runs: the reference walks the row run by run; the
// fast path gives the same bytes and counts, but skips the stretches where
// no byte equals its successor with a vector scan, codes and counts rows at
// t = 1 from the change positions, 64 bytes at a time, and Minus rows at
// small t from the runs of t or more bytes alone. QZ_SIMD=scalar selects
// the reference.
enum class QzcPath { Reference, Fast };
QzcPath QzcSelectedPath();

// Bytes the encoder of the parameter's sign writes for the row (parameter
// non-zero: > 0 Plus, < 0 Minus).
uint64_t QzcRunLengthSize(const uint8_t* source, uint32_t length, int parameter,
                          uint64_t cap = UINT64_MAX, QzcPath path = QzcSelectedPath());
// With a cap the count stops once it passes the cap: the answer is then
// some value above the cap (a caller that only compares with a budget
// needs no more).

// The Plus (plus = true) or Minus encoder on the given path.
uint32_t QzcRunLengthEncode(bool plus, QzcPath path, const IRACS_ENGINE_CALLBACKS* callbacks,
                            const uint8_t* source, uint8_t* destination, uint32_t length, int parameter,
                            uint64_t limit, uint32_t* written);

// The byte-pair scans of the fast path (QzcRunLengthSse2.cpp). The first
// j in [from, to) with s[j] == s[j + 1], or `to` (reads s[from .. to]);
// and the mask whose bit k is set when s[k] != s[k + 1], k = 0 .. 63
// (reads s[0 .. 64]).
uint32_t QzcFirstEqualPairSse2(const uint8_t* s, uint32_t from, uint32_t to);
uint64_t QzcChangeMask64Sse2(const uint8_t* s);

// Where runs of t equal bytes start (2 <= t <= 16): bit k set when s[k] ==
// s[k + 1] == ... == s[k + t - 1], k = 0 .. 63 (reads s[0 .. 62 + t]). One
// form per instruction set (QzcRunLengthSse2.cpp, QzcRunLengthAvx2.cpp);
// QzcRunStarts gives the form for a level (the highest at or below it, the
// SSE2 one for scalar), and the coder uses that of Simd_Level().
using QzcRunStartsFn = uint64_t (*)(const uint8_t* s, uint32_t t);
QzcRunStartsFn QzcRunStarts(SimdLevel level);
uint64_t QzcRunStarts64Sse2(const uint8_t* s, uint32_t t);
uint64_t QzcRunStarts64Avx2(const uint8_t* s, uint32_t t);

// The coded form of `length` zero bytes: pairs 81 00 for every 128 bytes,
// then one run or one literal for the rest; equal to what the encoder
// writes for that row.
uint64_t QzcNullRowSize(uint64_t length, int parameter);
uint32_t QzcEncodeNullRow(const IRACS_ENGINE_CALLBACKS* callbacks, uint8_t* destination, uint32_t length,
                          int parameter, uint64_t limit, uint32_t* written);

#endif
