// A per-pixel model of hybrid error diffusion written straight from its
// description: separate current-line and next-line error arrays, every tap
// applied with its composed shifts, the filter sets parsed from the text of
// their tables, and the end-of-line rules of the single-row kernels applied
// explicitly to the resulting row.
#ifndef QZ_TESTS_HALFTONE_BINARIZE_HYBRIDEDMODEL_H
#define QZ_TESTS_HALFTONE_BINARIZE_HYBRIDEDMODEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DitherFixture.h"
#include "halftone/data/JFKZRAS2DthData.h"

namespace hybridtest {

// A pattern: weight in 32nds by offset, for the same line and the next.
struct Pattern {
  std::map<int, int> same, next;
};
using FilterSet = std::vector<Pattern>;  // P0..P5

// Filter sets by name: "1x1-A", "1x1-B", "2x1", "4x1", "1x2".
const FilterSet& Filter(const std::string& name);

struct Line {
  int bits = 1;
  int dotKey = 0;  // 2 bits: index of the diffused value
  std::string filter;
  int32_t x = 0, w = 0;
  uint32_t xo = 0, yo = 0, line = 0;
  std::vector<uint8_t> ink;   // by column
  std::vector<uint32_t> sml;  // intent-0 values
  const int32_t* thresh = nullptr;  // T1, T2
};

// The matrix as the kernels are handed it.
JFKDthSingleInfo InfoOf(const dithertest::Matrix& m);

// Applies the line to out (bytes), counters (indexed by code) and row
// (column c at index c + 30).
void Model(const Line& l, const dithertest::Matrix& m, std::vector<uint8_t>& out, uint32_t* counters,
           std::vector<int32_t>& row);

}  // namespace hybridtest

#endif
