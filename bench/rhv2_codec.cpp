// RHV2 strip codec: compression and decompression speed, and the compressed
// size as a fraction of the raw strip ("ratio"), on 8-row strips of flat,
// line-art and noisy content, gray (mode 0) and RGB (mode 2).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "codec/rhv2/Rhv2.h"

namespace {

constexpr uint32_t kWidth = 4800;  // 8 inches at 600 dpi
constexpr uint32_t kRows = 8;

enum Content { kFlat, kLineArt, kNoisy };

std::vector<uint8_t> Strip(Content content, uint32_t bytesPerPixel)
{
    const uint32_t rowBytes = kWidth * bytesPerPixel;
    std::vector<uint8_t> s(size_t{rowBytes} * kRows, 0xFF);
    std::mt19937 rng(7);
    for (uint32_t r = 0; r < kRows; ++r) {
        uint8_t* row = s.data() + size_t{r} * rowBytes;
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* px = row + size_t{x} * bytesPerPixel;
            for (uint32_t c = 0; c < bytesPerPixel; ++c) {
                switch (content) {
                case kFlat: px[c] = static_cast<uint8_t>(0xC0 + 16 * c); break;
                // A drawing: hairlines every 97 pixels, a 3-pixel stroke every
                // 613, slanted lines every 400, a dimension line across row 5,
                // white elsewhere.
                case kLineArt:
                    if (x % 97 == 0 || x % 613 < 3 || x % 400 == r * 3 || (r == 5 && x % 1200 < 700))
                        px[c] = c == 1 ? 0x20 : 0x00;
                    break;
                case kNoisy: px[c] = static_cast<uint8_t>(rng()); break;
                }
            }
        }
    }
    return s;
}

void Compress(benchmark::State& state)
{
    const auto mode = static_cast<uint32_t>(state.range(0));
    const auto content = static_cast<Content>(state.range(1));
    const uint32_t bpp = Rhv2GetColorSize(mode);
    const int stride = static_cast<int>(kWidth * bpp);
    const std::vector<uint8_t> strip = Strip(content, bpp);
    std::vector<uint8_t> dest(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride));
    std::vector<uint8_t> work(Rhv2GetWorkBufSize(mode, kWidth, kRows));
    uint32_t length = 0;
    for (auto _ : state) {
        if (Rhv2CompDecomp(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride, strip.data(), dest.data(), work.data(),
                           &length) != RHV2_OK)
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strip.size()));
    state.counters["ratio"] = static_cast<double>(length) / static_cast<double>(strip.size());
}

void Decompress(benchmark::State& state)
{
    const auto mode = static_cast<uint32_t>(state.range(0));
    const auto content = static_cast<Content>(state.range(1));
    const uint32_t bpp = Rhv2GetColorSize(mode);
    const int stride = static_cast<int>(kWidth * bpp);
    const std::vector<uint8_t> strip = Strip(content, bpp);
    std::vector<uint8_t> stream(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride));
    std::vector<uint8_t> work(Rhv2GetWorkBufSize(mode, kWidth, kRows));
    std::vector<uint8_t> rows(strip.size());
    uint32_t streamLength = 0;
    Rhv2CompDecomp(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride, strip.data(), stream.data(), work.data(),
                   &streamLength);
    for (auto _ : state) {
        uint32_t length = streamLength;
        if (Rhv2CompDecomp(RHV2_OP_DECOMPRESS, mode, kWidth, kRows, stride, stream.data(), rows.data(), work.data(),
                           &length) != RHV2_OK)
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strip.size()));
}

// Arguments: mode (0 gray, 2 RGB), content (0 flat, 1 line art, 2 noisy).
void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"mode", "content"});
    for (int mode : {0, 2})
        for (int content : {kFlat, kLineArt, kNoisy}) b->Args({mode, content});
}

}  // namespace

BENCHMARK(Compress)->Apply(Cases);
BENCHMARK(Decompress)->Apply(Cases);
