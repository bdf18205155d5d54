// A page's raster rows as the stream reader keeps them: indexed in one walk
// of the page's commands (where each command prints, which of its rows
// carry a dot and where their bytes are), placed on the page under a
// reading, and decoded again ink by ink and line by line where they are
// needed. Nothing is sized by where the rows print: the index follows the
// rows the stream carries, a decoded line the rows that meet on it.
#ifndef QZ_TOOLS_STREAMINFO_RASTERROWS_H
#define QZ_TOOLS_STREAMINFO_RASTERROWS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RasterStream.h"
#include "JobStream.h"

namespace streaminfo {

// The layered-colour rows of a model: code -> (first row, ink) (see
// jobstream::RasterGeometry::layers).
using RowLayers = std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>>;

// How a page's rows are read: how many lines apart a command's rows lie,
// and whether the model's layered colours split them.
struct Reading {
    int32_t pitch = 1;
    bool layered = false;  // the model's layered colours split each command's rows
    bool operator==(const Reading&) const = default;
};

// The ink of row `row` of a command of `code`: the last layer it reaches.
uint8_t InkOf(uint8_t code, uint32_t row, const RowLayers& layers);

struct PageRows {
    // A row with a dot: its command, its place there, where its bytes start
    // and its first and last dot with ink, counted from the row's start.
    struct Inked {
        size_t at;
        uint32_t command, row;
        uint32_t first, last;
    };
    jobstream::ByteView bytes;                       // the stream the page's rows lie in
    std::vector<jobstream::RasterCommand> commands;  // those with rows of at least one byte, in stream order
    std::vector<Inked> inked;                     // in stream order
};

// Walks `ranges` of `bytes` (the pass engine's part of a page in the
// stream, jobstream::PassRanges; head position 0 at its start; remapped
// colours' rows take `remappedBits` bits a dot) and keeps a view of the
// bytes with the index: they must outlive `rows`. False with `error` set
// when they cannot be walked.
bool IndexRows(jobstream::ByteView bytes, const std::vector<jobstream::ByteRange>& ranges, uint32_t remappedBits,
               PageRows* rows, std::string* error);

// A row with a dot where a reading puts it: its ink, its line, and the dots
// [first, end) from the page's left edge that its inked dots span.
struct PlacedRow {
    int64_t line, first, end;
    uint32_t inked;  // PageRows::inked
    uint8_t ink;
};

// Every row with a dot under `reading`, sorted by ink, line and first dot.
std::vector<PlacedRow> Place(const PageRows& rows, const Reading& reading, const RowLayers& layers);

// Receives the dots of one ink on one line: the values (0 none, else the
// dot's size) of dots [first, first + n) from the page's left edge.
using LineDots = std::function<void(uint8_t ink, int64_t line, int64_t first, const uint8_t* values, size_t n)>;

// Decodes the rows placed[from, to) (whole inks), hands each stretch of a
// line that rows cover to `visit` (a dot printed by two rows holds both
// values, or'ed) and returns the dots printed more than once. Without
// `visit` it only counts those, and decodes only rows that meet another.
long DecodeLines(const PageRows& rows, const std::vector<PlacedRow>& placed, size_t from, size_t to,
                 const LineDots* visit);

}  // namespace streaminfo

#endif
