// Zero scans beside glibc memchr / memrchr doing the mirrored work: a zero
// run of n bytes ended by one non-zero byte is the same walk as memchr
// looking for that byte. Arguments: run length (4 KiB to 1 MiB), start offset.
// QZ_SIMD=scalar measures the scalar reference path.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"
#include "platform/ZeroScan.h"

namespace {

// Calls per timed step, so that a step of the shortest run still takes
// microseconds.
int Calls(int n) { return n >= (1 << 18) ? 1 : (1 << 18) / n; }

// One non-zero byte at the far end of the scan: the last byte forward, the
// first backward.
void Scan(benchmark::State& state, bool backward)
{
    const int n = static_cast<int>(state.range(0));
    const size_t start = static_cast<size_t>(state.range(1));
    std::vector<unsigned char> buf(start + static_cast<size_t>(n) + 64, 0);
    unsigned char* p = buf.data() + start;
    p[backward ? 0 : n - 1] = 1;
    const auto len = static_cast<size_t>(n);
    SideBySide(
        state, n, Calls(n),
        [&] {
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(backward ? QZF_memrsearch(p, n) : QZF_memsearch(p, n));
        },
        [&] {
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(backward ? memrchr(p, 1, len) : std::memchr(p, 1, len));
        });
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"n", "start"});
    for (int n : {4096, 65536, 1 << 20})
        for (int start : {0, 3}) b->Args({n, start});
    b->UseManualTime();
}

BENCHMARK_CAPTURE(Scan, memsearch_vs_memchr, false)->Apply(Args);
BENCHMARK_CAPTURE(Scan, memrsearch_vs_memrchr, true)->Apply(Args);

}  // namespace
