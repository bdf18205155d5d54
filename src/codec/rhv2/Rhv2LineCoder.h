// The run/residual coder of one component-row and its inverse.
//
// Each component keeps a small state between rows: the prefix-code state
// (2, 3 or 4), the two recent values a and b, the last run length and the
// repeated run length. A run that reaches the end of the row is coded as
// length 0, and the run-length bookkeeping uses that coded value, so that
// encoder and decoder keep the same numbers.
#ifndef QZ_CODEC_RHV2_RHV2LINECODER_H
#define QZ_CODEC_RHV2_RHV2LINECODER_H

#include <cstddef>
#include <cstdint>

namespace rhv2 {

struct CoderState {
    uint32_t last;    // last run length
    uint32_t repeat;  // repeated run length
    uint8_t state;    // 2, 3 or 4
    uint8_t a;
    uint8_t b;
};

inline constexpr CoderState kInitialState{1, 1, 2, 255, 0};

// How a row is predicted: from the row above (q) or from the left only.
struct RowContext {
    const uint8_t* above;  // q[0..w): the row above (all zero before the first row)
    uint32_t width;
    bool useAbove;      // runs equal to the row above are coded
    bool predictAbove;  // residuals are taken against the row above too (not on the first row)
};

// Codes p[0..width) into out[0..cap). Returns the bytes written, or SIZE_MAX
// when the code does not fit cap or takes more than maxBits bits (the caller
// then falls back to raw samples and puts the state back).
size_t EncodeRow(const uint8_t* p, const RowContext& ctx, CoderState& st, uint8_t* out, size_t cap, size_t maxBits);

// Rebuilds p[0..width) from in[0..len). False on a code that is not valid in
// its state, a run past the row's end or a code that ends early.
bool DecodeRow(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st);

}  // namespace rhv2

#endif
