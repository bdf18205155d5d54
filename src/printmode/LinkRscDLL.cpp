/*
 * Fetches link tables as type-3000 resources, each view freeing its copy through qzs_FreeResource.
 */
#include "printmode/LinkRscDLL.h"

#include "platform/ResourceFile.h"

LinkWords CLinkRscDLL::FetchLinkTable(uint16_t id) const
{
    uint32_t size = 0;
    void* data = qzs_GetResource(id, kLinkResourceType, &size);
    if (!data) return {};
    return LinkWords(data, size, qzs_FreeResource);
}
