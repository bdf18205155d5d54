/*
 * Keeps one process-wide copy of the host's missing-nozzle list; a new list is built aside and
 * swapped in, so a failed copy leaves the old one.
 */
#include "passengine/frontend/IracMissingNozzles.h"

#include <vector>

namespace {

std::vector<qzcgMissingNozzle>& HostList()
{
    static std::vector<qzcgMissingNozzle> list;
    return list;
}

}  // namespace

void IRAC_SetHostMissingNozzles(const qzcgMissingNozzle* list, size_t count)
{
    std::vector<qzcgMissingNozzle> copy;
    if (count != 0 && list != nullptr) copy.assign(list, list + count);
    HostList().swap(copy);
}

const qzcgMissingNozzle* IRAC_GetHostMissingNozzles(uint32_t* count)
{
    const std::vector<qzcgMissingNozzle>& list = HostList();
    *count = static_cast<uint32_t>(list.size());
    return list.empty() ? nullptr : list.data();
}
