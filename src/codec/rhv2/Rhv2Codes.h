// Code tables and bit packing of the RHV2 run/residual coder.
//
// Bits are packed least-significant first. A code given as a string of bits
// ("110") is emitted leftmost bit first, so it is stored here as the value
// whose bit 0 is the leftmost character.
#ifndef QZ_CODEC_RHV2_RHV2CODES_H
#define QZ_CODEC_RHV2_RHV2CODES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rhv2 {

struct Code {
    uint32_t bits;
    uint32_t len;
};

// "0110" -> bits 0b0110 read backwards, len 4.
constexpr Code Bits(std::string_view s)
{
    Code c{0, static_cast<uint32_t>(s.size())};
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '1') c.bits |= 1u << i;
    return c;
}

// Events of the run/residual coder, in the order the encoder tries them.
enum Event : uint8_t {
    kAbove,         // run of samples equal to the row above
    kRunA,          // run of value a
    kRunB,          // run of value b
    kSingle,        // one sample by residual, then its run
    kSingleRepeat,  // one sample whose run equals the repeated run length
    kLiteral,       // residuals until the row ends or a sample repeats twice
    kEventCount
};

// Coder states 2, 3 and 4 (index state - 2).
constexpr int kStateCount = 3;

// Prefix of each event by state. Every prefix is a run of ones closed by a
// zero; the decoder counts the ones. State 2 and 3 have no repeat form: the
// encoder sends kSingle there.
constexpr std::string_view kPrefixText[kStateCount][kEventCount] = {
    /* state 2 */ {"0", "110", "10", "1110", "", "11110"},
    /* state 3 */ {"110", "1110", "11110", "10", "", "0"},
    /* state 4 */ {"110", "1110", "11110", "10", "0", "111110"},
};

// Most ones a prefix can start with, by state.
constexpr uint32_t kMaxPrefixOnes = 5;

struct PrefixTables {
    Code code[kStateCount][kEventCount];
    // Event by the number of leading ones; kEventCount where none.
    uint8_t byOnes[kStateCount][kMaxPrefixOnes + 1];
};

constexpr PrefixTables MakePrefixTables()
{
    PrefixTables t{};
    for (int s = 0; s < kStateCount; ++s) {
        for (auto& e : t.byOnes[s]) e = kEventCount;
        for (int e = 0; e < kEventCount; ++e) {
            const std::string_view text = kPrefixText[s][e];
            t.code[s][e] = Bits(text);
            if (!text.empty()) t.byOnes[s][text.size() - 1] = static_cast<uint8_t>(e);
        }
    }
    return t;
}
inline constexpr PrefixTables kPrefix = MakePrefixTables();

// Every prefix is at most six bits and ends in a zero, so no coded row starts
// with seven ones: the first byte 0x7F of a raw row cannot be mistaken.
constexpr bool PrefixesEndInZeroWithinSixBits()
{
    for (const auto& state : kPrefixText)
        for (std::string_view text : state)
            if (!text.empty() && (text.size() > 6 || text.back() != '0')) return false;
    return true;
}
static_assert(PrefixesEndInZeroWithinSixBits());

// Residual code of a byte difference v (-128..127): 0 -> 101; for
// 1 <= |v| <= 127 the prefix of the category k = bit length of |v|, then k
// bits of m (least significant first), m = v for v > 0 and v - 1 + 2^k for
// v < 0; -128 -> 1111110. 1111111 ends a literal sequence.
constexpr std::string_view kCategoryPrefix[8] = {"", "00", "01", "100", "110", "1110", "11110", "111110"};
constexpr std::string_view kZeroText = "101";
constexpr std::string_view kMinusText = "1111110";
constexpr std::string_view kEndText = "1111111";
constexpr uint32_t kMaxCategory = 7;

constexpr uint32_t BitLength(uint32_t v)
{
    uint32_t n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

constexpr Code ResidualCode(int v)
{
    if (v == 0) return Bits(kZeroText);
    if (v == -128) return Bits(kMinusText);
    const uint32_t k = BitLength(static_cast<uint32_t>(v < 0 ? -v : v));
    const uint32_t m = static_cast<uint32_t>(v > 0 ? v : v - 1 + (1 << k));
    const Code prefix = Bits(kCategoryPrefix[k]);
    return Code{prefix.bits | m << prefix.len, prefix.len + k};
}

// Indexed by the difference as a byte (v mod 256).
constexpr std::array<Code, 256> MakeResidualCodes()
{
    std::array<Code, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = ResidualCode(b < 128 ? b : b - 256);
    return t;
}
inline constexpr std::array<Code, 256> kResidual = MakeResidualCodes();

// Run lengths are sent in pieces 0..255 (255 means "255 more follow"); piece
// k is the residual code of t(k): t(0) = -128, odd k (k - 1) / 2, even k -k/2.
constexpr int PieceValue(uint32_t k)
{
    if (k == 0) return -128;
    return (k & 1) ? static_cast<int>((k - 1) / 2) : -static_cast<int>(k / 2);
}
// Inverse of PieceValue.
constexpr uint32_t PieceFromValue(int v)
{
    if (v == -128) return 0;
    return v >= 0 ? static_cast<uint32_t>(2 * v + 1) : static_cast<uint32_t>(-2 * v);
}
constexpr uint32_t kPieceContinue = 255;

constexpr std::array<Code, 256> MakePieceCodes()
{
    std::array<Code, 256> t{};
    for (uint32_t k = 0; k < 256; ++k) t[k] = ResidualCode(PieceValue(k));
    return t;
}
inline constexpr std::array<Code, 256> kPiece = MakePieceCodes();

// Decoding the residual prefix: the next 7 bits (least significant first)
// give the category and how many bits the prefix takes.
enum ResidualKind : uint8_t { kResCategory, kResZero, kResMinus128, kResEnd, kResInvalid };
struct ResidualPrefix {
    ResidualKind kind;
    uint8_t category;
    uint8_t len;
};
constexpr uint32_t kResidualPeekBits = 7;

constexpr bool Matches(uint32_t peek, Code c)
{
    return (peek & ((1u << c.len) - 1)) == c.bits;
}

constexpr std::array<ResidualPrefix, 128> MakeResidualPrefixes()
{
    std::array<ResidualPrefix, 128> t{};
    for (uint32_t peek = 0; peek < 128; ++peek) {
        ResidualPrefix r{kResInvalid, 0, 0};
        if (Matches(peek, Bits(kZeroText))) r = {kResZero, 0, 3};
        else if (Matches(peek, Bits(kMinusText))) r = {kResMinus128, 0, 7};
        else if (Matches(peek, Bits(kEndText))) r = {kResEnd, 0, 7};
        for (uint32_t k = 1; k <= kMaxCategory; ++k) {
            const Code c = Bits(kCategoryPrefix[k]);
            if (Matches(peek, c)) r = {kResCategory, static_cast<uint8_t>(k), static_cast<uint8_t>(c.len)};
        }
        t[peek] = r;
    }
    return t;
}
inline constexpr std::array<ResidualPrefix, 128> kResidualPrefix = MakeResidualPrefixes();

// Writes codes least-significant bit first into out[0..cap). Once a byte
// would pass cap nothing more is written and Overflow() is set.
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t cap) : out_(out), cap_(cap) {}

    void Put(Code c) { Put(c.bits, c.len); }
    // len + pending bits stay below 64: codes are at most 32 bits and the
    // accumulator is drained at 32.
    void Put(uint32_t bits, uint32_t len)
    {
        acc_ |= static_cast<uint64_t>(bits) << count_;
        count_ += len;
        if (count_ >= 32) Drain32();
    }
    // Bits written so far, including those still pending.
    size_t BitCount() const { return pos_ * 8 + count_; }
    bool Overflow() const { return overflow_; }
    // Writes the pending bits, the last byte zero-padded; returns the bytes
    // written, or SIZE_MAX when the code did not fit.
    size_t Finish()
    {
        while (count_ > 0 && !overflow_) {
            PutByte(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
        return overflow_ ? SIZE_MAX : pos_;
    }

private:
    void PutByte(uint8_t b)
    {
        if (pos_ >= cap_) {
            overflow_ = true;
            return;
        }
        out_[pos_++] = b;
    }
    void Drain32()
    {
        if (!overflow_ && cap_ - pos_ >= 4) {
            out_[pos_] = static_cast<uint8_t>(acc_);
            out_[pos_ + 1] = static_cast<uint8_t>(acc_ >> 8);
            out_[pos_ + 2] = static_cast<uint8_t>(acc_ >> 16);
            out_[pos_ + 3] = static_cast<uint8_t>(acc_ >> 24);
            pos_ += 4;
        } else {
            overflow_ = true;
        }
        acc_ >>= 32;
        count_ -= 32;
    }

    uint8_t* out_;
    size_t cap_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    uint32_t count_ = 0;
    bool overflow_ = false;
};

// Reads bits least-significant first from in[0..len). Bits past the end
// read as zero; taking one of them sets Failed().
class BitReader {
public:
    BitReader(const uint8_t* in, size_t len) : in_(in), end_(in + len) {}

    // The next n (<= 32) bits without taking them.
    uint32_t Peek(uint32_t n)
    {
        if (count_ < n) Refill();
        return static_cast<uint32_t>(acc_ & ((uint64_t{1} << n) - 1));
    }
    void Skip(uint32_t n)
    {
        if (count_ < n) Refill();
        if (count_ < n) {
            failed_ = true;
            count_ = 0;
            acc_ = 0;
            return;
        }
        acc_ >>= n;
        count_ -= n;
    }
    uint32_t Take(uint32_t n)
    {
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    bool Failed() const { return failed_; }

private:
    void Refill()
    {
        while (count_ <= 56 && in_ < end_) {
            acc_ |= static_cast<uint64_t>(*in_++) << count_;
            count_ += 8;
        }
    }

    const uint8_t* in_;
    const uint8_t* end_;
    uint64_t acc_ = 0;
    uint32_t count_ = 0;
    bool failed_ = false;
};

}  // namespace rhv2

#endif
