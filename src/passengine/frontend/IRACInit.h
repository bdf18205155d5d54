// Init block of the pass engine's output module: filled by the job object
// when a job starts on the raster-command route, read by the output module
// and the pass-engine wrapper it builds.
#ifndef QZ_PASSENGINE_IRACINIT_H
#define QZ_PASSENGINE_IRACINIT_H

#include <cstdint>

#include "job_records.h"
#include "qzcg.h"

class CIRACDLL;
class CRscDLL;
class CTolvaBuffer;
class CMWCmd;

// The pass engine's send callback: the spooler is the context; nonzero = success.
using IRACSendFunc = int (*)(void* context, unsigned char* data, unsigned n, int flush);

// Page length the engine plans with for a banner (endless) job.
constexpr uint32_t kIracBannerPageLength = 21543311;

struct tagIRACINITSTRUCT {
    uint32_t ulLineWidth;        // print-area width, source pixels
    uint32_t ulPageLength;       // print-area height, source lines
    void* pSendContext;          // the spooler
    IRACSendFunc pfnSend;        // SLSpoolerSendDataIRAC
    CIRACDLL* pIRACDLL;
    CRscDLL* pRscDLL;            // receives a back pointer to the wrapper
    CTolvaBuffer* pTolvaBuffer;
    int8_t cOptionValue;         // second byte of the head-info pair, else 0
    const char* pszPixelShift;   // lpSBString with the pixel-shift switch, else null
    tagPOINT ptLayoutOffset;     // trim layout offset, else (0, 0)
    uint32_t ulT4;               // ex_option T4
    uint32_t ulBanner;           // ex_option BR: page length 21543311
    uint32_t ulFlagA;            // bin_ID 279 without QZ
    uint32_t ulFlagB;
    uint32_t ulOptionFlag;       // ex_option BS: engine option flag 0x1
    uint32_t ulModeId;           // packed mode id
    CMWCmd* pMWCmd;              // the job's sequencer (null at job start)
    void* pInkInfoTbl;           // lpInkInfo_Tbl
    uint32_t ulBitLength;        // bits per pixel of the geometry
    uint32_t ulPaperSourceSwitch;  // link value 10101: 1 = paper source 3
    uint32_t ulDirectEngine;     // link value 11039: 1 = the direct band engine
    const qzcgMissingNozzle* pMissingNozzles;  // the host's missing nozzles (checked), else null
    uint32_t ulMissingNozzleCount;
};

#endif
