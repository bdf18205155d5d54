/*
 * Drives the page-image route's job. The start of document sends resets and the remote block,
 * fills the quality and sheet fields of the templates, then enters page-image mode. Each end of
 * page either discards held lines and sends terminate-page with an auto-cut block, or flushes the
 * encode buffer and sends end-of-page with an eject flag chosen from roll, continuous and written
 * state. CMWCmd_ZRAS3_1 changes the start-of-document form, the remote block and the end of
 * document. Failures are thrown as string literals.
 */
#include "command/MWCmd_ZRAS3.h"

namespace {

// The largest 32-bit value, given for roll paper as both sheet height and print-area height.
constexpr uint32_t kUnbounded = 0xFFFFFFFF;

}  // namespace

CMWCmd_ZRAS3::CMWCmd_ZRAS3(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info,
                           CTolvaSpooler* spooler, CMediaOpt* media, tagCUTCMD* cut,
                           tagTRIMINFO* trim, tagJOBDATA_6* job, CZRAS3V1* templates,
                           CEncodeBuffer* encoder)
    : CMWCmd(prt, info, spooler, media, cut, trim, job), m_pZRAS3(templates), m_pEncode(encoder)
{
    // The check runs after the members are initialised; a throw here leaves no constructed object.
    if (!templates || !encoder) throw "Illegal Parameter Exception";
}

void CMWCmd_ZRAS3::SetTemplateFields()
{
    // bw starts at 0 and is handed to the selector with the format, PM_EX_CB as 0 or 1, and the
    // grey flag; the selected value then goes into the template.
    uint8_t bw = 0;
    m_pZRAS3->bSelectBlackAndWhitePrinting(m_prt.prt_format, Ex(PM_EX_CB) ? 1 : 0,
                                           static_cast<int>(m_info.ulMwFlag[PM_MW_GRYX]), bw);
    m_pZRAS3->vSetqltyBlackAndWhitePrinting(bw);
    // Same direction mapping as the raster route: PM_MW_HS gives 0, otherwise 1.
    m_pZRAS3->vSetqltyPrintingDirectionControl(Mw(PM_MW_HS) ? 0 : 1);
    // The second of the two micro-weave values.
    m_pZRAS3->vSetqltyMicroWeave(static_cast<uint8_t>(m_info.usLink11004_5));
    m_pZRAS3->vSetqltyDotSize(static_cast<uint8_t>(m_info.usLink11000));
    // Sheet jobs keep the template heights; roll jobs get unbounded ones.
    if (Roll()) {
        m_pZRAS3->vSetmakeSheetHeight(kUnbounded);
        m_pZRAS3->vSetmakePrintAreaHeight(kUnbounded);
    }
}

void CMWCmd_ZRAS3::StartDoc(bool shortForm)
{
    Marker(CTolvaSpooler::ESC_START_DOC_START);
    // The long form keeps the same sync-run, D4-off and remote-block conditions as the raster
    // route's start of document.
    if (!shortForm && NewSet() && Mech(kMechSync) && !NoJobInfo()) SendSyncRun();
    if (shortForm || RemoteCmd(kRcD4Off)) Send(m_conv.SendD4OffMode());
    Send(m_conv.ResetPrinter());
    Send(m_conv.ResetPrinter());
    if (shortForm || !Remote(kRemoteNoBlock)) SendStartDoc_RemoteCmd();
    SetTemplateFields();
    Send(m_conv.ResetPrinter());
    Send(m_conv.StartZRAS3Mode());
    Marker(CTolvaSpooler::ESC_START_DOC_END);
}

void CMWCmd_ZRAS3::SendStartDocCmd(int) { StartDoc(false); }

void CMWCmd_ZRAS3::SendStartPageCmd(int) {}

void CMWCmd_ZRAS3::SendEndPageCmd()
{
    // Only a cancel value of exactly 1 takes this path; any other value ends the page normally.
    if (m_page.ulCancel == 1) {
        // Held lines belong to the cancelled page.
        m_pEncode->vDiscardENCODEBuff();
        Marker(CTolvaSpooler::ESC_END_PAGE_START);
        // The terminate page is sent with eject 0, then a reset, an auto-cut remote block and one
        // form feed.
        m_pZRAS3->vSettermEject(0);
        SendRaw(m_pZRAS3->pvGet_TerminatePage(), m_pZRAS3->uiGetLength_TerminatePage());
        Send(m_conv.ResetPrinter());
        Send(m_conv.StartRemote());
        Send(m_conv.SetAutCutMode(0x41));
        Send(m_conv.EndRemote());
        Send(m_conv.FormFeed());
        Marker(CTolvaSpooler::ESC_END_PAGE_END);
        return;
    }
    // The encode buffer swallows spooler failures into false; pass them on.
    if (!m_pEncode->bFlushENCODEBuff()) throw "Spooler Exception";
    // Flushing before the start marker puts the page's held lines ahead of the end-of-page
    // sequence.
    Marker(CTolvaSpooler::ESC_END_PAGE_START);
    uint8_t eject;
    if (Roll()) {
        // A non-continuous roll page that is not last must write its banner object, or the page
        // throws; roll pages always end with eject 0.
        if (!Continuous() && !m_page.ulLastPage && !m_pEncode->bOutBunnerObject())
            throw "Spooler Exception";
        eject = 0;
    } else {
        // On sheets, eject is 0 only for a continuous page with lines written. A continuous page
        // with no lines is counted as uncut and sends no end-of-page, and a non-continuous page
        // always gets eject 1.
        const bool written = m_pEncode->ulGetNextRaster() != 0;
        if (!written && Continuous()) {
            ++m_page.ulUncutPages;
            Marker(CTolvaSpooler::ESC_END_PAGE_END);
            return;
        }
        eject = written && Continuous() ? 0 : 1;
    }
    m_pZRAS3->vSetendpEject(eject);
    SendRaw(m_pZRAS3->pvGet_EndOfPage(), m_pZRAS3->uiGetLength_EndOfPage());
    Marker(CTolvaSpooler::ESC_END_PAGE_END);
}

void CMWCmd_ZRAS3::SendEndDocCmd()
{
    Marker(CTolvaSpooler::ESC_END_DOC_START);
    // Page-image mode is left before the remote block opens.
    Send(m_conv.EndZRAS3Mode());
    Send(m_conv.StartRemote());
    if (RemoteCmd(kRcInk)) Send(m_conv.SetInkRest(Roll() ? 0 : 2));
    if (MechBit(kMechJX)) SendJXPredictionInfoCmd();
    // Duplex reset, defaults and job end come from the shared helper rather than the inline logic
    // of the raster route.
    SendDuplexDefaultAndJobEnd();
    Send(m_conv.EndRemote());
    if (RemoteCmd(kRcTrailer)) Send(m_conv.SendBlank(3));
    Marker(CTolvaSpooler::ESC_END_DOC_END);
    m_pSpooler->Flush();
}

// ---- CMWCmd_ZRAS3_1 ---------------------------------------------------------------

void CMWCmd_ZRAS3_1::SendJXStartCmd() { SendJXJobInfo(true); }

void CMWCmd_ZRAS3_1::SendStartDocCmd(int) { StartDoc(true); }

// Compared with the raster short block, this one has no mechanism list, dry times, paper thickness
// or image type.
void CMWCmd_ZRAS3_1::SendStartDoc_RemoteCmd()
{
    Send(m_conv.StartRemote());
    SendJXStartCmd();
    Send(m_conv.SetDuplex(Ex(PM_EX_DP) && Ex(PM_EX_TJ) ? 1 : 0));
    SendMediaPaper();
    Send(m_conv.SetBannerMode(Roll() ? 1 : 0));
    SendTrimBanner(false);
    SendCutSheetAndAutoCut(false);
    SendPaperPath();
    SendHostRemoteBytes();
    Send(m_conv.EndRemote());
}

void CMWCmd_ZRAS3_1::SendEndDocCmd()
{
    Marker(CTolvaSpooler::ESC_END_DOC_START);
    Send(m_conv.EndZRAS3Mode());
    Send(m_conv.StartRemote());
    // Same default rule as the raster short form: defaults load unless duplex is set with the job
    // neither closed nor cancelled.
    if (!Ex(PM_EX_DP) || Ex(PM_EX_BJ) || m_page.ulCancel != 0) Send(m_conv.LoadDefault());
    if (!NoJobInfo()) SendJXEndCmd();
    Send(m_conv.EndRemote());
    Marker(CTolvaSpooler::ESC_END_DOC_END);
    m_pSpooler->Flush();
}
