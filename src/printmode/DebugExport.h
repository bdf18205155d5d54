// The job interface's optional debug-export callback: a process-wide hook
// (id, size, data) that job objects use to hand out internal records and
// decisions. Nothing is exported while no callback is set.
#ifndef QZ_PRINTMODE_DEBUGEXPORT_H
#define QZ_PRINTMODE_DEBUGEXPORT_H

#include "job_records.h"

// Stores the callback (null removes it).
void _DEBUG_SET_FUNCTION(LPCHECKFUNC callback);
// 0 when no callback is stored, else the callback's result for (id, size, data).
int _DEBUG_EXPORT(int id, int size, void* data);

#endif
