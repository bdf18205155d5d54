// The exported host interface: the heap hooks, start-up and release, and
// the option and attribute queries. The job and page functions need the
// job interface; until it is present they report failure.
#include <cstring>

#include "api/HostState.h"
#include "api/PrintOptions.h"
#include "api/PrintStream.h"
#include "api/RasterPipeline.h"
#include "job/JobQueries.h"
#include "job_interface.h"
#include "passengine/frontend/IracMissingNozzles.h"
#include "platform/HostClock.h"
#include "platform/ResourceFile.h"
#include "qzcg.h"


namespace {


// Frees the page's raster context and pipeline.
void FreePipeline(tagQZCGINFO* info)
{
    qzcg_raster_free(static_cast<RasterContext*>(info->lpRasterContext));
    raster_helper_destroy_pipeline(static_cast<RasterPipeline*>(info->lpPipeline));
    info->lpRasterContext = nullptr;
    info->lpPipeline = nullptr;
}

void FreeBandBuffer(tagQZCGINFO* info)
{
    if (info->bandBmp.Bits != nullptr && qzsMemFree != nullptr)
        qzsMemFree(info->bandBmp.Bits);
    info->bandBmp = {0, nullptr};
}

// The job's option block: the resource path and the spool function.
struct JobOptions {
    const char* rsc[1];
    TOLVAOPT opt;
    explicit JobOptions(const char* path) : rsc{path}, opt{nullptr, nullptr, rsc, 1, &print_spool, nullptr} {}
};


// A page is open from a successful qzcgStartPage to its end.
bool PageOpen(const tagQZCGINFO* info)
{
    return info->lpRasterContext != nullptr;
}

// Ends the open page: the rows the pipeline holds and the last band go to
// the job, the job ends the page (abort drops what it still holds) and the
// pipeline is freed. QZCG_OK or QZCG_ERR_FAILURE.
int EndOpenPage(tagQZCGINFO* info, int abort)
{
    ++info->pageInfo[PAGE_INFO_PAGE_COUNT];
    int done = 0;
    qzcg_raster_print(static_cast<RasterContext*>(info->lpRasterContext), nullptr, 0, 0, &done);
    int lastBand = 0;
    const tagRECT b = info->bandRect;
    if (!abort && b.bottom - b.top >= 1 && b.bottom <= info->rowLimit) {
        // The last one or two rows of the page.
        info->clipRect = {0, 0, b.right, b.bottom - b.top};
        tagRECT band{0, b.top, b.right, b.bottom};
        lastBand = BandOut(info->hTolva, &info->clipRect, &info->bandBmp, nullptr, &band, nullptr);
    }
    TPINFOSTRUCT tp{1, abort ? 1u : 0u};
    const int status = TerminatePageEx(info->hTolva, &tp);
    uint32_t unprinted = 0;
    info->unprintedRasters = GetUnprintedRasters(info->hTolva, &unprinted) == 0 ? unprinted : 0;
    FreePipeline(info);
    return status != 0 || lastBand != 0 ? QZCG_ERR_FAILURE : QZCG_OK;
}

// Writes the job header and creates the job from the state's records. The
// stream is held meanwhile, so a job that cannot be created writes nothing.
// QZCG_OK (info->hTolva set) or QZCG_ERR_FAILURE.
int OpenJob(tagQZCGINFO* info)
{
    JobOptions options(info->lpszResourceFile);
    HoldPrintStream();
    HTOLVA3 handle = nullptr;
    if (StartJob(info->szJobName) != 0 || InitJob(&handle, &info->prtStruct, &options.opt) != 0) {
        DropHeldPrintStream();
        return QZCG_ERR_FAILURE;
    }
    if (SendHeldPrintStream() != QZCG_OK) {
        DestroyJob(handle);
        return QZCG_ERR_FAILURE;
    }
    info->hTolva = handle;
    return QZCG_OK;
}

// Frees the state block and everything it owns; the next session starts
// from the default print options.
void ReleaseState()
{
    IRAC_SetHostMissingNozzles(nullptr, 0);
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
    ww_ResetChoices();
    qzsPrintStream = nullptr;
}

}  // namespace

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
    // A second start-up without release: the first session ends first as
    // qzcgRelease ends it, with the callbacks it was allocated with.
    qzcgRelease();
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
    tagQZCGINFO* info = lp_info;
    if (info == nullptr)
        return QZCG_OK;
    // A page still open ends as qzcgEndPage(0) ends it (its rows print); a
    // job still open is then ended without its trailer.
    if (PageOpen(info))
        EndOpenPage(info, 0);
    FreePipeline(info);
    if (info->hTolva != nullptr) {
        DestroyJob(info->hTolva);
        info->hTolva = nullptr;
    }
    FreeBandBuffer(info);
    // The reserved switch asks for an empty closing job.
    if (info->pageInfo[PAGE_INFO_SWITCH_CLOSE] != 0) {
        info->prtStruct.ex_option |= EX_OPTION_BJ;
        if (OpenJob(info) == QZCG_OK && DestroyJob(info->hTolva) == 0)
            EndJob();
        info->hTolva = nullptr;
    }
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

QZ_EXPORT int qzcgStartJob(qzcgPrintStreamFunc printStream, const char* jobName)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr)
        return QZCG_ERR_FAILURE;
    if (printStream == nullptr || jobName == nullptr || strnlen(jobName, kJobNameSize) == kJobNameSize)
        return QZCG_ERR_PARAM;
    // One job at a time: nothing is written for a second one.
    if (info->hTolva != nullptr)
        return QZCG_ERR_FAILURE;
    if (optionHandlerInterface.ConvertPrintParam(&info->prtStruct, &info->htStruct, info->pageInfo) != 0)
        return QZCG_ERR_PARAM;
    qzsPrintStream = printStream;
    info->prtStruct.ex_option |= EX_OPTION_NJ;
    std::memset(info->szJobName, 0, sizeof info->szJobName);
    std::memcpy(info->szJobName, jobName, strnlen(jobName, kJobNameSize - 1));
    info->pageInfo[PAGE_INFO_PAGE_COUNT] = 1;
    ClearPrintStreamError();
    FreeBandBuffer(info);
    return OpenJob(info);
}

QZ_EXPORT int qzcgStartPage(void)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr || info->hTolva == nullptr)
        return QZCG_ERR_FAILURE;
    // A page is open: its pipeline stays.
    if (info->lpRasterContext != nullptr || info->lpPipeline != nullptr)
        return QZCG_ERR_FAILURE;
    uint32_t raster[RI_WORDS] = {};
    converter_set_rasterinfo_from_parameter_1(&info->prtStruct, raster);
    converter_set_rasterinfo_from_parameter_2(info->pageInfo, raster);
    RasterPipeline* pipeline = raster_helper_create_pipeline(raster);
    if (pipeline == nullptr)
        return QZCG_ERR_FAILURE;
    info->lpPipeline = pipeline;
    RasterContext* context = nullptr;
    if (qzcg_raster_init(&context, RasterSink{info, &pipeRasterOut}, pipeline) != 0) {
        FreePipeline(info);
        return QZCG_ERR_FAILURE;
    }
    info->lpRasterContext = context;
    info->rowLimit = info->prtStruct.src_print_area_ex.y;
    info->clipRect = {0, 0, 0, 0};
    info->bandRect = {0, 0, 0, 0};
    if (InitPage(info->hTolva, &info->htStruct) != 0) {
        FreePipeline(info);
        return QZCG_ERR_FAILURE;
    }
    return QZCG_OK;
}

QZ_EXPORT int qzcgRasterOut(const unsigned char* row, int byteCount, int pixelWidth)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr || info->lpRasterContext == nullptr)
        return QZCG_ERR_FAILURE;
    if (byteCount < 0 || row == nullptr)
        return QZCG_ERR_PARAM;
    int done = 0;
    return qzcg_raster_print(static_cast<RasterContext*>(info->lpRasterContext), row, byteCount, pixelWidth, &done);
}

QZ_EXPORT int qzcgEndPage(int abort)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr || !PageOpen(info))
        return QZCG_ERR_FAILURE;
    return EndOpenPage(info, abort);
}

QZ_EXPORT int qzcgEndJob(void)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr || info->hTolva == nullptr)
        return QZCG_ERR_FAILURE;
    // A page still open ends first, as qzcgEndPage(0) ends it; its failure
    // is the result, and the job still ends.
    const int page = PageOpen(info) ? EndOpenPage(info, 0) : QZCG_OK;
    FreePipeline(info);
    const int status = DestroyJob(info->hTolva);
    info->hTolva = nullptr;
    FreeBandBuffer(info);
    if (status != 0)
        return QZCG_ERR_FAILURE;
    const int trailer = EndJob();
    return page != QZCG_OK ? page : trailer;
}
