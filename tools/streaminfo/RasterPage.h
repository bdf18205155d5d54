// One page of a raster stream decoded into dots in the page's own frame:
// every feed counted from the page's start (the upper skip the page's
// commands send before the first pass included), so line 0 and dot 0 are
// the page's top-left corner, where the host's first row starts.
//
// The rows of one raster command lie `pitch` lines apart. The stream's
// commands do not carry it (the resolution command gives the rasters'
// resolution, not the nozzles' spacing), so it is found from the rows
// themselves: a weave prints a line of an ink in one pass or splits it
// between passes by overlap masks, and only the right pitch gathers the
// parts of each line onto it; a wrong one scatters them over other lines
// (fewer inked rows a line) or lays rows of different lines on each other
// (their dots collide). With pitch 0 the tool takes the pitch that fits
// best; a given pitch is kept, and the page says when another fits better.
#ifndef QZ_TOOLS_STREAMINFO_RASTERPAGE_H
#define QZ_TOOLS_STREAMINFO_RASTERPAGE_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/JobStream.h"
#include "support/RasterStream.h"

namespace streaminfo {

// The layered-colour rows of a model: code -> (first row, ink) (see
// qztest::RasterGeometry::layers).
using RowLayers = std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>>;

// Pitches tried.
constexpr int32_t kMaxPitch = 8;
// How many more inked rows a line (as a share) a larger pitch must gather
// to count as fitting better.
constexpr double kFitMargin = 0.02;
// Bits of a dot in the raster commands the model's streams carry.
constexpr int kDotBits = 2;

struct RasterPage {
    std::unique_ptr<qztest::RasterStream> dots;  // canvas over `extent`
    qztest::RasterExtent extent;  // where the raster commands print, from the page's corner
    qztest::RasterExtent ink;     // where dots were printed; empty when none
    int32_t pitch = 1;
    bool pitchFound = false;  // found from the rows, not given
    int32_t fits = 0;         // a given pitch that fits worse than another: that one, else 0
    double rowsPerLine = 0;   // inked rows an inked line of an ink gets, on average
    long repeated = 0;        // dots printed more than once
    std::string error;        // the raster part could not be decoded

    // Dot value at a line and dot of the page (0 off the canvas) in one
    // ink's canvas.
    uint8_t At(const std::vector<uint8_t>& plane, int32_t line, int32_t dot) const
    {
        const int32_t y = line - extent.firstLine, x = dot - extent.firstDot;
        const int32_t w = extent.endDot - extent.firstDot, h = extent.endLine - extent.firstLine;
        return y < 0 || y >= h || x < 0 || x >= w ? 0 : plane[static_cast<size_t>(y) * w + x];
    }
};

// Decodes the raster part of page `span`; `pitch` 0 finds it.
double RowsPerLine(const std::vector<qztest::RasterStream::HeaderRow>& rows, int32_t pitch, const RowLayers& layers);
RasterPage DecodeRasterPage(const qztest::StreamBytes& stream, const std::vector<qztest::JobItem>& items,
                            qztest::PageSpan span, int32_t pitch, const RowLayers& layers);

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

// Writes the frame of the page as previews: per ink a PGM and PNG
// (`prefix`-ink<code>) and all inks composited (`prefix`-dots), one pixel
// for step x step dots, step 1 unless the frame's longer side passes 1200.
// The composite comes first. False when a file cannot be written.
bool WritePreviews(const std::string& prefix, const RasterPage& page, const Frame& frame,
                   std::vector<Written>* written);

}  // namespace streaminfo

#endif
