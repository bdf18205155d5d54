// Decoding speed of the RDM stream beside zlib's inflate of the same data
// (compressed once by each side's encoder: the test encoder, zlib level 6),
// as bytes of output per second. Cases: LUT-like tables (mostly short matches;
// nearly all literals, 1 MiB and 100 MiB) and repeated text records (long
// matches). QZ_SIMD=scalar measures the reference decoder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "SideBySide.h"
#include "codec/rdm/RdmDecoder.h"
#include "support/RdmEncoder.h"

#ifdef QZ_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// A smooth 4-ink colour table like a LUT resource. noise 3: one sample in
// three one step up, mostly short matches; noise 8: every sample up to 7
// steps up, nearly all literals. grid 65 gives 1.1 MB, grid 297 about
// 100 MiB.
Bytes LutLike(int grid, unsigned noise) {
  std::mt19937 rng(1);
  Bytes d;
  d.reserve(size_t{4} * grid * grid * grid);
  for (int p = 0; p < 4; ++p)
    for (int a = 0; a < grid; ++a)
      for (int b = 0; b < grid; ++b)
        for (int c = 0; c < grid; ++c) {
          const unsigned step = noise == 3 ? rng() % 3 == 0 : rng() % noise;
          d.push_back(static_cast<uint8_t>((a * 5 + b * 3 + c * (p + 1)) + step));
        }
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
  qztest::RdmEncodeStats stats;
  const Bytes bits = qztest::RdmEncodeBits(data, &stats);
  auto model = std::make_unique<RdmCodeModel>();
  Bytes out(data.size());
#ifdef QZ_HAVE_ZLIB
  uLongf zSize = compressBound(data.size());
  Bytes z(zSize);
  compress2(z.data(), &zSize, data.data(), data.size(), 6);
  Bytes zOut(data.size());
  auto reference = [&] {
    uLongf n = zOut.size();
    benchmark::DoNotOptimize(uncompress(zOut.data(), &n, z.data(), zSize));
    benchmark::ClobberMemory();
  };
#else
  auto reference = [] {};
#endif
  SideBySide(
      state, static_cast<int64_t>(data.size()), 1,
      [&] {
        const RdmResult r = RDM_Decode(*model, bits.data(), bits.size(), out.data(), out.size(), out.size());
        if (r.status != RdmStatus::Ok) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
      },
      reference);
  state.counters["symbols"] = static_cast<double>(stats.symbols);
  state.counters["literal_share"] = static_cast<double>(stats.literals) / static_cast<double>(stats.symbols);
  state.counters["size_ratio"] = static_cast<double>(bits.size()) / static_cast<double>(data.size());
}

void BM_RdmDecodeLut(benchmark::State& state) {
  static const Bytes data = LutLike(65, 3);
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeLut)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_RdmDecodeLutLiterals(benchmark::State& state) {
  static const Bytes data = LutLike(65, 8);
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeLutLiterals)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_RdmDecodeLutLiterals100MiB(benchmark::State& state) {
  static const Bytes data = LutLike(297, 8);
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeLutLiterals100MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_RdmDecodeRecords(benchmark::State& state) {
  static const Bytes data = Records();
  Decode(state, data);
}
BENCHMARK(BM_RdmDecodeRecords)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
