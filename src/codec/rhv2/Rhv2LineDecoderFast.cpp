// The fast decoder of one run/residual component-row: the same samples,
// coder state and result as DecodeRow for every row.
// - Bits sit in a 64-bit word refilled by one 8-byte load while 8 input bytes
//   remain (least significant bit first, as the coder writes them).
// - One lookup in a 2^13-entry table gives a residual's value and its whole
//   code length (prefix and magnitude bits), or marks the end code.
// - Bits past the input read as zero and only a count of those added is
//   kept; a row that took more bits than it has fails once, at its
//   end, where the reference fails at the first bit it lacks (the row is
//   refused either way and the samples of a refused row are not used).
// - The literal loop is instantiated per prediction mode.
#include <bit>
#include <cstring>

#include "codec/rhv2/Rhv2Codes.h"
#include "codec/rhv2/Rhv2LineCoder.h"
#include "codec/rhv2/Rhv2RowEvents.h"

namespace rhv2 {
namespace {

// Residual table entry: code length (bits 0-3: prefix and magnitude bits),
// kind (bits 4-5), value (bits 8-15, two's complement). A value entry's low
// six bits are its length alone, so the shift that takes the code needs no
// mask of its own (x86 shifts use the low six bits of the count).
constexpr uint32_t kResidualBits = 13;  // the longest residual code: "111110" and 7 bits
enum : uint16_t { kValueKind = 0, kEndKind = 1 << 4, kBadKind = 2 << 4, kKindMask = 3 << 4, kLengthMask = 15 };
constexpr uint16_t kValueLength = 63;  // a value entry & 63: its length

constexpr uint16_t ResidualEntry(uint32_t peek)
{
    const ResidualPrefix rp = kResidualPrefix[peek & ((1u << kResidualPeekBits) - 1)];
    switch (rp.kind) {
    case kResZero: return static_cast<uint16_t>(kValueKind | rp.len);
    case kResMinus128: return static_cast<uint16_t>(kValueKind | rp.len | 0x80 << 8);
    case kResEnd: return static_cast<uint16_t>(kEndKind | rp.len);
    case kResCategory: {
        const uint32_t k = rp.category;
        const uint32_t m = (peek >> rp.len) & ((1u << k) - 1);
        const int v = (m >> (k - 1)) ? static_cast<int>(m) : static_cast<int>(m) + 1 - (1 << k);
        return static_cast<uint16_t>(kValueKind | (rp.len + k) | static_cast<uint8_t>(v) << 8);
    }
    default: return kBadKind;
    }
}

struct ResidualTable {
    uint16_t entry[1u << kResidualBits];
};
constexpr ResidualTable MakeResidualTable()
{
    ResidualTable t{};
    for (uint32_t i = 0; i < (1u << kResidualBits); ++i) t.entry[i] = ResidualEntry(i);
    return t;
}
constexpr ResidualTable kResidualTable = MakeResidualTable();

class FastReader {
public:
    FastReader(const uint8_t* in, size_t len) : p_(in), end_(in + len) {}

    // At least 56 bits available afterwards.
    void Refill()
    {
        if (end_ - p_ >= 8) {
            uint64_t v;
            std::memcpy(&v, p_, sizeof v);
            acc_ |= v << count_;
            p_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ <= 56) {
            if (p_ < end_) acc_ |= uint64_t{*p_++} << count_;
            else phantom_ += 8;
            count_ += 8;
        }
    }
    void Ensure(uint32_t n)
    {
        if (count_ < n) Refill();
    }
    uint32_t Peek(uint32_t n) const { return static_cast<uint32_t>(acc_ & ((uint64_t{1} << n) - 1)); }
    void Skip(uint32_t n)
    {
        acc_ >>= n;
        count_ -= n;
    }
    // The next residual's table entry (its bits not yet taken).
    uint16_t Residual()
    {
        Ensure(kResidualBits);
        return kResidualTable.entry[Peek(kResidualBits)];
    }
    // Zero bits past the input are added last, so some were taken exactly
    // when more of them were added than are still held.
    bool Overrun() const { return phantom_ > count_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t acc_ = 0;
    uint32_t count_ = 0;
    uint32_t phantom_ = 0;  // zero bits added past the end of the input
};

// A residual value: false on the end code (or a bad code).
bool ReadValue(FastReader& br, int& v)
{
    const uint16_t e = br.Residual();
    if ((e & kKindMask) != kValueKind) return false;
    br.Skip(e & kValueLength);
    v = static_cast<int8_t>(e >> 8);
    return true;
}

// The fast reader as the event decoder wants it.
struct FastEvents {
    FastReader& br;
    bool Value(int& v) { return ReadValue(br, v); }
};

// Predicted value of sample x >= 1 from its left neighbour.
template <bool kAbove>
inline uint8_t PredictNext(uint8_t left, const uint8_t* q, uint32_t x)
{
    if constexpr (kAbove) return static_cast<uint8_t>((left + q[x]) >> 1);
    return left;
}

// A literal sequence from x: residuals until the row ends or the end code,
// which is followed by a run of the last sample. The first residual is
// already read (v). Returns the new x, or 0 on a bad code or run.
template <bool kAbove>
uint32_t Literals(FastReader& reader, uint8_t* p, const uint8_t* q, uint32_t x, uint32_t w, int v, CoderState& st)
{
    // A copy whose address is never taken, so its fields stay in registers
    // through the loop; handed back before every exit.
    FastReader br = reader;
    uint8_t s = static_cast<uint8_t>(Predict(p, RowContext{q, w, true, kAbove}, x) + v);
    uint8_t a = st.a;
    uint8_t b = st.b;
    for (;;) {
        p[x] = s;
        // AfterLiteralSample without a branch: b takes a only on a change.
        b = s != a ? a : b;
        a = s;
        if (++x == w) break;
        const uint16_t e = br.Residual();
        if ((e & kKindMask) != kValueKind) {
            st.a = a;
            st.b = b;
            uint32_t coded = 0;
            uint32_t n = 0;
            if ((e & kKindMask) != kEndKind) return 0;
            br.Skip(e & kLengthMask);
            reader = br;
            FastEvents events{reader};
            if (!ReadRunPieces(events, w - x, coded, n)) return 0;
            std::memset(p + x, p[x - 1], n);
            NoteRun(st, coded);
            return x + n;
        }
        br.Skip(e & kValueLength);
        s = static_cast<uint8_t>(PredictNext<kAbove>(s, q, x) + (e >> 8));
    }
    st.a = a;
    st.b = b;
    reader = br;
    return x;
}

}  // namespace

bool DecodeRowFast(const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st)
{
    FastReader br(in, len);
    FastEvents reader{br};
    const uint32_t w = ctx.width;
    const uint8_t* q = ctx.above;
    uint32_t x = 0;
    while (x < w) {
        br.Ensure(32);
        const uint8_t event = ReadEventPrefix(br, st);
        if (event == kEventCount) return false;
        if (event != kLiteral) {
            if (!DecodeEvent(reader, event, p, ctx, st, x)) return false;
            continue;
        }
        int v = 0;
        if (!ReadValue(br, v)) return false;  // the end code cannot come first
        x = ctx.predictAbove ? Literals<true>(br, p, q, x, w, v, st) : Literals<false>(br, p, q, x, w, v, st);
        if (x == 0) return false;
        st.state = 3;
    }
    return !br.Overrun();
}

}  // namespace rhv2
