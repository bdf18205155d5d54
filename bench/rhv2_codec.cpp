// RHV2 strip codec: compression and decompression speed, and the compressed
// size as a fraction of the raw strip ("ratio"), on 8-row strips of flat,
// line-art, noisy and photo-like content, gray (mode 0) and RGB (mode 2).
// DecodeVsReferences decodes photo-like RGB strips of an A0 page at 300 dpi
// beside zlib level 1 inflate of the same strips and RHV2's own compression
// of them. QZ_SIMD=scalar measures the reference row decoder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/rhv2/Rhv2.h"

#ifdef QZ_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr uint32_t kWidth = 4800;  // 8 inches at 600 dpi
constexpr uint32_t kA0Width = 9933;  // 33.1 inches at 300 dpi
constexpr uint32_t kRows = 8;

enum Content { kFlat, kLineArt, kNoisy, kPhoto };

std::vector<uint8_t> Strip(Content content, uint32_t bytesPerPixel, uint32_t width = kWidth, uint32_t top = 0)
{
    const uint32_t rowBytes = width * bytesPerPixel;
    std::vector<uint8_t> s(size_t{rowBytes} * kRows, 0xFF);
    std::mt19937 rng(7 + top);
    for (uint32_t r = 0; r < kRows; ++r) {
        uint8_t* row = s.data() + size_t{r} * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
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
                // A photograph: smooth shading in each channel with sensor
                // noise of a few levels.
                case kPhoto: {
                    const double y = top + r;
                    const double v = 128 + 70 * std::sin(0.004 * x * (c + 1) + 0.01 * y) +
                                     30 * std::cos(0.017 * x - 0.02 * y * (c + 1));
                    px[c] = static_cast<uint8_t>(std::lround(v) + static_cast<long>(rng() % 5) - 2);
                    break;
                }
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

// Arguments: mode (0 gray, 2 RGB), content (0 flat, 1 line art, 2 noisy, 3 photo).
void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"mode", "content"});
    for (int mode : {0, 2})
        for (int content : {kFlat, kLineArt, kNoisy, kPhoto}) b->Args({mode, content});
}

// Photo-like RGB strips across an A0 page at 300 dpi (16 strips of 8 rows,
// each coded on its own), decoded beside zlib level 1 inflate of the same
// strips and RHV2's compression of them, all timed in the same loop.
void DecodeVsReferences(benchmark::State& state)
{
    constexpr uint32_t kStrips = 16;
    constexpr uint32_t kMode = 2;
    const int stride = static_cast<int>(kA0Width * 3);
    struct Coded {
        std::vector<uint8_t> strip, stream, zlib;
        uint32_t length = 0;
        unsigned long zlibLength = 0;
    };
    std::vector<Coded> strips(kStrips);
    std::vector<uint8_t> work(Rhv2GetWorkBufSize(kMode, kA0Width, kRows));
    std::vector<uint8_t> rows(size_t{kA0Width} * 3 * kRows);
    uint64_t raw = 0;
    uint64_t coded = 0;
    uint64_t zipped = 0;
    for (uint32_t i = 0; i < kStrips; ++i) {
        Coded& c = strips[i];
        c.strip = Strip(kPhoto, 3, kA0Width, i * kRows);
        c.stream.resize(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, kMode, kA0Width, kRows, stride));
        if (Rhv2CompDecomp(RHV2_OP_COMPRESS, kMode, kA0Width, kRows, stride, c.strip.data(), c.stream.data(),
                           work.data(), &c.length) != RHV2_OK)
            state.SkipWithError("compression failed");
        raw += c.strip.size();
        coded += c.length;
#ifdef QZ_HAVE_ZLIB
        c.zlib.resize(compressBound(c.strip.size()));
        c.zlibLength = c.zlib.size();
        compress2(c.zlib.data(), &c.zlibLength, c.strip.data(), c.strip.size(), 1);
        zipped += c.zlibLength;
#endif
    }
    auto decode = [&] {
        for (Coded& c : strips) {
            uint32_t length = c.length;
            if (Rhv2CompDecomp(RHV2_OP_DECOMPRESS, kMode, kA0Width, kRows, stride, c.stream.data(), rows.data(),
                               work.data(), &length) != RHV2_OK)
                state.SkipWithError("decompression failed");
        }
        benchmark::ClobberMemory();
    };
    auto compress = [&] {
        for (Coded& c : strips) {
            uint32_t length = 0;
            Rhv2CompDecomp(RHV2_OP_COMPRESS, kMode, kA0Width, kRows, stride, c.strip.data(), c.stream.data(),
                           work.data(), &length);
        }
        benchmark::ClobberMemory();
    };
    auto inflate = [&] {
#ifdef QZ_HAVE_ZLIB
        for (Coded& c : strips) {
            unsigned long n = rows.size();
            uncompress(rows.data(), &n, c.zlib.data(), c.zlibLength);
        }
        benchmark::ClobberMemory();
#endif
    };
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    decode();
    inflate();
    double decodeSeconds = 0, inflateSeconds = 0, compressSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        decode();
        const auto t1 = Clock::now();
        inflate();
        const auto t2 = Clock::now();
        compress();
        const auto t3 = Clock::now();
        decodeSeconds += seconds(t0, t1);
        inflateSeconds += seconds(t1, t2);
        compressSeconds += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(raw * state.iterations()));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(raw);
    state.counters["zlib_ratio"] = static_cast<double>(zipped) / static_cast<double>(raw);
    // Above 1: decoding is faster than zlib's inflate / than RHV2's compression.
    state.counters["speed_ratio"] = inflateSeconds / decodeSeconds;
    state.counters["vs_compress"] = compressSeconds / decodeSeconds;
}

}  // namespace

BENCHMARK(Compress)->Apply(Cases);
BENCHMARK(Decompress)->Apply(Cases);
BENCHMARK(DecodeVsReferences)->UseManualTime()->Unit(benchmark::kMillisecond);
