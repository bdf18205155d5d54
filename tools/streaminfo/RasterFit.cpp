#include "RasterFit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

namespace streaminfo {

namespace {

using jobstream::RasterCommand;

// A row where a reading puts it, and a stretch of lines a command passes
// over for an ink it carries.
struct Mark {
    int64_t line;
    uint8_t ink;
    bool inked;
};
struct Span {
    int64_t top, bottom;  // lines [top, bottom]
    uint8_t ink;
};

}  // namespace

std::string Describe(const Reading& reading)
{
    return std::to_string(reading.pitch) + " line(s) apart" +
           (reading.layered ? ", two inks on each command's rows (layered colours)" : "");
}

RowFit MeasureRows(const PageRows& rows, const Reading& reading, const RowLayers& layers)
{
    static const RowLayers kPlain;
    const RowLayers& by = reading.layered ? layers : kPlain;
    const int64_t pitch = reading.pitch;
    std::vector<Mark> marks;
    std::vector<Span> spans;
    std::vector<uint8_t> used;
    size_t next = 0;  // the next row with a dot
    for (size_t c = 0; c < rows.commands.size(); ++c) {
        const RasterCommand& command = rows.commands[c];
        const int64_t top = command.position;
        used.clear();
        for (uint32_t r = 0; r < command.rows; ++r) {
            const bool inked = next < rows.inked.size() && rows.inked[next].command == c && rows.inked[next].row == r;
            next += inked;
            const uint8_t ink = InkOf(command.code, r, by);
            marks.push_back({top + int64_t{r} * pitch, ink, inked});
            if (std::find(used.begin(), used.end(), ink) == used.end()) used.push_back(ink);
        }
        // The command passes over every line from its first row to its last,
        // for each ink it carries.
        for (uint8_t ink : used) spans.push_back({top, top + int64_t{command.rows - 1} * pitch, ink});
    }
    // By ink and line, a line's inked rows first.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.ink != b.ink ? a.ink < b.ink : a.line != b.line ? a.line < b.line : a.inked > b.inked;
    });
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.ink != b.ink ? a.ink < b.ink : a.top < b.top; });
    RowFit fit;
    // Lines counted in doubles: exact for any page, and no overflow for
    // rows a stream places 2^60 lines apart.
    double inside = 0, holes = 0;
    long inkedLines = 0, inkedRows = 0;
    int64_t inkTop = INT64_MAX;
    size_t s = 0;
    for (size_t m = 0; m < marks.size();) {
        const uint8_t ink = marks[m].ink;
        size_t end = m;
        int64_t first = INT64_MAX, last = INT64_MIN;
        for (; end < marks.size() && marks[end].ink == ink; ++end) {
            if (!marks[end].inked) continue;
            ++inkedRows;
            inkedLines += end == m || marks[end - 1].line != marks[end].line;
            first = std::min(first, marks[end].line);
            last = std::max(last, marks[end].line);
        }
        while (s < spans.size() && spans[s].ink < ink) ++s;
        if (first <= last) {
            inkTop = std::min(inkTop, first);
            fit.inkEnd = std::max(fit.inkEnd, last + 1);
            // Lines of [first, last] inside the ink's spans, and those of
            // them a row of the ink prints (every row lies in its span).
            int64_t reach = first;  // the lines above are counted
            for (size_t k = s; k < spans.size() && spans[k].ink == ink; ++k) {
                const int64_t from = std::max(spans[k].top, reach), to = std::min(spans[k].bottom, last);
                if (from > to) continue;
                inside += static_cast<double>(to - from + 1);
                holes += static_cast<double>(to - from + 1);
                reach = to + 1;
            }
            for (size_t k = m; k < end; ++k)
                holes -= marks[k].line >= first && marks[k].line <= last && (k == m || marks[k - 1].line != marks[k].line);
        }
        m = end;
    }
    if (inkedRows != 0) fit.inkTop = inkTop;
    fit.holes = inside == 0 ? 0.0 : holes / inside;
    fit.rowsPerLine = inkedLines == 0 ? 0.0 : static_cast<double>(inkedRows) / static_cast<double>(inkedLines);
    return fit;
}

bool Layerable(const PageRows& rows, const RowLayers& layers)
{
    std::set<uint8_t> second;
    for (const auto& [code, list] : layers)
        for (const auto& [first, ink] : list)
            if (ink != code) second.insert(ink);
    bool reaches = false;
    for (const RasterCommand& c : rows.commands) {
        const auto it = layers.find(c.code);
        if (it == layers.end() || second.count(c.code) != 0) return false;
        // The ink changes only where a layer starts.
        reaches = reaches || InkOf(c.code, 0, layers) != c.code;
        for (const auto& [first, ink] : it->second)
            reaches = reaches || (first < c.rows && InkOf(c.code, first, layers) != c.code);
    }
    return reaches;
}

std::string RowMisfit(const RowFit& fit, int64_t paperLines)
{
    std::string why;
    const auto add = [&why](const std::string& what) { why += (why.empty() ? "" : "; ") + what; };
    if (fit.holes > kMaxHoles) {
        char share[96];
        std::snprintf(share, sizeof share, "%.0f %% of the lines between a command's rows get no row of their ink",
                      fit.holes * 100);
        add(share);
    }
    // Ink above the page's first line, or far below its end: the rows are
    // spread too wide, or laid too close.
    if (fit.inkTop < 0) add("the ink starts " + std::to_string(-fit.inkTop) + " line(s) above the page");
    if (paperLines > 0 && fit.inkEnd > paperLines + paperLines / 8)
        add("the ink runs to line " + std::to_string(fit.inkEnd - 1) + ", past the page's " +
            std::to_string(paperLines) + " lines");
    return why;
}

}  // namespace streaminfo
