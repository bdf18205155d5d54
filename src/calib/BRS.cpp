/*
 * Drives one banding-correction run in the correction core through CBRSDLL. The constructor copies
 * the job's setup into the kind, length, mode and service blocks. StartBRS loads correction data
 * if needed and starts the core; StartPageBRS and ResetPageBRS act on the running handle. EndBRS,
 * also run by the destructor, releases the handle, and any failing core call ends the run.
 */
#include "calib/BRS.h"

#include <algorithm>

#include "calib/CalibDLL.h"
#include "printmode/DebugExport.h"
#include "platform/Mem.h"
#include "platform/QzfDefaults.h"
#include "platform/ZeroScan.h"

namespace {

constexpr int kFileNotRead = -100;
constexpr int kNoFileData = -101;
constexpr int kMissingPointer = -102;
constexpr int kNoBinder = -103;
constexpr int kNoRun = -104;

}  // namespace

CBRS::CBRS(const tagBRSINITSTRUCT* init)
    : m_dll(init != nullptr ? init->pBRSDLL : nullptr),
      m_values{},
      m_hasPath(init != nullptr && init->pszCorrectionFile != nullptr)
{
    if (init == nullptr) return;
    m_values[0] = init->banner;
    m_values[1] = init->t4;
    m_values[2] = init->flagA;
    m_values[3] = init->flagB;
    m_values[4] = init->paperSourceSwitch;
    if (m_hasPath) m_path = init->pszCorrectionFile;

    m_kind.data = init->pCorrectionData;
    m_kind.printerValue = init->printerValue;
    m_kind.notHighSpeed = init->highSpeed == 0 ? 1 : 0;
    m_kind.reserved = 0;
    m_kind.paperSource = static_cast<uint32_t>(GetPaperSource());

    // A nonzero banner value replaces the page length with kBannerLength.
    m_init.length = m_values[0] != 0 ? kBannerLength : init->pageLength;

    m_mode.mode = 1;
    m_mode.instance = init->pIracInstance;
    m_mode.getValue = reinterpret_cast<void*>(init->pfnGetValue);
    // required points at this object's own instance field, so the mode block is valid only inside
    // this object.
    m_mode.required = &m_mode.instance;

    m_services.Alloc = &Mem_Alloc;
    m_services.Free = &Mem_Free;
    m_services.Copy = &Mem_Copy2;
    m_services.Move = &Mem_Move;
    m_services.Fill = &Mem_Set;
    m_services.Search = &QZF_memsearch;
    m_services.ReverseSearch = &QZF_memrsearch;
    m_services.DebugLog = &QZF_DebugLog;
}

CBRS::~CBRS() { EndBRS(); }

int CBRS::StartBRS()
{
    if (m_dll == nullptr) return kNoBinder;
    // While a run exists, the call returns 0 without reloading or restarting.
    if (m_handle != nullptr) return 0;  // already running
    if (m_kind.data == nullptr) {
        // The file is opened only when no data was given and it isn't loaded yet; its data stays
        // owned by m_file.
        if (!m_hasPath || (m_file.m_uiLoaded == 0 && m_file.Open(m_path.c_str()) != 1))
            return kFileNotRead;
        if (m_file.m_pData == nullptr || m_file.m_uiSize == 0) return kNoFileData;
        m_kind.data = m_file.m_pData;
    }
    _DEBUG_EXPORT(kDebugKind, static_cast<int>(sizeof m_kind), &m_kind);
    _DEBUG_EXPORT(kDebugLength, static_cast<int>(sizeof m_init.length), &m_init.length);
    if (m_mode.instance == nullptr || m_mode.getValue == nullptr) return kMissingPointer;

    void* handle = nullptr;
    const int rc = m_dll->BRSCore_Start(&handle, &m_kind, &m_init, &m_mode, &m_services);
    // The handle is kept even on failure so that EndBRS can end whatever the core returned.
    m_handle = handle;
    if (rc != 0) EndBRS();
    return ConvertBRSError(rc);
}

int CBRS::StartPageBRS()
{
    if (m_handle == nullptr) return kNoRun;
    const int rc = m_dll->BRSCore_PageInit(m_handle);
    if (rc != 0) EndBRS();
    return ConvertBRSError(rc);
}

int CBRS::ResetPageBRS(int n)
{
    if (m_handle == nullptr) return kNoRun;
    // The page shrinks by the skipped lines; it never goes below 0.
    const int64_t length = std::clamp<int64_t>(int64_t{m_init.length} - n, 0, UINT32_MAX);
    tagBRSPAGEINFO info{static_cast<uint32_t>(length)};
    const int rc = m_dll->BRSCore_ResetPageInfo(m_handle, &info);
    if (rc != 0) EndBRS();
    return ConvertBRSError(rc);
}

int CBRS::EndBRS()
{
    // Clearing the handle makes repeated calls do nothing; the result is always 0.
    if (m_handle != nullptr && m_dll != nullptr) m_dll->BRSCore_End(m_handle);
    m_handle = nullptr;
    return 0;
}
