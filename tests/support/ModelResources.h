// The demo model's resource file: the link tables of the print modes the
// demo selects, the halftone engine's resources and the pass engine's
// resource 256. The resource generator and the whole-job tests share it.
//
//   qztest::ResourceFileBuilder file;
//   qztest::AddModelResources(file, {});
//   file.WriteTo("model.rsc");
#ifndef QZ_TESTS_SUPPORT_MODELRESOURCES_H
#define QZ_TESTS_SUPPORT_MODELRESOURCES_H

#include <cstdint>

#include "support/EngineResources.h"
#include "support/ResourceFileBuilder.h"

namespace qztest {

struct ModelSpec {
    // Without it the job cannot start its pass engine.
    bool passResource = true;
    // LUT grid nodes that give ink 0 or 255 only: every input colour on a
    // node halftones to all dots off or all dots on.
    bool exactLut = false;
};

// Print-mode keys of the model: the medium as the host's media table gives
// it (media_type), the engine resources' halftone and print mode.
constexpr uint16_t kModelModeId = 0x25;
constexpr uint32_t kModelMedia = 3;

void AddModelResources(ResourceFileBuilder& file, const ModelSpec& spec);

}  // namespace qztest

#endif
