#include "JobRaster.h"

#include <algorithm>
#include <cstddef>

namespace jobstream {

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
            at += width;
            continue;
        }
        for (size_t got = 0; got < width;) {
            if (at >= n) break;
            const auto c = static_cast<int8_t>(p[at++]);
            at += c >= 0 ? size_t(c) + 1 : 1;
            got += c >= 0 ? size_t(c) + 1 : size_t(1 - c);
        }
    }
    if (at > n) *error = "rows past the end";
    return at > n ? 0 : at;
}

namespace {

// Whether the item is of the pass engine's output: raster commands, feeds,
// head positions, direction and carriage returns (fill that holds one: a
// carriage return of the walk's).
bool Pass(const JobItem& it)
{
    return it.mode == 0 && (it.kind == JobItemKind::kRaster || it.name == "ESC ( v" || it.name == "ESC ( $" ||
                            it.name == "ESC U" || CarriageReturn(it));
}

}  // namespace

StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items)
{
    return PassOutput(stream, items, {0, items.size()});
}

ByteView PassBytes(ByteView stream, const std::vector<JobItem>& items, PageSpan span, StreamBytes* copy)
{
    const size_t last = std::min(span.end, items.size());
    size_t first = 0, end = 0;
    bool any = false;
    for (size_t i = span.first; i < last; ++i) {
        if (!Pass(items[i])) continue;
        if ((any && items[i].offset != end) || IsFillRun(items[i])) {
            *copy = PassOutput(stream, items, span);
            return *copy;
        }
        if (!any) first = items[i].offset;
        any = true;
        end = std::min<size_t>(items[i].End(), stream.size());
    }
    return any ? ByteView(stream.data() + first, end - first) : ByteView();
}

StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items, PageSpan span)
{
    const auto pass = Pass;
    const auto end = [&](size_t i) { return std::min<size_t>(items[i].End(), stream.size()); };
    const size_t last = std::min(span.end, items.size());
    // Sized first: a page's raster part may be most of a large stream.
    size_t size = 0;
    for (size_t i = span.first; i < last; ++i)
        if (pass(items[i])) size += IsFillRun(items[i]) ? 1 : end(i) - items[i].offset;
    StreamBytes out;
    out.reserve(size);
    for (size_t i = span.first; i < last; ++i) {
        if (!pass(items[i])) continue;
        if (IsFillRun(items[i])) out.push_back(0x0D);
        else out.insert(out.end(), stream.begin() + items[i].offset, stream.begin() + end(i));
    }
    return out;
}

}  // namespace jobstream
