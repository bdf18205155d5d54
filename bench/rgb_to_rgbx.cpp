// RGB to RGBX widening of two-line bands, in MB of input per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "job/RGBtoRGBX.h"

namespace {

void BM_RGBtoRGBX(benchmark::State& state)
{
    const unsigned width = static_cast<unsigned>(state.range(0));
    const unsigned rows = 2;
    std::vector<unsigned char> band(size_t{width} * 3 * rows);
    for (size_t i = 0; i < band.size(); ++i) band[i] = static_cast<unsigned char>(i * 31);
    CRGBtoRGBX conv;
    conv.GetSrcFormat(1);
    tagBANDBMP src{width * 3, band.data()};
    tagBANDBMP dst{};
    for (auto _ : state) {
        conv.Convert(rows, width, &src, &dst);
        benchmark::DoNotOptimize(dst.Bits);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(band.size()));
}
BENCHMARK(BM_RGBtoRGBX)->Arg(640)->Arg(7200)->Arg(14400);

}  // namespace
