// The demo host's page-image route: the job interface driven directly,
// with the print-mode word's page-image bit, since the host interface
// always takes the raster route. Public headers only; the demo links it
// with the shared library, the whole-job tests with the static one.
#ifndef QZ_TOOLS_DEMO_PAGEIMAGEROUTE_H
#define QZ_TOOLS_DEMO_PAGEIMAGEROUTE_H

#include <cstdint>
#include <vector>

#include "job_records.h"

namespace demo {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows packed
};

// The encoder choice the model file keys on (the job data's first ink-set
// byte): the names the command line takes, in choice order.
constexpr const char* kPageImageEncoders[] = {"jpeg12", "rhv2", "jpeg"};

// The first status other than 0 of each job call (0 when it always
// succeeded or never ran).
struct PageImageJobStatus {
    int initJob = 0, initPage = 0, bandOut = 0, terminatePage = 0, destroyJob = 0;
    bool Ok() const { return !initJob && !initPage && !bandOut && !terminatePage && !destroyJob; }
};

// Rows handed over per BandOut call.
constexpr int kPageImageBandRows = 16;

// Prints one job, a page per image, on the model's A4 job (600 dpi RGB in
// and out): InitJob, per page InitPage, BandOut per
// band of rows and TerminatePageEx (a page whose band failed ends as an
// aborted page), DestroyJob. Images are cut to the print area.
PageImageJobStatus PrintPageImageJob(const char* resource, const std::vector<const Image*>& pages,
                                     uint8_t encoderChoice, LPSPOOLFUNC spool, void* context);

}  // namespace demo

#endif
