/*
 * Splits a printer job's byte stream into JobItem records and answers questions about them. Parser
 * steps through the bytes in one of four modes: plain, remote, page image and page language. It
 * enters a mode through ESC ( R and returns to plain through that mode's leaving command, and it
 * tags each record with the mode it was read in. Records are merged as they are added: identical
 * commands get a repeat count, fill bytes become one "fill" run, and page ends with only fill
 * between become one page-end record. The free functions around it unpack spool calls into packet
 * pieces, then read finished records for names, page spans, raster extents and dot counts.
 */
#include "JobStream.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <ostream>

namespace jobstream {

namespace {

// The top bit of a spool block's LE16 header word. The low 15 bits are the block's length.
constexpr unsigned kFlushBit = 0x8000;

unsigned Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Big-endian, unlike the LE16 fields: used for the data length of page-image data commands.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The fixed byte sequence that opens a job's language header, matched whole in plain mode and at
// the end of zero runs.
const uint8_t kLanguageHeader[] = {0x00, 0x00, 0x00, 0x1B, 0x01, '@', 'V', 'Q', 'Z', ' ', '1', '2', '8', '4',
                                   '.',  '4',  0x0A, '@',  'V',  'Q', 'Z', ' ', ' ', ' ', ' ', ' ', 0x0A};

// ESC commands of a fixed length: the letter and the bytes in all.
struct FixedEsc {
    uint8_t letter;
    // Counts the ESC and the letter, so the params are bytes 2 up to length.
    std::size_t length;
    const char* name;
};
constexpr FixedEsc kFixedEsc[] = {
    {'@', 2, "ESC @"},  {0x06, 2, "ESC 06"}, {'U', 3, "ESC U"},  {0x19, 3, "ESC 19"},
    {'r', 3, "ESC r"},  {'+', 3, "ESC +"},   {'$', 4, "ESC $"},  {'\\', 4, "ESC \\"},
};

// A run of fill bytes of more than one kind (CR, LF, zero and 0x11 runs):
// one record, its params the run's bytes.
const char kFillName[] = "fill";

// Runs of zero or 0x11 bytes and CR or LF controls count as fill; a form feed never does.
bool IsFill(const JobItem& it)
{
    return it.kind == JobItemKind::kRun || (it.kind == JobItemKind::kControl && !(it.name == "FF"));
}

// A plain-mode form feed: a page's end.
bool PageEnd(const JobItem& it) { return it.mode == 0 && it.kind == JobItemKind::kControl && it.name == "FF"; }

// The names of the commands of a record that holds its bytes as params (fill,
// or page ends with fill between) in order, each with `visit`.
template <typename Visit>
void ForEachFill(const JobItem& fill, Visit visit)
{
    // Each run of zero or 0x11 bytes yields one name, and every other byte yields its own name.
    // Params 0D 0A 00 00 00 0C yield CR, LF, 00, FF.
    const ByteView b = fill.params;
    for (std::size_t k = 0; k < b.size();) {
        const uint8_t c = b[k];
        if (c == 0x00 || c == 0x11) {
            while (k < b.size() && b[k] == c) ++k;
            visit(c == 0 ? "00" : "11");
            continue;
        }
        visit(c == 0x0D ? "CR" : c == 0x0C ? "FF" : "LF");
        ++k;
    }
}

// Page-image commands that data follow, with the offset of their '+' tag.
constexpr struct {
    const char* name;
    // Offset from the command's first byte of a "+:" tag, followed by the data length as BE32.
    std::size_t plusAt;
} kDataCommands[] = {{"slut", 12}, {"dsnd", 16}};

// "ESC ( x" for every letter x, as the commands' names.
struct EscParenNames {
    char names[256][8] = {};
    // Built at compile time so every "ESC ( x" name lives in static storage. An item name can then
    // point at names[x] for its seven characters without building a string per command.
    constexpr EscParenNames()
    {
        for (int x = 0; x < 256; ++x) {
            for (int k = 0; k < 6; ++k) names[x][k] = "ESC ( "[k];
            names[x][6] = static_cast<char>(x);
        }
    }
};
constexpr EscParenNames kEscParenNames;

class Parser {
public:
    // With `counted`, only the last records are kept in `out` and the
    // others counted there: the parse measures how many records it makes.
    Parser(const uint8_t* p, std::size_t n, std::vector<JobItem>* out, std::string* error,
           RasterReader* raster, std::size_t* counted = nullptr)
        : m_p(p), m_n(n), m_out(out), m_error(error), m_raster(raster), m_counted(counted)
    {
    }

    // Each handler consumes at least one byte or fails, so the loop ends. Mode 0 is plain, 1
    // remote, 2 page image, and any other value page language.
    bool Run()
    {
        while (m_at < m_n) {
            bool ok = false;
            switch (m_mode) {
                case 0: ok = Plain(); break;
                case 1: ok = Remote(); break;
                case 2: ok = PageImage(); break;
                default: ok = PageLanguage(); break;
            }
            if (!ok) return false;
        }
        if (m_mode != 0) return Fail("the stream ends inside a mode block");
        return true;
    }

private:
    std::size_t Left() const { return m_n - m_at; }
    const uint8_t* Here() const { return m_p + m_at; }

    // Appends the offset of the byte being read, so every parse error says where it stopped.
    bool Fail(const std::string& why)
    {
        *m_error = why + " at byte " + std::to_string(m_at);
        return false;
    }

    // A command of `bytes` bytes at the current byte, its params bytes
    // [paramsFrom, paramsTo) of it and `dataBytes` of data after them.
    void Add(JobItemKind kind, ItemName name, std::size_t bytes, std::size_t paramsFrom = 0,
             std::size_t paramsTo = 0, std::size_t dataBytes = 0)
    {
        JobItem item;
        item.kind = kind;
        item.mode = static_cast<uint8_t>(m_mode);
        item.name = name;
        if (paramsTo > paramsFrom) item.params = ByteView(Here() + paramsFrom, paramsTo - paramsFrom);
        if (dataBytes != 0) item.data = ByteView(Here() + paramsTo, dataBytes);
        item.offset = static_cast<uint32_t>(m_at);
        item.bytes = static_cast<uint32_t>(bytes);
        m_at += bytes;
        // A record merged into the previous one is not pushed, so the vector only grows for new
        // records.
        if (!m_out->empty() && Joined(m_out->back(), item)) return;
        m_out->push_back(item);
        // A record joins at most the two before it.
        if (m_counted != nullptr && m_out->size() == 64) {
            // Keeps the last four records, enough for a later join to find its partners, and
            // counts the 60 dropped. The count plus the remaining size is then the total number of
            // records.
            m_out->erase(m_out->begin(), m_out->begin() + 60);
            *m_counted += 60;
        }
    }

    // Whether `item` joins the record before it: the same command again
    // (byte for byte, without data), fill after fill in one mode, or a page
    // end after page ends with nothing but fill between (blank pages).
    bool Joined(JobItem& last, const JobItem& item) const
    {
        if (last.mode != item.mode) return false;
        // Covers the case FF, fill, FF: last is fill and the record before it is a page end.
        const bool afterFill = IsFill(last) && m_out->size() >= 2 && PageEnd((*m_out)[m_out->size() - 2]);
        if (PageEnd(item) && (PageEnd(last) || afterFill)) {
            const bool fill = !PageEnd(last);
            JobItem& ends = fill ? (*m_out)[m_out->size() - 2] : last;
            // The earlier page end absorbs the new one and the fill between. Its repeat grows by
            // both, its bytes reach to the end of item, and params then span the whole stretch so
            // ForEachFill can name each byte.
            ends.repeat += item.repeat + (fill ? last.repeat : 0);
            ends.bytes = item.End() - ends.offset;
            // Plain FF after FF keeps params empty, so FormFeeds counts by repeat. Once fill has
            // been merged in, params must keep covering all bytes.
            if (fill || !ends.params.empty()) ends.params = ByteView(m_p + ends.offset, ends.bytes);
            if (fill) m_out->pop_back();
            return true;
        }
        // last.bytes / last.repeat is the length of one copy of last's command, so only commands
        // of equal length are compared byte for byte.
        const bool same = last.kind == item.kind && last.kind != JobItemKind::kRaster &&
                          last.kind != JobItemKind::kRun && last.data.empty() && item.data.empty() &&
                          last.bytes / last.repeat == item.bytes &&
                          std::memcmp(m_p + last.offset, m_p + item.offset, item.bytes) == 0;
        if (same) {
            ++last.repeat;
            last.bytes += item.bytes;
            return true;
        }
        if (!IsFill(last) || !IsFill(item)) return false;
        // Two fill records of one mode become a single "fill" run whose params cover all their
        // bytes.
        last.kind = JobItemKind::kRun;
        last.name = kFillName;
        last.repeat += item.repeat;
        last.bytes += item.bytes;
        last.params = ByteView(m_p + last.offset, last.bytes);
        return true;
    }

    bool Control()
    {
        const uint8_t b = *Here();
        // Only CR, LF and FF are controls; any other byte returns false for the caller to handle.
        const char* name = b == 0x0D ? "CR" : b == 0x0A ? "LF" : b == 0x0C ? "FF" : nullptr;
        if (!name) return false;
        Add(JobItemKind::kControl, name, 1);
        return true;
    }

    bool Run(uint8_t value, ItemName name)
    {
        std::size_t k = 0;
        while (k < Left() && Here()[k] == value) ++k;
        // A language header starts with three zero bytes: a zero run before
        // a job leaves them to the header.
        if (value == 0x00 && k > 3 && Left() - (k - 3) >= sizeof kLanguageHeader &&
            std::memcmp(Here() + k - 3, kLanguageHeader, sizeof kLanguageHeader) == 0)
            k -= 3;
        Add(JobItemKind::kRun, name, k);
        return true;
    }

    // ESC ( x with its LE16 length; an ESC ( R switches the mode by its text.
    bool EscParen()
    {
        if (Left() < 5) return Fail("ESC ( cut short");
        // Five header bytes: ESC, '(', the letter and the LE16 parameter length.
        const std::size_t len = Le16(Here() + 3);
        if (Left() - 5 < len) return Fail("ESC ( parameters run past the end");
        const uint8_t letter = Here()[2];
        int next = m_mode;
        if (letter == 'R') {
            const std::string text(reinterpret_cast<const char*>(Here() + 5), len);
            if (text == std::string("\0REMOTE1", 8)) next = 1;
            else if (text == std::string("\0P3", 3)) next = 2;
            else if (text == std::string("\0PAGE", 5)) next = 3;
            else return Fail("unknown ESC ( R mode");
        }
        // Added before the switch, so the ESC ( R record carries the mode it was read in.
        Add(JobItemKind::kEsc, ItemName(kEscParenNames.names[letter], 7), 5 + len, 5, 5 + len);
        m_mode = next;
        return true;
    }

    bool RasterCommand()
    {
        if (!m_raster) return Fail("a raster command without a raster reader");
        std::size_t header = 0;
        std::string why;
        // Measure reports the command's total length and its header length. The header, from ESC
        // on, becomes the params and the rest becomes the data.
        const std::size_t bytes = m_raster->Measure(Here(), Left(), &header, &why);
        if (bytes == 0 || bytes > Left() || header > bytes) return Fail("raster command: " + why);
        Add(JobItemKind::kRaster, "ESC i", bytes, 0, header, bytes - header);
        return true;
    }

    bool Plain()
    {
        // The header is checked before the zero run, since it starts with zero bytes.
        if (Left() >= sizeof kLanguageHeader && std::memcmp(Here(), kLanguageHeader, sizeof kLanguageHeader) == 0) {
            Add(JobItemKind::kLanguageHeader, "language header", sizeof kLanguageHeader);
            return true;
        }
        const uint8_t b = *Here();
        if (b == 0x11) return Run(0x11, "11");
        if (b == 0x00) return Run(0x00, "00");
        if (Control()) return true;
        if (b != 0x1B || Left() < 2) return Fail("unknown byte");
        return Esc();
    }

    bool Esc()
    {
        const uint8_t letter = Here()[1];
        if (letter == '(') return EscParen();
        if (letter == 'i') return RasterCommand();
        for (const FixedEsc& f : kFixedEsc) {
            if (f.letter != letter) continue;
            if (Left() < f.length) return Fail(std::string(f.name) + " cut short");
            Add(JobItemKind::kEsc, f.name, f.length, 2, f.length);
            return true;
        }
        return Fail("unknown ESC command");
    }

    bool Remote()
    {
        // ESC followed by three zero bytes leaves remote mode.
        if (Left() >= 4 && Here()[0] == 0x1B && Here()[1] == 0 && Here()[2] == 0 && Here()[3] == 0) {
            Add(JobItemKind::kEsc, "ESC 00", 4);
            m_mode = 0;
            return true;
        }
        if (Left() < 4 || !std::isupper(Here()[0]) || !std::isupper(Here()[1]))
            return Fail("no remote command");
        const std::size_t len = Le16(Here() + 2);
        if (Left() - 4 < len) return Fail("remote command runs past the end");
        // Two uppercase letters name the command, followed by an LE16 length and that many params.
        Add(JobItemKind::kRemote, ItemName(reinterpret_cast<const char*>(Here()), 2), 4 + len, 4, 4 + len);
        return true;
    }

    bool PageImage()
    {
        if (Control()) return true;
        if (Left() < 2 || Here()[0] != 0x1B) return Fail("no page-image command");
        const uint8_t cls = Here()[1];
        if (cls == '@') {  // reset leaves the page-image mode
            Add(JobItemKind::kEsc, "ESC @", 2);
            m_mode = 0;
            return true;
        }
        if (cls == '(') return EscParen();
        if (cls != 'm' && cls != 'p' && cls != 'o' && cls != 'd') return Fail("unknown page-image class");
        if (Left() < 8) return Fail("page-image command cut short");
        // ESC, a class letter, a big-endian 16-bit length, a four-character name, then len params.
        // slut and dsnd also carry data after the params.
        const std::size_t len = static_cast<std::size_t>(Here()[2]) << 8 | Here()[3];
        if (Left() - 8 < len) return Fail("page-image command runs past the end");
        const ItemName name(reinterpret_cast<const char*>(Here() + 4), 4);
        std::size_t dataBytes = 0;
        for (const auto& d : kDataCommands) {
            if (!(name == d.name)) continue;
            // The tag and its four length bytes must lie inside the command's 8 + len bytes.
            if (8 + len < d.plusAt + 6 || Here()[d.plusAt] != '+' || Here()[d.plusAt + 1] != ':')
                return Fail(name + " without its data length");
            dataBytes = Be32(Here() + d.plusAt + 2);
            if (Left() - 8 - len < dataBytes) return Fail(name + " data run past the end");
        }
        Add(JobItemKind::kPageImage, name, 8 + len + dataBytes, 8, 8 + len, dataBytes);
        return true;
    }

    // GS, a text of digits, ';' and letters up to '{', a letter, then as many
    // binary bytes as the text's leading number says.
    bool PageLanguage()
    {
        if (Control()) return true;
        if (Left() >= 2 && Here()[0] == 0x1B && Here()[1] == 0x01) {
            Add(JobItemKind::kEsc, "ESC 01", 2);
            m_mode = 0;
            return true;
        }
        if (Here()[0] != 0x1D) return Fail("no page-language command");
        std::size_t k = 1;
        while (k < Left() && Here()[k] != '{') {
            if (!std::isalnum(Here()[k]) && Here()[k] != ';') return Fail("bad page-language text");
            ++k;
        }
        // Requires the letter after '{'.
        if (k + 1 >= Left()) return Fail("page-language command cut short");
        const std::string text(reinterpret_cast<const char*>(Here() + 1), k - 1);
        // Reads the text's leading digits; text that starts with a letter counts as 0.
        const std::size_t count = std::strtoul(text.c_str(), nullptr, 10);
        const std::size_t head = k + 2;  // '{' and the letter
        if (Left() - head < count) return Fail("page-language data run past the end");
        // The name's text, '{' and the letter stand in the stream as they are.
        Add(JobItemKind::kPageLanguage, ItemName(reinterpret_cast<const char*>(Here() + 1), k + 1), head + count,
            head, head + count);
        return true;
    }

    const uint8_t* m_p;
    std::size_t m_n;
    std::vector<JobItem>* m_out;
    std::string* m_error;
    RasterReader* m_raster;
    std::size_t* m_counted;
    std::size_t m_at = 0;
    int m_mode = 0;
};

}  // namespace

// A four-byte call starting 0, 0 becomes a piece with no data, its first field taken from the LE16
// at bytes 2 and 3. Any other call is a block: an LE16 word whose low 15 bits give the length and
// whose top bit gives the flush flag. Header 0x8010 means flush and 16 bytes.
bool DecodePackets(const std::vector<StreamBytes>& calls, std::vector<PacketPiece>* out, std::string* error)
{
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const StreamBytes& c = calls[i];
        if (c.size() == 4 && c[0] == 0 && c[1] == 0) {
            out->push_back({static_cast<int>(Le16(c.data() + 2)), {}, false});
            continue;
        }
        if (c.size() < 2) {
            *error = "spool call " + std::to_string(i) + " shorter than a block header";
            return false;
        }
        const unsigned word = Le16(c.data());
        const std::size_t len = word & ~kFlushBit;
        PacketPiece piece{-1, {}, (word & kFlushBit) != 0};
        // A bare 2-byte header takes the next call as its data when that call is exactly len bytes
        // long, and the loop then skips it.
        if (c.size() == 2 && i + 1 < calls.size() && calls[i + 1].size() == len) {
            piece.data = calls[++i];  // header sent apart from its data
        } else if (c.size() - 2 == len) {
            piece.data.assign(c.begin() + 2, c.end());
        } else {
            *error = "spool call " + std::to_string(i) + ": block length " + std::to_string(len) + " for " +
                     std::to_string(c.size() - 2) + " bytes";
            return false;
        }
        out->push_back(std::move(piece));
    }
    return true;
}

// Concatenates the pieces' data; pieces without data add nothing.
StreamBytes JoinPackets(const std::vector<PacketPiece>& pieces)
{
    StreamBytes all;
    for (const PacketPiece& p : pieces) all.insert(all.end(), p.data.begin(), p.data.end());
    return all;
}

bool ByteView::operator==(const ByteView& other) const
{
    // Empty views compare equal without calling memcmp.
    return n_ == other.n_ && (n_ == 0 || std::memcmp(p_, other.p_, n_) == 0);
}

ItemName::ItemName(const char* literal) : text_(literal), n_(static_cast<uint32_t>(std::strlen(literal))) {}

std::string operator+(const ItemName& a, std::string_view b) { return a.Text().append(b); }

std::string operator+(std::string_view a, const ItemName& b) { return std::string(a).append(b.View()); }

std::ostream& operator<<(std::ostream& out, const ItemName& name) { return out << name.View(); }

bool ParseJobStream(const uint8_t* p, std::size_t n, std::vector<JobItem>* out, std::string* error,
                    RasterReader* raster)
{
    // Records count bytes in 32 bits.
    if (n > UINT32_MAX) {
        *error = "a stream of 4 GiB or more";
        return false;
    }
    // A large stream is parsed twice: its records counted, then made in a
    // vector of their number, where one grown by doubling would, while it
    // moves, hold up to three times their memory.
    if (n >= (std::size_t{1} << 20)) {
        std::vector<JobItem> last;
        std::string ignored;
        std::size_t counted = 0;
        // The counting pass ignores errors; the second pass reports them.
        Parser(p, n, &last, &ignored, raster, &counted).Run();
        // Room for the records already in `out` plus every record the counting pass made: those
        // dropped and those left.
        out->reserve(out->size() + counted + last.size());
    }
    return Parser(p, n, out, error, raster).Run();
}

std::string ItemNames(const std::vector<JobItem>& items)
{
    std::string s;
    const auto add = [&s](std::string_view name) {
        if (!s.empty()) s += ' ';
        s += name;
    };
    for (const JobItem& it : items) {
        // Fill runs and page ends with params list each of their commands by byte. Other records
        // repeat their name `repeat` times.
        if (IsFillRun(it) || (PageEnd(it) && !it.params.empty())) ForEachFill(it, add);
        else
            for (uint32_t k = 0; k < it.repeat; ++k) add(it.name.View());
    }
    return s;
}

bool IsFillRun(const JobItem& item) { return item.kind == JobItemKind::kRun && item.name == kFillName; }

bool CarriageReturn(const JobItem& item)
{
    if (item.name == "CR") return true;
    // A fill run counts when any of its bytes is CR, since CR resets the dot position.
    return IsFillRun(item) && std::find(item.params.begin(), item.params.end(), 0x0D) != item.params.end();
}

uint32_t FormFeeds(const JobItem& item)
{
    // A page end without params has only form feeds, so its repeat is the count. Otherwise params
    // hold its bytes with fill between, and the 0x0C bytes are counted.
    if (item.params.empty()) return item.repeat;
    return static_cast<uint32_t>(std::count(item.params.begin(), item.params.end(), 0x0C));
}

std::size_t CommandCount(const std::vector<JobItem>& items)
{
    std::size_t n = 0;
    for (const JobItem& it : items) n += it.repeat;
    return n;
}

bool VerticalFeed(const uint8_t* params, uint32_t n, int32_t* lines)
{
    // Two params give an LE16 line count; four or five give an LE32 from the first four bytes.
    if (n != 2 && n != 4 && n != 5) return false;
    *lines = n == 2 ? static_cast<int32_t>(Le16(params))
                    : static_cast<int32_t>(uint32_t(params[0]) | uint32_t(params[1]) << 8 | uint32_t(params[2]) << 16 |
                                           uint32_t(params[3]) << 24);
    return true;
}

std::vector<PageSpan> PageSpans(const std::vector<JobItem>& items)
{
    std::vector<PageSpan> pages;
    std::size_t first = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].mode == 0 && items[i].kind == JobItemKind::kControl && items[i].name == "FF") {
            // Each plain FF record closes a page. A merged record of three form feeds adds two
            // blank pages. Records after the last FF belong to no span.
            pages.push_back({first, i + 1, FormFeeds(items[i]) - 1});
            first = i + 1;
        }
    return pages;
}

std::size_t PageCount(const std::vector<PageSpan>& spans)
{
    std::size_t n = 0;
    for (const PageSpan& s : spans) n += 1 + s.blanks;
    return n;
}

RasterExtent MeasureRasterExtent(const std::vector<JobItem>& items, PageSpan span, int32_t pitch,
                                 uint32_t remappedBits)
{
    // int64 keeps feeds times repeats and the extent arithmetic from overflowing before the final
    // clamp to int32.
    int64_t line = 0, dot = 0;
    int64_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    const auto le32 = [](const ByteView& b) { return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24); };
    for (std::size_t i = span.first; i < span.end && i < items.size(); ++i) {
        const JobItem& it = items[i];
        if (it.mode != 0) continue;
        int32_t feed = 0;
        if (it.name == "ESC ( v" && VerticalFeed(it.params.data(), static_cast<uint32_t>(it.params.size()), &feed))
            line += int64_t{feed} * it.repeat;
        else if (it.name == "ESC ( $" && it.params.size() == 4) dot = le32(it.params);
        else if (CarriageReturn(it)) dot = 0;
        else if (it.kind == JobItemKind::kRaster && it.params.size() >= 9) {
            // ESC i, colour, form, bits per dot, LE16 bytes per row, LE16 rows.
            const int bits = it.params[4] == 3 && remappedBits != 0 ? static_cast<int>(remappedBits) : it.params[4];
            const int64_t bytes = it.params[5] | it.params[6] << 8, rows = it.params[7] | it.params[8] << 8;
            if (bits < 1 || bits > 8 || rows == 0) continue;
            top = std::min(top, line);
            bottom = std::max(bottom, line + (rows - 1) * pitch + 1);
            left = std::min(left, dot);
            right = std::max(right, dot + bytes * 8 / bits);
        }
    }
    // No raster in the span leaves top above bottom, and the result is a default RasterExtent.
    if (top > bottom) return {};
    const auto cut = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {cut(top), cut(bottom), cut(left), cut(right)};
}

// Searches JX remote commands for the first item tagged 0x21 and replaces `planes` with its
// 12-byte groups, each three LE32 counts. A trailing part shorter than 12 bytes is skipped.
// Returns false, leaving `planes` as it was, when no command has such an item.
bool StreamDotCounts(const std::vector<JobItem>& items, std::vector<std::array<uint32_t, 3>>* planes)
{
    for (const JobItem& it : items) {
        if (it.kind != JobItemKind::kRemote || it.name != "JX" || it.params.size() < 2) continue;
        // Two reserved bytes, then items {tag, length, bytes}.
        for (std::size_t at = 2; at + 2 <= it.params.size();) {
            const uint8_t tag = it.params[at], length = it.params[at + 1];
            const uint8_t* p = it.params.data() + at + 2;
            // An item whose length runs past the params ends the search in that command.
            if (at + 2 + length > it.params.size()) break;
            if (tag == 0x21) {
                planes->clear();
                for (std::size_t k = 0; k + 12 <= length; k += 12) {
                    std::array<uint32_t, 3> c{};
                    for (int s = 0; s < 3; ++s) c[s] = uint32_t(p[k + 4 * s]) | uint32_t(p[k + 4 * s + 1]) << 8 |
                                                       uint32_t(p[k + 4 * s + 2]) << 16 | uint32_t(p[k + 4 * s + 3]) << 24;
                    planes->push_back(c);
                }
                return true;
            }
            at += 2 + length;
        }
    }
    return false;
}

}  // namespace jobstream
