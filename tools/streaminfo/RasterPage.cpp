#include "RasterPage.h"

#include <algorithm>
#include <climits>
#include <map>

#include "PngWriter.h"
#include "support/JobRaster.h"

namespace streaminfo {

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

RasterPage DecodeWith(const qztest::StreamBytes& passBytes, const std::vector<qztest::JobItem>& items,
                      qztest::PageSpan span, int32_t pitch, const RowLayers& layers)
{
    RasterPage page;
    page.pitch = pitch;
    page.extent = qztest::MeasureRasterExtent(items, span, pitch);
    const qztest::RasterExtent& e = page.extent;
    if (e.Empty()) return page;
    page.dots = std::make_unique<qztest::RasterStream>(qztest::RasterGeometry{
        .bits = kDotBits, .pitch = pitch, .startLine = -e.firstLine, .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot,
        .lines = e.endLine - e.firstLine, .headOffsets = {}, .codes = {}, .layers = layers});
    if (!page.dots->Decode(passBytes)) {
        page.error = page.dots->Error();
        return page;
    }
    page.repeated = page.dots->RepeatedDots();
    // Where the dots are, in the page's frame.
    const int32_t w = e.endDot - e.firstDot, h = e.endLine - e.firstLine;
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

}  // namespace

// How many inked rows print an inked line of an ink, on average, when the
// rows of one command lie `pitch` lines apart. A weave prints each line of
// an ink in one pass or splits it between passes by overlap masks; with the
// right pitch the parts of a line meet on it, while a wrong one scatters
// them onto other lines (fewer rows a line) or lays rows of different lines
// on each other, whose dots then collide.
double RowsPerLine(const std::vector<qztest::RasterStream::HeaderRow>& rows, int32_t pitch, const RowLayers& layers)
{
    std::map<std::pair<uint8_t, int64_t>, int> inked;  // (ink, line) -> rows with dots
    long total = 0;
    for (const qztest::RasterStream::HeaderRow& r : rows) {
        if (r.dots == 0) continue;
        uint8_t code = r.code;
        if (const auto it = layers.find(r.code); it != layers.end())
            for (const auto& [first, layer] : it->second)
                if (r.row >= first) code = layer;
        ++inked[{code, int64_t{r.position} + int64_t{r.row} * pitch}];
        ++total;
    }
    return inked.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(inked.size());
}

RasterPage DecodeRasterPage(const qztest::StreamBytes& stream, const std::vector<qztest::JobItem>& items,
                            qztest::PageSpan span, int32_t pitch, const RowLayers& layers)
{
    const std::vector<qztest::JobItem> pageItems(items.begin() + static_cast<long>(span.first),
                                                 items.begin() + static_cast<long>(span.end));
    const qztest::StreamBytes passBytes = qztest::PassOutput(stream, pageItems);
    RasterPage page = DecodeWith(passBytes, items, span, pitch > 0 ? pitch : 1, layers);
    if (!page.error.empty() || !page.dots) return page;
    // The pitch that fits the rows best: the smallest under which inked
    // lines gather the most inked rows and no dot prints twice.
    const std::vector<qztest::RasterStream::HeaderRow> rows = page.dots->HeaderRows();
    page.rowsPerLine = RowsPerLine(rows, page.pitch, layers);
    int32_t best = 0;
    double bestShare = -1.0;
    for (int32_t p = 1; p <= kMaxPitch; ++p) {
        const double share = p == page.pitch ? page.rowsPerLine : RowsPerLine(rows, p, layers);
        if (share <= bestShare * (1 + kFitMargin)) continue;
        if (p != page.pitch) {
            const RasterPage other = DecodeWith(passBytes, items, span, p, layers);
            if (!other.error.empty() || other.repeated != 0) continue;
        } else if (page.repeated != 0) {
            continue;
        }
        best = p;
        bestShare = share;
    }
    if (pitch > 0) {
        // A given pitch is kept; the reader hears of a better one.
        if (best != 0 && best != pitch && (page.repeated != 0 || bestShare > page.rowsPerLine * (1 + kFitMargin)))
            page.fits = best;
        return page;
    }
    page.pitchFound = true;
    if (best != 0 && best != page.pitch) {
        page = DecodeWith(passBytes, items, span, best, layers);
        page.pitchFound = true;
        page.rowsPerLine = bestShare;
    }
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

bool WritePreviews(const std::string& prefix, const RasterPage& page, const Frame& frame,
                   std::vector<Written>* written)
{
    // One preview pixel stands for step x step dots; a dot covers its share
    // by its size (value / 3 of a 2-bit dot).
    const int step = std::max(1, (std::max(frame.width, frame.height) + 1199) / 1200);
    const int width = (frame.width + step - 1) / step, height = (frame.height + step - 1) / step;
    const double full = static_cast<double>((1 << kDotBits) - 1) * step * step;
    std::vector<double> rgb(static_cast<size_t>(width) * height * 3, 1.0);
    std::vector<uint8_t> gray(static_cast<size_t>(width) * height);
    const std::string per = step > 1 ? " (" + std::to_string(step) + " x " + std::to_string(step) + " dots a pixel)"
                                     : std::string();
    bool ok = true;
    std::vector<Written> inks;
    for (uint8_t code : page.dots->Codes()) {
        const std::vector<uint8_t>& plane = *page.dots->Plane(code);
        const InkLook look = LookOf(code);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                long sum = 0;
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx) sum += page.At(plane, y * step + dy, x * step + dx);
                const double c = sum / full;
                gray[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - static_cast<int>(c * 255 + 0.5));
                // Subtractive mixing: each ink passes its share of the light
                // that the inks before it let through.
                double* px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                for (int k = 0; k < 3; ++k) px[k] *= 1.0 - c * (1.0 - look.filter[k]);
            }
        const std::string stem = prefix + "-ink" + std::to_string(code);
        ok = tools::WritePnmAndPng(stem, width, height, 1, gray) && ok;
        inks.push_back({BaseName(stem) + ".png", look.name + " (ink code " + std::to_string(code) + ")" + per, width,
                        height});
    }
    std::vector<uint8_t> composite(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) composite[i] = static_cast<uint8_t>(static_cast<int>(rgb[i] * 255 + 0.5));
    ok = tools::WritePnmAndPng(prefix + "-dots", width, height, 3, composite) && ok;
    written->push_back({BaseName(prefix) + "-dots.png", "decoded dots, all inks" + per, width, height});
    written->insert(written->end(), inks.begin(), inks.end());
    return ok;
}

}  // namespace streaminfo
