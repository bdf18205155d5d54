// The 8-bit 2-bit dither line's fast path against the scalar template in the
// same run, on one 25,920-pixel line (a non-blank ramp, random tones, a white
// line). items_per_second is pixels per second of one plane for the fast
// path; speed_ratio is scalar time / fast time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BenchDitherData.h"
#include "SideBySide.h"
#include "halftone/binarize/JFKDitherKernel.h"
#include "halftone/binarize/JFKDitherKernelSimd.h"

namespace {

constexpr int kPixels = 25920;

enum Line { kRamp, kRandom, kWhite };

std::vector<uint8_t> MakeLine(Line kind) {
  std::vector<uint8_t> line(kPixels + 8, 0);
  std::mt19937 rng(7);
  for (int i = 0; i < kPixels; ++i) {
    if (kind == kRamp) line[i] = static_cast<uint8_t>(1 + i * 254 / kPixels);
    if (kind == kRandom) line[i] = static_cast<uint8_t>(rng() % 256);
  }
  return line;
}

template <bool SkipZero>
void Line8Out2(benchmark::State& state) {
  BenchDitherData d(2);
  const std::vector<uint8_t> ink = MakeLine(static_cast<Line>(state.range(0)));
  const JFKDitherTones tones{d.values.data(), 255};
  JFKDitherLine8Out2Fn* fast = JFKDitherLine8Out2For(Simd_Level(), SkipZero);
  std::vector<uint8_t> out(kPixels / 4 + 8), ref(kPixels / 4 + 8);
  uint32_t counters[4] = {}, refCounters[4] = {};
  uint32_t line = 0;
  SideBySide(
      state, kPixels, 1,
      [&] {
        fast(out.data(), counters, ink.data(), tones, d.matrix, 3, 5, 0, kPixels, line);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
      },
      [&] {
        JFKDitherLine<uint8_t, 2, SkipZero>(ref.data(), refCounters, ink.data(), tones, d.matrix, 3, 5, 0, kPixels,
                                            line++);
        benchmark::DoNotOptimize(ref.data());
        benchmark::ClobberMemory();
      });
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
  if (out != ref) state.SkipWithError("fast and scalar lines differ");
}

void Lines(benchmark::internal::Benchmark* b) {
  b->UseManualTime();
  b->ArgName("line");  // 0 ramp, 1 random, 2 white
  for (int k : {kRamp, kRandom, kWhite}) b->Arg(k);
}

BENCHMARK(Line8Out2<true>)->Name("In8Out2Simd")->Apply(Lines);
BENCHMARK(Line8Out2<false>)->Name("GRYXIn8Out2Simd")->Apply(Lines);

}  // namespace
