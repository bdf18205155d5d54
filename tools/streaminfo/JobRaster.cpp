/*
 * Serves the job stream reader and the raster decoder. Measure sizes one raster command from its
 * header and, for form 1, from its run codes. PassRanges walks a span's plain items, keeps those
 * Pass accepts and merges ranges that touch into one. PassOutput sizes and then copies those
 * ranges.
 */
#include "JobRaster.h"

#include <algorithm>
#include <cstddef>

namespace jobstream {

// Returns the command's whole length, header included, or 0 with `error` set. The form is at byte
// 3; width and rows are little-endian at bytes 5 and 7.
size_t PassRasterReader::Measure(const uint8_t* p, size_t n, size_t* header, std::string* error)
{
    if (n < 9) {
        *error = "short header";
        return 0;
    }
    const uint8_t form = p[3];
    const size_t width = p[5] | (p[6] << 8), rows = p[7] | (p[8] << 8);
    if (form == 4 || form == 5) {
        if (n < 14) {
            *error = "short block header";
            return 0;
        }
        *header = 14;
        const size_t size = p[10] | (p[11] << 8) | (size_t{p[12]} << 16) | (size_t{p[13]} << 24);
        // The size is checked against n - 14 rather than added to 14, so a size near 2^32 cannot
        // wrap.
        if (size > n - 14) *error = "block past the end";
        return size > n - 14 ? 0 : 14 + size;
    }
    if (form > 1) {
        *error = "unknown form " + std::to_string(form);
        return 0;
    }
    *header = 9;
    size_t at = 9;
    // Rows of no byte take no byte.
    for (size_t r = 0; width != 0 && r < rows; ++r) {
        if (form == 0) {
            // Form 0 rows are width bytes each: width 10, rows 3 gives 9 + 30 = 39.
            at += width;
            continue;
        }
        for (size_t got = 0; got < width;) {
            if (at >= n) break;
            const auto c = static_cast<int8_t>(p[at++]);
            // A control byte c >= 0 is followed by c + 1 literal bytes; a negative c is followed
            // by one byte repeated 1 - c times, so c = -3 gives 4 bytes from 1.
            at += c >= 0 ? size_t(c) + 1 : 1;
            got += c >= 0 ? size_t(c) + 1 : size_t(1 - c);
        }
    }
    if (at > n) *error = "rows past the end";
    return at > n ? 0 : at;
}

namespace {

// Whether the item is of the pass engine's output: raster commands, feeds,
// head positions, direction and carriage returns (fill that holds one).
bool Pass(const JobItem& it)
{
    return it.mode == 0 && (it.kind == JobItemKind::kRaster || it.name == "ESC ( v" || it.name == "ESC ( $" ||
                            it.name == "ESC U" || CarriageReturn(it));
}

}  // namespace

std::vector<ByteRange> PassRanges(ByteView stream, const std::vector<JobItem>& items, PageSpan span)
{
    std::vector<ByteRange> ranges;
    // Merges a range into the previous one when it starts where that one ends.
    const auto add = [&ranges](size_t first, size_t end) {
        if (!ranges.empty() && ranges.back().end == first) ranges.back().end = end;
        else ranges.push_back({first, end});
    };
    for (size_t i = span.first; i < std::min(span.end, items.size()); ++i) {
        const JobItem& it = items[i];
        if (!Pass(it) || it.offset >= stream.size()) continue;
        const size_t end = std::min<size_t>(it.End(), stream.size());
        if (IsFillRun(it)) {
            const size_t cr = static_cast<size_t>(std::find(it.params.begin(), it.params.end(), 0x0D) - stream.data());
            add(cr, cr + 1);
        } else if (it.repeat > 1 && !(it.name == "ESC ( v")) {
            // Only the first of the repeated commands is kept; three repeats in 3 bytes keep 1
            // byte. Feeds are excluded because each repeat moves the paper again.
            add(it.offset, std::min<size_t>(end, it.offset + it.bytes / it.repeat));
        } else {
            add(it.offset, end);
        }
    }
    return ranges;
}

StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items)
{
    return PassOutput(stream, items, {0, items.size()});
}

StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items, PageSpan span)
{
    const std::vector<ByteRange> ranges = PassRanges(stream, items, span);
    // Sized first: a page's raster part may be most of a large stream.
    size_t size = 0;
    for (const ByteRange& r : ranges) size += r.end - r.first;
    StreamBytes out;
    out.reserve(size);
    for (const ByteRange& r : ranges) out.insert(out.end(), stream.begin() + r.first, stream.begin() + r.end);
    return out;
}

}  // namespace jobstream
