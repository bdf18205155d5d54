#include "support/ModelResources.h"

#include <algorithm>
#include <vector>

#include "support/EngineResourcesDither.h"
#include "support/LinkTableBuilder.h"
#include "support/PageImageModel.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/TempDir.h"

namespace qztest {
namespace {

// Multi-key tables the chains point at.
constexpr uint16_t kModeBySpeed = 40001;
constexpr uint16_t kHalftoneByMode = 40002;
// Key ids of the job: the high-speed flag, the colour correction.
constexpr uint16_t kKeyHighSpeed = 9;
constexpr uint16_t kKeyColourCorrection = 1001;
constexpr uint16_t kColourCorrectionCad = 14;  // what the host's Mode=CAD gives
constexpr uint16_t kColourCorrectionGis = 90;  // Mode=GIS

void AddLinkTables(ResourceFileBuilder& file)
{
    LinkTableBuilder lt;
    lt.Table(20050, {{10100, 1}, {10101, 1}});
    lt.Table(20000, {{10000, kModelMedia}, {10002, 5}});
    // Every format table (plain, composite black, monochrome photo, mono):
    // planes, bits, the feature word's first byte (bit 3: dot counting and
    // the job's "JX" commands), halftone type 3 (matrix dither), the ink set
    // and its eight planes, and the mode id by the high-speed flag.
    for (uint16_t id : {20500, 20520, 20540, 20560})
        lt.Chain(id, {{11001, 0x40}, {11002, 1}, {11003, 2}, {11006, 0x08}, {11016, kModelInkSet},
                      {11031, static_cast<uint16_t>(kModelInks.size())}, {11033, kHalftoneDither},
                      MultiRef(kModeBySpeed)});
    lt.MultiKey(kModeBySpeed, {kKeyHighSpeed}, {11025}, {{1, kModelModeId}, {kAny, kModelFourPassModeId}});
    // Colour type 7: the job widens host RGB rows to 4-byte RGBX pixels
    // before they reach the page object, so the engine steps 4 bytes a pixel.
    // Then the dot counts the job reports: one record per plane (the page's
    // ink order), each naming the 1-based place of its ink in the engine's
    // output order, at scale 1.
    std::vector<LinkPair> remote = {{12000, 7}, {12001, 2}, {12002, 3}, {12003, 4},
                                    {12800, static_cast<uint16_t>(kModelInks.size())}};
    for (size_t p = 0; p < kModelInks.size(); ++p) {
        const auto at = std::find(kModelOutputOrder.begin(), kModelOutputOrder.end(), kModelInks[p]);
        remote.push_back({static_cast<uint16_t>(12801 + p), static_cast<uint16_t>(at - kModelOutputOrder.begin() + 1)});
    }
    remote.push_back({12850, 1});
    lt.Table(21000, remote);
    // The job-end "JX" command carries the dot counts (item 0x21).
    lt.Table(28000, {{28011, 1}});
    // Per page, by the host's colour correction: CAD prints with hybrid
    // error diffusion (type 6), GIS with its other filter set (type 5),
    // everything else with the matrix; the correction itself becomes 0 (the
    // index's only document type, PHOTO).
    lt.Chain(29500, {MultiRef(kHalftoneByMode)});
    lt.MultiKey(kHalftoneByMode, {kKeyColourCorrection}, {30000, 30001},
                {{kColourCorrectionCad, 0, kHalftoneHybrid},
                 {kColourCorrectionGis, 0, kHalftoneHybrid5},
                 {kAny, 0, kHalftoneDither}});
    AddPageImageTables(lt);
    lt.AddTo(file);
}

IndexText ModelIndex()
{
    IndexText index;
    IndexMode mode = DefaultIndexMode();
    mode["H-RES"] = "600";
    mode["V-RES"] = "600";
    mode["OUT_BIT"] = "2";
    mode["media"] = "PAPER3";
    mode["DocType"] = "PHOTO";
    index.modes.clear();
    for (const char* halftone : {"DITHER", "HED5", "HED6"}) {
        mode["Halftone"] = halftone;
        index.modes.push_back(mode);
    }
    index.media = {"PAPER0 PAPER1 PAPER2 PAPER3"};
    return index;
}

// Two-bit output: three dot sizes per ink. Only the large dot is used,
// its rate rising linearly to full scale, so tone 0 prints no dot and tone
// 255 every dot.
SmlResource ModelSml()
{
    SmlResource sml = MinimalSml();
    sml.colours.resize(kModelInks.size(), sml.colours[0]);
    for (size_t i = 0; i < kModelInks.size(); ++i) {
        SmlColour& c = sml.colours[i];
        c.inkCode = kModelInks[i];
        c.weights10 = {100, 300, 700};
        c.rates.assign(3, std::vector<uint16_t>(256, 0));
        for (uint32_t t = 0; t < 256; ++t) c.rates[2][t] = static_cast<uint16_t>(t * 4080 / 255);
    }
    return sml;
}

// The LUT of the eight inks: 17 nodes per axis with the kit's entries, or
// with `exact` two nodes per axis whose entries are 0 or 255 only.
LutResource ModelLut(bool exact)
{
    LutResource lut = MinimalLut();
    ClutRecipe c;
    c.unitSize = static_cast<uint8_t>(kModelInks.size());
    c.inkCodes.assign(kModelInks.begin(), kModelInks.end());
    c.grid = exact ? 2 : 17;
    if (exact)
        for (uint8_t r : {0, 255})
            for (uint8_t g : {0, 255})
                for (uint8_t b : {0, 255}) {
                    const uint8_t rgb[3] = {r, g, b};
                    for (uint8_t code : kModelInks) c.entries.push_back(ExactLutInks(code, rgb) ? 255 : 0);
                }
    lut.chunks[0] = Clut(c);
    return lut;
}

void AddEngineResources(ResourceFileBuilder& file, const ModelRecipe& recipe)
{
    EngineResourceSet engine = MinimalEngineResources(ResourceForm::kCompressed);
    engine.Add(0, ModelIndex().Bytes(), ResourceForm::kCompressed);
    engine.Add(1, ModelLut(recipe.exactLut), ResourceForm::kCompressed);
    engine.Add(2, ModelSml().Bytes(), ResourceForm::kCompressed);
    for (uint32_t id = 0; id < 16; ++id)
        if (const Blob* bytes = engine.Stored(id)) file.Add(static_cast<uint16_t>(id + 100), 2000, *bytes);
}

// The print head: one line of 90 nozzles for every ink (twice an odd
// number, so that half the head is an odd feed, which interleaves two
// rasters apart).
constexpr uint16_t kNozzles = 90;

// One microweave mode with the unit and command section of its id.
struct ModelMode {
    uint32_t id;
    uint16_t pitch;
    int16_t topOffset;
    std::vector<PeLayer> layers;
};

// One pass per raster: the head feeds its own height.
ModelMode OnePassMode()
{
    return {kModelModeId, 1, 0, {WeaveLayer(1, 0, 0, {kNozzles}, {{0, kNozzles}}, {0}, {1})}};
}

// Four passes over every raster: nozzles two rasters apart (two passes
// interleave) and a feed of half the head, so that each raster lies under
// the upper half of one pass and the lower half of a later one, which share
// its dots through the overlap mask (nozzle group 0). The head starts its
// own height above the page, so the first rasters get both their passes.
// At the page end the footer passes feed one raster at a time and take
// over the nozzles of the dummy layer, which continues the weave's upper
// halves: the rasters the last regular passes left half printed (the lower
// overlap layer then gives them the mask's other side) and those below.
// The footer record comes before the lower overlap layer, which adjusts
// the nozzles the footer has set.
ModelMode FourPassMode()
{
    constexpr uint16_t half = kNozzles / 2;
    return {kModelFourPassModeId,
            2,
            2 * kNozzles,
            {WeaveLayer(1, 0, -4 * kNozzles, {half}, {{0, kNozzles}}, {0}, {1}),
             WeaveLayer(3, 0, -4 * kNozzles, {half}, {{0, half}}, {0}, {1}, {0}),
             WeaveLayer(2, -4 * kNozzles + half, 0, {1}, {{0, kNozzles}}, {0}, {1}),
             WeaveLayer(4, 0, -4 * kNozzles, {half}, {{half, kNozzles}}, {0}, {1}, {0}),
             WeaveLayer(5, 0, 0, {half}, {{0, half}}, {0}, {1})}};
}

// The overlap mask: nozzle group 0 of the pattern-table kind, whose rows
// the engine widens to 2-bit dots (a mask bit covers both bits of a dot, so
// a dot goes whole to one pass or the other): 16 rows of 4 bytes, the
// complement half the NOT of the mask half.
void AddOverlapMask(PeResource& pass, PeUnit& unit)
{
    PeNozzleGroup g;
    g.flags = 0x200;
    g.p200b = 4;
    g.p40b = 1;
    unit.groups = {g};
    unit.unitArray = {0};
    pass.tableFlags |= 0x200;
    PeResource::Pattern p;
    p.planes = 1;
    p.n = 128;
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(~p.bytes[static_cast<size_t>(i)]));
    pass.patterns = {p};
}

void AddPassResource(ResourceFileBuilder& file)
{
    PeResource pass = SmallestPageReadyResource();
    pass.headNozzles = {kNozzles};
    // The page's inks (the halftone engine's output codes) as engine colours.
    pass.changeFrom.assign(kModelInks.begin(), kModelInks.end());
    pass.changeTo = pass.changeFrom;
    const PeUnit unitTemplate = pass.units[0];
    const PeCommand commandTemplate = pass.commands[0];
    pass.units.clear();
    pass.commands.clear();
    pass.modes.clear();
    for (const ModelMode& m : {OnePassMode(), FourPassMode()}) {
        PeUnit unit = unitTemplate;
        unit.id = m.id;
        unit.sources[0].modeRefs = {{m.id, 0}};
        unit.sourceMask = 0x8;  // paper source 3: the print mode selects roll paper
        unit.colors = static_cast<int16_t>(kModelInks.size());
        unit.dotBits = 2;  // the halftone engine writes 2-bit dots
        unit.colorCodes = pass.changeFrom;
        unit.colorValues.assign(kModelInks.size(), 0);
        // No halftone-mask switching along the page.
        unit.sources[0].brsCalcMethod = -1;
        PeMode mode;
        mode.id = m.id;
        mode.pitch = m.pitch;
        mode.topOffset = m.topOffset;
        mode.layers = m.layers;
        mode.normal = {m.layers[0].feeds, {0}, {0}, {0}};
        if (m.layers.size() > 1) AddOverlapMask(pass, unit);
        PeCommand command = commandTemplate;
        command.id = m.id;
        pass.units.push_back(unit);
        pass.commands.push_back(command);
        pass.modes.push_back(mode);
    }
    file.Add(256, 4000, BuildPassEngineResource(pass, true));
}

}  // namespace

bool ExactLutInks(uint8_t code, const uint8_t* rgb)
{
    const bool r = rgb[0] == 0, g = rgb[1] == 0, b = rgb[2] == 0;  // the channel asks for its ink
    switch (code) {
    case 1: return r;
    case 4: return r && !g;
    case 2: return g;
    case 5: return g && !b;
    case 3: return b;
    case 0: return r && g && b;
    case 7: return r && g;
    case 11: return b && !r;
    default: return false;
    }
}

void AddModelResources(ResourceFileBuilder& file, const ModelRecipe& recipe)
{
    AddLinkTables(file);
    AddEngineResources(file, recipe);
    if (recipe.passResource) AddPassResource(file);
}

std::string WriteModelResourceFile(const std::string& name, const ModelRecipe& model)
{
    ResourceFileBuilder file;
    AddModelResources(file, model);
    const std::string path = TempPath(name);
    file.WriteTo(path);
    return path;
}

}  // namespace qztest
