#include "job/JobMakers.h"

#include "command/MWCmd_ZRAS2.h"
#include "halftone/JFKDLL.h"
#include "passengine/IRACDLL.h"

namespace {

// The halftone engine is not in the library yet: its binder cannot bind.
CJFKDLL* MakeEngineBinder(const char*)
{
    throw JFKBinding::kBindError;
}

// Nor is the pass engine.
CIRACDLL* MakePassEngineBinder(const char*)
{
    throw IRACBinding::kBindError;
}

CMWOutput* MakeOutputModule(tagIRACINITSTRUCT*)
{
    throw IRACBinding::kBindError;
}

CHalftone* MakePageObject(tagHTINITSTRUCT*, JobRoute, uint32_t, uint32_t)
{
    throw JFKBinding::kBindError;
}

CEncodeBuffer* MakeEncodeBuffer(EncodeBufferKind, CTolvaSpooler*, CZRAS3V1*, uint32_t)
{
    throw "Illegal Parameter Exception";
}

void DeleteEncodeBuffer(CEncodeBuffer* buffer)
{
    // No encode buffer is made by the default maker.
    (void)buffer;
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
    default:
        // The page-image and page-language sequencers are not in the library yet.
        throw "Illegal Parameter Exception";
    }
}

tagJOBMAKERS g_makers = DefaultJobMakers();

}  // namespace

tagJOBMAKERS DefaultJobMakers()
{
    return {&MakeEngineBinder, &MakePassEngineBinder, &MakeOutputModule, &MakePageObject,
            &MakeEncodeBuffer, &DeleteEncodeBuffer, &MakeSequencer};
}

const tagJOBMAKERS& JobMakers()
{
    return g_makers;
}

tagJOBMAKERS SetJobMakersForTest(const tagJOBMAKERS& makers)
{
    tagJOBMAKERS old = g_makers;
    g_makers = makers;
    return old;
}
