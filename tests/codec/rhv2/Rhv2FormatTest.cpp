// Every line-coder format through the line coder itself, driven by the same
// format table as the codec: a format is tested by being listed there.
#include <gtest/gtest.h>

#include <random>

#include "codec/rhv2/Rhv2.h"
#include "codec/rhv2/Rhv2Formats.h"
#include "support/Rhv2Streams.h"

namespace {

using qztest::Bytes;
using rhv2::FormatInfo;
using rhv2::kFormats;

constexpr uint32_t kDepth = 5;

// What a decoded row holds for an input row: planes reduced by their sample
// op come back shifted up (or as bit 0), bit-packed planes as bit 0; the
// colour transform of format 2 is lossy and comes back through its inverse.
Bytes Expected(const FormatInfo& f, const Bytes& row, uint32_t width)
{
    Bytes out = row;
    if (f.pixelOp == rhv2::PixelOp::kYuv) {
        Bytes yuv(row.size());
        Rhv2YuvConv(row.data(), width, yuv.data());
        Rhv2YuvDeconv(yuv.data(), width, out.data());
        return out;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        // Ordered rows are planes of `width` bytes one after the other.
        const size_t c = f.layout == rhv2::Layout::kOrdered ? i / width : i % f.components;
        switch (f.sample[c]) {
        case rhv2::SampleOp::kShift: out[i] = static_cast<uint8_t>(out[i] >> (8 - kDepth) << (8 - kDepth)); break;
        case rhv2::SampleOp::kBit0: out[i] &= 1; break;
        case rhv2::SampleOp::kKeep: break;
        }
        if (f.coder[c] == rhv2::PlaneCoder::kBitPack) out[i] &= 1;
    }
    return out;
}

struct CoderSetup {
    uint32_t rowMode;      // 2 strided, 1 8-byte aligned rows
    uint32_t outputAlign;  // 1: coded rows padded to 8
    uint32_t rowAbove;
    uint32_t rawFallback;
};

void RoundTrip(uint32_t format, const CoderSetup& s, uint32_t width, uint32_t rows, bool noisy)
{
    const FormatInfo& f = kFormats[format];
    const size_t rowBytes = size_t{width} * f.components;
    const size_t stride = rowBytes + 2;
    auto rowOffset = [&](size_t r) {
        size_t off = 0;
        for (size_t i = 0; i < r; ++i) off = s.rowMode == 2 ? off + stride : (off + rowBytes + 7) & ~size_t{7};
        return off;
    };
    const size_t area = rowOffset(rows) + stride;

    std::mt19937 rng(format * 100 + width);
    Bytes input(area, 0x5A);
    for (uint32_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < rowBytes; ++i)
            input[rowOffset(r) + i] = noisy ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i % 7 < 4 ? 200 : r);

    tagRHV2PARAM param{width, rows, format, kDepth, s.rowMode, s.outputAlign, static_cast<uint32_t>(stride),
                       s.rowAbove, s.rawFallback, 2, 0, 0};
    // Without raw fallback a sample can take up to 13 bits, plus the codes around it.
    Bytes data(f.components * rows * (2 * width + 16) + 8 * f.components * rows);
    Bytes rat(4 * f.components * rows);
    Bytes work(2 * rowBytes);
    uint32_t length = 0;
    ASSERT_EQ(Vip2Rhv2Compress(input.data(), data.data(), rat.data(), work.data(), &param, &length), RHV2_OK);
    ASSERT_LE(length, data.size());
    if (s.outputAlign) {
        for (size_t i = 0; i < rat.size(); i += 4) EXPECT_EQ(rat[i + 3] % 8, 0) << "entry " << i / 4;
    }

    Bytes output(area, 0xC3);
    ASSERT_EQ(Vip2Rhv2Decompress(data.data(), output.data(), rat.data(), work.data(), &param, length), RHV2_OK);
    for (uint32_t r = 0; r < rows; ++r) {
        const auto at = static_cast<ptrdiff_t>(rowOffset(r));
        const Bytes in(input.begin() + at, input.begin() + at + static_cast<ptrdiff_t>(rowBytes));
        const Bytes out(output.begin() + at, output.begin() + at + static_cast<ptrdiff_t>(rowBytes));
        EXPECT_EQ(out, Expected(f, in, width)) << "row " << r;
        if (s.rowMode == 2) {
            EXPECT_EQ(output[static_cast<size_t>(at) + rowBytes], 0);  // rest of the stride zeroed
            EXPECT_EQ(output[static_cast<size_t>(at) + rowBytes + 1], 0);
        }
    }
}

TEST(Rhv2Formats, EveryFormatRoundTrips)
{
    const CoderSetup setups[] = {
        {2, 0, 1, 1},  // as the strip driver calls it
        {1, 1, 1, 1},  // aligned rows in and out
        {2, 0, 0, 1},  // no prediction from above: state reset at every row
        {2, 0, 1, 0},  // no raw fallback
    };
    for (uint32_t format = 0; format < rhv2::kFormatCount; ++format)
        for (const CoderSetup& s : setups)
            for (uint32_t width : {2u, 6u, 40u})
                for (bool noisy : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "format " << format << " row mode " << s.rowMode << " align "
                                                    << s.outputAlign << " above " << s.rowAbove << " fallback "
                                                    << s.rawFallback << " width " << width << " noisy " << noisy);
                    RoundTrip(format, s, width, 4, noisy);
                }
}

TEST(Rhv2Formats, RejectedRecords)
{
    Bytes rows(64), data(256), rat(64), work(64);
    uint32_t length = 0;
    auto compress = [&](tagRHV2PARAM p) {
        return Vip2Rhv2Compress(rows.data(), data.data(), rat.data(), work.data(), &p, &length);
    };
    const tagRHV2PARAM ok{4, 2, 4, 0, 2, 0, 4, 1, 1, 2, 0, 0};
    EXPECT_EQ(compress(ok), RHV2_OK);
    tagRHV2PARAM p = ok;
    p.ulFormat = 16;
    EXPECT_EQ(compress(p), RHV2_FAIL);
    p = ok;
    p.ulFormat = 2;
    p.ulWidth = 3;  // the colour transform works on pixel pairs
    p.ulStride = 12;
    EXPECT_EQ(compress(p), RHV2_FAIL);
    p = ok;
    p.ulFormat = 5;  // shifted samples need a depth of 1 to 8
    EXPECT_EQ(compress(p), RHV2_FAIL);
    p.ulBitDepth = 9;
    EXPECT_EQ(compress(p), RHV2_FAIL);
    p = ok;
    p.ulInputRowMode = 0;
    EXPECT_EQ(compress(p), RHV2_FAIL);
    EXPECT_EQ(Vip2Rhv2Compress(rows.data(), data.data(), rat.data(), nullptr, &ok, &length), RHV2_FAIL);
}

TEST(Rhv2Formats, BoundedOutputFailsPastItsLimit)
{
    // Two noisy gray rows of 16: each falls back to 17 raw bytes, 34 in all.
    std::mt19937 rng(3);
    Bytes rows(32);
    for (uint8_t& b : rows) b = static_cast<uint8_t>(rng());
    Bytes data(64), rat(8), work(32);
    uint32_t length = 0;
    tagRHV2PARAM p{16, 2, 4, 0, 2, 0, 16, 1, 1, 0, 34, 0};
    ASSERT_EQ(Vip2Rhv2Compress(rows.data(), data.data(), rat.data(), work.data(), &p, &length), RHV2_OK);
    EXPECT_EQ(length, 34u);
    p.ulLimit0 = 33;
    EXPECT_EQ(Vip2Rhv2Compress(rows.data(), data.data(), rat.data(), work.data(), &p, &length), RHV2_FAIL);
    p.ulBoundMode = 1;  // the second limit field
    p.ulLimit1 = 34;
    EXPECT_EQ(Vip2Rhv2Compress(rows.data(), data.data(), rat.data(), work.data(), &p, &length), RHV2_OK);
}

}  // namespace
