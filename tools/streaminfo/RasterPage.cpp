#include "RasterPage.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <utility>

#include "JobRaster.h"
#include "PngWriter.h"

namespace streaminfo {

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t Le(const jobstream::ByteView& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// Why the ink of a reading lies beyond what this reader places; empty
// when it does not. Lines [top, end) and dots [left, right).
std::string Beyond(int64_t top, int64_t end, int64_t left, int64_t right)
{
    const auto far = [](int64_t v) { return v < -kMaxPlace || v > kMaxPlace; };
    std::string where;
    if (far(top) || far(end)) where = "line " + std::to_string(far(top) ? top : end - 1);
    else if (far(left) || far(right)) where = "dot " + std::to_string(far(left) ? left : right - 1);
    else return {};
    return "its ink reaches " + where + ", farther from the page's corner than the " + std::to_string(kMaxPlace) +
           " this reader places";
}

// One reading tried: what its rows say, then, when they fit, whether rows
// print a dot twice.
struct Trial {
    Reading reading;
    RowFit rows;
    std::string misfit;    // empty: it fits (so far)
    bool settled = false;  // the collisions are counted
};

}  // namespace

PageFactsWalk::PageFactsWalk(const std::vector<jobstream::JobItem>& items) : items_(items)
{
    // A remapped colour's rows have the bits a dot of the job's other
    // commands (the model's table gives every command the same).
    long bits[3] = {0, 0, 0};
    for (const jobstream::JobItem& it : items)
        if (it.mode == 0 && it.kind == jobstream::JobItemKind::kRaster && it.params.size() >= 9 &&
            (it.params[4] == 1 || it.params[4] == 2))
            ++bits[it.params[4]];
    facts_.remappedTold = bits[1] + bits[2] != 0;
    facts_.remappedBits = bits[1] > bits[2] ? 1 : 2;
}

PageFacts PageFactsWalk::Next(jobstream::PageSpan span)
{
    // The page format command gives the page's bottom in the page unit,
    // which the unit command makes the feeds' unit too (when it does not,
    // the length is not used).
    for (; at_ < span.end && at_ < items_.size(); ++at_) {
        const jobstream::JobItem& it = items_[at_];
        if (it.mode != 0) continue;
        if (it.name == "ESC ( U" && it.params.size() == 5) sameUnit_ = it.params[0] == it.params[1];
        else if (it.name == "ESC ( c" && (it.params.size() == 8 || it.params.size() == 4))
            facts_.paperLines =
                sameUnit_ ? Le(it.params, it.params.size() / 2, static_cast<int>(it.params.size() / 2)) : 0;
    }
    return facts_;
}

PageFacts PageFactsOf(const std::vector<jobstream::JobItem>& items, jobstream::PageSpan span)
{
    return PageFactsWalk(items).Next(span);
}

RasterPage DecodeRasterPage(jobstream::ByteView stream, const std::vector<jobstream::JobItem>& items,
                            jobstream::PageSpan span, const ReadRequest& request, const PageFacts& facts,
                            const RowLayers& layers)
{
    RasterPage page;
    PageRows& rows = page.rows;
    if (!IndexRows(stream, jobstream::PassRanges(stream, items, span), facts.remappedBits, &rows, &page.error) ||
        rows.commands.empty())
        return page;
    // The dots across do not depend on the reading.
    int64_t left = INT64_MAX, right = INT64_MIN;
    for (const PageRows::Inked& r : rows.inked) {
        left = std::min(left, int64_t{rows.commands[r.command].x} + r.first);
        right = std::max(right, int64_t{rows.commands[r.command].x} + r.last + 1);
    }
    if (rows.inked.empty()) left = right = 0;
    const bool layerable = Layerable(rows, layers);

    std::deque<Trial> trials;  // references to them stay valid as more are added
    const auto trial = [&](const Reading& r) -> Trial& {
        for (Trial& t : trials)
            if (t.reading == r) return t;
        Trial t{r, MeasureRows(rows, r, layers), Beyond(0, 0, left, right), false};
        if (t.misfit.empty()) t.misfit = Beyond(t.rows.inkTop, t.rows.inkEnd, 0, 0);
        if (r.layered && !layerable)
            t.misfit += std::string(t.misfit.empty() ? "" : "; ") +
                        "the rows carry no layered colours (a command names a second ink, or none reaches its rows)";
        const std::string byRows = RowMisfit(t.rows, facts.paperLines);
        if (!byRows.empty()) t.misfit += (t.misfit.empty() ? "" : "; ") + byRows;
        trials.push_back(std::move(t));
        return trials.back();
    };
    // A reading whose rows fit: whether its rows print a dot twice.
    const auto settled = [&](const Reading& r) -> const Trial& {
        Trial& t = trial(r);
        if (!t.settled && t.misfit.empty()) {
            const std::vector<PlacedRow> placed = Place(rows, r, layers);
            if (const long repeated = DecodeLines(rows, placed, 0, placed.size(), nullptr); repeated != 0)
                t.misfit = "rows collide (" + std::to_string(repeated) + " dots printed more than once)";
        }
        t.settled = true;
        return t;
    };
    // The reading that fits best among those `request` allows: layered
    // when the rows can be and one fits, then the smallest pitch under which
    // inked lines gather the most inked rows (overlap masks split a line
    // between passes, and only the right pitch gathers the parts onto it).
    const auto best = [&](const ReadRequest& allowed) {
        for (const bool layered : {true, false}) {
            if ((layered && !layerable && !allowed.layered) || (!layered && allowed.layered)) continue;
            Reading found{0, layered};
            double share = -1.0;
            for (int32_t p = allowed.pitch > 0 ? allowed.pitch : 1; p <= (allowed.pitch > 0 ? allowed.pitch : kMaxPitch);
                 ++p) {
                const Trial& t = trial({p, layered});
                if (!t.misfit.empty() || t.rows.rowsPerLine <= share * (1 + kFitMargin) ||
                    !settled({p, layered}).misfit.empty())
                    continue;
                found.pitch = p;
                share = t.rows.rowsPerLine;
            }
            if (found.pitch != 0) return found;
        }
        return Reading{0, false};
    };

    const Reading allowed = best(request);
    const bool given = request.pitch > 0 || request.layered;
    Reading taken = allowed;
    if (taken.pitch == 0)
        taken = {request.pitch > 0 ? request.pitch : 1, request.layered || layerable};
    Reading better{0, false};
    if (given) {
        // A given reading is kept; the page says when another fits better.
        const Reading free = best({});
        const Trial& mine = settled(taken);
        if (free.pitch != 0 && !(free == taken) &&
            (!mine.misfit.empty() || trial(free).rows.rowsPerLine > mine.rows.rowsPerLine * (1 + kFitMargin)))
            better = free;
    }
    const Trial& chosen = settled(taken);
    page.error = Beyond(chosen.rows.inkTop, chosen.rows.inkEnd, left, right);
    page.beyondLimit = !page.error.empty();
    if (page.beyondLimit) return page;
    page.reading = taken;
    page.pitchFound = request.pitch == 0;
    page.layeredFound = taken.layered && !request.layered;
    page.rowsPerLine = chosen.rows.rowsPerLine;
    page.misfit = chosen.misfit;
    page.fits = better;

    // Where the commands print, and the inks their rows go to.
    int64_t top = INT64_MAX, bottom = INT64_MIN, first = INT64_MAX, end = INT64_MIN;
    for (const jobstream::RasterCommand& c : rows.commands) {
        top = std::min(top, c.position);
        bottom = std::max(bottom, c.position + int64_t{c.rows - 1} * taken.pitch + 1);
        first = std::min(first, int64_t{c.x});
        end = std::max(end, int64_t{c.x} + int64_t{c.width} * 8 / c.bits);
        const auto note = [&page, &c](uint8_t ink) { page.inks[ink].bits = std::max(page.inks[ink].bits, c.bits); };
        if (!taken.layered) note(c.code);
        else
            for (uint32_t r = 0; r < c.rows; ++r) note(InkOf(c.code, r, layers));
    }
    const auto cut = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    page.extent = {cut(top), cut(bottom), cut(first), cut(end)};
    // The dots of each ink and where they are.
    page.placed = Place(rows, taken, layers);
    top = INT64_MAX, bottom = INT64_MIN, first = INT64_MAX, end = INT64_MIN;
    const LineDots count = [&](uint8_t ink, int64_t line, int64_t from, const uint8_t* values, size_t n) {
        std::array<long, 4>& dots = page.inks[ink].dots;
        size_t a = n, b = 0;
        for (size_t i = 0; i < n; ++i) {
            if (values[i] == 0) continue;
            ++dots[values[i]];
            a = std::min(a, i);
            b = i;
        }
        if (a == n) return;
        top = std::min(top, line);
        bottom = std::max(bottom, line + 1);
        first = std::min(first, from + static_cast<int64_t>(a));
        end = std::max(end, from + static_cast<int64_t>(b) + 1);
    };
    page.repeated = DecodeLines(rows, page.placed, 0, page.placed.size(), &count);
    if (top < bottom) page.ink = {cut(top), cut(bottom), cut(first), cut(end)};
    return page;
}

long DotsOutside(const RasterPage& page, const Frame& frame)
{
    long n = 0;
    const LineDots count = [&](uint8_t, int64_t line, int64_t first, const uint8_t* values, size_t size) {
        const bool inside = line >= 0 && line < frame.height;
        for (size_t i = 0; i < size; ++i) {
            const int64_t dot = first + static_cast<int64_t>(i);
            n += values[i] != 0 && (!inside || dot < 0 || dot >= frame.width);
        }
    };
    DecodeLines(page.rows, page.placed, 0, page.placed.size(), &count);
    return n;
}

// Codes 0 to 5 follow the ink sets (black, the three inks every set has and
// the light partners of the first two); 7 and 11 are the demo model's blue
// and deep yellow; 16, the white ink of the white-ink model, is drawn as a
// pale blue grey (on paper it would not show); the coat-ink model has 8 and
// 14 as the light partners, 9 as blue and the coat (10), drawn as a faint
// warm grey; any other code a mid grey.
InkLook LookOf(uint8_t code)
{
    switch (code) {
    case 0: return {"black", {0.05, 0.05, 0.05}};
    case 1: return {"cyan", {0.1, 0.85, 1.0}};
    case 2: return {"magenta", {1.0, 0.1, 0.75}};
    case 3: return {"yellow", {1.0, 0.95, 0.1}};
    case 4:
    case 8: return {"light cyan", {0.6, 0.95, 1.0}};
    case 5:
    case 14: return {"light magenta", {1.0, 0.6, 0.9}};
    case 7:
    case 9: return {"blue", {0.3, 0.3, 0.9}};
    case 10: return {"coat", {0.85, 0.8, 0.7}};
    case 11: return {"deep yellow", {1.0, 0.8, 0.1}};
    case 16: return {"white", {0.75, 0.82, 0.9}};
    default: return {"ink " + std::to_string(code), {0.5, 0.5, 0.5}};
    }
}

int32_t PreviewStep(const Frame& frame)
{
    return std::max(1, (std::max(frame.width, frame.height) + kMaxPreviewSide - 1) / kMaxPreviewSide);
}

bool WritePreviews(const std::string& prefix, const RasterPage& page, const Frame& frame,
                   std::vector<Written>* written, std::vector<std::string>* files)
{
    // One preview pixel stands for step x step dots; a dot covers its share
    // by its size (value / 3 of a 2-bit dot, all of a 1-bit one).
    const int step = PreviewStep(frame);
    const int width = (frame.width + step - 1) / step, height = (frame.height + step - 1) / step;
    std::vector<double> rgb(static_cast<size_t>(width) * height * 3, 1.0);
    std::vector<uint8_t> gray(static_cast<size_t>(width) * height);
    const std::string per = step > 1 ? " (shrunk " + std::to_string(step) + " x " + std::to_string(step) +
                                           " dots a pixel)"
                                     : std::string();
    bool ok = true;
    std::vector<Written> inks;
    const auto write = [files, &ok](const std::string& stem, int w, int h, int channels,
                                    const std::vector<uint8_t>& pixels) {
        files->push_back(stem + (channels == 1 ? ".pgm" : ".ppm"));
        files->push_back(stem + ".png");
        ok = ok && tools::WritePnmAndPng(stem, w, h, channels, pixels);
    };
    std::vector<long> sums(static_cast<size_t>(width) * height);
    // The dots inside the frame (no preview shows the others).
    const LineDots add = [&sums, &frame, step, width](uint8_t, int64_t line, int64_t first, const uint8_t* values,
                                                       size_t n) {
        if (line < 0 || line >= frame.height) return;
        long* to = &sums[static_cast<size_t>(line / step) * width];
        const int64_t from = std::max<int64_t>(first, 0), end = std::min<int64_t>(first + static_cast<int64_t>(n), frame.width);
        for (int64_t dot = from; dot < end; ++dot) to[dot / step] += values[dot - first];
    };
    for (const auto& [code, unused] : page.inks) {
        const InkLook look = LookOf(code);
        const double full = static_cast<double>(page.Full(code)) * step * step;
        std::fill(sums.begin(), sums.end(), 0);
        // The ink's rows, placed by ink first.
        const auto [from, to] = std::equal_range(page.placed.begin(), page.placed.end(), PlacedRow{0, 0, 0, 0, code},
                                                 [](const PlacedRow& a, const PlacedRow& b) { return a.ink < b.ink; });
        DecodeLines(page.rows, page.placed, static_cast<size_t>(from - page.placed.begin()),
                    static_cast<size_t>(to - page.placed.begin()), &add);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double c = sums[static_cast<size_t>(y) * width + x] / full;
                gray[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - static_cast<int>(c * 255 + 0.5));
                // Subtractive mixing: each ink passes its share of the light
                // that the inks before it let through.
                double* px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                for (int k = 0; k < 3; ++k) px[k] *= 1.0 - c * (1.0 - look.filter[k]);
            }
        const std::string stem = prefix + "-ink" + std::to_string(code);
        write(stem, width, height, 1, gray);
        if (!ok) return false;
        inks.push_back({BaseName(stem) + ".png", look.name + " (ink code " + std::to_string(code) + ")" + per, width,
                        height});
    }
    std::vector<uint8_t> composite(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) composite[i] = static_cast<uint8_t>(static_cast<int>(rgb[i] * 255 + 0.5));
    write(prefix + "-dots", width, height, 3, composite);
    if (!ok) return false;
    written->push_back({BaseName(prefix) + "-dots.png", "decoded dots, all inks" + per, width, height});
    written->insert(written->end(), inks.begin(), inks.end());
    return true;
}

}  // namespace streaminfo
