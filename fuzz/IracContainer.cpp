// The pass engine's resource container: the input is the container. Its
// decoded size is probed first, as the engine does, and the container is
// decoded into a destination of exactly that size and one byte short of it.
// The work area comes from counting callbacks: none may stay allocated.
#include <cstdlib>

#include "FuzzTarget.h"
#include "passengine/resources/ResourceContainer.h"
#include "support/RdmEncoder.h"

namespace {

constexpr uint32_t kMaxDecoded = 1u << 22;
long g_live = 0;

void* Allocate(int size)
{
    void* p = size > 0 ? std::calloc(1, static_cast<size_t>(size)) : nullptr;
    if (p != nullptr) ++g_live;
    return p;
}

int Free(void* p)
{
    if (p != nullptr) --g_live;
    std::free(p);
    return 0;
}

const RDM_CONTAINER_MEMORY kMemory = {Allocate, Free};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    const FuzzBytes src(data, data + size);
    const auto srcSize = static_cast<uint32_t>(size);
    uint32_t decoded = 0;
    if (IRAC_GetResourceDataSize(src.data(), srcSize, &decoded) != 0 || decoded > kMaxDecoded) return 0;
    for (uint32_t dstSize : {decoded, decoded - 1}) {
        FuzzBytes dst(dstSize);
        const uint32_t rc = RDM_DecompressContainer(src.data(), srcSize, dst.data(), dstSize, nullptr, &kMemory);
        FuzzCheck(g_live == 0, "the work area is freed");
        if (rc == 0) {
            FuzzCheck(dstSize == decoded, "a destination short of the decoded size is refused");
            FuzzCheck(dst[4] == 0, "a decoded container carries method 0");
            FuzzCheck(dst[9] == 0xAB && dst[10] == 0xB0 && dst[11] == 0xA0, "the payload signature is checked");
        }
        if (decoded == 0) break;
    }
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    FuzzBytes small = {0xAB, 0xB0, 0xA0, 1, 2, 3};
    FuzzBytes table = {0xAB, 0xB0, 0xA0};
    for (int i = 0; i < 5000; ++i) table.push_back(static_cast<uint8_t>(i % 300 < 100 ? i / 3 : i % 11));
    FuzzBytes plain = {1, 0, 4, 0, 0, 0, 0, 0, 0, 0xAB, 0xB0, 0xA0};
    return {qztest::IracCompress(small), qztest::IracCompress(table), plain,
            qztest::IracContainer(qztest::RdmEncodeBits(small), static_cast<uint32_t>(small.size()) + 100)};
}
