// Times the project's code and its reference alternately in the same
// benchmark loop (same data, same run), so the ratio does not depend on the
// order of cases or the machine's state between them. The benchmark's own
// time is the project's code (register the case with UseManualTime()).
// Counters: "ref_bytes_per_second" and "speed_ratio" (reference time /
// project time: above 1 means faster than the reference).
#ifndef QZ_BENCH_SIDEBYSIDE_H
#define QZ_BENCH_SIDEBYSIDE_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

template <class Ours, class Reference>
void SideBySide(benchmark::State& state, int64_t bytesPerCall, int callsPerIteration, Ours ours,
                Reference reference)
{
    using Clock = std::chrono::steady_clock;
    // One untimed round of each, so neither pays for first touches.
    ours();
    reference();
    double oursSeconds = 0;
    double refSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < callsPerIteration; ++i) ours();
        const auto t1 = Clock::now();
        for (int i = 0; i < callsPerIteration; ++i) reference();
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        refSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    const double bytes = static_cast<double>(bytesPerCall) * callsPerIteration * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["ref_bytes_per_second"] = refSeconds > 0 ? bytes / refSeconds : 0;
    state.counters["speed_ratio"] = oursSeconds > 0 ? refSeconds / oursSeconds : 0;
}

#endif
