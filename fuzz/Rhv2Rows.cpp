// The two RHV2 row decoders (the reference and the fast one) on the same
// untrusted component-row: width, context flags, coder state and the row
// above come from the front of the input, the rest is the row's code. Both
// must give the same verdict, and for an accepted row the same samples and
// state. Seeds are rows coded by the encoder.
#include "FuzzTarget.h"
#include "codec/rhv2/Rhv2LineCoder.h"

namespace {

constexpr uint32_t kMaxWidth = 1024;

void CheckRow(FuzzInput& in)
{
    const uint32_t width = 1 + in.U16() % kMaxWidth;
    const uint8_t flags = in.U8();
    rhv2::CoderState st{};
    st.last = in.U16();
    st.repeat = in.U16();
    st.state = static_cast<uint8_t>(2 + in.U8() % 3);
    st.a = in.U8();
    st.b = in.U8();
    FuzzBytes above = in.Take(width);
    above.resize(width, 0);
    const FuzzBytes coded = in.Take(in.Left());
    const rhv2::RowContext ctx{above.data(), width, (flags & 1) != 0, (flags & 3) == 3};
    FuzzBytes refRow(width, 0xEE);
    FuzzBytes fastRow(width, 0xEE);
    rhv2::CoderState refState = st;
    rhv2::CoderState fastState = st;
    const bool ref = rhv2::DecodeRow(coded.data(), coded.size(), refRow.data(), ctx, refState);
    const bool fast = rhv2::DecodeRowFast(coded.data(), coded.size(), fastRow.data(), ctx, fastState);
    FuzzCheck(ref == fast, "both row decoders accept or refuse alike");
    if (!ref) return;
    FuzzCheck(refRow == fastRow, "both row decoders give the same samples");
    FuzzCheck(refState == fastState, "both row decoders leave the same state");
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
    std::vector<FuzzBytes> seeds;
    for (uint32_t width : {1u, 3u, 17u, 200u}) {
        for (uint8_t flags : {0, 1, 3}) {
            FuzzBytes above(width), row(width);
            uint32_t x = width * 7 + flags;
            for (uint32_t i = 0; i < width; ++i) {
                x = x * 1103515245u + 12345u;
                above[i] = static_cast<uint8_t>(i * 3);
                // Runs, repeats of the row above and noisy stretches.
                row[i] = i % 50 < 20 ? above[i] : (i % 50 < 30 ? 9 : static_cast<uint8_t>(i * 3 + (x >> 29)));
            }
            const rhv2::RowContext ctx{above.data(), width, (flags & 1) != 0, (flags & 3) == 3};
            rhv2::CoderState st = rhv2::kInitialState;
            FuzzBytes coded(size_t{width} * 2 + 64);
            const size_t n = rhv2::EncodeRow(row.data(), ctx, st, coded.data(), coded.size(), SIZE_MAX);
            if (n == SIZE_MAX) continue;
            FuzzBytes seed;
            PutU16(seed, static_cast<uint16_t>(width - 1));
            PutU8(seed, flags);
            PutU16(seed, static_cast<uint16_t>(rhv2::kInitialState.last));
            PutU16(seed, static_cast<uint16_t>(rhv2::kInitialState.repeat));
            PutU8(seed, 0);  // state 2
            PutU8(seed, rhv2::kInitialState.a);
            PutU8(seed, rhv2::kInitialState.b);
            PutBytes(seed, above);
            seed.insert(seed.end(), coded.begin(), coded.begin() + static_cast<long>(n));
            seeds.push_back(seed);
        }
    }
    return seeds;
}
