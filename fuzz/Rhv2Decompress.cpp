// RHV2 decompression of untrusted streams, through the strip driver
// (Rhv2CompDecomp) or the line coder directly (Vip2Rhv2Decompress, any
// format and row layout). The first input bytes choose the path and the
// geometry; the rest is the stream. Every buffer has exactly the size the
// interface asks for, so any access past it is reported.
#include <cstring>

#include "FuzzTarget.h"
#include "codec/rhv2/Rhv2.h"
#include "codec/rhv2/Rhv2Formats.h"
#include "Rhv2Strip.h"
#include "support/Rhv2Streams.h"

namespace {

constexpr uint32_t kMaxRows = 32;

void StripDriver(FuzzInput& in)
{
    const Rhv2Strip s = Rhv2Strip::Read(in, kMaxRows);
    const FuzzBytes stream = in.Take(in.Left());
    // Sized exactly as the interface requests and pre-filled with a known byte pattern, which
    // CheckGaps reads after a successful decode.
    FuzzBytes out(Rhv2GetRhv2BufSize(RHV2_OP_DECOMPRESS, s.mode, s.width, s.rows, s.Stride()), 0xA5);
    FuzzBytes work(Rhv2GetWorkBufSize(s.mode, s.width, s.rows));
    // Goes in as the stream length and comes back holding the decoded length.
    uint32_t length = static_cast<uint32_t>(stream.size());
    // A refused stream is an acceptable outcome; only a successful decode is checked further.
    if (Rhv2CompDecomp(RHV2_OP_DECOMPRESS, s.mode, s.width, s.rows, s.Stride(), stream.data(), out.data(),
                       work.data(), &length) != RHV2_OK)
        return;
    FuzzCheck(length == s.Bytes(), "decoded length is rows x stride");
    s.CheckGaps(out);
}

// Output bytes the line coder writes for these rows.
size_t RowsBytes(const tagRHV2PARAM& p, uint64_t rowBytes)
{
    // Row mode 2 places rows at the stride; otherwise every row but the last starts on an 8-byte
    // boundary, e.g. 3 rows of 13 bytes need 2*16+13 = 45.
    if (p.ulInputRowMode == 2) return static_cast<size_t>(uint64_t{p.ulRows} * p.ulStride);
    return static_cast<size_t>(uint64_t{p.ulRows - 1} * ((rowBytes + 7) & ~uint64_t{7}) + rowBytes);
}

void LineCoder(FuzzInput& in)
{
    tagRHV2PARAM p{};
    p.ulFormat = in.U8() % rhv2::kFormatCount;
    const uint32_t components = rhv2::kFormats[p.ulFormat].components;
    p.ulWidth = 1 + in.U16() % Rhv2Strip::kMaxWidth;
    p.ulRows = 1 + in.U8() % kMaxRows;
    p.ulBitDepth = in.U8() % 10;
    const uint8_t flags = in.U8();
    // Flag bits: bit 0 selects row mode 1 (clear gives 2), then row above, raw fallback and output
    // align; 0x06 gives mode 2 with row above and raw fallback.
    p.ulInputRowMode = flags & 1 ? 1 : 2;
    p.ulRowAbove = flags >> 1 & 1;
    p.ulRawFallback = flags >> 2 & 1;
    p.ulOutputAlign = flags >> 3 & 1;
    const uint64_t rowBytes = uint64_t{p.ulWidth} * components;
    // Stride is the packed row plus 0 to 7 bytes of padding.
    p.ulStride = static_cast<uint32_t>(rowBytes + in.U8() % 8);
    p.ulBoundMode = 2;
    // Four bytes per component per row; too little input ends the case before any decoding.
    const FuzzBytes rat = in.Take(size_t{p.ulRows} * components * 4);
    if (rat.size() < size_t{p.ulRows} * components * 4) return;
    const FuzzBytes data = in.Take(in.Left());
    FuzzBytes rows(RowsBytes(p, rowBytes));
    FuzzBytes work(2 * rowBytes);
    // The status is ignored: this path checks only that the decoder stays inside the buffers it
    // was given.
    Vip2Rhv2Decompress(data.data(), rows.data(), rat.data(), work.data(), &p, static_cast<uint32_t>(data.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzEitherPath(data, size, StripDriver, LineCoder);
}

std::vector<FuzzBytes> FuzzSeeds()
{
    using qztest::StripKind;
    std::vector<FuzzBytes> seeds;
    struct Strip {
        uint32_t mode, width, rows, gap;
        StripKind kind;
    };
    const Strip strips[] = {
        {0, 1, 3, 0, StripKind::kFlat},   {0, 40, 4, 3, StripKind::kLineArt}, {1, 2, 2, 1, StripKind::kNoise},
        {1, 24, 3, 0, StripKind::kLineArt}, {2, 33, 5, 2, StripKind::kNoise},  {2, 16, 2, 0, StripKind::kFlat},
    };
    for (const Strip& s : strips) {
        // The gap widens the stride past the packed row, and the same stride is handed to the
        // compressor.
        const uint32_t rowBytes = s.width * Rhv2GetColorSize(s.mode);
        const FuzzBytes pixels =
            qztest::Spread(qztest::MakeStrip(s.kind, rowBytes, s.rows, s.width), rowBytes, s.rows, rowBytes + s.gap, 0);
        FuzzBytes seed;
        // Leading 0 routes the seed to StripDriver; the line-coder seeds below lead with 1.
        PutU8(seed, 0);
        Rhv2Strip::Put(seed, s.mode, s.width, s.rows, s.gap);
        PutBytes(seed, qztest::Rhv2Compress(s.mode, s.width, s.rows, rowBytes + s.gap, pixels));
        seeds.push_back(seed);
    }
    // The line coder in formats of every plane coder and sample reduction.
    for (uint32_t format : {0u, 2u, 3u, 5u, 9u, 10u, 12u, 13u}) {
        tagRHV2PARAM p{};
        p.ulFormat = format;
        p.ulWidth = 12;
        p.ulRows = 3;
        p.ulBitDepth = 5;
        p.ulInputRowMode = 2;
        p.ulRowAbove = 1;
        p.ulRawFallback = 1;
        const uint32_t components = rhv2::kFormats[format].components;
        p.ulStride = p.ulWidth * components;
        p.ulBoundMode = 2;
        const FuzzBytes pixels = qztest::MakeStrip(StripKind::kLineArt, p.ulStride, p.ulRows, format);
        FuzzBytes rat(size_t{p.ulRows} * components * 4);
        // Room for the compressed code, roughly two bytes per sample plus 16 per component-row.
        FuzzBytes data(size_t{p.ulRows} * components * (p.ulWidth * 2 + 16));
        FuzzBytes work(2 * size_t{p.ulStride});
        uint32_t length = 0;
        // A format the coder refuses yields no seed.
        if (Vip2Rhv2Compress(pixels.data(), data.data(), rat.data(), work.data(), &p, &length) != RHV2_OK) continue;
        FuzzBytes seed;
        PutU8(seed, 1);
        PutU8(seed, static_cast<uint8_t>(format));
        // Width, rows and depth are written so that LineCoder's decoding (1 + value, depth % 10)
        // reproduces 12, 3 and 5.
        PutU16(seed, static_cast<uint16_t>(p.ulWidth - 1));
        PutU8(seed, static_cast<uint8_t>(p.ulRows - 1));
        PutU8(seed, static_cast<uint8_t>(p.ulBitDepth));
        PutU8(seed, 0x06);  // row mode 2, row above, raw fallback
        // A padding byte of 0 makes the stride equal the packed row, matching p.ulStride here.
        PutU8(seed, 0);
        PutBytes(seed, rat);
        // Only the first length bytes of data hold the code.
        seed.insert(seed.end(), data.begin(), data.begin() + length);
        seeds.push_back(seed);
    }
    return seeds;
}
