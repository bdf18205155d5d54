/*
 * Builds the printer's job, page and colour commands. The constructor copies the print and printer
 * structures and refuses null pointers or non-positive resolutions. Most methods have m_conv build
 * a command into its scratch buffer and hand it to Send. Job information goes out either as the
 * `JS`, `JU`, `JH` and `HD` commands or as one `JX` command driven by kJXItems, with payloads
 * built in a bounded Payload that drops writes past its cap. SetDotCount stores counts that
 * SendJXPredictionInfoCmd sends once and frees, so they must be set again before each prediction
 * command.
 */
#include "command/MWCmd.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Mem.h"

namespace {

// The JX payload must fit the scratch buffer behind "JX", u16 length, 00 00.
constexpr std::size_t kJXPayloadMax = CPCommandConv::kScratchSize - 6;
// Names of "JS", "JU" and "JH" are cut so the command fits the scratch buffer.
constexpr std::size_t kNameLimit = 500;
constexpr std::size_t kSyncRun = 16384;
constexpr uint8_t kSyncByte = 0x11;
// SendDummyCom sends this many zero bytes after its head.
constexpr uint32_t kDummyZeros = 32767;

// Which host text of the job data an item carries.
enum class JobText : uint8_t { Doc, Owner, Host, Vendor, OsVer, Media };

// Length of a host text of at most size bytes, read no further than limit
// bytes (and never past its terminator).
std::size_t TextLength(const char* p, uint32_t size, std::size_t limit)
{
    // A null text or zero size gives 0. Otherwise strnlen stops at the smaller of size and limit:
    // size 600 and limit 500 with no terminator give 500.
    if (!p || size == 0) return 0;
    return strnlen(p, std::min<std::size_t>(size, limit));
}

// A bounded byte writer for command payloads.
class Payload {
public:
    // The cap never exceeds the array, so no write can leave it.
    explicit Payload(std::size_t cap) : m_cap(std::min(cap, m_buf.size())) {}
    bool Fits(std::size_t n) const { return m_len + n <= m_cap; }
    // A byte that does not fit is dropped without error.
    void U8(uint8_t v) { if (Fits(1)) m_buf[m_len++] = v; }
    // Low byte first: 0x1234 is written as 34 12.
    void U16(uint32_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    // All or nothing: a block that does not fit is dropped whole.
    void Bytes(const void* p, std::size_t n)
    {
        if (!Fits(n)) return;
        if (n) std::memcpy(m_buf.data() + m_len, p, n);
        m_len += n;
    }
    void Fill(uint8_t v, std::size_t n) { while (n--) U8(v); }
    const uint8_t* Data() const { return m_buf.data(); }
    // Cut to 16 bits; the cap keeps the length within the scratch size.
    uint16_t Size() const { return static_cast<uint16_t>(m_len); }
    bool Empty() const { return m_len == 0; }

private:
    std::array<uint8_t, CPCommandConv::kScratchSize> m_buf{};
    std::size_t m_len = 0;
    std::size_t m_cap;
};

}  // namespace

CMWCmd::CMWCmd(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info, CTolvaSpooler* spooler,
               CMediaOpt* media, tagCUTCMD* cut, tagTRIMINFO* trim, tagJOBDATA_6* job)
    : m_pMediaOpt(media), m_pCutCmd(cut), m_pTrimInfo(trim), m_pJobData(job), m_pSpooler(spooler)
{
    // Failures are thrown as C strings.
    if (!prt || !info || !spooler) throw "Illegal Parameter Exception";
    // Every unit factor divides by the source resolution, and the page
    // arithmetic by the printer's.
    if (prt->src_resolution.x <= 0 || prt->src_resolution.y <= 0 || prt->prt_resolution.x <= 0 ||
        prt->prt_resolution.y <= 0)
        throw "Illegal Parameter Exception";
    // Copies both structures, so later changes to the caller's copies are not seen.
    std::memcpy(&m_prt, prt, sizeof m_prt);
    std::memcpy(&m_info, info, sizeof m_info);
}

CMWCmd::~CMWCmd() { FreeDotCount(); }

void CMWCmd::FreeDotCount()
{
    if (m_pDotCount) Mem_Free(m_pDotCount);
    m_pDotCount = nullptr;
    m_ulDotCountSize = 0;
}

void CMWCmd::SendStartDocCmd(int) {}
void CMWCmd::SendStartPageCmd(int) {}
void CMWCmd::SendEndPageCmd() {}
void CMWCmd::SendEndDocCmd() {}
void CMWCmd::SetColorOption(int, int, int, int, int, int, int) {}

// Sends the first n bytes of the converter's scratch buffer, at most its size; 0 sends nothing.
void CMWCmd::SendCom(unsigned short n)
{
    if (n == 0) return;
    n = static_cast<unsigned short>(std::min<std::size_t>(n, CPCommandConv::kScratchSize));
    m_pSpooler->SendData(reinterpret_cast<const char*>(m_conv.Data()), n);
}

void CMWCmd::SendRaw(const void* data, uint32_t n)
{
    if (data && n) m_pSpooler->SendData(static_cast<const char*>(data), n);
}

void CMWCmd::GetUSFact(tagPOINT* out)
{
    if (!out) return;
    const int64_t r = m_prt.prt_resolution.y;
    const int64_t sx = m_prt.src_resolution.x, sy = m_prt.src_resolution.y;
    // Gives ten times the unit per source pixel. At 540 dpi this uses 5760 and rounds up: source
    // 720 gives 80. Otherwise it truncates: printer 600 and source 300 give 20.
    if (r == 540) {
        // 540 dpi is addressed in units of 5760.
        out->x = static_cast<int32_t>((57600 + sx - 1) / sx);
        out->y = static_cast<int32_t>((57600 + sy - 1) / sy);
    } else {
        out->x = static_cast<int32_t>(r * 10 / sx);
        out->y = static_cast<int32_t>(r * 10 / sy);
    }
}

void CMWCmd::SendVPosCmd(unsigned n) { Send(m_conv.SetRelVPosV3(n)); }

void CMWCmd::SetMarginValue(uint16_t top, uint16_t bottom)
{
    m_usTopMargin = top;
    m_usBottomMargin = bottom;
}

bool CMWCmd::SetDotCount(const tagSMLDATA* counts, int entries, int bytes)
{
    // Earlier counts are dropped first. A null list or non-positive size leaves none and still
    // succeeds.
    FreeDotCount();
    if (!counts || bytes <= 0) return true;
    auto* out = static_cast<uint8_t*>(Mem_Alloc(bytes));
    if (!out) return false;
    m_pDotCount = out;
    m_ulDotCountSize = static_cast<uint32_t>(bytes);

    // One record per plane of the print mode's dot-count list, no more than
    // it stores and no more than the array holds.
    const int planes = std::clamp<int>(m_info.lDotCountRecords, 0, kDotCountSlots);
    // Records are limited by the plane count and by how many tagSMLDATA fit in bytes.
    const int records = std::min(planes, bytes / static_cast<int>(sizeof(tagSMLDATA)));
    // The scale is read as unsigned 16-bit and applied squared: scale 2 turns 1000 small dots into
    // 4000.
    const uint64_t k = static_cast<uint16_t>(m_info.sDotScale);
    for (int p = 0; p < records; ++p) {
        // usDotCount holds a 1-based index into counts; 0 or an index past entries gives a zero
        // record.
        const int i = m_info.usDotCount[p];
        uint32_t v[3] = {0, 0, 0};
        if (i >= 1 && i <= entries) {
            const tagSMLDATA& c = counts[i - 1];
            v[0] = static_cast<uint32_t>(c.ulSmall * k * k);
            v[1] = static_cast<uint32_t>(c.ulMedium * k * k);
            v[2] = static_cast<uint32_t>(c.ulLarge * k * k);
        }
        // Each record holds three 32-bit values and is written at p × sizeof(tagSMLDATA).
        std::memcpy(out + p * sizeof(tagSMLDATA), v, sizeof v);
    }
    return true;
}

void CMWCmd::SendDummyCom()
{
    static const char kHead[] = {0x1B, 0x28, 0x64, static_cast<char>(0xFF), 0x7F};
    static const char kZeros[4096] = {};
    SendRaw(kHead, sizeof kHead);
    // 32767 zero bytes go out in chunks of at most 4096: seven full chunks and one of 4095.
    for (uint32_t left = kDummyZeros; left;) {
        const uint32_t n = std::min<uint32_t>(left, sizeof kZeros);
        SendRaw(kZeros, n);
        left -= n;
    }
}

void CMWCmd::SendSyncRun()
{
    // Filled once, on the first call, and reused after that.
    static const std::array<uint8_t, kSyncRun> kRun = [] {
        std::array<uint8_t, kSyncRun> a{};
        a.fill(kSyncByte);
        return a;
    }();
    SendRaw(kRun.data(), kRun.size());
}

// ---- job information --------------------------------------------------------

void CMWCmd::SendJS_JU_JH_HD_StartCmd()
{
    // Job data with version 0 is treated as absent.
    const tagJOBDATA_6* job = (m_pJobData && m_pJobData->version != 0) ? m_pJobData : nullptr;
    // Gates the ink and nozzle commands, the `JS`, `JU` and `JH` names and the vendor and OS `HD`
    // texts; the media `HD` text does not depend on it.
    const bool jobSteps = Mech(kMechJobInfo) && !NoJobInfo();
    if (jobSteps) {
        if (MechBit(kMechNoInk) && m_info.usLink12245 != kUnset)
            Send(m_conv.SetInk(static_cast<uint8_t>(m_info.usLink12245)));
        if (MechBit(kMechNozzle))
            Send(m_conv.SetNozzleCheck(Ex(PM_EX_NC) ? 1 : 0));

        // "JS" and "JU" carry two zero bytes before the name.
        auto sendNamed = [&](bool user, const char* name, uint32_t size) {
            Payload p(kNameLimit + 2);
            p.U16(0);
            const std::size_t n = TextLength(name, size, kNameLimit);
            p.Bytes(name, n);
            Send(user ? m_conv.JobUserName(p.Data(), p.Size())
                                                     : m_conv.JobStart(p.Data(), p.Size()));
        };
        // Without job data, `JS` goes out with an empty name, and `JU` also when NewSet holds.
        if (!job) {
            sendNamed(false, nullptr, 0);
            if (NewSet()) sendNamed(true, nullptr, 0);
        } else {
            sendNamed(false, job->lpszDocName, job->DocNameSize);
            const std::size_t host = TextLength(job->lpszHostName, job->HostNameSize, kNameLimit);
            // `JH` needs both the host-name mechanism and a non-empty host name.
            if (Mech(kMechHostName) && host)
                Send(
                    m_conv.JobHostName(reinterpret_cast<const uint8_t*>(job->lpszHostName),
                                       static_cast<uint16_t>(host),
                                       static_cast<uint8_t>(job->HostNameType), job->dwJobID));
            if (NewSet()) sendNamed(true, job->lpszOwnerName, job->OwnerNameSize);
        }
    }
    if (!MechBit(kMechHD)) return;

    // "HD" texts go out space-padded to their field, or not at all when too long.
    auto sendHD = [&](uint8_t kind, const char* text, uint32_t size, std::size_t field) {
        // Reads one byte past the field so a text that is too long is detected. With a 10-byte
        // field, 11 characters are skipped, while 7 characters are sent with 3 spaces.
        const std::size_t n = TextLength(text, size, field + 1);
        if (n == 0 || n > field) return;
        Payload p(field);
        p.Bytes(text, n);
        p.Fill(' ', field - n);
        Send(m_conv.SetHDdata(p.Data(), p.Size(), kind));
    };
    if (jobSteps && job) {
        sendHD(1, job->lpszVenderInfo, job->VenderInfoSize, 40);
        sendHD(2, job->lpszOsVerInfo, job->OsVerInfoSize, 10);
    }
    // Needs job version 4 or later but not jobSteps.
    if (job && job->version >= 4) sendHD(4, job->lpszMediaInfo, job->MediaInfoSize, 10);
}

namespace {

enum class JXKind : uint8_t { One, Hdd, Text, HostId, Copies, ErrorCheck };

// tag: the item's first byte. kind: how the body is built. text: the job text used. limit: its
// longest length. sw: the command-info switch that enables it.
struct JXItem {
    uint8_t tag;
    JXKind kind;
    JobText text;
    uint8_t limit;
    uint16_t tagPRTCMDINFO::*sw;
    bool suppressible;  // left out with the job-information suppression flag
    bool inShortForm;   // part of the short form, without a switch
};

// The items in the order they are written.
constexpr JXItem kJXItems[] = {
    {0x01, JXKind::One, JobText::Doc, 0, &tagPRTCMDINFO::usJX01, true, true},
    {0x02, JXKind::Hdd, JobText::Doc, 8, &tagPRTCMDINFO::usJX02, true, false},
    {0x08, JXKind::Text, JobText::Doc, 96, &tagPRTCMDINFO::usJX08, true, true},
    {0x20, JXKind::HostId, JobText::Host, 32, &tagPRTCMDINFO::usJX20, true, true},
    {0x0C, JXKind::Text, JobText::Owner, 48, &tagPRTCMDINFO::usJX0C, true, true},
    {0x0D, JXKind::Text, JobText::Host, 48, &tagPRTCMDINFO::usJX0D, true, true},
    {0x0F, JXKind::Copies, JobText::Doc, 0, &tagPRTCMDINFO::usJX0F, true, false},
    {0x18, JXKind::Text, JobText::Vendor, 40, &tagPRTCMDINFO::usJX18, true, true},
    {0x17, JXKind::Text, JobText::OsVer, 10, &tagPRTCMDINFO::usJX17, true, true},
    {0x19, JXKind::Text, JobText::Media, 10, &tagPRTCMDINFO::usJX19, false, true},
    {0x2B, JXKind::ErrorCheck, JobText::Doc, 0, &tagPRTCMDINFO::usJX2B, false, false},
};

struct TextRef {
    const char* p;
    std::size_t n;
};

// Returns a null, empty text for absent job data; otherwise the text's length is bounded by limit.
TextRef JobTextOf(const tagJOBDATA_6* job, JobText which, std::size_t limit)
{
    if (!job) return {nullptr, 0};
    const char* p = nullptr;
    uint32_t size = 0;
    switch (which) {
    case JobText::Doc: p = job->lpszDocName; size = job->DocNameSize; break;
    case JobText::Owner: p = job->lpszOwnerName; size = job->OwnerNameSize; break;
    case JobText::Host: p = job->lpszHostName; size = job->HostNameSize; break;
    case JobText::Vendor: p = job->lpszVenderInfo; size = job->VenderInfoSize; break;
    case JobText::OsVer: p = job->lpszOsVerInfo; size = job->OsVerInfoSize; break;
    case JobText::Media: p = job->lpszMediaInfo; size = job->MediaInfoSize; break;
    }
    return {p, TextLength(p, size, limit)};
}

}  // namespace

void CMWCmd::SendJXStartCmd() { SendJXJobInfo(false); }

// shortForm selects items by inShortForm instead of their switches.
void CMWCmd::SendJXJobInfo(bool shortForm)
{
    const tagJOBDATA_6* job = (m_pJobData && m_pJobData->version != 0) ? m_pJobData : nullptr;
    Payload p(kJXPayloadMax);
    for (const JXItem& item : kJXItems) {
        // The short form takes its items without their switches; the
        // suppression flag holds in both forms.
        if (shortForm ? !item.inShortForm : !On(Cmd().*item.sw)) continue;
        if (item.suppressible && NoJobInfo()) continue;
        switch (item.kind) {
        case JXKind::One:
            // Tag, length 1 and value 1.
            p.U8(item.tag); p.U8(1); p.U8(1);
            break;
        case JXKind::Hdd: {
            // Tag, then length 8, then the HDD option bytes padded with zeros; 3 option bytes give
            // 5 zeros. A missing or out-of-range option gives 1, 1 and six zeros.
            p.U8(item.tag); p.U8(item.limit);
            const int n = job ? job->NumHDDOption : 0;
            if (job && job->lpHDDOption && n >= 1 && n <= item.limit) {
                p.Bytes(job->lpHDDOption, static_cast<std::size_t>(n));
                p.Fill(0, item.limit - static_cast<std::size_t>(n));
            } else {
                p.U8(1); p.U8(1); p.Fill(0, item.limit - 2);
            }
            break;
        }
        case JXKind::Text: {
            const TextRef t = JobTextOf(job, item.text, item.limit);
            // An empty text leaves the item out entirely.
            if (t.n == 0) break;
            p.U8(item.tag); p.U8(static_cast<uint8_t>(t.n)); p.Bytes(t.p, t.n);
            break;
        }
        case JXKind::HostId: {
            const TextRef t = JobTextOf(job, item.text, item.limit);
            if (t.n == 0) break;
            // The length covers the type byte, the 4-byte job id and the name: 12 characters give
            // 17.
            p.U8(item.tag); p.U8(static_cast<uint8_t>(t.n + 5));
            p.U8(static_cast<uint8_t>(job->HostNameType)); p.U32(job->dwJobID);
            p.Bytes(t.p, t.n);
            break;
        }
        case JXKind::Copies:
            p.U8(item.tag); p.U8(2);
            // The copy count is taken from num_copy only when Ex(PM_EX_CP) holds; otherwise it is
            // 1.
            p.U16(Ex(PM_EX_CP) ? m_prt.num_copy : 1);
            break;
        case JXKind::ErrorCheck:
            // Sent only when DisablePrinterErrorCheck is exactly 1.
            if (!job || job->DisablePrinterErrorCheck != 1) break;
            p.U8(item.tag); p.U8(1); p.U8(1);
            break;
        }
    }
    // When every item was skipped, no `JX` command is sent.
    if (!p.Empty()) Send(m_conv.SetJXCommand(p.Size(), p.Data()));
}

void CMWCmd::SendJXPredictionInfoCmd()
{
    Payload p(kJXPayloadMax);
    if (On(Cmd().usJX10)) {
        p.U8(0x10); p.U8(2);
        // 1 when Roll() holds; otherwise the number of pages up to the last cut, ulPageNo minus
        // ulUncutPages.
        p.U16(Roll() ? 1u : m_page.ulPageNo - m_page.ulUncutPages);
    }
    // The dot counts go only when their length fits the item's length byte
    // and the payload still has room for them and the last item.
    if (On(Cmd().usJX21) && m_pDotCount && m_ulDotCountSize <= 0xFF &&
        p.Fits(2 + std::size_t{m_ulDotCountSize} + 4)) {
        p.U8(0x21); p.U8(static_cast<uint8_t>(m_ulDotCountSize));
        p.Bytes(m_pDotCount, m_ulDotCountSize);
    }
    // Dot counts are freed whether or not they were sent, so each page needs its own SetDotCount.
    FreeDotCount();
    if (On(Cmd().usJX29)) {
        p.U8(0x29); p.U8(2);
        p.U16(m_ulTotalLength);
    }
    // The uncut count restarts after every prediction command.
    m_page.ulUncutPages = 0;
    if (!p.Empty()) Send(m_conv.SetJXCommand(p.Size(), p.Data()));
}

void CMWCmd::SendJXEndCmd()
{
    if (!On(Cmd().usJX01)) return;
    // The same item 0x01 as the start form, with value 2 instead of 1.
    static const uint8_t kEnd[] = {0x01, 0x01, 0x02};
    Send(m_conv.SetJXCommand(sizeof kEnd, kEnd));
}

// ---- colour and line feeds ----------------------------------------------------

void CMWCmd::SendESCKCom()
{
    // The link value is read as signed; a negative value selects no mono mode.
    const int16_t mono = static_cast<int16_t>(m_info.usLink11017);
    if (mono >= 0)
        Send(m_conv.SelectMonoMode(static_cast<uint16_t>(mono)));
    else if (m_prt.prt_format == 0)
        Send(m_conv.SelectColor(CPCommandConv::PlaneToColor[3]));
    if (MechBit(kMechBlackMode))
        Send(m_conv.SelectBlackPrintMode(Mw(PM_MW_BPM) ? 1 : 0));
    // The colour setting goes out only with a mono mode: 1 when Ex(PM_EX_CB) holds, else the mono
    // value.
    if (MechBit(kMechColourSetting) && mono >= 0)
        Send(
            m_conv.SelectDriverColorSetting(Ex(PM_EX_CB) ? 1 : static_cast<uint8_t>(mono)));
}

void CMWCmd::SendLFOfOneHead()
{
    const int32_t lines = m_info.lLink12103;
    auto advance = [&](int n) { Send(m_conv.SetLineAdvanceAmount(static_cast<uint8_t>(n))); };
    auto lf = [&] { Send(m_conv.LineFeed()); };
    // A negative count sends six plain line feeds and leaves the advance amount unchanged.
    if (lines < 0) {
        for (int i = 0; i < 6; ++i) lf();
        return;
    }
    // The advance amount fits in one byte, so longer feeds are split. For example, 600 sends
    // advance 255, two feeds, advance 90 and one feed.
    if (lines <= 255) {
        advance(lines);
        lf();
    } else {
        advance(255);
        for (int32_t i = 0; i < lines / 255; ++i) lf();
        if (lines % 255) {
            advance(lines % 255);
            lf();
        }
    }
    // Every counted feed ends by setting the advance amount back to 60.
    advance(60);
}

// ---- start-of-document pieces -------------------------------------------------

void CMWCmd::SendUnit(bool scaled)
{
    // At 540 dpi the vertical unit is 5760, matching GetUSFact.
    const int32_t v = m_prt.prt_resolution.y == 540 ? 5760 : m_prt.prt_resolution.y;
    int64_t h = m_prt.prt_resolution.x;
    if (scaled) {
        const uint16_t mult = m_info.usLink11026;
        // A nonzero ulLink11022 doubles the horizontal unit; otherwise a set usLink11026 above 1
        // multiplies it.
        if (m_info.ulLink11022) h *= 2;
        else if (mult != kUnset && mult > 1) h *= mult;
    }
    // Both units are cut to 16 bits.
    Send(m_conv.SetUnitEx(static_cast<uint16_t>(v), static_cast<uint16_t>(h)));
}

void CMWCmd::SendPageLength()
{
    tagPOINT f{};
    GetUSFact(&f);
    // The source paper height plus FeedExtra, in units of the vertical factor.
    Send(m_conv.SetPageLengthEx(Units(Wide{m_prt.src_paper_size.y} + FeedExtra(), f.y)));
}

void CMWCmd::SendPaperDimension()
{
    tagPOINT f{};
    GetUSFact(&f);
    Send(m_conv.SetPaperDimension(Units(m_prt.src_paper_size.x, f.x),
                                  Units(Wide{m_prt.src_paper_size.y} + FeedExtra(), f.y)));
}

uint32_t CMWCmd::PageFormatTop() const
{
    // 35/300 of the vertical resolution minus TopCorrection: 600 dpi gives 70 minus the
    // correction.
    return static_cast<uint32_t>(int64_t{m_prt.prt_resolution.y} * 35 / 300 - TopCorrection());
}

void CMWCmd::SendPageFormat(uint32_t top)
{
    tagPOINT f{};
    GetUSFact(&f);
    int64_t area = m_prt.src_print_area.y;
    // With PM_EX_QZ, the height comes from the trim information in a trim case, else from the
    // extended print area.
    if (Ex(PM_EX_QZ)) area = TrimCase() ? m_pTrimInfo->src_t4base_parea_ex.y : m_prt.src_print_area_ex.y;
    // The bottom adds FeedExtra and the source margin to the print area before conversion, then
    // BottomCorrection.
    const uint32_t bottom = Units(Wide{area} + FeedExtra() + m_prt.src_margin.y, f.y) + BottomCorrection();
    Send(m_conv.SetPageFormatEx(top, bottom));
}

void CMWCmd::SendDuplexDefaultAndJobEnd()
{
    // Duplex is reset only when it was set by remote command and the job has ended, through
    // PM_EX_BJ or a cancel.
    const bool duplexSet = RemoteCmd(kRcDuplex) && (Ex(PM_EX_DP) || Ex(PM_EX_AD));
    const bool ended = Ex(PM_EX_BJ) || m_page.ulCancel != 0;
    if (duplexSet && ended) {
        const uint16_t mode = Cmd().usDuplexMode;
        if (mode == 1 || (mode == 2 && Ex(PM_EX_DP) && Ex(PM_EX_BJ))) Send(m_conv.SetDuplex(0));
    }
    // An open duplex job keeps its settings for the other side.
    if (!Ex(PM_EX_NL) && !(duplexSet && !ended)) Send(m_conv.LoadDefault());
    // With job information on, the end goes out as the `JX` end item under the `JX` mechanism,
    // otherwise as JobEnd when that remote command is enabled.
    if (!NoJobInfo()) {
        if (MechBit(kMechJX)) SendJXEndCmd();
        else if (RemoteCmd(kRcJobEnd)) Send(m_conv.JobEnd());
    }
}
