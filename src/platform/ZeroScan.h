// Zero scans for the pass engine's blank-run and trimming tests, run on every
// raster line. Both give exactly the result of a plain byte loop and never
// read outside the n bytes given.
#ifndef QZ_PLATFORM_ZEROSCAN_H
#define QZ_PLATFORM_ZEROSCAN_H

#include "platform/SimdLevel.h"

// Index of the first non-zero byte among the first n; n when all are zero
// (0 when n <= 0).
int QZF_memsearch(const void* p, int n);
// Number of zero bytes at the end of the first n; n when all are zero
// (0 when n <= 0).
int QZF_memrsearch(const void* p, int n);

// The scan pair behind the two functions for one instruction-set level (the
// highest path at or below it); QZF_memsearch and QZF_memrsearch use the pair
// of Simd_Level(). Tests hold the paths against each other.
struct ZeroScanPaths {
    int (*search)(const void* p, int n);
    int (*rsearch)(const void* p, int n);
};
ZeroScanPaths ZeroScan_Paths(SimdLevel level);

// The vector paths (ZeroScanSse2.cpp, ZeroScanAvx2.cpp).
int ZeroScan_SearchSse2(const void* p, int n);
int ZeroScan_RSearchSse2(const void* p, int n);
int ZeroScan_SearchAvx2(const void* p, int n);
int ZeroScan_RSearchAvx2(const void* p, int n);

#endif
