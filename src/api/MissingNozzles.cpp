// The host's list of missing nozzles: checked and copied between jobs, for
// the pass engine of every job started after it; and what a page could not
// print for want of them.
#include <climits>
#include <new>

#include "api/HostState.h"
#include "passengine/frontend/IracMissingNozzles.h"
#include "qzcg.h"

namespace {

// The pass engine keeps heads and nozzles in 16 signed bits and colour
// codes in a byte.
constexpr int kMaxHead = 0x7FFF;
constexpr int kMaxInkCode = 0xFF;
constexpr int kMaxNozzle = 0x7FFF;

bool ListValid(const qzcgMissingNozzle* nozzles, int count)
{
    if (count < 0 || (count > 0 && nozzles == nullptr))
        return false;
    int perInk[kMaxInkCode + 1] = {};
    for (int i = 0; i < count; ++i) {
        const qzcgMissingNozzle& n = nozzles[i];
        if (n.head < 0 || n.head > kMaxHead || n.inkCode < 0 || n.inkCode > kMaxInkCode || n.nozzle < 0 ||
            n.nozzle > kMaxNozzle)
            return false;
        if (++perInk[n.inkCode] > QZCG_MISSING_NOZZLES_PER_INK)
            return false;
    }
    return true;
}

}  // namespace

QZ_EXPORT int qzcgSetMissingNozzles(const qzcgMissingNozzle* nozzles, int count)
{
    if (lp_info == nullptr || lp_info->hTolva != nullptr)
        return QZCG_ERR_FAILURE;
    if (!ListValid(nozzles, count))
        return QZCG_ERR_PARAM;
    try {
        IRAC_SetHostMissingNozzles(nozzles, static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return QZCG_ERR_NOMEMORY;
    }
    return QZCG_OK;
}

QZ_EXPORT int qzcgGetUnprintedRasters(unsigned int* count)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (count == nullptr)
        return QZCG_ERR_PARAM;
    static_assert(UINT_MAX >= UINT32_MAX, "the count fits the host's unsigned int");
    *count = lp_info->unprintedRasters;
    return QZCG_OK;
}
