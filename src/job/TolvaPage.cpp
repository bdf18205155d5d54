// Page operations of the job object: bands into the page object, the end of
// a page with its results for the sequencer, and the ink used.
#include <algorithm>

#include "command/EncodeBuffer.h"
#include "command/MWCmd.h"
#include "halftone/Halftone.h"
#include "job/RGBtoRGBX.h"
#include "job/Tolva.h"
#include "job/TolvaBuffer.h"
#include "passengine/MWOutput.h"
#include "printmode/PrtMode.h"

int CTolva::InitPage(tagHTSTRUCT3_5*)
{
    // Pages are started by the page set-up, which is not in the library yet.
    return Fail(TOLVA_ERR_STATE);
}

int CTolva::BandOut(const tagRECT* clip, tagBANDBMP* in, tagBANDBMP*, const tagRECT* band, tagOSDEP3* osdep)
{
    if (clip == nullptr || in == nullptr || band == nullptr)
        return Fail(-1);
    if ((clip->right == 0 && clip->bottom == 0) || clip->right == clip->left)
        return 0;
    if (!m_ulPageOpen || m_pHalftone == nullptr)
        return Fail(TOLVA_ERR_STATE);
    if (clip->right < clip->left || clip->bottom < clip->top || band->right < band->left || band->bottom < band->top)
        return Fail(-1);
    return BandOutPixels(clip, in, band, osdep, true);
}

int CTolva::BandOutPixels(const tagRECT* clip, tagBANDBMP* in, const tagRECT* band, tagOSDEP3* osdep, bool widen)
{
    if (m_pHalftone == nullptr)
        return Fail(TOLVA_ERR_STATE);
    if (m_ulContinuous && m_ulDeferredBlank)
        m_pHalftone->EmptyPageEndFlush(0);
    tagRECT c = *clip, b = *band;
    if (m_ulEndPattern) {
        if (osdep != nullptr)
            m_ulLastBandLine = osdep->ImageFrameSize;
        const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
        const int64_t shift = m_ulContinuous && m_ulPageCounter > 1 ? info.lPageExtraLength : info.lExtraLength;
        b.top = static_cast<int32_t>(std::clamp<int64_t>(b.top + shift, INT32_MIN, INT32_MAX));
        b.bottom = static_cast<int32_t>(std::clamp<int64_t>(b.bottom + shift, INT32_MIN, INT32_MAX));
    }
    tagBANDBMP out = *in;
    if (widen && m_pRGBtoRGBX != nullptr &&
        m_pRGBtoRGBX->Convert(static_cast<unsigned>(band->bottom - band->top),
                              static_cast<unsigned>(band->right - band->left), in, &out) != 1)
        return Fail(TOLVA_ERR_WIDEN);
    if (m_pPrtMode->GetPrtInfo().ulExFlag[PM_EX_FH])
        m_pHalftone->GetFlipHBand(&out, nullptr, &b, &c);
    const int r = m_pHalftone->BandOut(&c, &out, nullptr, &b, osdep);
    if (r != 0)
        m_lStatus = r;
    return m_lStatus = r;
}

int CTolva::TerminatePageEx(tagTPINFOSTRUCT* info)
{
    if (info != nullptr)
        m_tpInfo = *info;
    return TerminatePage();
}

int CTolva::TerminatePage()
{
    if (!m_ulPageOpen)
        return Fail(TOLVA_ERR_STATE);
    const bool abort = m_tpInfo.bAbort != 0;
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    if (m_ulContinuous) {
        if (!abort && m_pHalftone != nullptr)
            m_pHalftone->EmptyPageEndOut(1);
        if (m_pEncodeBuffer != nullptr)
            m_pEncodeBuffer->vBaseVPositionIncriment();
        return m_lStatus = 0;
    }
    return Guard(TOLVA_ERR_SEND, [&] {
        if (m_pHalftone != nullptr) {
            if (m_ulDeferredBlank && !abort) {
                m_pHalftone->EmptyPageEndOut(static_cast<int>(info.ulExFlag[PM_EX_BS]));
                m_pHalftone->EmptyPageEndFlush(0);
            }
            int r = m_pHalftone->EndPage();
            if (r != 0)
                return r;
            if (m_pJobDots != nullptr) {
                r = m_pHalftone->GetDotCount(m_pJobDots, m_pPageDots, m_ulDotBytes, info.lNumPlane);
                if (r != 0)
                    return r;
            }
        }
        tagMWPAGERESULT& page = m_pMWCmd->PageResult();
        const JobRoute route = GetRoute();
        const CIRAC* irac = m_pOutput ? m_pOutput->GetIRAC() : nullptr;
        if (route == JOB_ROUTE_RASTER && irac != nullptr) {
            const int r = m_pOutput->GetIRAC()->EndPage(abort ? 1 : 0);
            if (r != 0)
                return r;
            page.ulFirstLine = irac->GetFirstLine();
            page.ulEndLine = irac->GetEndLine();
            if (!info.ulExFlag[PM_EX_SP])
                page.ulUpperSkip = static_cast<uint32_t>(irac->GetSkipLength());
        } else if (route == JOB_ROUTE_PAGE_LANG && m_pHalftone != nullptr) {
            page.ulFirstLine = m_pHalftone->GetPageLength();
            page.ulEndLine = m_pHalftone->GetPageLengthV();
        }
        page.ulPageNo = m_ulPageCounter;
        page.ulLastPage = m_ulDeferredBlank;

        // Accumulated length in source lines, 64-bit, saturating.
        const uint64_t srcY = static_cast<uint64_t>(std::max(p.src_resolution.y, 0));
        const uint64_t prtY = static_cast<uint64_t>(std::max(p.prt_resolution.y, 0));
        const uint64_t height = static_cast<uint64_t>(std::max(p.src_paper_size.y, 0));
        auto toSource = [&](uint64_t printerLines) { return prtY ? printerLines * srcY / prtY : 0; };
        uint64_t add;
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
        m_ulPageOpen = 0;
        return 0;
    });
}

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
    const int planes = std::min<int>(static_cast<int>(m_ulDotBytes / sizeof(tagSMLDATA)), kDotWeightPlanes);
    for (int i = 0; i < planes; ++i) {
        const tagSMLDATA& d = m_pPageDots[i];
        const int32_t* w = info.lDotWeight[i];
        const int64_t amount = (int64_t{d.ulSmall} * w[0] + int64_t{d.ulMedium} * w[1] + int64_t{d.ulLarge} * w[2]) *
                               s * s / 100000;
        out[i] = amount < 0 ? 0 : static_cast<uint32_t>(amount);
    }
    return m_lStatus = 0;
}
