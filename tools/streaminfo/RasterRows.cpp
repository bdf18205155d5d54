/*
 * Indexes a page's raster rows and decodes them again on demand. IndexRows runs the stream walk
 * with an Indexer as its sink, which records each command once and, for each row holding a dot,
 * where its bytes start and the span of its inked dots. Place turns that index into lines and dots
 * under a reading and sorts by ink, line and first dot. DecodeLines relies on that order to find
 * rows of one ink that overlap on a line, and unpacks only their bytes again from the stream the
 * index keeps a view of.
 */
#include "RasterRows.h"

#include <algorithm>
#include <tuple>

namespace streaminfo {

namespace {

using jobstream::RasterCommand;

// Calls put(d, v) for each dot d of [first, last] of a row with a value v;
// the row's dots before `first` and after `last` are blank.
template <uint32_t kBits, typename Put>
void ForEachDot(const uint8_t* row, uint32_t first, uint32_t last, Put put)
{
    // Dots are packed from the high bits down: with kBits 2, byte 0x43 gives dot 0 value 1, dots 1
    // and 2 blank and dot 3 value 3. Whole bytes are read, which is why dots outside [first, last]
    // must be blank.
    constexpr uint32_t kPerByte = 8 / kBits, kMask = (1u << kBits) - 1;
    for (uint32_t i = first / kPerByte; i <= last / kPerByte; ++i) {
        const uint8_t b = row[i];
        if (b == 0) continue;
        for (uint32_t d = 0; d < kPerByte; ++d)
            if (const uint32_t v = (b >> (8 - kBits * (d + 1))) & kMask; v != 0) put(i * kPerByte + d, v);
    }
}

template <typename Put>
void ForEachDot(uint32_t bits, const uint8_t* row, uint32_t first, uint32_t last, Put put)
{
    if (bits == 1) ForEachDot<1>(row, first, last, put);
    else ForEachDot<2>(row, first, last, put);
}

// Keeps each command with a row and each row with a dot.
class Indexer : public jobstream::RasterSink {
public:
    explicit Indexer(PageRows* rows) : rows_(rows) {}

    bool Row(const RasterCommand& command, uint32_t row, const uint8_t* data, size_t at, std::string*) override
    {
        // WalkRaster visits a command's rows in order and skips commands of zero width, so row 0
        // marks a new command with bytes, and commands.size() - 1 below is the current one.
        if (row == 0) rows_->commands.push_back(command);
        const uint8_t* end = data + command.width;
        // Only the first and last non-zero bytes are scanned for inked dots; with 2 bits a dot,
        // non-zero bytes 3 and 7 give dots 12..15 and 28..31 to scan.
        const uint8_t* firstByte = std::find_if(data, end, [](uint8_t b) { return b != 0; });
        if (firstByte == end) return true;
        const uint8_t* lastByte = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(data),
                                               [](uint8_t b) { return b != 0; }).base() - 1;
        uint32_t first = UINT32_MAX, last = 0;
        const auto bound = [&first, &last](uint32_t d, uint32_t) {
            first = std::min(first, d);
            last = std::max(last, d);
        };
        const uint32_t perByte = 8 / command.bits;
        const auto a = static_cast<uint32_t>(firstByte - data), b = static_cast<uint32_t>(lastByte - data);
        ForEachDot(command.bits, data, a * perByte, a * perByte + perByte - 1, bound);
        ForEachDot(command.bits, data, b * perByte, b * perByte + perByte - 1, bound);
        rows_->inked.push_back({at, static_cast<uint32_t>(rows_->commands.size() - 1), row, first, last});
        return true;
    }

private:
    PageRows* rows_;
};

}  // namespace

// The last entry, in the vector's order, whose first row is at most `row` gives the ink: with (0,
// 5) and (4, 9), rows 0..3 get ink 5 and row 4 on ink 9.
uint8_t InkOf(uint8_t code, uint32_t row, const RowLayers& layers)
{
    uint8_t ink = code;
    if (const auto it = layers.find(code); it != layers.end())
        for (const auto& [first, layer] : it->second)
            if (row >= first) ink = layer;
    return ink;
}

bool IndexRows(jobstream::ByteView bytes, const std::vector<jobstream::ByteRange>& ranges, uint32_t remappedBits,
               PageRows* rows, std::string* error)
{
    rows->bytes = bytes;
    rows->commands.clear();
    rows->inked.clear();
    // Every bits a dot the walk gives is 1 or 2: each command's own, or the
    // remapped colours' (which the reader takes from the other commands).
    Indexer indexer(rows);
    jobstream::RasterWalk walk;
    // A header bits byte of 3 takes the bits passed here, and any remappedBits other than 1
    // becomes 2; on failure `rows` keeps what was indexed before the error.
    if (!jobstream::WalkRaster(rows->bytes.data(), ranges, 0, remappedBits == 1 ? 1 : 2, true, indexer, &walk)) {
        *error = walk.error;
        return false;
    }
    return true;
}

std::vector<PlacedRow> Place(const PageRows& rows, const Reading& reading, const RowLayers& layers)
{
    std::vector<PlacedRow> placed;
    placed.reserve(rows.inked.size());
    for (size_t k = 0; k < rows.inked.size(); ++k) {
        const PageRows::Inked& r = rows.inked[k];
        const RasterCommand& c = rows.commands[r.command];
        placed.push_back({c.position + int64_t{r.row} * reading.pitch, int64_t{c.x} + r.first,
                          int64_t{c.x} + r.last + 1, static_cast<uint32_t>(k),
                          reading.layered ? InkOf(c.code, r.row, layers) : c.code});
    }
    std::sort(placed.begin(), placed.end(), [](const PlacedRow& a, const PlacedRow& b) {
        return std::tie(a.ink, a.line, a.first) < std::tie(b.ink, b.line, b.first);
    });
    return placed;
}

long DecodeLines(const PageRows& rows, const std::vector<PlacedRow>& placed, size_t from, size_t to,
                 const LineDots* visit)
{
    std::vector<uint8_t> buffer, cells, twice;
    std::string unused;
    long repeated = 0;
    for (size_t i = from; i < to;) {
        // The rows of one ink on one line that overlap: only they can print
        // a dot twice.
        const PlacedRow& lead = placed[i];
        // The group grows while the next row of the same ink and line starts before the furthest
        // end so far: spans [0,10), [5,12), [12,20) group the first two (end 12) and leave the
        // third alone.
        int64_t end = lead.end;
        size_t j = i + 1;
        for (; j < to && placed[j].ink == lead.ink && placed[j].line == lead.line && placed[j].first < end; ++j)
            end = std::max(end, placed[j].end);
        const bool meet = j - i > 1;
        if (!meet && visit == nullptr) {
            i = j;
            continue;
        }
        // The buffer spans only the group, from its first dot to its furthest end, not the page's
        // width.
        cells.assign(static_cast<size_t>(end - lead.first), 0);
        if (meet) twice.assign(cells.size(), 0);
        for (size_t k = i; k < j; ++k) {
            const PageRows::Inked& r = rows.inked[placed[k].inked];
            const RasterCommand& c = rows.commands[r.command];
            const uint8_t* p = rows.bytes.data() + r.at;
            // Unpacked once already, when indexed.
            const uint8_t* data =
                jobstream::UnpackRow(p, rows.bytes.data() + c.end, c.compressed, c.width, buffer, &unused);
            if (data == nullptr) continue;
            // Dot d of the row is cell base + d (base + d >= 0 for its inked dots).
            const int64_t base = int64_t{c.x} - lead.first;
            uint8_t* const cell = cells.data();
            if (!meet) {
                ForEachDot(c.bits, data, r.first, r.last,
                           [cell, base](uint32_t d, uint32_t v) { cell[base + d] = static_cast<uint8_t>(v); });
                continue;
            }
            // `seen` keeps a dot from being counted again however many rows reprint it; or'ing
            // keeps every value printed there.
            uint8_t* const seen = twice.data();
            ForEachDot(c.bits, data, r.first, r.last, [cell, seen, base, &repeated](uint32_t d, uint32_t v) {
                const int64_t at = base + d;
                if (cell[at] != 0 && seen[at] == 0) {
                    seen[at] = 1;
                    ++repeated;
                }
                cell[at] = static_cast<uint8_t>(cell[at] | v);
            });
        }
        if (visit != nullptr) (*visit)(lead.ink, lead.line, lead.first, cells.data(), cells.size());
        i = j;
    }
    return repeated;
}

}  // namespace streaminfo
