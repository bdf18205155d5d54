// The demo host's jobs through the job interface driven directly, for what
// the host interface does not take: the page-image route (the print-mode
// word's page-image bit) and CMYK rows (the host interface carries gray or
// RGB only). Public headers only; the demo links it with the shared
// library, the whole-job tests with the static one.
#ifndef QZ_TOOLS_DEMO_JOBINTERFACEJOB_H
#define QZ_TOOLS_DEMO_JOBINTERFACEJOB_H

#include <cstdint>
#include <vector>

#include "job_records.h"

namespace demo {

// The first status other than 0 of each job call (0 when it always
// succeeded or never ran).
struct JobStatus {
    int initJob = 0, initPage = 0, bandOut = 0, terminatePage = 0, destroyJob = 0;
    bool Ok() const { return !initJob && !initPage && !bandOut && !terminatePage && !destroyJob; }
};

// Rows handed over per BandOut call.
constexpr int kJobBandRows = 16;

// One page's rows as the job interface takes them: `rowBytes` apart, in
// the job's source format.
struct JobPage {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0;
    uint32_t rowBytes = 0;
};

// What the demo's jobs choose; the rest is the job the host interface
// makes of the model's medium (MediaType=PP_CAD_Speed, PageSize=A4_ASF),
// its sizes taken to the source resolution.
struct JobRecipe {
    uint32_t srcFormat = SRC_FORMAT_RGB;
    uint32_t mwType = MW_TYPE_P3;
    int32_t srcResX = 600, srcResY = 600;
    // The job data's first ink-set byte, which the model keys on.
    uint8_t inkSetByte = 0;
    uint32_t colorCorrection = 0;
};

// Prints one job, a page per entry: InitJob, per page InitPage, BandOut per
// band of rows and TerminatePageEx (a page whose band failed ends as an
// aborted page), DestroyJob. Pages are cut to the print area.
JobStatus PrintJob(const char* resource, const JobRecipe& recipe, const std::vector<JobPage>& pages,
                   LPSPOOLFUNC spool, void* context);

// Prints each failed call with its status to stderr, after `who`; true
// when every call succeeded.
bool ReportJobStatus(const JobStatus& status, const char* who);

}  // namespace demo

#endif
