// The page-image reader's RHV2 run reader (tools/pageimage/Rhv2Runs.h)
// beside the library's reference row decoder on the same untrusted
// component-row: width, context flags, coder state and the row above come
// from the front of the input (the row above as runs: a byte of value and
// a byte of length - 1 each, until the width is covered; zeros past the
// input), the rest is the row's code. Both must give the same verdict, and
// for an accepted row the runs must expand to the same samples, join no two
// equal neighbours and leave the same state. Seeds are rows coded by the
// encoder over rows above of long runs and of short ones.
#include <algorithm>

#include "FuzzTarget.h"
#include "Rhv2Runs.h"
#include "codec/rhv2/Rhv2LineCoder.h"

namespace {

// Wider than the fuzzing build's per-sample loops would reach within the
// timeout if the run reader went a sample at a time.
constexpr uint32_t kMaxWidth = uint32_t{1} << 20;

void CheckRow(FuzzInput& in)
{
    const uint32_t width = 1 + in.U32() % kMaxWidth;
    const uint8_t flags = in.U8();
    rhv2::CoderState st{};
    st.last = in.U16();
    st.repeat = in.U16();
    st.state = static_cast<uint8_t>(2 + in.U8() % 3);
    st.a = in.U8();
    st.b = in.U8();
    pageimage::SampleRuns aboveRuns;
    for (uint32_t x = 0; x < width;) {
        const uint8_t value = in.U8();
        const uint32_t n = std::min<uint32_t>(width - x, in.Left() ? 1u + in.U8() : width - x);
        pageimage::AppendRun(&aboveRuns, n, value);
        x += n;
    }
    const FuzzBytes coded = in.Take(in.Left());
    FuzzBytes above;
    above.reserve(width);
    for (const pageimage::SampleRun& r : aboveRuns) above.insert(above.end(), r.length, r.value);
    const rhv2::RowContext ctx{above.data(), width, (flags & 1) != 0, (flags & 3) == 3};
    FuzzBytes refRow(width, 0xEE);
    rhv2::CoderState refState = st, runState = st;
    const bool ref = rhv2::DecodeRow(coded.data(), coded.size(), refRow.data(), ctx, refState);
    pageimage::SampleRuns row;
    const bool runs =
        pageimage::DecodeRowRuns(coded.data(), coded.size(), {&aboveRuns, width, ctx.useAbove, ctx.predictAbove},
                                 runState, &row);
    FuzzCheck(ref == runs, "the run reader accepts or refuses as the library's decoder");
    if (!ref) return;
    FuzzCheck(runState == refState, "the run reader leaves the library decoder's state");
    size_t x = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        FuzzCheck(row[i].length > 0 && row[i].length <= width - x, "runs inside the row");
        FuzzCheck(i == 0 || row[i].value != row[i - 1].value, "no two neighbouring runs of one value");
        FuzzCheck(std::all_of(refRow.begin() + static_cast<long>(x), refRow.begin() + static_cast<long>(x + row[i].length),
                              [&](uint8_t s) { return s == row[i].value; }),
                  "the runs are the library decoder's samples");
        x += row[i].length;
    }
    FuzzCheck(x == width, "the runs cover the row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    CheckRow(in);
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // Rows as the encoder codes them over a row above of runs of up to 256
    // samples (1 to 3 on narrow rows): the row above itself, a flat
    // row, and the row above with a noisy stretch in its middle.
    std::vector<FuzzBytes> seeds;
    for (const uint32_t width : {1u, 3u, 17u, 200u, 70000u, kMaxWidth}) {
        FuzzBytes spec, above;
        for (uint32_t x = 0, k = 0; x < width; ++k) {
            const uint32_t n = std::min(width - x, width < 1000 ? 1u + k % 3 : 1u + (k * 97) % 256);
            PutU8(spec, static_cast<uint8_t>(k * 3));
            PutU8(spec, static_cast<uint8_t>(n - 1));
            above.insert(above.end(), n, static_cast<uint8_t>(k * 3));
            x += n;
        }
        for (int shape = 0; shape < 3; ++shape) {
            FuzzBytes row = shape == 1 ? FuzzBytes(width, 200) : above;
            if (shape == 2)
                for (uint32_t i = width / 3; i < width / 3 + std::min(width / 3, 500u); ++i)
                    row[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
            const uint8_t flags = static_cast<uint8_t>(shape == 0 ? 1 : 3);
            const rhv2::RowContext ctx{above.data(), width, true, flags == 3};
            rhv2::CoderState st = rhv2::kInitialState;
            FuzzBytes coded(size_t{width} * 2 + 64);
            const size_t n = rhv2::EncodeRow(row.data(), ctx, st, coded.data(), coded.size(), SIZE_MAX);
            if (n == SIZE_MAX) continue;
            FuzzBytes seed;
            PutU32(seed, width - 1);
            PutU8(seed, flags);
            const rhv2::CoderState& initial = rhv2::kInitialState;
            for (const uint32_t run : {initial.last, initial.repeat}) PutU16(seed, static_cast<uint16_t>(run));
            for (const uint8_t v : {uint8_t{0}, initial.a, initial.b}) PutU8(seed, v);  // state 2, a, b
            PutBytes(seed, spec);
            seed.insert(seed.end(), coded.begin(), coded.begin() + static_cast<long>(n));
            seeds.push_back(seed);
        }
    }
    return seeds;
}
