/*
 * Builds an HTML index page in two phases. Tools add section fragments to a file one run at a time
 * through AppendToIndex, using SectionStart, HtmlFigure and HtmlCrop. FinishIndexPage later turns
 * the gathered fragment into a whole page with a head, a contents list and a summary table built
 * from each section's data-summary attribute. The fragment format is line-based: a section's start
 * tag is on one line and its "<h2>" heading on the next, and FinishIndexPage depends on that
 * layout. FragmentFault and BodyFault keep a finished page from being appended to or finished
 * again.
 */
#include "IndexPage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "HostIo.h"

namespace tools {

// Escapes the four characters that could close a double-quoted attribute or open a tag; a single
// quote passes through unchanged, so the output is fit for text and double-quoted attributes.
std::string HtmlEscape(const std::string& s)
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

bool PngSize(const std::string& path, int* width, int* height)
{
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height (big-endian).
    std::ifstream in(path, std::ios::binary);
    // The 24 bytes are the 8-byte signature, the chunk's 4-byte length, its 4-byte type and the
    // two 4-byte sides; a shorter file fails the read.
    uint8_t h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(kSignature, kSignature + 8, h) || !std::equal(h + 12, h + 16, "IHDR")) return false;
    const auto be32 = [&h](int at) { return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3]; };
    // Zero sides and sides above 1 << 24 are refused, which also keeps each side within an int.
    if (be32(16) == 0 || be32(16) > 1u << 24 || be32(20) == 0 || be32(20) > 1u << 24) return false;
    *width = static_cast<int>(be32(16));
    *height = static_cast<int>(be32(20));
    return true;
}

std::string HtmlFigure(const std::string& file, int width, int height, const std::string& caption)
{
    // The shrink is the smallest whole factor that brings the width to at most kShownWidth: a
    // width of 2 * kShownWidth + 1 gives 3. Both shown sides are rounded up, so a side of 7 shrunk
    // by 3 is shown as 3.
    const int shrink = std::max(1, (width + kShownWidth - 1) / kShownWidth);
    const std::string f = HtmlEscape(file);
    std::ostringstream out;
    out << "<figure><a href=\"" << f << "\"><img src=\"" << f << "\" width=\"" << (width + shrink - 1) / shrink
        << "\" height=\"" << (height + shrink - 1) / shrink << "\" alt=\"" << HtmlEscape(caption)
        << "\"></a><figcaption>" << HtmlEscape(caption) << "<br><span class=\"scale\">" << width << " x " << height
        << ", ";
    if (shrink == 1) out << "shown at 1:1";
    else out << "shown at 1:" << shrink << " (shrunk smoothly; click for 1:1)";
    out << "</span></figcaption></figure>\n";
    return out.str();
}

bool ParseCrop(const std::string& text, Crop* crop)
{
    // Expects "x,y,width,height" as four non-negative integers with commas between and nothing
    // after: for "10,20,300,40", each stoi takes the digits and the next character must be a
    // comma, except after the last number, where the text must end. Non-numbers and overflow make
    // stoi throw, which gives false.
    int v[4];
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        size_t used = 0;
        try {
            v[k] = std::stoi(text.substr(at), &used);
        } catch (...) {
            return false;
        }
        at += used;
        if (v[k] < 0 || (k < 3 ? at >= text.size() || text[at] != ',' : at != text.size())) return false;
        // Skips the comma; after the last number it only moves at past the text, which nothing
        // reads again.
        ++at;
    }
    *crop = {v[0], v[1], v[2], v[3]};
    // A crop that parses but is Empty() is refused as well.
    return !crop->Empty();
}

std::string HtmlCrop(const std::string& file, const Crop& crop, const std::string& caption)
{
    // An Empty() crop yields no HTML at all.
    if (crop.Empty()) return {};
    const std::string f = HtmlEscape(file);
    // The caption's ranges are inclusive: x 10 with width 300 reads "dots 10 to 309".
    std::ostringstream out;
    // object-fit: none draws the image at its own size inside the box; the
    // position moves the region into view.
    out << "<figure><a href=\"" << f << "\"><img class=\"crop\" src=\"" << f << "\" alt=\"" << HtmlEscape(caption)
        << "\" style=\"width: " << crop.width << "px; height: " << crop.height << "px; object-position: -" << crop.x
        << "px -" << crop.y << "px\"></a><figcaption>" << HtmlEscape(caption) << "<br><span class=\"scale\">dots "
        << crop.x << " to " << crop.x + crop.width - 1 << " of lines " << crop.y << " to " << crop.y + crop.height - 1
        << ", shown at 1:1</span></figcaption></figure>\n";
    return out.str();
}

namespace {

// What every fragment the tools write begins with: a section's start.
constexpr const char kSectionStart[] = "<section id=\"";

}  // namespace

std::string SectionStart(const IndexEntry& e)
{
    // The id and title are escaped here, and FinishIndexPage copies them into the contents and the
    // table without escaping them again.
    std::string out = kSectionStart + HtmlEscape(e.id) + "\"";
    if (!e.summary.empty()) {
        // The summary row rides on the section as escaped cells separated
        // by tabs; FinishIndexPage gathers the rows into one table.
        out += " data-summary=\"";
        for (size_t k = 0; k < e.summary.size(); ++k) {
            std::string cell = e.summary[k];
            // A tab would split a cell in two, and a line break would split the start tag across
            // lines, which FinishIndexPage reads one at a time.
            std::replace_if(cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
            if (k) out += '\t';
            out += HtmlEscape(cell);
        }
        out += "\"";
    }
    // The heading must start the very next line: FinishIndexPage takes a section's title only from
    // an "<h2>" line that follows its start.
    return out + ">\n<h2>" + HtmlEscape(e.title) + "</h2>\n";
}

std::string SectionId(const std::string& name)
{
    // Every character other than a letter, digit, '-' or '_' becomes '-': "page 1.ppm" gives
    // "page-1-ppm", and different names such as "a b" and "a.b" give the same id.
    std::string id = name;
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
    return id;
}

namespace {

// FinishIndexPage replaces %TITLE% with the escaped heading.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%TITLE%</title>
<style>
body { font-family: sans-serif; margin: 1em 2em; }
section { border-top: 1px solid #999; margin-top: 1.5em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { padding: 2px 8px; text-align: left; border-bottom: 1px solid #ddd; vertical-align: top; }
td.num { text-align: right; }
.row { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; }
figure { margin: 0; }
img { border: 1px solid #ccc; image-rendering: auto; }
img.crop { object-fit: none; }
figcaption { font-size: small; max-width: 400px; }
.scale { color: #555; }
.swatch { display: inline-block; width: 1em; height: 1em; border: 1px solid #666; vertical-align: middle; }
.ok { color: #060; } .bad { color: #b00; font-weight: bold; }
</style></head><body>
)";

// The value of attribute `name` in a start tag; empty when absent.
std::string Attribute(const std::string& tag, const std::string& name)
{
    // The leading space keeps the name from matching the end of a longer attribute name; the value
    // ends at the next double quote, which the escaped values SectionStart writes never hold raw.
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const size_t end = tag.find('"', at + key.size());
    return end == std::string::npos ? std::string() : tag.substr(at + key.size(), end - at - key.size());
}

// The whole file at `path`; false with the reason in `why`.
bool ReadText(const std::string& path, std::string* text, std::string* why)
{
    // Appends to text rather than replacing what it holds.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    char block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text->append(block, n);
    const bool ok = !std::ferror(f);
    if (!ok) *why = std::strerror(errno);
    std::fclose(f);
    return ok;
}

// Under the intro of a page that shows inks in colour (their swatches).
constexpr const char* kInkColourNote =
    "<p>The colours of the all-ink previews and of the swatches beside the inks are a rough simulation, not the "
    "printed colour: each ink is drawn as one fixed filter colour, weighted by how much of a pixel its dots cover, "
    "and overlapping inks multiply. They approximate the inks on paper (a red may show orange, a dark blue near "
    "black); the preview of each ink alone shows exactly where its dots are.</p>\n";

std::vector<std::string> SplitTabs(const std::string& s)
{
    std::vector<std::string> cells;
    size_t at = 0;
    // "a\tb\t" yields "a", "b" and ""; a string with no tab yields itself as the only cell.
    for (size_t tab; (tab = s.find('\t', at)) != std::string::npos; at = tab + 1) cells.push_back(s.substr(at, tab - at));
    cells.push_back(s.substr(at));
    return cells;
}

// Why `text`, a file's start or whole, is no fragment; empty when it is.
std::string BodyFault(const std::string& text)
{
    // A finished page starts with the doctype, so once a fragment is finished it is refused for
    // both appending and finishing.
    if (text.rfind("<!DOCTYPE", 0) == 0) return "a finished page already";
    // sizeof counts the terminating NUL, hence the - 1.
    if (text.compare(0, sizeof kSectionStart - 1, kSectionStart) != 0)
        return "not an index page's fragment (it does not begin with a section as the tools write them)";
    return {};
}

}  // namespace

std::string FragmentFault(const std::string& path, bool finishing)
{
    struct stat st {};
    // While appending, a missing file is accepted, because the first fragment creates it.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT && !finishing ? std::string() : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory, not an index page's fragment";
    // A path that WrittenDirectly accepts is appended to without being read, but it cannot be
    // finished, because finishing reads the file back.
    if (WrittenDirectly(path)) return finishing ? "not an index page's fragment (not a file)" : std::string();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string("cannot read: ") + std::strerror(errno);
    // Sixteen bytes hold both "<!DOCTYPE" and the section start, which is all that BodyFault
    // compares.
    char start[16] = {};
    const size_t n = std::fread(start, 1, sizeof start, f);
    std::fclose(f);
    // An empty file counts as an empty fragment when appending; when finishing, it fails
    // BodyFault.
    if (n == 0 && !finishing) return {};
    return BodyFault(std::string(start, n));
}

bool AppendToIndex(const std::string& path, const std::string& html)
{
    std::string body, why;
    if (!FragmentFault(path, false).empty()) return false;
    // The whole existing fragment is read and the new html added, then the file is written anew
    // through WriteFile; a file that does not exist yet starts empty. The reasons in why are
    // dropped, so only false signals a failure.
    if (!WrittenDirectly(path) && ::access(path.c_str(), F_OK) == 0 && !ReadText(path, &body, &why)) return false;
    body += html;
    return WriteFile(path, std::vector<uint8_t>(body.begin(), body.end()), &why);
}

bool FinishIndexPage(const std::string& path, const std::string& heading, const std::string& intro,
                     std::string* error)
{
    std::string body;
    if (!ReadText(path, &body, error)) {
        *error = path + ": " + *error;
        return false;
    }
    if (const std::string fault = BodyFault(body); !fault.empty()) {
        *error = path + ": " + fault;
        return false;
    }
    std::ostringstream toc, rows;
    std::istringstream lines(body);
    std::string line, id, summary;
    bool open = false;  // a section start seen, its heading not yet
    while (std::getline(lines, line)) {
        // A section start opens an entry; its id and summary are taken exactly as written, already
        // escaped.
        if (line.rfind("<section id=\"", 0) == 0) {
            id = Attribute(line, "id");
            summary = Attribute(line, "data-summary");
            open = true;
        } else if (open && line.rfind("<h2>", 0) == 0) {
            open = false;
            const size_t end = line.find("</h2>");
            // Without "</h2>", the rest of the line is taken as the title.
            const std::string title = line.substr(4, end == std::string::npos ? std::string::npos : end - 4);
            toc << "<li><a href=\"#" << id << "\">" << title << "</a></li>\n";
            if (summary.empty()) continue;
            const std::vector<std::string> cells = SplitTabs(summary);
            rows << "<tr>";
            for (size_t k = 0; k < cells.size(); ++k) {
                // A cell containing DIFFER or FAILED is marked bad, and that takes precedence over
                // alignment; columns 3 to 5 are right-aligned as numbers, column 0 links to its
                // section, and a non-empty column 2 is set as code.
                const bool bad = cells[k].find("DIFFER") != std::string::npos ||
                                 cells[k].find("FAILED") != std::string::npos;
                const bool num = k >= 3 && k <= 5;
                rows << "<td" << (bad ? " class=\"bad\"" : num ? " class=\"num\"" : "") << ">";
                if (k == 0) rows << "<a href=\"#" << id << "\">" << cells[k] << "</a>";
                else if (k == 2 && !cells[k].empty()) rows << "<code>" << cells[k] << "</code>";
                else rows << cells[k];
                rows << "</td>";
            }
            rows << "</tr>\n";
        }
    }
    std::string head = kHead;
    // The placeholder "%TITLE%" is 7 characters long.
    head.replace(head.find("%TITLE%"), 7, HtmlEscape(heading));
    std::ostringstream page;
    // intro is inserted as HTML, without escaping.
    page << head << "<h1>" << HtmlEscape(heading) << "</h1>\n" << intro << "\n";
    // The ink colour note appears only when some section shows a swatch.
    if (body.find("<span class=\"swatch\"") != std::string::npos) page << kInkColourNote;
    page << "<nav><h2>Contents</h2>\n<ol>\n<li><a href=\"#summary\">Summary</a></li>\n" << toc.str() << "</ol></nav>\n";
    page << "<section id=\"summary\">\n<h2>Summary</h2>\n<table>\n<tr>";
    for (const char* column : kSummaryColumns) page << "<th>" << column << "</th>";
    page << "</tr>\n" << rows.str() << "</table>\n</section>\n" << body << "</body></html>\n";
    const std::string text = page.str();
    // The finished page replaces the fragment at the same path, and BodyFault refuses that file
    // from then on.
    if (WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()), error)) return true;
    *error = path + ": " + *error;
    return false;
}

}  // namespace tools
