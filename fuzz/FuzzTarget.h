// What every fuzz target shares: the entry libFuzzer calls, the fixed inputs
// the replay program runs (built by the test builders), a reader that takes
// the target's parameters from the front of the input, and the check that
// stops the run when an invariant breaks.
#ifndef QZ_FUZZ_FUZZTARGET_H
#define QZ_FUZZ_FUZZTARGET_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Valid inputs of the target; the replay program also runs corrupted
// variants of each, and scripts/fuzz starts the corpus from them.
std::vector<FuzzBytes> FuzzSeeds();

// Takes little-endian values from the front of the input; past its end
// every value reads as zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t U8() { return p_ < end_ ? *p_++ : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    uint32_t U32() { return U16() | uint32_t{U16()} << 16; }
    // Up to n bytes (fewer at the end of the input).
    FuzzBytes Take(size_t n)
    {
        const size_t k = n < Left() ? n : Left();
        FuzzBytes out(p_, p_ + k);
        p_ += k;
        return out;
    }
    const uint8_t* Rest() const { return p_; }
    size_t Left() const { return static_cast<size_t>(end_ - p_); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Runs one of a target's two paths, chosen by bit 0 of the first byte, over
// the rest of the input.
inline int FuzzEitherPath(const uint8_t* data, size_t size, void (*even)(FuzzInput&), void (*odd)(FuzzInput&))
{
    FuzzInput in(data, size);
    (in.U8() & 1 ? odd : even)(in);
    return 0;
}

// The parameter bytes of FuzzInput, for building seeds.
inline void PutU8(FuzzBytes& out, uint8_t v) { out.push_back(v); }
inline void PutU16(FuzzBytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(FuzzBytes& out, uint32_t v)
{
    PutU16(out, static_cast<uint16_t>(v));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}
inline void PutBytes(FuzzBytes& out, const FuzzBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// A broken invariant ends the run the way a sanitizer report does.
inline void FuzzCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

#endif
