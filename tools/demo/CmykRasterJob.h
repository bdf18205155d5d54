// The demo host's CMYK job: CMYK rows on the raster route through the job
// interface (`src_format` 4, or 132 for 16-bit samples), with the job data
// byte by which the model gives the job colour type 4 and the four-input
// LUT.
#ifndef QZ_TOOLS_DEMO_CMYKRASTERJOB_H
#define QZ_TOOLS_DEMO_CMYKRASTERJOB_H

#include <cstdint>
#include <vector>

#include "JobInterfaceJob.h"
#include "PageImageRoute.h"

namespace demo {

// The model's job data byte of a CMYK job.
constexpr uint8_t kCmykInkSetByte = 4;

// A CMYK page: C, M, Y, K a pixel, each one byte, or with `deep` a 16-bit
// sample in host byte order.
struct CmykImage {
    int width = 0, height = 0;
    bool deep = false;
    std::vector<uint8_t> bytes;
    uint32_t RowBytes() const { return static_cast<uint32_t>(width) * (deep ? 8 : 4); }
};

// An RGB image as CMYK: k = min(255 - r, 255 - g, 255 - b), the other
// three 255 - their channel less k; 16-bit samples are v x 257.
CmykImage CmykFromRgb(const Image& rgb, bool deep);

// How a CMYK job prints: the one-pass mode (high speed) or the four-pass
// one, matrix dither or hybrid error diffusion (the colour correction of
// Mode=CAD), at a source resolution (printed at 600 x 600).
struct CmykJob {
    bool highSpeed = true;
    bool hybrid = false;
    int32_t srcResX = 600, srcResY = 600;
};

// Prints one job, a page per image (all of one sample depth), as PrintJob
// does.
JobStatus PrintCmykRasterJob(const char* resource, const std::vector<const CmykImage*>& pages, const CmykJob& job,
                             LPSPOOLFUNC spool, void* context);

}  // namespace demo

#endif
