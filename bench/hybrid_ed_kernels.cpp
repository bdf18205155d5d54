// Hybrid error-diffusion kernels on one 25,920-pixel line of 8-bit ink: the
// 1-bit and the 2-bit (dot key SML, and L as the model resources choose)
// kernels of cell 1x1 (type 6), and the
// widest filter set (2x1, whose lightest-tone pattern reaches 15 columns).
// Lines: mid tone (level 8192), light tone (level 128: mostly no dot, the
// rare dots spread the widest), a ramp over all tones, and a photo-like line
// (white runs between stretches of a slow wave over the tones with +-12
// per-pixel noise), on which no pixel's outcome is predictable from the ones
// before.
// items_per_second is pixels per second of one plane. ed_ratio compares with
// an open-source driver's error-diffusion dither on this machine kind (142 ns
// per pixel for 8 planes, 17.75 ns per pixel per plane); driver_ratio with
// that driver as a whole (4.4 Mpx/s): its time per pixel over eight planes of
// this kernel. Both above 1 mean faster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "BenchDitherData.h"
#include "SideBySide.h"
#include "halftone/binarize/JFKHybridEDKernel.h"

namespace {

constexpr int kPixels = 25920;
constexpr double kEdSecondsPerPixelPlane = 142e-9 / 8;
constexpr double kDriverSecondsPerPixel = 1 / 4.4e6;

enum Line { kMid, kLight, kRamp, kPhoto };

struct Data : BenchDitherData {
  std::vector<int32_t> row;  // seeded +-16 like a fresh error row
  std::vector<uint8_t> out;

  explicit Data(int bits) : BenchDitherData(bits) {
    std::mt19937 rng(9);
    row.assign(kPixels + 60, 0);
    for (auto& e : row) e = (rng() & 1) ? 16 : -16;
    out.assign(kPixels / 4 + 8, 0);
  }
};

std::vector<uint8_t> MakeLine(Line kind) {
  std::vector<uint8_t> line(kPixels + 8, 0);
  std::mt19937 rng(11);
  for (int i = 0; i < kPixels; ++i) {
    if (kind == kMid) line[i] = 128;                                       // 2048: level 8192
    if (kind == kLight) line[i] = 2;                                       // 32: level 128
    if (kind == kRamp) line[i] = static_cast<uint8_t>(1 + i * 254 / kPixels);
    if (kind == kPhoto) {
      // White runs between noisy stretches of a slow wave over the tones,
      // about half of the line white, as in the photo page's lighter inks.
      const int period = kPixels / 8, p = i % period;
      const int tri = 24 + (p < period / 2 ? p : period - p) * 460 / period;
      const int noisy = tri + static_cast<int>(rng() % 25) - 12;
      line[i] = static_cast<uint8_t>(noisy > 255 ? 255 : noisy);
    }
  }
  if (kind == kPhoto) {
    for (int i = 0; i < kPixels;) {
      const int run = 1 + static_cast<int>(rng() % 300);
      for (int k = 0; k < run && i < kPixels; ++k) line[i++] = 0;
      i += 1 + static_cast<int>(rng() % 300);
    }
  }
  return line;
}

template <int Bits, JFKHybridEDFilter F, int DotKey = 0>
void HybridED(benchmark::State& state) {
  Data d(Bits);
  const std::vector<uint8_t> ink = MakeLine(static_cast<Line>(state.range(0)));
  const JFKHybridEDLineArgs in{ink.data(), d.row.data() + 30, d.values.data(), kHybridEDThresholds.data()};
  uint32_t counters[6] = {};
  uint32_t line = 0;
  // Same-run baseline: a memcpy of the line's input samples.
  std::vector<uint8_t> copy(ink.size());
  SideBySide(
      state, static_cast<int64_t>(ink.size()), 1,
      [&] {
        JFKHybridEDLine<Bits, DotKey, F>(d.out.data(), counters, in, d.matrix, 3, 5, 0, kPixels, line++);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
      },
      [&] {
        std::memcpy(copy.data(), ink.data(), ink.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      });
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
  state.counters["ed_ratio"] =
      benchmark::Counter(kPixels * kEdSecondsPerPixelPlane, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["driver_ratio"] =
      benchmark::Counter(kPixels * kDriverSecondsPerPixel / 8, benchmark::Counter::kIsIterationInvariantRate);
}

void Lines(benchmark::internal::Benchmark* b) {
  b->UseManualTime();
  b->ArgName("line");  // 0 mid tone, 1 light tone, 2 ramp, 3 photo-like
  for (int k : {kMid, kLight, kRamp, kPhoto}) b->Arg(k);
}

BENCHMARK(HybridED<1, kHybridED1x1A>)->Name("Out1_1x1")->Apply(Lines);
BENCHMARK(HybridED<2, kHybridED1x1A>)->Name("Out2_1x1_SML")->Apply(Lines);
BENCHMARK(HybridED<2, kHybridED1x1A, 2>)->Name("Out2_1x1_L")->Apply(Lines);
BENCHMARK(HybridED<1, kHybridED2x1>)->Name("Out1_2x1")->Apply(Lines);
BENCHMARK(HybridED<2, kHybridED2x1>)->Name("Out2_2x1_SML")->Apply(Lines);

}  // namespace
