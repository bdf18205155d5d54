/*
 * Emits the printer commands that frame raster data. Document start sends resets, a remote block,
 * graphics mode, unit, print direction, and page length and format. Page start sends the paper
 * dimension and next page; page end sends line and form feeds, an end dimension and uncut roll
 * page counts. Document end sends ink, duplex, defaults and job end, then flushes the spooler.
 * CMWCmd_ZRAS2 branches on NewSet() between two command sets; CMWCmd_ZRAS2_1 replaces each step
 * with a shorter fixed sequence but reuses the base's page-count and length helpers. Page ends add
 * to the shared m_page.ulUncutPages.
 */
#include "command/MWCmd_ZRAS2.h"

#include <algorithm>

namespace {

constexpr uint8_t kBinAutoCut = 67;
constexpr uint16_t kRemoteFeedBanner = 0x4020;  // both bits: roll pages fed by the printer
constexpr uint16_t kPlatenLimitShort1 = 6;
constexpr uint16_t kPlatenLimitShort2 = 7;
// The feed extra and the page gap come from 16-bit link values; the feed
// extra is in 0.1 mm, scaled to source lines.
constexpr int64_t kLinkMax = 0xFFFF;

}  // namespace

CMWCmd_ZRAS2::CMWCmd_ZRAS2(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info,
                           CTolvaSpooler* spooler, CMediaOpt* media, tagCUTCMD* cut,
                           tagTRIMINFO* trim, tagJOBDATA_6* job)
    : CMWCmd(prt, info, spooler, media, cut, trim, job)
{
    // The exception is a string literal, so callers catch it as const char*; the check runs after
    // the CMWCmd base is built from the same arguments.
    if (m_prt.src_print_area.y <= 0) throw "Illegal Parameter Exception";
}

// ---- CMWCmd_ZRAS2 ---------------------------------------------------------------

void CMWCmd_ZRAS2::SendStartDocCmd(int skipHeader)
{
    // Each start marker has its matching end at the bottom, which is reached even when skipHeader
    // drops the header commands.
    Marker(CTolvaSpooler::ESC_START_DOC_START);
    if (!skipHeader) {
        // The sync run goes out only for the newer set with a kMechSync mechanism and a job that
        // carries job info.
        if (NewSet() && Mech(kMechSync) && !NoJobInfo()) SendSyncRun();
        if (RemoteCmd(kRcD4Off)) Send(m_conv.SendD4OffMode());
        Send(m_conv.ResetPrinter());
        Send(m_conv.ResetPrinter());
        if (!Remote(kRemoteNoBlock)) SendStartDoc_RemoteCmd();
        // A first byte of 255 suppresses the data-processing setting; any value from 0 to 254
        // sends kDataProcBytes bytes starting there.
        if (m_info.ucDataProc[0] < 255) Send(m_conv.SetDataProcSetting(m_info.ucDataProc, kDataProcBytes));
        Send(m_conv.SetGraphicsMode());
    }
    SendUnit(true);

    uint8_t unidir;
    // A unidirectional mechanism bit wins over a bidirectional one. With neither, the PM_MW_HS
    // weave flag picks bidirectional (0), and on the older set a nonzero platen-gap option forces
    // unidirectional. Example: HS set, older set, gap 2 gives 1.
    if (MechBit(kMechUnidir)) {
        unidir = 1;
    } else if (MechBit(kMechBidir)) {
        unidir = 0;
    } else {
        unidir = Mw(PM_MW_HS) ? 0 : 1;
        uint16_t gap;
        // If Option fails, short-circuiting leaves gap unread and unidir keeps the weave-flag
        // choice.
        if (!NewSet() && Option(&CMediaOpt::Get_platen_gap_mode, gap) && gap != 0) unidir = 1;
    }
    Send(m_conv.SelectUnidir(unidir));

    // Switch value 1 sends the page length and the paper dimension here, once per document; a
    // dimension switch of 2 sends it at each page start instead.
    if (Cmd().usPageLengthSwitch == 1) SendPageLength();
    SendPageFormat(PageFormatTop());
    if (Remote(kRemoteDimension) && Cmd().usDimensionSwitch == 1) SendPaperDimension();
    // ESC K goes here unless kMechEsckAtPage moves it to every page start.
    if (!MechBit(kMechEsckAtPage)) SendESCKCom();
    uint16_t overprint;
    // The overprint count is truncated to its low 8 bits.
    if (NewSet() && Option(&CMediaOpt::Get_num_overprint, overprint))
        Send(m_conv.SetOverprint(static_cast<uint8_t>(overprint)));
    Marker(CTolvaSpooler::ESC_START_DOC_END);
}

void CMWCmd_ZRAS2::SendStartPageCmd(int nextPage)
{
    if (Remote(kRemoteDimension) && Cmd().usDimensionSwitch == 2) SendPaperDimension();
    if (MechBit(kMechEsckAtPage)) SendESCKCom();
    // PM_EX_PK forces a next-page value of 1 whatever nextPage holds.
    const bool forced = Ex(PM_EX_PK);
    // The next-page command needs PM_EX_NP plus either the newer set or PM_EX_BS, and then either
    // the forced flag or a nextPage of at least 1.
    if (Ex(PM_EX_NP) && (NewSet() || Ex(PM_EX_BS)) && (forced || nextPage >= 1)) {
        Marker(CTolvaSpooler::ESC_NEXT_PAGE_START);
        // nextPage is capped to fit a byte: 300 sends 255, 4 sends 4.
        Send(m_conv.SetNextPage(forced ? 1 : static_cast<uint8_t>(std::min(nextPage, 255))));
        Marker(CTolvaSpooler::ESC_NEXT_PAGE_END);
    }
}

CMWCmd::Wide CMWCmd_ZRAS2::FurtherPages(int32_t fy) const
{
    const Wide s = m_prt.src_print_area.y, p = m_page.ulPageNo;
    const Wide num = (s * p + FeedExtra() + (p - 1) * PageGap()) * fy / 10 - m_page.ulEndLine;
    const Wide den = (PageGap() + s) * fy / 10;
    if (den == 0) return 0;
    const Wide n = num / den;
    // The raw count, possibly negative, is checked before the clamp to 0; a negative count never
    // reaches the limit.
    CheckFurtherPages(n);
    return n > 0 ? n : 0;
}

CMWCmd::Wide CMWCmd_ZRAS2::FurtherPagesOldSet(int32_t fy) const
{
    const Wide k = (Wide{m_prt.src_print_area.y} + FeedExtra()) * fy / 10;
    const Wide n = k == 0 ? 0 : (k * m_page.ulPageNo - m_page.ulEndLine) / k;
    CheckFurtherPages(n);
    return n;
}

void CMWCmd_ZRAS2::CheckFurtherPages(Wide further) const
{
    // With S >= 1, G >= 0 and 0 <= E the exact quotient is at most P + E,
    // and the truncated divisor is more than half the exact one: so the count
    // stays below 2 (P + E). Only a feed extra or page gap outside the range
    // of their link values goes past it.
    const Wide maxFeedExtra = Wide{kLinkMax} * m_prt.src_resolution.y / 254;
    if (further >= 2 * (Wide{m_page.ulPageNo} + maxFeedExtra)) throw "Illegal Parameter Exception";
}

CMWCmd::Wide CMWCmd_ZRAS2::PagesAfter(Wide further) const
{
    if (further <= 0) return 0;
    // Example: page 2 with further 2 gives 1; page 3 with further 2 gives 2.
    return further == Wide{m_page.ulPageNo} ? further - 1 : further;
}

CMWCmd::Wide CMWCmd_ZRAS2::LinesLength(Wide lines, int32_t fy) const
{
    // lines * 10 / fy undoes the fy / 10 scaling used by the page counts; a non-positive fy gives
    // 0 printed lines.
    const Wide printed = fy > 0 ? lines * 10 / fy : 0;
    // Outside the trim case, the gap between paper height and print-area height is added back.
    // Example: 1200 lines at fy 20 gives 600, plus paper 1100 minus area 1000, giving 700.
    return TrimCase() ? printed : printed + m_prt.src_paper_size.y - m_prt.src_print_area.y;
}

CMWCmd::Wide CMWCmd_ZRAS2::PlainLength(Wide further) const
{
    const Wide h = m_prt.src_paper_size.y;
    if (!Roll()) return h;
    // On a roll, PM_EX_BS charges every page up to this one; otherwise only the pages not covered
    // by the further count are charged. Example: height 1100, page 3, further 2 gives 1100 without
    // BS and 3300 with it.
    return Ex(PM_EX_BS) ? h * m_page.ulPageNo : (m_page.ulPageNo - further) * h;
}

void CMWCmd_ZRAS2::SendEndDimension(const tagPOINT& f, Wide length)
{
    // Width comes from the paper width and length gains the feed extra, each converted by Units
    // with the matching factor; the form feed always follows.
    Send(m_conv.SetPaperDimension(Units(m_prt.src_paper_size.x, f.x), Units(length + FeedExtra(), f.y)));
    SendFormFeed();
}

void CMWCmd_ZRAS2::EndPageNewSet(const tagPOINT& f, Wide n)
{
    const Wide l1 = m_page.ulFirstLine, l2 = m_page.ulEndLine, l3 = m_page.ulUpperSkip;
    const bool dimensionAtEnd = Cmd().usDimensionEndSwitch == 1;

    bool counted = false;  // an empty continuous page: no feed, only counted
    if (l2 == 0) {
        // Both in the feed case and outside the BS case, an empty page is counted only when
        // continuous. A line feed happens only outside the feed case with PM_EX_BS, and that page
        // still gets its form feed below.
        if (FeedCase()) {
            counted = Continuous();
        } else if (Ex(PM_EX_BS)) {
            SendLineFeed();
        } else {
            counted = Continuous();
        }
        if (counted) ++m_page.ulUncutPages;
    }
    if (!counted) {
        if (!dimensionAtEnd) {
            SendFormFeed();
        } else {
            Wide length = m_prt.src_paper_size.y;
            if (FeedCase()) {
                // A continuous roll uses upper skip plus end line; a continuous non-roll page also
                // drops the first line. Outside the feed case the full paper height is kept.
                if (Continuous()) length = LinesLength(Roll() ? l3 + l2 : l3 + l2 - l1, f.y);
                else length = PlainLength(n);
            }
            SendEndDimension(f, length);
        }
    }

    if (Roll() && !m_page.ulLastPage) {
        const Wide pages = PagesAfter(n);
        // With the end-dimension switch on a BS sheet run, further pages are neither counted nor
        // fed here.
        if (Continuous() || !Ex(PM_EX_BS)) {
            CountUncut(pages);
        } else if (!dimensionAtEnd) {
            for (Wide i = 0; i < pages; ++i) {
                SendLineFeed();
                SendFormFeed();
            }
        }
    }
}

// Older-set end of page. Sheets get a form feed, preceded by a line feed for an empty BS page.
// Rolls send nothing unless both kRemoteFeedBanner bits are set. A continuous roll page then sends
// only the one-head line feed. Other roll pages get a form feed, extra line and form feeds per
// further page under BS, and the auto-cut bin when PM_EX_AC and PM_EX_TO are both set.
void CMWCmd_ZRAS2::EndPageOldSet(Wide further)
{
    if (!Roll()) {
        if (Ex(PM_EX_BS) && m_page.ulEndLine == 0) SendLineFeed();
        SendFormFeed();
        return;
    }
    if ((RemoteWord() & kRemoteFeedBanner) != kRemoteFeedBanner) return;
    if (Continuous()) {
        SendLFOfOneHead();
        return;
    }
    SendFormFeed();
    if (Ex(PM_EX_BS) && !m_page.ulLastPage) {
        for (Wide i = 0, pages = PagesAfter(further); i < pages; ++i) {
            SendLineFeed();
            SendFormFeed();
        }
    }
    if (Ex(PM_EX_AC) && Ex(PM_EX_TO)) Send(m_conv.SelectBin(kBinAutoCut));
}

void CMWCmd_ZRAS2::SendEndPageCmd()
{
    const bool cancelled = m_page.ulCancel != 0;
    // A cancelled older-set roll page with both banner bits skips the page count entirely and
    // sends only the one-head line feed.
    if (!NewSet() && cancelled && Roll() && (RemoteWord() & kRemoteFeedBanner) == kRemoteFeedBanner) {
        Marker(CTolvaSpooler::ESC_END_PAGE_START);
        SendLFOfOneHead();
        Marker(CTolvaSpooler::ESC_END_PAGE_END);
        return;
    }
    // The page counts first: a page whose count is refused sends nothing.
    tagPOINT f{};
    GetUSFact(&f);
    // The older set counts even cancelled pages; a cancelled newer-set page uses 0 and is never
    // checked.
    const Wide further = !NewSet() ? FurtherPagesOldSet(f.y) : !cancelled ? FurtherPages(f.y) : 0;
    Marker(CTolvaSpooler::ESC_END_PAGE_START);
    if (!NewSet()) {
        EndPageOldSet(further);
    } else if (!cancelled) {
        EndPageNewSet(f, further);
    } else {
        // Cancelled newer-set page: with the banner remote, the format is zeroed only under
        // kMechCancelFormat; without it, a reset and an auto-cut remote block are sent. Both paths
        // end with one form feed.
        if (Remote(kRemoteBanner)) {
            if (MechBit(kMechCancelFormat)) {
                Send(m_conv.SetPaperDimension(0, 0));
                if (Cmd().usCancelPageLengthSwitch == 1) Send(m_conv.SetPageLengthEx(0));
                Send(m_conv.SetPageFormatEx(0, 0));
            }
        } else {
            Send(m_conv.ResetPrinter());
            Send(m_conv.StartRemote());
            Send(m_conv.SetAutCutMode(0x41));
            Send(m_conv.EndRemote());
        }
        SendFormFeed();
    }
    Marker(CTolvaSpooler::ESC_END_PAGE_END);
}

void CMWCmd_ZRAS2::SendEndDocCmd()
{
    Marker(CTolvaSpooler::ESC_END_DOC_START);
    Send(m_conv.ResetPrinter());
    Send(m_conv.StartRemote());
    // Ink rest takes 0 for roll jobs and 2 otherwise.
    if (RemoteCmd(kRcInk)) Send(m_conv.SetInkRest(Roll() ? 0 : 2));
    if (MechBit(kMechJX)) SendJXPredictionInfoCmd();

    const bool duplex = Ex(PM_EX_DP), alternate = Ex(PM_EX_AD), closed = Ex(PM_EX_BJ);
    const bool cancelled = m_page.ulCancel != 0;
    const uint16_t mode = Cmd().usDuplexMode;
    // Duplex is switched off only when the duplex remote command exists, duplex or alternate is
    // set, and the job is closed, cancelled or alternate. Mode 1 then always resets; mode 2 resets
    // only for a closed duplex job. Example: duplex, cancelled, not closed: mode 1 sends
    // SetDuplex(0), mode 2 does not.
    if (RemoteCmd(kRcDuplex) && (duplex || alternate) && (closed || cancelled || alternate)) {
        if (mode == 1 || (mode == 2 && duplex && closed)) Send(m_conv.SetDuplex(0));
    }
    // An open duplex job keeps its settings for the other side.
    const bool duplexOpen = RemoteCmd(kRcDuplex) && duplex && !alternate && !closed && !cancelled;
    // Defaults are loaded unless PM_EX_NL is set or the duplex job is still open.
    if (!Ex(PM_EX_NL) && !duplexOpen) Send(m_conv.LoadDefault());
    if (!NoJobInfo()) {
        // A JX mechanism gets the JX end command in place of the remote job end.
        if (MechBit(kMechJX)) SendJXEndCmd();
        else if (RemoteCmd(kRcJobEnd)) Send(m_conv.JobEnd());
    }
    Send(m_conv.EndRemote());
    // The three blanks come after the remote block closes.
    if (RemoteCmd(kRcTrailer)) Send(m_conv.SendBlank(3));
    Marker(CTolvaSpooler::ESC_END_DOC_END);
    m_pSpooler->Flush();
}

// ---- CMWCmd_ZRAS2_1 ---------------------------------------------------------------

void CMWCmd_ZRAS2_1::SendJXStartCmd() { SendJXJobInfo(true); }

void CMWCmd_ZRAS2_1::SendVPosCmd(unsigned n) { Send(m_conv.SetRelVPosV2(n)); }

void CMWCmd_ZRAS2_1::SendStartDoc_RemoteCmd() { SendShortRemoteBlock(true, kPlatenLimitShort1); }

void CMWCmd_ZRAS2_2::SendStartDoc_RemoteCmd() { SendShortRemoteBlock(false, kPlatenLimitShort2); }

// Builds one remote block from StartRemote to EndRemote: JX job info first, then media, the
// mechanism list (only under kRemoteMech), banner, trim, dry times, thickness, cut, paper path,
// image type and host bytes.
void CMWCmd_ZRAS2_1::SendShortRemoteBlock(bool withDuplex, uint16_t platenLimit)
{
    Send(m_conv.StartRemote());
    SendJXStartCmd();
    // Duplex is 1 only when both PM_EX_DP and PM_EX_TJ are set.
    if (withDuplex) Send(m_conv.SetDuplex(Ex(PM_EX_DP) && Ex(PM_EX_TJ) ? 1 : 0));
    SendMediaPaper();
    if (Remote(kRemoteMech)) SendMechanismList(platenLimit);
    Send(m_conv.SetBannerMode(Roll() ? 1 : 0));
    SendTrimBanner(false);
    if (RemoteCmd(kRcDryTime)) SendDryTimeList();
    // Thickness goes out on the newer set, or on the older set only with a kMechThickness
    // mechanism.
    if (NewSet() || MechBit(kMechThickness)) SendPaperThickness();
    SendCutSheetAndAutoCut(false);
    SendPaperPath();
    const uint16_t image = Cmd().usImageType;
    // An unset image type sends 0; any other value is truncated to a byte.
    Send(m_conv.SetImageType(image == kUnset ? 0 : static_cast<uint8_t>(image), 255));
    SendHostRemoteBytes();
    Send(m_conv.EndRemote());
}

// Unlike the base start, the header always sends D4-off and the remote block, with no sync run or
// data-processing setting. Direction follows only PM_MW_HS, and page length and ESC K are sent
// unconditionally.
void CMWCmd_ZRAS2_1::SendStartDocCmd(int skipHeader)
{
    Marker(CTolvaSpooler::ESC_START_DOC_START);
    if (!skipHeader) {
        Send(m_conv.SendD4OffMode());
        Send(m_conv.ResetPrinter());
        Send(m_conv.ResetPrinter());
        SendStartDoc_RemoteCmd();
        Send(m_conv.SetGraphicsMode());
    }
    SendUnit(false);
    Send(m_conv.SelectUnidir(Mw(PM_MW_HS) ? 0 : 1));
    SendPageLength();
    tagPOINT f{};
    GetUSFact(&f);
    // The top position is the source top margin scaled by fy / 10, but at least prt_resolution.y *
    // 35 / 300, less TopCorrection(). Example: margin 30 at fy 20 gives 60; at printer resolution
    // 720 the floor is 84, so 84 - TopCorrection() is sent.
    const Wide margin = Wide{m_prt.src_margin.y} * f.y / 10;
    const Wide least = Wide{m_prt.prt_resolution.y} * 35 / 300;
    SendPageFormat(static_cast<uint32_t>((margin > least ? margin : least) - TopCorrection()));
    SendESCKCom();
    Marker(CTolvaSpooler::ESC_START_DOC_END);
}

// Every page gets the paper dimension; nextPage and the dimension switches are not used.
void CMWCmd_ZRAS2_1::SendStartPageCmd(int) { SendPaperDimension(); }

void CMWCmd_ZRAS2_1::SendEndPageCmd()
{
    tagPOINT f{};
    GetUSFact(&f);
    // Pages are counted before anything is sent, even for a cancelled page, so a refused count
    // throws before the end-page marker.
    const Wide n = FurtherPages(f.y);
    const Wide l1 = m_page.ulFirstLine, l2 = m_page.ulEndLine, l3 = m_page.ulUpperSkip;
    const bool cancelled = m_page.ulCancel != 0;

    Marker(CTolvaSpooler::ESC_END_PAGE_START);
    bool counted = false;
    // An empty page is line-fed only outside the feed case with PM_EX_BS, and then still gets its
    // dimension; otherwise it is counted and sends nothing when continuous.
    if (l2 == 0) {
        if (!FeedCase() && Ex(PM_EX_BS)) SendLineFeed();
        else if (Continuous()) counted = true;
        if (counted) ++m_page.ulUncutPages;
    }
    if (!counted) {
        Wide length = m_prt.src_paper_size.y;
        // In the feed case, a non-continuous page that is not cancelled uses PlainLength and a
        // continuous roll uses upper skip plus end line. A cancelled non-continuous page or a
        // continuous non-roll page also drops the first line.
        if (FeedCase()) {
            if (!Continuous() && !cancelled) length = PlainLength(n);
            else if (Continuous() && Roll()) length = LinesLength(l3 + l2, f.y);
            else length = LinesLength(l3 + l2 - l1, f.y);
        }
        SendEndDimension(f, length);
    }
    // Further pages are only counted here, never fed.
    if (Roll() && !m_page.ulLastPage && (Continuous() || !Ex(PM_EX_BS))) CountUncut(PagesAfter(n));
    Marker(CTolvaSpooler::ESC_END_PAGE_END);
}

void CMWCmd_ZRAS2_1::SendEndDocCmd()
{
    Marker(CTolvaSpooler::ESC_END_DOC_START);
    Send(m_conv.ResetPrinter());
    Send(m_conv.StartRemote());
    // Defaults load unless a duplex job is still open (PM_EX_DP without PM_EX_BJ, not cancelled).
    // No duplex reset or ink command is sent, and the JX end goes out whenever job info is
    // present.
    if (!Ex(PM_EX_DP) || Ex(PM_EX_BJ) || m_page.ulCancel != 0) Send(m_conv.LoadDefault());
    if (!NoJobInfo()) SendJXEndCmd();
    Send(m_conv.EndRemote());
    Marker(CTolvaSpooler::ESC_END_DOC_END);
    m_pSpooler->Flush();
}
