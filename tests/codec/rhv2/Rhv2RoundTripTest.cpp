// Round trips over many strips, the size bound, and streams that are cut or
// damaged.
#include <gtest/gtest.h>

#include <random>

#include "codec/rhv2/Rhv2.h"
#include "support/Rhv2Streams.h"

namespace {

using qztest::Bytes;
using qztest::MakeStrip;
using qztest::Rhv2Compress;
using qztest::Rhv2Decompress;
using qztest::Rhv2Stream;
using qztest::StripKind;

constexpr StripKind kKinds[] = {StripKind::kFlat, StripKind::kLineArt, StripKind::kNoise};

// Compresses and decompresses one strip with rows `extra` bytes longer than
// the pixels; the decoded rows must be the pixels followed by zeros.
void RoundTrip(uint32_t mode, uint32_t width, uint32_t rows, StripKind kind, uint32_t seed, uint32_t extra)
{
    const uint32_t rowBytes = width * Rhv2GetColorSize(mode);
    const uint32_t stride = rowBytes + extra;
    const Bytes packed = MakeStrip(kind, rowBytes, rows, seed);
    const Bytes stream = Rhv2Compress(mode, width, rows, stride, qztest::Spread(packed, rowBytes, rows, stride, 0xA5));
    ASSERT_FALSE(stream.empty());
    EXPECT_LE(stream.size(), Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, width, rows, static_cast<int>(stride)));
    EXPECT_EQ(Rhv2Decompress(mode, width, rows, stride, stream), qztest::Spread(packed, rowBytes, rows, stride, 0));
}

TEST(Rhv2RoundTrip, EveryModeWidthAndKind)
{
    for (uint32_t mode = 0; mode <= 2; ++mode)
        for (uint32_t width = 1; width <= 40; ++width)
            for (uint32_t rows : {1u, 2u, 3u, 8u})
                for (StripKind kind : kKinds) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width << " rows " << rows
                                                    << " " << qztest::StripName(kind));
                    RoundTrip(mode, width, rows, kind, width * 31 + rows, width % 3);
                }
}

TEST(Rhv2RoundTrip, WideStripsWithLongRuns)
{
    // Runs of 255 and more, rows longer than a piece, the size bound on noise.
    for (uint32_t mode = 0; mode <= 2; ++mode)
        for (uint32_t width : {254u, 255u, 256u, 511u, 2400u})
            for (StripKind kind : kKinds) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width << " "
                                                << qztest::StripName(kind));
                RoundTrip(mode, width, 8, kind, width, 0);
            }
}

TEST(Rhv2RoundTrip, RunsOfExactlyPieceLengths)
{
    // A run of 255 is sent as 255 then 0, which must not read as "to the end".
    for (uint32_t run : {254u, 255u, 256u, 510u, 511u}) {
        Bytes row(run + 2, 255);
        row[run] = 3;
        row[run + 1] = 9;
        const Bytes stream = Rhv2Compress(0, run + 2, 1, run + 2, row);
        EXPECT_EQ(Rhv2Decompress(0, run + 2, 1, run + 2, stream), row) << run;
    }
}

// A 3-row gray strip of width 8 whose middle rows use every kind of event.
Bytes ValidStream()
{
    const Bytes rows = {0, 0, 9, 9, 200, 17, 17, 17, 0, 0, 9, 9, 200, 17, 17, 30, 255, 255, 1, 2, 3, 3, 3, 90};
    return Rhv2Compress(0, 8, 3, 8, rows);
}

TEST(Rhv2Corrupt, EveryTruncationFails)
{
    const Bytes stream = ValidStream();
    ASSERT_TRUE(Rhv2Decompress(0, 8, 3, 8, stream).has_value());
    for (size_t len = 0; len < stream.size(); ++len)
        EXPECT_FALSE(Rhv2Decompress(0, 8, 3, 8, Bytes(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(len))))
            << "cut to " << len;
}

TEST(Rhv2Corrupt, HeaderMustMatchTheCall)
{
    const Bytes stream = ValidStream();
    EXPECT_FALSE(Rhv2Decompress(0, 8, 2, 8, stream));  // row count
    EXPECT_FALSE(Rhv2Decompress(2, 8, 3, 24, stream));  // component count
    Bytes flagged = stream;
    flagged[3] = 1;  // mode-2 flag on a gray stream
    EXPECT_FALSE(Rhv2Decompress(0, 8, 3, 8, flagged));
    Bytes magic = stream;
    magic[0] = 0xFE;
    EXPECT_FALSE(Rhv2Decompress(0, 8, 3, 8, magic));
}

TEST(Rhv2Corrupt, BadCodesFailWithoutWritingOutsideTheRows)
{
    struct Case {
        const char* what;
        Bytes row;  // one coded gray row of width 3
    };
    const Case cases[] = {
        // 110 = run a, then 01 01 = residual +2 = piece 5: past the 3 samples.
        {"run past the row end", {0x53}},
        // 0 = above, then 11110 asks for 6 more bits than the byte holds.
        {"code ends early", {0x1E}},
        // Five ones have no meaning in state 2.
        {"prefix not in the state", {0xFF}},
        // Literal 11110, then the end code 1111111 before any sample.
        {"literal end before a sample", {0xEF, 0x0F}},
        // 0x7F announces 3 raw samples but only 2 follow.
        {"short raw row", {0x7F, 1, 2}},
        {"empty row", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Rhv2Decompress(0, 3, 1, 3, Rhv2Stream(0, {c.row})));
    }
}

TEST(Rhv2Corrupt, RatPastTheInputFails)
{
    Bytes stream = Rhv2Stream(0, {{0x7E}, {0x7E}});
    stream[11] = 2;  // first row claims 2 bytes: 3 in all, 2 present
    EXPECT_FALSE(Rhv2Decompress(0, 3, 2, 3, stream));
    stream[8] = 0xFF;  // a length near 2^32 must not wrap the sum
    stream[15] = 0xFF;
    EXPECT_FALSE(Rhv2Decompress(0, 3, 2, 3, stream));
}

TEST(Rhv2Corrupt, RandomDamageNeverCrashes)
{
    // Any result is allowed; the sanitizer build checks that nothing is read
    // or written out of bounds.
    const Bytes valid = Rhv2Compress(2, 37, 8, 111, MakeStrip(StripKind::kLineArt, 111, 8, 5));
    std::mt19937 rng(17);
    for (int i = 0; i < 3000; ++i) {
        Bytes damaged = valid;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = 8 + rng() % (damaged.size() - 8);
            damaged[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        (void)Rhv2Decompress(2, 37, 8, 111, damaged);
    }
}

TEST(Rhv2Args, BadArgumentsFail)
{
    Bytes src(64, 0), dst(512), work(256);
    uint32_t length = 0;
    struct Case {
        const char* what;
        uint32_t op, mode, width, rows;
        int stride;
    };
    const Case cases[] = {
        {"mode 3", 0, 3, 8, 2, 8},      {"op 2", 2, 0, 8, 2, 8},           {"no rows", 0, 0, 8, 0, 8},
        {"no width", 0, 0, 0, 2, 8},    {"no stride", 0, 0, 8, 2, 0},      {"negative stride", 0, 0, 8, 2, -8},
        {"stride below a row", 0, 1, 8, 2, 31}, {"decompress, stride below a row", 1, 2, 8, 1, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rhv2CompDecomp(c.op, c.mode, c.width, c.rows, c.stride, src.data(), dst.data(), work.data(),
                                 &length),
                  RHV2_FAIL);
    }
    EXPECT_EQ(Rhv2CompDecomp(0, 0, 8, 2, 8, nullptr, dst.data(), work.data(), &length), RHV2_FAIL);
    EXPECT_EQ(Rhv2CompDecomp(0, 0, 8, 2, 8, src.data(), nullptr, work.data(), &length), RHV2_FAIL);
    EXPECT_EQ(Rhv2CompDecomp(0, 0, 8, 2, 8, src.data(), dst.data(), nullptr, &length), RHV2_FAIL);
    EXPECT_EQ(Rhv2CompDecomp(0, 0, 8, 2, 8, src.data(), dst.data(), work.data(), nullptr), RHV2_FAIL);
}

}  // namespace
