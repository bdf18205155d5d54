/*
 * Supplies the binder's ten engine entries from the functions linked into this library.
 */
#include "passengine/frontend/IRACDLL.h"

#include "passengine/output/Icm.h"
#include "passengine/frontend/IracEntry.h"
#include "passengine/resources/ResourceContainer.h"

IRACBinding::Procs IRACBinding::Linked()
{
    // The order must follow the fields of Procs exactly.
    return {IRAC_StartJob, IRAC_EndJob,   IRAC_StartPage, IRAC_EndPage,
            IRAC_DrawData, IRAC_AbortJob, IRAC_GetValue,  IRAC_SetValue,
            IRAC_DecompressResource, IRAC_GetResourceDataSize};
}
