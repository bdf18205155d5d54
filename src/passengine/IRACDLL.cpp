/*
 * Supplies the pass engine's binding table from the IRAC entry points linked into the library, in
 * Procs member order.
 */
#include "passengine/IRACDLL.h"

#include "passengine/Icm.h"
#include "passengine/IracEntry.h"
#include "passengine/ResourceContainer.h"

IRACBinding::Procs IRACBinding::Linked()
{
    return {IRAC_StartJob, IRAC_EndJob,   IRAC_StartPage, IRAC_EndPage,
            IRAC_DrawData, IRAC_AbortJob, IRAC_GetValue,  IRAC_SetValue,
            IRAC_DecompressResource, IRAC_GetResourceDataSize};
}
