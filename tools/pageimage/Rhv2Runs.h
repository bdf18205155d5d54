// The RHV2 run/residual code of one component-row read as runs of equal
// samples instead of samples: a run of the code (a run of a or b, a single
// sample and its repeats, the end of a literal stretch) becomes one run, a
// run equal to the row above takes the above row's runs it covers, and a
// literal sample a run of one. So the work follows the code's bytes, not the
// row's width: a flat row of a million samples codes in a few bits and
// reads as one run. The runs, the verdict and the coder state equal the
// library's row decoders' samples, verdict and state for every code, valid
// or not.
//
//   pageimage::SampleRuns above{{width, 0}}, row;  // a strip's first row: zeros above
//   rhv2::CoderState st = rhv2::kInitialState;
//   if (!pageimage::DecodeRowRuns(code, size, {&above, width, true, false}, st, &row)) ...
#ifndef QZ_TOOLS_PAGEIMAGE_RHV2RUNS_H
#define QZ_TOOLS_PAGEIMAGE_RHV2RUNS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/rhv2/Rhv2LineCoder.h"

namespace pageimage {

// `length` (at least 1) samples of `value`.
struct SampleRun {
    uint32_t length;
    uint8_t value;
    bool operator==(const SampleRun&) const = default;
};
// A row as runs in order, two neighbours never of one value.
using SampleRuns = std::vector<SampleRun>;

// As rhv2::RowContext, with the row above as runs covering `width` samples.
struct RunContext {
    const SampleRuns* above;
    uint32_t width;
    bool useAbove;
    bool predictAbove;
};

// Reads in[0..len) into `row` (replaced) and moves `st` on as the library's
// row decoder does; false on a code the library's decoder refuses (a code
// not valid in its state, a run past the row's end, a code that ends
// early), `row` and `st` then unspecified.
bool DecodeRowRuns(const uint8_t* in, size_t len, const RunContext& context, rhv2::CoderState& st, SampleRuns* row);

// Appends `length` samples of `value` to `row`, joined to its last run when
// that has the same value.
inline void AppendRun(SampleRuns* row, uint32_t length, uint8_t value)
{
    if (!row->empty() && row->back().value == value) row->back().length += length;
    else row->push_back({length, value});
}

}  // namespace pageimage

#endif
