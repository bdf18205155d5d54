// Reads a print stream back: parses it command by command and prints a
// summary (bytes, commands, pages). On the raster route it decodes each
// page's raster part into dots (rows of one raster command `pitch` rasters
// apart, 1 unless given) and prints the dots per ink code and dot size and
// the dot counts the stream itself carries at the end of the job; on the
// page-image route it decodes each page's image objects. With a preview
// prefix it writes, per page, the decoded dots of each ink as a PGM and all
// inks composited into a colour PPM, or the decoded page image as a PPM.
//
//   qz_streaminfo [--pitch N] job.prn [preview-prefix]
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

#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/PageImageDecode.h"
#include "support/RasterStream.h"

namespace {

using DotCounts = std::array<long, 4>;  // by dot value 0 (unused), small, medium, large

// How an ink darkens white paper where it covers it fully: the share of
// red, green and blue it lets through. Codes 0 to 5 follow the ink sets
// (black, the three inks every set has and the light partners of the first
// two); 7 and 11 are the demo model's further inks, drawn as blue and
// deep yellow; any other code as a mid grey.
std::array<double, 3> InkFilter(uint8_t code)
{
    switch (code) {
    case 0: return {0.05, 0.05, 0.05};
    case 1: return {0.1, 0.85, 1.0};
    case 2: return {1.0, 0.1, 0.75};
    case 3: return {1.0, 0.95, 0.1};
    case 4: return {0.6, 0.95, 1.0};
    case 5: return {1.0, 0.6, 0.9};
    case 7: return {0.3, 0.3, 0.9};
    case 11: return {1.0, 0.8, 0.1};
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
                   int bits)
{
    const Preview pv = PreviewOf(e);
    const std::vector<uint8_t> codes = dots.Codes();
    std::vector<double> rgb(static_cast<size_t>(pv.width) * pv.height * 3, 1.0);
    bool ok = true;
    for (uint8_t code : codes) {
        const std::string path = prefix + "-ink" + std::to_string(code) + ".pgm";
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << pv.width << " " << pv.height << "\n255\n";
        const std::array<double, 3> filter = InkFilter(code);
        for (int y = 0; y < pv.height; ++y)
            for (int x = 0; x < pv.width; ++x) {
                const double c = Coverage(dots, code, bits, pv.step, x, y);
                out.put(static_cast<char>(255 - static_cast<int>(c * 255 + 0.5)));
                // Subtractive mixing: each ink passes its share of the light
                // that the inks before it let through.
                double* px = &rgb[(static_cast<size_t>(y) * pv.width + x) * 3];
                for (int k = 0; k < 3; ++k) px[k] *= 1.0 - c * (1.0 - filter[k]);
            }
        ok = ok && out.good();
    }
    std::ofstream out(prefix + "-dots.ppm", std::ios::binary);
    out << "P6\n" << pv.width << " " << pv.height << "\n255\n";
    for (double v : rgb) out.put(static_cast<char>(static_cast<int>(v * 255 + 0.5)));
    return ok && out.good();
}

// The job's own counts: per plane, dots in tens of thousands (the engine
// reads its counts out in thousands, rounded, at each page's end; the job
// divides their sum by ten at its end). The demo model sends its planes in
// the page's ink order, so with `thousands` (per ink code, the decoded dots
// of each page in thousands, summed) each plane is held against its ink.
int PrintStreamDotCounts(const std::vector<qztest::JobItem>& items, const std::map<uint8_t, DotCounts>* thousands)
{
    std::vector<std::array<uint32_t, 3>> counted;
    if (!qztest::StreamDotCounts(items, &counted)) {
        std::printf("  the stream carries no dot counts (the print mode does not count dots)\n");
        return 0;
    }
    std::printf("  the stream's dot counts (tens of thousands; small / medium / large)%s:\n",
                thousands ? " beside the decoded dots'" : "");
    int differ = 0;
    for (size_t k = 0; k < counted.size(); ++k) {
        const std::string own = std::to_string(counted[k][0]) + " / " + std::to_string(counted[k][1]) + " / " +
                                std::to_string(counted[k][2]);
        std::printf(thousands ? "    plane %zu: %-18s" : "    plane %zu: %s", k, own.c_str());
        if (thousands && k < qztest::kModelInks.size()) {
            const uint8_t code = qztest::kModelInks[k];
            const auto it = thousands->find(code);
            const DotCounts t = it == thousands->end() ? DotCounts{} : it->second;
            const bool same = t[1] / 10 == counted[k][0] && t[2] / 10 == counted[k][1] && t[3] / 10 == counted[k][2];
            std::printf("ink code %2d decoded: %ld / %ld / %ld  %s", code, t[1] / 10, t[2] / 10, t[3] / 10,
                        same ? "agree" : "DIFFER");
            differ += !same;
        }
        std::printf("\n");
    }
    return differ == 0 ? 0 : 2;
}

// The page-image route: each page's objects decoded into one RGB image.
int PageImages(const std::vector<qztest::JobItem>& items, const char* prefix)
{
    std::vector<qztest::DecodedPageImage> pages;
    std::string error;
    if (!qztest::DecodePageImages(items, &pages, &error)) {
        std::printf("  page images not decoded: %s\n", error.c_str());
        return 2;
    }
    int status = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const qztest::DecodedPageImage& pg = pages[p];
        std::printf("  page %zu: %s, %u object(s), %u x %u pixels decoded in a print area of %u x %u%s\n", p + 1,
                    pg.encoding.empty() ? "no image" : pg.encoding.c_str(), pg.objects, pg.width, pg.height,
                    pg.areaWidth, pg.areaHeight, pg.terminated ? ", cancelled" : "");
        if (prefix == nullptr || pg.width == 0 || pg.height == 0) continue;
        std::ofstream out(std::string(prefix) + "-p" + std::to_string(p + 1) + "-image.ppm", std::ios::binary);
        out << "P6\n" << pg.width << " " << pg.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(pg.rgb.data()), static_cast<std::streamsize>(pg.rgb.size()));
        if (!out.good()) status = 2;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t pitch = 1;
    if (argc >= 3 && std::string(argv[1]) == "--pitch") {
        pitch = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if ((argc != 2 && argc != 3) || pitch < 1) {
        std::fprintf(stderr, "usage: qz_streaminfo [--pitch N] job.prn [preview-prefix]\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const qztest::StreamBytes stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<qztest::JobItem> items;
    std::string error;
    qztest::PassRasterReader reader;
    if (!qztest::ParseJobStream(stream, &items, &error, &reader)) {
        std::fprintf(stderr, "qz_streaminfo: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    int rasters = 0, pageImage = 0;
    for (const qztest::JobItem& it : items) {
        rasters += it.kind == qztest::JobItemKind::kRaster;
        pageImage += it.kind == qztest::JobItemKind::kPageImage;
    }
    if (pageImage != 0) {
        std::printf("%s: %zu bytes, %zu commands, %d page-image commands\n", argv[1], stream.size(), items.size(),
                    pageImage);
        const int status = PageImages(items, argc == 3 ? argv[2] : nullptr);
        PrintStreamDotCounts(items, nullptr);
        return status;
    }
    const std::vector<qztest::PageSpan> pages = qztest::PageSpans(items);
    std::printf("%s: %zu bytes, %zu commands, %zu page(s), %d raster commands\n", argv[1], stream.size(),
                items.size(), pages.size(), rasters);

    // Each page decoded on a canvas just large enough for its raster
    // commands (the head position counted from the page's first command).
    constexpr int kBits = 2;
    std::map<uint8_t, DotCounts> total, thousands;
    long twice = 0;
    int status = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const qztest::RasterExtent e = qztest::MeasureRasterExtent(items, pages[p], pitch);
        if (e.Empty()) {
            std::printf("  page %zu: no raster data\n", p + 1);
            continue;
        }
        const std::vector<qztest::JobItem> pageItems(items.begin() + static_cast<long>(pages[p].first),
                                                     items.begin() + static_cast<long>(pages[p].end));
        qztest::RasterStream dots({.bits = kBits, .pitch = pitch, .startLine = -e.firstLine, .leftOffset = e.firstDot,
                                   .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                                   .headOffsets = {}, .codes = {}});
        if (!dots.Decode(qztest::PassOutput(stream, pageItems))) {
            std::printf("  page %zu: raster part not decoded: %s\n", p + 1, dots.Error().c_str());
            status = 2;
            continue;
        }
        std::printf("  page %zu: %d x %d dots from line %d, dot %d\n", p + 1, e.endDot - e.firstDot,
                    e.endLine - e.firstLine, e.firstLine, e.firstDot);
        for (uint8_t code : dots.Codes()) {
            DotCounts page{};
            for (int y = 0; y < e.endLine - e.firstLine; ++y)
                for (int x = 0; x < e.endDot - e.firstDot; ++x) {
                    ++page[dots.Dot(code, y, x)];
                    twice += dots.Hits(code, y, x) > 1;
                }
            for (int size = 0; size < 4; ++size) {
                total[code][size] += page[size];
                thousands[code][size] += (page[size] + 500) / 1000;  // rounded half up, as the engine reads out
            }
        }
        if (argc == 3 && !WritePreviews(std::string(argv[2]) + "-p" + std::to_string(p + 1), dots, e, kBits)) {
            std::fprintf(stderr, "qz_streaminfo: cannot write the previews of page %zu\n", p + 1);
            status = 2;
        }
    }

    std::printf("  decoded dots per ink (small / medium / large):\n");
    for (const auto& [code, c] : total)
        std::printf("    ink code %2d: %9ld dots (%ld / %ld / %ld)\n", code, c[1] + c[2] + c[3], c[1], c[2], c[3]);
    if (twice != 0) std::printf("  %ld dots printed more than once\n", twice);

    const int counts = PrintStreamDotCounts(items, &thousands);
    return status != 0 ? status : counts;
}
