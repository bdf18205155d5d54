// Banding-correction run over the correction core: set up from the job's
// print mode and page length, started once per job, re-initialised per page.
#ifndef QZ_CALIB_BRS_H
#define QZ_CALIB_BRS_H

#include <cstdint>
#include <string>

#include "calib/CalibCode.h"
#include "platform/FileCtrl.h"
#include "qzf_common.h"

class CBRSDLL;

// Pass-engine value query handed to the correction core.
using BRSGetValueFunc = int (*)(void* instance, int id, void* value);

// Filled by the job object.
struct tagBRSINITSTRUCT {
    CBRSDLL* pBRSDLL;
    uint32_t printerValue;       // link value 10000
    uint32_t highSpeed;          // print-mode word HS bit
    uint32_t banner;             // the five run values: banner, T4, flag A, flag B,
    uint32_t t4;                 // and the paper-source switch (link value 10101)
    uint32_t flagA;
    uint32_t flagB;
    uint32_t paperSourceSwitch;
    const char* pszCorrectionFile;  // read when no correction data is given
    void* pCorrectionData;
    uint32_t pageLength;
    void* pIracInstance;         // required
    BRSGetValueFunc pfnGetValue; // required
};

// Correction kind handed to the core (24 bytes).
struct tagBRSKIND {
    void* data;
    uint32_t printerValue;
    uint32_t notHighSpeed;  // 1 when the print mode is not high speed
    uint32_t reserved;
    uint32_t paperSource;
};

struct tagBRSINIT {
    uint32_t length;  // lines of the page; a banner page is endless
};

struct tagBRSMODE {
    uint32_t mode;            // 1
    void* const* required;    // the two pointers below
    uint32_t reserved[2];
    void* instance;
    void* getValue;
};

struct tagBRSPAGEINFO {
    uint32_t length;
};

class CBRS {
public:
    static constexpr uint32_t kBannerLength = 21543311;
    static constexpr int kDebugKind = 2300;
    static constexpr int kDebugLength = 2301;

    explicit CBRS(const tagBRSINITSTRUCT* init);
    virtual ~CBRS();

    CBRS(const CBRS&) = delete;
    CBRS& operator=(const CBRS&) = delete;

    // 0 or a negative code: -100 correction file not readable, -101 no data
    // in it, -102 a required pointer missing, -103 no binder, else the
    // core's code converted.
    int StartBRS();
    // -104 without a run; a failing core ends the run.
    int StartPageBRS();
    // Page information {length - n}; -104 without a run; a failing core ends the run.
    int ResetPageBRS(int n);
    int EndBRS();
    int GetPaperSource() const { return m_values[4] == 1 ? 3 : 1; }
    static int ConvertBRSError(int e) { return e < 1 ? e : CalibLayerCode(-5000, e); }

    bool IsRunning() const { return m_handle != nullptr; }
    const tagBRSKIND& GetKind() const { return m_kind; }
    const tagBRSINIT& GetInit() const { return m_init; }
    const tagBRSMODE& GetModeBlock() const { return m_mode; }
    const QZF_COMMON& GetServices() const { return m_services; }

private:
    CBRSDLL* m_dll;
    void* m_handle = nullptr;
    uint32_t m_values[5];
    std::string m_path;
    bool m_hasPath;
    CFILECTRL m_file;
    tagBRSKIND m_kind{};
    tagBRSINIT m_init{};
    tagBRSMODE m_mode{};
    QZF_COMMON m_services{};
};

#endif
