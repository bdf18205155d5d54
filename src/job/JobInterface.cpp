// The exported job interface: validates the handle against the live jobs,
// writes the call and its records to the job's debug log, up-converts the
// host records and calls the job object. No exception leaves an entry.
#include "job_interface.h"

#include <mutex>
#include <new>
#include <set>

#include "job/JobDump.h"
#include "job/JobQueries.h"
#include "job/JobRecordConvert.h"
#include "job/Tolva.h"
#include "platform/DVQLog.h"
#include "platform/ResourceFile.h"

namespace {

// Returned for a null or unconvertible record, and for a resource file that is missing or cannot
// be loaded.
constexpr int kBadRecord = -1;
// Returned when an allocation fails, including a resource load that answers -2.
constexpr int kNoMemory = -4;
// Returned for a null handle pointer, for a handle that is not a live job, and for a job without a
// log.
constexpr int kBadHandle = -5;
// Returned for any exception caught in an entry.
constexpr int kException = -10;

std::mutex g_jobsLock;
// Holds every job that InitJob built and DestroyJob has not yet removed. A handle is used only
// after it is found here, so an unknown or freed address is refused.
std::set<const CTolva*> g_jobs;  // the live job objects

// Compares addresses only; the job object is not touched.
bool IsLive(const CTolva* job)
{
    std::lock_guard<std::mutex> hold(g_jobsLock);
    return g_jobs.count(job) != 0;
}

// Called only after CTolva::InitJob succeeded, so every listed job finished its initialization.
void Register(const CTolva* job)
{
    std::lock_guard<std::mutex> hold(g_jobsLock);
    g_jobs.insert(job);
}

// Erasing an address that is not listed does nothing.
void Unregister(const CTolva* job)
{
    std::lock_guard<std::mutex> hold(g_jobsLock);
    g_jobs.erase(job);
}

// One message when the job has a log (the entries pass none while the log
// directory is missing).
template <typename... Args>
void Msg(CDVQLog* log, const char* tag, const char* format, Args... args)
{
    // Writes whenever a log is given, without checking the enabled state; callers silence it by
    // passing null.
    if (log != nullptr)
        log->_MESSAGE_X(tag, format, args...);
}

void Log(CDVQLog* log, const char* tag, const std::string& text)
{
    // Both a null log and a disabled log directory skip the message.
    if (log != nullptr && CDVQLog::IsEnabled())
        log->_MESSAGE_X(tag, "%s", text.c_str());
}

// The common frame of the entries on a running job: handle checks, the
// entry's tag, the call, and its end or failure message.
template <typename F>
int OnJob(HTOLVA3 handle, const char* tag, const char* failure, F call)
{
    // The handle is checked against the live set before the job's log is read, and the log is
    // checked before the call, so the call only ever gets a live job with a log.
    try {
        auto* job = static_cast<CTolva*>(handle);
        if (job == nullptr || !IsLive(job)) {
            CDVQLog::_STATIC_MESSAGE_X(tag, "Illegal HTOLVA3 handle   ErrorCode=%d\n\n", kBadHandle);
            return kBadHandle;
        }
        CDVQLog* log = job->GetCDVQLog();
        if (log == nullptr) {
            // Only GetInkAmount reports a missing log under its own tag; every other entry writes
            // this message under InitPage's tag.
            const bool own = std::string(tag) == "ORNUAPI2::GetInkAmount()";
            CDVQLog::_STATIC_MESSAGE_X(own ? tag : "ORNUAPI2::InitPage()",
                                       "Illegal Tolva3 handle (CDVQLog)   ErrorCode=%d\n\n", kBadHandle);
            return kBadHandle;
        }
        // One look for the log directory per call: without it nothing is
        // formatted or written (every band passes here).
        if (!CDVQLog::IsEnabled())
            return call(*job, static_cast<CDVQLog*>(nullptr));
        // An empty message marks the entry; afterwards comes the End message on 0, or the failure
        // format filled with the status.
        log->_MESSAGE_X(tag, "%s", "");
        const int status = call(*job, log);
        if (status != 0)
            log->_MESSAGE_X(tag, failure, status);
        else
            log->_MESSAGE_X(tag, "End   ErrorCode=%d\n\n", 0);
        return status;
    } catch (...) {
        // Any exception, from the frame or from the call body, becomes -10.
        return kException;
    }
}

// Up-converted host records of InitJob and ResetJob, with the working
// structure pointing at the converted media options and job data.
struct Converted {
    // The converted records are held by value, and prt's media and job pointers are aimed at the
    // members below. A Converted must therefore stay in place while the job reads prt, because a
    // copy would still point into the original.
    tagPRTSTRUCT3_12 prt{};
    tagMEDIAOPT_8 media{};
    tagJOBDATA_6 job{};
    // Set by the PRTSTRUCT3 conversion; InitJob builds the job with 1 when it is true and 0
    // otherwise.
    bool highDepth = false;
};

// Converts and dumps; 0 or -1 (a version-0 record, logged).
int ConvertJobRecords(CDVQLog* log, const char* tag, PRTSTRUCT3* prt, TOLVAOPT* opt, Converted& c)
{
    // The main record is converted first, because its converted copy holds the pointers to every
    // other record.
    if (UpConvertPRTSTRUCT3(prt, &c.prt, &c.highDepth) != 0) {
        Msg(log, tag, "illegal structure version (PRTSTRUCT3)   ErrorCode=%d\n\n", kBadRecord);
        return kBadRecord;
    }
    // The check function registered is the one from the converted record.
    _DEBUG_SET_FUNCTION(c.prt.lpCheckFunc);
    // The enabled state is read once, so all dumps of one call agree.
    const bool on = CDVQLog::IsEnabled();
    if (on) {
        Log(log, tag, DumpPRTSTRUCT3(c.prt));
        // The resource options are dumped as the host passed them; they are never converted.
        Log(log, tag, DumpTOLVAOPT(*opt));
        if (c.prt.lpCutCmdData) Log(log, tag, DumpCUTCMD(*c.prt.lpCutCmdData));
    }
    // Media options and job data are optional: a null pointer skips the conversion and stays null.
    if (c.prt.lpMediaOpt != nullptr) {
        if (UpConvertMEDIAOPT(c.prt.lpMediaOpt, &c.media) != 0) {
            Msg(log, tag, "illegal structure version (MEDIAOPT)   ErrorCode=%d\n\n", kBadRecord);
            return kBadRecord;
        }
        // Redirected only after a successful conversion, so the job reads the converted copy,
        // never the host's record.
        c.prt.lpMediaOpt = &c.media;
        if (on) Log(log, tag, DumpMEDIAOPT(c.media));
    }
    if (c.prt.lpJobData != nullptr) {
        if (UpConvertJOBDATA(c.prt.lpJobData, &c.job) != 0) {
            Msg(log, tag, "illegal structure version (JOBDATA)   ErrorCode=%d\n\n", kBadRecord);
            return kBadRecord;
        }
        c.prt.lpJobData = &c.job;
        if (on) Log(log, tag, DumpJOBDATA(c.job));
    }
    // Trim and BRS data are dumped, but neither converted nor redirected.
    if (on && c.prt.lpTrimInfo) Log(log, tag, DumpTRIMINFO(*c.prt.lpTrimInfo));
    if (on && c.prt.lpBRSData) Log(log, tag, DumpBRSDATA(*c.prt.lpBRSData));
    return 0;
}

}  // namespace

QZ_EXPORT int InitJob(HTOLVA3* handle, PRTSTRUCT3* prt, TOLVAOPT* opt)
{
    static const char* const tag = "ORNUAPI2::InitJob()";
    // A null handle pointer returns -5 with nothing written. Otherwise the handle is cleared
    // before any other check, so every later failure leaves the host holding null.
    if (handle == nullptr)
        return kBadHandle;
    *handle = nullptr;
    if (prt == nullptr || opt == nullptr)
        return kBadRecord;
    // Without a resource file no print mode can be built. The resource index
    // is process-wide: a refusal here leaves it (and so a job that runs on
    // it) as it was.
    const char* rscFile = opt->lppszRsc_File != nullptr && opt->NumRsc > 0 ? opt->lppszRsc_File[0] : nullptr;
    // Example: NumRsc 0 or a null array gives -1 here, before anything is allocated.
    if (rscFile == nullptr) {
        CDVQLog::_STATIC_MESSAGE_X(tag, "no resource file   ErrorCode=%d\n\n", kBadRecord);
        return kBadRecord;
    }
    CDVQLog* log = nullptr;
    CTolva* job = nullptr;
    try {
        // The log is created before conversion, so conversion errors can be written to it.
        log = new (std::nothrow) CDVQLog;
        if (log == nullptr) {
            CDVQLog::_STATIC_MESSAGE_X(tag, "failed to allocate memory (CDVQLog)   ErrorCode=%d\n\n", kNoMemory);
            return kNoMemory;
        }
        Converted c;
        // A bad record stops the call before the resource index is touched.
        if (ConvertJobRecords(log, tag, prt, opt, c) != 0) {
            delete log;
            return kBadRecord;
        }
        // The new file is indexed before the old index goes: one that cannot
        // be opened or indexed leaves the index that a job running beside
        // this one reads, and makes no job.
        const int loaded = qzs_resReplaceFile(rscFile);
        if (loaded != 0) {
            // -2 from the loader means out of memory and gives -4; any other nonzero answer gives
            // -1.
            const int status = loaded == -2 ? kNoMemory : kBadRecord;
            Msg(log, tag, "failed to load the resource file   ErrorCode=%d\n\n", status);
            delete log;
            return status;
        }
        // Built only after the index was replaced, with 1 when the converted record asked for high
        // depth and 0 otherwise.
        job = new (std::nothrow) CTolva(c.highDepth ? 1 : 0);
        if (job == nullptr) {
            log->_MESSAGE_X(tag, "failed to allocate memory   ErrorCode=%d\n\n", kNoMemory);
            delete log;
            return kNoMemory;
        }
        // The log is attached before CTolva::InitJob, so the job can write to it.
        job->SetCDVQLog(log);
        const int status = job->InitJob(&c.prt, opt);
        if (status == 0) {
            // Registered before the handle is written; only registered jobs pass the entries'
            // handle check.
            Register(job);
            *handle = job;
            log->_MESSAGE_X(tag, "End   ErrorCode=%d\n\n", 0);
            return 0;
        }
        log->_MESSAGE_X(tag, "failed to CTolva::InitJob()   ErrorCode=%d\n\n", status);
        // Detached before both are deleted, so the job no longer holds the log once it is freed.
        job->SetCDVQLog(nullptr);
        delete log;
        delete job;
        return status;
    } catch (...) {
        // job is still null when the exception came before it was built; deleting null does
        // nothing.
        if (job != nullptr) job->SetCDVQLog(nullptr);
        delete job;
        delete log;
        return kException;
    }
}

QZ_EXPORT int ResetJob(HTOLVA3* handle, PRTSTRUCT3* prt, TOLVAOPT* opt)
{
    static const char* const tag = "ORNUAPI2::ResetJob()";
    // The records are checked before the handle value, so null records give -1 even for a dead
    // handle.
    if (handle == nullptr)
        return kBadHandle;
    if (prt == nullptr || opt == nullptr)
        return kBadRecord;
    // *handle is read but never written, so the same job carries on with the freshly converted
    // records.
    return OnJob(*handle, tag, "failed to CTolva::ResetJob()   ErrorCode=%d\n\n", [&](CTolva& job, CDVQLog* log) {
        // Lives inside the call body, through job.ResetJob.
        Converted c;
        if (ConvertJobRecords(log, tag, prt, opt, c) != 0)
            return kBadRecord;
        return job.ResetJob(&c.prt, opt);
    });
}

QZ_EXPORT int InitPage(HTOLVA3 handle, HTSTRUCT3* ht)
{
    static const char* const tag = "ORNUAPI2::InitPage()";
    return OnJob(handle, tag, "failed to CTolva::InitPage()   ErrorCode=%d\n\n", [&](CTolva& job, CDVQLog* log) {
        tagHTSTRUCT3_5 h{};
        // A conversion failure returns -1 before the job sees the page.
        if (UpConvertHTSTRUCT3(ht, &h) != 0) {
            Msg(log, tag, "illegal structure version (HTSTRUCT3)   ErrorCode=%d\n\n", kBadRecord);
            return kBadRecord;
        }
        if (CDVQLog::IsEnabled()) {
            Log(log, tag, DumpHTSTRUCT3(h));
            if (h.lpGRYX_params) Log(log, tag, DumpGRYX_PARAMS(*h.lpGRYX_params));
        }
        // The two fields below are written back whatever status this returns.
        const int status = job.InitPage(&h);
        // The adjusted colour correction and halftone type reach the host's record.
        ht->color_correction = h.color_correction;
        ht->halftone_type = h.halftone_type;
        return status;
    });
}

QZ_EXPORT int BandOut(HTOLVA3 handle, tagRECT* clip, tagBANDBMP* bitmap, void* second, tagRECT* band,
                      tagOSDEP3* osdep)
{
    static const char* const tag = "ORNUAPI2::BandOut()";
    return OnJob(handle, tag, "failed to CTolva::BandOut()   ErrorCode=%d\n\n", [&](CTolva& job, CDVQLog* log) {
        // Checked inside OnJob, so a dead handle gives -5 before a null pointer gives -1.
        if (clip == nullptr || bitmap == nullptr || band == nullptr)
            return kBadRecord;
        // With osdep, its band header is logged; without it, the second bitmap's address is.
        if (log != nullptr && osdep != nullptr)
            log->_MESSAGE_X(tag, "wBandNum = %u\nwCMD = %u\ndwSize = %u (not use)\nImageFrameSize = %u\n",
                            osdep->wBandNum, osdep->wCMD, osdep->dwSize, osdep->ImageFrameSize);
        else if (log != nullptr)
            log->_MESSAGE_X(tag, "secondBitmap = 0x%p\n", second);
        // The host's clip is copied, so the trimming below never changes the host's rectangle.
        tagRECT c = *clip;
        const tagRECT b = *band;
        // A warning is logged only when the clip had to be trimmed to the band.
        if (OptimizeParamsBandOut(&c, &b) && log != nullptr)
            log->_MESSAGE_X(tag, "%s", "Warning: Optimized Parameters\n");
        // second is passed on as a band bitmap.
        return job.BandOut(&c, bitmap, static_cast<tagBANDBMP*>(second), &b, osdep);
    });
}

QZ_EXPORT int TerminatePage(HTOLVA3 handle)
{
    // Takes no record; the job's answer passes through the frame unchanged.
    return OnJob(handle, "ORNUAPI2::TerminatePage()", "failed to CTolva::TerminatePage()   ErrorCode=%d\n\n",
                 [&](CTolva& job, CDVQLog*) { return job.TerminatePage(); });
}

QZ_EXPORT int TerminatePageEx(HTOLVA3 handle, TPINFOSTRUCT* info)
{
    static const char* const tag = "ORNUAPI2::TerminatePageEx()";
    return OnJob(handle, tag, "failed to CTolva::TerminatePageEx()   ErrorCode=%d\n\n", [&](CTolva& job, CDVQLog* log) {
        // Null info gives -1 before anything is dumped.
        if (info == nullptr)
            return kBadRecord;
        Log(log, tag, DumpTPINFOSTRUCT(*info));
        return job.TerminatePageEx(info);
    });
}

QZ_EXPORT int DestroyJob(HTOLVA3 handle)
{
    static const char* const tag = "ORNUAPI2::DestroyJob()";
    // The job object's own teardown runs inside the usual frame, with its messages.
    int status = OnJob(handle, tag, "failed to CTolva::DestroyJob()   ErrorCode=%d\n\n",
                       [&](CTolva& job, CDVQLog*) { return job.DestroyJob(); });
    // Only a handle that OnJob refused returns here, and that job is then neither removed nor
    // freed.
    if (status == kBadHandle)
        return status;
    // The job and its log go whatever the job object answered.
    auto* job = static_cast<CTolva*>(handle);
    // Removed from the live set before it is freed, so no later entry accepts the address.
    Unregister(job);
    // The log is taken and detached before the job is deleted and freed after it, so the job holds
    // no log while it is destroyed.
    CDVQLog* log = job->GetCDVQLog();
    job->SetCDVQLog(nullptr);
    try {
        delete job;
    } catch (...) {
        // status keeps DestroyJob's answer unless the delete throws.
        status = kException;
    }
    delete log;
    return status;
}

QZ_EXPORT int GetInkAmount(HTOLVA3 handle, uint32_t* amounts)
{
    // A null output array gives -1 without calling the job.
    return OnJob(handle, "ORNUAPI2::GetInkAmount()", "failed to CTolva::GetInkAmount()   ErrorCode=%d\n\n",
                 [&](CTolva& job, CDVQLog*) { return amounts ? job.GetInkAmount(amounts) : kBadRecord; });
}

QZ_EXPORT int GetInkPlaneCount(HTOLVA3 handle, uint32_t* planes)
{
    return OnJob(handle, "ORNUAPI2::GetInkPlaneCount()", "failed to CTolva::GetInkPlaneCount()   ErrorCode=%d\n\n",
                 [&](CTolva& job, CDVQLog*) {
                     if (planes == nullptr)
                         return kBadRecord;
                     *planes = job.GetInkPlaneCount();
                     // Success is 0; the count itself goes out through planes.
                     return 0;
                 });
}

// Carries no QZ_EXPORT, unlike the other entries.
int GetUnprintedRasters(HTOLVA3 handle, uint32_t* count)
{
    return OnJob(handle, "ORNUAPI2::GetUnprintedRasters()",
                 "failed to CTolva::GetUnprintedRasters()   ErrorCode=%d\n\n", [&](CTolva& job, CDVQLog*) {
                     if (count == nullptr)
                         return kBadRecord;
                     *count = job.GetUnprintedRasters();
                     return 0;
                 });
}

// Trims clip to the band's own size, from (0, 0) to (width, height). It returns nonzero only when
// a side moved, and null pointers give 0.
QZ_EXPORT int OptimizeParamsBandOut(tagRECT* clip, const tagRECT* band)
{
    if (clip == nullptr || band == nullptr)
        return 0;
    // Width and height are taken in 64 bits, so right minus left cannot overflow.
    const int64_t w = int64_t{band->right} - band->left;
    const int64_t h = int64_t{band->bottom} - band->top;
    const tagRECT before = *clip;
    if (clip->left < 0) clip->left = 0;
    if (clip->top < 0) clip->top = 0;
    // Example: band (0, 100, 640, 164) gives w 640 and h 64, and clip (-5, 10, 700, 40) becomes
    // (0, 10, 640, 40); the call returns 1.
    if (clip->right > w) clip->right = static_cast<int32_t>(w);
    if (clip->bottom > h) clip->bottom = static_cast<int32_t>(h);
    return before.left != clip->left || before.top != clip->top || before.right != clip->right ||
           before.bottom != clip->bottom;
}
