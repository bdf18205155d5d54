// The demo host's page-image route: the job interface driven directly,
// with the print-mode word's page-image bit, since the host interface
// always takes the raster route.
#ifndef QZ_TOOLS_DEMO_PAGEIMAGEROUTE_H
#define QZ_TOOLS_DEMO_PAGEIMAGEROUTE_H

#include <cstdint>
#include <vector>

#include "HostIo.h"
#include "JobInterfaceJob.h"

namespace demo {

using Image = tools::RgbImage;

// The encoder choice the model file keys on (the job data's first ink-set
// byte): the names the command line takes, in choice order.
constexpr const char* kPageImageEncoders[] = {"jpeg12", "rhv2", "jpeg"};

using PageImageJobStatus = JobStatus;

// Prints one job, a page per image, on the model's A4 job (600 dpi RGB in
// and out) as PrintJob does. Images are cut to the print area.
PageImageJobStatus PrintPageImageJob(const char* resource, const std::vector<const Image*>& pages,
                                     uint8_t encoderChoice, LPSPOOLFUNC spool, void* context);

}  // namespace demo

#endif
