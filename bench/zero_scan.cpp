// Zero scans against a plain byte loop on long zero runs, at aligned and
// misaligned starts. Arguments: run length, start offset.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ZeroScan.h"

namespace {

int PlainSearch(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i]) return i;
    return n;
}

int PlainRSearch(const unsigned char* p, int n)
{
    for (int i = n; i > 0; --i)
        if (p[i - 1]) return n - i;
    return n;
}

template <int (*Scan)(const unsigned char*, int)>
void Run(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const size_t start = static_cast<size_t>(state.range(1));
    std::vector<unsigned char> buf(start + static_cast<size_t>(n) + 8, 0);
    const unsigned char* p = buf.data() + start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Scan(p, n));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

int Search(const unsigned char* p, int n) { return QZF_memsearch(p, n); }
int RSearch(const unsigned char* p, int n) { return QZF_memrsearch(p, n); }

void Args(benchmark::internal::Benchmark* b)
{
    for (int n : {64, 4096, 65536})
        for (int start : {0, 1, 3}) b->Args({n, start});
}

BENCHMARK(Run<Search>)->Name("ZeroScan/memsearch")->Apply(Args);
BENCHMARK(Run<PlainSearch>)->Name("ZeroScan/plain_forward")->Apply(Args);
BENCHMARK(Run<RSearch>)->Name("ZeroScan/memrsearch")->Apply(Args);
BENCHMARK(Run<PlainRSearch>)->Name("ZeroScan/plain_backward")->Apply(Args);

}  // namespace
