/*
 * Fills the binder's table straight from the functions linked into the library, and fills the host
 * callback table that the engine copies into each instance. The three wrappers defined here give
 * the engine a buffer to write even when the caller passes none.
 */
#include "halftone/engine/JFKDLL.h"

#include "halftone/engine/JFKInstance.h"
#include "halftone/engine/JfkFn.h"

JFKBinding::Procs JFKBinding::Linked()
{
    // The braces fill Procs by position, so this order must match the member order of
    // JFKBinding::Procs exactly; the last slot is the library's LUT-sharing maker.
    return {A_QzhtJFK_GetDefaultValue, A_QzhtJFK_GetOutputColorOrderRough, A_QzhtJFK_CreateInstance,
            A_QzhtJFK_DeleteInstance,  A_QzhtJFK_SetBRSFunc,                A_QzhtJFK_StartPage,
            A_QzhtJFK_Halftone,        A_QzhtJFK_ConvertColor,              A_QzhtJFK_EndPage,
            A_QzhtJFK_GetOutputColorOrder, A_QzhtJFK_GetOutputBufferSize,   A_QzhtJFK_GetDotCount,
            A_QzhtJFK_GetSlut,         A_QzhtJFK_ResetSwitchingPos,         JFKCreateInstanceReadingLuts};
}

CJFKDLL::CJFKDLL(const char* path) : CDLLBinder(path)
{
    m_callback.pfCalloc = JfkFn_calloc;
    m_callback.pfFree = JfkFn_free;
    m_callback.pfGetResource = JfkFn_GetResource;
    m_callback.pfFreeResource = JfkFn_FreeResource;
    // Left null here; the wrappers that take a user context store it just before calling, so the
    // table holds the most recent caller's context.
    m_callback.pvUserContext = nullptr;
    m_callback.pfMemcpy = JfkFn_memcpy;
    m_callback.pfMemset = JfkFn_memset;
    m_callback.pfMemcmp = JfkFn_memcmp;
    m_callback.pfStrcpy = JfkFn_strcpy;
    m_callback.pfStrcmp = JfkFn_strcmp;
    m_callback.pfStrncmp = JfkFn_strncmp;
    m_callback.pfStrlen = JfkFn_strlen;
    m_callback.pfAtoi = JfkFn_atoi;
}

int32_t CJFKDLL::JFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes, void* userContext)
{
    m_callback.pvUserContext = userContext;
    // Twelve bytes, one per possible output colour, so the engine always has room for a full
    // order.
    signed char scratch[12] = {};
    return m_proc.GetOutputColorOrderRough(inkSetId, codes != nullptr ? codes : scratch, &m_callback);
}

int32_t CJFKDLL::JFK_GetOutputColorOrder(void* handle, signed char* codes)
{
    signed char scratch[12] = {};
    return m_proc.GetOutputColorOrder(handle, codes != nullptr ? codes : scratch);
}

uint32_t CJFKDLL::JFK_GetOutputBufferSize(void* handle, int* size)
{
    // The engine writes one size per halftone colour; only the first is handed back.
    int sizes[12] = {};
    const uint32_t rc = m_proc.GetOutputBufferSize(handle, sizes);
    if (rc == 0 && size != nullptr) *size = sizes[0];
    return rc;
}
