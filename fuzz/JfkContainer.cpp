// The halftone engine's compressed-resource container: the input is the
// resource as it stands (plain or planar, or no container at all). Whatever
// it holds, the decode either hands back a block the caller frees or leaves
// nothing allocated.
#include <cstring>

#include "FuzzTarget.h"
#include "halftone/resources/JFKDeComp.h"
#include "support/JfkMemory.h"
#include "support/RdmEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    qztest::JfkHost::Reset();
    {
        qztest::JfkMemory memory;
        JFKMemMgr* mgr = memory.get();
        JFKDeCompWork* work = nullptr;
        FuzzCheck(JFKDeCompNew(&work, mgr) == 0, "work area made");
        const uint32_t before = JFKGetAllMemSize(mgr);
        FuzzBytes resource(data, data + size);
        void* result = nullptr;
        const int rc = JFKDeComp(work, resource.data(), static_cast<uint32_t>(size), &result, mgr);
        if (rc == 0 && result != resource.data()) {
            FuzzCheck(JFKGetMemSize(mgr, result) >= kJFKDeCompExtraBytes, "a decoded block holds its zero tail");
            FuzzCheck(JFKFreeMem(mgr, result) == 0, "the decoded block belongs to the manager");
        }
        FuzzCheck(JFKGetAllMemSize(mgr) == before, "nothing stays allocated but what the caller was given");
        JFKDeCompDelete(work, mgr);
    }
    FuzzCheck(qztest::JfkHost::live == 0, "every host block freed");
    return 0;
}

namespace {

// A small LUT of the first planar layout: "QZ", format bytes "21" at 14,
// 3 x 3 x 3 grid with 4-byte entries, the grid positions, then the table.
FuzzBytes Lut3D()
{
    FuzzBytes d(76, 0);
    d[0] = 'Q';
    d[1] = 'Z';
    d[14] = '2';
    d[15] = '1';
    d[72] = d[73] = d[74] = 3;
    d[75] = 4;
    for (int i = 0; i < 9; ++i) d.push_back(static_cast<uint8_t>(i));
    for (int i = 0; i < 27 * 4; ++i) d.push_back(static_cast<uint8_t>(i * 7));
    return d;
}

// The chunked planar layout: "555" at 14, a directory naming the "clut"
// chunk at 64: a 4D chunk of 2 x 3 x 2 x 2 entries of 3 bytes.
FuzzBytes ChunkedLut()
{
    FuzzBytes d(64, 0);
    d[0] = 'Q';
    d[1] = 'Z';
    std::memcpy(&d[14], "555", 3);
    std::memcpy(&d[20], "clut", 4);
    d[24] = 64;
    const FuzzBytes chunk = {'c', 'l', 'u', 't', 4, 3, 0, 2, 3, 2, 2, 9, 9, 9};
    PutBytes(d, chunk);
    for (int i = 0; i < 9; ++i) d.push_back(0xEE);
    for (int i = 0; i < 72; ++i) d.push_back(static_cast<uint8_t>(i));
    return d;
}

}  // namespace

std::vector<FuzzBytes> FuzzSeeds()
{
    FuzzBytes text;
    for (int i = 0; i < 600; ++i) text.push_back(static_cast<uint8_t>(i % 50 < 25 ? 'a' + i % 7 : i));
    return {
        qztest::JfkCompress({1, 2, 3}),
        qztest::JfkCompress(text),
        qztest::JfkCompress(Lut3D(), true),
        qztest::JfkCompress(ChunkedLut(), true),
        FuzzBytes{'n', 'o', 't', ' ', 'p', 'a', 'c', 'k', 'e', 'd'},
    };
}
