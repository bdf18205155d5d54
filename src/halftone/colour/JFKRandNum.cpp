// Random state: the seed is mixed from n with fixed multipliers in unsigned
// 32-bit arithmetic, so it depends on n alone.
#include "halftone/colour/JFKRandNum.h"

#include <cstdint>

#include "halftone/engine/JFKMemMgr.h"

JFKRandNum* JFKCreateRandNum(JFKMemMgr* mem) {
  return static_cast<JFKRandNum*>(JFKAllocMem(mem, sizeof(JFKRandNum)));
}

uint32_t JFKDeleteRandNum(JFKRandNum* rand, JFKMemMgr* mem) {
  if (rand == nullptr) return 8101;
  return JFKFreeMem(mem, rand);
}

uint32_t JFKGetRandNum(JFKRandNum* rand, uint32_t n) {
  if (rand == nullptr) return 0;
  const uint32_t m = n + 1 + n / 3;
  const uint32_t w0 = m * 0xC02BB292u;
  const uint32_t w1 = m * 406269333u;
  const uint32_t w2 = (n + 1) * 977509087u;
  const uint32_t w3 = (((n / 3 + n / 9 + 1) * 0xD8417564u) | (w0 >> 31)) ^
                      ((m * 0x306E5B2Au) | (w2 >> 31));
  rand->w[0] = w0;
  rand->w[1] = w1;
  rand->w[2] = w2;
  rand->w[3] = w3;
  return w3;
}
