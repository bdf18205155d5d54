// The job object behind the job interface's handle: owns every object of a
// job (engine binders, link tables, RGB widening, print mode, spooler, dot
// counts, geometry, calibration objects and the objects of one of three
// printer-language routes), builds them in InitJob, runs the pages and
// frees everything in one fixed order.
//
// Every operation stores its result in the status field and returns it.
// Thrown texts become -10 while objects are built and -15 while commands are
// sent; a thrown int is returned unchanged.
#ifndef QZ_JOB_TOLVA_H
#define QZ_JOB_TOLVA_H

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "job/JobMakers.h"
#include "job_records.h"
#include "printstream/SmlData.h"

class CJFKDLL;
class CLinkRscDLL;
class CTolvaSpooler;
class CMWCmd;
class CTolvaBuffer;
class CMWOutput;
class CHalftone;
class CPrtMode;
class CIRACDLL;
class CBRSDLL;
class CBRS;
class CCDGDLL;
class CCDG;
class CDVQTool;
class CRGBtoRGBX;
class CZRAS3V1;
class CEncodeBuffer;
class CDVQLog;

// Status codes of the job object.
enum : int {
    TOLVA_ERR_COMMAND_SET = -1,
    TOLVA_ERR_STATE = -2,
    TOLVA_ERR_WIDEN = -4,
    TOLVA_ERR_BUILD = -10,
    TOLVA_ERR_SEND = -15,
    TOLVA_ERR_STRING_LENGTH = -40,
    TOLVA_ERR_STRING_COPY = -41,
    TOLVA_ERR_MODE = -400,
};

// Debug-export ids of the instance cache.
enum : int {
    TOLVA_EXPORT_RESET_REFUSED = 1001,
    TOLVA_EXPORT_JOB_KEPT = 1002,
    TOLVA_EXPORT_REBUILD_FLAGGED = 1003,
    TOLVA_EXPORT_REBUILD = 1004,
};

// Deep copy of the host's job data.
struct tagJOBDATACACHE {
    uint8_t head[8];  // the first 8 bytes of the record (version)
    std::vector<unsigned char> inkSet;
    int32_t NumInkSetData = 0;
    std::string owner, doc, host, vendor, osVer, mediaInfo;
    uint32_t OwnerNameSize = 0, DocNameSize = 0, HostNameSize = 0;
    int32_t HostNameType = 0;
    uint32_t dwJobID = 0;
    uint32_t VenderInfoSize = 0, OsVerInfoSize = 0, MediaInfoSize = 0;
    bool hasInk = false;
    bool hasMediaInfo = false;
    std::vector<unsigned char> hddOption;
    int32_t NumHDDOption = 0;
    int32_t DisablePrinterErrorCheck = 0;
    bool present = false;
};

class CTolva {
public:
    // flag: the host's samples are 16 bits (src_format 132, 135, 138).
    explicit CTolva(int flag);
    virtual ~CTolva();
    CTolva(const CTolva&) = delete;
    CTolva& operator=(const CTolva&) = delete;

    void SetCDVQLog(CDVQLog* log) { m_pLog = log; }
    CDVQLog* GetCDVQLog() const { return m_pLog; }

    // Job set-up (prt is the job interface's converted working copy).
    int InitJob(tagPRTSTRUCT3_12* prt, tagOPTION* opt);
    int CreateMWCmd();
    int SetCDG(int halftoneType, int colorCorrection);
    int SetBRS();
    int SendStartDocCmd();

    // Pages.
    int InitPage(tagHTSTRUCT3_5* ht);
    int BandOut(const tagRECT* clip, tagBANDBMP* in, tagBANDBMP* second, const tagRECT* band, tagOSDEP3* osdep);
    int TerminatePage();
    int TerminatePageEx(tagTPINFOSTRUCT* info);
    int GetInkAmount(uint32_t* out);
    // The number of values GetInkAmount writes: one per counted plane.
    uint32_t GetInkPlaneCount() const;
    // Rasters of the page (the open one, else the last ended) that no pass
    // printed (CIRAC::GetUnprintedRasters); 0 off the raster-command route.
    uint32_t GetUnprintedRasters() const;
    // The print mode's border rectangle in printer dots: mode 0 none, 3 left
    // and right only, 15 all four sides; -1 marks a side without border.
    void SetBorderInfo(const tagRECT* in, tagRECT* out, int* mode) const;

    // Job end and the instance cache.
    int DestroyJob();
    void FreeInstance();
    void FreeCache();
    int bCachesJOBDATA(const tagJOBDATA_6* job);
    int IsEnableInstanceCache(const tagPRTSTRUCT3_12* prt);
    bool bCompareTRIMINFO(const tagTRIMINFO* trim) const;
    bool bCompareJOBDATA(const tagJOBDATA_6* job) const;
    bool bCompareMEDIAOPT(const tagMEDIAOPT_8* media) const;
    int ResetJob(tagPRTSTRUCT3_12* prt, tagOPTION* opt);

    // The end-mark band of a banner job ended with its page open: the band's
    // pixels (rows x row bytes), its band and clip rectangles and osdep.
    struct EndMark {
        std::vector<uint8_t> pixels;
        uint32_t rowBytes = 0;
        tagRECT band{}, clip{};
        tagOSDEP3 osdep{};
    };
    // Pure: the band for last band line L, print-area width w, source format,
    // source flag, x resolution and printer format. Empty when it would pass
    // the size limit.
    static bool BuildEndMark(uint32_t L, uint32_t w, uint32_t srcFormat, int sourceFlag, int32_t resX,
                             uint32_t prtFormat, EndMark& out);
    static constexpr uint64_t kEndMarkLimit = 64ull << 20;

    // Read access for the job interface and tests.
    int GetStatus() const { return m_lStatus; }
    uint32_t GetJobState() const { return m_ulJobState; }
    JobRoute GetRoute() const;
    CPrtMode* GetPrtMode() const { return m_pPrtMode; }
    CMWCmd* GetMWCmd() const { return m_pMWCmd; }
    CMWOutput* GetOutput() const { return m_pOutput; }
    CHalftone* GetPageObject() const { return m_pHalftone; }
    CTolvaBuffer* GetTolvaBuffer() const { return m_pTolvaBuffer; }
    CTolvaSpooler* GetSpooler() const { return m_pSpooler; }
    CBRS* GetBRS() const { return m_pBRS; }
    CCDG* GetCDG() const { return m_pCDG; }
    CBRSDLL* GetBRSDLL() const { return m_pBRSDLL; }
    CCDGDLL* GetCDGDLL() const { return m_pCDGDLL; }
    tagSMLDATA* GetJobDotCounts() const { return m_pJobDots; }
    tagSMLDATA* GetPageDotCounts() const { return m_pPageDots; }
    uint32_t GetDotCountBytes() const { return m_ulDotBytes; }
    const std::vector<uint8_t>& GetRasterCalib() const { return m_rasterCalib; }
    const std::vector<uint8_t>& GetIMSCalib() const { return m_imsCalib; }
    const tagBRSDATA* GetBRSBlock() const { return m_pBRSBlock; }
    tagPOINT GetLayoutOffset() const { return m_ptLayoutOffset; }
    uint32_t GetModeId() const { return m_ulModeId; }
    uint32_t GetPageCounter() const { return m_ulPageCounter; }
    uint32_t GetAccumulatedLength() const { return m_ulAccumLength; }

    // Test access to the page state that the page operations keep.
    void SetPageStateForTest(uint32_t pageOpen, uint32_t continuous, uint32_t pages, uint32_t accumulated,
                             uint32_t lastBandLine);

private:
    friend class CTolvaTestAccess;

    int Fail(int code) { return m_lStatus = code; }
    // Runs f and stores its result; a thrown text (or failed allocation)
    // gives textCode, a thrown int is returned unchanged.
    template <typename F>
    int Guard(int textCode, F f)
    {
        try {
            return m_lStatus = f();
        } catch (const char*) {
            return m_lStatus = textCode;
        } catch (const std::bad_alloc&) {
            return m_lStatus = textCode;
        } catch (int e) {
            return m_lStatus = e;
        }
    }
    int InitJobBody(tagPRTSTRUCT3_12* prt, tagOPTION* opt);
    int InitJob_ZRAS2(tagPRTSTRUCT3_12* prt, tagOPTION* opt);
    int InitJob_ZRAS3(tagPRTSTRUCT3_12* prt, tagOPTION* opt);
    int InitJob_ZRPAGE(tagPRTSTRUCT3_12* prt, tagOPTION* opt);
    void KeepHostRecords(tagPRTSTRUCT3_12* prt);
    void FillPageInit(tagHTSTRUCT3_5* ht, struct tagHTINITSTRUCT& init);
    void SetUpCalibration(const tagPRTSTRUCT3_12* prt);
    uint32_t PrintAreaHeight() const;
    uint32_t PrintAreaWidth() const;
    bool TrimApplies() const;
    uint32_t FlagB() const;
    int SendEndMark();
    // The page object's BandOut for host pixels (widen: RGB rows are widened first).
    int BandOutPixels(const tagRECT* clip, tagBANDBMP* in, const tagRECT* band, tagOSDEP3* osdep, bool widen);
    int EndDocument();
    static bool CopyString(const char* src, char*& dst, int& err);

    int32_t m_lStatus = 0;
    CJFKDLL* m_pJFKDLL = nullptr;
    CLinkRscDLL* m_pLinkRsc = nullptr;
    CTolvaSpooler* m_pSpooler = nullptr;
    CMWCmd* m_pMWCmd = nullptr;
    CTolvaBuffer* m_pTolvaBuffer = nullptr;
    CMWOutput* m_pOutput = nullptr;
    CHalftone* m_pHalftone = nullptr;
    CPrtMode* m_pPrtMode = nullptr;
    char* m_pszHMMFile = nullptr;
    char* m_pszRscFile = nullptr;
    void* m_pInkTable = nullptr;
    CIRACDLL* m_pIRACDLL = nullptr;
    CBRSDLL* m_pBRSDLL = nullptr;
    CBRS* m_pBRS = nullptr;
    std::vector<uint8_t> m_rasterCalib;
    std::vector<uint8_t> m_imsCalib;
    CCDGDLL* m_pCDGDLL = nullptr;
    CCDG* m_pCDG = nullptr;
    CDVQTool* m_pDVQTool = nullptr;
    uint32_t m_ulJobState = 0;
    uint32_t m_ulPageOpen = 0;
    uint32_t m_ulDocStarted = 0;
    uint32_t m_ulContinuous = 0;
    tagTPINFOSTRUCT m_tpInfo{1, 0};
    uint32_t m_ulPageCounter = 0;
    uint32_t m_ulAccumLength = 0;
    uint32_t m_ulEndPattern = 0;
    uint32_t m_ulLastBandLine = 0;
    tagPOINT m_ptLayoutOffset{0, 0};
    uint32_t m_ulDeferredBlank = 0;
    uint32_t m_ulPageImage = 0;
    uint32_t m_ulPageLang = 0;
    tagSMLDATA* m_pJobDots = nullptr;
    tagSMLDATA* m_pPageDots = nullptr;
    uint32_t m_ulDotBytes = 0;
    uint32_t m_ulRebuild = 0;
    tagJOBDATACACHE m_jobCache;
    tagTRIMINFO m_trimCopy{};   // version 0: none
    tagMEDIAOPT_8 m_mediaCopy{};  // version 0: none
    CRGBtoRGBX* m_pRGBtoRGBX = nullptr;
    CZRAS3V1* m_pZRAS3 = nullptr;
    CEncodeBuffer* m_pEncodeBuffer = nullptr;
    uint32_t m_ulPageScratch = 0;
    int32_t m_lSourceFlag;
    CDVQLog* m_pLog = nullptr;

    // What no stored pointer may lead out of: the job's own copies of the
    // host's records and strings that the print mode and sequencer keep
    // pointers to.
    tagBRSDATA* m_pBRSBlock = nullptr;
    std::string m_printerName, m_directoryPath;
    tagREMOTECMD m_remoteCmd{};
    std::vector<uint8_t> m_remoteBytes;
    std::string m_htFile, m_mwFile;
    std::vector<std::string> m_rscFiles;
    std::vector<char*> m_rscFilePtrs;
    uint32_t m_ulModeId = 0;
};

#endif
