// Job-start cost of the colour LUTs: one LUT slice built from a 17-node
// resource LUT (read, adjust, double gamma, rebuild onto 64^3 or 32^4 nodes),
// per ink count and with the colour settings off and on. Reported as time
// per slice and time per rebuilt node. Also the monochrome-photo kernels, which
// run per pixel, in pixels per second on 2-line bands of a 25,920-pixel row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtGRYX.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"

namespace {

// Ink sets with 4, 8 and 12 LUT colours and their LUT codes.
struct InkSet {
  uint32_t id;
  qztest::Blob codes;
};
const InkSet& InkSetOf(int n) {
  static const InkSet k4{1, {1, 2, 3, 0}};
  static const InkSet k8{9, {1, 4, 2, 5, 3, 0, 7, 11}};
  static const InkSet k12{38, {1, 4, 2, 5, 3, 12, 7, 11, 14, 15, 9, 13}};
  return n == 4 ? k4 : (n == 8 ? k8 : k12);
}

// A smooth 17-node LUT with gamma-like curves per ink.
qztest::Blob Resource(int dimension, const qztest::Blob& codes) {
  qztest::LutResource r;
  qztest::ClutRecipe c;
  c.dimension = static_cast<uint8_t>(dimension);
  c.grid = 17;
  c.unitSize = static_cast<uint8_t>(codes.size());
  c.inkCodes = codes;
  uint64_t count = 1;
  for (int d = 0; d < dimension; ++d) count *= 17;
  for (uint64_t e = 0; e < count; ++e) {
    uint64_t rest = e;
    int sum = 0;
    for (int d = 0; d < dimension; ++d, rest /= 17) sum += static_cast<int>(rest % 17) * (d + 1);
    for (size_t k = 0; k < codes.size(); ++k) c.entries.push_back(static_cast<uint8_t>((sum * 7 + k * 13) % 256));
  }
  r.chunks.push_back(qztest::Clut(c));
  r.chunks.push_back(qztest::DblGamma("cdbg", 120, 100));
  r.chunks.push_back(qztest::Gama(100));
  return r.Bytes();
}

void BM_LutSlice(benchmark::State& state) {
  const int dimension = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const bool adjust = state.range(2) != 0;
  const InkSet& set = InkSetOf(n);
  const qztest::Blob bytes = Resource(dimension, set.codes);
  JFKMemMgr* keep = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
  const JFKLutResParser* parser = JFKCreateLutResParser(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                        std::strncmp, std::atoi, std::memcmp, keep);
  const JFKClrMgr* clr = JFKCreateClrMgr(set.id, 2, 0, keep);
  _JFK_HALFTONE_INFO ht{};
  ht.ulInkSetId = set.id;
  int32_t option[16] = {-1, 0, 0, 0, 0, 0, 0};
  uint8_t duty[48] = {};
  if (adjust) {
    const int32_t on[7] = {150, 10, 10, 20, 0, 0, 0};
    std::memcpy(option, on, sizeof(on));
    std::memcpy(duty, "DUTY_FACTOR_MODE", 16);
    const uint32_t factor = 1536;
    std::memcpy(duty + 16, &factor, 4);
    std::memset(duty + 20, 0xFF, 28);
  }
  const int32_t target = dimension == 3 ? 64 : 32;
  for (auto _ : state) {
    JFKMemMgr* mem = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
    JFKZRAS2LutSlc* slc = JFKCreateZRAS2LutSlc(parser, static_cast<uint32_t>(dimension), target, 0, &ht,
                                               option, duty, 0, clr, mem);
    if (slc == nullptr) state.SkipWithError("slice build failed");
    benchmark::DoNotOptimize(slc);
    JFKDeleteMemMgr(mem);
  }
  const double nodes = dimension == 3 ? 64.0 * 64 * 64 : 32.0 * 32 * 32 * 32;
  // Seconds per rebuilt node (shown with an SI prefix: 25n = 25 ns).
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  JFKDeleteMemMgr(keep);
}
BENCHMARK(BM_LutSlice)
    ->ArgNames({"dim", "inks", "adjust"})
    ->ArgsProduct({{3, 4}, {4, 8, 12}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Monochrome-photo conversion of RGBX bands: slot 0 (two lines), and the
// repeated-line kernel at scale 2.
void BM_GRYXConvert(benchmark::State& state) {
  const uint32_t scale = static_cast<uint32_t>(state.range(0));
  const uint32_t lines = static_cast<uint32_t>(state.range(1));
  constexpr int32_t kWidth = 25920;
  JFKMemMgr* mem = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
  JFKClrMgr* clr = JFKCreateClrMgr(2, 2, 0, mem);
  _JFK_IMAGE_INFO image{3, 1, 4, 0, kWidth};
  JFKColorCvtGRYX* cvt = JFKCreateColorCvtGRYX(&image, scale, clr, mem);
  JFKIntermediateData* interm =
      JFKCreateIntermediateData(1, static_cast<int32_t>(kWidth * scale), 1, 0, nullptr, -1, mem);
  JFKRandNum* rand = JFKCreateRandNum(mem);
  std::vector<uint8_t> rows[2];
  uint32_t seed = 1;
  for (auto& row : rows) {
    for (int32_t x = 0; x < kWidth * 4; ++x) {
      seed = seed * 69069 + 62003;
      row.push_back(static_cast<uint8_t>(x / 400 + (seed >> 28)));
    }
  }
  const uint8_t* planes[6] = {rows[0].data(), rows[0].data() + 1, rows[0].data() + 2,
                              rows[1].data(), rows[1].data() + 1, rows[1].data() + 2};
  uint32_t line = 0;
  for (auto _ : state) {
    if (JFKColorConvertGRYX(cvt, interm, rand, planes, nullptr, kWidth, 0, lines, line) != 0) {
      state.SkipWithError("conversion refused");
    }
    line += 2;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * lines);
  JFKDeleteMemMgr(mem);
}
BENCHMARK(BM_GRYXConvert)->ArgNames({"scale", "lines"})->Args({1, 2})->Args({2, 1})->Args({1, 1});

}  // namespace
