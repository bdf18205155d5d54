/*
 * Supplies the factory functions that build the engine binders, the output module, the page
 * object, the encode buffer and the command sequencer. A process-wide table starts as the default
 * set of these functions, and JobMakers hands out a reference to it. SetJobMakersForTest swaps in
 * another set and returns the previous one so it can be restored. Every maker returns a newly
 * allocated object.
 */
#include "job/JobMakers.h"

#include "command/EncodeBuffer.h"
#include "command/EncodeRhv2Buffer.h"
#include "command/MWCmd_ZRAS2.h"
#include "command/MWCmd_ZRAS3.h"
#include "command/MWCmd_ZRPAGE.h"
#include "halftone/band/IntentX.h"
#include "halftone/band/IntentXZRAS3.h"
#include "halftone/engine/JFKDLL.h"
#include <memory>

#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/IRACEngine.h"
#include "passengine/frontend/MWOutput.h"

namespace {

CJFKDLL* MakeEngineBinder(const char* path)
{
    return new CJFKDLL(path);
}

CIRACDLL* MakePassEngineBinder(const char* path)
{
    return new CIRACDLL(path);
}

// The output module owns the wrapper; a wrapper that cannot be built throws
// through unchanged.
CMWOutput* MakeOutputModule(tagIRACINITSTRUCT* init)
{
    // The unique_ptr frees the wrapper if building the output module throws; release follows only
    // once the module exists.
    std::unique_ptr<CIRAC> irac(new CIRACEngine(init));
    CMWOutput* out = new CMWOutput(irac.get());
    irac.release();
    return out;
}

// The page object of the route: the page-image form with its rotation and
// overprint count, or the raster form.
CHalftone* MakePageObject(tagHTINITSTRUCT* init, JobRoute route, uint32_t rotation, uint32_t overprint)
{
    // Any route other than page-image gets the raster form. overprint is narrowed to unsigned
    // short, so only its low 16 bits reach the page object.
    if (route == JOB_ROUTE_PAGE_IMAGE)
        return new CIntentX_ZRAS3(init, static_cast<int>(rotation), static_cast<unsigned short>(overprint));
    return new CIntentX(init);
}

CEncodeBuffer* MakeEncodeBuffer(EncodeBufferKind kind, CTolvaSpooler* spooler, CZRAS3V1* templates,
                                uint32_t height)
{
    switch (kind) {
    case ENCODE_RHV2:
        return new CEncodeRhv2Buffer(spooler, templates, height);
    case ENCODE_JPEG:
        return new CEncodeJpegBuffer(spooler, templates, height);
    // Every kind other than RHV2 and JPEG, including unknown values, gets the JPEG-plus buffer.
    default:
        return new CEncodeJpegPlusBuffer(spooler, templates, height);
    }
}

CMWCmd* MakeSequencer(MWCmdClass cls, const tagMWCMDARGS& a)
{
    switch (cls) {
    case MWCMD_ZRAS2:
        return new CMWCmd_ZRAS2(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job);
    case MWCMD_ZRAS2_1:
        return new CMWCmd_ZRAS2_1(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job);
    case MWCMD_ZRAS2_2:
        return new CMWCmd_ZRAS2_2(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job);
    // Only the ZRAS3 classes also receive the templates and the encoder.
    case MWCMD_ZRAS3:
        return new CMWCmd_ZRAS3(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job, a.templates,
                                a.encoder);
    case MWCMD_ZRAS3_1:
        return new CMWCmd_ZRAS3_1(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job, a.templates,
                                  a.encoder);
    case MWCMD_ZRPAGE:
        return new CMWCmd_ZRPAGE(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job);
    }
    // A class outside the switch throws a C string, not a std::exception.
    throw "Illegal Parameter Exception";
}

// Filled during static initialization from the defaults.
tagJOBMAKERS g_makers = DefaultJobMakers();

}  // namespace

tagJOBMAKERS DefaultJobMakers()
{
    return {&MakeEngineBinder, &MakePassEngineBinder, &MakeOutputModule, &MakePageObject,
            &MakeEncodeBuffer, &MakeSequencer};
}

const tagJOBMAKERS& JobMakers()
{
    // The reference stays valid and sees later swaps.
    return g_makers;
}

tagJOBMAKERS SetJobMakersForTest(const tagJOBMAKERS& makers)
{
    // Returned so a test can put the previous set back.
    tagJOBMAKERS old = g_makers;
    g_makers = makers;
    return old;
}
