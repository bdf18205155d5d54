// Where the job object gets the objects of the engines and of the printer-
// language routes: one table of makers, wired to the built classes, with a
// hook that lets tests put recording fakes in their place. A maker for an
// engine that is not in the library yet throws that engine's binding code
// (-206 halftone, -401 pass engine), so a job needing it fails its set-up
// with that code.
#ifndef QZ_JOB_JOBMAKERS_H
#define QZ_JOB_JOBMAKERS_H

#include <cstdint>

#include "job_records.h"
#include "printmode/MediaOpt.h"
#include "printmode/PrtInfo.h"

class CJFKDLL;
class CIRACDLL;
class CMWOutput;
class CHalftone;
class CEncodeBuffer;
class CMWCmd;
class CTolvaSpooler;
class CZRAS3V1;
struct tagIRACINITSTRUCT;
struct tagHTINITSTRUCT;

// Printer-language routes, chosen by mw_type.
enum JobRoute : int {
    JOB_ROUTE_RASTER = 0,      // raster commands through the pass engine
    JOB_ROUTE_PAGE_IMAGE = 1,  // mw_type 0x800
    JOB_ROUTE_PAGE_LANG = 2,   // mw_type 0x4000 without 0x800
};

// Command sequencer classes.
enum MWCmdClass : int {
    MWCMD_ZRAS2,
    MWCMD_ZRAS2_1,
    MWCMD_ZRAS2_2,
    MWCMD_ZRAS3,
    MWCMD_ZRAS3_1,
    MWCMD_ZRPAGE,
};

// Encode buffers of the page-image route, by the print mode's encoder kind.
enum EncodeBufferKind : int {
    ENCODE_JPEG_PLUS = 0,  // 12-bit JPEG
    ENCODE_RHV2 = 1,
    ENCODE_JPEG = 2,       // 8-bit JPEG
};

// What every sequencer is built from; the page-image ones also take the
// templates and the encode buffer.
struct tagMWCMDARGS {
    const tagPRTSTRUCT3_12* prt;
    const tagPRTINFOSTRUCT* info;
    CTolvaSpooler* spooler;
    CMediaOpt* media;
    tagCUTCMD* cut;
    tagTRIMINFO* trim;
    tagJOBDATA_6* job;
    CZRAS3V1* templates;
    CEncodeBuffer* encoder;
};

struct tagJOBMAKERS {
    CJFKDLL* (*EngineBinder)(const char* path);
    CIRACDLL* (*PassEngineBinder)(const char* path);
    // The raster route's output module with its pass-engine wrapper.
    CMWOutput* (*OutputModule)(tagIRACINITSTRUCT* init);
    // The halftone page object: the page-image form (with rotation and
    // overprint count) or the raster form.
    CHalftone* (*PageObject)(tagHTINITSTRUCT* init, JobRoute route, uint32_t rotation,
                             uint32_t overprint);
    CEncodeBuffer* (*EncodeBuffer)(EncodeBufferKind kind, CTolvaSpooler* spooler,
                                   CZRAS3V1* templates, uint32_t height);
    CMWCmd* (*Sequencer)(MWCmdClass cls, const tagMWCMDARGS& args);
};

// The makers in force.
const tagJOBMAKERS& JobMakers();
// The library's own makers.
tagJOBMAKERS DefaultJobMakers();
// Test hook: installs makers and returns the previous table. Not for use
// while a job runs.
tagJOBMAKERS SetJobMakersForTest(const tagJOBMAKERS& makers);

#endif
