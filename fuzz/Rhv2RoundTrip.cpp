// RHV2 round trip: any rows, compressed and decompressed again, come back
// unchanged. Through the strip driver (modes 0-2) or the line coder in each
// lossless format with any row layout and options; the line coder's output
// is bounded by the buffer it gets, so a strip that does not fit may fail,
// but one that is coded must decode to the same rows.
#include <cstring>

#include "FuzzTarget.h"
#include "codec/rhv2/Rhv2.h"
#include "codec/rhv2/Rhv2Formats.h"
#include "Rhv2Strip.h"

namespace {

constexpr uint32_t kMaxRows = 16;

// The formats that keep every sample as it is.
constexpr uint32_t kLossless[] = {0, 1, 3, 4, 6, 14, 15};

// rows x stride bytes of pixels: the rest of the input, repeated.
FuzzBytes Pixels(FuzzInput& in, size_t bytes)
{
    const FuzzBytes rest = in.Take(in.Left());
    FuzzBytes out(bytes, 0);
    if (!rest.empty())
        for (size_t i = 0; i < bytes; ++i) out[i] = rest[i % rest.size()];
    return out;
}

void StripDriver(FuzzInput& in)
{
    const Rhv2Strip s = Rhv2Strip::Read(in, kMaxRows);
    const FuzzBytes pixels = Pixels(in, s.Bytes());
    FuzzBytes stream(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, s.mode, s.width, s.rows, s.Stride()));
    FuzzBytes work(Rhv2GetWorkBufSize(s.mode, s.width, s.rows));
    uint32_t length = 0;
    FuzzCheck(Rhv2CompDecomp(RHV2_OP_COMPRESS, s.mode, s.width, s.rows, s.Stride(), pixels.data(), stream.data(),
                             work.data(), &length) == RHV2_OK,
              "compression of valid rows succeeds");
    FuzzCheck(length <= stream.size(), "the stream fits the size asked for");
    stream.resize(length);
    FuzzBytes out(Rhv2GetRhv2BufSize(RHV2_OP_DECOMPRESS, s.mode, s.width, s.rows, s.Stride()), 0xA5);
    FuzzCheck(Rhv2CompDecomp(RHV2_OP_DECOMPRESS, s.mode, s.width, s.rows, s.Stride(), stream.data(), out.data(),
                             work.data(), &length) == RHV2_OK,
              "a stream just coded decodes");
    for (uint32_t r = 0; r < s.rows; ++r)
        FuzzCheck(std::memcmp(&out[size_t{r} * s.stride], &pixels[size_t{r} * s.stride], s.rowBytes) == 0,
                  "decoded rows equal the rows coded");
    s.CheckGaps(out);
}

void LineCoder(FuzzInput& in)
{
    tagRHV2PARAM p{};
    p.ulFormat = kLossless[in.U8() % std::size(kLossless)];
    const rhv2::FormatInfo& f = rhv2::kFormats[p.ulFormat];
    p.ulWidth = 1 + in.U16() % Rhv2Strip::kMaxWidth;
    if (f.evenWidth) p.ulWidth += p.ulWidth & 1;
    p.ulRows = 1 + in.U8() % kMaxRows;
    const uint8_t flags = in.U8();
    p.ulInputRowMode = flags & 1 ? 1 : 2;
    p.ulRowAbove = flags >> 1 & 1;
    p.ulRawFallback = flags >> 2 & 1;
    p.ulOutputAlign = flags >> 3 & 1;
    const size_t rowBytes = size_t{p.ulWidth} * f.components;
    p.ulStride = static_cast<uint32_t>(rowBytes + in.U8() % 8);
    const size_t step = p.ulInputRowMode == 2 ? p.ulStride : (rowBytes + 7) & ~size_t{7};
    const size_t rowsBytes = (p.ulRows - 1) * step + rowBytes + (p.ulInputRowMode == 2 ? p.ulStride - rowBytes : 0);
    // Room for the code: from a few bytes per component-row up to twice the row.
    const size_t room = size_t{p.ulRows} * f.components * (in.U8() % 4 * size_t{p.ulWidth} / 2 + 8);
    p.ulBoundMode = flags >> 4 & 1;  // 0: limit 0, 1: limit 1
    p.ulLimit0 = p.ulLimit1 = static_cast<uint32_t>(room);
    const FuzzBytes pixels = Pixels(in, rowsBytes);

    FuzzBytes data(room);
    FuzzBytes rat(size_t{p.ulRows} * f.components * 4);
    FuzzBytes work(2 * rowBytes);
    uint32_t length = 0;
    if (Vip2Rhv2Compress(pixels.data(), data.data(), rat.data(), work.data(), &p, &length) != RHV2_OK) return;
    FuzzCheck(length <= room, "the code stays inside its bound");
    data.resize(length);
    FuzzBytes out(rowsBytes, 0xA5);
    FuzzCheck(Vip2Rhv2Decompress(data.data(), out.data(), rat.data(), work.data(), &p, length) == RHV2_OK,
              "rows just coded decode");
    for (uint32_t r = 0; r < p.ulRows; ++r)
        FuzzCheck(std::memcmp(&out[r * step], &pixels[r * step], rowBytes) == 0, "decoded rows equal the rows coded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzEitherPath(data, size, StripDriver, LineCoder);
}

std::vector<FuzzBytes> FuzzSeeds()
{
    std::vector<FuzzBytes> seeds;
    // Strip driver: a narrow gray strip, a noisy four-component one, packed RGB with a gap.
    const uint8_t strips[][6] = {{0, 0, 1, 0, 3, 0}, {0, 1, 40, 0, 4, 2}, {0, 2, 17, 0, 2, 5}};
    for (const auto& s : strips) {
        FuzzBytes seed(s, s + 6);
        for (int i = 0; i < 300; ++i) seed.push_back(static_cast<uint8_t>(i % 7 == 0 ? i * 37 : i / 9));
        seeds.push_back(seed);
    }
    // Line coder: each lossless format with row mode 1 and 2, options on and off.
    for (uint8_t k = 0; k < std::size(kLossless); ++k) {
        FuzzBytes seed = {1, k, static_cast<uint8_t>(9 + k), 0, 3, static_cast<uint8_t>(k & 1 ? 0x0F : 0x16), 3, 3};
        for (int i = 0; i < 200; ++i) seed.push_back(static_cast<uint8_t>(i < 100 ? 0x40 : i * 13));
        seeds.push_back(seed);
    }
    return seeds;
}
