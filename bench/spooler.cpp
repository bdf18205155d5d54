// Spooler throughput: many small command-sized writes, and large writes that
// take the direct path, in both modes. The spool function only counts bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "job/TolvaSpooler.h"

namespace {

int CountingSpool(void* ctx, const void* buf, unsigned len)
{
    benchmark::DoNotOptimize(buf);
    *static_cast<uint64_t*>(ctx) += len;
    return 1;
}

void BM_SpoolerSmallWrites(benchmark::State& state)
{
    const int packet = static_cast<int>(state.range(0));
    const unsigned size = static_cast<unsigned>(state.range(1));
    std::vector<char> data(size, 0x55);
    uint64_t sent = 0;
    CTolvaSpooler sp(packet, &CountingSpool, &sent);
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) sp.SendData(data.data(), size);
    }
    sp.Flush();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * size);
}
BENCHMARK(BM_SpoolerSmallWrites)->ArgsProduct({{0, 1}, {4, 16, 64}});

void BM_SpoolerLargeWrites(benchmark::State& state)
{
    const int packet = static_cast<int>(state.range(0));
    const unsigned size = static_cast<unsigned>(state.range(1));
    std::vector<char> data(size, 0x55);
    uint64_t sent = 0;
    CTolvaSpooler sp(packet, &CountingSpool, &sent);
    for (auto _ : state) sp.SendData(data.data(), size);
    sp.Flush();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_SpoolerLargeWrites)->ArgsProduct({{0, 1}, {4096, 1 << 20}});

}  // namespace
