// Output module of the raster-command route: owns the pass-engine wrapper
// and passes the band front end's lines to it.
#ifndef QZ_PASSENGINE_MWOUTPUT_H
#define QZ_PASSENGINE_MWOUTPUT_H

#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/OutModule.h"

class CMWOutput : public COutModule {
public:
    // Takes ownership of irac (deleting it ends the engine job).
    explicit CMWOutput(CIRAC* irac) : m_pIRAC(irac) {}
    ~CMWOutput() override { delete m_pIRAC; }

    int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) override
    {
        return m_pIRAC->RasterOut(count, first, rows, width);
    }
    // The engine fills gaps between rasters itself.
    int EmptyRasterOut(uint32_t, uint32_t) override { return 0; }

    CIRAC* GetIRAC() const { return m_pIRAC; }

private:
    CIRAC* m_pIRAC;
};

#endif
