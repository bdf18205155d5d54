#include "passengine/IRACDLL.h"

#include "passengine/IracEntry.h"
#include "passengine/ResourceContainer.h"

IRACBinding::Procs IRACBinding::Linked()
{
    // The value query and setting entries come with the band engine's value
    // handlers; until then the binder answers them as unrecognised.
    return {IRAC_StartJob, IRAC_EndJob,   IRAC_StartPage, IRAC_EndPage,
            IRAC_DrawData, IRAC_AbortJob, nullptr,        nullptr,
            IRAC_DecompressResource, IRAC_GetResourceDataSize};
}
