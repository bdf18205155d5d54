// How the raster commands of a page are read, and how well a reading fits
// the rows.
//
// A raster command names its colour and carries rows, but the stream does
// not say how many lines apart those rows print (the nozzles' pitch: the
// resolution command gives the rasters' resolution, not the nozzles'
// spacing), nor, in the model's layered-colour mode, that the rows from the
// second layer on print the second ink of the command's nozzle line. A
// reading (a pitch, layered or not) places every row on a line of an ink;
// a weave prints each line it passes over in one row or splits it between
// rows by overlap masks, so the right reading
// - prints no dot twice (a wrong one lays rows of different lines on each
//   other, and their dots collide),
// - leaves no line between a command's rows without a row of that ink
//   where the ink lies around it (a pitch too wide spreads each command's
//   rows with gaps no other command fills; a layered reading of a plain
//   weave leaves each ink the half of every band that the other layer's
//   rows print), and
// - keeps the ink within the page: none above its first line (where the
//   host's first row starts), none far below its length when the stream
//   gives it.
#ifndef QZ_TOOLS_STREAMINFO_RASTERFIT_H
#define QZ_TOOLS_STREAMINFO_RASTERFIT_H

#include <cstdint>
#include <string>

#include "RasterRows.h"

namespace streaminfo {

// Pitches a search tries.
constexpr int32_t kMaxPitch = 8;
// How many more inked rows a line (as a share) a larger pitch must gather
// to count as fitting better.
constexpr double kFitMargin = 0.02;
// The share of lines inside the commands' spans, where an ink lies, that
// may lack a row of that ink (a feature's edge, where the pass that would
// print a line has no dot of the ink and sends no command for it).
constexpr double kMaxHoles = 0.25;

// A reading in words: "2 line(s) apart", layered ones with their inks.
std::string Describe(const Reading& reading);

// What the rows tell of a reading before any dot is placed.
struct RowFit {
    double holes = 0;        // share of lines inside a command's span and an ink's inked lines that no row of the ink covers
    int64_t inkTop = 0;      // the line of the highest inked row (0 when none)
    int64_t inkEnd = 0;      // the line below the lowest inked row
    double rowsPerLine = 0;  // inked rows an inked line of an ink gets, on average
};

// Measures the rows of a page's raster commands under `reading`; `layers`
// applies to a layered reading only. Its work and memory follow the rows.
RowFit MeasureRows(const PageRows& rows, const Reading& reading, const RowLayers& layers);

// Whether the rows can be read layered at all: every command names the
// first ink of a pair, none a second ink, and some command reaches the
// second layer's rows.
bool Layerable(const PageRows& rows, const RowLayers& layers);

// Why the rows do not fit: empty when they do. `paperLines` is the page's
// length in lines, 0 when the stream does not give it.
std::string RowMisfit(const RowFit& fit, int64_t paperLines);

}  // namespace streaminfo

#endif
