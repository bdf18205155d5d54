// The pass engine's resource 256 as the engine reads it at job start: the
// input's first byte picks the job's paper source, the rest is the stored
// resource, served the way the front end serves it (decoded when
// compressed) and parsed by the resource module. Every block the module
// allocates through the counting host must be gone after its destruction,
// and a refusal leaves nothing behind.
#include "FuzzTarget.h"
#include "passengine/resources/Rsc.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    FuzzInput in(data, size);
    const IRAC_JOB_IDENTITY identity = {9, static_cast<uint32_t>(in.U8() % 6)};
    qztest::EngineHost host;
    host.SetResource(kRscResourceId, in.Take(in.Left()));
    RSC_CONTEXT* rsc = nullptr;
    const uint32_t rc = RSC_Constructor(&rsc, &identity, &host.Engine());
    FuzzCheck((rc == 0) == (rsc != nullptr), "a context exactly on success");
    FuzzCheck(host.ResourceGets() == host.ResourceFrees() || rc == kRscErrMissing, "the resource is released");
    if (rc != 0) FuzzCheck(host.Live() == 0, "a refusal leaves nothing allocated");
    RSC_Destructor(rsc);
    FuzzCheck(host.Live() == 0, "the module frees everything");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    auto seed = [](const FuzzBytes& resource, uint8_t source) {
        FuzzBytes s = {source};
        PutBytes(s, resource);
        return s;
    };
    qztest::PeResource small = qztest::SmallestPageReadyResource();
    small.units[0].id = 9;
    small.commands[0].id = 9;
    return {seed(qztest::BuildPassEngineResource(qztest::FullPassEngineResource(1, 4, true)), 2),
            seed(qztest::BuildPassEngineResource(qztest::FullPassEngineResource(1, 1, false)), 2),
            seed(qztest::BuildPassEngineResource(qztest::FullPassEngineResource(1, 4, true), true), 2),
            seed(qztest::BuildPassEngineResource(small), 1)};
}
