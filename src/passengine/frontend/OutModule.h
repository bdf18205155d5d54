// The raster sink that the halftone band front end writes halftoned lines
// into: the pass engine's output module on the raster-command route, none on
// the other routes.
#ifndef QZ_PASSENGINE_OUTMODULE_H
#define QZ_PASSENGINE_OUTMODULE_H

#include <cstdint>

class COutModule {
public:
    COutModule() = default;
    virtual ~COutModule() = default;
    COutModule(const COutModule&) = delete;
    COutModule& operator=(const COutModule&) = delete;

    // count lines from page line first: one row pointer per line and colour,
    // width bytes each. 0 or a negative code.
    virtual int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) = 0;
    // count blank lines from page line first.
    virtual int EmptyRasterOut(uint32_t count, uint32_t first) = 0;
};

#endif
