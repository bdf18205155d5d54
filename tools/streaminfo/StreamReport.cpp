/*
 * Renders one read stream's StreamReport as an HTML section and appends it to an index page.
 * AppendHtmlSection builds the whole section in memory first: summary cells for the section
 * heading, a facts table and the stream's problems. Then, for each job, it adds the dots per ink
 * beside the stream's own counts, followed by the job's pages. A job reaches its pages through
 * firstPage and pages into r.pages, and one entry there may stand for several pages through its
 * count. AppendFailedSection writes the same heading shape for a stream that could not be read.
 */
#include "StreamReport.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "RasterPage.h"

namespace streaminfo {

namespace {

using tools::HtmlEscape;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // With no slash the whole path is the name, so "job.prn" stays "job.prn".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The trailing slash is kept so a file name can be appended directly: "out/index.html" gives
    // "out/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The ink's name beside a swatch of its preview colour at full cover.
std::string InkCell(uint8_t code)
{
    const InkLook look = LookOf(code);
    char colour[8];
    // Each filter component is scaled to 255 and rounded to the nearest integer, so 0.5 gives 128;
    // "#rrggbb" and its terminator fill the 8 bytes.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(look.filter[0] * 255 + 0.5),
                  static_cast<int>(look.filter[1] * 255 + 0.5), static_cast<int>(look.filter[2] * 255 + 0.5));
    return "<span class=\"swatch\" style=\"background: " + std::string(colour) + "\"></span> " +
           HtmlEscape(look.name) + " (" + std::to_string(code) + ")";
}

std::string Route(const StreamReport& r, const StreamLabels& labels)
{
    // An explicit route label wins. Otherwise the route follows how many jobs are page image: none
    // (which includes a stream with no jobs), all, or some.
    if (!labels.route.empty()) return labels.route;
    const auto images = std::count_if(r.jobs.begin(), r.jobs.end(), [](const JobReport& j) { return j.pageImage; });
    return images == 0                                   ? "raster (qzcg*)"
           : static_cast<size_t>(images) == r.jobs.size() ? "page image (job interface)"
                                                          : "raster (qzcg*) and page image (job interface)";
}

// The summary table's word on the stream's own dot counts.
std::string CountsWord(const StreamReport& r)
{
    std::string word;
    bool counts = false;
    int compared = 0, differ = 0;
    for (const JobReport& job : r.jobs) {
        // A stream has counts if any job carries them. Only planes actually compared are tallied,
        // and a difference is counted only for a compared plane.
        counts = counts || job.hasCounts;
        for (const PlaneCount& p : job.counts) {
            compared += p.compared;
            differ += p.compared && !p.agree;
        }
    }
    if (!counts) word = "no counts in the stream";
    else word = compared == 0 ? "not compared" : differ == 0 ? "agree" : "DIFFER (" + std::to_string(differ) + " planes)";
    if (!r.problems.empty()) word += "; " + std::to_string(r.problems.size()) + " problem(s)";
    return word;
}

// The pages the entries [first, first + n) of r.pages stand for.
size_t PagesOf(const StreamReport& r, size_t first, size_t n)
{
    size_t pages = 0;
    // Pages are summed through each entry's count, so entries of counts 1 and 3 give 4. The bound
    // on r.pages.size() cuts short a range that runs past the end.
    for (size_t p = first; p < first + n && p < r.pages.size(); ++p) pages += r.pages[p].count;
    return pages;
}

// The section's anchor: the stream's file name without its extension.
std::string SectionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // A dot at position 0, as in ".prn", keeps the whole name so the anchor is never cut to
    // nothing; "job.prn" gives "job".
    return tools::SectionId(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

// One job's dots per ink beside its own counts, and its pages; `jobName`
// ("job J, ", or empty for the stream's only job) leads each page's heading.
void JobHtml(std::ostringstream& out, const StreamReport& r, const JobReport& job, const std::string& jobName,
             const StreamLabels& labels, const std::string& input, int inputWidth, int inputHeight)
{
    // Entries 1 to 3 of each ink's counts are the small, medium and large dots, and the total
    // column is their sum.
    if (!job.dots.empty()) {
        // Dots per ink: the decoded dots, and the stream's own counts beside
        // them in its unit (tens of thousands).
        out << "<table class=\"dots\">\n<tr><th>ink</th><th>decoded dots</th><th>small / medium / large</th>"
               "<th>decoded, 10<sup>4</sup></th><th>the stream's count, 10<sup>4</sup></th><th></th></tr>\n";
        for (const auto& [code, c] : job.dots) {
            out << "<tr><td>" << InkCell(code) << "</td><td>" << c[1] + c[2] + c[3] << "</td><td>" << c[1] << " / "
                << c[2] << " / " << c[3] << "</td>";
            const PlaneCount* plane = nullptr;
            // If several planes carry this ink code, the last one found is the one shown.
            for (const PlaneCount& p : job.counts)
                if (p.inkCode == code) plane = &p;
            if (plane != nullptr && plane->compared) {
                out << "<td>" << plane->decoded[0] << " / " << plane->decoded[1] << " / " << plane->decoded[2]
                    << "</td><td>" << plane->own[0] << " / " << plane->own[1] << " / " << plane->own[2]
                    << "</td><td class=\"" << (plane->agree ? "ok\">agree" : "bad\">DIFFER") << "</td></tr>\n";
            } else {
                out << "<td></td><td>" << (job.hasCounts ? "no plane of this ink" : "no counts in the stream")
                    << "</td><td></td></tr>\n";
            }
        }
        out << "</table>\n";
    } else if (job.hasCounts) {
        out << "<p>The stream's dot counts (10<sup>4</sup>; small / medium / large):";
        for (size_t k = 0; k < job.counts.size(); ++k)
            out << (k ? ", " : " ") << "plane " << k << ": " << job.counts[k].own[0] << " / " << job.counts[k].own[1]
                << " / " << job.counts[k].own[2];
        out << "</p>\n";
    }

    // Numbering runs across the job's entries so a grouped entry shows its range: counts 1 then 3
    // give "page 1" and "pages 2 to 4".
    size_t number = 0;
    for (size_t p = 0; p < job.pages && job.firstPage + p < r.pages.size(); ++p) {
        const PageReport& page = r.pages[job.firstPage + p];
        out << "<h3>" << HtmlEscape(jobName) << (page.count == 1 ? "page " : "pages ") << number + 1;
        if (page.count != 1) out << " to " << number + page.count;
        number += page.count;
        out << "</h3>\n<p>" << HtmlEscape(page.summary) << "</p>\n";
        for (const std::string& n : page.notes) out << "<p>" << HtmlEscape(n) << "</p>\n";
        // The region worth seeing at 1:1, input beside output, then every
        // image whole.
        std::string crops;
        // Crops are drawn only when a crop region is labelled. The region is fitted to each
        // image's own size, and only previews marked cropped take part.
        if (!labels.crop.Empty()) {
            if (!input.empty()) crops += tools::HtmlCrop(input, labels.crop.Within(inputWidth, inputHeight), "input image");
            for (const Preview& pv : page.previews)
                if (pv.cropped) crops += tools::HtmlCrop(pv.file, labels.crop.Within(pv.width, pv.height), pv.caption);
        }
        if (!crops.empty()) out << "<div class=\"row\">\n" << crops << "</div>\n";
        out << "<div class=\"row\">\n";
        if (!input.empty()) out << tools::HtmlFigure(input, inputWidth, inputHeight, "input image");
        for (const Preview& pv : page.previews) out << tools::HtmlFigure(pv.file, pv.width, pv.height, pv.caption);
        out << "</div>\n";
    }
}

}  // namespace

bool AppendHtmlSection(const std::string& htmlPath, const StreamReport& r, const StreamLabels& labels)
{
    std::ostringstream out;
    const std::string name = BaseName(r.path), route = Route(r, labels);
    const size_t pages = PagesOf(r, 0, r.pages.size());
    // The string stays empty when there are no pixels, leaving its summary cell blank; 1500 bytes
    // over 1000 pixels gives "1.500".
    char perPixel[32] = "";
    if (r.pixels > 0) std::snprintf(perPixel, sizeof perPixel, "%.3f", static_cast<double>(r.bytes) / r.pixels);
    // The summary cells follow the heading's column order: name, route, options, pages, bytes,
    // bytes per pixel and the counts word.
    out << tools::SectionStart({SectionOf(name), labels.title,
                                {name, route, labels.options, std::to_string(pages), std::to_string(r.bytes),
                                 perPixel, CountsWord(r)}});
    out << "<table class=\"facts\">\n<tr><th>stream</th><td><a href=\"" << HtmlEscape(name) << "\">" << HtmlEscape(name)
        << "</a></td></tr>\n<tr><th>route</th><td>" << HtmlEscape(route) << "</td></tr>\n";
    if (!labels.options.empty()) out << "<tr><th>options</th><td><code>" << HtmlEscape(labels.options) << "</code></td></tr>\n";
    out << "<tr><th>pages</th><td>" << pages << "</td></tr>\n";
    out << "<tr><th>bytes</th><td>" << r.bytes << " (" << r.commands << " commands)</td></tr>\n";
    if (r.pixels > 0)
        out << "<tr><th>bytes per pixel</th><td>" << perPixel << " (" << r.bytes << " bytes of the whole stream"
            << (r.screenTableBytes != 0 ? ", " + std::to_string(r.screenTableBytes) + " of them its screen tables," : "")
            << " over " << r.pixels << " " << HtmlEscape(r.pixelsOf) << ")</td></tr>\n";
    out << "</table>\n";
    for (const std::string& p : r.problems) out << "<p class=\"bad\">" << HtmlEscape(p) << "</p>\n";

    int inputWidth = 0, inputHeight = 0;
    // The input image is shown only if a label is given and its PNG size can be read. The file is
    // looked up beside the index, but the page links the label as given, relative to the index.
    const bool input = !labels.input.empty() && tools::PngSize(Folder(htmlPath) + labels.input, &inputWidth, &inputHeight);
    for (size_t j = 0; j < r.jobs.size(); ++j) {
        // A stream of several jobs shows each under its own heading.
        const JobReport& job = r.jobs[j];
        // A single job gets no heading and no prefix on its page headings; with several jobs, job
        // 2 is headed "job 2" and its pages are led by "job 2, ".
        const std::string name = r.jobs.size() == 1 ? std::string() : "job " + std::to_string(j + 1);
        if (!name.empty())
            out << "<h3>" << name << "</h3>\n<p>" << job.endByte - job.firstByte << " bytes from byte " << job.firstByte
                << ", " << PagesOf(r, job.firstPage, job.pages) << " page(s), " << (job.pageImage ? "page image" : "raster") << "</p>\n";
        JobHtml(out, r, job, name.empty() ? name : name + ", ", labels, input ? labels.input : std::string(),
                inputWidth, inputHeight);
    }
    out << "</section>\n";
    // The whole section is appended at once, and the result is whatever AppendToIndex reports.
    return tools::AppendToIndex(htmlPath, out.str());
}

bool AppendFailedSection(const std::string& htmlPath, const std::string& streamPath, const StreamLabels& labels,
                         const std::string& why)
{
    const std::string name = BaseName(streamPath);
    std::ostringstream out;
    // A failed stream has no report, so the route comes straight from the labels and the pages,
    // bytes and bytes-per-pixel cells stay empty.
    out << tools::SectionStart({SectionOf(name), labels.title,
                                {name, labels.route, labels.options, "", "", "", "FAILED"}});
    out << "<p class=\"bad\">FAILED: " << HtmlEscape(why) << "</p>\n</section>\n";
    return tools::AppendToIndex(htmlPath, out.str());
}

}  // namespace streaminfo
