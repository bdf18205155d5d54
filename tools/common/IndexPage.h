// The demo's index page: sections that the tools append one by one to a
// fragment file, then one pass that wraps them into the page with a head,
// a table of contents and a summary table at the top.
//
// Images are shown as they are: at 1:1 when they fit the column, otherwise
// shrunk smoothly by a whole factor that the caption states, each a link to
// itself at full size; a crop shows a region of an image at 1:1.
//
//   std::string html = tools::SectionStart({"raster-1pass", "one pass", {cells...}});
//   html += tools::HtmlFigure("raster-1pass-p1-dots.png", 1200, 800, "decoded dots");
//   html += "</section>\n";
//   ... appended to index.html by each tool ...
//   tools::FinishIndexPage("index.html", "Print streams", &error);
#ifndef QZ_TOOLS_COMMON_INDEXPAGE_H
#define QZ_TOOLS_COMMON_INDEXPAGE_H

#include <string>
#include <vector>

namespace tools {

std::string HtmlEscape(const std::string& s);

// Width and height from a PNG file's header; false when the file is not a
// PNG.
bool PngSize(const std::string& path, int* width, int* height);

// Widest an image is shown before it is shrunk, in CSS pixels.
constexpr int kShownWidth = 400;

// A figure of a width x height image: 1:1 up to kShownWidth, else shrunk by
// ceil(width / kShownWidth), said in the caption.
std::string HtmlFigure(const std::string& file, int width, int height, const std::string& caption);

// A region of an image at 1:1: dots [x, x + width) of lines [y, y + height).
struct Crop {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    // The part that lies on an image of w x h.
    Crop Within(int w, int h) const
    {
        const int x0 = x < w ? x : w, y0 = y < h ? y : h;
        return {x0, y0, (x + width < w ? x + width : w) - x0, (y + height < h ? y + height : h) - y0};
    }
};
// Parses "x,y,width,height"; false on anything else.
bool ParseCrop(const std::string& text, Crop* crop);
std::string HtmlCrop(const std::string& file, const Crop& crop, const std::string& caption);

// The start of a section: its anchor, heading and, when `summary` is not
// empty, its row of the summary table (cells as plain text, in the order of
// kSummaryColumns; the first is the stream's file name, linked).
struct IndexEntry {
    std::string id, title;
    std::vector<std::string> summary;
};
inline constexpr const char* kSummaryColumns[] = {"stream",          "route", "options", "pages", "bytes",
                                                  "bytes per pixel", "dot counts"};
std::string SectionStart(const IndexEntry& entry);

// A section's id from a file name: letters, digits, '-' and '_' kept, the
// rest '-'.
std::string SectionId(const std::string& name);

// Why the file at `path` is no fragment the tools write: it does not begin
// with a section (SectionStart), or is a finished page already. A missing or
// empty file, or a device or FIFO (written directly), takes a first section
// unless `finishing` (FinishIndexPage needs a fragment). Empty when it is.
std::string FragmentFault(const std::string& path, bool finishing);

// Appends `html` to the fragment file, an output (OutputFile.h): the old
// fragment and `html` written beside it and renamed over it; false when it
// cannot be written or holds no fragment (FragmentFault).
bool AppendToIndex(const std::string& path, const std::string& html);

// Rewrites the fragment file at `path` as the whole page: head, heading,
// `intro` (HTML), when the sections show ink swatches a note that their
// colours only approximate the inks, the table of contents, the summary
// table, the sections.
// False with "path: reason" in `error` when the file cannot be read or
// written or holds no fragment (FragmentFault), and then it is as it was.
bool FinishIndexPage(const std::string& path, const std::string& heading, const std::string& intro,
                     std::string* error);

}  // namespace tools

#endif
