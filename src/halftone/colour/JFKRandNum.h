// The engine instance's random state. The colour kernels take their per-band
// seed from it; the seed is a fixed function of the line-pair number, so the
// same page always converts to the same bytes.
#ifndef QZ_HALFTONE_JFKRANDNUM_H
#define QZ_HALFTONE_JFKRANDNUM_H

#include <cstdint>

struct JFKMemMgr;

// Four words overwritten by every JFKGetRandNum call; nothing carries over.
struct JFKRandNum {
  uint32_t w[4];
};

// New zeroed state from the memory manager, or null.
JFKRandNum* JFKCreateRandNum(JFKMemMgr* mem);
// 8101 for a null state, else the memory manager's free result.
uint32_t JFKDeleteRandNum(JFKRandNum* rand, JFKMemMgr* mem);
// The seed of n (the kernels pass the line number / 2); 0 for a null state.
uint32_t JFKGetRandNum(JFKRandNum* rand, uint32_t n);

#endif
