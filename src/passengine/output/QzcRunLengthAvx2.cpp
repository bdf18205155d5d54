// The run-start scan of the run-length coder on 32-byte AVX2 registers.
#include "passengine/output/QzcRunLength.h"

#include "passengine/output/PassVectorLanes.h"
#include "passengine/output/QzcRunLengthSimd.h"

uint64_t QzcRunStarts64Avx2(const uint8_t* s, uint32_t t) { return RunStarts64With<Avx2Lanes>(s, t); }
