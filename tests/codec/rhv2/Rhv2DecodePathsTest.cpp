// The fast row decoder against the reference: every row the encoder codes
// (all prediction modes, widths 1-1000, all content kinds, coder states
// carried across rows) decodes alike, and damaged rows are refused alike.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "codec/rhv2/Rhv2LineCoder.h"
#include "support/Rhv2Streams.h"

namespace {

using rhv2::CoderState;
using rhv2::RowContext;
using Bytes = std::vector<uint8_t>;

struct RowResult {
    bool ok;
    Bytes samples;
    CoderState state;
};

RowResult DecodeWith(rhv2::DecodeRowFn decode, const Bytes& coded, const RowContext& ctx, CoderState st)
{
    Bytes samples(ctx.width, 0xEE);
    const bool ok = decode(coded.data(), coded.size(), samples.data(), ctx, st);
    return {ok, samples, st};
}

// Both decoders on one coded row: the same verdict, and for an accepted row
// the same samples and coder state. Returns the reference's result.
RowResult ExpectSameRow(const Bytes& coded, const RowContext& ctx, const CoderState& st)
{
    const RowResult ref = DecodeWith(rhv2::DecodeRow, coded, ctx, st);
    const RowResult fast = DecodeWith(rhv2::DecodeRowFast, coded, ctx, st);
    EXPECT_EQ(fast.ok, ref.ok) << "width " << ctx.width;
    if (ref.ok && fast.ok) {
        EXPECT_EQ(fast.samples, ref.samples) << "width " << ctx.width;
        EXPECT_TRUE(fast.state == ref.state) << "width " << ctx.width;
    }
    return ref;
}

// A row of the given kind: smooth with noise (a photograph), line art,
// noise, or runs of a few values (to reach the run and repeat events).
Bytes MakeRow(int kind, uint32_t width, uint32_t y, std::mt19937& rng)
{
    Bytes row(width);
    for (uint32_t x = 0; x < width; ++x) {
        switch (kind) {
        case 0: row[x] = static_cast<uint8_t>(128 + (x * 3 + y * 5) % 90 + rng() % 5); break;
        case 1: row[x] = (x % 37 == y % 5 || x % 200 < 3) ? 0 : 255; break;
        case 2: row[x] = static_cast<uint8_t>(rng()); break;
        default: row[x] = static_cast<uint8_t>((x / (1 + y % 7)) % 3 * 100 + (rng() % 50 == 0 ? rng() % 256 : 0)); break;
        }
    }
    return row;
}

// Rows coded one after another with the state carried, as a strip codes
// them, then decoded by both; also every row with its code cut short and
// with bytes flipped.
TEST(Rhv2DecodePaths, CodedRowsAndDamagedRowsAgree)
{
    std::mt19937 rng(3);
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 40; ++w) widths.push_back(w);
    for (uint32_t w : {63u, 64u, 65u, 127u, 255u, 256u, 257u, 511u, 700u, 999u, 1000u}) widths.push_back(w);
    for (uint32_t width : widths) {
        for (int kind = 0; kind < 4; ++kind) {
            for (bool useAbove : {false, true}) {
                Bytes above(width, 0);
                CoderState encodeState = rhv2::kInitialState;
                CoderState decodeState = rhv2::kInitialState;
                for (uint32_t y = 0; y < 4; ++y) {
                    const Bytes row = MakeRow(kind, width, y, rng);
                    const RowContext ctx{above.data(), width, useAbove, useAbove && y > 0};
                    Bytes coded(size_t{width} * 2 + 64);
                    const CoderState before = encodeState;
                    const size_t n = rhv2::EncodeRow(row.data(), ctx, encodeState, coded.data(), coded.size(), SIZE_MAX);
                    ASSERT_NE(n, SIZE_MAX);
                    coded.resize(n);
                    ASSERT_TRUE(before == decodeState);
                    const RowResult ref = ExpectSameRow(coded, ctx, decodeState);
                    ASSERT_TRUE(ref.ok);
                    ASSERT_EQ(ref.samples, row);
                    decodeState = ref.state;
                    for (size_t cut = n > 24 ? n - 24 : 0; cut < n; ++cut)
                        ExpectSameRow(Bytes(coded.begin(), coded.begin() + static_cast<long>(cut)), ctx, before);
                    Bytes damaged = coded;
                    if (!damaged.empty()) damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
                    ExpectSameRow(damaged, ctx, before);
                    if (HasFailure()) return;
                    above = row;
                }
            }
        }
    }
}

// Arbitrary bytes as a row's code, in every coder state.
TEST(Rhv2DecodePaths, ArbitraryCodesAgree)
{
    std::mt19937 rng(8);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t width = 1 + rng() % 300;
        Bytes above(width);
        for (auto& b : above) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
        Bytes coded(rng() % 200);
        for (auto& b : coded) b = static_cast<uint8_t>(rng());
        const bool useAbove = rng() % 2;
        const RowContext ctx{above.data(), width, useAbove, useAbove && rng() % 2};
        const CoderState st{static_cast<uint32_t>(rng() % 4), static_cast<uint32_t>(rng() % 4), static_cast<uint8_t>(2 + rng() % 3), static_cast<uint8_t>(rng()),
                            static_cast<uint8_t>(rng())};
        ExpectSameRow(coded, ctx, st);
        if (HasFailure()) return;
    }
}

}  // namespace
