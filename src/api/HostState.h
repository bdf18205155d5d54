// Process-wide state of the host interface: the state block that
// qzcgInitialize creates and qzcgRelease frees, and the host's callbacks.
// One job runs at a time per process; nothing here is guarded.
#ifndef QZ_API_HOSTSTATE_H
#define QZ_API_HOSTSTATE_H

#include <cstdint>

#include "api/PageInfo.h"
#include "job_records.h"
#include "qzcg.h"

constexpr int kJobNameSize = 32;

// The state block: allocated through the host's allocation callback and
// zeroed, so it holds plain data only.
struct tagQZCGINFO {
    char* lpszResourceFile;         // host allocation, owned
    char szJobName[kJobNameSize];   // at most 31 characters, zero-terminated
    HTOLVA3 hTolva;                 // job handle
    PRTSTRUCT3 prtStruct;           // version 9
    HTSTRUCT3 htStruct;             // version 3
    uint32_t pageInfo[PAGE_INFO_WORDS];
    tagBANDBMP bandBmp;             // two-row band buffer
    tagRECT clipRect;
    tagRECT bandRect;               // bottom: rows received on the page
    int32_t rowLimit;               // rows of the current page
    void* lpPipeline;               // raster pipeline
    void* lpRasterContext;          // its raster context
    uint32_t unprintedRasters;      // of the page ended last (qzcgGetUnprintedRasters)
};

extern tagQZCGINFO* lp_info;

// Host callbacks of slots 1-3 of the callback block.
extern qzcgAllocFunc qzsMemAlloc;
extern qzcgFreeFunc qzsMemFree;
extern qzcgLocalTimeFunc qzsGetLocalTime;
// The print stream of the running job.
extern qzcgPrintStreamFunc qzsPrintStream;
// The allocation pair behind qzcg_malloc and qzcg_free.
extern qzcgAllocFunc memAlloc;
extern qzcgFreeFunc memFree;

// The time for printer commands in the GetLocalTime layout {year, month,
// day of week, day, hour, minute, second, 0}: from the host's clock callback
// when a host has installed one, else from the local clock (the job
// interface can be driven without the host interface). The host's record has
// no day of week; it reads as 0.
void GetHostLocalTime(uint16_t out[8]);

#endif
