// The remote settings block of the start of document: StartRemote, the job's
// identity, time, media, mechanism, drying, cutting and paper settings as
// two-letter remote commands, the host's own remote bytes, EndRemote.
#include <algorithm>

#include "command/MWCmd.h"

namespace {

// A remote-setting list ends at its count (at most 16 pairs) or at an
// absent code.
constexpr uint32_t kListMax = kRemoteListPairs;
// The media id that MediaId returns in place of the print mode's link value whenever the media
// option carries a user media number.
constexpr uint8_t kUserMediaId = 252;
// Upper bound for the platen gap option in SendMechanismList: an option of 7 or more leaves the
// listed value of code 1 in place.
constexpr uint16_t kPlatenLimit = 7;
// Compared with lLink12101 taken as 32 bits; only SendTrimBanner(true) replaces the bytes when it
// matches.
constexpr uint32_t kTrimAbsent = 0xFFFFFFFF;

// Media-item mode fields: 1 always send, 2 only when the media option is set.
bool ModeSends(uint16_t mode, bool optionSet) { return mode == 1 || (mode == 2 && optionSet); }

// Visits each (code, value) pair in order, at most kListMax of them, and stops at the first code
// 0xFFFF, so pairs after it are never visited. For example, a count of 20 still visits at most 16
// pairs.
template <typename F>
void ForEachPair(const tagLINKSETTINGLIST& list, F f)
{
    const uint32_t n = std::min<uint32_t>(list.ulCount, kListMax);
    for (uint32_t i = 0; i < n; ++i) {
        if (list.st[i].usCode == 0xFFFF) break;
        f(list.st[i].usCode, list.st[i].usValue);
    }
}

}  // namespace

// Only whether the user media number is set matters here; its value is ignored. Otherwise the low
// 8 bits of lLink20000 are the id.
uint8_t CMWCmd::MediaId() const
{
    int32_t number;
    if (Option(&CMediaOpt::Get_user_media_number, number)) return kUserMediaId;
    return static_cast<uint8_t>(m_info.lLink20000);
}

// The paper byte is the low 8 bits of usLink20003. SendStartDoc_RemoteCmd can call this from two
// places.
void CMWCmd::SendMediaPaper()
{
    Send(
        m_conv.SetMediaPaperID(MediaId(), static_cast<uint8_t>(m_info.usLink20003)));
}

// Sends only when both the option is set and the print mode's switch is 1. The number is cut to
// its low 8 bits.
void CMWCmd::SendUserMediaNumber()
{
    int32_t number;
    if (Option(&CMediaOpt::Get_user_media_number, number) && Cmd().usUserMediaSwitch == 1)
        Send(
            m_conv.SetUserMediaNumber(static_cast<uint8_t>(number), Cmd().ucUserMediaByte));
}

// Always sends setting 0: 2 when PM_EX_T4 is set, whatever else holds; otherwise 1 for PM_EX_QZ
// with lAreaSwitch 0; otherwise 0.
void CMWCmd::SendUserSetting0()
{
    uint8_t x = 0;
    if (Ex(PM_EX_T4)) x = 2;
    else if (Ex(PM_EX_QZ) && Cmd().lAreaSwitch == 0) x = 1;
    Send(m_conv.SetUserSetting(0, x));
}

// For each listed code, a media option may replace the listed value and marks the item as set. The
// item's mode then decides: 1 sends always, 2 only when set, any other mode never. Codes 6, 7 and
// 9 never go from here, and code 8 goes only with feed switch 1.
void CMWCmd::SendMechanismList(uint16_t platenLimit)
{
    const tagPRTCMDINFO& c = Cmd();
    ForEachPair(m_info.stList12200, [&](uint16_t code, uint16_t listValue) {
        int64_t value = listValue;
        bool set = false;
        uint16_t mode = 1;  // codes without a mode field go as listed
        switch (code) {
        case 1: {
            uint16_t o;
            set = Option(&CMediaOpt::Get_platen_gap_mode, o);
            // A platen gap of platenLimit or more keeps the listed value, but set stays true, so a
            // mode-2 item still goes.
            if (set && o < platenLimit) value = o;
            mode = c.usItemMode1;
            break;
        }
        case 4:
            mode = c.usItemMode4;
            break;
        case 5: {
            uint16_t o;
            set = Option(&CMediaOpt::Get_vacuum_intensity, o);
            // Scales the listed value by the intensity in percent, capped at 168. Listed 51 and
            // option 50 give ((102-2)*50/100+2)/2 = 26; option 100 gives back 51; option 200 acts
            // as 168 and gives 85.
            if (set) value = ((2 * value - 2) * std::min<int64_t>(o, 168) / 100 + 2) / 2;
            mode = c.usItemMode5;
            break;
        }
        case 8: {
            // The top margin belongs to the feed: without it, not sent at all.
            if (FeedSwitch() != 1) return;
            mode = c.usItemMode8;
            uint16_t o;
            set = Option(&CMediaOpt::Get_top_margin, o);
            // An option below 15 counts as 0, and Option leaves o at 0 when unset. With
            // lTopMarginMin 200 (m = 20), option 50 sends 30 and option 20 sends 1; set is forced
            // true, so a mode-2 item goes even without the option.
            int64_t v = o < 15 ? 0 : std::min<int64_t>(o, 255);
            // A minimum margin of the print mode always applies.
            if (c.ulTopMarginMinSwitch && c.lTopMarginMin >= 0) {
                const int64_t m = c.lTopMarginMin / 10;
                v = v <= m + 1 ? 1 : v - m;
                set = true;
            }
            if (set) value = v;
            break;
        }
        case 6: case 7: case 9:
            return;  // 6 and 7 have steps of their own
        case 130: {
            int16_t o;
            set = Option(&CMediaOpt::Get_feeding_offset, o);
            // The offset is added to the value plus 71 and kept within 1..141. Listed 0 with
            // offset -10 sends 61; offset 100 would give 171 and sends 141.
            if (set) value = std::clamp<int64_t>(value + o + 71, 1, 141);
            mode = c.usItemMode130;
            break;
        }
        case 132:
            value = 0;
            // Without a version-1 auto-cut record holding one or two cuts, the value is 0 and set
            // is false, so only a mode-1 item goes, with 0.
            if (Ex(PM_EX_AC) && m_pCutCmd && m_pCutCmd->version == 1 &&
                (m_pCutCmd->cut_option == CUTCMD_ONECUT || m_pCutCmd->cut_option == CUTCMD_TWOCUT)) {
                value = m_pCutCmd->cut_option;
                set = true;
            }
            mode = c.usItemMode132;
            break;
        case 133: {
            uint16_t o;
            // The feed roller type is read only when no eject roller is set; either one below 4
            // replaces the value.
            set = Option(&CMediaOpt::Get_eject_roller, o) || Option(&CMediaOpt::Get_feed_roller_type, o);
            if (set && o < 4) value = o;
            mode = c.usItemMode133;
            break;
        }
        case 137: {
            uint16_t o;
            set = Option(&CMediaOpt::Get_roll_tension_mode, o);
            if (set && o < 4) value = o;
            mode = c.usItemMode137;
            break;
        }
        case 143: {
            uint16_t o;
            set = Option(&CMediaOpt::Get_page_margin, o);
            if (set && o < 3) value = o;
            mode = c.usItemMode143;
            break;
        }
        default:
            break;
        }
        // Code and value both go as their low 8 bits.
        if (ModeSends(mode, set))
            Send(
                m_conv.SelectMechSeq(static_cast<uint8_t>(code), static_cast<uint8_t>(value)));
    });
}

// Same mode rule as the mechanism list. A path delay option is added in hundreds: listed 50 with
// option 3 sends 350. Code 0 under the newer set, or 0x40 under the older, matches no branch and
// goes as listed with mode 1.
void CMWCmd::SendDryTimeList()
{
    const tagPRTCMDINFO& c = Cmd();
    ForEachPair(m_info.stList12250, [&](uint16_t code, uint16_t listValue) {
        int64_t value = listValue;
        bool set = false;
        uint16_t mode = 1;
        int16_t o;
        // The path delay is code 0 in the older command set, 0x40 in the newer.
        if ((code == 0 && !NewSet()) || (code == 0x40 && NewSet())) {
            set = Option(&CMediaOpt::Get_path_delay_time, o);
            if (set) value += int64_t{o} * 100;
            mode = code == 0 ? c.usDryMode0 : c.usDryMode40;
        } else if (code == 1) {
            set = Option(&CMediaOpt::Get_page_delay_time, o);
            if (set) value += o;
            mode = c.usDryMode1;
        } else if (code == 0x41) {
            mode = c.usDryMode41;
        } else if (code == 0x42) {
            // Code 0x42 keeps mode 1, so it is always sent, with the option added when present.
            if (Option(&CMediaOpt::Get_auto_dp_delay_time, o)) value += o;
        }
        if (ModeSends(mode, set))
            Send(
                m_conv.SetDryTime(static_cast<uint8_t>(code), static_cast<uint16_t>(value)));
    });
}

// Kind 1 sends one byte: the option (1/100 mm) divided by 10, where 151 or more gives 15, so 80
// sends 8. Without the option, high byte 1 and low byte 44 give 300/10 = 30. Kinds other than 1
// and 2 send nothing.
void CMWCmd::SendPaperThickness()
{
    uint16_t o;
    const bool set = Option(&CMediaOpt::Get_paper_thickness, o);  // 1/100 mm
    const uint16_t t = m_info.usLink12240, h = m_info.usLink12241;
    switch (Cmd().usThicknessKind) {
    case 1: {
        uint32_t v;
        if (set) v = o < 151 ? o / 10u : 15u;
        else if (t == kUnset) return;
        else if (h != kUnset) v = ((h & 0xFFu) * 256 + (t & 0xFFu)) / 10;
        else v = t;
        Send(m_conv.SetPaperThick(static_cast<uint8_t>(v)));
        break;
    }
    case 2: {
        uint8_t a, b;
        if (set) {
            a = static_cast<uint8_t>(std::min<uint16_t>(o, 250));
            b = 0;
        } else if (t == kUnset) {
            return;
        } else if (h == kUnset) {
            // With no high word, t is scaled by 10 and split: t = 30 gives 300, sent as a = 44, b
            // = 1.
            const uint32_t v = uint32_t{t} * 10;
            a = static_cast<uint8_t>(v);
            b = static_cast<uint8_t>(v >> 8);
        } else {
            a = static_cast<uint8_t>(t);
            b = static_cast<uint8_t>(h);
        }
        Send(m_conv.SetPaperThick2(a, b));
        break;
    }
    default:
        break;
    }
}

// Always three commands: the cut line, the automatic cut (1 for PM_EX_AC, else 2 for PM_EX_CL,
// else 0), then 0x41 or 0x40 by the continuous flag.
void CMWCmd::SendCutSheetAndAutoCut(bool withBorderless)
{
    const bool cutLine = Ex(PM_EX_CL) && !Ex(PM_EX_TB) && !(withBorderless && Ex(PM_EX_T4));
    Send(m_conv.SetCutLineMode(cutLine ? 1 : 0));
    const uint8_t cut = Ex(PM_EX_AC) ? 1 : Ex(PM_EX_CL) ? 2 : 0;
    Send(m_conv.SetAutCutMode(cut));
    Send(m_conv.SetAutCutMode(Continuous() ? 0x41 : 0x40));
}

void CMWCmd::SendTrimBanner(bool withDefault)
{
    const uint32_t trim = static_cast<uint32_t>(m_info.lLink12101);
    // The low 16 bits of the link value, high byte first.
    uint8_t a = static_cast<uint8_t>(trim >> 8), b = static_cast<uint8_t>(trim);
    if (withDefault && trim == kTrimAbsent) {
        const bool edge = Ex(PM_EX_TB) || Ex(PM_EX_T4);
        a = edge ? 0xB0 : 0x00;
        b = edge ? 0xFF : 0x00;
    }
    Send(m_conv.SetTrimBannerMode(a, b));
}

// Callers send this only when usLink12210_11 is not kUnset; the high byte goes first.
void CMWCmd::SendPaperPath()
{
    const uint16_t path = m_info.usLink12210_11;
    Send(
        m_conv.SetPaperPathMode(static_cast<uint8_t>(path >> 8), static_cast<uint8_t>(path)));
}

void CMWCmd::SendCutPositions()
{
    // Requires roll paper, automatic cut and a version-1 cut record. A printer vertical resolution
    // other than the four listed sends nothing.
    if (!Roll() || !Ex(PM_EX_AC) || !m_pCutCmd || m_pCutCmd->version != 1) return;
    uint8_t code;
    switch (m_prt.prt_resolution.y) {
    case 360: code = 0; break;
    case 720: code = 1; break;
    case 1440: code = 2; break;
    case 2880: code = 3; break;
    default: return;
    }
    tagPOINT f{};
    GetUSFact(&f);
    // Source lines to printer units: 1000 lines with factor 20 give 1000*20/10 = 2000.
    const uint32_t top = Units(m_pCutCmd->top, f.y);
    const uint32_t bottom = Units(m_pCutCmd->bottom, f.y);
    // (kind of the top cut, kind of the bottom cut) per cut option.
    uint8_t topKind, bottomKind;
    switch (m_pCutCmd->cut_option) {
    case CUTCMD_ONECUT: topKind = 1; bottomKind = 0; break;
    case CUTCMD_TWOCUT: topKind = 0; bottomKind = 0; break;
    case CUTCMD_PANORAMA: topKind = 1; bottomKind = 2; break;
    default: return;
    }
    // A cut option other than the three listed returns before anything is sent. Otherwise both
    // positions always go, the top first.
    Send(m_conv.SetCutPos(0, topKind, code, top));
    Send(m_conv.SetCutPos(0, bottomKind, code, bottom));
}

void CMWCmd::SendHostRemoteBytes()
{
    // The host's block is sent as given, without checks, just before EndRemote, so it follows
    // every setting built here.
    const auto* cmd = static_cast<const tagREMOTECMD*>(m_prt.lpRemoteCmd);
    if (cmd) SendRaw(cmd->lpData, cmd->dwSize);
}

// Everything between StartRemote and EndRemote is one remote block, and its order is fixed. The
// job information comes first, right after the optional time stamp.
void CMWCmd::SendStartDoc_RemoteCmd()
{
    const tagPRTCMDINFO& c = Cmd();
    Send(m_conv.StartRemote());

    if (Remote(kRemoteTime)) {
        uint16_t t[8];
        // The clock fills eight words. Words 2 and 7 are not sent; the year keeps 16 bits and the
        // rest go as their low 8 bits.
        m_clock(t);
        Send(m_conv.SetTimeStamp(
            t[0], static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[3]), static_cast<uint8_t>(t[4]),
            static_cast<uint8_t>(t[5]), static_cast<uint8_t>(t[6])));
    }

    if (MechBit(kMechJX)) SendJXStartCmd();
    else SendJS_JU_JH_HD_StartCmd();
    // Requires the media id bit with both sequence bits clear (mask 0x9800 equal to 0x8000).
    if ((MechWord() & kMechMediaIdMask) == kMechMediaId && m_info.usLink12602 == 1) SendMediaPaper();

    SendUserMediaNumber();
    if (!NewSet()) Send(m_conv.SelectZRAS2());

    // Mode 1 picks 1 for PM_EX_DP, else 2 for PM_EX_AD, else 0 under the mechanism sequence. Mode
    // 2 picks 1 only with PM_EX_DP and PM_EX_TJ. Otherwise no duplex command goes.
    if (RemoteCmd(kRcDuplex)) {
        int dp = -1;
        if (c.usDuplexMode == 1) {
            if (Ex(PM_EX_DP)) dp = 1;
            else if (Ex(PM_EX_AD)) dp = 2;
            else if (Mech(kMechSeq)) dp = 0;
        } else if (c.usDuplexMode == 2 && Ex(PM_EX_DP) && Ex(PM_EX_TJ)) {
            dp = 1;
        }
        if (dp >= 0) Send(m_conv.SetDuplex(static_cast<uint8_t>(dp)));
    }
    if (RemoteCmd(kRcInk)) Send(m_conv.SetInkRest(Roll() ? 1 : 3));

    if (Remote(kRemoteMech)) {
        if (Mech(kMechSeq)) {
            if ((MechWord() & kMechPathAll) == kMechPathAll && m_info.usLink12210_11 != kUnset) SendPaperPath();
            Send(m_conv.SelectMechSeq_04HVer3());
            if (Mech(kMechSN04)) {
                // The serial block is cut to kSN04BlockSize bytes.
                const uint16_t n = std::min<uint16_t>(m_info.usSN04Length, kSN04BlockSize);
                Send(
                    m_conv.SelectMechSeq_04H(static_cast<uint8_t>(m_info.usLink12600), n, m_info.ucSN04));
                if (Mech(kMechFeed))
                    Send(m_conv.SetAdjustFeed(
                        m_info.ucLink24000, m_info.usLink24001, m_info.usLink24002, m_info.ucLink24003));
                else if (Mech(kMechFeedEx))
                    Send(m_conv.SetAdjustFeedEx(
                        m_info.ucLink24100, m_info.ucLink24101, m_info.usLink24102, m_info.usLink24103,
                        m_info.ucLink24104, m_info.ucLink24105));
            }
            if (m_info.usLink12602 == 1) SendMediaPaper();
            SendUserMediaNumber();
            SendUserSetting0();
            uint16_t gap;
            // The result is ignored; an unset gap leaves 0, so setting 1 is always sent, with 0 in
            // that case.
            Option(&CMediaOpt::Get_platen_gap_mode, gap);
            Send(m_conv.SetUserSetting(1, static_cast<uint8_t>(gap)));
            // Bit 31 of the mechanism word wins; otherwise the user-0 bit gives 0; otherwise
            // PM_EX_PL gives 1.
            uint8_t user2 = 0;
            if (MechBit(kMechUser2)) user2 = 1;
            else if (Mech(kMechUser0)) user2 = 0;
            else if (Ex(PM_EX_PL)) user2 = 1;
            Send(m_conv.SetUserSetting(2, user2));
        }

        // Runs on both paths, whether or not the mechanism sequence is on.
        SendMechanismList(kPlatenLimit);

        // Items 6, 7 and 9 go only outside the mechanism sequence. A switch of 1 or 2 turns an
        // item on, and only switch 1 also sends 0 when the flag is absent.
        if (!Mech(kMechSeq)) {
            auto onOff = [](uint16_t sw) { return sw == 1 || sw == 2; };
            if (RemoteCmd(kRcItem6) && onOff(c.usItem6Switch))
                Send(
                    m_conv.SelectMechSeq(6, m_prt.prt_resolution.x > 720 ? 1 : 0));
            if (RemoteCmd(kRcDuplex) && onOff(c.usItem7Switch)) {
                if (Ex(PM_EX_DP))
                    Send(m_conv.SelectMechSeq(7, Ex(PM_EX_US) ? 2 : 1));
                else if (c.usItem7Switch == 1)
                    Send(m_conv.SelectMechSeq(7, 0));
            }
            if (RemoteCmd(kRcItem9)) {
                if (NewSet()) {
                    SendUserSetting0();
                } else if (onOff(c.usItem9Switch)) {
                    if (Ex(PM_EX_T4)) Send(m_conv.SelectMechSeq(9, 1));
                    else if (c.usItem9Switch == 1) Send(m_conv.SelectMechSeq(9, 0));
                }
            }
        }
    }

    // The print mode's own remote list goes as user settings, with code and value cut to 8 bits.
    ForEachPair(m_info.stRemoteList, [&](uint16_t code, uint16_t value) {
        Send(
            m_conv.SetUserSetting(static_cast<uint8_t>(code), static_cast<uint8_t>(value)));
    });

    if (Remote(kRemoteBanner))
        Send(m_conv.SetBannerMode(Roll() ? 1 : Ex(PM_EX_BL) ? 2 : 0));
    if ((Remote(kRemoteBanner) && Remote(kRemoteFeedBin)) || RemoteCmd(kRcItem9)) SendTrimBanner(true);

    // Sent only for a count from 1 to kCustomBytes; any other count sends nothing.
    if (m_info.ulCustomCount >= 1 && m_info.ulCustomCount <= kCustomBytes)
        Send(
            m_conv.SetPrintingModeCustom(static_cast<int>(m_info.ulCustomCount), m_info.ucCustom));

    if (RemoteCmd(kRcDryTime)) SendDryTimeList();

    if (!MechBit(kMechNoInk) && m_info.usLink12245 != kUnset)
        Send(m_conv.SetInk(static_cast<uint8_t>(m_info.usLink12245)));

    // The newer set always sends the thickness, plus the cut commands when banners are on; the
    // older set sends the thickness only with mechanism bit 23.
    if (NewSet()) {
        if (Remote(kRemoteBanner)) SendCutSheetAndAutoCut(true);
        SendPaperThickness();
    } else if (MechBit(kMechThickness)) {
        SendPaperThickness();
    }

    if (Mech(kMechPaperCheck))
        Send(m_conv.SetPaperChkMode(Ex(PM_EX_PC) ? 1 : 0));

    if ((NewSet() || Mech(kMechPath)) && m_info.usLink12210_11 != kUnset) SendPaperPath();
    // Cut positions go only under the older command set.
    if (!NewSet()) SendCutPositions();

    SendHostRemoteBytes();
    Send(m_conv.EndRemote());
}
