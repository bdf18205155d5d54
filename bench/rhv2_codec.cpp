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

// One benchmark case: the strip, its stride, and buffers of the sizes the
// codec asks for.
struct StripCase {
    explicit StripCase(const benchmark::State& state)
        : mode(static_cast<uint32_t>(state.range(0))),
          stride(static_cast<int>(kWidth * Rhv2GetColorSize(mode))),
          strip(Strip(static_cast<Content>(state.range(1)), Rhv2GetColorSize(mode))),
          stream(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride)),
          work(Rhv2GetWorkBufSize(mode, kWidth, kRows))
    {
    }
    // Codes the strip into stream; returns the stream length (0 on failure).
    uint32_t Compress()
    {
        uint32_t length = 0;
        return Rhv2CompDecomp(RHV2_OP_COMPRESS, mode, kWidth, kRows, stride, strip.data(), stream.data(),
                              work.data(), &length) == RHV2_OK
                   ? length
                   : 0;
    }

    uint32_t mode;
    int stride;
    std::vector<uint8_t> strip;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> work;
};

void Compress(benchmark::State& state)
{
    StripCase c(state);
    uint32_t length = 0;
    for (auto _ : state) {
        length = c.Compress();
        if (length == 0) state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(c.stream.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.strip.size()));
    state.counters["ratio"] = static_cast<double>(length) / static_cast<double>(c.strip.size());
}

void Decompress(benchmark::State& state)
{
    StripCase c(state);
    const uint32_t streamLength = c.Compress();
    std::vector<uint8_t> rows(c.strip.size());
    for (auto _ : state) {
        uint32_t length = streamLength;
        if (Rhv2CompDecomp(RHV2_OP_DECOMPRESS, c.mode, kWidth, kRows, c.stride, c.stream.data(), rows.data(),
                           c.work.data(), &length) != RHV2_OK)
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.strip.size()));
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
