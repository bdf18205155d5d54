// The zero scans on 16-byte SSE2 registers (present on every x86-64).
#include "platform/ZeroScan.h"

#if defined(__x86_64__)
#include "platform/ZeroScanSimd.h"

int ZeroScan_SearchSse2(const void* p, int n) { return SearchWith<VectorLanes<Sse2Lanes>>(p, n); }
int ZeroScan_RSearchSse2(const void* p, int n) { return RSearchWith<VectorLanes<Sse2Lanes>>(p, n); }

#endif
