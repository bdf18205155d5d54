/*
 * Codes and decodes one component-row as a bit stream of events chosen against a per-component
 * CoderState. The events are runs equal to the row above, runs of the remembered values st.a and
 * st.b, single samples with a residual and a run, and literal sequences of residuals closed by an
 * end code and a run. EncodeRow takes the first event that applies at each position, writes its
 * state-dependent prefix and updates the state. The decoder must make the same updates in the same
 * order. DecodeRowPath chooses between DecodeRow and DecodeRowFast.
 */
#include "codec/rhv2/Rhv2LineCoder.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "codec/rhv2/Rhv2Codes.h"
#include "codec/rhv2/Rhv2RowEvents.h"

namespace rhv2 {
namespace {

constexpr uint64_t kByteLanes = 0x0101010101010101ull;

// Number of leading positions where a[i] == b[i], 8 bytes at a time.
inline uint32_t EqualLength(const uint8_t* a, const uint8_t* b, uint32_t n)
{
    uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Testing n - i >= 8 avoids the overflow that i + 8 could hit. The tail, and all of the
        // work on big-endian hosts, runs byte by byte.
        for (; n - i >= 8; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            // On little-endian hosts the first differing byte holds the lowest set bit: a first
            // difference at index 2 gives countr_zero in 16..23, and >> 3 turns that into 2.
            if (const uint64_t d = x ^ y) return i + static_cast<uint32_t>(std::countr_zero(d) >> 3);
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Number of leading samples equal to v.
inline uint32_t ValueLength(const uint8_t* a, uint8_t v, uint32_t n)
{
    uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Multiplying by kByteLanes copies v into all eight bytes, so one XOR compares eight
        // samples.
        const uint64_t y = kByteLanes * v;
        for (; n - i >= 8; i += 8) {
            uint64_t x;
            std::memcpy(&x, a + i, 8);
            if (const uint64_t d = x ^ y) return i + static_cast<uint32_t>(std::countr_zero(d) >> 3);
        }
    }
    while (i < n && a[i] == v) ++i;
    return i;
}

// A run of n samples from x, in a row with `left` samples from x on.
inline uint32_t CodedRun(uint32_t n, uint32_t left)
{
    // A run reaching the row's end is sent as 0: at x = 5 in a 12-wide row, a 7-sample run codes 0
    // and a 4-sample run codes 4.
    return n == left ? 0 : n;
}

inline Code Join(Code first, Code second)
{
    // second's bits go above first's len bits, so one Put writes both codes.
    return Code{first.bits | second.bits << first.len, first.len + second.len};
}

inline Code PrefixOf(const CoderState& st, Event e)
{
    // The prefix table's first row is state 2.
    return kPrefix.code[st.state - 2][e];
}

inline void PutRun(BitWriter& bw, uint32_t n)
{
    // Each kPieceContinue samples cost one continue piece, and the remainder goes as a final piece
    // below kPieceContinue.
    for (; n >= kPieceContinue; n -= kPieceContinue) bw.Put(kPiece[kPieceContinue]);
    bw.Put(kPiece[n]);
}

enum class Residual { kValue, kEnd, kBad };

inline Residual ReadResidual(BitReader& br, int& v)
{
    const ResidualPrefix rp = kResidualPrefix[br.Peek(kResidualPeekBits)];
    switch (rp.kind) {
    case kResZero:
        v = 0;
        br.Skip(rp.len);
        break;
    case kResMinus128:
        v = -128;
        br.Skip(rp.len);
        break;
    case kResEnd:
        br.Skip(rp.len);
        return br.Failed() ? Residual::kBad : Residual::kEnd;
    case kResCategory: {
        br.Skip(rp.len);
        const uint32_t k = rp.category;
        const uint32_t m = br.Take(k);
        // Category k reads k bits; with the top bit set the value is m, otherwise it is negative.
        // For k = 3, m = 5 gives 5 and m = 2 gives 2 + 1 - 8 = -5.
        v = (m >> (k - 1)) ? static_cast<int>(m) : static_cast<int>(m) + 1 - (1 << k);
        break;
    }
    default:
        return Residual::kBad;
    }
    return br.Failed() ? Residual::kBad : Residual::kValue;
}

}  // namespace

size_t EncodeRow(const uint8_t* p, const RowContext& ctx, CoderState& st, uint8_t* out, size_t cap, size_t maxBits)
{
    BitWriter bw(out, cap);
    const uint32_t w = ctx.width;
    const uint8_t* q = ctx.above;
    uint32_t x = 0;
    while (x < w) {
        // Stopping once the writer overflows or passes maxBits lets the caller fall back to a raw
        // row.
        if (bw.Overflow() || bw.BitCount() > maxBits) return SIZE_MAX;
        const uint8_t cur = p[x];
        const uint32_t left = w - x;

        if (ctx.useAbove && q[x] == cur) {
            const uint32_t n = EqualLength(p + x, q + x, left);
            bw.Put(PrefixOf(st, kAbove));
            PutRun(bw, CodedRun(n, left));
            AfterAboveRun(st, p[x + n - 1]);
            x += n;
            continue;
        }
        if (cur == st.a) {
            const uint32_t n = ValueLength(p + x, cur, left);
            const uint32_t coded = CodedRun(n, left);
            bw.Put(PrefixOf(st, kRunA));
            PutRun(bw, coded);
            NoteRun(st, coded);
            x += n;
            continue;
        }
        // A run of st.b is used only when st.b differs from st.a by more than 7.
        if (cur == st.b && std::abs(cur - st.a) > 7) {
            const uint32_t n = ValueLength(p + x, cur, left);
            const uint32_t coded = CodedRun(n, left);
            bw.Put(PrefixOf(st, kRunB));
            PutRun(bw, coded);
            AfterRunB(st, coded);
            x += n;
            continue;
        }
        // The residual is the difference mod 256 from the prediction, so the byte cast indexes the
        // whole table.
        const Code residual = kResidual[static_cast<uint8_t>(cur - Predict(p, ctx, x))];
        // A single is taken only when the next sample repeats, so its run is at least 1 unless the
        // row ends.
        if (left == 1 || p[x + 1] == cur) {
            const uint32_t r = left == 1 ? 0 : ValueLength(p + x + 1, cur, left - 1);
            const uint32_t coded = CodedRun(r, left - 1);
            // In state 4, a run equal to st.repeat is implied by the repeat prefix and is not
            // sent.
            if (st.state == 4 && coded == st.repeat) {
                bw.Put(Join(PrefixOf(st, kSingleRepeat), residual));
            } else {
                bw.Put(Join(PrefixOf(st, kSingle), residual));
                if (left > 1) PutRun(bw, coded);
            }
            AfterSingle(st, cur, coded);
            x += 1 + r;
            continue;
        }

        // Literal sequence: residuals until the row ends, or until the sample
        // just sent is followed by two more of the same value, which then go
        // as a run after the end code.
        bw.Put(Join(PrefixOf(st, kLiteral), residual));
        for (uint8_t s = cur;;) {
            AfterLiteralSample(st, s);
            if (++x == w) break;
            // Two more equal samples close the literal; the end code and the run cover them and
            // any that follow.
            if (x + 1 < w && p[x] == s && p[x + 1] == s) {
                const uint32_t n = ValueLength(p + x, s, w - x);
                const uint32_t coded = CodedRun(n, w - x);
                bw.Put(Bits(kEndText));
                PutRun(bw, coded);
                NoteRun(st, coded);
                x += n;
                break;
            }
            if (bw.Overflow() || bw.BitCount() > maxBits) return SIZE_MAX;
            s = p[x];
            bw.Put(kResidual[static_cast<uint8_t>(s - Predict(p, ctx, x))]);
        }
        st.state = 3;
    }
    // The last event may pass maxBits without a check inside the loop.
    if (bw.BitCount() > maxBits) return SIZE_MAX;
    return bw.Finish();
}

namespace {

// The reference reader as the event decoder wants it.
struct ReferenceReader {
    BitReader& br;
    bool Value(int& v) { return ReadResidual(br, v) == Residual::kValue; }
};

}  // namespace

bool DecodeRow(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st)
{
    BitReader br(in, len);
    ReferenceReader reader{br};
    const uint32_t w = ctx.width;
    uint32_t x = 0;
    while (x < w) {
        const uint8_t event = ReadEventPrefix(br, st);
        if (event == kEventCount) return false;
        if (event != kLiteral) {
            if (!DecodeEvent(reader, event, p, ctx, st, x)) return false;
            continue;
        }
        for (bool first = true;; first = false) {
            int v = 0;
            const Residual kind = ReadResidual(br, v);
            if (kind == Residual::kBad) return false;
            if (kind == Residual::kEnd) {
                uint32_t coded = 0;
                uint32_t n = 0;
                // An end code before any residual is invalid. Otherwise x > 0, and the run repeats
                // the previous sample.
                if (first || !ReadRunPieces(reader, w - x, coded, n)) return false;
                std::memset(p + x, p[x - 1], n);
                NoteRun(st, coded);
                x += n;
                break;
            }
            // The sum wraps mod 256, undoing the encoder's byte difference.
            const uint8_t s = static_cast<uint8_t>(Predict(p, ctx, x) + v);
            p[x] = s;
            AfterLiteralSample(st, s);
            if (++x == w) break;
        }
        st.state = 3;
    }
    // A reader that ran past len counts as failure even when the row is complete.
    return !br.Failed();
}

DecodeRowFn DecodeRowPath(SimdLevel level)
{
    return level == SimdLevel::Scalar ? DecodeRow : DecodeRowFast;
}

}  // namespace rhv2
