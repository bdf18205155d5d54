// The exported host interface: the heap hooks, start-up and release, and
// the option and attribute queries. The job and page functions need the
// job interface; until it is present they report failure.
#include <cstring>

#include "api/HostState.h"
#include "api/PrintOptions.h"
#include "api/PrintStream.h"
#include "platform/HostClock.h"
#include "platform/ResourceFile.h"
#include "qzcg.h"

tagQZCGINFO* lp_info = nullptr;
qzcgAllocFunc qzsMemAlloc = nullptr;
qzcgFreeFunc qzsMemFree = nullptr;
qzcgLocalTimeFunc qzsGetLocalTime = nullptr;
qzcgPrintStreamFunc qzsPrintStream = nullptr;
qzcgAllocFunc memAlloc = nullptr;
qzcgFreeFunc memFree = nullptr;

namespace {

// Frees the state block and everything it owns.
void ReleaseState()
{
    if (lp_info == nullptr)
        return;
    SetHostClock(nullptr);
    if (lp_info->lpszResourceFile != nullptr && qzsMemFree != nullptr)
        qzsMemFree(lp_info->lpszResourceFile);
    lp_info->lpszResourceFile = nullptr;
    if (optionHandlerInterface.FreePrintParam != nullptr)
        optionHandlerInterface.FreePrintParam(&lp_info->prtStruct, &lp_info->htStruct,
                                              lp_info->pageInfo);
    if (qzsMemFree != nullptr)
        qzsMemFree(lp_info);
    lp_info = nullptr;
}

}  // namespace

QZ_EXPORT void qzcg_heap_set_extern_functions(qzcgAllocFunc alloc, qzcgFreeFunc free)
{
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

QZ_EXPORT int qzcgInitialize(const char* model, const qzcgCallbacks* callbacks)
{
    if (callbacks == nullptr)
        return QZCG_ERR_CALLBACK;
    const bool complete = callbacks->alloc != nullptr && callbacks->free != nullptr &&
                          callbacks->localTime != nullptr && callbacks->slot4 != nullptr &&
                          callbacks->slot5 != nullptr && callbacks->slot6 != nullptr &&
                          callbacks->slot7 != nullptr;
    if (!complete || model == nullptr) {
        // Refused before anything is released: a working state keeps its
        // block and the hooks it was allocated with. Without one, the hooks
        // are stored first, as the host expects.
        if (lp_info == nullptr) {
            qzsMemAlloc = callbacks->alloc;
            qzsMemFree = callbacks->free;
            qzsGetLocalTime = callbacks->localTime;
        }
        return complete ? QZCG_ERR_PARAM : QZCG_ERR_CALLBACK;
    }
    // A second start-up without release: the first state goes first, with
    // the callbacks it was allocated with.
    ReleaseState();
    qzsMemAlloc = callbacks->alloc;
    qzsMemFree = callbacks->free;
    qzsGetLocalTime = callbacks->localTime;
    ClearPrintStreamError();

    tagQZCGINFO* info = static_cast<tagQZCGINFO*>(qzsMemAlloc(sizeof(tagQZCGINFO)));
    if (info == nullptr)
        return QZCG_ERR_NOMEMORY;
    std::memset(info, 0, sizeof *info);
    lp_info = info;
    qzcg_heap_set_extern_functions(callbacks->alloc, callbacks->free);

    if (converter_enable_model_option_handler(model, &optionHandlerInterface) != 0 ||
        optionHandlerInterface.Init() != 0) {
        ReleaseState();
        return QZCG_ERR_PARAM;
    }
    if (optionHandlerInterface.InitPrintParam(&info->prtStruct, &info->htStruct, info->pageInfo) !=
        0) {
        // Without its media options the state is of no use.
        ReleaseState();
        return QZCG_ERR_NOMEMORY;
    }
    // The job's printer commands take their time from the host.
    SetHostClock(&GetHostLocalTime);
    return QZCG_OK;
}

QZ_EXPORT int qzcgRelease(void)
{
    // The closing job of the reserved release switch needs the job
    // interface; nothing in the library raises that switch.
    ReleaseState();
    return QZCG_OK;
}

QZ_EXPORT void qzcgGetVersion(int* major, int* minor)
{
    if (major != nullptr)
        *major = 1;
    if (minor != nullptr)
        *minor = 0;
}

QZ_EXPORT int qzcgSetResource(int type, const char* path)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (path == nullptr || type != QZCG_RESOURCE_FILE)
        return QZCG_ERR_PARAM;
    const size_t size = std::strlen(path) + 1;
    char* copy = static_cast<char*>(qzsMemAlloc(size));
    if (copy == nullptr)
        return QZCG_ERR_NOMEMORY;
    std::memcpy(copy, path, size);
    if (lp_info->lpszResourceFile != nullptr)
        qzsMemFree(lp_info->lpszResourceFile);
    lp_info->lpszResourceFile = copy;
    return QZCG_OK;
}

QZ_EXPORT int qzcgGetOptionList(int* count, const char** names)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (count == nullptr)
        return QZCG_ERR_PARAM;
    return optionHandlerInterface.GetOptionList(count, names);
}

QZ_EXPORT int qzcgGetChoiceList(const char* option, int* count, const char** names)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (option == nullptr || count == nullptr)
        return QZCG_ERR_PARAM;
    return optionHandlerInterface.GetChoiceList(option, count, names);
}

QZ_EXPORT int qzcgSetPrintOption(const char* option, const char* choice)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (option == nullptr || choice == nullptr)
        return QZCG_ERR_PARAM;
    return optionHandlerInterface.SetOptionChoiceByOrder(option, choice) != 0 ? QZCG_ERR_PARAM
                                                                               : QZCG_OK;
}

QZ_EXPORT int qzcgGetPageAttribute(int id, unsigned int* value)
{
    if (lp_info == nullptr)
        return QZCG_ERR_FAILURE;
    if (value == nullptr)
        return QZCG_ERR_PARAM;
    const uint32_t* page = lp_info->pageInfo;
    const uint32_t a = page[PAGE_INFO_SWITCH_CLOSE] != 0
                           ? (page[PAGE_INFO_SWITCH_6] == 0 ? 1 - (page[PAGE_INFO_PAGE_COUNT] & 1) : 0)
                           : (page[PAGE_INFO_SWITCH_10] != 0 ? 1 : 0);
    switch (id) {
    case QZCG_ATTR_PRINTABLE_WIDTH:
        *value = page[PAGE_INFO_ATTR_WIDTH];
        return QZCG_OK;
    case QZCG_ATTR_PRINTABLE_HEIGHT:
        *value = page[PAGE_INFO_ATTR_HEIGHT];
        return QZCG_OK;
    case QZCG_ATTR_SWITCH_A:
        *value = a;
        return QZCG_OK;
    case QZCG_ATTR_SWITCH_B:
        *value = page[PAGE_INFO_SWITCH_11] == 1 ? 1 : a;
        return QZCG_OK;
    default:
        return QZCG_ERR_PARAM;
    }
}

// ---- job and page functions ---------------------------------------------
// These run the job through the job interface, which is not part of the
// library yet: each reports failure rather than pretend to print.

QZ_EXPORT int qzcgStartJob(qzcgPrintStreamFunc, const char*)
{
    return QZCG_ERR_FAILURE;
}

QZ_EXPORT int qzcgStartPage(void)
{
    return QZCG_ERR_FAILURE;
}

QZ_EXPORT int qzcgRasterOut(const unsigned char*, int, int)
{
    return QZCG_ERR_FAILURE;
}

QZ_EXPORT int qzcgEndPage(int)
{
    return QZCG_ERR_FAILURE;
}

QZ_EXPORT int qzcgEndJob(void)
{
    return QZCG_ERR_FAILURE;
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
