// Resource 768 of the direct band engine as a job reads it: the input's
// first byte picks bits per dot and the colour count, the rest is the
// stored resource, served the way the front end serves it (byte for byte,
// only when it holds its 12 + 2N bytes) and read by STR. When it is read,
// a job of the direct engine prints a short page with it (its band height,
// RLE parameter and codes), the page's inks being the resource's first ink
// codes. Nothing may stay allocated, whatever the outcome.
#include <algorithm>

#include "FuzzTarget.h"
#include "passengine/direct/Stm.h"
#include "passengine/frontend/IracEntry.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

constexpr uint32_t kWidth = 5;

void PrintPage(qztest::EngineHost& host, uint32_t bits, const uint8_t* inks, uint16_t colours,
               const FuzzBytes& pattern)
{
    IRACS_IDENTIFIER id = {1, 0, 0, 0, 0};
    IRACS_PRINTDATA_INFO pd = {kWidth, 1000, colours};
    IRACS_OPTION op = {0, nullptr, kIracOptionDirectEngine};
    IRACS_VALUE v{};
    IRAC_INSTANCE_DEF* instance = nullptr;
    if (IRAC_StartJob(&instance, &id, &pd, &op, &v, &host.Common()) != 0) return;
    int8_t codes[32] = {};
    for (uint16_t c = 0; c < colours; ++c) codes[c] = static_cast<int8_t>(inks[c]);
    if (IRAC_SetValue(instance, 2, &bits) == 0 && IRAC_StartPage(instance, 3, codes) == 0) {
        FuzzBytes line(kWidth * colours);
        for (uint32_t k = 0; k < 20; ++k) {
            for (size_t i = 0; i < line.size(); ++i) line[i] = pattern.empty() ? 0 : pattern[(k * 7 + i) % pattern.size()];
            uint8_t* rows[1] = {line.data()};
            IRACS_RASTERDATA d = {rows, kWidth, 1, k + k / 5};
            if (IRAC_DrawData(instance, &d) != 0) break;
        }
        IRAC_EndPage(instance);
    }
    IRAC_EndJob(instance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    FuzzInput in(data, size);
    const uint8_t p = in.U8();
    const uint32_t bits = 1 + (p & 1);
    const auto wanted = static_cast<uint16_t>(1 + (p >> 1) % 9);
    const FuzzBytes stored = in.Take(in.Left());
    qztest::EngineHost host;
    host.SetResource(kStrResourceId, stored);
    STR_HANDLE* h = nullptr;
    const uint32_t rc = STR_Constructor(&h, &host.Engine());
    FuzzCheck((rc == 0) == (h != nullptr), "a handle exactly on success");
    FuzzCheck(rc == 0 || (rc >= kStrErrAlloc && rc <= kStrErrMissing), "a code of the resource reader");
    FuzzCheck(host.ResourceGets() == host.ResourceFrees() || rc == kStrErrMissing, "the resource is released");
    if (rc == 0) {
        const STR_STM_RESOURCE& r = h->resource;
        FuzzCheck(r.version == 1 && r.lineNum >= 1 && r.lineNum <= kStrMaxLineNum && r.inkNum >= 0, "only a usable record is read");
        FuzzCheck(STR_ServedSize(stored.data(), static_cast<uint32_t>(stored.size())) != 0,
                  "only a servable resource is read");
        FuzzCheck(std::equal(r.inkCodes, r.inkCodes + r.inkNum, stored.begin() + kStrHeaderSize) &&
                      std::equal(r.colorCodes, r.colorCodes + r.inkNum, stored.begin() + kStrHeaderSize + r.inkNum),
                  "the codes are the stored ones");
        const auto colours = static_cast<uint16_t>(std::min<int>(wanted, r.inkNum));
        // A short page unless the bands would be large.
        if (colours > 0 && r.lineNum <= 64) {
            FuzzBytes inks(r.inkCodes, r.inkCodes + colours);
            STR_Destructor(h, &host.Engine());
            h = nullptr;
            PrintPage(host, bits, inks.data(), colours, stored);
        }
    }
    STR_Destructor(h, &host.Engine());
    FuzzCheck(host.Live() == 0, "nothing stays allocated");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    auto seed = [](uint8_t p, const qztest::StmResource& r) {
        FuzzBytes s = {p};
        PutBytes(s, qztest::BuildStmResource(r));
        return s;
    };
    qztest::StmResource plain;
    plain.bandLines = 4;
    plain.inkCodes = {1, 4, 2, 5};
    qztest::StmResource coded = plain;
    coded.rle = 2;
    coded.colorCodes = {0x11, 0x14, 0x12, 0x15};
    qztest::StmResource minus = coded;
    minus.rle = -128;
    minus.bandLines = 1;
    return {seed(0x07, plain), seed(0x06, coded), seed(0x01, minus)};
}
