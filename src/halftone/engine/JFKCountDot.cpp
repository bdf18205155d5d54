/*
 * Create, clear, add and get all work on one zero-started 12-by-6 array of 64-bit totals. Add and
 * get each touch only one colour's row of six, and refuse a colour past the last row before
 * touching memory. The scaling helper stands apart: it turns one total into a rounded 32-bit value
 * for callers that take unsigned int.
 */
#include "halftone/engine/JFKCountDot.h"

#include <cstring>

#include "halftone/engine/JFKMemMgr.h"

JFKCountDot* JFKCreateCountDot(JFKMemMgr* mem) {
  // The memory manager hands out zeroed blocks: the counter starts cleared.
  return static_cast<JFKCountDot*>(JFKAllocMem(mem, sizeof(JFKCountDot)));
}

uint32_t JFKClearDotCounter(JFKCountDot* counter) {
  if (counter == nullptr) return 1;
  // Clears every colour row at once, so a page's totals never carry into the next.
  std::memset(counter->count, 0, sizeof(counter->count));
  return 0;
}

uint32_t JFKAddDotCounter(JFKCountDot* counter, const uint32_t* counts, uint32_t color) {
  if (counter == nullptr || counts == nullptr || color >= kJFKCountDotColors) return 1;
  // Each call adds 32-bit batches into 64-bit totals, so a long job's sums have room beyond any
  // single batch.
  for (uint32_t c = 0; c < kJFKCountDotCodes; ++c) counter->count[color][c] += counts[c];
  return 0;
}

uint32_t JFKGetDotCounter(const JFKCountDot* counter, uint64_t* out, uint32_t color) {
  if (counter == nullptr || out == nullptr || color >= kJFKCountDotColors) return 1;
  for (uint32_t c = 0; c < kJFKCountDotCodes; ++c) out[c] = counter->count[color][c];
  return 0;
}

// Example: raw 1234567 at scale 3 gives divisor 1000, quotient 1234 and remainder 567; 2*567 =
// 1134 >= 1000, so 1235 is stored. Scale 0 leaves divisor 1, so the value passes through
// unchanged.
bool JFKScaleDotCount(uint64_t raw, int scale, unsigned int* out) {
  uint64_t divisor = 1;
  for (int i = 0; i < scale; ++i) divisor *= 10;
  // Rounded half up without forming raw + divisor / 2, which could wrap.
  const uint64_t q = raw / divisor + (2 * (raw % divisor) >= divisor ? 1 : 0);
  *out = q > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<unsigned int>(q);
  // The returned flag, not out, tells a caller whether saturation happened.
  return q <= 0xFFFFFFFF;
}
