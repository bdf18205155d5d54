// The job interface's optional debug-export callback: a process-wide hook
// (id, size, data) that job objects use to hand out internal records and
// decisions. Nothing is exported while no callback is set.
#ifndef QZ_PRINTMODE_DEBUGEXPORT_H
#define QZ_PRINTMODE_DEBUGEXPORT_H

#include "job_interface.h"

#endif
