#include "StreamReport.h"

#include <cstdio>
#include <sstream>

#include "RasterPage.h"

namespace streaminfo {

namespace {

using tools::HtmlEscape;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The ink's name beside a swatch of its preview colour at full cover.
std::string InkCell(uint8_t code)
{
    const InkLook look = LookOf(code);
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(look.filter[0] * 255 + 0.5),
                  static_cast<int>(look.filter[1] * 255 + 0.5), static_cast<int>(look.filter[2] * 255 + 0.5));
    return "<span class=\"swatch\" style=\"background: " + std::string(colour) + "\"></span> " +
           HtmlEscape(look.name) + " (" + std::to_string(code) + ")";
}

std::string Route(const StreamReport& r, const StreamLabels& labels)
{
    return !labels.route.empty() ? labels.route : r.pageImage ? "page image (job interface)" : "raster (qzcg*)";
}

// The summary table's word on the stream's own dot counts.
std::string CountsWord(const StreamReport& r)
{
    std::string word;
    if (!r.hasCounts) word = "no counts in the stream";
    else {
        int compared = 0, differ = 0;
        for (const PlaneCount& p : r.counts) {
            compared += p.compared;
            differ += p.compared && !p.agree;
        }
        word = compared == 0 ? "not compared" : differ == 0 ? "agree" : "DIFFER (" + std::to_string(differ) + " planes)";
    }
    if (!r.problems.empty()) word += "; " + std::to_string(r.problems.size()) + " problem(s)";
    return word;
}

// The section's anchor: the stream's file name without its extension.
std::string SectionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return tools::SectionId(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

bool AppendHtmlSection(const std::string& htmlPath, const StreamReport& r, const StreamLabels& labels)
{
    std::ostringstream out;
    const std::string name = BaseName(r.path), route = Route(r, labels);
    char perPixel[32] = "";
    if (r.pixels > 0) std::snprintf(perPixel, sizeof perPixel, "%.3f", static_cast<double>(r.bytes) / r.pixels);
    out << tools::SectionStart({SectionOf(name), labels.title,
                                {name, route, labels.options, std::to_string(r.pages.size()), std::to_string(r.bytes),
                                 perPixel, CountsWord(r)}});
    out << "<table class=\"facts\">\n<tr><th>stream</th><td><a href=\"" << HtmlEscape(name) << "\">" << HtmlEscape(name)
        << "</a></td></tr>\n<tr><th>route</th><td>" << HtmlEscape(route) << "</td></tr>\n";
    if (!labels.options.empty()) out << "<tr><th>options</th><td><code>" << HtmlEscape(labels.options) << "</code></td></tr>\n";
    out << "<tr><th>pages</th><td>" << r.pages.size() << "</td></tr>\n";
    out << "<tr><th>bytes</th><td>" << r.bytes << " (" << r.commands << " commands)</td></tr>\n";
    if (r.pixels > 0)
        out << "<tr><th>bytes per pixel</th><td>" << perPixel << " (" << r.bytes << " bytes of the whole stream"
            << (r.screenTableBytes != 0 ? ", " + std::to_string(r.screenTableBytes) + " of them its screen tables," : "")
            << " over " << r.pixels << " " << HtmlEscape(r.pixelsOf) << ")</td></tr>\n";
    out << "</table>\n";
    for (const std::string& p : r.problems) out << "<p class=\"bad\">" << HtmlEscape(p) << "</p>\n";

    if (!r.dots.empty()) {
        // Dots per ink: the decoded dots, and the stream's own counts beside
        // them in its unit (tens of thousands).
        out << "<table class=\"dots\">\n<tr><th>ink</th><th>decoded dots</th><th>small / medium / large</th>"
               "<th>decoded, 10<sup>4</sup></th><th>the stream's count, 10<sup>4</sup></th><th></th></tr>\n";
        for (const auto& [code, c] : r.dots) {
            out << "<tr><td>" << InkCell(code) << "</td><td>" << c[1] + c[2] + c[3] << "</td><td>" << c[1] << " / "
                << c[2] << " / " << c[3] << "</td>";
            const PlaneCount* plane = nullptr;
            for (const PlaneCount& p : r.counts)
                if (p.inkCode == code) plane = &p;
            if (plane != nullptr && plane->compared) {
                out << "<td>" << plane->decoded[0] << " / " << plane->decoded[1] << " / " << plane->decoded[2]
                    << "</td><td>" << plane->own[0] << " / " << plane->own[1] << " / " << plane->own[2]
                    << "</td><td class=\"" << (plane->agree ? "ok\">agree" : "bad\">DIFFER") << "</td></tr>\n";
            } else {
                out << "<td></td><td>" << (r.hasCounts ? "no plane of this ink" : "no counts in the stream")
                    << "</td><td></td></tr>\n";
            }
        }
        out << "</table>\n";
    } else if (r.hasCounts) {
        out << "<p>The stream's dot counts (10<sup>4</sup>; small / medium / large):";
        for (size_t k = 0; k < r.counts.size(); ++k)
            out << (k ? ", " : " ") << "plane " << k << ": " << r.counts[k].own[0] << " / " << r.counts[k].own[1]
                << " / " << r.counts[k].own[2];
        out << "</p>\n";
    }

    int inputWidth = 0, inputHeight = 0;
    const bool input = !labels.input.empty() && tools::PngSize(Folder(htmlPath) + labels.input, &inputWidth, &inputHeight);
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const PageReport& page = r.pages[p];
        out << "<h3>page " << p + 1 << "</h3>\n<p>" << HtmlEscape(page.summary) << "</p>\n";
        for (const std::string& n : page.notes) out << "<p>" << HtmlEscape(n) << "</p>\n";
        // The region worth seeing at 1:1, input beside output, then every
        // image whole.
        std::string crops;
        if (!labels.crop.Empty()) {
            if (input) crops += tools::HtmlCrop(labels.input, labels.crop.Within(inputWidth, inputHeight), "input image");
            for (const Preview& pv : page.previews)
                if (pv.cropped) crops += tools::HtmlCrop(pv.file, labels.crop.Within(pv.width, pv.height), pv.caption);
        }
        if (!crops.empty()) out << "<div class=\"row\">\n" << crops << "</div>\n";
        out << "<div class=\"row\">\n";
        if (input) out << tools::HtmlFigure(labels.input, inputWidth, inputHeight, "input image");
        for (const Preview& pv : page.previews) out << tools::HtmlFigure(pv.file, pv.width, pv.height, pv.caption);
        out << "</div>\n";
    }
    out << "</section>\n";
    return tools::AppendToIndex(htmlPath, out.str());
}

bool AppendFailedSection(const std::string& htmlPath, const std::string& streamPath, const StreamLabels& labels,
                         const std::string& why)
{
    const std::string name = BaseName(streamPath);
    std::ostringstream out;
    out << tools::SectionStart({SectionOf(name), labels.title,
                                {name, labels.route, labels.options, "", "", "", "FAILED"}});
    out << "<p class=\"bad\">FAILED: " << HtmlEscape(why) << "</p>\n</section>\n";
    return tools::AppendToIndex(htmlPath, out.str());
}

}  // namespace streaminfo
