#include "support/ModelResources.h"

#include "support/EngineResourcesDither.h"
#include "support/LinkTableBuilder.h"
#include "support/PassEngineResourceBuilder.h"

namespace qztest {
namespace {

void AddLinkTables(ResourceFileBuilder& file)
{
    LinkTableBuilder lt;
    lt.Table(20050, {{10100, 1}, {10101, 1}});
    lt.Table(20000, {{10000, kModelMedia}, {10002, 5}});
    // Every format table (plain, composite black, monochrome photo, mono):
    // planes, bits, halftone type 3 (matrix dither), mode id, the ink set
    // and its eight planes.
    for (uint16_t id : {20500, 20520, 20540, 20560})
        lt.Table(id, {{11001, 0x40}, {11002, 1}, {11003, 2}, {11025, kModelModeId}, {11016, kModelInkSet},
                      {11031, kModelInks.size()}, {11033, 3}});
    // Colour type 7: the job widens host RGB rows to 4-byte RGBX pixels
    // before they reach the page object, so the engine steps 4 bytes a pixel.
    lt.Table(21000, {{12000, 7}, {12001, 2}, {12002, 3}, {12003, 4}});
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
    index.modes = {mode};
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
    ClutSpec c;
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

void AddEngineResources(ResourceFileBuilder& file, const ModelSpec& spec)
{
    EngineResourceSet engine = MinimalEngineResources(ResourceForm::kCompressed);
    engine.Add(0, ModelIndex().Bytes(), ResourceForm::kCompressed);
    engine.Add(1, ModelLut(spec.exactLut), ResourceForm::kCompressed);
    engine.Add(2, ModelSml().Bytes(), ResourceForm::kCompressed);
    for (uint32_t id = 0; id < 16; ++id)
        if (const Blob* bytes = engine.Stored(id)) file.Add(static_cast<uint16_t>(id + 100), 2000, *bytes);
}

void AddPassResource(ResourceFileBuilder& file)
{
    PeResource pass = SmallestPageReadyResource();
    pass.modes[0].id = kModelModeId;
    pass.units[0].id = kModelModeId;
    pass.commands[0].id = kModelModeId;
    pass.units[0].sources[0].modeRefs = {{kModelModeId, 0}};
    pass.units[0].sourceMask = 0x8;  // paper source 3: the print mode selects roll paper
    // The page's inks (the halftone engine's output codes) as engine colours.
    pass.changeFrom.assign(kModelInks.begin(), kModelInks.end());
    pass.changeTo = pass.changeFrom;
    PeUnit& unit = pass.units[0];
    unit.colors = static_cast<int16_t>(kModelInks.size());
    unit.dotBits = 2;  // the halftone engine writes 2-bit dots
    unit.colorCodes = pass.changeFrom;
    unit.colorValues.assign(kModelInks.size(), 0);
    // No halftone-mask switching along the page.
    unit.sources[0].brsCalcMethod = -1;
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

void AddModelResources(ResourceFileBuilder& file, const ModelSpec& spec)
{
    AddLinkTables(file);
    AddEngineResources(file, spec);
    if (spec.passResource) AddPassResource(file);
}

}  // namespace qztest
