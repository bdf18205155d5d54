#include "support/ModelResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/OptionTables.h"
#include "support/BlueNoise.h"
#include "support/EngineResourcesDither.h"
#include "support/LinkTableBuilder.h"
#include "support/PageImageModel.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/TempDir.h"

namespace qztest {
namespace {

// Multi-key tables the chains point at.
constexpr uint16_t kModeByMedium = 40001;
constexpr uint16_t kHalftoneByMode = 40002;
constexpr uint16_t kDotPlanesByFormat = 40003;
constexpr uint16_t kEngineByMedium = 40004;
// Key ids of the job: the medium (the host's MediaType / 10), the
// high-speed flag, the colour correction.
constexpr uint16_t kKeyMedium = 1;
constexpr uint16_t kKeyHighSpeed = 9;
constexpr uint16_t kKeyColourCorrection = 1001;
constexpr uint16_t kKeyBits = 6;  // the medium's dot depth (bit_p_color)
constexpr uint16_t kKeyFormatClass = 0;  // 0 for the mono format
constexpr uint16_t kKeyInkSetByte1 = 15;  // the job data's first ink-set byte
constexpr uint16_t kColourTypeByInkSet = 40005;
constexpr uint16_t kSubTypeByInkSet = 40006;
// The index records and LUT resource of the four-input LUT (subType 1).
constexpr uint16_t kCmykSubType = 1;
constexpr uint32_t kCmykLutId = 5;
// The SML of the one-bit print modes (one dot size per ink).
constexpr uint32_t kOneDotSmlId = 6;
// The dither matrix of the hybrid error diffusion's print modes.
constexpr uint32_t kHybridMatrixId = 7;
constexpr uint16_t kColourCorrectionCad = 14;  // what the host's Mode=CAD gives
constexpr uint16_t kColourCorrectionGis = 90;  // Mode=GIS

// The host's MediaType value of a choice, -1 for a keyword the list does
// not offer.
int32_t MediaValue(const char* mediaType)
{
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i)
        if (std::strcmp(ww_MediaTypeChoices[i].keyword, mediaType) == 0) return ww_MediaTypeChoices[i].value;
    return -1;
}

// The medium key (link key 1) the host's MediaType choice gives.
int32_t MediaKey(const char* mediaType)
{
    const int32_t value = MediaValue(mediaType);
    return value < 0 ? -1 : value / 10;
}

// The option list's media row of a MediaType value (resolutions, mw_type
// bits, dot depth).
const int32_t* MediaRow(int32_t value)
{
    return resource_select_from(&ww_ResourceParameterTable, value);
}

// The rows of the mode-id table (link 11025) by the medium, the high-speed
// flag, the dot depth and the format class (kAny: any): the one-bit media
// on the one-bit weaves first (a medium of a weave below may have a one-bit
// quality too), then each weave's medium (the layered weave only for colour
// jobs, class 1: its nozzle lines carry ink pairs, which a black-only job's
// one plane does not fill), then every other medium on the one-pass mode
// with the high-speed flag and on the four-pass mode without.
struct ModeRow {
    uint16_t medium, highSpeed, bits, formatClass;
    const ModelWeave* weave;
};
std::vector<ModeRow> ModeRows()
{
    std::vector<ModeRow> rows = {{kAny, 1, 1, kAny, &kModelOneBitWeaves[0]},
                                 {kAny, kAny, 1, kAny, &kModelOneBitWeaves[1]}};
    for (const ModelWeave& w : kModelWeaves)
        rows.push_back({static_cast<uint16_t>(MediaKey(w.mediaType)),
                        static_cast<uint16_t>(std::string(w.highSpeed) == "On" ? 1 : kAny), kAny,
                        static_cast<uint16_t>(w.layered ? 1 : kAny), &w});
    rows.push_back({kAny, 1, kAny, kAny, &kModelWeaves[0]});
    rows.push_back({kAny, kAny, kAny, kAny, &kModelWeaves[1]});
    return rows;
}

// The print resolutions and dot depths of the option list's media rows,
// each once, in the list's order (plain paper's 600 x 600 at two bits
// first): the engine's index has a print mode for each.
struct PrintResolution {
    int h, v, bits;
    bool operator==(const PrintResolution&) const = default;
};
std::vector<PrintResolution> MediaResolutions()
{
    std::vector<PrintResolution> out;
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i)
        if (const int32_t* row = MediaRow(ww_MediaTypeChoices[i].value)) {
            const PrintResolution r{row[RP_PRT_RES_X], row[RP_PRT_RES_Y], row[RP_BIT_P_COLOR]};
            if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        }
    return out;
}

void AddLinkTables(ResourceFileBuilder& file, const ModelRecipe& recipe)
{
    const std::array<uint8_t, 8>& inks = ModelInks(recipe);
    const std::array<uint8_t, 8>& order = ModelOutputOrder(recipe);
    const uint16_t inkSet = ModelInkSetOf(recipe).id;
    LinkTableBuilder lt;
    lt.Table(20050, {{10100, 1}, {10101, 1}});
    lt.Table(20000, {{10000, kModelMedia}, {10002, 5}});
    // Every format table (plain, composite black, monochrome photo, mono):
    // planes, bits, the feature word's first byte (bit 3: dot counting and
    // the job's "JX" commands), halftone type 3 (matrix dither), the ink set
    // and its eight planes (the mono format of a gray job, Color=Black: one
    // plane, black), the mode id by the medium and the high-speed flag, and
    // for one medium the direct band engine (11039 = 1).
    for (uint16_t id : {20500, 20520, 20540, 20560}) {
        const uint16_t planes = id == 20520 ? 1 : static_cast<uint16_t>(inks.size());
        lt.Chain(id, {{11001, 0x40}, {11002, 1}, {11003, 2}, {11006, 0x08}, {11016, inkSet}, {11031, planes},
                      {11033, kHalftoneDither}, MultiRef(kModeByMedium), MultiRef(kEngineByMedium),
                      MultiRef(kSubTypeByInkSet)});
    }
    // A CMYK job (job data byte kModelCmykInkSetByte) finds the index
    // records of the four-input LUT; every other job subType 0.
    lt.MultiKey(kSubTypeByInkSet, {kKeyInkSetByte1}, {11014}, {{kModelCmykInkSetByte, kCmykSubType}, {kAny, 0}});
    lt.MultiKey(kEngineByMedium, {kKeyMedium}, {11039}, {{static_cast<uint16_t>(MediaKey(kModelDirectMediaType)), 1}});
    std::vector<std::vector<uint16_t>> modes;
    for (const ModeRow& r : ModeRows()) modes.push_back({r.medium, r.highSpeed, r.bits, r.formatClass, r.weave->modeId});
    lt.MultiKey(kModeByMedium, {kKeyMedium, kKeyHighSpeed, kKeyBits, kKeyFormatClass}, {11025}, modes);
    // Colour type 7: the job widens host RGB rows to 4-byte RGBX pixels
    // before they reach the page object, so the engine steps 4 bytes a pixel.
    // Then the dot counts the job reports, by the format class (0 mono): one
    // record per plane (the page's ink order), each naming the 1-based place
    // of its ink in the engine's output order, at scale 1; a gray job's one
    // plane is the engine's one output colour.
    std::vector<uint16_t> planeKeys = {12800}, colourPlanes = {kAny, static_cast<uint16_t>(inks.size())},
                          monoPlanes = {0, 1, 1};
    for (size_t p = 0; p < inks.size(); ++p) {
        const auto at = std::find(order.begin(), order.end(), inks[p]);
        planeKeys.push_back(static_cast<uint16_t>(12801 + p));
        colourPlanes.push_back(static_cast<uint16_t>(at - order.begin() + 1));
        if (p > 0) monoPlanes.push_back(0);
    }
    // A CMYK job's rows are 4-channel pixels (colour type 4) as they come.
    lt.Chain(21000, {MultiRef(kColourTypeByInkSet), {12001, 2}, {12002, 3}, {12003, 4}, MultiRef(kDotPlanesByFormat),
                     {12850, 1}});
    lt.MultiKey(kColourTypeByInkSet, {kKeyInkSetByte1}, {12000}, {{kModelCmykInkSetByte, 4}, {kAny, 7}});
    lt.MultiKey(kDotPlanesByFormat, {kKeyFormatClass}, planeKeys, {monoPlanes, colourPlanes});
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

IndexText ModelIndex(const ModelRecipe& recipe)
{
    IndexText index;
    IndexMode mode = DefaultIndexMode();
    mode["H-RES"] = "600";
    mode["V-RES"] = "600";
    mode["OUT_BIT"] = "2";
    mode["media"] = "PAPER3";
    mode["DocType"] = "PHOTO";
    index.modes.clear();
    // Per print resolution and dot depth of the media (600 x 600 at two bits
    // first), each halftone twice: subType 0 on the three-input LUT, subType
    // 1 (a CMYK job) on the four-input one. One bit a dot takes the SML of
    // one dot size.
    std::vector<PrintResolution> resolutions = MediaResolutions();
    if (!recipe.everyMedium) resolutions.resize(1);
    for (const PrintResolution& r : resolutions) {
        mode["H-RES"] = std::to_string(r.h);
        mode["V-RES"] = std::to_string(r.v);
        mode["OUT_BIT"] = std::to_string(r.bits);
        mode["cSMB-ID"] = mode["mSMB-ID"] = std::to_string(r.bits == 1 ? kOneDotSmlId : 2);
        for (const char* halftone : {"DITHER", "HED5", "HED6"}) {
            mode["Halftone"] = halftone;
            mode["ubec_dither"] = std::to_string(halftone[0] == 'H' && !recipe.ubecDither ? kHybridMatrixId : 3);
            index.modes.push_back(mode);
        }
        for (const char* halftone : {"DITHER", "HED5", "HED6"}) {
            IndexMode cmyk = mode;
            cmyk["Halftone"] = halftone;
            cmyk["ubec_dither"] = std::to_string(halftone[0] == 'H' && !recipe.ubecDither ? kHybridMatrixId : 3);
            cmyk["subType"] = std::to_string(kCmykSubType);
            cmyk["CMM-ID"] = std::to_string(kCmykLutId);
            index.modes.push_back(cmyk);
        }
    }
    index.media = {"PAPER0 PAPER1 PAPER2 PAPER3"};
    // A gray job (ink set 0) finds the same modes by the mono DocType line.
    index.monoDocs = "PHOTO";
    return index;
}

// Two-bit output: three dot sizes per ink. Only the large dot is used,
// its rate rising linearly to full scale, so tone 0 prints no dot and tone
// 255 every dot. One-bit output (`dotSizes` 1): the one dot the same way.
SmlResource ModelSml(const std::array<uint8_t, 8>& inks, size_t dotSizes = 3)
{
    SmlResource sml = MinimalSml();
    sml.colours.resize(inks.size(), sml.colours[0]);
    for (size_t i = 0; i < inks.size(); ++i) {
        SmlColour& c = sml.colours[i];
        c.inkCode = inks[i];
        c.weights10 = dotSizes == 1 ? std::vector<int16_t>{700} : std::vector<int16_t>{100, 300, 700};
        c.rates.assign(dotSizes, std::vector<uint16_t>(256, 0));
        for (uint32_t t = 0; t < 256; ++t) c.rates.back()[t] = static_cast<uint16_t>(t * 4080 / 255);
    }
    return sml;
}

// Ink amounts 0..1 of the eight inks (kModelInks order) for amounts 0..1
// of cyan, magenta, yellow and black, as a person would separate them: what
// there is of cyan and magenta together goes partly to blue, of magenta and
// yellow together partly to the deep yellow, and cyan and magenta are split
// between the light ink (low amounts) and the dark one.
std::array<double, 8> SeparateCmyk(double c, double m, double y, double k)
{
    const double blue = std::min(c, m);
    c -= blue / 2, m -= blue / 2;
    const double deep = std::min(m, y);
    m -= deep / 2, y -= deep / 2;
    auto dark = [](double v) { return std::clamp((v - 0.3) / 0.7, 0.0, 1.0); };
    auto light = [](double v) { return v < 0.6 ? v / 0.6 : std::max(0.0, (1 - v) / 0.4); };
    return {dark(c), light(c), dark(m), light(m), y, k, blue, deep};  // 1, 4, 2, 5, 3, 0, 7, 11
}

// The same for an RGB colour: its grey part goes to black alone (so
// neutrals print with black), the rest as above.
std::array<double, 8> Separate(double r, double g, double b)
{
    double c = 1 - r, m = 1 - g, y = 1 - b;
    const double k = std::min({c, m, y});
    c -= k, m -= k, y -= k;
    return SeparateCmyk(c, m, y, k);
}

// The coat ink's amount at every node of the smooth LUTs (a quarter).
constexpr uint8_t kCoatAmount = 64;

// The colour LUT of the eight inks over `dimension` inputs (3: RGB, 4:
// CMYK): 17 (RGB) or 9 (CMYK) nodes per axis separated as above, or with
// `exact` two nodes per axis whose entries are 0 or 255 only; the coat ink,
// where the model has it, at every node. Axis 0 varies slowest.
ClutRecipe ModelClut(bool exact, const std::array<uint8_t, 8>& inks, int dimension)
{
    ClutRecipe c;
    c.dimension = static_cast<uint8_t>(dimension);
    c.unitSize = static_cast<uint8_t>(inks.size());
    c.inkCodes.assign(inks.begin(), inks.end());
    c.grid = exact ? 2 : dimension == 3 ? 17 : 9;
    const Blob nodes = EvenGrid(c.grid);
    uint64_t count = 1;
    for (int a = 0; a < dimension; ++a) count *= c.grid;
    for (uint64_t e = 0; e < count; ++e) {
        uint8_t node[4] = {};
        uint64_t rest = e;
        for (int a = dimension - 1; a >= 0; --a, rest /= c.grid) node[a] = nodes[rest % c.grid];
        if (exact) {
            for (uint8_t code : inks)
                c.entries.push_back((dimension == 3 ? ExactLutInks(code, node) : ExactCmykLutInks(code, node)) ? 255 : 0);
            continue;
        }
        const std::array<double, 8> amounts =
            dimension == 3 ? Separate(node[0] / 255.0, node[1] / 255.0, node[2] / 255.0)
                           : SeparateCmyk(node[0] / 255.0, node[1] / 255.0, node[2] / 255.0, node[3] / 255.0);
        for (double v : amounts) c.entries.push_back(static_cast<uint8_t>(std::lround(v * 255)));
    }
    // The coat ink lies under everything, paper included.
    for (size_t k = 0; k < inks.size(); ++k)
        if (inks[k] == kCoatInk)
            for (size_t e = k; e < c.entries.size(); e += inks.size()) c.entries[e] = exact ? 255 : kCoatAmount;
    return c;
}

// The engine test kit's entries on the eight inks, 17 (RGB) or 9 (CMYK)
// nodes per axis.
ClutRecipe KitClut(const std::array<uint8_t, 8>& inks, int dimension)
{
    ClutRecipe c;
    c.dimension = static_cast<uint8_t>(dimension);
    c.unitSize = static_cast<uint8_t>(inks.size());
    c.inkCodes.assign(inks.begin(), inks.end());
    c.grid = dimension == 3 ? 17 : 9;
    return c;
}

// The LUT resource of a recipe over `dimension` inputs, with the gray job's
// LUT (black ink rising linearly as the gray falls) beside the model's own.
LutResource ModelLut(const ModelRecipe& recipe, const std::array<uint8_t, 8>& inks, int dimension)
{
    LutResource lut = MinimalLut();
    if (recipe.inkOnWhite) {
        lut.chunks[0] = Clut(KitClut(inks, dimension));
        return lut;
    }
    lut.chunks[0] = Clut(ModelClut(recipe.exactLut, inks, dimension));
    MlutRecipe m;
    m.grid = 17;
    for (int e = 0; e < m.grid; ++e) m.entries.push_back(static_cast<uint8_t>(255 - e * 255 / (m.grid - 1)));
    lut.chunks[1] = Mlut(m);
    return lut;
}

// The threshold matrix: 128 x 128 blue noise (void and cluster), threshold
// = rank x 4080 / (128 x 128), 16-bit, unshifted. Made once per process.
const DitherMatrix& ModelMatrix()
{
    static const DitherMatrix matrix = [] {
        DitherMatrix m;
        m.width = m.height = 128;
        const uint32_t n = uint32_t{m.width} * m.height;
        for (uint32_t rank : VoidAndClusterRanks(m.width, m.height, 1))
            m.thresholds.push_back(static_cast<uint16_t>(uint64_t{rank} * 4080 / n));
        return m;
    }();
    return matrix;
}

// The hybrid error diffusion's matrix: the same blue noise cut to
// kHybridMatrixLevels levels (threshold = the rank's level x 4080 / levels).
// The matrix places the dots of the tone's level below, and the diffusion
// the rest.
constexpr uint32_t kHybridMatrixLevels = 8;
const DitherMatrix& ModelHybridMatrix()
{
    static const DitherMatrix matrix = [] {
        DitherMatrix m = ModelMatrix();
        const uint32_t n = uint32_t{m.width} * m.height;
        const std::vector<uint32_t> ranks = VoidAndClusterRanks(m.width, m.height, 1);
        for (size_t i = 0; i < ranks.size(); ++i)
            m.thresholds[i] = static_cast<uint16_t>((uint64_t{ranks[i]} * kHybridMatrixLevels / n + 1) * 4080 / kHybridMatrixLevels - 1);
        return m;
    }();
    return matrix;
}

// The matrix offsets: every dither order (ink) reads the matrix from a
// place of its own, so that the inks do not put their dots on the same
// pixels.
DitherOffset ModelOffsets()
{
    DitherOffset offsets;
    offsets.entries.clear();
    for (uint32_t k = 0; k < 12; ++k)
        offsets.entries.push_back({0, 1, static_cast<uint8_t>(k * 53 % 128), 0, 1, static_cast<uint8_t>(k * 91 % 128)});
    return offsets;
}

void AddEngineResources(ResourceFileBuilder& file, const ModelRecipe& recipe, ResourceForm form)
{
    EngineResourceSet engine = MinimalEngineResources(form);
    engine.Add(0, ModelIndex(recipe).Bytes(), form);
    const std::array<uint8_t, 8>& inks = ModelInks(recipe);
    engine.Add(1, ModelLut(recipe, inks, 3), form);
    engine.Add(kCmykLutId, ModelLut(recipe, inks, 4), form);
    engine.Add(2, ModelSml(inks).Bytes(), form);
    engine.Add(kOneDotSmlId, ModelSml(inks, 1).Bytes(), form);
    engine.Add(3, ModelMatrix().Bytes(), form);
    engine.Add(kHybridMatrixId, ModelHybridMatrix().Bytes(), form);
    engine.Add(4, ModelOffsets().Bytes(), form);
    if (recipe.ubecDither) {
        engine.Add(3, ModelUbecMatrix().Bytes(), form);
        engine.Add(4, ModelUbecOffsets().Bytes(), form);
    }
    for (uint32_t id = 0; id < 16; ++id)
        if (const Blob* bytes = engine.Stored(id)) file.Add(static_cast<uint16_t>(id + 100), 2000, *bytes);
}

// The print head: one line of 90 nozzles for every ink (twice an odd
// number, so that half the head is an odd feed, which interleaves two
// rasters apart).
constexpr uint16_t kNozzles = 90;

// One microweave mode with the unit and command section of its id: the
// weave's layers, the unit's weave values (flags of the paper source, pass
// cycle, footer split repeat count, layered colours) and the command's
// run-length parameter and raster form.
struct ModelMode {
    uint32_t id;
    uint16_t pitch;
    int16_t topOffset;
    std::vector<PeLayer> layers;
    int8_t rle = 0;
    bool multiRow = false;
    uint32_t unitFlags = 0;
    uint16_t passCycle = 1;
    uint8_t splitRepeat = 0;
    bool layered = false;
    bool complement = false;  // the missing-nozzle complement's unit blocks
    uint16_t dotBits = 2;     // bits a dot of the halftone output
};

// The same weave under another id with one-bit dots.
ModelMode OneBit(ModelMode m, uint32_t id)
{
    m.id = id;
    m.dotBits = 1;
    return m;
}

// A layer whose passes print with the mask group, from ring sub-row 0, and
// (when given) share their nozzles' rasters under overlap mask 0.
PeLayer Layer(int16_t kind, int32_t start, int32_t end, uint16_t feed, std::pair<uint16_t, uint16_t> range,
              uint16_t group = 0, bool overlap = false)
{
    return WeaveLayer(kind, start, end, {feed}, {range}, {group}, {1}, overlap ? std::vector<uint16_t>{0} : std::vector<uint16_t>{});
}

// One pass per raster: the head feeds its own height; rows sent run-length
// coded (runs from 2 bytes).
ModelMode OnePassMode()
{
    return {kModelModeId, 1, 0, {Layer(1, 0, 0, kNozzles, {0, kNozzles})}, 2};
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
// the nozzles the footer has set. Rows coded with the other encoder. The
// mode can print over missing nozzles: the passes sharing a raster print
// the dots of a lost one.
ModelMode FourPassMode()
{
    constexpr uint16_t half = kNozzles / 2;
    ModelMode m{kModelFourPassModeId,
                2,
                2 * kNozzles,
                {Layer(1, 0, -4 * kNozzles, half, {0, kNozzles}), Layer(3, 0, -4 * kNozzles, half, {0, half}, 0, true),
                 Layer(2, -4 * kNozzles + half, 0, 1, {0, kNozzles}),
                 Layer(4, 0, -4 * kNozzles, half, {half, kNozzles}, 0, true), Layer(5, 0, 0, half, {0, half})},
                -3};
    m.complement = true;
    return m;
}

// The missing-nozzle complement's model block: stacks of one and of two
// passes over a mask table of four rows of four bytes, rows 0-1 printing
// nothing and rows 2-3 everything. The only pass of a raster, when lost,
// gets row 0 or 1; of two passes, the one not lost gets row 2 or 3 and
// prints the raster whole.
void AddComplementModel(PeResource& pass)
{
    PeBytes mask(8, 0x00);
    mask.resize(16, 0xFF);
    pass.tableFlags |= 0x400;
    pass.pmcModelBlock = PmcModelBlock(true, 1, {{{2, 1, {{0, 0}}}, {}}, {{8, 1, {{1, 1, 1, 0, 0, 1, 0, 0}}}, {}}},
                                       4, 2, 2, mask);
}

// A unit's complement blocks: pass-mask kind 1 for every nozzle of the head,
// and a method table that gives every shared raster to the pass masks.
void AddComplementUnit(PeUnit& unit)
{
    unit.sources[0].unitFlags |= 0x80000 | 0x200000;
    unit.pmcUnitBlock = PmcUnitBlock(true, 0, PeBytes(kNozzles, 1));
    unit.cmsUnitBlock = CmsUnitBlock(true, {0}, {1});
}

// The weaves below use 88 nozzles of the head (eleven times the 8-nozzle
// weaves they are drawn from) one raster apart.
constexpr uint16_t kUsed = 88;

// Two passes over every raster (feed half the used nozzles; the lower half
// of each pass shares its rasters with the upper half of the next under the
// overlap mask), the passes in mask group 1 of a pass cycle of 2, with a
// footer split of repeat count 3: the footer passes take the sub-masks and
// mask groups of the dummy passes that continue the weave, the dummy passes
// of each group beyond the first (3 - 1) are emptied, and the footer passes
// the split counter flags print only their split overlap part.
ModelMode SplitFooterMode()
{
    constexpr uint16_t half = kUsed / 2;
    ModelMode m{0x27,
                1,
                2 * kUsed,
                {Layer(1, 0, -kUsed, half, {0, kUsed}, 1), Layer(3, 0, -kUsed, half, {0, half}, 1, true),
                 Layer(2, -kUsed, 0, half, {0, kUsed}), Layer(4, 0, -kUsed, half, {half, kUsed}, 1, true),
                 Layer(5, 0, 0, half, {0, half}, 1)},
                2};
    m.unitFlags = 0x20;
    m.passCycle = 2;
    m.splitRepeat = 3;
    m.multiRow = true;  // rows in one coded block per head
    return m;
}

// One pass per raster; before the footer, FTrans passes of half a feed
// take over the dummy nozzles of their rasters, then the footer passes a
// quarter feed apart.
ModelMode FTransMode()
{
    return {0x28,
            1,
            0,
            {Layer(1, 0, -3 * kUsed, kUsed, {0, kUsed}), Layer(10, -2 * kUsed, -3 * kUsed / 2, kUsed / 2, {0, kUsed}),
             Layer(2, -kUsed, 0, kUsed / 4, {0, kUsed}), Layer(5, 0, 0, kUsed, {0, kUsed})},
            -2};
}

// One pass per raster that switches to the MWSW weave two head heights
// above the page end; the footer passes take over the dummy nozzles that
// continue the MWSW weave.
ModelMode MwswMode()
{
    return {0x29,
            1,
            0,
            {Layer(1, 0, -3 * kUsed, kUsed, {0, kUsed}), Layer(6, -2 * kUsed, -kUsed, kUsed, {0, kUsed}),
             Layer(2, -kUsed, 0, kUsed / 2, {0, kUsed}), Layer(5, -2 * kUsed, 0, kUsed, {0, kUsed})},
            3};
}

// Layered colours: each nozzle line carries a pair of inks, the first on
// nozzles 0-44, the second on 45-89 (45 rasters lower); one pass per
// raster with a feed of 45. Rows sent raw.
ModelMode LayeredMode()
{
    ModelMode m{0x2A, 1, static_cast<int16_t>(kModelLayerShift), {Layer(1, 0, 0, kModelLayerShift, {0, kModelLayerShift})}};
    m.layered = true;
    return m;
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

// The feed tables of a mode: the normal table is the normal layer's feeds;
// with an FTrans or MWSW layer, its table holds one normal cycle.
void AddFeedTables(PeMode& mode)
{
    for (const PeLayer& l : mode.layers)
        if (l.kind == 1) {
            uint16_t cycle = 0;
            for (uint16_t f : l.feeds) cycle = static_cast<uint16_t>(cycle + f);
            const std::vector<uint16_t> zeros(l.feeds.size(), 0);
            mode.normal = {l.feeds, zeros, zeros, zeros};
            for (const PeLayer& t : mode.layers) {
                if (t.kind == 10) mode.ftrans = {{cycle}, {0}, {0}, {0}};
                if (t.kind == 6) mode.mwsw = {{cycle}, {}, {0}, {0}};
            }
        }
}

// The layered-colour record: per ink its nozzle line (the pair's first ink)
// and nozzle shift; two layers.
void AddLayeredColours(PeUnit& unit, const std::array<uint8_t, 8>& inks)
{
    // The pairs name the demo model's inks; another model has its own ink of
    // the same plane there.
    const auto ink = [&](uint8_t code) {
        return inks[static_cast<size_t>(std::find(kModelInks.begin(), kModelInks.end(), code) - kModelInks.begin())];
    };
    unit.r40Value = 2;
    unit.r40Codes.clear(), unit.r40Values.clear(), unit.r40Shifts.clear();
    unit.colorCodes.clear();
    for (const auto& pair : kModelLayeredPairs) {
        unit.colorCodes.push_back(ink(pair[0]));
        for (size_t k = 0; k < pair.size(); ++k) {
            unit.r40Codes.push_back(ink(pair[0]));
            unit.r40Values.push_back(ink(pair[k]));
            unit.r40Shifts.push_back(static_cast<uint16_t>(k * kModelLayerShift));
        }
    }
    unit.colors = static_cast<int16_t>(unit.colorCodes.size());
    unit.colorValues.assign(unit.colorCodes.size(), 0);
}

}  // namespace

PeResource ModelPassResource(const ModelRecipe& recipe)
{
    const std::array<uint8_t, 8>& inks = ModelInks(recipe);
    PeResource pass = SmallestPageReadyResource();
    pass.headNozzles = {kNozzles};
    // The page's inks (the halftone engine's output codes) as engine colours.
    pass.changeFrom.assign(inks.begin(), inks.end());
    pass.changeTo = pass.changeFrom;
    const PeUnit unitTemplate = pass.units[0];
    const PeCommand commandTemplate = pass.commands[0];
    pass.units.clear();
    pass.commands.clear();
    pass.modes.clear();
    AddComplementModel(pass);
    for (const ModelMode& m : {OnePassMode(), FourPassMode(), SplitFooterMode(), FTransMode(), MwswMode(), LayeredMode(),
                               OneBit(OnePassMode(), kModelOneBitWeaves[0].modeId),
                               OneBit(FourPassMode(), kModelOneBitWeaves[1].modeId)}) {
        PeUnit unit = unitTemplate;
        unit.id = m.id;
        unit.sources[0].modeRefs = {{m.id, 0}};
        unit.sourceMask = 0x8;  // paper source 3: the print mode selects roll paper
        unit.colors = static_cast<int16_t>(inks.size());
        unit.dotBits = m.dotBits;  // as the halftone engine writes them
        unit.colorCodes = pass.changeFrom;
        unit.colorValues.assign(inks.size(), 0);
        unit.passCycle = m.passCycle;
        unit.footerSplitRepeat = m.splitRepeat;
        unit.sources[0].unitFlags = m.unitFlags;
        // No halftone-mask switching along the page.
        unit.sources[0].brsCalcMethod = -1;
        if (m.layered) {
            unit.sources[0].unitFlags |= 0x40;
            AddLayeredColours(unit, inks);
        }
        if (m.complement)
            AddComplementUnit(unit);
        PeMode mode;
        mode.id = m.id;
        mode.pitch = m.pitch;
        mode.topOffset = m.topOffset;
        mode.layers = m.layers;
        AddFeedTables(mode);
        if (std::any_of(m.layers.begin(), m.layers.end(), [](const PeLayer& l) { return l.alternate; }))
            AddOverlapMask(pass, unit);
        PeCommand command = commandTemplate;
        command.id = m.id;
        command.rle = m.rle;
        command.flags = m.multiRow ? 0x4 : 0;
        pass.units.push_back(unit);
        pass.commands.push_back(command);
        pass.modes.push_back(mode);
    }
    return pass;
}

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
    case 11:
    case kWhiteInk: return b && !r;
    default: return false;
    }
}

bool ExactCmykLutInks(uint8_t code, const uint8_t* cmyk)
{
    const bool c = cmyk[0] == 255, m = cmyk[1] == 255, y = cmyk[2] == 255, k = cmyk[3] == 255;
    switch (code) {
    case 1: return c;
    case 4: return c && !k;
    case 2: return m;
    case 5: return m && !k;
    case 3: return y;
    case 0: return k;
    case 7: return c && m;
    case 11:
    case kWhiteInk: return y && !c;
    default: return false;
    }
}

std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> ModelRowLayers(const ModelWeave& weave)
{
    return weave.layered ? jobstream::ModelLayeredRows() : std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>>{};
}

bool ModelMediumOf(const char* mediaType, const char* highSpeed, ModelMedium* out, bool gray)
{
    const int32_t value = MediaValue(mediaType);
    const int32_t* row = value < 0 ? nullptr : MediaRow(value);
    if (row == nullptr) return false;
    // The high-speed flag: HighSpeed=On keeps the medium's own HS bit.
    const bool hs = std::string(highSpeed) == "On" && (row[RP_MW_TYPE] & 0x4) != 0;
    const auto matches = [](uint16_t key, int32_t v) { return key == kAny || key == v; };
    for (const ModeRow& r : ModeRows())
        if (matches(r.medium, value / 10) && matches(r.highSpeed, hs ? 1 : 0) && matches(r.bits, row[RP_BIT_P_COLOR]) &&
            matches(r.formatClass, gray ? 0 : 1)) {
            *out = {mediaType, row[RP_SRC_RES_X], row[RP_SRC_RES_Y], row[RP_PRT_RES_X], row[RP_PRT_RES_Y],
                    row[RP_BIT_P_COLOR], r.weave, value / 10 == MediaKey(kModelDirectMediaType)};
            return true;
        }
    return false;
}

UbecMatrix ModelUbecMatrix()
{
    UbecMatrix m;
    m.width = m.height = 16;
    m.blockW = 4;
    m.blockH = 2;
    for (uint32_t b = 0; b < 32; ++b)
        for (uint32_t e = 0; e < 8; ++e)
            m.elements.push_back(static_cast<uint16_t>((3 * e + b) % 8 << 12 | (32 * e + 7 * b % 32) * 4080 / 256));
    return m;
}

DitherOffset ModelUbecOffsets()
{
    DitherOffset offsets;
    offsets.entries.clear();
    for (uint32_t k = 0; k < 12; ++k) offsets.entries.push_back({0, 1, static_cast<uint8_t>(4 * k % 16), 0, 1, 0});
    return offsets;
}

void AddModelResources(ResourceFileBuilder& file, const ModelRecipe& recipe, bool compressed)
{
    AddLinkTables(file, recipe);
    AddEngineResources(file, recipe, compressed ? ResourceForm::kCompressed : ResourceForm::kPlain);
    if (recipe.passResource) {
        file.Add(256, 4000, BuildPassEngineResource(ModelPassResource(recipe), compressed));
        file.Add(768, 4000, BuildStmResource(ModelDirectResource(recipe)));
    }
}

StmResource ModelDirectResource(const ModelRecipe& recipe)
{
    StmResource r;
    r.bandLines = kModelBandLines;
    const PeResource pass = ModelPassResource(recipe);
    for (const PeCommand& c : pass.commands)
        if (c.id == kModelModeId) r.rle = c.rle;
    const std::array<uint8_t, 8>& inks = ModelInks(recipe);
    r.inkCodes.assign(inks.begin(), inks.end());
    r.colorCodes = r.inkCodes;
    return r;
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
