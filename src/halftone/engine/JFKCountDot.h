// The engine instance's dot counter: binarisation adds, per halftone colour,
// how many pixels received each output dot code 1..6; the page end reads
// the counts out and clears them.
#ifndef QZ_HALFTONE_JFKCOUNTDOT_H
#define QZ_HALFTONE_JFKCOUNTDOT_H

#include <cstdint>

struct JFKMemMgr;

constexpr uint32_t kJFKCountDotColors = 12;
constexpr uint32_t kJFKCountDotCodes = 6;

// Count c-1 of colour i holds the pixels of colour i given output code c.
struct JFKCountDot {
  uint64_t count[kJFKCountDotColors][kJFKCountDotCodes];
};

// New cleared counter from the memory manager, or null.
JFKCountDot* JFKCreateCountDot(JFKMemMgr* mem);
// 0 after clearing all 72 counts; 1 for null.
uint32_t JFKClearDotCounter(JFKCountDot* counter);
// Adds the six u32 counts to colour `color`'s u64 counts. 1 for a null
// argument or a colour above 11.
uint32_t JFKAddDotCounter(JFKCountDot* counter, const uint32_t* counts, uint32_t color);
// Copies colour `color`'s six counts. 1 for a null argument or a colour
// above 11.
uint32_t JFKGetDotCounter(const JFKCountDot* counter, uint64_t* out, uint32_t color);
// A count divided by 10^scale (scale 0..9), rounded half up, into out;
// false (out saturated at 0xFFFFFFFF) when the result does not fit 32 bits.
bool JFKScaleDotCount(uint64_t raw, int scale, unsigned int* out);

#endif
