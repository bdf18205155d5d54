// The band engine driven as the driver core drives it, through the entry
// functions: host page geometry from the input's first bytes (colours,
// width, lines, left offset, paper source, option flags, how lines arrive)
// and the pass engine's resource 256 from the rest. Seeded with resources
// that use every part the engine reads on its way: pass-overlap masks of
// each kind, the ring's expansion kinds (repeat factor and sub-rows), split
// and remap records, layered colours, the multi-row form and run-length
// coding. Whatever the resource holds, a job either starts or fails with a
// code, every page call returns, after the job's end every block the
// engine took is back, and the engine never holds more than a page of at
// most 4 colours x 40 bytes x 400 lines can use (kBudget: the ring, the
// schedule and the head tables of such a page take well under a tenth).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzTarget.h"
#include "passengine/frontend/IracEntry.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

constexpr size_t kHeader = 12;
constexpr uint64_t kBudget = uint64_t{64} << 20;
constexpr int8_t kInk = 5;  // the page's inks are kInk, kInk + 1, ... (the seeds' change-ink table)

void Run(FuzzInput& in, const uint8_t* resource, size_t size)
{
    const uint8_t colours = static_cast<uint8_t>(1 + in.U8() % 4);
    const uint32_t width = 1 + in.U8() % 40;
    const uint32_t lines = 1 + in.U16() % 400;
    const int left = in.U8() % 24;
    const uint32_t paperSource = in.U8() % 4;
    const uint32_t flags = in.U8();
    const uint8_t step = static_cast<uint8_t>(1 + in.U8() % 4);  // lines per draw call
    const uint8_t gap = in.U8();                                   // every gap-th call skips ahead
    const uint8_t density = in.U8();
    const uint8_t inkShift = in.U8() % 3;  // 0: the seeds' inks; otherwise inks it may not know
    const bool abort = in.U8() == 0xA5;

    qztest::EngineHost host;
    host.SetBudget(kBudget);
    host.SetResource(256, std::vector<uint8_t>(resource, resource + size));
    IRACS_IDENTIFIER identifier{1, paperSource, 0, 0, 0};
    IRACS_PRINTDATA_INFO printData{width, static_cast<int32_t>(lines), colours};
    IRACS_OPTION option{0, nullptr, flags};
    IRACS_VALUE value{};
    IRAC_INSTANCE_DEF* instance = nullptr;
    if (IRAC_StartJob(&instance, &identifier, &printData, &option, &value, &host.Common()) == 0) {
        std::vector<int8_t> inks;
        for (int c = 0; c < colours; ++c) inks.push_back(static_cast<int8_t>(kInk + c + inkShift * 7));
        if (IRAC_StartPage(instance, left, inks.data()) == 0) {
            // Lines of every colour one after the other, bits set at the
            // density's rate by a fixed generator.
            std::vector<uint8_t> image(static_cast<size_t>(width) * colours * 4);
            uint32_t state = density * 2654435761u + 1;
            std::vector<uint8_t*> rows(4);
            int rc = 0;
            for (uint32_t line = 0, calls = 0; line < lines && rc == 0; ++calls) {
                for (uint8_t& b : image) {
                    state = state * 1664525u + 1013904223u;
                    b = (state >> 24) < density ? static_cast<uint8_t>(state >> 8) : 0;
                }
                const auto count = static_cast<uint16_t>(std::min<uint32_t>(step, lines - line));
                for (uint16_t k = 0; k < count; ++k) rows[k] = &image[static_cast<size_t>(k) * width * colours];
                IRACS_RASTERDATA d{rows.data(), width, count, line};
                rc = IRAC_DrawData(instance, &d);
                line += count + (gap != 0 && calls % gap == gap - 1u ? 3u : 0u);
            }
            if (abort) {
                IRAC_AbortJob(instance);
                instance = nullptr;
            } else {
                IRAC_EndPage(instance);
            }
        }
    }
    IRAC_EndJob(instance);
    FuzzCheck(host.Live() == 0, "every block the engine took is back");
    FuzzCheck(!host.OverBudget(), "the engine's memory stays within what the page can use");
}

// The seeds' resource: one head of `nozzles`, one mode of one layer
// feeding the head's height (or a two-pass overlap weave), the change-ink
// table of four inks, paper source 1.
qztest::PeResource Base(uint16_t nozzles, uint16_t pitch, bool overlap)
{
    qztest::PeResource r = qztest::SmallestPageReadyResource();
    r.headNozzles = {nozzles};
    qztest::PeUnit& u = r.units[0];
    u.colors = 4;
    u.colorCodes = {1, 2, 3, 4};
    u.colorValues = {0, 0, 0, 0};
    for (uint8_t c = 0; c < 4; ++c) {
        r.changeFrom.push_back(static_cast<uint8_t>(kInk + c));
        r.changeTo.push_back(static_cast<uint8_t>(c + 1));
    }
    qztest::PeMode& m = r.modes[0];
    m.pitch = pitch;
    m.topOffset = static_cast<int16_t>(overlap ? nozzles * pitch : 0);
    if (overlap) {
        const auto half = static_cast<uint16_t>(nozzles / 2);
        m.layers = {qztest::WeaveLayer(1, 0, 0, {half}, {{0, nozzles}}, {0}, {1}),
                    qztest::WeaveLayer(3, 0, 0, {half}, {{0, half}}, {0}, {1}, {0}),
                    qztest::WeaveLayer(4, 0, 0, {half}, {{half, nozzles}}, {0}, {1}, {0})};
        m.normal = {{half}, {0}, {0}, {0}};
    } else {
        m.layers = {qztest::WeaveLayer(1, 0, 0, {nozzles}, {{0, nozzles}}, {0}, {1})};
        m.normal = {{nozzles}, {0}, {0}, {0}};
    }
    return r;
}

// A pass-overlap mask of the kind: nozzle group 0 with the kind's data.
void Mask(qztest::PeResource& r, int16_t kind)
{
    qztest::PeNozzleGroup g;
    g.flags = kind;
    g.p200b = 4;
    if ((kind & 0x43) != 0) {
        g.n = 3;
        g.values = {8, static_cast<uint16_t>(kind == 0x40 ? 40 : 1), static_cast<uint16_t>(kind == 0x40 ? 200 : 2)};
    }
    g.p40b = 1;
    r.units[0].groups = {g};
    r.units[0].unitArray = {0};
    r.tableFlags |= 0x1 | 0x2 | 0x4 | 0x100 | 0x200;
    r.words[0] = {0xAAAA5555u, 0x3333CCCCu, 0x0F0F0F0Fu, 0x12345678u};
    r.words[1] = {0xF0F0A5A5u, 0x0F0F5A5Au};
    r.words[2] = {0x3C3C3C3Cu, 0xC3C3C3C3u};
    r.matrices = {{{4, 4}, {10, 200, 90, 150, 30, 250, 70, 120, 180, 5, 220, 60, 130, 40, 100, 240}}};
    qztest::PeResource::Pattern p;
    p.planes = 1;
    p.n = 128;
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(~p.bytes[static_cast<size_t>(i)]));
    r.patterns = {p};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > (1u << 20)) return 0;
    FuzzInput in(data, kHeader);
    Run(in, data + kHeader, size - kHeader);
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // Geometry: colours - 1, width, lines (u16), left, paper source, flags,
    // step - 1, gap, density, ink shift, abort.
    auto seed = [](const qztest::PeResource& r, uint8_t colours, uint8_t width, uint16_t lines, uint8_t left) {
        FuzzBytes s = {static_cast<uint8_t>(colours - 1), static_cast<uint8_t>(width - 1)};
        PutU16(s, static_cast<uint16_t>(lines - 1));
        for (uint8_t b : {left, uint8_t{1}, uint8_t{0x10}, uint8_t{1}, uint8_t{5}, uint8_t{90}, uint8_t{0}, uint8_t{0}}) PutU8(s, b);
        PutBytes(s, qztest::BuildPassEngineResource(r));
        return s;
    };
    std::vector<FuzzBytes> seeds;
    qztest::PeResource plain = Base(8, 1, false);
    plain.commands[0].rle = 2;
    seeds.push_back(seed(plain, 2, 9, 40, 3));
    // Two-pass overlap weaves through a fixed and a pattern-table mask (the
    // kind word reaches the others), 2-bit dots.
    for (const int16_t kind : {int16_t{0x4}, int16_t{0x200}}) {
        qztest::PeResource r = Base(8, 1, true);
        Mask(r, kind);
        r.units[0].dotBits = kind == 0x200 ? 2 : 1;
        r.commands[0].rle = -2;
        seeds.push_back(seed(r, 1, 8, 60, 2));
    }
    // The ring's expansion kinds: repeat factor q (horizontal over command
    // resolution) and sub-rows K (the unit's overlap count).
    for (const auto& [q, k] : {std::pair<uint16_t, uint16_t>{1, 2}, {2, 4}}) {
        qztest::PeResource r = Base(8, 2, false);
        r.units[0].hRes = static_cast<uint16_t>(720 * q);
        r.units[0].overlap = k;
        r.commands[0].commandResolution = 720;
        r.commands[0].rle = 1;
        seeds.push_back(seed(r, 1, 12, 50, 5));
    }
    // Split record (two codes a head, rows alternating) and colour remap.
    {
        qztest::PeResource r = Base(8, 1, false);
        r.units[0].sources[0].unitFlags = 0x200;
        r.units[0].splitValue = 1;
        r.units[0].splitNum = 2;
        r.units[0].splitCodes = {21, 22, 23, 24, 25, 26, 27, 28};
        r.commands[0].flags = 0x1;
        r.commands[0].remapCodes = {21, 22};
        r.commands[0].remapReplacements = {31, 32};
        seeds.push_back(seed(r, 4, 6, 40, 0));
    }
    // Layered colours: two inks on one nozzle line, and the multi-row form.
    {
        qztest::PeResource r = Base(8, 1, false);
        r.modes[0].layers = {qztest::WeaveLayer(1, 0, 0, {4}, {{0, 4}}, {0}, {1})};
        r.modes[0].normal = {{4}, {0}, {0}, {0}};
        r.modes[0].topOffset = 4;
        r.units[0].sources[0].unitFlags = 0x40;
        r.units[0].colors = 1;
        r.units[0].colorCodes = {1};
        r.units[0].colorValues = {0};
        r.units[0].r40Value = 2;
        r.units[0].r40Codes = {1, 1};
        r.units[0].r40Values = {1, 2};
        r.units[0].r40Shifts = {0, 4};
        r.commands[0].flags = 0x4;
        r.commands[0].rle = 2;
        seeds.push_back(seed(r, 2, 6, 40, 0));
    }
    // A weave layer starting at the lowest raster with a top offset: the
    // schedule's page-offset sum once overflowed 32 bits before the layer
    // was refused.
    {
        qztest::PeResource r = Base(8, 1, false);
        r.modes[0].layers = {qztest::WeaveLayer(1, INT32_MIN, 0, {8}, {{0, 8}})};
        r.modes[0].normal = {{8}, {0}, {0}, {0}};
        r.modes[0].topOffset = 9;
        seeds.push_back(seed(r, 1, 8, 40, 0));
    }
    return seeds;
}
