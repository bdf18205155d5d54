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
    // planes, bits, halftone type 3 (matrix dither), mode id.
    for (uint16_t id : {20500, 20520, 20540, 20560})
        lt.Table(id, {{11001, 0x40}, {11002, 1}, {11003, 2}, {11025, kModelModeId}, {11016, 1}, {11031, 4},
                      {11033, 3}});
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
    for (SmlColour& c : sml.colours) {
        c.weights10 = {100, 300, 700};
        c.rates.assign(3, std::vector<uint16_t>(256, 0));
        for (uint32_t t = 0; t < 256; ++t) c.rates[2][t] = static_cast<uint16_t>(t * 4080 / 255);
    }
    return sml;
}

// A LUT of two nodes per axis whose entries are 0 or 255 only: ink code 1
// follows red, 2 green, 3 blue (full where the channel is 0), and 0 is full
// at the black node alone.
LutResource ExactLut()
{
    LutResource lut = MinimalLut();
    ClutSpec c;
    c.grid = 2;
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) {
                const auto full = [](bool on) { return static_cast<uint8_t>(on ? 255 : 0); };
                c.entries.insert(c.entries.end(), {full(r == 0), full(g == 0), full(b == 0),
                                                   full(r == 0 && g == 0 && b == 0)});
            }
    lut.chunks[0] = Clut(c);
    return lut;
}

void AddEngineResources(ResourceFileBuilder& file, const ModelSpec& spec)
{
    EngineResourceSet engine = MinimalEngineResources(ResourceForm::kCompressed);
    engine.Add(0, ModelIndex().Bytes(), ResourceForm::kCompressed);
    engine.Add(2, ModelSml().Bytes(), ResourceForm::kCompressed);
    if (spec.exactLut) engine.Add(1, ExactLut(), ResourceForm::kCompressed);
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
    pass.changeFrom = {1, 2, 3, 0};
    pass.changeTo = {1, 2, 3, 0};
    PeUnit& unit = pass.units[0];
    unit.colors = 4;
    unit.dotBits = 2;  // the halftone engine writes 2-bit dots
    unit.colorCodes = {1, 2, 3, 0};
    unit.colorValues = {0, 0, 0, 0};
    // No halftone-mask switching along the page.
    unit.sources[0].brsCalcMethod = -1;
    file.Add(256, 4000, BuildPassEngineResource(pass, true));
}

}  // namespace

void AddModelResources(ResourceFileBuilder& file, const ModelSpec& spec)
{
    AddLinkTables(file);
    AddEngineResources(file, spec);
    if (spec.passResource) AddPassResource(file);
}

}  // namespace qztest
