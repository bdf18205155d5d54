#include "RasterFit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

namespace streaminfo {

namespace {

using qztest::RasterStream;

// The ink of row `row` of a command of `code`: the last layer it reaches.
uint8_t InkOf(uint8_t code, uint32_t row, const RowLayers& layers)
{
    uint8_t ink = code;
    if (const auto it = layers.find(code); it != layers.end())
        for (const auto& [first, layer] : it->second)
            if (row >= first) ink = layer;
    return ink;
}

// One command: its rows [first, end) of the page's rows.
struct Command {
    size_t first, end;
};

std::vector<Command> Commands(const std::vector<RasterStream::HeaderRow>& rows)
{
    std::vector<Command> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].row == 0 || out.empty()) out.push_back({i, i});
        out.back().end = i + 1;
    }
    return out;
}

// What one ink gets over the page's lines [low, high].
struct InkLines {
    enum : uint8_t { kCovered = 1, kSpan = 2 };
    std::vector<uint8_t> marks;     // kCovered: a row of the ink prints the line; kSpan: inside a command of the ink
    std::vector<uint16_t> inked;    // inked rows on the line
    int64_t first = INT64_MAX, last = INT64_MIN;  // inked lines
};

}  // namespace

std::string Describe(const Reading& reading)
{
    return std::to_string(reading.pitch) + " line(s) apart" +
           (reading.layered ? ", two inks on each command's rows (layered colours)" : "");
}

RowFit MeasureRows(const std::vector<RasterStream::HeaderRow>& rows, int64_t origin, const Reading& reading,
                   const RowLayers& layers)
{
    static const RowLayers kPlain;
    const RowLayers& by = reading.layered ? layers : kPlain;
    const int64_t pitch = reading.pitch;
    const std::vector<Command> commands = Commands(rows);
    RowFit fit;
    if (commands.empty()) return fit;
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const Command& c : commands) {
        low = std::min<int64_t>(low, origin + rows[c.first].position);
        high = std::max<int64_t>(high, origin + rows[c.first].position + int64_t{rows[c.end - 1].row} * pitch);
    }
    const size_t lines = static_cast<size_t>(high - low + 1);
    std::map<uint8_t, InkLines> inks;
    long inkedRows = 0;
    for (const Command& c : commands) {
        const int64_t top = origin + rows[c.first].position;
        std::set<uint8_t> used;
        for (size_t i = c.first; i < c.end; ++i) {
            const RasterStream::HeaderRow& r = rows[i];
            const uint8_t ink = InkOf(r.code, r.row, by);
            used.insert(ink);
            InkLines& l = inks[ink];
            if (l.marks.empty()) {
                l.marks.assign(lines, 0);
                l.inked.assign(lines, 0);
            }
            const int64_t line = top + int64_t{r.row} * pitch;
            l.marks[static_cast<size_t>(line - low)] |= InkLines::kCovered;
            if (r.dots == 0) continue;
            ++l.inked[static_cast<size_t>(line - low)];
            ++inkedRows;
            l.first = std::min(l.first, line);
            l.last = std::max(l.last, line);
            fit.inkTop = inkedRows == 1 ? line : std::min(fit.inkTop, line);
            fit.inkEnd = std::max(fit.inkEnd, line + 1);
        }
        // The command passes over every line from its first row to its last,
        // for each ink it carries.
        const int64_t bottom = top + int64_t{rows[c.end - 1].row} * pitch;
        for (uint8_t ink : used) {
            std::vector<uint8_t>& marks = inks[ink].marks;
            for (int64_t line = top; line <= bottom; ++line) marks[static_cast<size_t>(line - low)] |= InkLines::kSpan;
        }
    }
    long inside = 0, holes = 0, inkedLines = 0;
    for (const auto& [ink, l] : inks) {
        if (l.first > l.last) continue;
        for (int64_t line = l.first; line <= l.last; ++line) {
            const size_t at = static_cast<size_t>(line - low);
            inkedLines += l.inked[at] != 0;
            if ((l.marks[at] & InkLines::kSpan) == 0) continue;
            ++inside;
            holes += (l.marks[at] & InkLines::kCovered) == 0;
        }
    }
    fit.holes = inside == 0 ? 0.0 : static_cast<double>(holes) / static_cast<double>(inside);
    fit.rowsPerLine = inkedLines == 0 ? 0.0 : static_cast<double>(inkedRows) / static_cast<double>(inkedLines);
    return fit;
}

bool Layerable(const std::vector<RasterStream::HeaderRow>& rows, const RowLayers& layers)
{
    std::set<uint8_t> second;
    for (const auto& [code, list] : layers)
        for (const auto& [first, ink] : list)
            if (ink != code) second.insert(ink);
    bool reaches = false;
    for (const RasterStream::HeaderRow& r : rows) {
        const auto it = layers.find(r.code);
        if (it == layers.end() || second.count(r.code) != 0) return false;
        reaches = reaches || InkOf(r.code, r.row, layers) != r.code;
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
