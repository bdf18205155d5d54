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
#include <string>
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

enum class JobItemKind {
    kLanguageHeader,  // 00 00 00 1B 01 "@VQZ 1284.4" LF "@VQZ     " LF
    kRun,             // a run of 0x11 bytes or of zero bytes; name "11" or "00"
    kEsc,             // ESC commands; name "ESC @", "ESC ( v", ...; params as sent
    kControl,         // CR, LF, FF; name "CR", "LF", "FF"
    kRemote,          // a two-letter remote command; name "TI", params = payload
    kPageImage,       // a page-image command; name "qlty", ...; params = fields, data after it
    kPageLanguage,    // GS command; name = its text up to '{' plus the letter; params = binary data
    kRaster,          // ESC i and its data; params = header bytes, data = row data
};

struct JobItem {
    JobItemKind kind;
    std::string name;
    StreamBytes params;
    StreamBytes data;
    std::size_t offset = 0;  // where the item starts in the stream
    int mode = 0;            // 0 plain, 1 remote block, 2 page image, 3 page language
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

bool ParseJobStream(const uint8_t* p, std::size_t n, std::vector<JobItem>* out,
                    std::string* error, RasterReader* raster = nullptr);
inline bool ParseJobStream(const StreamBytes& s, std::vector<JobItem>* out, std::string* error,
                           RasterReader* raster = nullptr)
{
    return ParseJobStream(s.data(), s.size(), out, error, raster);
}

// The item names in order, separated by blanks (remote commands and page-
// image commands as their names), for comparing whole jobs as text.
std::string ItemNames(const std::vector<JobItem>& items);

// The feed of an ESC ( v command from its parameters: a u16 (2 bytes), an
// i32 (4 bytes, the pass engine's feeds, negative upward), or an i32 and
// the byte 01 (5 bytes, the upper skip the page's commands send before the
// first pass). False for any other length.
bool VerticalFeed(const uint8_t* params, uint32_t n, int32_t* lines);

// The pages of a parsed job: the items of page k run from the item after
// page k-1's form feed (or the first item) up to and including its own form
// feed (a plain-mode "FF").
struct PageSpan {
    std::size_t first = 0, end = 0;  // items [first, end)
};
std::vector<PageSpan> PageSpans(const std::vector<JobItem>& items);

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
