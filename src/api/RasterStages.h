// The optional stages of the raster pipeline: the offset stage (white rows
// on top, rows shifted right by a left offset) and the CD/DVD ring stage
// (each row masked to a disc with a hole, or to its outline).
#ifndef QZ_API_RASTERSTAGES_H
#define QZ_API_RASTERSTAGES_H

#include <cstdint>

#include "api/RasterPipeline.h"

// A new stage (its context is made by its init); null without memory.
RasterStage* MakeOffsetStage();
RasterStage* MakeCdDvdStage();

// Disc geometry at resolution d: outer radius R, hole radius r for a hole
// diameter in 0.1 mm, and the ring row width in pixels (at least 2R).
struct CdDvdGeometry {
    int32_t R;
    int32_t r;
    int32_t width;
};
CdDvdGeometry CdDvdGeometryAt(int32_t resolution, uint32_t holeTenths);

#endif
