// The demo model's resource file: the link tables of the print modes the
// demo selects, the halftone engine's resources and the pass engine's
// resources 256 and 768. The resource generator and the whole-job tests share it.
//
//   qztest::ResourceFileBuilder file;
//   qztest::AddModelResources(file, {});
//   file.WriteTo("model.rsc");
#ifndef QZ_TESTS_SUPPORT_MODELRESOURCES_H
#define QZ_TESTS_SUPPORT_MODELRESOURCES_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ModelInks.h"
#include "support/EngineResources.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/EngineResourcesDither.h"
#include "support/ResourceFileBuilder.h"

namespace qztest {

struct ModelRecipe {
    // Without them (resources 256 and 768) the job cannot start its pass engine.
    bool passResource = true;
    // LUT grid nodes that give ink 0 or 255 only: every input colour on a
    // node halftones to all dots off or all dots on.
    bool exactLut = false;
    // The engine test kit's LUT instead of the model's separation: every
    // node, white paper included, gives every ink (for tests that need ink
    // where a print has none).
    bool inkOnWhite = false;
    // The dither matrix is a UBEC matrix (ModelUbecMatrix) instead of the
    // blue-noise one, read from x offsets only (ModelUbecOffsets).
    bool ubecDither = false;
    // Ink set 39: the same eight planes with the white ink (16) in place of
    // ink 11, in every table (ink set, LUT, SML, pass-engine codes, dot-count
    // records); ink 16 takes ink 11's exact nodes.
    bool whiteInk = false;
    // Ink set 27: eight planes of which the last is the coat ink (10) that
    // the four-input under-white forms clear on paper; the LUTs give it a
    // quarter amount at every node, paper included (the exact LUTs the full
    // amount), and the other seven planes,
    // codes 1, 8, 2, 14, 3, 0, 9, take the model's inks in their places.
    bool coatInk = false;
    // The engine's index holds a halftone print mode for every print
    // resolution and dot depth of the option list's media; false: only
    // plain paper's 600 x 600 two-bit modes (a file that lacks most media's
    // modes: such a medium's job starts, its first page fails).
    bool everyMedium = true;
};

// Print-mode keys of the model: the medium of the engine resources' print
// mode, and the mode ids of the microweave modes (kModelWeaves).
constexpr uint16_t kModelModeId = 0x25;
constexpr uint16_t kModelFourPassModeId = 0x26;
constexpr uint32_t kModelMedia = 3;
// Halftone types: threshold-matrix dither, hybrid error diffusion (the
// host's Mode=CAD) and its type with the other filter set (Mode=GIS).
constexpr uint16_t kHalftoneDither = 3;
constexpr uint16_t kHalftoneHybrid = 6;
constexpr uint16_t kHalftoneHybrid5 = 5;

// The model's inks and ink sets (ModelInks.h: the stream reader reads its
// streams by the same tables).
using jobstream::kModelInkSet;
using jobstream::kModelInks;
using jobstream::kModelOutputOrder;
using jobstream::kWhiteModelInkSet;
using jobstream::kWhiteInk;
using jobstream::kWhiteModelInks;
using jobstream::kWhiteModelOutputOrder;
using jobstream::kCoatModelInkSet;
using jobstream::kCoatInk;
using jobstream::kCoatModelInks;
using jobstream::kCoatModelOutputOrder;
using jobstream::ModelInkSet;
using jobstream::kModelInkSets;

// The ink set of a recipe's model, its inks and output order.
inline const ModelInkSet& ModelInkSetOf(const ModelRecipe& r)
{
    return kModelInkSets[r.whiteInk ? 1 : r.coatInk ? 2 : 0];
}
inline const std::array<uint8_t, 8>& ModelInks(const ModelRecipe& r) { return ModelInkSetOf(r).inks; }
inline const std::array<uint8_t, 8>& ModelOutputOrder(const ModelRecipe& r) { return ModelInkSetOf(r).order; }

// Whether ink `code` is full (255) at the exact LUT's grid node of `rgb`,
// whose channels are each 0 or 255; every other node gives the ink 0.
// White prints no ink; every ink has a pattern of nodes of its own; the
// white ink (16) has ink 11's.
bool ExactLutInks(uint8_t code, const uint8_t* rgb);

// The job data's first ink-set byte of a CMYK job (the job interface's
// `src_format` 4, or 132 with 16-bit samples): with it the model's links
// give colour type 4 (12000) and subType 1 (11014), whose index records
// name the four-input LUT of the same eight inks; any other byte (or no job
// data) gives colour type 7 and subType 0.
constexpr uint8_t kModelCmykInkSetByte = 4;

// Whether ink `code` is full (255) at the exact four-input LUT's grid node
// of `cmyk` (C, M, Y, K, each 0 or 255, 255 asking for that ink); every
// other node gives the ink 0. Paper prints no ink; every ink has a pattern
// of the sixteen nodes of its own; the white ink (16) has ink 11's.
bool ExactCmykLutInks(uint8_t code, const uint8_t* cmyk);

// The model's microweave modes and the host options that choose them: the
// medium (MediaType, all at 600 dpi in and out) picks the weave, and on
// plain paper HighSpeed=On the one-pass mode. Every mode prints each raster
// of the page with nozzles one raster apart, except the four-pass mode
// (two rasters). `compressed`: the mode sends run-length coded rows;
// `layered`: its nozzle lines carry two inks each (kModelLayeredPairs).
struct ModelWeave {
    const char* name;
    const char* mediaType;
    const char* highSpeed;
    uint16_t modeId;
    int pitch;
    bool compressed;
    bool layered = false;
};
inline constexpr std::array<ModelWeave, 6> kModelWeaves = {{
    {"one pass", "PP_CAD_Speed", "On", kModelModeId, 1, true},
    {"four passes with overlap masks and a footer", "PP_CAD_Speed", "Off", kModelFourPassModeId, 2, true},
    {"two passes with overlap masks and a split footer", "Coated_CAD_Speed", "Off", 0x27, 1, true},
    {"one pass with FTrans passes before the footer", "Recycled_CAD_Speed", "Off", 0x28, 1, true},
    {"one pass switching to the MWSW weave before the footer", "Economy_CAD_Speed", "Off", 0x29, 1, true},
    {"layered colours: two inks on each nozzle line", "LightCoated_CAD_Speed", "Off", 0x2A, 1, false, true},
}};
// The weaves of the media whose print mode writes one bit a dot (the
// option list's film and tracing media, and Economy_CAD_Max): the one-pass
// and the four-pass weave with one-bit units, picked by HighSpeed as on
// plain paper.
inline constexpr std::array<ModelWeave, 2> kModelOneBitWeaves = {{
    {"one pass, one bit a dot", "Tracing_Std_Quality", "On", 0x2B, 1, true},
    {"four passes, one bit a dot", "Tracing_Std_Quality", "Off", 0x2C, 2, true},
}};

// How the model prints a MediaType choice of the option list: its print
// resolution and dot depth (the option's media row) and the weave its
// print mode runs on with the given HighSpeed choice ("On" or another).
// Every choice has one: the engine's index holds a halftone print mode for
// every resolution and depth the media rows give, and the mode-id table a
// weave for every medium. `direct`: the direct band engine prints it (its
// rasters come in bands, the weave's queries aside). `gray`: a black-only
// job (Color=Black), which the layered weave's media print on the one- or
// four-pass weave. False for a keyword the list does not offer.
struct ModelMedium {
    const char* mediaType;
    int srcResX, srcResY, prtResX, prtResY, bits;
    const ModelWeave* weave;
    bool direct;
};
bool ModelMediumOf(const char* mediaType, const char* highSpeed, ModelMedium* out, bool gray = false);

// The layered-colour mode's nozzle lines (ModelInks.h).
using jobstream::kModelLayeredPairs;
using jobstream::kModelLayerShift;
// The raster-stream layers of a mode (RasterGeometry::layers): the layered
// mode's (ModelLayeredRows), none for the others.
std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> ModelRowLayers(const ModelWeave& weave);
// The UBEC matrix of the ubecDither recipe: 16 x 16 in 4 x 2 blocks; element
// e of block b has threshold (32 e + (7 b mod 32)) x 4080 / 256 (rising
// within the block, every rank once) and order (3 e + b) mod 8. A dot prints
// where the tone's rate is above the threshold, and full tone is 4080, so
// the highest threshold (4064) lies below it: full tone prints every dot.
UbecMatrix ModelUbecMatrix();
// Its offsets: dither order k reads the matrix from x = 4 k mod 16, y = 0.
DitherOffset ModelUbecOffsets();

// The host's MediaType whose print mode prints through the direct band
// engine (link value 11039 = 1): 600 dpi in and out and 2 bits like
// PP_CAD_Speed, in bands of kModelBandLines lines, without microweave. Its
// page queries come from the microweave mode the high-speed flag picks, as
// on plain paper.
inline constexpr const char* kModelDirectMediaType = "HeavyCoated_CAD_Speed";
constexpr uint32_t kModelBandLines = 32;
// Resource 768 of the model: the band height, the one-pass mode's RLE
// parameter, the recipe's inks printed under their own codes.
StmResource ModelDirectResource(const ModelRecipe& recipe = {});

// The halftone engine's resources and resources 256 and 768 are stored as a
// printer model ships them (the halftone and pass-engine ones in compressed
// containers); `compressed` false stores those plain (what a fuzzer mutates
// field by field).
void AddModelResources(ResourceFileBuilder& file, const ModelRecipe& recipe, bool compressed = true);

// The pass engine's resource 256 of the model: a unit and a command section
// per weave (its mode id, paper source 3), with the recipe's inks.
PeResource ModelPassResource(const ModelRecipe& recipe = {});

// Writes the model's resource file under the test directory as `name` and
// returns its path.
std::string WriteModelResourceFile(const std::string& name, const ModelRecipe& model);

}  // namespace qztest

#endif
