// Reads a print stream back: parses it command by command and prints a
// summary (bytes, commands, pages). On the raster route it decodes each
// page's raster part into dots in the page's own frame (line 0 and dot 0
// the page's top-left corner, every feed counted from the page's start;
// with --layered the model's layered-colour mode, whose rows carry two
// inks), finds how far apart the rows of one raster command lie unless
// --pitch gives it (and says when a given pitch makes rows collide), and
// prints where the ink is, the dots per ink code and dot size and the dot
// counts the stream itself carries at the end of the job; on the page-image
// route it decodes each page's image objects. With a preview prefix it
// writes, per page, the decoded dots of each ink as a PGM and all inks
// composited into a colour PPM, or the decoded page image as a PPM, each
// also as a PNG. A raster preview shows the page from its top-left corner
// at --page-size (dots x lines; the demo gives its input image's size), or
// down to the last line and dot that carry ink, so previews of one page lie
// over each other and over the input image.
//
// With --html it appends a section on the stream to the fragment of an
// index page: its title, options, route (when the stream does not tell it:
// a raster stream made through the job interface), input image and a
// region shown at 1:1 given by --title, --options, --route, --input and
// --crop; with --failed the section says why no stream was made.
// --finish-html turns the fragment into the page (heading --title).
//
//   qz_streaminfo [--pitch N] [--layered] [--page-size WxH]
//                 [--html index.html [--title T] [--options O] [--route R] [--input in.png] [--crop x,y,w,h]]
//                 job.prn [preview-prefix]
//   qz_streaminfo --html index.html [--title T] [--options O] [--route R] --failed WHY job.prn
//   qz_streaminfo --finish-html index.html [--title T]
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

#include "IndexPage.h"
#include "PngWriter.h"
#include "RasterPage.h"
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
        report->pages.push_back({line, {}, {}});
        report->pixels += static_cast<long long>(pg.width) * pg.height;
        if (prefix == nullptr || pg.width == 0 || pg.height == 0) continue;
        const std::string stem = std::string(prefix) + "-p" + std::to_string(p + 1) + "-image";
        if (!tools::WritePnmAndPng(stem, static_cast<int>(pg.width), static_cast<int>(pg.height), 3, pg.rgb))
            status = 2;
        report->pages.back().previews.push_back({BaseName(stem) + ".png", "decoded page image (" + pg.encoding + ")",
                                                 static_cast<int>(pg.width), static_cast<int>(pg.height), true});
    }
    return status;
}

// The rows of the model's layered-colour mode: two inks on each nozzle line.
streaminfo::RowLayers LayeredRows()
{
    for (const qztest::ModelWeave& w : qztest::kModelWeaves)
        if (w.layered) return qztest::ModelRowLayers(w);
    return {};
}

struct ReadOptions {
    int32_t pitch = 0;  // 0: found from the rows
    bool layered = false;
    streaminfo::Frame pageSize;  // empty: down to the ink
    const char* prefix = nullptr;
};

// One raster page decoded, reported and previewed; false when it could not
// be decoded or its previews written, or its rows collide.
bool RasterPageReport(const qztest::StreamBytes& stream, const std::vector<qztest::JobItem>& items,
                      qztest::PageSpan span, size_t number, const ReadOptions& o,
                      std::map<uint8_t, DotCounts>* thousands, StreamReport* report)
{
    report->pages.emplace_back();
    streaminfo::PageReport& page = report->pages.back();
    const std::string which = "page " + std::to_string(number);
    const streaminfo::RasterPage rp =
        streaminfo::DecodeRasterPage(stream, items, span, o.pitch, o.layered ? LayeredRows() : streaminfo::RowLayers{});
    if (rp.extent.Empty()) {
        page.summary = "no raster data";
        std::printf("  %s: %s\n", which.c_str(), page.summary.c_str());
        return true;
    }
    if (!rp.error.empty()) {
        page.summary = "raster part not decoded: " + rp.error;
        std::printf("  %s: %s\n", which.c_str(), page.summary.c_str());
        report->problems.push_back(which + ": " + page.summary);
        return false;
    }
    bool ok = true;
    const streaminfo::Frame frame =
        !o.pageSize.Empty() ? o.pageSize : streaminfo::Frame{std::max(0, rp.ink.endDot), std::max(0, rp.ink.endLine)};
    page.summary = std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                   " dots from the page's top-left corner; ";
    page.summary += rp.ink.Empty() ? std::string("no dots printed")
                                   : "ink on lines " + std::to_string(rp.ink.firstLine) + " to " +
                                         std::to_string(rp.ink.endLine - 1) + ", dots " +
                                         std::to_string(rp.ink.firstDot) + " to " + std::to_string(rp.ink.endDot - 1);
    char share[64];
    std::snprintf(share, sizeof share, "%.2f inked rows an inked line", rp.rowsPerLine);
    page.summary += "; rows of a raster command " + std::to_string(rp.pitch) + " line(s) apart (" +
                    (rp.pitchFound ? "found" : "given") + ", " + share + ")";
    std::printf("  %s: %s\n", which.c_str(), page.summary.c_str());
    if (rp.repeated != 0 || rp.fits != 0) {
        std::string why = which + ": rows collide with rows " + std::to_string(rp.pitch) + " line(s) apart (" + share;
        if (rp.repeated != 0) why += ", " + std::to_string(rp.repeated) + " dots printed more than once";
        why += ")";
        if (rp.fits != 0) why += "; the stream fits " + std::to_string(rp.fits) + " line(s) apart";
        std::printf("  %s\n", why.c_str());
        report->problems.push_back(why);
        ok = false;
    }
    if (!o.pageSize.Empty())
        if (const long outside = streaminfo::DotsOutside(rp, frame); outside != 0) {
            page.notes.push_back(std::to_string(outside) + " dots lie outside the " + std::to_string(frame.width) +
                                 " x " + std::to_string(frame.height) + " frame (counted, not drawn)");
            std::printf("    %s\n", page.notes.back().c_str());
        }
    report->pixels += static_cast<long long>(frame.width) * frame.height;

    for (uint8_t code : rp.dots->Codes()) {
        DotCounts dotsOfPage{};
        for (uint8_t v : *rp.dots->Plane(code)) ++dotsOfPage[v & ((1 << streaminfo::kDotBits) - 1)];
        for (int size = 1; size < 4; ++size) {
            report->dots[code][size] += dotsOfPage[size];
            // rounded half up, as the engine reads out
            (*thousands)[code][size] += (dotsOfPage[size] + 500) / 1000;
        }
    }
    if (o.prefix != nullptr && !frame.Empty()) {
        std::vector<streaminfo::Written> written;
        if (!streaminfo::WritePreviews(std::string(o.prefix) + "-p" + std::to_string(number), rp, frame, &written)) {
            std::fprintf(stderr, "qz_streaminfo: cannot write the previews of page %zu\n", number);
            ok = false;
        }
        for (size_t k = 0; k < written.size(); ++k)
            page.previews.push_back({written[k].file, written[k].caption, written[k].width, written[k].height, k == 0});
    }
    return ok;
}

// Reads the stream and reports it; the exit status says whether everything
// decoded and the counts agreed (0), or not (2).
int Inspect(const char* path, const ReadOptions& o, StreamReport* report)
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
        const int status = PageImages(items, o.prefix, report);
        PrintStreamDotCounts(items, nullptr, report);
        return status;
    }
    const std::vector<qztest::PageSpan> pages = qztest::PageSpans(items);
    std::printf("%s: %zu bytes, %zu commands, %zu page(s), %d raster commands\n", path, stream.size(), items.size(),
                pages.size(), rasters);
    std::map<uint8_t, DotCounts> thousands;
    int status = 0;
    for (size_t p = 0; p < pages.size(); ++p)
        if (!RasterPageReport(stream, items, pages[p], p + 1, o, &thousands, report)) status = 2;

    std::printf("  decoded dots per ink (small / medium / large):\n");
    for (const auto& [code, c] : report->dots)
        std::printf("    ink code %2d: %9ld dots (%ld / %ld / %ld) %s\n", code, c[1] + c[2] + c[3], c[1], c[2], c[3],
                    streaminfo::LookOf(code).name.c_str());
    const int counts = PrintStreamDotCounts(items, &thousands, report);
    return status != 0 ? status : counts;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: qz_streaminfo [--pitch N] [--layered] [--page-size WxH]\n"
                 "                     [--html index.html [--title T] [--options O] [--route R] [--input in.png]\n"
                 "                      [--crop x,y,w,h]] job.prn [preview-prefix]\n"
                 "       qz_streaminfo --html index.html [--title T] [--options O] [--route R] --failed WHY job.prn\n"
                 "       qz_streaminfo --finish-html index.html [--title T]\n");
    return 1;
}

bool ParseSize(const std::string& text, streaminfo::Frame* frame)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const long w = std::strtol(text.c_str(), nullptr, 10), h = std::strtol(text.c_str() + x + 1, nullptr, 10);
    if (w < 1 || h < 1 || w > 1 << 20 || h > 1 << 20) return false;
    *frame = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return true;
}

constexpr const char* kIntro =
    "<p>Each stream was printed from the input image and read back by qz_streaminfo: the raster route's pages "
    "decoded into dots (all inks composited, and each ink alone), the page-image route's pages decoded into the "
    "page image. Every preview is drawn from the page's top-left corner, one pixel a dot, so it lies over the "
    "input image and over the previews of the other streams. An image wider than the column is shown shrunk "
    "smoothly by the factor under it (click it for its full size); the crops show one region at 1:1.</p>";

}  // namespace

int main(int argc, char** argv)
{
    ReadOptions o;
    const char *html = nullptr, *finish = nullptr, *failed = nullptr;
    streaminfo::StreamLabels labels;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--pitch" && hasValue) {
            o.pitch = std::atoi(argv[++i]);
            if (o.pitch < 1) return Usage();
        } else if (a == "--layered") o.layered = true;
        else if (a == "--page-size" && hasValue) {
            if (!ParseSize(argv[++i], &o.pageSize)) return Usage();
        } else if (a == "--html" && hasValue) html = argv[++i];
        else if (a == "--finish-html" && hasValue) finish = argv[++i];
        else if (a == "--failed" && hasValue) failed = argv[++i];
        else if (a == "--title" && hasValue) labels.title = argv[++i];
        else if (a == "--options" && hasValue) labels.options = argv[++i];
        else if (a == "--route" && hasValue) labels.route = argv[++i];
        else if (a == "--input" && hasValue) labels.input = argv[++i];
        else if (a == "--crop" && hasValue) {
            if (!tools::ParseCrop(argv[++i], &labels.crop)) return Usage();
        } else args.push_back(argv[i]);
    }
    if (finish != nullptr) {
        if (!args.empty() || html != nullptr) return Usage();
        std::string error;
        if (!tools::FinishIndexPage(finish, labels.title.empty() ? "Print streams read back" : labels.title, kIntro,
                                    &error)) {
            std::fprintf(stderr, "qz_streaminfo: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    if (args.empty() || args.size() > 2 || (args[0][0] == '-' && args[0][1] != '\0')) return Usage();
    if (labels.title.empty()) labels.title = BaseName(args[0]);
    if (failed != nullptr) {
        if (html == nullptr || args.size() != 1) return Usage();
        if (!streaminfo::AppendFailedSection(html, args[0], labels, failed)) {
            std::fprintf(stderr, "qz_streaminfo: cannot write %s\n", html);
            return 2;
        }
        return 0;
    }
    o.prefix = args.size() == 2 ? args[1] : nullptr;
    StreamReport report;
    const int status = Inspect(args[0], o, &report);
    if (html != nullptr && !streaminfo::AppendHtmlSection(html, report, labels)) {
        std::fprintf(stderr, "qz_streaminfo: cannot write %s\n", html);
        return 2;
    }
    return status;
}
