/*
 * Holds one process-wide callback atomically and forwards export calls to it, returning 0 when
 * none is set.
 */
#include "printmode/DebugExport.h"

#include <atomic>

namespace {
std::atomic<LPCHECKFUNC> lpdebugfunc{nullptr};
}

QZ_EXPORT void _DEBUG_SET_FUNCTION(LPCHECKFUNC callback)
{
    lpdebugfunc.store(callback);
}

QZ_EXPORT int _DEBUG_EXPORT(int id, int size, void* data)
{
    LPCHECKFUNC fn = lpdebugfunc.load();
    return fn ? fn(id, size, data) : 0;
}
