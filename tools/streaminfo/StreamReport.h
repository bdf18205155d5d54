// What qz_streaminfo found in one print stream, gathered for the demo's
// index page: pages, bytes, dots per ink beside the stream's own counts,
// and the preview images written.
#ifndef QZ_TOOLS_STREAMINFO_STREAMREPORT_H
#define QZ_TOOLS_STREAMINFO_STREAMREPORT_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "IndexPage.h"

namespace streaminfo {

using DotCounts = std::array<long, 4>;  // by dot value 0 (unused), small, medium, large

struct Preview {
    std::string file;  // PNG file name, beside the index page
    std::string caption;
    int width = 0, height = 0;  // pixels
    bool cropped = false;       // shown as the labels' 1:1 crop too
};

struct PageReport {
    std::string summary;             // one line: frame and where the ink is, or what was decoded
    std::vector<std::string> notes;  // what the reader should know (pitch found, dots outside the frame)
    std::vector<Preview> previews;
    size_t count = 1;                // the pages it stands for: a run of blank pages is one
};

// One plane of the stream's end-of-job dot counts (tens of thousands).
struct PlaneCount {
    std::array<uint32_t, 3> own{};  // small, medium, large
    int inkCode = -1;               // the plane's ink, -1 when not known
    bool compared = false, agree = false;
    std::array<long, 3> decoded{};  // the decoded dots, the same unit
};

// One job of the stream: its bytes, its pages and its dots beside its own
// counts (each job is checked on its own).
struct JobReport {
    size_t firstByte = 0, endByte = 0;  // the job's bytes [firstByte, endByte) of the stream
    size_t firstPage = 0, pages = 0;    // its pages' entries: StreamReport::pages [firstPage, firstPage + pages)
    bool pageImage = false;
    std::map<uint8_t, DotCounts> dots;  // decoded dots per ink code, whole job
    bool hasCounts = false;
    std::vector<PlaneCount> counts;
    size_t undecoded = 0;  // pages beyond what the reader decodes: the counts are not compared
};

struct StreamReport {
    std::string path;
    size_t bytes = 0, commands = 0;
    long long pixels = 0;  // of the pages' frames (raster) or decoded images (page image)
    std::string pixelsOf;  // which pixels those are, in words
    size_t screenTableBytes = 0;  // page image: the bytes of its screen tables (slut data)
    std::vector<JobReport> jobs;  // in stream order; with several, each problem names its job
    std::vector<PageReport> pages;
    std::vector<std::string> problems;
    std::vector<std::string> files;  // preview files written (or tried)
    std::string failure;             // why the read failed: "<file>: <reason>"
};

// The labels the index shows beside the report.
struct StreamLabels {
    std::string title;    // the route in words
    std::string options;  // how the stream was made
    std::string route;    // the route and interface; empty: told by the stream
    std::string input;    // the input image's PNG, beside the index page
    tools::Crop crop;     // a region shown at 1:1 from the input and the composite previews
};

// Appends the stream's section to the index page's fragment file
// (tools::FinishIndexPage makes the page of it).
bool AppendHtmlSection(const std::string& htmlPath, const StreamReport& report, const StreamLabels& labels);

// Appends the section of a stream whose job failed: `why` in place of the
// read-back.
bool AppendFailedSection(const std::string& htmlPath, const std::string& streamPath, const StreamLabels& labels,
                         const std::string& why);

}  // namespace streaminfo

#endif
