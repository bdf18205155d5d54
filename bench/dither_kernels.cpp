// Threshold-matrix dither kernels on one 25,920-pixel line of 8-bit (and
// 16-bit) ink samples: a non-blank ramp, random tones and a white line.
// items_per_second is pixels per second of one plane; ref_ratio is the speed
// relative to 5.4 ns per pixel per plane (an ordered dither of an open-source
// driver on this machine kind: 43 ns per pixel for 8 inks).
#include <benchmark/benchmark.h>

#include <cstring>

#include <cstdint>
#include <random>
#include <vector>

#include "BenchDitherData.h"
#include "SideBySide.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/binarize/JFKBinarizeDither.h"

namespace {

constexpr int kPixels = 25920;
constexpr double kRefSecondsPerPixel = 5.4e-9;

enum Line { kRamp, kRandom, kWhite };

struct Data : BenchDitherData {
  std::vector<uint8_t> out;
  explicit Data(int bits) : BenchDitherData(bits) { out.assign(kPixels / 4 + 8, 0); }
};

template <class Sample>
std::vector<Sample> MakeLine(Line kind) {
  std::vector<Sample> line(kPixels + 8, 0);
  std::mt19937 rng(7);
  for (int i = 0; i < kPixels; ++i) {
    if (kind == kRamp) line[i] = static_cast<Sample>(1 + i * 254 / kPixels);
    if (kind == kRandom) line[i] = static_cast<Sample>(rng() % 256);
  }
  return line;
}

// The library's named kernel, as the dither binariser calls it.
template <class Sample, int Bits, auto Kernel>
void Dither(benchmark::State& state) {
  Data d(Bits);
  const std::vector<Sample> ink = MakeLine<Sample>(static_cast<Line>(state.range(0)));
  JFKSmlTable table{};
  table.toneNum = 256;
  table.dotNum = Bits == 1 ? 1 : 3;
  table.rate = d.values.data();
  JFKSmlTable* pair[2] = {&table, &table};
  JFKDthSingleInfo info = d.Info();
  const JFKDthOffSingleInfo off{3, 5};
  uint32_t counters[7] = {};
  uint32_t line = 0;
  // Same-run baseline: a memcpy of the line's input samples.
  std::vector<Sample> copy(ink.size());
  SideBySide(
      state, static_cast<int64_t>(ink.size() * sizeof(Sample)), 1,
      [&] {
        Kernel(d.out.data(), counters, ink.data(), nullptr, pair, &info, &off, 0, kPixels, line++);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
      },
      [&] {
        std::memcpy(copy.data(), ink.data(), ink.size() * sizeof(Sample));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      });
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
  state.counters["ref_ratio"] =
      benchmark::Counter(kPixels * kRefSecondsPerPixel, benchmark::Counter::kIsIterationInvariantRate);
}

void Lines(benchmark::internal::Benchmark* b) {
  b->UseManualTime();
  b->ArgName("line");  // 0 ramp, 1 random, 2 white
  for (int k : {kRamp, kRandom, kWhite}) b->Arg(k);
}

BENCHMARK(Dither<uint8_t, 1, JFKBinarizeDitherIn8BitOut1Bit>)->Name("In8Out1")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 2, JFKBinarizeDitherIn8BitOut2Bit>)->Name("In8Out2")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 1, JFKBinarizeGRYXDitherIn8BitOut1Bit>)->Name("GRYXIn8Out1")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 2, JFKBinarizeGRYXDitherIn8BitOut2Bit>)->Name("GRYXIn8Out2")->Apply(Lines);
BENCHMARK(Dither<uint16_t, 1, JFKBinarizeDitherIn16BitOut1Bit>)->Name("In16Out1")->Apply(Lines);
BENCHMARK(Dither<uint16_t, 2, JFKBinarizeDitherIn16BitOut2Bit>)->Name("In16Out2")->Apply(Lines);

}  // namespace
