// The real halftone engine behind a binder for the band path: the kit's
// minimal resources with diffusion modes (halftone types 5 and 6) of
// PHOTO at 360 x 360 and 360 x 720, written as the job's resource file and
// loaded for the object's life. With 8 inks the LUT and the SML table carry
// ink set 9's codes 1, 4, 2, 5, 3, 0, 7, 11; with 4 ink set 1's, the kit's own
// 1, 2, 3, 0. Three dot sizes: 2-bit output.
#ifndef QZ_TESTS_SUPPORT_DIFFUSIONENGINE_H
#define QZ_TESTS_SUPPORT_DIFFUSIONENGINE_H

#include <cstdint>
#include <memory>

#include "halftone/engine/JFKDLL.h"
#include "support/BandRig.h"

namespace qztest {

class DiffusionEngine {
public:
    explicit DiffusionEngine(int inks = 4);
    ~DiffusionEngine();
    DiffusionEngine(const DiffusionEngine&) = delete;
    DiffusionEngine& operator=(const DiffusionEngine&) = delete;
    // The binder, or null when the resource file could not be loaded.
    CJFKDLL* Dll() const { return m_loaded ? m_dll.get() : nullptr; }
    // Band-rig parameters for the inks: `width` pixels, halftone `type`, no
    // colour correction, no sequencer.
    BandParams Params(uint32_t width, uint32_t type) const;
    // Puts the binder and the ink set (the printer-format word) into the
    // rig's page-init block.
    void Bind(BandRig& rig) const;

private:
    bool m_loaded = false;
    int m_inks;
    uint32_t m_inkSet = 1;
    std::unique_ptr<CJFKDLL> m_dll;
};

}  // namespace qztest

#endif
