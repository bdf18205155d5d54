// The maskers' word phase on 16-byte SSE2 registers (present on every x86-64).
#include "passengine/output/PassMasks.h"

#include "passengine/output/PassMasksSimd.h"
#include "passengine/output/PassVectorLanes.h"

void PMM_MaskWordsSse2(const uint8_t* src, uint8_t* dst, int32_t words, const uint8_t* m1, int32_t words1, int32_t w1,
                       const uint8_t* m2, int32_t words2, int32_t w2) {
  MaskWordsWith<Sse2Lanes>(src, dst, words, m1, words1, w1, m2, words2, w2);
}
