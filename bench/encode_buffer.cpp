// The band encode buffers on a page of RGBX pixels 9863 wide, written in
// 2-line bands as the page front end hands them over, against the codec
// alone on the same 8-line strips (the images the buffers send). The ratio
// of the two is the buffers' own cost: carrying lines between bands,
// packing RGBX rows for RHV2, and the page-image commands around the data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "codec/jpeg/JpegAPI.h"
#include "codec/rhv2/Rhv2.h"
#include "command/EncodeBuffer.h"
#include "command/EncodeRhv2Buffer.h"

namespace {

constexpr int kWidth = 9863;
constexpr int kHeight = 64;
constexpr uint32_t kLineBytes = kWidth * 4;

std::vector<uint8_t> PagePixels()
{
    std::vector<uint8_t> px(std::size_t{kLineBytes} * kHeight);
    uint32_t s = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[std::size_t{kLineBytes} * y + std::size_t{4} * x];
            const bool margin = x < 600 || x > 9000;  // white borders as on a page
            s = s * 1664525u + 1013904223u;
            const int noise = static_cast<int>(s >> 29) - 4;
            for (int c = 0; c < 3; ++c) {
                const int v = 128 + static_cast<int>(90 * std::sin(0.013 * x * (c + 1) + 0.021 * y)) + noise;
                p[c] = margin ? 255 : static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            p[3] = 0;
        }
    }
    return px;
}

const std::vector<uint8_t>& Page()
{
    static const std::vector<uint8_t> px = PagePixels();
    return px;
}

uint64_t g_spooled = 0;
int CountingSpool(void*, const void*, unsigned n)
{
    g_spooled += n;
    return static_cast<int>(n);
}

std::unique_ptr<CEncodeBuffer> Make(int kind, CTolvaSpooler* sp, CZRAS3V1* t)
{
    if (kind == 0) return std::make_unique<CEncodeJpegPlusBuffer>(sp, t, 100000);
    if (kind == 1) return std::make_unique<CEncodeJpegBuffer>(sp, t, 100000);
    return std::make_unique<CEncodeRhv2Buffer>(sp, t, 100000);
}

// Argument: 0 12-bit JPEG, 1 8-bit JPEG, 2 RHV2 (packed RGB).
void BM_EncodeBuffer(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::vector<uint8_t> page = Page();
    CTolvaSpooler spooler(0, &CountingSpool, nullptr);
    CZRAS3V1_1 templates({360, 360}, {720, 720}, {kWidth, 100000}, {kWidth, 100000}, tagPOINT{0, 0});
    auto enc = Make(kind, &spooler, &templates);
    enc->bInitEncodeBuffa(360, 7, 1, tagPOINT{720, 720});
    for (auto _ : state) {
        for (int v = 0; v < kHeight; v += 2) {
            ZRAS3_tagBitmapParam band{page.data() + std::size_t{kLineBytes} * v, kLineBytes * 2, 0, 0, kWidth, 2};
            ZRAS3_tagTargetPositionForBitmap target{0, static_cast<uint32_t>(v), kWidth, 2,
                                                    static_cast<uint32_t>(v), 2};
            if (!enc->bWriteENCODEBuff(&band, kLineBytes, &target, true)) state.SkipWithError("write failed");
        }
        enc->bFlushENCODEBuff();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_CodecAlone(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& page = Page();
    std::vector<uint8_t> out(32768);
    // RHV2 codes packed RGB: the strips are packed once, outside the loop.
    std::vector<uint8_t> packed(std::size_t{kWidth} * 3 * kHeight);
    for (std::size_t i = 0, n = std::size_t{kWidth} * kHeight; i < n; ++i)
        for (int c = 0; c < 3; ++c) packed[i * 3 + c] = page[i * 4 + c];
    std::vector<uint8_t> data(Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, 2, kWidth, 8, kWidth * 3));
    std::vector<uint8_t> work(Rhv2GetWorkBufSize(2, kWidth, 8));
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; y += 8) {
            if (kind == 2) {
                uint32_t length = 0;
                Rhv2CompDecomp(RHV2_OP_COMPRESS, 2, kWidth, 8, kWidth * 3, &packed[std::size_t{kWidth} * 3 * y],
                               data.data(), work.data(), &length);
                bytes += length;
                continue;
            }
            qz::jpeg::SDataPattern pattern{0, 2, 0, 1, 2, 1, kind == 0 ? 1u : 0u, 1, 0, kind == 0 ? 16u : 1u};
            qz::jpeg::CJpegAPI api;
            int32_t length = 0;
            api.Open(out.data(), &length, 32768, kWidth, 8, &pattern, kLineBytes, nullptr, 0);
            bytes += static_cast<uint32_t>(length);
            api.SetData(&page[std::size_t{kLineBytes} * y], 32768);
            while (api.Compress(out.data(), &length) != 3) bytes += static_cast<uint32_t>(length);
            api.Close(out.data(), &length, 32768);
            bytes += static_cast<uint32_t>(length);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

// Reference and buffer of each class side by side, in the same run.
BENCHMARK(BM_CodecAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBuffer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
