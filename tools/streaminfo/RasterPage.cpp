#include "RasterPage.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "PngWriter.h"
#include "support/JobRaster.h"

namespace streaminfo {

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t Le(const qztest::StreamBytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The inks a reading gives the page's canvases: the commands' colours and,
// read layered, the second inks of theirs.
size_t InksOf(const std::vector<qztest::JobItem>& items, qztest::PageSpan span, const Reading& reading,
              const RowLayers& layers)
{
    std::set<uint8_t> inks;
    for (size_t i = span.first; i < span.end && i < items.size(); ++i) {
        const qztest::JobItem& it = items[i];
        if (it.mode != 0 || it.kind != qztest::JobItemKind::kRaster || it.params.size() < 9) continue;
        inks.insert(it.params[2]);
        if (const auto l = layers.find(it.params[2]); reading.layered && l != layers.end())
            for (const auto& [first, ink] : l->second) inks.insert(ink);
    }
    return inks.size();
}

// Why the canvases of `e` for `inks` inks are too large to decode; empty
// when they are not.
std::string TooLarge(const qztest::RasterExtent& e, size_t inks, int64_t maxDots)
{
    const int64_t w = int64_t{e.endDot} - e.firstDot, h = int64_t{e.endLine} - e.firstLine;
    if (w <= maxDots / std::max<int64_t>(h, 1) / std::max<int64_t>(static_cast<int64_t>(inks), 1)) return {};
    return "its raster commands span " + std::to_string(w) + " x " + std::to_string(h) + " dots in " +
           std::to_string(inks) + " ink(s), more than this reader decodes";
}

RasterPage DecodeWith(const qztest::StreamBytes& passBytes, const std::vector<qztest::JobItem>& items,
                      qztest::PageSpan span, const Reading& reading, const PageFacts& facts, const RowLayers& layers,
                      int64_t maxDots)
{
    RasterPage page;
    page.reading = reading;
    page.extent = qztest::MeasureRasterExtent(items, span, reading.pitch, facts.remappedBits);
    const qztest::RasterExtent& e = page.extent;
    if (e.Empty()) return page;
    page.error = TooLarge(e, InksOf(items, span, reading, layers), maxDots);
    if (!page.error.empty()) return page;
    const int32_t w = e.endDot - e.firstDot, h = e.endLine - e.firstLine;
    page.dots = std::make_unique<qztest::RasterStream>(qztest::RasterGeometry{
        .bits = facts.remappedBits, .pitch = reading.pitch, .startLine = -e.firstLine, .leftOffset = e.firstDot,
        .dots = w, .lines = h, .headOffsets = {}, .codes = {}, .layers = reading.layered ? layers : RowLayers{},
        .headerBits = true});
    if (!page.dots->Decode(passBytes)) {
        page.error = page.dots->Error();
        return page;
    }
    page.repeated = page.dots->RepeatedDots();
    // Where the dots are, in the page's frame.
    int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    for (uint8_t code : page.dots->Codes()) {
        const std::vector<uint8_t>& plane = *page.dots->Plane(code);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = &plane[static_cast<size_t>(y) * w];
            const uint8_t* first = std::find_if(row, row + w, [](uint8_t v) { return v != 0; });
            if (first == row + w) continue;
            const uint8_t* last = std::find_if(std::make_reverse_iterator(row + w), std::make_reverse_iterator(row),
                                               [](uint8_t v) { return v != 0; }).base() - 1;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            left = std::min(left, static_cast<int32_t>(first - row));
            right = std::max(right, static_cast<int32_t>(last - row) + 1);
        }
    }
    if (top < bottom)
        page.ink = {top + e.firstLine, bottom + e.firstLine, left + e.firstDot, right + e.firstDot};
    return page;
}

// One reading tried: what its rows and dots say.
struct Trial {
    Reading reading;
    RowFit rows;
    long repeated = 0;
    std::string misfit;  // empty: it fits
};

}  // namespace

PageFacts PageFactsOf(const std::vector<qztest::JobItem>& items, qztest::PageSpan span)
{
    PageFacts facts;
    // A remapped colour's rows have the bits a dot of the job's other
    // commands (the model's table gives every command the same).
    long bits[3] = {0, 0, 0};
    for (const qztest::JobItem& it : items)
        if (it.mode == 0 && it.kind == qztest::JobItemKind::kRaster && it.params.size() >= 9 &&
            (it.params[4] == 1 || it.params[4] == 2))
            ++bits[it.params[4]];
    facts.remappedTold = bits[1] + bits[2] != 0;
    facts.remappedBits = bits[1] > bits[2] ? 1 : 2;
    // The page format command gives the page's bottom in the page unit,
    // which the unit command makes the feeds' unit too (when it does not,
    // the length is not used).
    bool sameUnit = true;
    for (size_t i = 0; i < span.end && i < items.size(); ++i) {
        const qztest::JobItem& it = items[i];
        if (it.mode != 0) continue;
        if (it.name == "ESC ( U" && it.params.size() == 5) sameUnit = it.params[0] == it.params[1];
        else if (it.name == "ESC ( c" && (it.params.size() == 8 || it.params.size() == 4))
            facts.paperLines = sameUnit ? Le(it.params, it.params.size() / 2, static_cast<int>(it.params.size() / 2)) : 0;
    }
    return facts;
}

RasterPage DecodeRasterPage(const qztest::StreamBytes& stream, const std::vector<qztest::JobItem>& items,
                            qztest::PageSpan span, const ReadRequest& request, const PageFacts& facts,
                            const RowLayers& layers, int64_t maxDots)
{
    const std::vector<qztest::JobItem> pageItems(items.begin() + static_cast<long>(span.first),
                                                 items.begin() + static_cast<long>(span.end));
    const qztest::StreamBytes passBytes = qztest::PassOutput(stream, pageItems);
    // The rows as the commands carry them: the same under every reading.
    RasterPage plain = DecodeWith(passBytes, items, span, {}, facts, layers, maxDots);
    if (!plain.error.empty() || !plain.dots) return plain;
    const std::vector<qztest::RasterStream::HeaderRow> rows = plain.dots->HeaderRows();
    const bool layerable = Layerable(rows, layers);

    std::deque<Trial> trials;  // references to them stay valid as more are added
    const auto trial = [&](const Reading& r) -> const Trial& {
        for (const Trial& t : trials)
            if (t.reading == r) return t;
        Trial t{r, {}, 0, {}};
        // Rows spread so far that even their lines are too many to measure.
        t.misfit = TooLarge(qztest::MeasureRasterExtent(items, span, r.pitch, facts.remappedBits),
                            InksOf(items, span, r, layers), maxDots);
        if (!t.misfit.empty()) {
            trials.push_back(std::move(t));
            return trials.back();
        }
        t.rows = MeasureRows(rows, plain.extent.firstLine, r, layers);
        if (r.layered && !layerable)
            t.misfit = "the rows carry no layered colours (a command names a second ink, or none reaches its rows)";
        const std::string byRows = RowMisfit(t.rows, facts.paperLines);
        if (!byRows.empty()) t.misfit += (t.misfit.empty() ? "" : "; ") + byRows;
        if (t.misfit.empty()) {
            const RasterPage p = DecodeWith(passBytes, items, span, r, facts, layers, maxDots);
            t.repeated = p.repeated;
            if (!p.error.empty()) t.misfit = p.error;
            else if (p.repeated != 0)
                t.misfit = "rows collide (" + std::to_string(p.repeated) + " dots printed more than once)";
        }
        trials.push_back(std::move(t));
        return trials.back();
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
                if (!t.misfit.empty() || t.rows.rowsPerLine <= share * (1 + kFitMargin)) continue;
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
        const Trial& mine = trial(taken);
        if (free.pitch != 0 && !(free == taken) &&
            (!mine.misfit.empty() || trial(free).rows.rowsPerLine > mine.rows.rowsPerLine * (1 + kFitMargin)))
            better = free;
    }
    const Trial& chosen = trial(taken);
    RasterPage page = DecodeWith(passBytes, items, span, taken, facts, layers, maxDots);
    page.pitchFound = request.pitch == 0;
    page.layeredFound = taken.layered && !request.layered;
    page.rowsPerLine = chosen.rows.rowsPerLine;
    page.misfit = chosen.misfit;
    page.fits = better;
    return page;
}

long DotsOutside(const RasterPage& page, const Frame& frame)
{
    if (!page.dots) return 0;
    const qztest::RasterExtent& e = page.extent;
    const int32_t w = e.endDot - e.firstDot, h = e.endLine - e.firstLine;
    long n = 0;
    for (uint8_t code : page.dots->Codes()) {
        const std::vector<uint8_t>& plane = *page.dots->Plane(code);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t line = y + e.firstLine, dot = x + e.firstDot;
                n += plane[static_cast<size_t>(y) * w + x] != 0 &&
                     (line < 0 || line >= frame.height || dot < 0 || dot >= frame.width);
            }
    }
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
    const qztest::RasterExtent& e = page.extent;
    const int32_t canvasWidth = e.endDot - e.firstDot;
    // The canvas's part inside the frame (no dot lies anywhere else).
    const int32_t top = std::max(e.firstLine, 0), bottom = std::min(e.endLine, frame.height);
    const int32_t left = std::max(e.firstDot, 0), right = std::min(e.endDot, frame.width);
    std::vector<long> sums(static_cast<size_t>(width) * height);
    for (uint8_t code : page.dots->Codes()) {
        const std::vector<uint8_t>& plane = *page.dots->Plane(code);
        const InkLook look = LookOf(code);
        const double full = static_cast<double>(page.Full(code)) * step * step;
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t line = top; line < bottom; ++line) {
            const uint8_t* row = plane.data() + static_cast<size_t>(line - e.firstLine) * canvasWidth;
            long* to = &sums[static_cast<size_t>(line / step) * width];
            for (int32_t dot = left; dot < right; ++dot) to[dot / step] += row[dot - e.firstDot];
        }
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
