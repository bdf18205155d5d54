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

#include "SideBySide.h"
#include "halftone/binarize/JFKDitherKernel.h"

namespace {

constexpr int kPixels = 25920;
constexpr double kRefSecondsPerPixel = 5.4e-9;

enum Line { kRamp, kRandom, kWhite };

struct Data {
  std::vector<uint16_t> stored;
  JFKDitherMatrixView matrix{};
  std::vector<uint32_t> values;
  std::vector<uint8_t> out;

  explicit Data(int bits) {
    // 64 x 64 random raw thresholds, rows extended by the row shift Y down.
    constexpr uint32_t w = 64, h = 64, shiftY = 17, stride = (w + 4) & ~1u;
    std::mt19937 rng(5);
    std::vector<uint16_t> raw(w * h);
    for (auto& t : raw) t = static_cast<uint16_t>(rng() % 4096);
    stored.resize(stride * h);
    for (uint32_t r = 0; r < h; ++r) {
      for (uint32_t c = 0; c < stride; ++c) {
        stored[r * stride + c] = static_cast<uint16_t>(raw[(c < w ? r : (r + shiftY) % h) * w + c % w] + 0x2000);
      }
    }
    matrix = {stored.data(), w, h, 23, shiftY, stride};
    // Tone t: S+M+L = 16 t, M+L = 10 t, L = 4 t (one value 16 t for 1 bit).
    for (uint32_t t = 0; t < 256; ++t) {
      if (bits == 1) {
        values.push_back(16 * t);
      } else {
        values.insert(values.end(), {16 * t, 10 * t, 4 * t});
      }
    }
    out.assign(kPixels / 4 + 8, 0);
  }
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

template <class Sample, int Bits, bool Skip>
void Dither(benchmark::State& state) {
  Data d(Bits);
  const std::vector<Sample> ink = MakeLine<Sample>(static_cast<Line>(state.range(0)));
  const JFKDitherTones tones{d.values.data(), 255};
  uint32_t counters[4] = {0, 0, 0, 0};
  uint32_t line = 0;
  // Same-run baseline: a memcpy of the line's input samples.
  std::vector<Sample> copy(ink.size());
  SideBySide(
      state, static_cast<int64_t>(ink.size() * sizeof(Sample)), 1,
      [&] {
        JFKDitherLine<Sample, Bits, Skip>(d.out.data(), counters, ink.data(), tones, d.matrix, 3, 5, 0, kPixels,
                                          line++);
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

BENCHMARK(Dither<uint8_t, 1, true>)->Name("In8Out1")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 2, true>)->Name("In8Out2")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 1, false>)->Name("GRYXIn8Out1")->Apply(Lines);
BENCHMARK(Dither<uint8_t, 2, false>)->Name("GRYXIn8Out2")->Apply(Lines);
BENCHMARK(Dither<uint16_t, 1, true>)->Name("In16Out1")->Apply(Lines);
BENCHMARK(Dither<uint16_t, 2, true>)->Name("In16Out2")->Apply(Lines);

}  // namespace
