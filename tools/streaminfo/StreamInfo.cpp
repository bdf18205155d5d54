// Reads a print stream back: parses it command by command and prints a
// summary (bytes, commands, pages). On the raster route it decodes each
// page's raster part into dots (rows of one raster command `pitch` rasters
// apart, 1 unless given; with --layered the model's layered-colour mode,
// whose rows carry two inks) and prints the dots per ink code and dot size and
// the dot counts the stream itself carries at the end of the job; on the
// page-image route it decodes each page's image objects. With a preview
// prefix it writes, per page, the decoded dots of each ink as a PGM and all
// inks composited into a colour PPM, or the decoded page image as a PPM, each
// also as a PNG. With --html it appends a section on the stream to an HTML
// file (the demo's index page): its title, options, route (when the stream
// does not tell it: a raster stream made through the job interface) and
// input image given by --title, --options, --route and --input.
//
//   qz_streaminfo [--pitch N] [--layered] [--html index.html [--title T] [--options O] [--route R]
//                 [--input in.png]] job.prn [preview-prefix]
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "StreamReport.h"
#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/PageImageDecode.h"
#include "support/RasterStream.h"

namespace {

using streaminfo::DotCounts;
using streaminfo::StreamReport;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How an ink darkens white paper where it covers it fully: the share of
// red, green and blue it lets through. Codes 0 to 5 follow the ink sets
// (black, the three inks every set has and the light partners of the first
// two); 7 and 11 are the demo model's further inks, drawn as blue and
// deep yellow; 16, the white ink of the white-ink model, as a pale blue grey
// (on paper it would not show); the coat-ink model draws 8 and 14 as the
// light partners, 9 as blue and the coat (10) as a faint warm grey; any
// other code as a mid grey.
std::array<double, 3> InkFilter(uint8_t code)
{
    switch (code) {
    case 0: return {0.05, 0.05, 0.05};
    case 1: return {0.1, 0.85, 1.0};
    case 2: return {1.0, 0.1, 0.75};
    case 3: return {1.0, 0.95, 0.1};
    case 4:
    case 8: return {0.6, 0.95, 1.0};
    case 5:
    case 14: return {1.0, 0.6, 0.9};
    case 7:
    case 9: return {0.3, 0.3, 0.9};
    case 10: return {0.85, 0.8, 0.7};
    case 11: return {1.0, 0.8, 0.1};
    case 16: return {0.75, 0.82, 0.9};
    default: return {0.5, 0.5, 0.5};
    }
}

// One preview pixel stands for step x step dots; a dot covers its share by
// its size (value / 3 of a 2-bit dot).
struct Preview {
    int step, width, height;
};

Preview PreviewOf(const qztest::RasterExtent& e)
{
    const int w = e.endDot - e.firstDot, h = e.endLine - e.firstLine;
    const int step = std::max(1, (std::max(w, h) + 1199) / 1200);
    return {step, (w + step - 1) / step, (h + step - 1) / step};
}

double Coverage(const qztest::RasterStream& dots, uint8_t code, int bits, int step, int px, int py)
{
    const double full = static_cast<double>((1 << bits) - 1) * step * step;
    long sum = 0;
    for (int dy = 0; dy < step; ++dy)
        for (int dx = 0; dx < step; ++dx) sum += dots.Dot(code, py * step + dy, px * step + dx);
    return sum / full;
}

bool WritePreviews(const std::string& prefix, const qztest::RasterStream& dots, const qztest::RasterExtent& e,
                   int bits, streaminfo::PageReport* page)
{
    const Preview pv = PreviewOf(e);
    const std::vector<uint8_t> codes = dots.Codes();
    std::vector<double> rgb(static_cast<size_t>(pv.width) * pv.height * 3, 1.0);
    std::vector<uint8_t> gray(static_cast<size_t>(pv.width) * pv.height);
    bool ok = true;
    std::vector<streaminfo::Preview> inks;
    for (uint8_t code : codes) {
        const std::array<double, 3> filter = InkFilter(code);
        for (int y = 0; y < pv.height; ++y)
            for (int x = 0; x < pv.width; ++x) {
                const double c = Coverage(dots, code, bits, pv.step, x, y);
                gray[static_cast<size_t>(y) * pv.width + x] = static_cast<uint8_t>(255 - static_cast<int>(c * 255 + 0.5));
                // Subtractive mixing: each ink passes its share of the light
                // that the inks before it let through.
                double* px = &rgb[(static_cast<size_t>(y) * pv.width + x) * 3];
                for (int k = 0; k < 3; ++k) px[k] *= 1.0 - c * (1.0 - filter[k]);
            }
        const std::string stem = prefix + "-ink" + std::to_string(code);
        ok = tools::WritePnmAndPng(stem, pv.width, pv.height, 1, gray) && ok;
        inks.push_back({BaseName(stem) + ".png", "ink code " + std::to_string(code)});
    }
    std::vector<uint8_t> composite(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) composite[i] = static_cast<uint8_t>(static_cast<int>(rgb[i] * 255 + 0.5));
    ok = tools::WritePnmAndPng(prefix + "-dots", pv.width, pv.height, 3, composite) && ok;
    page->previews.push_back({BaseName(prefix) + "-dots.png", "decoded dots, all inks" +
                                  (pv.step > 1 ? " (" + std::to_string(pv.step) + " x " + std::to_string(pv.step) +
                                                     " dots a pixel)"
                                               : std::string())});
    page->previews.insert(page->previews.end(), inks.begin(), inks.end());
    return ok;
}

// The job's own counts: per plane, dots in tens of thousands (the engine
// reads its counts out in thousands, rounded, at each page's end; the job
// divides their sum by ten at its end). The demo model sends its planes in
// the page's ink order (a gray job's one plane is its black), so with
// `thousands` (per ink code, the decoded dots of each page in thousands,
// summed) each plane is held against its ink.
int PrintStreamDotCounts(const std::vector<qztest::JobItem>& items, const std::map<uint8_t, DotCounts>* thousands,
                         StreamReport* report)
{
    std::vector<std::array<uint32_t, 3>> counted;
    if (!qztest::StreamDotCounts(items, &counted)) {
        std::printf("  the stream carries no dot counts (the print mode does not count dots)\n");
        return 0;
    }
    std::printf("  the stream's dot counts (tens of thousands; small / medium / large)%s:\n",
                thousands ? " beside the decoded dots'" : "");
    // The planes are the inks of the model whose ink set holds every ink
    // decoded (the white-ink model has ink 16 where the demo model has 11).
    const std::array<uint8_t, 8>* found = &qztest::kModelInks;
    const auto holdsAll = [thousands](const qztest::ModelInkSet& set) {
        return std::all_of(thousands->begin(), thousands->end(), [&set](const auto& decoded) {
            return std::find(set.inks.begin(), set.inks.end(), decoded.first) != set.inks.end();
        });
    };
    if (thousands != nullptr)
        for (const qztest::ModelInkSet& set : qztest::kModelInkSets)
            if (holdsAll(set)) {
                found = &set.inks;
                break;
            }
    const std::array<uint8_t, 8>& inks = *found;
    int differ = 0;
    report->hasCounts = true;
    for (size_t k = 0; k < counted.size(); ++k) {
        streaminfo::PlaneCount plane;
        plane.own = counted[k];
        const std::string own = std::to_string(counted[k][0]) + " / " + std::to_string(counted[k][1]) + " / " +
                                std::to_string(counted[k][2]);
        std::printf(thousands ? "    plane %zu: %-18s" : "    plane %zu: %s", k, own.c_str());
        const bool mono = counted.size() == 1;
        if (thousands && k < inks.size()) {
            const uint8_t code = mono ? uint8_t{0} : inks[k];
            const auto it = thousands->find(code);
            const DotCounts t = it == thousands->end() ? DotCounts{} : it->second;
            const bool same = t[1] / 10 == counted[k][0] && t[2] / 10 == counted[k][1] && t[3] / 10 == counted[k][2];
            std::printf("ink code %2d decoded: %ld / %ld / %ld  %s", code, t[1] / 10, t[2] / 10, t[3] / 10,
                        same ? "agree" : "DIFFER");
            differ += !same;
            plane.inkCode = code;
            plane.compared = true;
            plane.agree = same;
            plane.decoded = {t[1] / 10, t[2] / 10, t[3] / 10};
        }
        std::printf("\n");
        report->counts.push_back(plane);
    }
    return differ == 0 ? 0 : 2;
}

// The page-image route: each page's objects decoded into one RGB image.
int PageImages(const std::vector<qztest::JobItem>& items, const char* prefix, StreamReport* report)
{
    std::vector<qztest::DecodedPageImage> pages;
    std::string error;
    if (!qztest::DecodePageImages(items, &pages, &error)) {
        std::printf("  page images not decoded: %s\n", error.c_str());
        report->problems.push_back("page images not decoded: " + error);
        return 2;
    }
    int status = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const qztest::DecodedPageImage& pg = pages[p];
        char line[256];
        std::snprintf(line, sizeof line, "%s, %u object(s), %u x %u pixels decoded in a print area of %u x %u%s",
                      pg.encoding.empty() ? "no image" : pg.encoding.c_str(), pg.objects, pg.width, pg.height,
                      pg.areaWidth, pg.areaHeight, pg.terminated ? ", cancelled" : "");
        std::printf("  page %zu: %s\n", p + 1, line);
        report->pages.push_back({line, {}});
        if (prefix == nullptr || pg.width == 0 || pg.height == 0) continue;
        const std::string stem = std::string(prefix) + "-p" + std::to_string(p + 1) + "-image";
        if (!tools::WritePnmAndPng(stem, static_cast<int>(pg.width), static_cast<int>(pg.height), 3, pg.rgb))
            status = 2;
        report->pages.back().previews.push_back({BaseName(stem) + ".png", "decoded page image (" + pg.encoding + ")"});
    }
    return status;
}

// The rows of the model's layered-colour mode: two inks on each nozzle line.
std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> LayeredRows()
{
    for (const qztest::ModelWeave& w : qztest::kModelWeaves)
        if (w.layered) return qztest::ModelRowLayers(w);
    return {};
}

// Reads the stream and reports it; the exit status says whether everything
// decoded and the counts agreed (0), or not (2).
int Inspect(const char* path, int32_t pitch, bool layered, const char* prefix, StreamReport* report)
{
    std::ifstream in(path, std::ios::binary);
    const qztest::StreamBytes stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<qztest::JobItem> items;
    std::string error;
    qztest::PassRasterReader reader;
    report->path = path;
    report->bytes = stream.size();
    if (!qztest::ParseJobStream(stream, &items, &error, &reader)) {
        std::fprintf(stderr, "qz_streaminfo: %s: %s\n", path, error.c_str());
        report->problems.push_back("not parsed: " + error);
        return 2;
    }
    report->commands = items.size();
    int rasters = 0, pageImage = 0;
    for (const qztest::JobItem& it : items) {
        rasters += it.kind == qztest::JobItemKind::kRaster;
        pageImage += it.kind == qztest::JobItemKind::kPageImage;
    }
    if (pageImage != 0) {
        report->pageImage = true;
        std::printf("%s: %zu bytes, %zu commands, %d page-image commands\n", path, stream.size(), items.size(),
                    pageImage);
        const int status = PageImages(items, prefix, report);
        PrintStreamDotCounts(items, nullptr, report);
        return status;
    }
    const std::vector<qztest::PageSpan> pages = qztest::PageSpans(items);
    std::printf("%s: %zu bytes, %zu commands, %zu page(s), %d raster commands\n", path, stream.size(), items.size(),
                pages.size(), rasters);

    // Each page decoded on a canvas just large enough for its raster
    // commands (the head position counted from the page's first command).
    constexpr int kBits = 2;
    std::map<uint8_t, DotCounts> thousands;
    long twice = 0;
    int status = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        report->pages.emplace_back();
        streaminfo::PageReport& page = report->pages.back();
        const qztest::RasterExtent e = qztest::MeasureRasterExtent(items, pages[p], pitch);
        if (e.Empty()) {
            page.summary = "no raster data";
            std::printf("  page %zu: %s\n", p + 1, page.summary.c_str());
            continue;
        }
        const std::vector<qztest::JobItem> pageItems(items.begin() + static_cast<long>(pages[p].first),
                                                     items.begin() + static_cast<long>(pages[p].end));
        qztest::RasterStream dots({.bits = kBits, .pitch = pitch, .startLine = -e.firstLine, .leftOffset = e.firstDot,
                                   .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                                   .headOffsets = {}, .codes = {},
                                   .layers = layered ? LayeredRows() : qztest::RasterGeometry{}.layers});
        if (!dots.Decode(qztest::PassOutput(stream, pageItems))) {
            page.summary = "raster part not decoded: " + dots.Error();
            std::printf("  page %zu: %s\n", p + 1, page.summary.c_str());
            report->problems.push_back("page " + std::to_string(p + 1) + ": " + page.summary);
            status = 2;
            continue;
        }
        page.summary = std::to_string(e.endDot - e.firstDot) + " x " + std::to_string(e.endLine - e.firstLine) +
                       " dots from line " + std::to_string(e.firstLine) + ", dot " + std::to_string(e.firstDot);
        std::printf("  page %zu: %s\n", p + 1, page.summary.c_str());
        for (uint8_t code : dots.Codes()) {
            DotCounts dotsOfPage{};
            for (int y = 0; y < e.endLine - e.firstLine; ++y)
                for (int x = 0; x < e.endDot - e.firstDot; ++x) {
                    ++dotsOfPage[dots.Dot(code, y, x)];
                    twice += dots.Hits(code, y, x) > 1;
                }
            for (int size = 0; size < 4; ++size) {
                report->dots[code][size] += dotsOfPage[size];
                // rounded half up, as the engine reads out
                thousands[code][size] += (dotsOfPage[size] + 500) / 1000;
            }
        }
        if (prefix != nullptr &&
            !WritePreviews(std::string(prefix) + "-p" + std::to_string(p + 1), dots, e, kBits, &page)) {
            std::fprintf(stderr, "qz_streaminfo: cannot write the previews of page %zu\n", p + 1);
            status = 2;
        }
    }

    std::printf("  decoded dots per ink (small / medium / large):\n");
    for (const auto& [code, c] : report->dots)
        std::printf("    ink code %2d: %9ld dots (%ld / %ld / %ld)\n", code, c[1] + c[2] + c[3], c[1], c[2], c[3]);
    if (twice != 0) {
        std::printf("  %ld dots printed more than once\n", twice);
        report->problems.push_back(std::to_string(twice) + " dots printed more than once");
    }
    const int counts = PrintStreamDotCounts(items, &thousands, report);
    return status != 0 ? status : counts;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t pitch = 1;
    bool layered = false;
    const char* html = nullptr;
    streaminfo::StreamLabels labels;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--pitch" && hasValue) pitch = std::atoi(argv[++i]);
        else if (a == "--layered") layered = true;
        else if (a == "--html" && hasValue) html = argv[++i];
        else if (a == "--title" && hasValue) labels.title = argv[++i];
        else if (a == "--options" && hasValue) labels.options = argv[++i];
        else if (a == "--route" && hasValue) labels.route = argv[++i];
        else if (a == "--input" && hasValue) labels.input = argv[++i];
        else args.push_back(argv[i]);
    }
    if (args.empty() || args.size() > 2 || pitch < 1 || (args[0][0] == '-' && args[0][1] != '\0')) {
        std::fprintf(stderr, "usage: qz_streaminfo [--pitch N] [--layered] [--html index.html [--title T] [--options O] "
                             "[--route R] [--input in.png]] job.prn [preview-prefix]\n");
        return 1;
    }
    StreamReport report;
    const int status = Inspect(args[0], pitch, layered, args.size() == 2 ? args[1] : nullptr, &report);
    if (html != nullptr) {
        if (labels.title.empty()) labels.title = BaseName(args[0]);
        if (!streaminfo::AppendHtmlSection(html, report, labels)) {
            std::fprintf(stderr, "qz_streaminfo: cannot write %s\n", html);
            return 2;
        }
    }
    return status;
}
