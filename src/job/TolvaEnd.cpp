// Job end and the instance cache: DestroyJob, the fixed order in which the
// job's objects are freed, the job-data copy and the decision whether a
// ResetJob keeps the running job or rebuilds it.
#include <algorithm>
#include <cstring>
#include <new>

#include "calib/BRS.h"
#include "calib/CDG.h"
#include "calib/CalibDLL.h"
#include "calib/DVQTool.h"
#include "command/CZRAS3V1.h"
#include "command/EncodeBuffer.h"
#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "halftone/engine/JFKDLL.h"
#include "job/Tolva.h"
#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/MWOutput.h"
#include "pixelformat/RGBtoRGBX.h"
#include "platform/DVQLog.h"
#include "platform/Mem.h"
#include "printmode/DebugExport.h"
#include "printmode/LinkRscDLL.h"
#include "printmode/PrtMode.h"
#include "printstream/TolvaBuffer.h"
#include "printstream/TolvaSpooler.h"

namespace {

// Frees the object and nulls the member, so a second free does nothing; FreeInstance relies on
// this when DestroyJob has already deleted the page object.
template <typename T>
void Delete(T*& p)
{
    delete p;
    p = nullptr;
}

// Source lines to whole millimetres: lines x 25.4 / resolution, truncated.
int64_t LinesToMm(int64_t lines, int32_t resolution)
{
    // Stays in integers by multiplying by 254 and dividing by ten times the resolution: 14400
    // lines at 600 give 14400 × 254 / 6000 = 609 (609.6 truncated). A resolution of zero or less
    // gives 0.
    return resolution > 0 ? lines * 254 / (10 * static_cast<int64_t>(resolution)) : 0;
}

}  // namespace

// The band is w + 2L pixels wide and 16 rows deep, filled with one value, and a few byte columns
// at pixel L of each row get the other. Example: L 100, w 1000, format 4, no flag, x resolution
// 600 give 1200 pixels and 4800 row bytes. Bytes 402 and 406 of each row become 0xFF on 0x00, the
// band is {0, 100, 1200, 108} and the clip is {100, 0, 1100, 8}.
bool CTolva::BuildEndMark(uint32_t L, uint32_t w, uint32_t srcFormat, int sourceFlag, int32_t resX,
                          uint32_t prtFormat, EndMark& out)
{
    const uint64_t pixels = static_cast<uint64_t>(w) + 2ull * L;
    // One byte per pixel for source format 0; otherwise 8 with the 16-bit source flag and 4
    // without.
    const uint64_t bpp = srcFormat == 0 ? 1 : (sourceFlag ? 8 : 4);
    const uint64_t rowBytes = pixels * bpp;
    const uint64_t L64 = L;
    // The band's rows and every marked byte must lie inside the buffer.
    if (rowBytes * 16 > kEndMarkLimit || rowBytes > UINT32_MAX || pixels > INT32_MAX || L64 + 8 > INT32_MAX)
        return false;
    out.rowBytes = static_cast<uint32_t>(rowBytes);
    // At an x resolution of 600 and above a second mark is added one pixel further on, 4 or 8
    // bytes later.
    const bool wide = resX > 599;
    std::vector<uint64_t> marks;
    uint8_t fill = 0xFF, mark = 0x00;
    // For format 0 the single mark is pixel L's byte, 0x00 in a 0xFF band; format 4 swaps the two
    // values.
    if (srcFormat == 0) {
        marks = {L64};
    } else if (srcFormat == 4) {
        fill = 0x00;
        mark = 0xFF;
        if (sourceFlag) {
            marks = {8 * L64 + 4, 8 * L64 + 5};
            if (wide) marks.insert(marks.end(), {8 * L64 + 12, 8 * L64 + 13});
        } else {
            marks = {4 * L64 + 2};
            if (wide) marks.push_back(4 * L64 + 6);
        }
    } else if (sourceFlag) {
        marks = {8 * L64 + 4, 8 * L64 + 5};
        if (wide) marks.insert(marks.end(), {8 * L64 + 12, 8 * L64 + 13});
    } else {
        // Printer format 0 also marks the first two bytes of pixel L, not only its third.
        if (prtFormat == 0) marks = {4 * L64, 4 * L64 + 1};
        marks.push_back(4 * L64 + 2);
        if (wide) marks.push_back(4 * L64 + 6);
    }
    // Sixteen rows are allocated, although the band rectangle spans 8 lines.
    out.pixels.assign(static_cast<size_t>(rowBytes) * 16, fill);
    for (size_t row = 0; row < 16; ++row)
        for (uint64_t m : marks)
            if (m < rowBytes) out.pixels[row * rowBytes + m] = mark;
    // The limits checked above keep the pixel count and L + 8 within int32, so these casts keep
    // their values.
    const int32_t l = static_cast<int32_t>(L), wl = static_cast<int32_t>(pixels);
    out.band = {0, l, wl, l + 8};
    out.clip = {l, 0, static_cast<int32_t>(w) + l, 8};
    out.osdep = {0, 0, 0, L};
    return true;
}

// Sends the end-mark band of an open banner page through the page object, placed at the last band
// line that BandOutPixels recorded.
int CTolva::SendEndMark()
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    EndMark mark;
    if (!BuildEndMark(m_ulLastBandLine, PrintAreaWidth(), p.src_format, m_lSourceFlag, p.src_resolution.x,
                      p.prt_format, mark)) {
        // A mark too large to build is only logged, and 0 lets the job end go on without it.
        if (m_pLog != nullptr)
            m_pLog->_MESSAGE_X("CTolva::DestroyJob()", "end mark of %u lines too large, not sent\n",
                               m_ulLastBandLine);
        return 0;
    }
    // The bitmap points into mark's buffer, which lives until this method returns.
    tagBANDBMP bmp{mark.rowBytes, mark.pixels.data()};
    // The band is already in the page object's layout: no shift, no widening.
    const uint32_t endPattern = m_ulEndPattern;
    m_ulEndPattern = 0;
    const int r = BandOutPixels(&mark.clip, &bmp, &mark.band, &mark.osdep, false);
    m_ulEndPattern = endPattern;
    return r;
}

// Puts the job's dot counts and total length into the end-of-document command. DestroyJob runs it
// inside Guard, so a thrown text becomes -15.
int CTolva::EndDocument()
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    if (m_pJobDots != nullptr) {
        const int planes = static_cast<int>(m_ulDotBytes / sizeof(tagSMLDATA));
        for (int i = 0; i < planes; ++i) {
            // Each plane's small, medium and large counts are divided by 10 in place before they
            // are handed on.
            m_pJobDots[i].ulSmall /= 10;
            m_pJobDots[i].ulMedium /= 10;
            m_pJobDots[i].ulLarge /= 10;
        }
        // The size is 12 bytes per dot-count record; a size of zero or less, or one past int32, is
        // passed as 0.
        const int64_t bytes = 12 * static_cast<int64_t>(info.lDotCountRecords);
        // Without their copy the end of the job would leave the count item
        // out: the job end fails instead.
        if (!m_pMWCmd->SetDotCount(m_pJobDots, planes,
                                   bytes > 0 && bytes <= INT32_MAX ? static_cast<int>(bytes) : 0))
            return TOLVA_ERR_BUILD;
    }
    const int32_t resY = p.src_resolution.y;
    // With an end pattern on a banner job, the end-pattern length / 10 and the extra lines of
    // every page after the first come off. Example: 609 mm less 200 / 10 gives 589; three pages
    // with 60 extra lines each at 600 take off 120 lines, 5 mm, giving 584. A negative total is
    // sent as 0.
    int64_t mm = LinesToMm(m_ulAccumLength, resY);
    if (m_ulEndPattern && info.ulExFlag[PM_EX_BR]) {
        mm -= info.lEndPatternLength / 10;
        const int64_t pages = m_ulPageCounter > 0 ? m_ulPageCounter - 1 : 0;
        mm -= LinesToMm(static_cast<int64_t>(info.lPageExtraLength) * pages, resY);
    }
    m_pMWCmd->SetTotalLength(static_cast<uint32_t>(std::clamp<int64_t>(mm, 0, UINT32_MAX)));
    m_pMWCmd->SendEndDocCmd();
    return 0;
}

// A job state of 0 is refused with -2, and nothing is freed.
int CTolva::DestroyJob()
{
    if (m_ulJobState == 0)
        return Fail(TOLVA_ERR_STATE);
    // A banner job whose page is still open ends that page first.
    if (m_ulContinuous && m_ulPageOpen) {
        // The end mark goes out only when the job has an end pattern and the print info asks for
        // one. A failed send stops the job end with the page still open.
        if (m_ulEndPattern && m_pPrtMode->GetPrtInfo().ulEndMark) {
            const int r = SendEndMark();
            if (r != 0)
                return Fail(r);
        }
        if (m_pEncodeBuffer != nullptr)
            m_pEncodeBuffer->vBaseVPositionDecriment();
        // With the banner flag cleared, TerminatePage takes the full page end with its end-page
        // command, not the banner branch that only pads the open page.
        m_ulContinuous = 0;
        const int r = TerminatePage();
        if (r != 0)
            return Fail(r);
    }
    // A rebuild flagged by ResetJob leaves out the end-of-document command. Any failure here
    // returns before an object is freed, so the job and its state stay as they were.
    if (!m_ulRebuild && m_pMWCmd != nullptr) {
        const int r = Guard(TOLVA_ERR_SEND, [&] { return EndDocument(); });
        if (r != 0)
            return r;
    }
    // The page object goes before the BRS and pass-engine ends; FreeInstance later finds it
    // already null.
    Delete(m_pHalftone);
    if (m_pBRS != nullptr)
        m_pBRS->EndBRS();
    if (m_pOutput != nullptr) {
        // A failed pass-engine job end returns with the remaining objects still held and the job
        // state unchanged.
        const int r = m_pOutput->GetIRAC()->EndJob();
        if (r != 0)
            return Fail(r);
    }
    if (m_pRGBtoRGBX != nullptr)
        m_pRGBtoRGBX->End();
    FreeInstance();
    m_ulJobState = 0;
    m_ulDocStarted = 0;
    m_ulPageCounter = 0;
    m_ulAccumLength = 0;
    // A page still open went with the job's objects: a ResetJob that rebuilt
    // the job starts without one, so its TerminatePage is refused rather than
    // reaching a sequencer the new job has not made yet.
    m_ulPageOpen = 0;
    m_ulContinuous = 0;
    // Returns the stored status: EndDocument's 0 through Guard when it ran, else whatever the last
    // operation stored.
    return m_lStatus;
}

// The page object is freed first, because FillPageInit handed it the buffer, output, spooler,
// command, encoder and BRS objects. The BRS block and the remote-command copy are freed after the
// print mode. Every pointer is nulled, so a second call does nothing.
void CTolva::FreeInstance()
{
    Delete(m_pHalftone);
    Delete(m_pOutput);
    Delete(m_pTolvaBuffer);
    Delete(m_pZRAS3);
    Delete(m_pEncodeBuffer);
    Delete(m_pMWCmd);
    Delete(m_pSpooler);
    Delete(m_pLinkRsc);
    Delete(m_pIRACDLL);
    Delete(m_pBRS);
    Delete(m_pBRSDLL);
    Delete(m_pCDG);
    Delete(m_pCDGDLL);
    Delete(m_pDVQTool);
    Delete(m_pJFKDLL);
    m_rasterCalib.clear();
    m_imsCalib.clear();
    Delete(m_pPrtMode);
    delete[] m_pszHMMFile;
    m_pszHMMFile = nullptr;
    delete[] m_pszRscFile;
    m_pszRscFile = nullptr;
    Mem_Free(m_pJobDots);
    Mem_Free(m_pPageDots);
    m_pJobDots = m_pPageDots = nullptr;
    m_ulDotBytes = 0;
    if (m_pInkTable != nullptr) {
        Mem_Free(m_pInkTable);
        m_pInkTable = nullptr;
    }
    FreeCache();
    Delete(m_pRGBtoRGBX);
    Delete(m_pBRSBlock);
    m_remoteBytes.clear();
    m_remoteCmd = {};
}

// Empty copies mean no record to the compare methods: present is false and the version is 0.
void CTolva::FreeCache()
{
    m_jobCache = tagJOBDATACACHE{};
    m_trimCopy = {};
    m_mediaCopy = {};
}

// Returns 1 with an empty cache for a null record. It returns 0 after storing -40 when a string's
// length cannot be taken within 260 characters, and otherwise 1 with present set.
int CTolva::bCachesJOBDATA(const tagJOBDATA_6* j)
{
    FreeCache();
    if (j == nullptr)
        return 1;
    tagJOBDATACACHE& c = m_jobCache;
    std::memcpy(c.head, j, sizeof c.head);
    // Each byte block gets a trailing 0, so its vector holds n + 1 bytes, or only that 0 when the
    // pointer is null or the count is not positive.
    auto bytes = [](const unsigned char* p, int32_t n, std::vector<unsigned char>& out) {
        out.clear();
        if (p != nullptr && n > 0) out.assign(p, p + n);
        out.push_back(0);
    };
    auto text = [&](const char* s, std::string& out) {
        size_t n = 0;
        if (s == nullptr) return true;
        if (String_Length(s, 260, &n) != 1) {
            m_lStatus = TOLVA_ERR_STRING_LENGTH;
            return false;
        }
        out.assign(s, n);
        return true;
    };
    bytes(j->lpInkSetData, j->NumInkSetData, c.inkSet);
    c.NumInkSetData = j->NumInkSetData;
    bytes(j->lpHDDOption, j->NumHDDOption, c.hddOption);
    c.NumHDDOption = j->NumHDDOption;
    // A failed string leaves present false, so bCompareJOBDATA then sees no cached record.
    if (!text(j->lpszOwnerName, c.owner) || !text(j->lpszDocName, c.doc) || !text(j->lpszHostName, c.host) ||
        !text(j->lpszVenderInfo, c.vendor) || !text(j->lpszOsVerInfo, c.osVer) ||
        !text(j->lpszMediaInfo, c.mediaInfo))
        return 0;
    c.hasInk = j->lpInkSetData != nullptr;
    c.hasMediaInfo = j->lpszMediaInfo != nullptr;
    c.OwnerNameSize = j->OwnerNameSize;
    c.DocNameSize = j->DocNameSize;
    c.HostNameSize = j->HostNameSize;
    c.HostNameType = j->HostNameType;
    c.dwJobID = j->dwJobID;
    c.VenderInfoSize = j->VenderInfoSize;
    c.OsVerInfoSize = j->OsVerInfoSize;
    c.MediaInfoSize = j->MediaInfoSize;
    c.DisablePrinterErrorCheck = j->DisablePrinterErrorCheck;
    c.present = true;
    return 1;
}

// Equal when both are absent, and one absent is a difference. Only the two base print areas and
// the layout offset are compared.
bool CTolva::bCompareTRIMINFO(const tagTRIMINFO* t) const
{
    const bool mine = m_trimCopy.version != 0;
    if (!mine || t == nullptr)
        return !mine && t == nullptr;
    const tagTRIMINFO& m = m_trimCopy;
    return m.src_t4base_parea.x == t->src_t4base_parea.x && m.src_t4base_parea.y == t->src_t4base_parea.y &&
           m.src_t4base_parea_ex.x == t->src_t4base_parea_ex.x &&
           m.src_t4base_parea_ex.y == t->src_t4base_parea_ex.y && m.layout_offset.x == t->layout_offset.x &&
           m.layout_offset.y == t->layout_offset.y;
}

// Compares the ink-set count and bytes, the media-info size and text, and the error-check flag.
// Names, vendor and OS texts and the job id are not compared, so a job that differs only in them
// keeps the running job.
bool CTolva::bCompareJOBDATA(const tagJOBDATA_6* j) const
{
    const tagJOBDATACACHE& c = m_jobCache;
    if (!c.present || j == nullptr)
        return !c.present && j == nullptr;
    if (c.NumInkSetData != j->NumInkSetData)
        return false;
    if (c.hasInk && j->lpInkSetData != nullptr && c.NumInkSetData > 0 &&
        std::memcmp(c.inkSet.data(), j->lpInkSetData, static_cast<size_t>(c.NumInkSetData)) != 0)
        return false;
    if (c.MediaInfoSize != j->MediaInfoSize)
        return false;
    // The cached text is compared with the host's string up to its terminating null.
    if (static_cast<int32_t>(c.MediaInfoSize) > 0 && c.hasMediaInfo && j->lpszMediaInfo != nullptr &&
        c.mediaInfo != j->lpszMediaInfo)
        return false;
    return c.DisablePrinterErrorCheck == j->DisablePrinterErrorCheck;
}

// Equal when both are absent; otherwise every listed field and the whole multi-duty array must
// match.
bool CTolva::bCompareMEDIAOPT(const tagMEDIAOPT_8* m) const
{
    const bool mine = m_mediaCopy.version != 0;
    if (!mine || m == nullptr)
        return !mine && m == nullptr;
    const tagMEDIAOPT_8& a = m_mediaCopy;
    return a.version == m->version && a.field == m->field && a.duty == m->duty &&
           a.feeding_offset == m->feeding_offset && a.path_delay_time == m->path_delay_time &&
           a.paper_thickness == m->paper_thickness && a.vacuum_intensity == m->vacuum_intensity &&
           a.cutting_adjustment == m->cutting_adjustment && a.page_delay_time == m->page_delay_time &&
           a.platen_gap_mode == m->platen_gap_mode && a.feed_roller_type == m->feed_roller_type &&
           a.auto_dp_delay_time == m->auto_dp_delay_time && a.roll_tension_mode == m->roll_tension_mode &&
           a.num_overprint == m->num_overprint && a.auto_dp_doc_type == m->auto_dp_doc_type &&
           a.page_margin == m->page_margin && a.top_margin == m->top_margin && a.eject_roller == m->eject_roller &&
           std::memcmp(a.multi_duty, m->multi_duty, sizeof a.multi_duty) == 0 &&
           a.user_media_number == m->user_media_number;
}

// Returns 2 when the running job may be kept and 1 when it must be rebuilt. It always returns 1
// without a print mode or new record, or when the old record has both the BR and AC options.
int CTolva::IsEnableInstanceCache(const tagPRTSTRUCT3_12* n)
{
    if (m_pPrtMode == nullptr || n == nullptr)
        return 1;
    const tagPRTSTRUCT3_12& o = m_pPrtMode->GetPrtStruct();
    if ((o.ex_option & EX_OPTION_BR) && (o.ex_option & EX_OPTION_AC))
        return 1;
    auto same = [](const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; };
    // A remote command or cut-command data in either record forces a rebuild, as does any
    // differing field or copied record.
    const bool equal =
        same(o.src_paper_size, n->src_paper_size) && same(o.src_print_area, n->src_print_area) &&
        same(o.src_print_area_ex, n->src_print_area_ex) && same(o.src_margin, n->src_margin) &&
        o.paper_ID == n->paper_ID && o.trim_left_margin == n->trim_left_margin && bCompareTRIMINFO(n->lpTrimInfo) &&
        o.media_type == n->media_type && o.num_copy == n->num_copy && o.ex_option == n->ex_option &&
        o.bin_ID == n->bin_ID && o.lpRemoteCmd == nullptr && n->lpRemoteCmd == nullptr &&
        o.lpCutCmdData == nullptr && n->lpCutCmdData == nullptr && bCompareJOBDATA(n->lpJobData) &&
        o.out_tray_ID == n->out_tray_ID && o.ex_option2 == n->ex_option2 && o.src_format == n->src_format &&
        same(o.src_resolution, n->src_resolution) && bCompareMEDIAOPT(n->lpMediaOpt) &&
        o.prt_format == n->prt_format && same(o.prt_resolution, n->prt_resolution) &&
        o.bit_p_color == n->bit_p_color && o.mw_type == n->mw_type && o.lut_format == n->lut_format;
    if (!equal)
        return 1;
    // Equal records keep the job only when the quality type is also the same.
    return o.quality_type == n->quality_type ? 2 : 1;
}

int CTolva::ResetJob(tagPRTSTRUCT3_12* prt, tagOPTION* opt)
{
    // Result 2 keeps the job and returns 0 without touching the status, and 0 returns -10. Result
    // 3 flags the rebuild so DestroyJob leaves out the end-of-document command. Any other result
    // ends the job normally before it is rebuilt from prt and opt.
    const int d = IsEnableInstanceCache(prt);
    if (d == 2) {
        _DEBUG_EXPORT(TOLVA_EXPORT_JOB_KEPT, 0, nullptr);
        return 0;
    }
    if (d == 0) {
        _DEBUG_EXPORT(TOLVA_EXPORT_RESET_REFUSED, 0, nullptr);
        return TOLVA_ERR_BUILD;
    }
    if (d == 3) {
        _DEBUG_EXPORT(TOLVA_EXPORT_REBUILD_FLAGGED, 0, nullptr);
        m_ulRebuild = 1;
    } else {
        _DEBUG_EXPORT(TOLVA_EXPORT_REBUILD, 0, nullptr);
    }
    const int r = DestroyJob();
    if (r != 0)
        return r;
    // The page counter and layout offset are cleared before InitJob builds the new job.
    m_ulJobState = 0;
    m_ulPageCounter = 0;
    m_ptLayoutOffset = {0, 0};
    const int s = InitJob(prt, opt);
    // The rebuild flag is cleared whatever InitJob returned.
    m_ulRebuild = 0;
    return m_lStatus = s;
}
