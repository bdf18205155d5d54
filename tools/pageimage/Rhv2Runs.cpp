#include "Rhv2Runs.h"

#include <algorithm>

#include "codec/rhv2/Rhv2Codes.h"
#include "codec/rhv2/Rhv2RowEvents.h"

namespace pageimage {

namespace {

enum class Residual { kValue, kEnd, kBad };

// One residual of the code: a value, the end of a literal stretch, or a
// code that is not one (or runs past the input).
Residual ReadResidual(rhv2::BitReader& br, int& v)
{
    const rhv2::ResidualPrefix rp = rhv2::kResidualPrefix[br.Peek(rhv2::kResidualPeekBits)];
    switch (rp.kind) {
    case rhv2::kResZero: v = 0; break;
    case rhv2::kResMinus128: v = -128; break;
    case rhv2::kResEnd: br.Skip(rp.len); return br.Failed() ? Residual::kBad : Residual::kEnd;
    case rhv2::kResCategory: {
        br.Skip(rp.len);
        const uint32_t k = rp.category;
        const uint32_t m = br.Take(k);
        v = (m >> (k - 1)) ? static_cast<int>(m) : static_cast<int>(m) + 1 - (1 << k);
        return br.Failed() ? Residual::kBad : Residual::kValue;
    }
    default: return Residual::kBad;
    }
    br.Skip(rp.len);
    return br.Failed() ? Residual::kBad : Residual::kValue;
}

// The reader the codec's run-piece decoder wants.
struct Values {
    rhv2::BitReader& br;
    bool Value(int& v) { return ReadResidual(br, v) == Residual::kValue; }
};

// The row above, walked left to right: the samples at never decreasing x.
class Above {
public:
    explicit Above(const SampleRuns& runs) : run_(runs.data()) {}

    uint8_t At(uint32_t x)
    {
        while (x - start_ >= run_->length) start_ += run_++->length;
        return run_->value;
    }

    // Appends samples [x, x + n) of the row above to `row`; the last of
    // them is returned.
    uint8_t Copy(uint32_t x, uint32_t n, SampleRuns* row)
    {
        const uint32_t end = x + n;
        At(x);
        for (;;) {
            const uint32_t runEnd = start_ + run_->length;
            const uint32_t take = std::min(runEnd, end) - x;
            AppendRun(row, take, run_->value);
            x += take;
            if (x == end) return run_->value;
            start_ = runEnd;
            ++run_;
        }
    }

private:
    const SampleRun* run_;
    uint32_t start_ = 0;  // the first sample of *run_
};

}  // namespace

bool DecodeRowRuns(const uint8_t* in, size_t len, const RunContext& context, rhv2::CoderState& st, SampleRuns* row)
{
    rhv2::BitReader br(in, len);
    Values values{br};
    Above above(*context.above);
    const uint32_t w = context.width;
    row->clear();
    // The prediction of sample x from the sample left of it (the last run's
    // value) and the one above, as the library's Predict.
    const auto predict = [&](uint32_t x) -> uint8_t {
        if (context.predictAbove)
            return x == 0 ? above.At(0) : static_cast<uint8_t>((row->back().value + above.At(x)) >> 1);
        return x == 0 ? 0 : row->back().value;
    };
    uint32_t x = 0;
    while (x < w) {
        const uint8_t event = rhv2::ReadEventPrefix(br, st);
        const uint32_t left = w - x;
        uint32_t coded = 0, n = 0;
        switch (event) {
        case rhv2::kAbove: {
            if (!context.useAbove || !rhv2::ReadRunPieces(values, left, coded, n)) return false;
            rhv2::AfterAboveRun(st, above.Copy(x, n, row));
            x += n;
            continue;
        }
        case rhv2::kRunA:
        case rhv2::kRunB:
            if (!rhv2::ReadRunPieces(values, left, coded, n)) return false;
            if (event == rhv2::kRunA) {
                AppendRun(row, n, st.a);
                rhv2::NoteRun(st, coded);
            } else {
                AppendRun(row, n, st.b);
                rhv2::AfterRunB(st, coded);
            }
            x += n;
            continue;
        case rhv2::kSingle:
        case rhv2::kSingleRepeat: {
            int v = 0;
            if (!values.Value(v)) return false;
            const uint8_t cur = static_cast<uint8_t>(predict(x) + v);
            if (event == rhv2::kSingleRepeat) {
                coded = st.repeat;
                n = coded == 0 ? left - 1 : coded;
                if (n > left - 1) return false;
            } else if (left > 1) {
                if (!rhv2::ReadRunPieces(values, left - 1, coded, n)) return false;
            }
            AppendRun(row, 1 + n, cur);
            rhv2::AfterSingle(st, cur, coded);
            x += 1 + n;
            continue;
        }
        case rhv2::kLiteral: break;
        default: return false;
        }
        // Residuals until the row ends or the end code, whose run repeats
        // the last sample.
        for (bool first = true;; first = false) {
            int v = 0;
            const Residual kind = ReadResidual(br, v);
            if (kind == Residual::kBad) return false;
            if (kind == Residual::kEnd) {
                if (first || !rhv2::ReadRunPieces(values, w - x, coded, n)) return false;
                row->back().length += n;
                rhv2::NoteRun(st, coded);
                x += n;
                break;
            }
            const uint8_t s = static_cast<uint8_t>(predict(x) + v);
            AppendRun(row, 1, s);
            rhv2::AfterLiteralSample(st, s);
            if (++x == w) break;
        }
        st.state = 3;
    }
    return !br.Failed();
}

}  // namespace pageimage
