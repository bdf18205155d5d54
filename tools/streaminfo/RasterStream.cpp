/*
 * Walks a raster job stream's bytes and hands each unpacked row to a sink. WalkRaster carries the
 * vertical position and horizontal x across the given ranges, stamps them on each raster command
 * it reads, and unpacks each row with UnpackRow before calling the sink's Row. RasterStream is one
 * such sink: Decode runs the walk over its geometry, and its Row places each dot in a whole-page
 * plane per code with a hit count beside it, which Dot, Hits, Plane and RepeatedDots then read.
 */
#include "RasterStream.h"

#include <algorithm>
#include <cstring>

#include "JobStream.h"

namespace jobstream {

namespace {

// Little-endian: bytes 0x34 0x12 with n 2 give 0x1234.
uint32_t Le(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint32_t DotsOf(const uint8_t* row, uint32_t width, uint32_t bits)
{
    uint32_t n = 0;
    const uint32_t mask = (1u << bits) - 1;
    for (uint32_t i = 0; i < width; ++i)
        for (uint32_t d = 0; d < 8 / bits; ++d) n += ((row[i] >> (8 - bits * (d + 1))) & mask) != 0 ? 1 : 0;
    return n;
}

bool Fail(RasterWalk* walk, const std::string& why)
{
    walk->error = why;
    return false;
}

}  // namespace

// Raw rows are returned in place; coded rows go into `buffer`, so that result holds only until the
// buffer is used again. Either way `p` ends past the row.
const uint8_t* UnpackRow(const uint8_t*& p, const uint8_t* end, bool compressed, uint32_t width,
                         std::vector<uint8_t>& buffer, std::string* error)
{
    if (!compressed) {
        if (end - p < static_cast<ptrdiff_t>(width)) {
            *error = "raw row past the end";
            return nullptr;
        }
        const uint8_t* row = p;
        p += width;
        return row;
    }
    buffer.resize(width);
    for (uint32_t got = 0; got < width;) {
        if (p >= end) {
            *error = "coded row past the end";
            return nullptr;
        }
        // A count byte n of 0..127 is followed by n + 1 literal bytes; a negative n repeats the
        // one following byte 1 - n times, so 0xFE gives three copies.
        const auto n = static_cast<int8_t>(*p++);
        const uint32_t count = n >= 0 ? static_cast<uint32_t>(n) + 1 : static_cast<uint32_t>(1 - n);
        if (n >= 0 && end - p < n + 1) {
            *error = "literal past the end";
            return nullptr;
        }
        if (n < 0 && p >= end) {
            *error = "run past the end";
            return nullptr;
        }
        // A coded row must fill exactly `width` bytes: a run or literal going past it fails rather
        // than being cut.
        if (count > width - got) {
            *error = "coded row longer than its header";
            return nullptr;
        }
        if (n >= 0) {
            std::memcpy(buffer.data() + got, p, count);
            p += count;
        } else {
            std::memset(buffer.data() + got, *p++, count);
        }
        got += count;
    }
    return buffer.data();
}

bool WalkRaster(const uint8_t* bytes, size_t n, int64_t start, uint32_t bits, bool headerBits, RasterSink& sink,
                RasterWalk* walk)
{
    return WalkRaster(bytes, {{0, n}}, start, bits, headerBits, sink, walk);
}

bool WalkRaster(const uint8_t* bytes, const std::vector<ByteRange>& ranges, int64_t start, uint32_t bits,
                bool headerBits, RasterSink& sink, RasterWalk* walk)
{
    // Position and x carry over from one range to the next; only a 0x0D byte, counted in crs, sets
    // x back to 0.
    walk->position = start;
    int32_t x = 0;
    const uint8_t* const begin = bytes;
    std::vector<uint8_t> buffer;
    for (const ByteRange& range : ranges) {
        const uint8_t* p = begin + range.first;
        const uint8_t* const end = begin + range.end;
        while (p < end) {
            if (*p == 0x0D) {
                x = 0;
                ++walk->crs;
                ++p;
                continue;
            }
            if (end - p < 2 || p[0] != 0x1B) return Fail(walk, "unknown byte " + std::to_string(*p));
            if (p[1] == 0x28) {
                if (end - p < 5) return Fail(walk, "short command");
                // A 0x1B 0x28 command has a two-byte length at p + 3 and its body after five
                // header bytes; only a 0x76 feed VerticalFeed reads and a four-byte 0x24 body (the
                // new x) act, others are skipped whole.
                const uint32_t n = Le(p + 3, 2);
                if (static_cast<uint32_t>(end - p - 5) < n) return Fail(walk, "command past the end");
                const uint8_t c = p[2];
                int32_t feed = 0;
                if (c == 0x76 && VerticalFeed(p + 5, n, &feed)) {
                    walk->position += feed;
                    ++walk->feeds;
                    if (feed == 0) ++walk->zeroFeeds;
                } else if (c == 0x24 && n == 4) {
                    x = static_cast<int32_t>(Le(p + 5, 4));
                }
                p += 5 + n;
                continue;
            }
            if (p[1] == 0x55) {
                if (end - p < 3) return Fail(walk, "short command");
                p += 3;
                continue;
            }
            // A raster header is nine bytes: code, form, bits, a two-byte width in bytes per row
            // and a two-byte row count. Forms 0 and 1 let rows run to the range's end; forms 4 and
            // 5 add a head byte and a four-byte block size bounding the rows. Forms 1 and 5 are
            // coded.
            if (p[1] != 0x69 || end - p < 9) return Fail(walk, "unknown command");
            RasterCommand command;
            command.code = p[2];
            const uint8_t form = p[3];
            command.bits = bits;
            // A bits byte of 3, or headerBits false, leaves the walk's `bits`.
            if (headerBits && p[4] != 3) {
                if (p[4] != 1 && p[4] != 2) return Fail(walk, "raster command with bits byte " + std::to_string(p[4]));
                command.bits = p[4];
            }
            command.width = Le(p + 5, 2);
            command.rows = Le(p + 7, 2);
            command.position = walk->position;
            command.x = x;
            ++walk->headers;
            const uint8_t* rowsEnd = end;
            if (form == 0 || form == 1) {
                p += 9;
            } else {
                if ((form != 4 && form != 5) || end - p < 14) return Fail(walk, "unknown raster header");
                command.head = p[9];
                const uint32_t size = Le(p + 10, 4);
                p += 14;
                if (static_cast<uint32_t>(end - p) < size) return Fail(walk, "block past the end");
                rowsEnd = p + size;
            }
            command.compressed = form == 1 || form == 5;
            // An offset from `bytes`, so DecodeLines can unpack a row again from its `at` without
            // walking.
            command.end = static_cast<size_t>(rowsEnd - begin);
            walk->compressed += command.compressed;
            // Rows of no byte carry no dot and take no byte: nothing to visit.
            for (uint32_t r = 0; command.width != 0 && r < command.rows; ++r) {
                const size_t at = static_cast<size_t>(p - begin);
                const uint8_t* row = UnpackRow(p, rowsEnd, command.compressed, command.width, buffer, &walk->error);
                if (row == nullptr) return false;
                ++walk->rows;
                if (!sink.Row(command, r, row, at, &walk->error)) return false;
            }
            // A block's rows must use up its size exactly.
            if (form != 0 && form != 1 && p != rowsEnd) return Fail(walk, "block size differs from its rows");
        }
    }
    return true;
}

bool RasterStream::Decode(const std::vector<uint8_t>& bytes)
{
    return WalkRaster(bytes.data(), bytes.size(), g_.startLine, g_.bits, g_.headerBits, *this, &walk_);
}

uint8_t RasterStream::Dot(uint8_t code, int32_t line, int32_t x) const
{
    const auto it = dots_.find(code);
    // Outside the page or for a code with no plane, 0.
    if (it == dots_.end() || line < 0 || line >= g_.lines || x < 0 || x >= g_.dots) return 0;
    return it->second[static_cast<size_t>(line) * g_.dots + x];
}

uint16_t RasterStream::Hits(uint8_t code, int32_t line, int32_t x) const
{
    const auto it = hits_.find(code);
    if (it == hits_.end() || line < 0 || line >= g_.lines || x < 0 || x >= g_.dots) return 0;
    return it->second[static_cast<size_t>(line) * g_.dots + x];
}

std::vector<uint8_t> RasterStream::Codes() const
{
    std::vector<uint8_t> out;
    for (const auto& [code, unused] : dots_) out.push_back(code);
    return out;
}

const std::vector<uint8_t>* RasterStream::Plane(uint8_t code) const
{
    const auto it = dots_.find(code);
    return it == dots_.end() ? nullptr : &it->second;
}

uint32_t RasterStream::Bits(uint8_t code) const
{
    const auto it = bits_.find(code);
    return it == bits_.end() ? 0 : it->second;
}

long RasterStream::RepeatedDots() const
{
    long n = 0;
    // A cell counts once if hit two or more times, summed over every code.
    for (const auto& [code, hits] : hits_)
        for (uint16_t h : hits) n += h > 1;
    return n;
}

uint8_t RasterStream::LayerCode(uint8_t code, uint32_t row) const
{
    const auto it = g_.layers.find(code);
    if (it == g_.layers.end()) return code;
    uint8_t out = code;
    for (const auto& [first, layer] : it->second)
        if (row >= first) out = layer;
    return out;
}

// Places the non-zero dots of one row: dot d lies at x + d x q, the
// page's input dot x + d x q - left offset.
bool RasterStream::Row(const RasterCommand& command, uint32_t row, const uint8_t* data, size_t, std::string* error)
{
    const uint32_t bits = command.bits;
    headerRows_.push_back({command.code, command.head, command.position, row, DotsOf(data, command.width, bits)});
    // head is 1-based into headOffsets; 0 or past the list gives no offset.
    const int32_t offset =
        command.head >= 1 && command.head <= g_.headOffsets.size() ? g_.headOffsets[command.head - 1] : 0;
    // Layers apply before the codes map, which may send a code to another plane and shift its
    // lines.
    uint8_t code = LayerCode(command.code, row);
    int64_t line = command.position + offset + int64_t{row} * g_.pitch;
    if (const auto it = g_.codes.find(code); it != g_.codes.end()) {
        code = it->second.first;
        line += it->second.second;
    }
    auto& dots = dots_[code];
    auto& hits = hits_[code];
    const size_t cells = static_cast<size_t>(g_.lines) * g_.dots;
    // A plane is created full-size at its code's first row; after that the size matches.
    if (dots.size() != cells) {
        dots.assign(cells, 0);
        hits.assign(cells, 0);
    }
    uint32_t& most = bits_[code];
    most = std::max(most, bits);
    const uint32_t perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    for (size_t i = 0; i < command.width; ++i) {
        if (data[i] == 0) continue;
        for (uint32_t d = 0; d < perByte; ++d) {
            const uint32_t v = (data[i] >> (8 - bits * (d + 1))) & mask;
            if (v == 0) continue;
            // Example: x 10, byte 2 of 2-bit dots, dot 1 is row dot 9; with repeat 2 and left
            // offset 4 it lands at 10 + 18 - 4 = 24.
            const int64_t x = int64_t{command.x} + (int64_t(i) * perByte + d) * g_.repeat - g_.leftOffset;
            // One dot off the page fails the whole walk, its place in the error.
            if (line < 0 || line >= g_.lines || x < 0 || x >= g_.dots) {
                *error = "dot outside the page at line " + std::to_string(line) + ", dot " + std::to_string(x);
                return false;
            }
            const size_t at = static_cast<size_t>(line) * g_.dots + static_cast<size_t>(x);
            dots[at] = static_cast<uint8_t>(dots[at] | v);
            ++hits[at];
        }
    }
    return true;
}

}  // namespace jobstream
