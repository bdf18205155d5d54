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

#include "platform/SimdLevel.h"

namespace rhv2 {

struct CoderState {
    uint32_t last;    // last run length
    uint32_t repeat;  // repeated run length
    uint8_t state;    // 2, 3 or 4
    uint8_t a;
    uint8_t b;

    bool operator==(const CoderState&) const = default;
};

inline constexpr CoderState kInitialState{1, 1, 2, 255, 0};

// How a row is predicted: from the row above (q) or from the left only.
struct RowContext {
    const uint8_t* above;  // q[0..w): the row above (all zero before the first row)
    uint32_t width;
    bool useAbove;      // runs equal to the row above are coded
    bool predictAbove;  // residuals are taken against the row above too (not on the first row)
};

// Run-length bookkeeping after a coded run length.
inline void NoteRun(CoderState& st, uint32_t coded)
{
    if (coded == st.last) st.repeat = coded;
    else st.last = coded;
}

// State changes after each event, shared by the encoder and the decoder.
inline void AfterAboveRun(CoderState& st, uint8_t end)
{
    if (end != st.a) st.b = st.a;
    st.a = end;
}

inline void AfterRunB(CoderState& st, uint32_t coded)
{
    const uint8_t b = st.b;
    st.b = st.a;
    st.a = b;
    NoteRun(st, coded);
    st.state = 2;
}

inline void AfterSingle(CoderState& st, uint8_t value, uint32_t coded)
{
    NoteRun(st, coded);
    st.b = st.a;
    st.a = value;
    st.state = 4;
}

inline void AfterLiteralSample(CoderState& st, uint8_t value)
{
    if (value != st.a) {
        st.b = st.a;
        st.a = value;
    }
}

// Prediction of sample x: from the left neighbour, or the mean of the left
// neighbour and the sample above when predicting from the row above.
inline uint8_t Predict(const uint8_t* p, const RowContext& c, uint32_t x)
{
    if (c.predictAbove) return x == 0 ? c.above[0] : static_cast<uint8_t>((p[x - 1] + c.above[x]) >> 1);
    return x == 0 ? 0 : p[x - 1];
}

// Codes p[0..width) into out[0..cap). Returns the bytes written, or SIZE_MAX
// when the code does not fit cap or takes more than maxBits bits (the caller
// then falls back to raw samples and puts the state back).
size_t EncodeRow(const uint8_t* p, const RowContext& ctx, CoderState& st, uint8_t* out, size_t cap, size_t maxBits);

// Rebuilds p[0..width) from in[0..len). False on a code that is not valid in
// its state, a run past the row's end or a code that ends early.
bool DecodeRow(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st);

// The row decoders: the reference above and the fast one
// (Rhv2LineDecoderFast.cpp: 8-byte bit reads, one table lookup per residual
// for its value and length, a literal loop per prediction mode that tests
// the input's end once per row). Both give the same samples, state and
// result for every row they accept, and refuse the same rows.
using DecodeRowFn = bool (*)(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st);
bool DecodeRowFast(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st);
// The decoder of an instruction-set level: the reference for Scalar.
DecodeRowFn DecodeRowPath(SimdLevel level);

}  // namespace rhv2

#endif
