// The halftone page object as the job object and the pass engine see it:
// the page-init block the job fills for every page, and the virtual
// operations of the band front end's page object (made at the first page,
// reset and reused for every later page of the job).
#ifndef QZ_HALFTONE_HALFTONE_H
#define QZ_HALFTONE_HALFTONE_H

#include <cstdint>

#include "job/SmlData.h"
#include "job_records.h"

class CTolvaBuffer;
class CJFKDLL;
class COutModule;
class CBRS;
class CTolvaSpooler;
class CZRAS3V1;
class CEncodeBuffer;
class CMWCmd;

constexpr int kHtDutyPlanes = 12;

// Page-init block: built by the job object for every page; the page object's
// constructor and ResetPage read it and keep what they need.
struct tagHTINITSTRUCT {
    uint32_t ulInputFormat;    // src_format after job set-up (RGB widened to 7); 54 becomes 104
    uint32_t ulPrinterFormat;  // prt_format; 101 replaced by link value 11016
    uint32_t ulWidth;          // print-area width, source pixels
    uint32_t ulHeight;         // print-area height plus the print mode's extra length
    uint32_t ulLink10000;
    uint32_t ulMW;             // mw_type MW
    uint32_t ulSP;             // mw_type SP
    uint32_t ulFlipH;          // ex_option FH
    uint32_t ulFlipV;          // ex_option FV
    int32_t lLink11014;        // sign-extended from 16 bits
    int32_t lLink11015;
    uint32_t ulLink12000;
    uint32_t ulLink12001;
    uint16_t usLink12002_3;    // (12002 << 8) + 12003
    CTolvaBuffer* pTolvaBuffer;
    tagHTSTRUCT3_5* pHtStruct;  // the page's settings (adjusted values written back); valid during the call only
    CJFKDLL* pJFKDLL;
    COutModule* pOutModule;    // the pass engine's sink; null on the other routes
    uint32_t ulCB;             // ex_option CB
    uint32_t ulDutyResult;     // CMediaOpt::Get_duty_multi
    uint32_t ulDuty[kHtDutyPlanes];  // per plane, 1024 = 100 %
    void* pInkTable;
    tagRECT rcBorder;          // printer resolution; -1 = no border on that side
    int32_t lBorderMode;       // 0 none, 3 left/right, 15 all four sides
    uint32_t ulColorLineMode;
    uint32_t ulColorLineKind;
    uint32_t ulDeferredBlank;
    char* pszResourceFile;
    tagPOINT ptLayoutOffset;
    CBRS* pBRS;
    void* pInstanceHandle;     // of the link tables (null: nothing is loaded at run time)
    int32_t lLink11029;
    int32_t lLink11030;
    uint32_t ulLineGroup;      // 4 when source lines are twice the printer lines, else 2
    uint32_t ulLineStep;       // 2
    CTolvaSpooler* pSpooler;
    CZRAS3V1* pZRAS3;
    CEncodeBuffer* pEncodeBuffer;
    tagPOINT ptSrcResolution;
    tagPOINT ptPrtResolution;
    uint32_t ulBINA;           // ex_option2 BINA with CB or a mono printer format
    uint32_t ulSPOption;       // ex_option SP, 0 in banner mode
    uint32_t ulPrintModeSwitch;
    CMWCmd* pMWCmd;
    void* pRasterCalib;
    void* pIMSTable;
    uint32_t ulIMSTableSize;
    void* pIMSTable2;
    uint32_t ulIMSTable2Size;
    int32_t lDotScale;
    int32_t lSourceFlag;       // 16-bit samples
    void* pCidData;
    uint32_t ulModeId;
};

// The page object's operations that the job object and the pass engine call.
// Results are 0 or a negative code unless said.
class CHalftone {
public:
    CHalftone() = default;
    virtual ~CHalftone() = default;
    CHalftone(const CHalftone&) = delete;
    CHalftone& operator=(const CHalftone&) = delete;

    // Nonzero: the page object (and its engine instances) is reused for the
    // page of the block; zero: it has to be replaced.
    virtual int ResetPage(tagHTINITSTRUCT* init) = 0;
    // Stores the page length (and its vertically scaled value); returns 1.
    virtual int ResetPageLength(unsigned lines) = 0;
    virtual int BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second,
                        const tagRECT* band, tagOSDEP3* osdep) = 0;
    // Blank rest of the page; whole: a page without bands is blank throughout.
    virtual int EmptyPageEndOut(int whole) = 0;
    // Sends the deferred blank lines (which = 0) or those deferred after a band.
    virtual int EmptyPageEndFlush(int which) = 0;
    // Mirrors the band horizontally in place; out receives the mirrored window.
    virtual int GetFlipHBand(tagBANDBMP* bitmap, tagBANDBMP* second, tagRECT* in, tagRECT* out) = 0;
    virtual int EndPage() = 0;
    virtual int StartPage() = 0;
    // Output ink codes of the page (at most 32).
    virtual int GetHalftoneColor(signed char* codes) = 0;
    // Adds the dot counts gathered so far into first (and second when given).
    virtual int GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) = 0;

    // The page length in source lines and its vertically scaled value (the
    // second is what the page-language sequencer receives).
    uint32_t GetPageLength() const { return m_ulPageLength; }
    uint32_t GetPageLengthV() const { return m_ulPageLengthV; }

protected:
    uint32_t m_ulPageLength = 0;
    uint32_t m_ulPageLengthV = 0;
};

#endif
