/*
 * Builds expected RHV2 streams by hand, drives the codec's single compress/decompress entry point
 * with buffers sized by the codec's own size queries, and generates the strip images the tests
 * code. Rhv2Stream writes the header, the big-endian length of each coded component-row, and then
 * their bytes. Rhv2Compress trims its output to the length the codec reports. MakeStrip draws from
 * an mt19937 seeded by the caller, so the same seed always gives the same image. Spread re-lays
 * packed rows at a wider stride for the stride cases.
 */
#include "support/Rhv2Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "codec/rhv2/Rhv2.h"

namespace qztest {

Bytes Rhv2Stream(uint32_t mode, const std::vector<Bytes>& coded)
{
    const uint32_t components = Rhv2GetColorSize(mode);
    // Integer division: 12 coded component-rows in a mode with 3 components give 4 rows.
    const auto rows = static_cast<uint32_t>(coded.size() / components);
    // The fourth header byte is 1 only for mode 2.
    Bytes out = {0xFF, 0x00, static_cast<uint8_t>(components), static_cast<uint8_t>(mode == 2 ? 1 : 0)};
    // Writes the most significant byte first; for example, 0x00000102 becomes 00 00 01 02.
    auto be32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    };
    be32(rows);
    for (const Bytes& c : coded) be32(static_cast<uint32_t>(c.size()));
    for (const Bytes& c : coded) out.insert(out.end(), c.begin(), c.end());
    return out;
}

Bytes Rhv2Compress(uint32_t mode, uint32_t width, uint32_t rows, uint32_t stride, const Bytes& pixels)
{
    Bytes dest(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, width, rows, static_cast<int>(stride)));
    Bytes work(Rhv2GetWorkBufSize(mode, width, rows));
    uint32_t length = 0;
    const uint32_t rc = Rhv2CompDecomp(RHV2_OP_COMPRESS, mode, width, rows, static_cast<int>(stride), pixels.data(),
                                       dest.data(), work.data(), &length);
    EXPECT_EQ(rc, RHV2_OK) << "mode " << mode << " width " << width << " rows " << rows;
    // An empty result on failure; the EXPECT above has already failed the test.
    if (rc != RHV2_OK) return {};
    EXPECT_LE(length, dest.size());
    // The destination is sized for the worst case; only the reported length is kept.
    dest.resize(length);
    return dest;
}

std::optional<Bytes> Rhv2Decompress(uint32_t mode, uint32_t width, uint32_t rows, uint32_t stride,
                                    const Bytes& stream)
{
    Bytes out(Rhv2GetRhv2BufSize(RHV2_OP_DECOMPRESS, mode, width, rows, static_cast<int>(stride)));
    Bytes work(Rhv2GetWorkBufSize(mode, width, rows));
    // An exactly sized copy, so that any read past the stream is caught.
    auto* in = new uint8_t[stream.size() + (stream.empty() ? 1 : 0)];
    std::copy(stream.begin(), stream.end(), in);
    // The call takes the input length here and hands back the output length, which must fill the
    // sized output buffer.
    auto length = static_cast<uint32_t>(stream.size());
    const uint32_t rc = Rhv2CompDecomp(RHV2_OP_DECOMPRESS, mode, width, rows, static_cast<int>(stride), in,
                                       out.data(), work.data(), &length);
    delete[] in;
    if (rc != RHV2_OK) return std::nullopt;
    EXPECT_EQ(length, out.size());
    return out;
}

Bytes MakeStrip(StripKind kind, uint32_t rowBytes, uint32_t rows, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes out(size_t{rowBytes} * rows, 0xFF);
    switch (kind) {
    case StripKind::kFlat:
        // The flat value is 0x40 + seed % 64, which lies between 0x40 and 0x7F; seed 70 gives
        // 0x46.
        std::fill(out.begin(), out.end(), static_cast<uint8_t>(0x40 + seed % 64));
        break;
    case StripKind::kLineArt: {
        // White paper with a few thin dark strokes: vertical lines that run
        // through every row and a horizontal rule now and then.
        std::uniform_int_distribution<uint32_t> col(0, rowBytes ? rowBytes - 1 : 0);
        std::vector<uint32_t> lines;
        for (uint32_t i = 0; i < 1 + rowBytes / 24; ++i) lines.push_back(col(rng));
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* row = out.data() + size_t{r} * rowBytes;
            for (uint32_t x : lines) row[x] = static_cast<uint8_t>(rng() % 3 == 0 ? 0x80 : 0x00);
            if (rng() % 5 == 0) {
                const uint32_t from = col(rng);
                const uint32_t to = std::min(rowBytes, from + 1 + static_cast<uint32_t>(rng() % 300));
                std::fill(row + from, row + to, 0x00);
            }
        }
        break;
    }
    case StripKind::kNoise:
        // Each byte takes the low 8 bits of one draw.
        for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
        break;
    }
    return out;
}

const char* StripName(StripKind kind)
{
    switch (kind) {
    case StripKind::kFlat: return "flat";
    case StripKind::kLineArt: return "line-art";
    case StripKind::kNoise: return "noise";
    }
    // This is reached only for a value outside the enum.
    return "?";
}

Bytes Spread(const Bytes& packed, uint32_t rowBytes, uint32_t rows, uint32_t stride, uint8_t fill)
{
    // The bytes after each row's rowBytes keep the fill. stride must be at least rowBytes, or the
    // copies would overlap the next row.
    Bytes out(size_t{stride} * rows, fill);
    for (uint32_t r = 0; r < rows; ++r)
        std::copy_n(packed.begin() + static_cast<ptrdiff_t>(size_t{r} * rowBytes), rowBytes,
                    out.begin() + static_cast<ptrdiff_t>(size_t{r} * stride));
    return out;
}

}  // namespace qztest
