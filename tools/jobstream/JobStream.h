// Reader of a whole print job as the printer receives it (the stream
// reader's command parse; the tests read the library's output with it too).
//
// Two layers:
// - the packet layer of a packet-mode spooler: the spool calls carry marker
//   records {00 00, LE16 code} and blocks with a LE16 length header (bit 15
//   on the block that closes a flush), a header sometimes sent apart from its
//   data; DecodePackets turns the calls back into data runs and markers;
// - the command layer: ParseJobStream splits the printer bytes into items:
//   the job-language header line, 0x11 and zero runs, ESC commands (with the
//   ESC ( forms' length-prefixed parameters), remote blocks and their
//   two-letter commands, page-image commands with the data of `slut` and
//   `dsnd`, page-language commands, and the pass engine's raster commands,
//   whose data a RasterReader measures (the raster format belongs to it).
//   Any byte it cannot place is an error.
#ifndef QZ_TOOLS_JOBSTREAM_JOBSTREAM_H
#define QZ_TOOLS_JOBSTREAM_JOBSTREAM_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace jobstream {

using StreamBytes = std::vector<uint8_t>;

// One piece of a packet-mode spooler's output: a marker or a data run.
struct PacketPiece {
    int marker = -1;   // the marker code, or -1 for data
    StreamBytes data;  // the block's data (without its length header)
    bool flush = false;  // the block carried the flush bit
};

// Decodes the spool calls; false with a reason when a block's length header
// disagrees with its data.
bool DecodePackets(const std::vector<StreamBytes>& calls, std::vector<PacketPiece>* out,
                   std::string* error);

// The data runs joined, markers dropped: the bytes the printer receives.
StreamBytes JoinPackets(const std::vector<PacketPiece>& pieces);

enum class JobItemKind : uint8_t {
    kLanguageHeader,  // 00 00 00 1B 01 "@VQZ 1284.4" LF "@VQZ     " LF
    kRun,             // a run of 0x11 bytes or of zero bytes; name "11" or "00"; or fill of
                      // several kinds in a row (CR, LF and such runs); name "fill", params its bytes
    kEsc,             // ESC commands; name "ESC @", "ESC ( v", ...; params as sent
    kControl,         // CR, LF, FF; name "CR", "LF", "FF"
    kRemote,          // a two-letter remote command; name "TI", params = payload
    kPageImage,       // a page-image command; name "qlty", ...; params = fields, data after it
    kPageLanguage,    // GS command; name = its text up to '{' plus the letter; params = binary data
    kRaster,          // ESC i and its data; params = header bytes, data = row data
};

// The records below hold views, a pointer and a 32-bit size, packed to 4
// bytes so that a record stays small: a stream is parsed into one record
// per command, and a stream of short commands has many.
#pragma pack(push, 4)

// Bytes of the parsed stream, not owned: valid while the stream is.
class ByteView {
public:
    using value_type = uint8_t;
    using size_type = std::size_t;
    using iterator = const uint8_t*;
    using const_iterator = const uint8_t*;

    ByteView() = default;
    ByteView(const uint8_t* p, std::size_t n) : p_(p), n_(static_cast<uint32_t>(n)) {}
    ByteView(const std::vector<uint8_t>& bytes) : ByteView(bytes.data(), bytes.size()) {}
    ByteView(const std::vector<uint8_t>&&) = delete;  // would view a temporary

    const uint8_t* data() const { return p_; }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const uint8_t& operator[](std::size_t i) const { return p_[i]; }
    const uint8_t* begin() const { return p_; }
    const uint8_t* end() const { return p_ + n_; }
    const uint8_t& front() const { return p_[0]; }
    const uint8_t& back() const { return p_[n_ - 1]; }
    std::vector<uint8_t> Copy() const { return {begin(), end()}; }

    bool operator==(const ByteView& other) const;
    bool operator==(const std::vector<uint8_t>& other) const { return *this == ByteView(other); }

private:
    const uint8_t* p_ = nullptr;
    uint32_t n_ = 0;
};

// A command's name: text that lives as long as the stream (a literal, or
// the name's bytes in the stream). Compares with text and turns into it.
class ItemName {
public:
    ItemName() = default;
    ItemName(const char* literal);
    ItemName(const char* text, std::size_t n) : text_(text), n_(static_cast<uint32_t>(n)) {}

    std::string_view View() const { return {text_, n_}; }
    std::string Text() const { return std::string(View()); }
    operator std::string() const { return Text(); }
    bool operator==(std::string_view other) const { return View() == other; }

private:
    const char* text_ = "";
    uint32_t n_ = 0;
};

#pragma pack(pop)

std::string operator+(const ItemName& a, std::string_view b);
std::string operator+(std::string_view a, const ItemName& b);
std::ostream& operator<<(std::ostream& out, const ItemName& name);

// One command of the stream, or a run of byte-identical commands without
// data in a row (a flood of one command is one record, its repeat the
// commands), or fill of several kinds in a row (kRun "fill": each CR, LF
// and run of zeros or 0x11 a command, params its bytes), or plain-mode form
// feeds with nothing but fill between them ("FF": blank pages; with fill
// between, params its bytes): params and data are views into the stream,
// so the stream must outlive its records.
struct JobItem {
    JobItemKind kind = JobItemKind::kRun;
    uint8_t mode = 0;  // 0 plain, 1 remote block, 2 page image, 3 page language
    ItemName name;
    ByteView params;   // of the first command of a run
    ByteView data;
    uint32_t offset = 0;  // where the item starts in the stream
    uint32_t bytes = 0;   // the record's bytes in the stream, every command of a run
    uint32_t repeat = 1;  // the commands it stands for

    uint32_t End() const { return offset + bytes; }
};

// Measures an ESC i raster command starting at p (n bytes available):
// returns the bytes of its header and data, or 0 with a reason when it is
// malformed or runs past the end.
class RasterReader {
public:
    virtual ~RasterReader() = default;
    virtual std::size_t Measure(const uint8_t* p, std::size_t n, std::size_t* headerBytes,
                                std::string* error) = 0;
};

// Parses the n bytes at p (less than 4 GiB) into `out`, whose records
// view the bytes: they must outlive the records.
bool ParseJobStream(const uint8_t* p, std::size_t n, std::vector<JobItem>* out,
                    std::string* error, RasterReader* raster = nullptr);
inline bool ParseJobStream(const StreamBytes& s, std::vector<JobItem>* out, std::string* error,
                           RasterReader* raster = nullptr)
{
    return ParseJobStream(s.data(), s.size(), out, error, raster);
}
bool ParseJobStream(const StreamBytes&& s, std::vector<JobItem>* out, std::string* error,
                    RasterReader* raster = nullptr) = delete;

// The item names in order, separated by blanks (remote commands and page-
// image commands as their names, each command of a record), for comparing
// whole jobs as text.
std::string ItemNames(const std::vector<JobItem>& items);

// The commands the records stand for.
std::size_t CommandCount(const std::vector<JobItem>& items);

// Whether the record is fill of several kinds, and whether it puts the
// head back to the line's start (a CR, or fill holding one).
bool IsFillRun(const JobItem& item);
bool CarriageReturn(const JobItem& item);

// The page ends a form feed record stands for.
uint32_t FormFeeds(const JobItem& item);

// The feed of an ESC ( v command from its parameters: a u16 (2 bytes), an
// i32 (4 bytes, the pass engine's feeds, negative upward), or an i32 and
// the byte 01 (5 bytes, the upper skip the page's commands send before the
// first pass). False for any other length.
bool VerticalFeed(const uint8_t* params, uint32_t n, int32_t* lines);

// The pages of a parsed job: the items of page k run from the item after
// page k-1's form feed (or the first item) up to and including its own form
// feed (a plain-mode "FF"). A record of n form feeds ends its page and n - 1
// blank pages more (nothing but their form feed): one span.
struct PageSpan {
    std::size_t first = 0, end = 0;  // items [first, end)
    uint32_t blanks = 0;             // blank pages after it
};
std::vector<PageSpan> PageSpans(const std::vector<JobItem>& items);
std::size_t PageCount(const std::vector<PageSpan>& spans);  // blank ones too

// Where the raster commands of items [first, end) print, with the head
// position counted from 0 at `first` (feeds move it down, horizontal
// positions set it across, carriage returns put it back to 0): lines
// [firstLine, endLine) and dots [firstDot, endDot), rows of one header
// `pitch` lines apart. Empty (all 0) when there is no raster command. A
// header's width in dots follows from its bits byte; with `remappedBits`
// set, a remapped colour's bits byte (3) counts as that many bits a dot.
struct RasterExtent {
    int32_t firstLine = 0, endLine = 0, firstDot = 0, endDot = 0;
    bool Empty() const { return endLine <= firstLine || endDot <= firstDot; }
};
RasterExtent MeasureRasterExtent(const std::vector<JobItem>& items, PageSpan span, int32_t pitch = 1,
                                 uint32_t remappedBits = 0);

// The dot counts the job-information command carries at the end of a job
// (item tag 0x21): per plane three counts (small, medium, large dots) as the
// printer receives them. False when no such item is in the stream.
bool StreamDotCounts(const std::vector<JobItem>& items, std::vector<std::array<uint32_t, 3>>* planes);

}  // namespace jobstream

#endif
