// Each command is its constant template (the fixed bytes, length fields
// included, exactly as the printer expects them) followed by its
// parameters; only the commands that carry a host-sized data run compute
// their length field.
#include "command/CPCommandConv.h"

#include <algorithm>
#include <cstring>

using namespace std::string_view_literals;

namespace {

// Each helper pairs a value with its byte width; only the low bytes that fit the width are
// written, least significant first, except U16BE, which writes the high byte first.
constexpr CommandArg U8(uint32_t v) { return {v, 1, false}; }
constexpr CommandArg U16(uint32_t v) { return {v, 2, false}; }
constexpr CommandArg U32(uint32_t v) { return {v, 4, false}; }
constexpr CommandArg U16BE(uint32_t v) { return {v, 2, true}; }

// Framed uses these sums to place the data and to set the length field before anything is written.
std::size_t WidthOf(std::initializer_list<CommandArg> args) {
    std::size_t n = 0;
    for (const CommandArg& a : args) n += a.width;
    return n;
}

// Sequential writer over the scratch buffer; never writes past its end.
class Cursor {
public:
    // Starting at a nonzero offset lets Framed write the body behind a header it fills in
    // afterwards; every Put keeps m_at within the buffer as long as the starting offset lies
    // within it.
    explicit Cursor(std::span<uint8_t> out, std::size_t at = 0) : m_out(out), m_at(at) {}

    void Put(std::string_view bytes) {
        Put(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    void Put(std::span<const uint8_t> bytes) {
        // Bytes that do not fit are dropped without notice, so the returned count is smaller than
        // the command's full size.
        const std::size_t n = std::min(bytes.size(), m_out.size() - m_at);
        // memmove because Framed may move data that already lies in the same buffer; the zero
        // check skips the call for an empty span, whose data pointer may be null (Run).
        if (n != 0) std::memmove(m_out.data() + m_at, bytes.data(), n);
        m_at += n;
    }
    void Put(std::initializer_list<CommandArg> args) {
        for (const CommandArg& a : args) {
            // Example: U16(0x1234) gives shifts 0 then 8, writing 34 12; U16BE(0x1234) gives
            // shifts 8 then 0, writing 12 34.
            for (unsigned i = 0; i < a.width && m_at < m_out.size(); ++i) {
                const unsigned shift = 8 * (a.bigEndian ? a.width - 1 - i : i);
                m_out[m_at++] = static_cast<uint8_t>(a.value >> shift);
            }
        }
    }
    // The offset reached, which is the command's byte count only when the cursor started at 0 or,
    // in Framed, after the header.
    std::size_t At() const { return m_at; }

private:
    std::span<uint8_t> m_out;
    std::size_t m_at;
};

// The first n bytes of data over a field of N zeros (n outside 0..N is clamped).
template <std::size_t N>
std::array<uint8_t, N> OverZeros(const uint8_t* data, int n) {
    // Example with N = 9: n = 3 gives three data bytes then six zeros, n = 20 gives the first nine
    // bytes, and n <= 0 or null data gives nine zeros.
    std::array<uint8_t, N> field{};
    if (data != nullptr && n > 0) std::memcpy(field.data(), data, std::min<std::size_t>(n, N));
    return field;
}

std::span<const uint8_t> Run(const uint8_t* data, std::size_t n) {
    // Null data yields no payload whatever n says, so a framed length then counts no data bytes.
    return data != nullptr ? std::span(data, n) : std::span<const uint8_t>{};
}

// Largest sequence block the print mode can hold for "SN" 04.
constexpr std::size_t kSequenceBlock = 100;

} // namespace

uint32_t CPCommandConv::EndianConvert_4byte(uint32_t v) {
    // Reverses the byte order, e.g. 0x11223344 becomes 0x44332211.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

int CPCommandConv::Emit(std::string_view fixed, std::initializer_list<CommandArg> args,
                        std::span<const uint8_t> data) {
    // Always writes from offset 0, so the result is the command's length as placed in m_buf:
    // template, then arguments, then data.
    Cursor out(m_buf);
    out.Put(fixed);
    out.Put(args);
    out.Put(data);
    return static_cast<int>(out.At());
}

int CPCommandConv::Framed(std::string_view letters, std::initializer_list<CommandArg> lead,
                          std::span<const uint8_t> data, std::initializer_list<CommandArg> tail,
                          uint32_t appended) {
    // The header is the letters, the 2-byte length field and the lead arguments; the data starts
    // right after it.
    const std::size_t head = letters.size() + 2 + WidthOf(lead);
    const std::size_t room = kScratchSize - head - WidthOf(tail);
    // The data is cut so that header, data and tail all fit in the scratch buffer.
    data = data.first(std::min(data.size(), room));
    // The length field counts every byte after itself, including `appended` bytes the caller sends
    // separately; e.g. JobStart with 5 name bytes gives 1 + 5 + 1 = 7.
    const uint64_t length = uint64_t{WidthOf(lead)} + data.size() + WidthOf(tail) + appended;
    // The check comes before any write, so m_buf is unchanged when 0 is returned.
    if (length > 0xFFFF) return 0; // the length field would wrap
    // The data may already lie in this buffer; put it in place first.
    Cursor body(m_buf, head);
    body.Put(data);
    body.Put(tail);
    Cursor out(m_buf);
    out.Put(letters);
    // Little-endian, like the length bytes written literally in the fixed templates (e.g.
    // "\x03\x00" in SN).
    out.Put({U16(static_cast<uint32_t>(length))});
    out.Put(lead);
    // Header plus data plus tail; for JobStart with 5 name bytes this is 5 + 5 + 1 = 11.
    return static_cast<int>(body.At());
}

uint32_t CPCommandConv::BaseUnit(uint16_t a, uint16_t b) {
    // Zero for either resolution makes the callers emit nothing, which also keeps the divisions by
    // a and b from seeing zero.
    if (a == 0 || b == 0) return 0;
    // Example: a = 300, b = 600 gives 600 because 300 is a multiple of 150; a = 360, b = 720 falls
    // through to the next line.
    if (a % 150 == 0 || b % 150 == 0 || b > 1440) return std::max(a, b);
    // Example: a = 360 (<= 1440) gives 1440; a = 2880 with b = 720 gives 2880.
    return a <= 1440 ? 1440 : a;
}

// ESC commands.
int CPCommandConv::ResetPrinter() { return Emit("\x1B\x40"sv); }
int CPCommandConv::SelectUnidir(uint8_t a) { return Emit("\x1B\x55"sv, {U8(a)}); }
int CPCommandConv::SetUnit(uint8_t a) { return Emit("\x1B\x28\x55\x01\x00"sv, {U8(a)}); }
int CPCommandConv::SetUnitEx(uint16_t a, uint16_t b) {
    const uint32_t base = BaseUnit(a, b);
    if (base == 0) return 0;
    // Example: a = 360, b = 720 gives base 1440 and the bytes 04 04 02 A0 05; quotients above 255
    // keep only their low byte.
    return Emit("\x1B\x28\x55\x05\x00"sv, {U8(base / a), U8(base / a), U8(base / b), U16(base)});
}
int CPCommandConv::SetDataProcSetting(const uint8_t* data, int n) {
    // The nine bytes after the length field are all taken from OverZeros, so a short or null
    // setting is padded with zeros.
    return Emit("\x1B\x28\x41\x09\x00"sv, {}, OverZeros<9>(data, n));
}
int CPCommandConv::SelectBin(uint8_t a) { return Emit("\x1B\x19"sv, {U8(a)}); }
int CPCommandConv::SelectPrinterMW(uint8_t a) { return Emit("\x1B\x28\x69\x01\x00"sv, {U8(a)}); }
int CPCommandConv::SelectPrinterMWEx(uint8_t a, uint8_t b, uint8_t c) {
    return Emit("\x1B\x28\x69\x03\x00"sv, {U8(a), U8(b), U8(c)});
}
int CPCommandConv::SelectDotsize(uint16_t a) { return Emit("\x1B\x28\x65\x02\x00\x00"sv, {U8(a)}); }
// Emits exactly the same bytes as SelectDotsize.
int CPCommandConv::SelectDotsizeEx(uint16_t a) { return SelectDotsize(a); }
int CPCommandConv::SelectBlackPrintMode(uint8_t a) {
    return Emit("\x1B\x28\x4B\x02\x00\x01"sv, {U8(a)});
}
int CPCommandConv::SelectDriverColorSetting(uint8_t a) {
    return Emit("\x1B\x28\x4B\x02\x00\x02"sv, {U8(a)});
}
int CPCommandConv::SelectMonoMode(uint16_t a) { return Emit("\x1B\x28\x4B\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetPageLength(uint16_t a) { return Emit("\x1B\x28\x43\x02\x00"sv, {U16(a)}); }
int CPCommandConv::SetPageLengthEx(uint32_t a) { return Emit("\x1B\x28\x43\x04\x00"sv, {U32(a)}); }
int CPCommandConv::SetPageFormat(uint16_t a, uint16_t b) {
    return Emit("\x1B\x28\x63\x04\x00"sv, {U16(a), U16(b)});
}
int CPCommandConv::SetPageFormatEx(uint32_t a, uint32_t b) {
    return Emit("\x1B\x28\x63\x08\x00"sv, {U32(a), U32(b)});
}
int CPCommandConv::SetPaperDimension(uint32_t a, uint32_t b) {
    return Emit("\x1B\x28\x53\x08\x00"sv, {U32(a), U32(b)});
}
// Relative move in units of 1/1440 inch (the A0 05 in the template).
int CPCommandConv::SetRelFineHPos(uint16_t a) {
    return Emit("\x1B\x28\x5C\x04\x00\xA0\x05"sv, {U16(a)});
}
int CPCommandConv::CarriageReturn() { return Emit("\x0D"sv); }
int CPCommandConv::FormFeed() { return Emit("\x0C"sv); }
int CPCommandConv::LineFeed() { return Emit("\x0A"sv); }
int CPCommandConv::SetAbsHPos(uint16_t a) { return Emit("\x1B\x24"sv, {U16(a)}); }
int CPCommandConv::SetRelHPos(uint16_t a) { return Emit("\x1B\x5C"sv, {U16(a)}); }
int CPCommandConv::SetAbsVPos(uint16_t a) { return Emit("\x1B\x28\x56\x02\x00"sv, {U16(a)}); }
int CPCommandConv::SetRelVPos(uint16_t a) { return Emit("\x1B\x28\x76\x02\x00"sv, {U16(a)}); }
int CPCommandConv::SetRelVPosV2(uint32_t a) { return Emit("\x1B\x28\x76\x04\x00"sv, {U32(a)}); }
int CPCommandConv::SetRelVPosV3(uint32_t a) {
    // The extra byte 1 follows the 4-byte distance, matching the template's length of 5.
    return Emit("\x1B\x28\x76\x05\x00"sv, {U32(a), U8(1)});
}
int CPCommandConv::SelectColorLt(uint16_t a) { return Emit("\x1B\x28\x72\x02\x00"sv, {U16(a)}); }
int CPCommandConv::ForcePrint() { return Emit("\x1B\x06"sv); }
int CPCommandConv::SetGraphicsMode() { return Emit("\x1B\x28\x47\x01\x00\x01"sv); }
int CPCommandConv::SelectPrintSpeed(uint8_t a) { return Emit("\x1B\x28\x73\x01\x00"sv, {U8(a)}); }
int CPCommandConv::PrintRasterGraphics(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t e) {
    return Emit("\x1B\x2E"sv, {U8(a), U8(b), U8(c), U8(d), U16(e)});
}
int CPCommandConv::SelectColor(uint8_t a) { return Emit("\x1B\x72"sv, {U8(a)}); }
int CPCommandConv::SetImageResolution(uint16_t a, uint16_t b) {
    const uint32_t base = BaseUnit(a, b);
    if (base == 0) return 0;
    // Example: a = 360, b = 720 gives base 1440 and the bytes A0 05 04 02.
    return Emit("\x1B\x28\x44\x04\x00"sv, {U16(base), U8(base / a), U8(base / b)});
}
int CPCommandConv::SetNextPage(uint8_t a) { return Emit("\x1B\x28\x6A\x01\x00"sv, {U8(a)}); }
int CPCommandConv::SetOverprint(uint8_t a) { return Emit("\x1B\x28\x45\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetLineAdvanceAmount(uint8_t a) { return Emit("\x1B\x2B"sv, {U8(a)}); }
int CPCommandConv::SendESC() { return Emit("\x1B"sv); }

// Fixed sequences.
int CPCommandConv::StartRemote() { return Emit("\x1B\x28\x52\x08\x00\x00REMOTE1"sv); }
int CPCommandConv::EndRemote() { return Emit("\x1B\x00\x00\x00"sv); }
int CPCommandConv::SendD4OffMode() {
    return Emit("\x00\x00\x00\x1B\x01@VQZ 1284.4\x0A@VQZ     \x0A"sv);
}
int CPCommandConv::StartZRAS3Mode() { return Emit("\x1B\x28\x52\x03\x00\x00P3"sv); }
int CPCommandConv::EndZRAS3Mode() { return Emit("\x1B\x40"sv); }
int CPCommandConv::StartZRPageMode() { return Emit("\x1B\x28\x52\x05\x00\x00PAGE"sv); }
int CPCommandConv::EndZRPageMode() { return Emit("\x1B\x01"sv); }
int CPCommandConv::SendBlank(int n) {
    if (n < 1) return 0;
    // At most the scratch buffer's size in zero bytes; e.g. n = 3 leaves three zeros at the front
    // and returns 3.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), kScratchSize);
    std::memset(m_buf.data(), 0, count);
    return static_cast<int>(count);
}

// Remote commands.
int CPCommandConv::LoadDefault() { return Emit("LD\x00\x00"sv); }
// In the remote commands the length field counts the template bytes after it plus the arguments,
// here 2 + 1 = 3.
int CPCommandConv::SetMechSeq(uint8_t a) { return Emit("SN\x03\x00\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetGapSeq(uint8_t a) { return Emit("SN\x03\x00\x00\x01"sv, {U8(a)}); }
int CPCommandConv::SelectMechSeq(uint8_t a, uint8_t b) {
    return Emit("SN\x03\x00\x00"sv, {U8(a), U8(b)});
}
int CPCommandConv::SelectMechSeq_04H(uint8_t a, uint16_t n, const uint8_t* data) {
    // At most 100 data bytes, and Framed may cut them further; the length is 2 plus the bytes
    // kept, and null data sends only the two lead bytes.
    return Framed("SN"sv, {U8(0), U8(a)}, Run(data, std::min<std::size_t>(n, kSequenceBlock)));
}
int CPCommandConv::SelectMechSeq_04HVer3() { return Emit("SN\x01\x00\x00"sv); }
// The sums are taken modulo 256.
int CPCommandConv::SetAdjustFeed(uint8_t a, uint16_t b, uint16_t c, uint8_t d) {
    // Example: a = 200, d = 100 sum to 300, of which the byte 44 (300 - 256) is sent.
    return Emit("AF\x06\x00\x00"sv, {U8(a + d), U16(b), U16(c)});
}
int CPCommandConv::SetAdjustFeedEx(uint8_t a, uint8_t b, uint16_t c, uint16_t d, uint8_t e,
                                   uint8_t f) {
    return Emit("AF\x07\x00\x00"sv, {U8(a + e), U8(b + f), U16(c), U16(d)});
}
int CPCommandConv::SelectZRAS2() { return Emit("PM\x02\x00\x00\x00"sv); }
int CPCommandConv::SetCompKMode(uint8_t a) { return Emit("CB\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetFeedMode(uint8_t a) { return Emit("PI\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetNoSmearMode(uint8_t a) { return Emit("NS\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetBannerMode(uint8_t a) {
    // The length 6 counts the five template bytes after the length field and the argument byte.
    return Emit("EX\x06\x00\x00\x00\x00\x00\x05"sv, {U8(a)});
}
int CPCommandConv::SetCutLineMode(uint8_t a) {
    return Emit("EX\x06\x00\x00\x00\x00\x00\x14"sv, {U8(a)});
}
int CPCommandConv::SetOutTray(uint8_t a) {
    return Emit("EX\x06\x00\x00\x00\x00\x00\x17"sv, {U8(a)});
}
int CPCommandConv::SetUserMediaNumber(uint8_t a, uint8_t b) {
    return Emit("EX\x07\x00\x00\x00\x00\x00\x1C"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetImageType(uint8_t a, uint8_t b) {
    return Emit("EX\x07\x00\x00\x00\x00\x00\x4D"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetPrintingModeCustom(int n, const uint8_t* data) {
    // Eight bytes of OverZeros after the template's five give the length 13 in the template.
    return Emit("EX\x0D\x00\x00\x00\x00\x00\x1A"sv, {}, OverZeros<8>(data, n));
}
// Header only: the payload length counts the n bytes the caller sends next.
int CPCommandConv::SetIracRscComHeader(uint16_t n) {
    // Returns only the 10 header bytes while the length field is 6 + n; for n above 0xFFF9 the
    // length would exceed 16 bits, so 0 is returned.
    return Framed("EX"sv, {U8(0), U8(0), U8(0), U8(0), U8(0x37), U8(0)}, {}, {}, n);
}
int CPCommandConv::SetTrimBannerMode(uint8_t a, uint8_t b) {
    return Emit("FP\x03\x00\x00"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetAutoTearOffMode(uint8_t a) { return Emit("TO\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetPaperChkMode(uint8_t a) { return Emit("PC\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetMedia(uint8_t a) { return Emit("MT\x03\x00\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetPaperSize(uint8_t a, uint8_t b, uint16_t c, uint16_t d) {
    return Emit("MS\x08\x00\x00\x00"sv, {U8(a), U8(b), U16(c), U16(d)});
}
int CPCommandConv::SetPaperPathMode(uint8_t a, uint8_t b) {
    return Emit("PP\x03\x00\x00"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetSimmCopyMode() { return Emit("CS\x02\x00\x00\x00"sv); }
int CPCommandConv::EndSimmCopyMode() { return Emit("CE\x01\x00\x00"sv); }
int CPCommandConv::SetCopyNum(uint16_t a) { return Emit("CG\x03\x00\x00"sv, {U16(a)}); }
int CPCommandConv::SetInkRest(uint8_t a) { return Emit("IR\x02\x00\x00"sv, {U8(a)}); }
// Host names are cut to what fits the scratch buffer (Framed).
int CPCommandConv::JobStart(const uint8_t* data, uint16_t n) {
    return Framed("JS"sv, {U8(0)}, Run(data, n), {U8(0)});
}
int CPCommandConv::JobUserName(const uint8_t* data, uint16_t n) {
    return Framed("JU"sv, {U8(0)}, Run(data, n));
}
int CPCommandConv::JobHostName(const uint8_t* data, uint16_t n, uint8_t a, uint32_t b) {
    // The lead is six bytes: a zero, a, and b as four little-endian bytes, all counted in the
    // length field.
    return Framed("JH"sv, {U8(0), U8(a), U32(b)}, Run(data, n));
}
int CPCommandConv::SetHDdata(const uint8_t* data, uint16_t n, uint8_t a) {
    return Framed("HD"sv, {U8(0), U8(a)}, Run(data, n));
}
int CPCommandConv::JobEnd() { return Emit("JE\x01\x00\x00"sv); }
int CPCommandConv::SetJXCommand(uint16_t n, const uint8_t* data) {
    return Framed("JX"sv, {U8(0), U8(0)}, Run(data, n));
}
int CPCommandConv::SetParaInOut(uint8_t a) { return Emit("PN\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetDuplex(uint8_t a) { return Emit("DP\x02\x00\x00"sv, {U8(a)}); }
// The year is the one big-endian field of the remote commands.
int CPCommandConv::SetTimeStamp(uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                                uint8_t minute, uint8_t second) {
    // Example: year 0x1234 goes out as 12 34, while the five following fields are single bytes.
    return Emit("TI\x08\x00\x00"sv,
                {U16BE(year), U8(month), U8(day), U8(hour), U8(minute), U8(second)});
}
int CPCommandConv::SetDataNum(uint16_t a, uint16_t b) {
    return Emit("DN\x05\x00\x00"sv, {U16(a), U16(b)});
}
int CPCommandConv::SetCutPos(uint8_t a, uint8_t b, uint8_t c, uint32_t d) {
    return Emit("CO\x08\x00\x00"sv, {U8(a), U8(b), U8(c), U32(d)});
}
int CPCommandConv::SetMediaPaperID(uint8_t a, uint8_t b) {
    return Emit("MI\x04\x00\x00\x01"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetUserSetting(uint8_t a, uint8_t b) {
    return Emit("US\x03\x00\x00"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetNozzleCheck(uint8_t a) { return Emit("NC\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetFineMode(uint8_t a) { return Emit("FM\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetInk(uint8_t a) { return Emit("IK\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetAutCutMode(uint8_t a) { return Emit("AC\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetPaperThick(uint8_t a) { return Emit("PH\x02\x00\x00"sv, {U8(a)}); }
int CPCommandConv::SetPaperThick2(uint8_t a, uint8_t b) {
    return Emit("PH\x03\x00\x00"sv, {U8(a), U8(b)});
}
int CPCommandConv::SetDryTime(uint8_t a, uint16_t b) {
    return Emit("DR\x04\x00\x00"sv, {U8(a), U16(b)});
}

// Page-language commands with binary data.
int CPCommandConv::GS_SetMW(uint8_t a, uint8_t b) {
    return Emit("\x1D" "2mw{E"sv, {U8(a), U8(b)});
}
// Any value but 0 gives the byte 0; only 0 gives 1.
int CPCommandConv::GS_SetPrintDir(int a) { return Emit("\x1D" "1di{E"sv, {U8(a == 0 ? 1 : 0)}); }
int CPCommandConv::GS_SetDotSize(uint8_t a) { return Emit("\x1D" "1ds{E"sv, {U8(a)}); }
int CPCommandConv::GS_SetColorOption(int a, int b, int c, int d, int e, int f) {
    // Each int is sent as its low byte only.
    return Emit("\x1D" "7;0;2;3cam{E\x0A"sv,
                {U8(a), U8(b), U8(c), U8(d), U8(e), U8(f)});
}
// Stored little-endian after the byte swap, so the duty goes out big-endian.
int CPCommandConv::GS_SetInkDuty(int a) {
    // Example: a = 0x01020304 is swapped to 0x04030201, which U32 writes as 01 02 03 04.
    return Emit("\x1D" "4inkd{E"sv, {U32(EndianConvert_4byte(static_cast<uint32_t>(a)))});
}

// Page-language commands through the formatter. The formatter produces no
// bytes, so these commands send nothing; their texts are kept as they are.
int CPCommandConv::WriteZRPage(char*, const char*, ...) { return 0; }

int CPCommandConv::GS_SetGamma(int a) {
    // Only 150, 180 and 220 have a text; any other value returns 0 before the formatter is called.
    const char* gamma = a == 150 ? "1.5" : a == 180 ? "1.8" : a == 220 ? "2.2" : nullptr;
    if (gamma == nullptr) return 0;
    return WriteZRPage(ZRPageOut(), "\x1D" "0;2;%scigE", gamma);
}
int CPCommandConv::GS_SetLogBandMode() {
    return WriteZRPage(ZRPageOut(), "\x1D" "1lbmI");
}
int CPCommandConv::GS_SetLogBandPrnDir() {
    return WriteZRPage(ZRPageOut(), "\x1D" "0lbdI");
}
int CPCommandConv::GS_SetColor(int a) {
    // 0 selects the first text, every other value the second.
    return WriteZRPage(ZRPageOut(),
                       a == 0 ? "\x1D" "1;1pcsO" : "\x1D" "2pcsO");
}
int CPCommandConv::GS_SetPaperSize(int a, int b) {
    return WriteZRPage(ZRPageOut(), "\x1D" "-1;%d;%dpsE", a, b);
}
int CPCommandConv::GS_SetPrintAreaY(int a, int b) {
    // The second number is the end of the area, start plus extent; e.g. a = 100, b = 50 gives
    // 100;150.
    return WriteZRPage(ZRPageOut(), "\x1D" "%d;%dgsyE", a, a + b);
}
int CPCommandConv::GS_SetPrintAreaX(int a, int b) {
    return WriteZRPage(ZRPageOut(), "\x1D" "%d;%dgsxE", a, a + b);
}
int CPCommandConv::GS_SetPrintRes(int a, int b) {
    return WriteZRPage(ZRPageOut(), "\x1D" "%d;%dprE", a, b);
}
int CPCommandConv::GS_SetRenderRes(int a, int b) {
    return WriteZRPage(ZRPageOut(), "\x1D" "%d;%dreE", a, b);
}
int CPCommandConv::GS_SetMinUnit(int a) {
    // Only 360, 720 and 1440 map to a unit text; other values return 0 without calling the
    // formatter.
    const char* unit = a == 360 ? ".20" : a == 720 ? ".10" : a == 1440 ? ".05" : nullptr;
    if (unit == nullptr) return 0;
    return WriteZRPage(ZRPageOut(), "\x1D" "0;%smuE", unit);
}
int CPCommandConv::GS_SetMemoryMode() {
    return WriteZRPage(ZRPageOut(), "\x1D" "1;10;3mmE");
}
int CPCommandConv::GS_HardReset() {
    return WriteZRPage(ZRPageOut(), "\x1D" "rhE");
}
int CPCommandConv::GS_SetDriverPageMode() {
    return WriteZRPage(ZRPageOut(), "\x1D" "10pmE");
}
