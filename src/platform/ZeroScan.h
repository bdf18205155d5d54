// Zero scans for the pass engine's blank-run and trimming tests, run on every
// raster line. Both give exactly the result of a plain byte loop and never
// read outside the n bytes given.
#ifndef QZ_PLATFORM_ZEROSCAN_H
#define QZ_PLATFORM_ZEROSCAN_H

// Index of the first non-zero byte among the first n; n when all are zero
// (0 when n <= 0).
int QZF_memsearch(const void* p, int n);
// Number of zero bytes at the end of the first n; n when all are zero
// (0 when n <= 0).
int QZF_memrsearch(const void* p, int n);

#endif
