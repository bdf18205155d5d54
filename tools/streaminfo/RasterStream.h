// Decodes the pass engine's raster commands back into dots.
//
// WalkRaster goes through the commands once and hands on every row,
// unpacked, with the command that carries it: the stream reader indexes
// the rows of a page with it (RasterRows.h), and RasterStream plots them
// into one canvas per colour code, lines x dots, given where the page
// starts and how far apart the rows of one raster header lie. The canvas
// counts how often each dot was printed, so a test can check that every
// input dot came out exactly once.
//
// Raster headers: the short form (9 bytes, compression 0/1, the rows
// after it), the multi-row form (14 bytes, compression 4/5, head number,
// u32 size of the block of rows), and the direct band engine's forms, the
// same two with its own bits byte and head number 0 (no head offset). A
// header of rows zero bytes wide carries no dot: its rows are skipped.
// The head position is kept in 64 bits, so no run of feeds overflows it.
//
// Heads that print a line in several sub-rows (the ring's repeat factor q
// above 1, or several sub-rows per line) get rows of 1/q of the line's
// density: dot o of a row lies q input dots after dot o - 1, and the row
// of sub-row j starts j dots further right (its horizontal position holds
// the j). Set `repeat` to q; the sub-row count needs no setting.
//
//   jobstream::RasterStream s({.bits = 1, .pitch = 2, .startLine = 0, .leftOffset = 0, .dots = 64, .lines = 32});
//   ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
//   EXPECT_EQ(s.Dot(1, line, x), 1);
#ifndef QZ_TOOLS_STREAMINFO_RASTERSTREAM_H
#define QZ_TOOLS_STREAMINFO_RASTERSTREAM_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jobstream {

// One raster command as the walk meets it.
struct RasterCommand {
    uint8_t code = 0;
    uint8_t head = 0;         // 1-based in the multi-row form, 0 otherwise
    uint32_t bits = 1;        // bits a dot of its rows
    bool compressed = false;  // run-length coded rows
    uint32_t width = 0;       // bytes a row
    uint32_t rows = 0;
    int64_t position = 0;     // the head position (lines) it prints at
    int32_t x = 0;            // the horizontal position of its first dot
    size_t end = 0;           // where the bytes its rows may take end
};

// Receives the rows of a walk.
class RasterSink {
public:
    virtual ~RasterSink() = default;
    // Row `row` of `command`, unpacked at `data` (command.width bytes); its
    // bytes in the stream start at `at`. False stops the walk with `error`.
    virtual bool Row(const RasterCommand& command, uint32_t row, const uint8_t* data, size_t at,
                     std::string* error) = 0;
};

// Bytes [first, end) of a walk's bytes.
struct ByteRange {
    size_t first = 0, end = 0;
};

// What a walk met.
struct RasterWalk {
    int feeds = 0, zeroFeeds = 0, headers = 0, compressed = 0, rows = 0, crs = 0;
    int64_t position = 0;  // the head position at the end
    std::string error;     // why it stopped before the end; empty when it did not
};

// Walks `bytes` (raster commands, feeds, head positions, direction and
// carriage returns), the head position starting at `start`: a command's own
// bits byte (1 or 2) gives its rows' bits a dot when `headerBits` is set;
// otherwise, and for a remapped colour (bits byte 3), `bits` does. False
// with walk->error set at a command it does not know, a bits byte it
// cannot read, a row that runs past its data, or when the sink stops it.
bool WalkRaster(const uint8_t* bytes, size_t n, int64_t start, uint32_t bits, bool headerBits, RasterSink& sink,
                RasterWalk* walk);
// The same over `ranges` of `bytes` one after another, as if joined (each
// holds whole commands); the rows' places (`at`, RasterCommand::end) count
// from `bytes`.
bool WalkRaster(const uint8_t* bytes, const std::vector<ByteRange>& ranges, int64_t start, uint32_t bits,
                bool headerBits, RasterSink& sink, RasterWalk* walk);

// One row of `width` bytes from `p`, raw or run-length coded (n >= 0: n + 1
// literal bytes; n < 0: the next byte 1 - n times), reading nothing at or
// after `end`; raw rows are not copied. Null with `error` set when the row
// runs past `end` or codes more bytes than `width`.
const uint8_t* UnpackRow(const uint8_t*& p, const uint8_t* end, bool compressed, uint32_t width,
                         std::vector<uint8_t>& buffer, std::string* error);

struct RasterGeometry {
    uint32_t bits = 1;                 // bits per dot
    int32_t pitch = 1;                 // rasters between the rows of one header
    int32_t repeat = 1;                // input dots per dot of a row (q)
    int32_t startLine = 0;             // raster of the head when the page starts
    int32_t leftOffset = 0;            // dots before the page's first input dot
    int32_t dots = 0;                  // canvas width in dots
    int32_t lines = 0;                 // canvas height in rasters
    std::vector<int32_t> headOffsets;  // rasters from the head position to each head's first row (multi-row form)
    // Colour codes of the stream that stand for another canvas or lie apart
    // from the head position (other heads, colour offsets): code -> (canvas
    // code, rasters from the head position).
    std::map<uint8_t, std::pair<uint8_t, int32_t>> codes;
    // Codes whose headers carry several colours in layers of rows (layered
    // colours): code -> (first row in the header, colour code) in rising row
    // order; a row goes to the colour of the last layer it reaches, before
    // `codes` applies.
    std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> layers;
    // Each header's own bits byte gives the bits per dot of its rows (1 or
    // 2); a remapped colour's bits byte (3) says nothing of them, and its
    // rows take `bits`. Any other bits byte is an error.
    bool headerBits = false;
};

class RasterStream : private RasterSink {
public:
    explicit RasterStream(RasterGeometry g) : g_(std::move(g)) {}

    // False with Error() set for a command it does not know, a row that runs
    // past its data, or a dot outside the canvas.
    bool Decode(const std::vector<uint8_t>& bytes);
    const std::string& Error() const { return walk_.error; }

    // Dot value (0 .. 2^bits - 1) and times printed (non-zero prints) per
    // colour code.
    uint8_t Dot(uint8_t code, int32_t line, int32_t x) const;
    uint16_t Hits(uint8_t code, int32_t line, int32_t x) const;
    std::vector<uint8_t> Codes() const;
    // One colour's canvas, lines x dots row by row (null when the colour
    // printed nothing), and the cells of all colours printed more than once.
    const std::vector<uint8_t>* Plane(uint8_t code) const;
    long RepeatedDots() const;
    // The most bits per dot any row of a colour's canvas had (0 when the
    // colour printed nothing).
    uint32_t Bits(uint8_t code) const;

    int Feeds() const { return walk_.feeds; }
    int ZeroFeeds() const { return walk_.zeroFeeds; }
    int Headers() const { return walk_.headers; }
    int CompressedHeaders() const { return walk_.compressed; }
    int Rows() const { return walk_.rows; }
    int CarriageReturns() const { return walk_.crs; }
    int64_t Position() const { return walk_.position; }

    // Every row of every raster header in stream order: the header's colour
    // code and head (1-based in the multi-row form, 0 otherwise), the head
    // position of its pass, the row's place in the header and the dots it
    // carries. Row r of a head's header is the head's nozzle r (split heads:
    // of its split), so a test can see what one nozzle printed.
    struct HeaderRow {
        uint8_t code;
        uint8_t head;
        int64_t position;
        uint32_t row;
        uint32_t dots;
    };
    const std::vector<HeaderRow>& HeaderRows() const { return headerRows_; }

private:
    bool Row(const RasterCommand& command, uint32_t row, const uint8_t* data, size_t at, std::string* error) override;
    uint8_t LayerCode(uint8_t code, uint32_t row) const;

    RasterGeometry g_;
    RasterWalk walk_;
    std::map<uint8_t, std::vector<uint8_t>> dots_;
    std::map<uint8_t, std::vector<uint16_t>> hits_;
    std::map<uint8_t, uint32_t> bits_;
    std::vector<HeaderRow> headerRows_;
};

}  // namespace jobstream

#endif
