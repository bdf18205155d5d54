// The halftone page object as the job object and the pass engine see it:
// the page-init block the job fills for every page, and the virtual
// operations of the band front end's page object (made at the first page,
// reset and reused for every later page of the job).
#ifndef QZ_HALFTONE_HALFTONE_H
#define QZ_HALFTONE_HALFTONE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/engine/JFKDLL.h"
#include "jfk_engine.h"
#include "job_records.h"
#include "passengine/frontend/IRAC.h"
#include "pixelformat/BMPFormat.h"
#include "platform/FileCtrl.h"
#include "printstream/SmlData.h"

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
    uint32_t ulCidDataSize;    // bytes at pCidData
    uint32_t ulModeId;
};

// A printer-id blob (the calibration-ID file) of `size` bytes, as the
// engine reads it: a first byte ' ' says 2 + byte 1 bytes follow from its
// start, '0' says 3 + bytes 1 and 2 (little-endian); the engine copies that
// many. Null when the blob holds them, else why it cannot be used (the
// blob is then dropped, as if there were none): "shorter than its header",
// or "its header claims" with *claimed the bytes it claims. Another first
// byte is no size header at all; the engine refuses such a blob itself.
const char* PrinterIdBlobFault(const void* blob, uint64_t size, uint64_t* claimed);

// Front-end codes.
constexpr int kHtErrNullHandle = -200;
constexpr int kHtErrNullArray = -201;
constexpr int kHtErrColorType = -202;
constexpr int kHtErrBand = -203;
constexpr int kHtErrParameter = -204;
constexpr int kHtErrMemory = -205;
constexpr int kHtErrTwoIntents = -207;
constexpr int kHtErrNoColors = -3005;
constexpr int kHtMaxExtraHandles = 12;
constexpr int kHtMaxColors = 32;

// The band front end: the page's halftone context between the job object and
// the halftone engine. The job object and the pass engine see it through the
// virtual operations; the page object that drives bands derives from it.
// Default construction gives an object without engine (recording fakes).
// Bytes of one pixel of the host's pixel format (gray 1, RGB and BGR 3, the
// four-byte forms 4, 10 and the N-channel forms N); throws kHtErrParameter
// for any other format.
int HtInputBytesPerPixel(uint32_t format);

class CHalftone : public CIRACPage {
public:
    CHalftone();
    // Builds the engine's three description records, the row converter and
    // the composite-black buffers from the block. Throws int -204 for an
    // illegal parameter, -205 when a buffer cannot be allocated.
    explicit CHalftone(tagHTINITSTRUCT* init);
    virtual ~CHalftone();
    CHalftone(const CHalftone&) = delete;
    CHalftone& operator=(const CHalftone&) = delete;

    // Nonzero: the page object (and its engine instances) is reused for the
    // page of the block; zero: it has to be replaced.
    virtual int ResetPage(tagHTINITSTRUCT* init);
    // Stores the page length (and its vertically scaled value); returns 1.
    virtual int ResetPageLength(unsigned lines);
    virtual int BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second,
                        const tagRECT* band, tagOSDEP3* osdep) = 0;
    // Blank rest of the page; whole: a page without bands is blank throughout.
    // 0, or the first failed send (of the lines queued before, or the blank).
    virtual int EmptyPageEndOut(int whole) = 0;
    // Sends the deferred blank lines (which = 0) or those deferred after a
    // band; 0 or the first failed send.
    virtual int EmptyPageEndFlush(int which) = 0;
    // Mirrors the band horizontally in place; out receives the mirrored window.
    virtual int GetFlipHBand(tagBANDBMP* bitmap, tagBANDBMP* second, tagRECT* in, tagRECT* out) = 0;
    virtual int EndPage() = 0;
    virtual int StartPage() = 0;
    // Output ink codes of the page (at most 32).
    int GetHalftoneColor(signed char* codes) override = 0;
    // Adds the dot counts gathered so far into first (and second when given).
    virtual int GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) = 0;
    // The same at the end of a page that did not print every dot it was
    // given (a cancelled page): dropped holds, 3 per colour (small, medium,
    // large; kHtMaxColors colours in the output colour order), the dots that
    // did not print, taken off the page's own before they are scaled, so the
    // counts are those of the dots printed.
    virtual int GetPrintedDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours,
                                   const uint64_t* dropped) = 0;

    // The page length in source lines and its vertically scaled value (the
    // second is what the page-language sequencer receives).
    uint32_t GetPageLength() const { return m_ulPageLength; }
    // Row pointers per line in the arrays handed to the output module's
    // RasterOut (one per output colour; 0 before the engine is known).
    int GetRowsPerLine() const override { return m_nOutColors; }
    uint32_t GetPageLengthV() const { return m_ulPageLengthV; }

    // The engine's records as built (read by tests and the derived pages).
    const _JFK_IMAGE_INFO& ImageInfo() const { return m_image; }
    const _JFK_HALFTONE_INFO& HalftoneInfo() const { return m_halftone; }
    const _JFK_OPTION_INFO& OptionInfo() const { return m_option; }
    int ColorType() const { return m_colorType; }
    uint32_t GetSkipLength() const { return m_ulSkip; }
    uint32_t GetCurrentLine() const { return m_ulCurLine; }
    bool IsSkipDone() const { return m_bSkipDone; }

    static int GetDocType(int d);
    static int ConvertJFKError(int code);
    // Pixels per line after the engine's horizontal scale word.
    static uint32_t ScaledPixels(uint32_t scale, uint32_t pixels);
    // Fills a row with the blank pixel of the input format; 1 for a null row.
    static int ClearRasterBuf(uint8_t* row, uint8_t* spare, uint32_t pixels, uint32_t format);

protected:
    int GetJFKHtType() const;
    int GetJFKHandle(void** handles, int n, const int docTypes[2]);
    int HalftoneInit(void** slot);
    int HalftoneInitInputInkEachChannel(void** slot, int n, int channel);
    int DeleteJFKHandle(void* handle);
    int IsEnableInstanceCache(tagHTINITSTRUCT*) { return 0; }
    int StartPage(void** handles, int n);
    int EndPage(void** handles, int n);
    // rows: the lines' output rows (line i, colour c at [i x colours + c]);
    // null for the band buffer's rows.
    int RasterOut(void* handle, uint32_t lines, uint8_t** rows = nullptr);
    int EmptyRasterOut(void* handle, uint32_t lines);
    // lines input rows (one per line, converted), intent rows or null.
    int CallJFKHalftone(void* handle, int lines, uint8_t** rows, uint8_t** intent);
    // One group of lines halftoned by an instance into out (lines x colours
    // rows) over the window [left, right), with the caller's own scratch:
    // spare the converter's spare rows (composite black), expand one row
    // per line for the composite-black pixels. Reads only what stays the
    // same for the page, so band workers may call it side by side.
    int HalftoneGroup(void* handle, int lines, uint8_t** rows, uint8_t** intent, const uint8_t* const* spare,
                      uint8_t* const* expand, int left, int right, uint8_t** out, int lineNumber,
                      int* anyDot) const;
    // One channel instance's run (hybrid workers) over the window [left,
    // right) of its band; in: lines x inks rows. The output rows are cleared
    // first; lines in front of the skip are not halftoned. Reads only what
    // stays the same for the page, so workers may call it side by side while
    // the calling thread goes on.
    int CallJFKHalftoneHT(void* handle, int lines, uint8_t** in, uint8_t** out, int line,
                          uint32_t skip, int left, int right) const;
    // Clears the output rows of lines lines (lines x colours, null entries
    // left alone): a unit that goes out without ink.
    void ClearOutputRows(int lines, uint8_t* const* out) const;
    // Colour conversion of one group of lines rows (converted by the row
    // converter; intent rows or null) over the window [left, right) into
    // ink rows (lines x inks), at the engine's line `line`. The input
    // pointers are built on the caller's stack and only what stays the same
    // for the page is read, so conversion threads may call it side by side,
    // each with an instance of its own. Composite black is not taken (its
    // spread needs the page's own scratch rows).
    int ConvertColorGroup(void* handle, int lines, uint8_t* const* rows, uint8_t** intent, int left, int right,
                          uint8_t** ink, int line) const;
    int GetHalftoneColor(void* handle, signed char* codes);
    int GetDotCount(void* handle, tagSMLDATA* first, tagSMLDATA* second, unsigned bytes,
                    int colours);
    // The same for the dots of several instances that halftoned lines of
    // one colour set between them: the counts are added before they are
    // scaled, so the result is what one instance would give. With dropped
    // (3 per colour, as GetPrintedDotCount takes them), those are taken off
    // the sums before they are scaled.
    int GetDotCount(void* const* handles, int n, tagSMLDATA* first, tagSMLDATA* second, unsigned bytes,
                    int colours, const uint64_t* dropped = nullptr);
    static void AddDotCounts(const unsigned* counts, int n, tagSMLDATA* first, tagSMLDATA* second);
    int SendHJFKLUTData(const uint8_t* blob, int size);
    int OutputZRAS3SLUT(void** handles);
    void SetHTPosition(int left, int right);
    void SetBufferForRasterOut(uint8_t** rows, int lines, int colours, uint32_t bytes);
    void InitOutBuffer();
    // Returns the lines to send; ends the skip (and runs SkipUpperProcess)
    // when the page could no longer keep its minimum length.
    uint32_t CalcSkipVPos(void* handle, uint32_t lines, int* rc);
    bool SkipLines(void* handle, uint32_t lines, int* rc);
    // Ends the skip at skip lines (never past what keeps the minimum length).
    int CalcSkipVPosMT(void* handle, uint32_t skip);
    int SkipUpperProcess(void* handle);
    // New switching positions (m_switchPos) for the per-ink instances.
    virtual int ResetChannelPositions();
    // Fills m_inPtrs for lines rows; composite black spreads the gray bytes.
    int BuildInput(int lines, uint8_t** rows);
    // Components per pixel the engine reads (0: the colour type refuses
    // composite black).
    int InputComponents() const;
    // BuildInput into ptrs (lines x InputComponents()) with the given spare
    // and expansion rows, the window's right edge right.
    int BuildInputInto(int lines, uint8_t* const* rows, const uint8_t* const* spare, uint8_t* const* expand,
                       int right, uint8_t** ptrs) const;
    CBMPFormat* CreateCBMPFormat(uint32_t format, int colorType, uint32_t cb);
    // Fresh switching positions from the pass engine into m_switchPos.
    int QuerySwitchingPositions();

    // What the page reads of the block.
    CTolvaBuffer* m_pBuf = nullptr;
    COutModule* m_pOut = nullptr;
    CIRAC* m_pIRAC = nullptr;
    CMWCmd* m_pMWCmd = nullptr;
    CBRS* m_pBRS = nullptr;
    CTolvaSpooler* m_pSpooler = nullptr;
    CZRAS3V1* m_pZRAS3 = nullptr;
    CJFKDLL* m_pJFK = nullptr;
    void* m_pUser = nullptr;
    uint32_t m_ulInputFormat = 0;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulFlipH = 0, m_ulFlipV = 0;
    uint32_t m_ulCB = 0;
    uint32_t m_ulBINA = 0;
    uint32_t m_ulSPOption = 0;
    uint32_t m_ulLineGroup = 2;
    uint32_t m_ulLineStep = 2;
    uint32_t m_ulDeferredBlank = 0;
    uint32_t m_ulColorLineKind = 0;
    bool m_bColorLineMode = false;
    int m_iDotScale = 1;
    int m_iSourceFlag = 0;
    void* m_pIMSTable = nullptr;
    uint32_t m_ulIMSTableSize = 0;
    void* m_pIMSTable2 = nullptr;
    uint32_t m_ulIMSTable2Size = 0;
    int m_colorType = 0;
    int m_channels = 1;

    _JFK_IMAGE_INFO m_image{};
    _JFK_HALFTONE_INFO m_halftone{};
    _JFK_OPTION_INFO m_option{};
    CFILECTRL m_file;
    std::unique_ptr<CBMPFormat> m_pFormat;
    // Composite black: per line of the group, the expanded pixels and (types
    // 3 and 7 with colour-line kind 1) the spare byte of every pixel.
    std::vector<std::vector<uint8_t>> m_cbExpand;
    std::vector<std::vector<uint8_t>> m_cbSpare;

    // Engine instances of the page (owned by the derived page object).
    void** m_ppHandles = nullptr;
    int m_nExtra = -1;
    int m_nOutColors = 0;  // the engine's output colours (row pointers per line)

    // Page state.
    uint32_t m_ulPageLength = 0;
    uint32_t m_ulPageLengthV = 0;
    uint32_t m_ulTopBlank = 0;
    int64_t m_llMinLength = 0x7fffffff;
    bool m_bUpperSkip = false;
    bool m_bSkipDone = true;
    uint32_t m_ulSkip = 0;
    bool m_bRasterSent = false;
    uint32_t m_ulCurLine = 0;
    int64_t m_llSmallest = -1;
    uint32_t m_ulLargest = 0;
    int m_left = 0, m_right = 0;
    int m_subByte = 0;
    std::vector<int> m_switchPos;
    std::vector<int> m_startSwitchPos;  // the positions every instance started the page with

    // Output rows: line slot i, colour c at [i * m_nOutColors + c]; colours
    // past the geometry's planes go to a scratch row.
    std::vector<uint8_t*> m_outRows;
    std::vector<uint8_t> m_scratchRow;
    std::vector<uint8_t*> m_inPtrs;
};

#endif
