// One page of a raster stream read into dots in the page's own frame:
// every feed counted from the page's start (the upper skip the page's
// commands send before the first pass included), so line 0 and dot 0 are
// the page's top-left corner, where the host's first row starts.
//
// Each raster command's bits byte gives the bits a dot of its rows (a
// remapped colour's reads 3 and says nothing: its rows take the bits the
// job's other commands give). How far apart the rows of one command lie and
// whether they carry the model's layered colours the commands do not say:
// the reading that fits the rows (RasterFit.h) is found, unless given.
// A layered reading is taken when the rows can be layered and one fits;
// then the smallest pitch under which inked lines gather the most inked
// rows. A given reading is kept, and the page says when it does not fit and
// which one does.
//
// The page keeps its rows indexed (RasterRows.h), not a canvas: a reading
// is tried on the rows and on the lines where rows of one ink meet (only
// there can a dot be printed twice), and the dots are counted and the
// previews drawn line by line from the rows, so the memory follows the
// rows the stream carries, not how far apart it places them.
#ifndef QZ_TOOLS_STREAMINFO_RASTERPAGE_H
#define QZ_TOOLS_STREAMINFO_RASTERPAGE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RasterFit.h"
#include "RasterRows.h"
#include "JobStream.h"

namespace streaminfo {

// What the stream's other commands tell of a page's raster commands.
struct PageFacts {
    uint32_t remappedBits = 2;   // bits a dot of a remapped colour's rows
    bool remappedTold = true;    // false: no command of the job tells them, 2 is assumed
    int64_t paperLines = 0;      // the page's length in lines (page format command); 0: not told
};

// The commands of the job up to the end of `span` give the page's facts.
PageFacts PageFactsOf(const std::vector<jobstream::JobItem>& items, jobstream::PageSpan span);

// The same for each page of a job in turn, the job's items walked once.
class PageFactsWalk {
public:
    explicit PageFactsWalk(const std::vector<jobstream::JobItem>& items);
    // The facts of `span`, a page after those asked for before.
    PageFacts Next(jobstream::PageSpan span);

private:
    const std::vector<jobstream::JobItem>& items_;
    PageFacts facts_;
    bool sameUnit_ = true;
    size_t at_ = 0;  // the items walked
};

// What the user gives: pitch 0 and layered false leave them to the search.
struct ReadRequest {
    int32_t pitch = 0;
    bool layered = false;
};

// How far from the page's corner, either way, this reader places ink (in
// lines and in dots): frames and previews count in 32 bits.
constexpr int64_t kMaxPlace = int64_t{1} << 30;

// The dots of one ink on a page.
struct InkDots {
    uint32_t bits = 0;               // the most bits a dot any row of the ink has
    std::array<long, 4> dots{};      // dots by value: [1] small, [2] medium, [3] large
};

struct RasterPage {
    PageRows rows;                   // the page's rows
    std::vector<PlacedRow> placed;   // its rows with a dot, placed under `reading`
    jobstream::RasterExtent extent;     // where the raster commands print, from the page's corner
    jobstream::RasterExtent ink;        // where dots were printed; empty when none
    std::map<uint8_t, InkDots> inks; // every ink a row goes to
    Reading reading;
    bool pitchFound = false;    // the pitch found from the rows, not given
    bool layeredFound = false;  // layered colours found from the rows, not given
    double rowsPerLine = 0;     // inked rows an inked line of an ink gets, on average
    long repeated = 0;          // dots printed more than once
    std::string misfit;         // why the reading taken does not fit the rows; empty when it does
    Reading fits;               // a given reading that fits worse than another: that one; pitch 0: none
    std::string error;          // the raster part could not be decoded
    bool beyondLimit = false;   // why: its ink lies farther than kMaxPlace (not a damaged stream)

    // The largest value a dot of the ink takes (1 for one bit a dot).
    uint8_t Full(uint8_t code) const
    {
        return static_cast<uint8_t>((1u << std::max(1u, inks.at(code).bits)) - 1);
    }
};

// Reads the raster part of page `span`; `layers` are the model's layered
// colours, tried when the rows can carry them.
RasterPage DecodeRasterPage(jobstream::ByteView stream, const std::vector<jobstream::JobItem>& items,
                            jobstream::PageSpan span, const ReadRequest& request, const PageFacts& facts,
                            const RowLayers& layers);

// The frame a preview shows: dots [0, width) of lines [0, height).
struct Frame {
    int32_t width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Dots printed outside the frame (they count, but no preview shows them).
long DotsOutside(const RasterPage& page, const Frame& frame);

// How an ink darkens white paper where it covers it fully (the share of
// red, green and blue it lets through), and its name in the models.
struct InkLook {
    std::string name;
    std::array<double, 3> filter;
};
InkLook LookOf(uint8_t code);

// One preview written: its file (without folder) and size in pixels.
struct Written {
    std::string file, caption;
    int width = 0, height = 0;
};

// How many dots across and down one preview pixel stands for: 1 unless the
// frame's longer side passes kMaxPreviewSide.
constexpr int32_t kMaxPreviewSide = 1200;
int32_t PreviewStep(const Frame& frame);

// Writes the frame of the page as previews: per ink a PGM and PNG
// (`prefix`-ink<code>) and all inks composited (`prefix`-dots), one pixel
// for PreviewStep x PreviewStep dots. The composite comes first. Every
// file it tried to write is added to `files`. False when a file cannot be
// written.
bool WritePreviews(const std::string& prefix, const RasterPage& page, const Frame& frame,
                   std::vector<Written>* written, std::vector<std::string>* files);

}  // namespace streaminfo

#endif
