// Queries of the job interface that only the host interface makes: they
// take a job interface handle and answer like its exported functions, but
// are not part of the exported job interface.
#ifndef QZ_JOB_JOBQUERIES_H
#define QZ_JOB_JOBQUERIES_H

#include <cstdint>

#include "job_records.h"

// The rasters of the job's page (the open one, else the last one ended)
// that no pass printed; 0 or -5 for a handle that is not a live job.
int GetUnprintedRasters(HTOLVA3 handle, uint32_t* count);

#endif
