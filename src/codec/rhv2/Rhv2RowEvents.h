// The events of a coded row other than the literal sequence, decoded the
// same way by both row decoders; only how they read bits differs. Reader
// gives Value(int&): a residual, false on the end code or a bad one.
#ifndef QZ_CODEC_RHV2_RHV2ROWEVENTS_H
#define QZ_CODEC_RHV2_RHV2ROWEVENTS_H

#include <bit>
#include <cstring>

#include "codec/rhv2/Rhv2Codes.h"
#include "codec/rhv2/Rhv2LineCoder.h"

namespace rhv2 {

// The next event's prefix (ones closed by a zero) in the coder's state,
// taken from the bits; kEventCount when it is not valid there. Bits gives
// Peek(n) and Skip(n).
template <class Bits>
uint8_t ReadEventPrefix(Bits& br, const CoderState& st)
{
    const uint32_t ones = static_cast<uint32_t>(std::countr_one(br.Peek(kMaxPrefixOnes + 1)));
    if (ones > kMaxPrefixOnes) return kEventCount;
    const uint8_t event = kPrefix.byOnes[st.state - 2][ones];
    if (event != kEventCount) br.Skip(ones + 1);
    return event;
}

// A run length sent as pieces (residuals of PieceValue; 255 means more
// follow) for a run starting with `room` samples left. coded: the value sent
// (0 = to the end); n: the samples it covers.
template <class Reader>
bool ReadRunPieces(Reader& reader, uint32_t room, uint32_t& coded, uint32_t& n)
{
    uint32_t total = 0;
    for (;;) {
        int v = 0;
        if (!reader.Value(v)) return false;
        const uint32_t piece = PieceFromValue(v);
        total += piece;
        if (total > room) return false;
        if (piece != kPieceContinue) break;
    }
    coded = total;
    n = total == 0 ? room : total;
    return true;
}

// Decodes one run or single event at x (its prefix already taken) and moves
// x past it; false on a bad code or a run past the row's end.
template <class Reader>
bool DecodeEvent(Reader& reader, uint8_t event, uint8_t* p, const RowContext& ctx, CoderState& st, uint32_t& x)
{
    const uint32_t left = ctx.width - x;
    uint32_t coded = 0;
    uint32_t n = 0;
    switch (event) {
    case kAbove:
        if (!ctx.useAbove || !ReadRunPieces(reader, left, coded, n)) return false;
        std::memcpy(p + x, ctx.above + x, n);
        AfterAboveRun(st, p[x + n - 1]);
        x += n;
        return true;
    case kRunA:
        if (!ReadRunPieces(reader, left, coded, n)) return false;
        std::memset(p + x, st.a, n);
        NoteRun(st, coded);
        x += n;
        return true;
    case kRunB:
        if (!ReadRunPieces(reader, left, coded, n)) return false;
        std::memset(p + x, st.b, n);
        AfterRunB(st, coded);
        x += n;
        return true;
    case kSingle:
    case kSingleRepeat: {
        int v = 0;
        if (!reader.Value(v)) return false;
        const uint8_t cur = static_cast<uint8_t>(Predict(p, ctx, x) + v);
        p[x] = cur;
        if (event == kSingleRepeat) {
            coded = st.repeat;
            n = coded == 0 ? left - 1 : coded;
            if (n > left - 1) return false;
        } else if (left > 1) {
            if (!ReadRunPieces(reader, left - 1, coded, n)) return false;
        }
        std::memset(p + x + 1, cur, n);
        AfterSingle(st, cur, coded);
        x += 1 + n;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace rhv2

#endif
