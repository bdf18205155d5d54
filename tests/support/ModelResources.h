// The demo model's resource file: the link tables of the print modes the
// demo selects, the halftone engine's resources and the pass engine's
// resource 256. The resource generator and the whole-job tests share it.
//
//   qztest::ResourceFileBuilder file;
//   qztest::AddModelResources(file, {});
//   file.WriteTo("model.rsc");
#ifndef QZ_TESTS_SUPPORT_MODELRESOURCES_H
#define QZ_TESTS_SUPPORT_MODELRESOURCES_H

#include <array>
#include <cstdint>
#include <string>

#include "support/EngineResources.h"
#include "support/ResourceFileBuilder.h"

namespace qztest {

struct ModelRecipe {
    // Without it the job cannot start its pass engine.
    bool passResource = true;
    // LUT grid nodes that give ink 0 or 255 only: every input colour on a
    // node halftones to all dots off or all dots on.
    bool exactLut = false;
};

// Print-mode keys of the model: the medium of the engine resources' print
// mode, and the mode ids of the two microweave modes: one pass (the host's
// HighSpeed=On), four passes with overlap masks and a footer (otherwise).
constexpr uint16_t kModelModeId = 0x25;
constexpr uint16_t kModelFourPassModeId = 0x26;
constexpr uint32_t kModelMedia = 3;
// Halftone types: threshold-matrix dither, hybrid error diffusion (the
// host's Mode=CAD) and its type with the other filter set (Mode=GIS).
constexpr uint16_t kHalftoneDither = 3;
constexpr uint16_t kHalftoneHybrid = 6;
constexpr uint16_t kHalftoneHybrid5 = 5;

// The model's eight inks (ink set 9) as the halftone engine writes them, in
// the LUT's order; the page and the pass engine carry them in this order.
constexpr uint8_t kModelInkSet = 9;
constexpr std::array<uint8_t, 8> kModelInks = {1, 4, 2, 5, 3, 0, 7, 11};
// The halftone engine's output order of the same inks (its dot counts come
// in this order).
constexpr std::array<uint8_t, 8> kModelOutputOrder = {1, 2, 3, 0, 4, 5, 7, 11};

// Whether ink `code` is full (255) at the exact LUT's grid node of `rgb`,
// whose channels are each 0 or 255; every other node gives the ink 0.
// White prints no ink; every ink has a pattern of nodes of its own.
bool ExactLutInks(uint8_t code, const uint8_t* rgb);

void AddModelResources(ResourceFileBuilder& file, const ModelRecipe& recipe);

// Writes the model's resource file under the test directory as `name` and
// returns its path.
std::string WriteModelResourceFile(const std::string& name, const ModelRecipe& model);

}  // namespace qztest

#endif
