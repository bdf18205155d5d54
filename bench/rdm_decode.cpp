// Decoding speed of the RDM stream, as bytes of output per second, on large
// compressible resources compressed once by the test encoder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "codec/rdm/RdmDecoder.h"
#include "support/RdmEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A smooth 4-ink colour table with noise in the low bits, like a LUT
// resource: mostly short matches and literals.
Bytes LutLike() {
  std::mt19937 rng(1);
  Bytes d;
  constexpr int kGrid = 65;  // 4 x 65^3: about 1.1 MB
  for (int p = 0; p < 4; ++p)
    for (int a = 0; a < kGrid; ++a)
      for (int b = 0; b < kGrid; ++b)
        for (int c = 0; c < kGrid; ++c)
          d.push_back(static_cast<uint8_t>((a * 5 + b * 3 + c * (p + 1)) + (rng() % 3 == 0)));
  return d;
}

// Repeated text records: long matches with class-0 reuse.
Bytes Records() {
  std::mt19937 rng(2);
  const char* words[] = {"Media=plain ", "Mode=fine ", "Dot=2 ", "Ink=K,C,M,Y ", "Pass=8\n"};
  Bytes d;
  while (d.size() < (4u << 20)) {
    const char* w = words[rng() % 5];
    while (*w) d.push_back(static_cast<uint8_t>(*w++));
  }
  return d;
}

void Decode(benchmark::State& state, const Bytes& data) {
  const Bytes bits = qztest::RdmEncodeBits(data);
  auto model = std::make_unique<RdmCodeModel>();
  Bytes out(data.size());
  for (auto _ : state) {
    const RdmResult r =
        RDM_Decode(*model, bits.data(), bits.size(), out.data(), out.size(), out.size());
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(bits.size());
}

void BM_RdmDecodeLut(benchmark::State& state) {
  static const Bytes data = LutLike();
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeLut)->Unit(benchmark::kMillisecond);

void BM_RdmDecodeRecords(benchmark::State& state) {
  static const Bytes data = Records();
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeRecords)->Unit(benchmark::kMillisecond);

}  // namespace
