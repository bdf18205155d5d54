// The host interface's process-wide state: the state block pointer, the
// host's callbacks, the heap hooks and the clock. The host interface sets
// them; the print stream, the option handler and the raster pipeline below it
// read them here, so none of those calls back up into the host interface.
#include <cstring>

#include "api/HostState.h"
#include "platform/ResourceFile.h"
#include "qzcg.h"

tagQZCGINFO* lp_info = nullptr;
qzcgAllocFunc qzsMemAlloc = nullptr;
qzcgFreeFunc qzsMemFree = nullptr;
qzcgLocalTimeFunc qzsGetLocalTime = nullptr;
qzcgPrintStreamFunc qzsPrintStream = nullptr;
qzcgAllocFunc memAlloc = nullptr;
qzcgFreeFunc memFree = nullptr;

QZ_EXPORT void qzcg_heap_set_extern_functions(qzcgAllocFunc alloc, qzcgFreeFunc free)
{
    // Without both functions nothing could be allocated, or what the session
    // holds could not be given back: such a pair is not taken.
    if (alloc == nullptr || free == nullptr)
        return;
    memAlloc = alloc;
    memFree = free;
}

QZ_EXPORT void* qzcg_malloc(size_t size)
{
    if (memAlloc == nullptr)
        return nullptr;
    void* p = memAlloc(size);
    if (p != nullptr)
        std::memset(p, 0, size);
    return p;
}

QZ_EXPORT void qzcg_free(void* pointer)
{
    if (pointer != nullptr && memFree != nullptr)
        memFree(pointer);
}

void GetHostLocalTime(uint16_t out[8])
{
    if (qzsGetLocalTime == nullptr) {
        GetLocalTime(out);
        return;
    }
    qzcgLocalTime now{};
    qzsGetLocalTime(&now);
    const uint16_t fields[8] = {now.year, now.month, 0, now.day, now.hour, now.minute, now.second, 0};
    std::memcpy(out, fields, sizeof fields);
}
