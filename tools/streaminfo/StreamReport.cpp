#include "StreamReport.h"

#include <fstream>
#include <sstream>

namespace streaminfo {

namespace {

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Figure(std::ostream& out, const std::string& file, const std::string& caption)
{
    out << "<figure><a href=\"" << Escape(file) << "\"><img src=\"" << Escape(file) << "\" alt=\"" << Escape(caption)
        << "\"></a><figcaption>" << Escape(caption) << "</figcaption></figure>\n";
}

}  // namespace

bool AppendHtmlSection(const std::string& htmlPath, const StreamReport& r, const StreamLabels& labels)
{
    std::ostringstream out;
    const std::string name = BaseName(r.path);
    out << "<section>\n<h2>" << Escape(labels.title) << "</h2>\n<table class=\"facts\">\n";
    out << "<tr><th>stream</th><td><a href=\"" << Escape(name) << "\">" << Escape(name) << "</a></td></tr>\n";
    const std::string route =
        !labels.route.empty() ? labels.route : r.pageImage ? "page image (job interface)" : "raster (qzcg*)";
    out << "<tr><th>route</th><td>" << Escape(route) << "</td></tr>\n";
    if (!labels.options.empty()) out << "<tr><th>options</th><td><code>" << Escape(labels.options) << "</code></td></tr>\n";
    out << "<tr><th>pages</th><td>" << r.pages.size() << "</td></tr>\n";
    out << "<tr><th>bytes</th><td>" << r.bytes << " (" << r.commands << " commands)</td></tr>\n</table>\n";
    for (const std::string& p : r.problems) out << "<p class=\"bad\">" << Escape(p) << "</p>\n";

    if (!r.dots.empty()) {
        // Dots per ink: the decoded dots, and the stream's own counts beside
        // them in its unit (tens of thousands).
        out << "<table class=\"dots\">\n<tr><th>ink code</th><th>decoded dots</th><th>small / medium / large</th>"
               "<th>decoded, 10<sup>4</sup></th><th>the stream's count, 10<sup>4</sup></th><th></th></tr>\n";
        for (const auto& [code, c] : r.dots) {
            out << "<tr><td>" << int(code) << "</td><td>" << c[1] + c[2] + c[3] << "</td><td>" << c[1] << " / " << c[2]
                << " / " << c[3] << "</td>";
            const PlaneCount* plane = nullptr;
            for (const PlaneCount& p : r.counts)
                if (p.inkCode == code) plane = &p;
            if (plane != nullptr && plane->compared) {
                out << "<td>" << plane->decoded[0] << " / " << plane->decoded[1] << " / " << plane->decoded[2]
                    << "</td><td>" << plane->own[0] << " / " << plane->own[1] << " / " << plane->own[2] << "</td><td class=\""
                    << (plane->agree ? "ok\">agree" : "bad\">DIFFER") << "</td></tr>\n";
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

    for (size_t p = 0; p < r.pages.size(); ++p) {
        out << "<h3>page " << p + 1 << "</h3>\n<p>" << Escape(r.pages[p].summary) << "</p>\n<div class=\"row\">\n";
        if (!labels.input.empty()) Figure(out, labels.input, "input image");
        for (const Preview& pv : r.pages[p].previews) Figure(out, pv.file, pv.caption);
        out << "</div>\n";
    }
    out << "</section>\n";
    std::ofstream file(htmlPath, std::ios::app);
    file << out.str();
    return file.good();
}

}  // namespace streaminfo
