// Page operations of the job object: bands into the page object, the end of
// a page with its results for the sequencer, and the ink used.
#include <algorithm>
#include <array>
#include <string>

#include "calib/BRS.h"
#include "calib/CDG.h"
#include "calib/DVQTool.h"
#include "command/EncodeBuffer.h"
#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "job/Tolva.h"
#include "job_interface.h"
#include "passengine/frontend/MWOutput.h"
#include "pixelformat/RGBtoRGBX.h"
#include "platform/DLL.h"
#include "platform/DVQLog.h"
#include "printmode/LinkRscDLL.h"
#include "printmode/PrtMode.h"
#include "printstream/TolvaBuffer.h"

namespace {

// A link value of 0xFFFF means the print mode sets none, so the host's value stands.
constexpr uint16_t kAbsent = 0xFFFF;
constexpr uint32_t kFeatureRasterSlut = 0x40000000u;  // bit 6 of link value 11006
// At most this many head-use flags go to the IMS calibration.
constexpr int kUseHeadFlags = 8;

// Border margin of the borderless (T4) case by source resolution.
int32_t BorderMargin(int32_t resolution)
{
    // Only these exact resolutions have a margin, and any other gives 0. Example: 600 gives 70.
    constexpr struct {
        int32_t res, k;
    } kMargins[] = {{120, 14}, {180, 21}, {300, 35}, {360, 42}, {600, 70}, {720, 84}, {1200, 140}, {1440, 168}};
    for (const auto& m : kMargins)
        if (m.res == resolution) return m.k;
    return 0;
}

}  // namespace

// The first call also sends the start of the document. A further call on an open banner page only
// lengthens that page. Otherwise a start-page command is sent, and the page object is reset or
// built, started and marked open.
int CTolva::InitPage(tagHTSTRUCT3_5* ht)
{
    // A null page record fails with -1, and a job state other than 1 fails with -2.
    if (ht == nullptr)
        return Fail(-1);
    if (m_ulJobState != 1)
        return Fail(TOLVA_ERR_STATE);
    // A page table whose look-up ran out of memory fails the page start.
    if (const int r = Guard(TOLVA_ERR_BUILD, [&] {
            m_pPrtMode->RefreshInitPage(static_cast<int>(ht->color_correction));
            return 0;
        });
        r != 0)
        return r;
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();

    // Halftone type and colour correction as the print mode adjusts them.
    uint32_t halftone = info.usLink11033 != kAbsent ? info.usLink11033 : ht->halftone_type;
    uint32_t correction = ht->color_correction;
    // Link 11034 overrides the correction, and only without it do links 30000 and 30001 override
    // correction and halftone. Example: host halftone 2 and correction 1, with only 30000 = 5 set,
    // give halftone 2 and correction 5.
    if (info.usLink11034 != kAbsent) {
        correction = info.usLink11034;
    } else {
        if (info.usLink30000 != kAbsent) correction = info.usLink30000;
        if (info.usLink30001 != kAbsent) halftone = info.usLink30001;
    }
    // The adjusted values are written back into the host's page record, which the page object gets
    // through FillPageInit.
    ht->halftone_type = halftone;
    ht->color_correction = correction;
    const JobRoute route = GetRoute();

    // The first page starts the document: SetCDG (its result is not checked), then the BRS and
    // command object on the raster route only, then the start-of-document command. The banner flag
    // is read once here and kept for the whole document.
    if (!m_ulDocStarted) {
        SetCDG(static_cast<int>(halftone), static_cast<int>(correction));
        if (route == JOB_ROUTE_RASTER) {
            int r = SetBRS();
            if (r != 0) return Fail(r);
            r = CreateMWCmd();
            if (r != 0) return r;
        }
        const int r = SendStartDocCmd();
        if (r != 0) return r;
        m_ulDocStarted = 1;
        m_ulContinuous = info.ulExFlag[PM_EX_BR];
    }
    // A refused page is not counted.
    if (m_ulPageOpen && m_ulContinuous != 1)
        return Fail(TOLVA_ERR_STATE);
    // Further pages of an open banner page are counted too, once they pass the check above.
    m_ulPageScratch = 0;
    ++m_ulPageCounter;

    if (m_ulPageOpen) {
        // A further page of a banner job only lengthens the open page.
        const uint32_t length = static_cast<uint32_t>(
            std::clamp<int64_t>(int64_t{PrintAreaHeight()} + info.lPageExtraLength, 0, UINT32_MAX));
        // Example: a print-area height of 7000 plus 60 extra lines gives 7060; a negative sum
        // becomes 0.
        if (m_pHalftone != nullptr) m_pHalftone->ResetPageLength(length);
        if (m_pEncodeBuffer != nullptr) m_pEncodeBuffer->ResetPageHeight(length);
        return m_lStatus = 0;
    }
    if (m_pMWCmd == nullptr)
        return Fail(TOLVA_ERR_STATE);
    int r = Guard(TOLVA_ERR_SEND, [&] {
        if (route == JOB_ROUTE_PAGE_LANG)
            m_pMWCmd->SetColorOption(ht->brightness, ht->contrast, ht->saturation, ht->r_strength, ht->g_strength,
                                     ht->b_strength, ht->gamma);
        // The argument is the host's remaining-page count when its flag is set, else the next-page
        // bit of the page option.
        m_pMWCmd->SendStartPageCmd(ht->page_option & HT_PAGE_REMAINING_PAGES
                                       ? static_cast<int>(ht->remaining_pages)
                                       : static_cast<int>(ht->page_option & HT_PAGE_NEXTPAGE));
        return 0;
    });
    if (r != 0)
        return r;
    // Page dot counts start from zero on every new page, while the job counts carry on.
    if (m_pPageDots != nullptr)
        std::fill(m_pPageDots, m_pPageDots + m_ulDotBytes / sizeof(tagSMLDATA), tagSMLDATA{0, 0, 0});

    tagHTINITSTRUCT init{};
    FillPageInit(ht, init);

    // Calibration tables.
    if (m_pCDG != nullptr) {
        m_pCDG->SetHalftoneInfo(static_cast<int>(halftone), static_cast<int>(correction));
        if (route != JOB_ROUTE_PAGE_IMAGE) {
            // The IMS calibration defaults to 2 heads with every flag 1. On the raster route the
            // pass engine's head use replaces these, capped at 8 flags.
            if (!m_imsCalib.empty()) {
                int flags[kUseHeadFlags] = {1, 1, 1, 1, 1, 1, 1, 1};
                unsigned count = 2;
                IRACS_USE_HEAD* use = nullptr;
                if (route == JOB_ROUTE_RASTER && m_pOutput != nullptr &&
                    m_pOutput->GetIRAC()->GetUseHead(&use) == 0 && use != nullptr) {
                    count = std::min<unsigned>(use->count, kUseHeadFlags);
                    for (unsigned i = 0; i < count && use->flags != nullptr; ++i) flags[i] = use->flags[i];
                }
                m_pCDG->GenerateIMSCalib(m_imsCalib.data(), static_cast<int>(m_imsCalib.size()), count, flags);
            }
            // The raster calibration result goes to the page object even when no IMS data was
            // generated.
            init.pRasterCalib = const_cast<void*>(m_pCDG->GetResultData(CDG_KIND_RASTER_CALIB));
        } else {
            // The page-image route builds lookup tables instead; the raster one is built only when
            // feature bit 0x40000000 is set.
            if (info.ulModeFeature & kFeatureRasterSlut) m_pCDG->GenerateRasterCalibSlut();
            m_pCDG->GenerateIMSCalibSlut();
            init.pIMSTable = const_cast<void*>(m_pCDG->GetResultData(CDG_KIND_RASTER_CALIB_SLUT));
            init.ulIMSTableSize = m_pCDG->GetResultSize(CDG_KIND_RASTER_CALIB_SLUT);
            init.pIMSTable2 = const_cast<void*>(m_pCDG->GetResultData(CDG_KIND_IMS_CALIB_SLUT));
            init.ulIMSTable2Size = m_pCDG->GetResultSize(CDG_KIND_IMS_CALIB_SLUT);
        }
    }

    // The CB flag together with AT colour correction is refused with -1.
    if (init.ulCB && (correction == HT_CC_AT || correction == HT_CC_AT2))
        return Fail(-1);
    // Without mode id 11025 the page is refused with -400, which is returned but not stored as the
    // status.
    if (info.usModeId11025 == kAbsent)
        return TOLVA_ERR_MODE;

    r = Guard(TOLVA_ERR_BUILD, [&] {
        // A page object whose ResetPage returns 0 is deleted and a new one built from init; any
        // other result keeps it. Overprint count and rotation are used only on the page-image
        // route.
        if (m_pHalftone != nullptr && m_pHalftone->ResetPage(&init) == 0) {
            delete m_pHalftone;
            m_pHalftone = nullptr;
        }
        if (m_pHalftone == nullptr) {
            uint16_t overprint = 0;
            if (route == JOB_ROUTE_PAGE_IMAGE)
                m_pPrtMode->GetMediaOpt()->Get_num_overprint(&overprint);
            m_pHalftone = JobMakers().PageObject(&init, route, route == JOB_ROUTE_PAGE_IMAGE ? ht->doRotation : 0,
                                                  overprint);
        }
        return 0;
    });
    if (r != 0)
        return r;

    // The pass engine, BRS and page object start in this order. A failure leaves the page closed,
    // although the counter and the start-page command have already moved on.
    if (route == JOB_ROUTE_RASTER && m_pOutput != nullptr) {
        r = m_pOutput->GetIRAC()->StartPage(m_pHalftone);
        if (r != 0) return Fail(r);
    }
    if (m_pBRS != nullptr) {
        r = m_pBRS->StartPageBRS();
        if (r != 0) return Fail(r);
    }
    r = m_pHalftone->StartPage();
    if (r != 0)
        return Fail(r);
    m_ulPageOpen = 1;
    return m_lStatus;
}

// Fills the page object's start record from the print mode, the host's page record and the job's
// objects. It also sets m_ulDeferredBlank, which BandOutPixels and TerminatePage read.
void CTolva::FillPageInit(tagHTSTRUCT3_5* ht, tagHTINITSTRUCT& b)
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    auto ex = [&](PrtExFlag f) { return info.ulExFlag[f] != 0 ? 1u : 0u; };
    // Source format 54 is handed on as 104, and the printer format PRINTER becomes link 11016's
    // value.
    b.ulInputFormat = p.src_format == 54 ? 104 : p.src_format;
    b.ulPrinterFormat = p.prt_format == PRT_FORMAT_PRINTER ? info.usLink11016 : p.prt_format;
    b.ulWidth = PrintAreaWidth();
    b.ulHeight = PrintAreaHeight();
    b.ulLink10000 = static_cast<uint32_t>(info.lLink10000);
    b.ulMW = (p.mw_type & MW_TYPE_MW) ? 1 : 0;
    b.ulSP = (p.mw_type & MW_TYPE_SP) ? 1 : 0;
    b.ulFlipH = ex(PM_EX_FH);
    b.ulFlipV = ex(PM_EX_FV);
    b.lLink11014 = static_cast<int16_t>(info.usLink11014);
    b.lLink11015 = static_cast<int16_t>(info.usLink11015);
    b.ulLink12000 = info.usLink12000;
    b.ulLink12001 = info.usLink12001;
    b.usLink12002_3 = info.usLink12002_3;
    b.pTolvaBuffer = m_pTolvaBuffer;
    b.pHtStruct = ht;
    b.pJFKDLL = m_pJFKDLL;
    b.pOutModule = GetRoute() == JOB_ROUTE_RASTER ? m_pOutput : nullptr;
    b.ulCB = ex(PM_EX_CB);
    int32_t duty[kHtDutyPlanes];
    // Every plane's duty starts at 1024. The media option overwrites at most min(planes,
    // kHtDutyPlanes) of them, and its result is kept.
    std::fill(std::begin(duty), std::end(duty), 1024);
    b.ulDutyResult = static_cast<uint32_t>(
        m_pPrtMode->GetMediaOpt()->Get_duty_multi(std::min<int>(info.lNumPlane, kHtDutyPlanes), duty));
    for (int i = 0; i < kHtDutyPlanes; ++i) b.ulDuty[i] = static_cast<uint32_t>(duty[i]);
    b.pInkTable = m_pInkTable;
    // Links 12006, 12004, 12007 and 12005 give the border's left, top, right and bottom.
    tagRECT border{info.lLink12006, info.lLink12004, info.lLink12007, info.lLink12005};
    int mode = 0;
    SetBorderInfo(&border, &b.rcBorder, &mode);
    b.lBorderMode = mode;
    // Colour-line mode is 0 only when the MW type asks for colour lines and link bit 0x2 allows
    // them. The kind is then 1 for CLAT, 2 for CLFL and otherwise 0.
    const bool colourLine = (p.mw_type & MW_TYPE_CL) && (info.usLink12002_3 & 0x2);
    b.ulColorLineMode = colourLine ? 0 : 1;
    b.ulColorLineKind = !colourLine ? 0 : (p.mw_type & MW_TYPE_CLAT) ? 1 : (p.mw_type & MW_TYPE_CLFL) ? 2 : 0;
    const GRYX_PARAMS* gryx = ht->lpGRYX_params;
    // Blank lines are deferred for colour-line kind 2, or for a GRYX highlight point without the
    // GRYXHPAT type bit.
    m_ulDeferredBlank = b.ulColorLineKind == 2 ||
                                (gryx != nullptr && gryx->highlight_point != 0 && !(p.mw_type & MW_TYPE_GRYXHPAT))
                            ? 1
                            : 0;
    b.ulDeferredBlank = m_ulDeferredBlank;
    b.pszResourceFile = m_pszRscFile;
    b.ptLayoutOffset = m_ptLayoutOffset;
    b.pBRS = m_pBRS;
    b.pInstanceHandle = m_pLinkRsc->GetInstanceHandle(0);
    b.lLink11029 = static_cast<int16_t>(info.usLink11029);
    b.lLink11030 = static_cast<int16_t>(info.usLink11030);
    // Lines are grouped by 4 when the buffer's vertical conversion code is -1, else by 2.
    b.ulLineGroup = m_pTolvaBuffer->GetVConversionCode() == -1 ? 4 : 2;
    b.ulLineStep = 2;
    b.pSpooler = m_pSpooler;
    b.pZRAS3 = m_pZRAS3;
    b.pEncodeBuffer = m_pEncodeBuffer;
    b.ptSrcResolution = p.src_resolution;
    b.ptPrtResolution = p.prt_resolution;
    // Binarising needs the BINA option together with either the CB flag or the mono printer
    // format.
    b.ulBINA = (b.ulCB || p.prt_format == PRT_FORMAT_MONO) && (p.ex_option2 & EX_OPTION2_BINA) ? 1 : 0;
    // Banner jobs never get the SP option.
    b.ulSPOption = m_ulContinuous ? 0 : ex(PM_EX_SP);
    b.ulPrintModeSwitch = info.ulPrintModeSwitch ? 1 : 0;
    b.pMWCmd = m_pMWCmd;
    b.lDotScale = info.sDotScale;
    b.lSourceFlag = m_lSourceFlag;
    b.pCidData = nullptr;
    b.ulCidDataSize = 0;
    // The CID data is handed on only when PrinterIdBlobFault finds no fault. Otherwise the log, if
    // any, gets the path, the size and the fault (with the claimed size when non-zero), and the
    // page runs without the data.
    if (m_pDVQTool != nullptr && m_pDVQTool->OpenCidFile() == 1) {
        // Written by the calibration tool from printer data: a file shorter
        // than its own size header is not used, as if there were none.
        const CFILECTRL& cid = m_pDVQTool->GetCidFile();
        uint64_t claimed = 0;
        if (const char* fault = PrinterIdBlobFault(cid.m_pData, cid.m_uiSize, &claimed); fault == nullptr) {
            b.pCidData = cid.m_pData;
            b.ulCidDataSize = cid.m_uiSize;
        } else if (m_pLog != nullptr) {
            const std::string why = claimed != 0 ? std::string(fault) + " " + std::to_string(claimed) : fault;
            m_pLog->_MESSAGE_X("CTolva::InitPage()", "%s not used: %u bytes, %s\n", m_pDVQTool->GetCidPath(),
                               cid.m_uiSize, why.c_str());
        }
    }
    b.ulModeId = m_ulModeId;
}

// The output starts as -1 on every side with mode 0. That result stands when the input is all zero
// or neither TB nor T4 is set.
void CTolva::SetBorderInfo(const tagRECT* in, tagRECT* out, int* mode) const
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const bool tb = p.ex_option & EX_OPTION_TB, t4 = p.ex_option & EX_OPTION_T4;
    const bool zero = in->left == 0 && in->top == 0 && in->right == 0 && in->bottom == 0;
    *out = {-1, -1, -1, -1};
    *mode = 0;
    if (zero || (!tb && !t4))
        return;
    auto v = [&](int64_t x) { return static_cast<int32_t>(m_pTolvaBuffer->GetVRatioValue(static_cast<unsigned>(x))); };
    auto h = [&](int64_t x) {
        return static_cast<int32_t>(m_pTolvaBuffer->GetHConversionValue(static_cast<unsigned>(x), 0));
    };
    // For T4 the top gains the resolution's margin k. The bottom gains the trim's (else the
    // record's) extended area less the paper height and k, and both then go through the vertical
    // ratio. Example at 600: k is 70, and area 7200 with paper 7000 gives 130, so top 10 and
    // bottom 20 become v(80) and v(150).
    if (t4) {
        const int32_t k = BorderMargin(p.src_resolution.y);
        const int64_t area = m_trimCopy.version != 0 ? m_trimCopy.src_t4base_parea_ex.y : p.src_print_area_ex.y;
        const int64_t bottom = area - (int64_t{p.src_paper_size.y} + k);
        out->top = v(int64_t{in->top} + k);
        out->bottom = v(int64_t{in->bottom} + bottom);
        *mode = 15;
    } else {
        *mode = 3;
    }
    // Left and right shift by half the gap between the extended print area and the paper width:
    // 5000 and 4900 give 50, so left 5 becomes h(55).
    const int64_t d = (int64_t{p.src_print_area_ex.x} - p.src_paper_size.x) / 2;
    out->left = h(in->left + d);
    out->right = h(in->right + d);
}

// The second bitmap is ignored.
int CTolva::BandOut(const tagRECT* clip, tagBANDBMP* in, tagBANDBMP*, const tagRECT* band, tagOSDEP3* osdep)
{
    if (clip == nullptr || in == nullptr || band == nullptr)
        return Fail(-1);
    // Without an open page even an empty band is out of order.
    if (!m_ulPageOpen || m_pHalftone == nullptr)
        return Fail(TOLVA_ERR_STATE);
    // A clip of zero width, or with right and bottom both 0, is skipped with 0 and the status is
    // left as it was.
    if ((clip->right == 0 && clip->bottom == 0) || clip->right == clip->left)
        return 0;
    // An inverted clip or band rectangle fails with -1.
    if (clip->right < clip->left || clip->bottom < clip->top || band->right < band->left || band->bottom < band->top)
        return Fail(-1);
    return BandOutPixels(clip, in, band, osdep, true);
}

int CTolva::BandOutPixels(const tagRECT* clip, tagBANDBMP* in, const tagRECT* band, tagOSDEP3* osdep, bool widen)
{
    if (m_pHalftone == nullptr)
        return Fail(TOLVA_ERR_STATE);
    // The blank lines held back at the end of a banner page go first; a
    // failed send of them is this band's status.
    if (m_ulContinuous && m_ulDeferredBlank) {
        if (const int r = m_pHalftone->EmptyPageEndFlush(0); r != 0)
            return Fail(r);
    }
    tagRECT c = *clip, b = *band;
    // With an end pattern, the band moves down by the page extra length on later banner pages and
    // by the extra length otherwise, saturating at int32. Example: band 0..64 with extra 120
    // becomes 120..184. The image frame size from osdep is kept as the last band line for the end
    // mark.
    if (m_ulEndPattern) {
        if (osdep != nullptr)
            m_ulLastBandLine = osdep->ImageFrameSize;
        const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
        const int64_t shift = m_ulContinuous && m_ulPageCounter > 1 ? info.lPageExtraLength : info.lExtraLength;
        b.top = static_cast<int32_t>(std::clamp<int64_t>(b.top + shift, INT32_MIN, INT32_MAX));
        b.bottom = static_cast<int32_t>(std::clamp<int64_t>(b.bottom + shift, INT32_MIN, INT32_MAX));
    }
    // Without widening, the page object gets the host's bitmap as given.
    tagBANDBMP out = *in;
    // The widener takes the rows from the unshifted band's height and the pixels from its width;
    // any result but 1 fails with -4.
    if (widen && m_pRGBtoRGBX != nullptr &&
        m_pRGBtoRGBX->Convert(static_cast<unsigned>(band->bottom - band->top),
                              static_cast<unsigned>(band->right - band->left), in, &out) != 1)
        return Fail(TOLVA_ERR_WIDEN);
    // A horizontal flip adjusts the band and clip rectangles before the band is sent.
    if (m_pPrtMode->GetPrtInfo().ulExFlag[PM_EX_FH])
        m_pHalftone->GetFlipHBand(&out, nullptr, &b, &c);
    const int r = m_pHalftone->BandOut(&c, &out, nullptr, &b, osdep);
    if (r != 0)
        m_lStatus = r;
    return m_lStatus = r;
}

// The given info replaces the kept one and stays in force for later pages; null keeps the last one
// given.
int CTolva::TerminatePageEx(tagTPINFOSTRUCT* info)
{
    if (info != nullptr)
        m_tpInfo = *info;
    return TerminatePage();
}

// Banner pages only pad. Other pages send their deferred blank lines, end the page object and
// update dot counts, take line results from the pass engine or page object, add to the total
// length and send the end-page command.
int CTolva::TerminatePage()
{
    if (!m_ulPageOpen || m_pMWCmd == nullptr)
        return Fail(TOLVA_ERR_STATE);
    // A cancelled page still sends the lines the page object holds back
    // (its EndPage), as the serial walk has sent them by now: what prints
    // does not depend on the thread count, and the pass engine's abort
    // drops what it holds.
    const bool abort = m_tpInfo.bAbort != 0;
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    // A banner page stays open: blank end lines go out unless cancelled and the base position
    // moves on, so the next InitPage lengthens the same page.
    if (m_ulContinuous) {
        const int blank = !abort && m_pHalftone != nullptr ? m_pHalftone->EmptyPageEndOut(1) : 0;
        if (m_pEncodeBuffer != nullptr)
            m_pEncodeBuffer->vBaseVPositionIncriment();
        return m_lStatus = blank;
    }
    return Guard(TOLVA_ERR_SEND, [&] {
        if (m_pHalftone != nullptr) {
            // A failed send of the deferred blank lines is the page end's
            // status, as a failure of the lines queued before them is.
            int blank = 0;
            // Deferred blank lines are sent with the BS flag and then flushed; the first failure
            // of the two is kept.
            if (m_ulDeferredBlank && !abort) {
                blank = m_pHalftone->EmptyPageEndOut(static_cast<int>(info.ulExFlag[PM_EX_BS]));
                const int flushed = m_pHalftone->EmptyPageEndFlush(0);
                if (blank == 0)
                    blank = flushed;
            }
            // EndPage runs even after a failed blank send, so the page object always ends, and the
            // blank failure then wins over EndPage's.
            int r = m_pHalftone->EndPage();
            if (blank != 0)
                return blank;
            if (r != 0)
                return r;
            if (m_pJobDots != nullptr) {
                // A cancelled page counts the dots it printed: the pass engine
                // ends the page without printing what it still holds and
                // tells its dots, which the page's own counts leave out. When
                // it cannot tell them, the counts stay those of every line
                // handed in.
                std::array<uint64_t, 3 * kHtMaxColors> dropped{};
                CIRAC* engine = GetRoute() == JOB_ROUTE_RASTER && m_pOutput ? m_pOutput->GetIRAC() : nullptr;
                const bool drops = abort && engine != nullptr && engine->CountDroppedDots(dropped.data(), kHtMaxColors) == 0;
                r = drops ? m_pHalftone->GetPrintedDotCount(m_pJobDots, m_pPageDots, m_ulDotBytes, info.lNumPlane,
                                                            dropped.data())
                          : m_pHalftone->GetDotCount(m_pJobDots, m_pPageDots, m_ulDotBytes, info.lNumPlane);
                if (r != 0)
                    return r;
            }
        }
        tagMWPAGERESULT& page = m_pMWCmd->PageResult();
        const JobRoute route = GetRoute();
        const CIRAC* irac = m_pOutput ? m_pOutput->GetIRAC() : nullptr;
        if (route == JOB_ROUTE_RASTER && irac != nullptr) {
            // The pass engine ends the page, told of any cancel, before its first and end lines
            // are read.
            const int r = m_pOutput->GetIRAC()->EndPage(abort ? 1 : 0);
            if (r != 0)
                return r;
            page.ulFirstLine = irac->GetFirstLine();
            page.ulEndLine = irac->GetEndLine();
            // Upper skip is set only without the SP flag.
            if (!info.ulExFlag[PM_EX_SP])
                page.ulUpperSkip = static_cast<uint32_t>(irac->GetSkipLength());
        } else if (route == JOB_ROUTE_PAGE_LANG && m_pHalftone != nullptr) {
            page.ulFirstLine = m_pHalftone->GetPageLength();
            page.ulEndLine = m_pHalftone->GetPageLengthV();
        }
        page.ulPageNo = m_ulPageCounter;
        // The deferred-blank flag goes out as the last-page mark.
        page.ulLastPage = m_ulDeferredBlank;

        // Accumulated length in source lines, 64-bit, saturating.
        const uint64_t srcY = static_cast<uint64_t>(std::max(p.src_resolution.y, 0));
        const uint64_t prtY = static_cast<uint64_t>(std::max(p.prt_resolution.y, 0));
        const uint64_t height = static_cast<uint64_t>(std::max(p.src_paper_size.y, 0));
        // Printer lines become source lines by srcY / prtY: 2400 lines at 1200 printer and 600
        // source resolution give 1200. A printer resolution of 0 gives 0.
        auto toSource = [&](uint64_t printerLines) { return prtY ? printerLines * srcY / prtY : 0; };
        uint64_t add;
        // With SP the page adds its real length. With BR it adds that length rounded up to whole
        // paper heights, so 9500 lines on 7000-line paper add 14000. Otherwise it adds one paper
        // height.
        if (info.ulExFlag[PM_EX_SP]) {
            if (route == JOB_ROUTE_PAGE_IMAGE && m_pEncodeBuffer != nullptr)
                add = m_pEncodeBuffer->ulGetLastWritePos();
            else if (route == JOB_ROUTE_PAGE_LANG && m_pHalftone != nullptr)
                add = toSource(m_pHalftone->GetPageLengthV());
            else
                add = toSource(irac ? irac->GetEndLine() : 0);
        } else if (info.ulExFlag[PM_EX_BR]) {
            add = route == JOB_ROUTE_PAGE_IMAGE && m_pEncodeBuffer != nullptr
                      ? uint64_t{m_pEncodeBuffer->ulGetBaseVPosition()} + height
                      : toSource(m_pHalftone ? m_pHalftone->GetPageLengthV() : 0);
            if (height > 0)
                add = (add + height - 1) / height * height;
        } else {
            add = height;
        }
        m_ulAccumLength = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_ulAccumLength} + add, UINT32_MAX));

        page.ulCancel = abort ? 1 : 0;
        m_pMWCmd->SendEndPageCmd();
        // The page is marked closed only after the end-page command, so any failure returns with
        // it still open.
        m_ulPageOpen = 0;
        return 0;
    });
}

// The page counts are refreshed from the page object before the amounts are computed from them.
int CTolva::GetInkAmount(uint32_t* out)
{
    if (out == nullptr)
        return Fail(-1);
    if (m_pHalftone == nullptr || m_pPrtMode == nullptr || m_pPageDots == nullptr)
        return Fail(TOLVA_ERR_STATE);
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    const int r = m_pHalftone->GetDotCount(m_pPageDots, m_pJobDots, m_ulDotBytes, info.lNumPlane);
    if (r != 0)
        return Fail(r);
    const int64_t s = info.sDotScale;
    const int planes = static_cast<int>(GetInkPlaneCount());
    for (int i = 0; i < planes; ++i) {
        const tagSMLDATA& d = m_pPageDots[i];
        const int32_t* w = info.lDotWeight[i];
        // Each amount is the weighted sum × scale² / 100000. Example: small 1000, medium 500 and
        // large 100 with weights 10, 20 and 30 and scale 10 give 23000 × 100 / 100000 = 23. A
        // negative amount becomes 0.
        const int64_t amount = (int64_t{d.ulSmall} * w[0] + int64_t{d.ulMedium} * w[1] + int64_t{d.ulLarge} * w[2]) *
                               s * s / 100000;
        out[i] = amount < 0 ? 0 : static_cast<uint32_t>(amount);
    }
    return m_lStatus = 0;
}

uint32_t CTolva::GetInkPlaneCount() const
{
    static_assert(kDotWeightPlanes <= QZ_INK_AMOUNT_MAX_PLANES);
    // The static_assert keeps kDotWeightPlanes within the interface's maximum, so the caller's
    // buffer has room for every value written.
    return std::min<uint32_t>(m_ulDotBytes / sizeof(tagSMLDATA), kDotWeightPlanes);
}

uint32_t CTolva::GetUnprintedRasters() const
{
    return m_pOutput != nullptr ? m_pOutput->GetIRAC()->GetUnprintedRasters() : 0;
}
