/*
 * Sends the page-language setup for a page only when the cached colour options changed.
 * SetColorOption records seven values and raises m_iChanged when they differ from the cache or the
 * cache is unset. SendStartPageCmd then sends print area, weave, direction, dot size, resolutions,
 * ink duty, paper size, gamma, colour options and colour mode. The start of document always uses
 * the base remote block before entering page mode; the end of document leaves page mode, flushes
 * and resets the cache.
 */
#include "command/MWCmd_ZRPAGE.h"

#include <algorithm>
#include <iterator>

void CMWCmd_ZRPAGE::SetColorOption(int brightness, int contrast, int saturation, int rStrength,
                                   int gStrength, int bStrength, int gamma)
{
    const int v[7] = {brightness, contrast, saturation, rStrength, gStrength, bStrength, gamma};
    // The first call after a reset always marks a change, even with all-zero values; a call
    // repeating the cached values clears m_iChanged, so the next page start sends no setup.
    if (!m_bColorUnset && std::equal(std::begin(v), std::end(v), std::begin(m_color))) {
        m_iChanged = 0;
        return;
    }
    std::copy(std::begin(v), std::end(v), std::begin(m_color));
    m_bColorUnset = false;
    m_iChanged = 1;
}

void CMWCmd_ZRPAGE::ResetColorOption()
{
    std::fill(std::begin(m_color), std::end(m_color), 0);
    m_iChanged = 0;
    m_bColorUnset = true;
}

void CMWCmd_ZRPAGE::SendStartDocCmd(int)
{
    Marker(CTolvaSpooler::ESC_START_DOC_START);
    if (NewSet() && Mech(kMechSync) && !NoJobInfo()) SendSyncRun();
    if (RemoteCmd(kRcD4Off)) Send(m_conv.SendD4OffMode());
    Send(m_conv.ResetPrinter());
    Send(m_conv.ResetPrinter());
    // The qualified call bypasses any override of SendStartDoc_RemoteCmd, so the base remote block
    // is always sent.
    CMWCmd::SendStartDoc_RemoteCmd();
    Send(m_conv.StartZRPageMode());
    Marker(CTolvaSpooler::ESC_START_DOC_END);
}

void CMWCmd_ZRPAGE::SendStartPageCmd(int)
{
    Marker(CTolvaSpooler::ESC_PAGE_LANG_START);
    // Page start does not clear the flag, so a flag of 1 resends the setup on every page until the
    // next SetColorOption or ResetColorOption.
    if (m_iChanged) {
        // Example: a source resolution of 720 gives an offset of 84, so an untrimmed margin of 100
        // puts x at 184, and a trimmed layout offset of 100 puts x at 16.
        const int64_t o = int64_t{m_prt.src_resolution.x} * 42 / 360;
        int64_t x, y, w, h;
        // With PM_EX_T4 or PM_EX_TB, the area comes from the trim info when present, or else from
        // the extended print area, with x and y reduced by the offset; PM_EX_TB pins y to 0.
        if (Ex(PM_EX_T4) || Ex(PM_EX_TB)) {
            const bool trimmed = Ex(PM_EX_TB);
            if (m_pTrimInfo) {
                w = m_pTrimInfo->src_t4base_parea_ex.x;
                h = m_pTrimInfo->src_t4base_parea_ex.y;
                x = m_pTrimInfo->layout_offset.x - o;
                y = trimmed ? 0 : m_pTrimInfo->layout_offset.y - o;
            } else {
                w = m_prt.src_print_area_ex.x;
                h = m_prt.src_print_area_ex.y;
                x = -o;
                y = trimmed ? 0 : -o;
            }
        } else {
            // Untrimmed pages use the extended area under PM_EX_QZ, with x pushed right by the
            // offset and y taken from the top margin unchanged.
            const tagPOINT& area = Ex(PM_EX_QZ) ? m_prt.src_print_area_ex : m_prt.src_print_area;
            w = area.x;
            h = area.y;
            x = m_prt.src_margin.x + o;
            y = m_prt.src_margin.y;
        }
        int32_t duty = MEDIAOPT_DUTY_FULL;
        // Duty falls back to full when there are no media options or Get_duty does not return 1,
        // overriding anything the failed call left in duty.
        if (!m_pMediaOpt || m_pMediaOpt->Get_duty(m_info.lNumPlane, &duty) != 1) duty = MEDIAOPT_DUTY_FULL;
        const uint16_t mw = m_info.usLink11004_5;
        // Coordinates are computed in 64 bits and narrowed to int only when sent.
        auto i32 = [](int64_t v) { return static_cast<int>(v); };

        Send(m_conv.GS_SetRenderRes(m_prt.src_resolution.x, m_prt.src_resolution.y));
        Send(m_conv.GS_HardReset());
        Send(m_conv.GS_SetMemoryMode());
        Send(m_conv.GS_SetMinUnit(m_prt.src_resolution.x));
        Send(m_conv.GS_SetPrintAreaX(i32(x), i32(w)));
        Send(m_conv.GS_SetPrintAreaY(i32(y), i32(h)));
        // The micro-weave word is sent as its high byte, then its low byte.
        Send(m_conv.GS_SetMW(static_cast<uint8_t>(mw >> 8), static_cast<uint8_t>(mw)));
        Send(m_conv.GS_SetPrintDir(Mw(PM_MW_HS) ? 1 : 0));
        Send(m_conv.GS_SetDotSize(static_cast<uint8_t>(m_info.usLink11000)));
        Send(m_conv.GS_SetPrintRes(m_prt.prt_resolution.x, m_prt.prt_resolution.y));
        Send(m_conv.GS_SetInkDuty(duty));
        Send(m_conv.GS_SetPaperSize(m_prt.src_paper_size.x, m_prt.src_paper_size.y));
        Send(m_conv.GS_SetGamma(m_color[6]));
        Send(m_conv.GS_SetColorOption(m_color[0], m_color[1], m_color[2], m_color[3], m_color[4],
                                      m_color[5]));
        Send(m_conv.GS_SetLogBandPrnDir());
        Send(m_conv.GS_SetLogBandMode());
        // Any nonzero print format selects colour 1.
        Send(m_conv.GS_SetColor(m_prt.prt_format != 0 ? 1 : 0));
    }
    Marker(CTolvaSpooler::ESC_PAGE_LANG_END);
}

void CMWCmd_ZRPAGE::SendEndPageCmd()
{
    Marker(CTolvaSpooler::ESC_END_PAGE_START);
    // Newer set: a page with lines gets a form feed. An empty page gets a line feed and form feed
    // outside the feed case under PM_EX_BS; it is counted as uncut with nothing sent when
    // continuous, and otherwise gets a form feed. The older set always form-feeds, with a line
    // feed first for an empty BS page.
    const bool empty = m_page.ulEndLine == 0;
    const bool lf = Ex(PM_EX_BS);
    if (NewSet()) {
        if (!empty) {
            Send(m_conv.FormFeed());
        } else if (!FeedCase() && lf) {
            Send(m_conv.LineFeed());
            Send(m_conv.FormFeed());
        } else if (Continuous()) {
            ++m_page.ulUncutPages;
        } else {
            Send(m_conv.FormFeed());
        }
    } else {
        if (lf && empty) Send(m_conv.LineFeed());
        Send(m_conv.FormFeed());
    }
    Marker(CTolvaSpooler::ESC_END_PAGE_END);
}

void CMWCmd_ZRPAGE::SendEndDocCmd()
{
    Marker(CTolvaSpooler::ESC_END_DOC_START);
    Send(m_conv.EndZRPageMode());
    Send(m_conv.StartRemote());
    if (MechBit(kMechJX)) SendJXPredictionInfoCmd();
    SendDuplexDefaultAndJobEnd();
    Send(m_conv.EndRemote());
    Marker(CTolvaSpooler::ESC_END_DOC_END);
    m_pSpooler->Flush();
    // Clearing the cache last makes the next document resend its setup on the first page where a
    // colour option is set.
    ResetColorOption();
}
