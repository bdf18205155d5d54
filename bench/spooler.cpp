// Spooler throughput: command-sized writes (4-256 bytes) beside one memcpy
// per write into a block of the same size, and large writes that take the
// direct path, in both modes. The spool function only counts bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"
#include "printstream/TolvaSpooler.h"

namespace {

int CountingSpool(void* ctx, const void* buf, unsigned len)
{
    benchmark::DoNotOptimize(buf);
    *static_cast<uint64_t*>(ctx) += len;
    return 1;
}

constexpr int kWrites = 1024;

void BM_SpoolerSmallWrites(benchmark::State& state)
{
    const int packet = static_cast<int>(state.range(0));
    const unsigned size = static_cast<unsigned>(state.range(1));
    std::vector<char> data(size, 0x55);
    uint64_t sent = 0;
    CTolvaSpooler sp(packet, &CountingSpool, &sent);
    // The reference: one memcpy per write into a block of the spooler's data
    // capacity; a write that does not fit is completed at the start of the
    // next block, so the bytes land where the spooler puts them.
    std::vector<char> block(CTolvaSpooler::kBlockSize - (packet ? 2 : 0));
    size_t used = 0;
    SideBySide(
        state, int64_t{kWrites} * size, 1,
        [&] {
            for (int i = 0; i < kWrites; ++i) sp.SendData(data.data(), size);
        },
        [&] {
            for (int i = 0; i < kWrites; ++i) {
                const size_t room = block.size() - used;
                if (room < size) {
                    std::memcpy(block.data() + used, data.data(), room);
                    benchmark::DoNotOptimize(block.data());
                    std::memcpy(block.data(), data.data() + room, size - room);
                    used = size - room;
                } else {
                    std::memcpy(block.data() + used, data.data(), size);
                    used += size;
                }
            }
            benchmark::ClobberMemory();
        });
    sp.Flush();
}
BENCHMARK(BM_SpoolerSmallWrites)->ArgsProduct({{0, 1}, {4, 16, 64, 256}})->UseManualTime();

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
