// The pass scheduler stepping through whole pages: MLE_Next plus the
// nozzle-info cut for every head and colour of every pass, in a 4-pass POL
// mode with a footer, for pages of 10^4, 10^5 and 10^6 rasters (the cost per
// pass must not grow with the page), and one fixed-length page of
// 21,543,311 rasters stepped to its end.
#include <benchmark/benchmark.h>

#include "passengine/scheduler/Mle.h"
#include "passengine/resources/Rsc.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

constexpr int kColours = 4;

qztest::PeLayer Layer(int16_t kind, int32_t start, int32_t end, uint16_t feed, uint16_t first, uint16_t last,
                      bool overlap) {
  return qztest::WeaveLayer(kind, start, end, {feed}, {{first, last}}, {0}, {0},
                            overlap ? std::vector<uint16_t>{5} : std::vector<uint16_t>{});
}

// 16 nozzles, pitch 1, feed 4: every raster under four passes, the first
// and last quarter of each pass under a POL mask; a footer of feed 2 that
// takes over the dummy layer's nozzles at the bottom.
qztest::PeResource PolModeWithFooter() {
  qztest::PeResource r = qztest::SmallestPageReadyResource();
  r.headNozzles = {16};
  qztest::PeUnit& u = r.units[0];
  u.passCycle = 4;
  u.colors = kColours;
  u.colorCodes = {1, 2, 3, 4};
  u.colorValues = {0, 2, 4, 6};
  qztest::PeMode& m = r.modes[0];
  m.topOffset = 12;
  m.layers = {Layer(1, 0, -32, 4, 0, 16, false), Layer(3, 0, -32, 4, 0, 4, true), Layer(4, 0, -32, 4, 12, 16, true),
              Layer(2, -16, 0, 2, 0, 16, false), Layer(5, 0, 0, 4, 0, 16, false)};
  m.normal = {{4}, {0}, {0}, {0}};
  return r;
}

struct Engine {
  qztest::EngineHost host;
  RSC_CONTEXT* rsc = nullptr;
  MLE_CONTEXT* mle = nullptr;
  bool ok = false;
  Engine() {
    host.SetResource(kRscResourceId, qztest::BuildPassEngineResource(PolModeWithFooter()));
    const IRAC_JOB_IDENTITY id = {1, 1};
    ok = RSC_Constructor(&rsc, &id, &host.Engine()) == 0 && MLE_Constructor(&mle, 0, &host.Engine(), rsc) == 0;
  }
  ~Engine() {
    MLE_Destructor(mle);
    RSC_Destructor(rsc);
  }
  // One page stepped to its end; the number of passes, or -1.
  int64_t Page(uint32_t length) {
    const uint8_t codes[kColours] = {1, 2, 3, 4};
    uint32_t vpos = 0;
    if (MLE_StartPage(mle, length, kColours, codes, 0, nullptr) != 0 || MLE_CreateSchedulingTable(mle, 0, &vpos) != 0)
      return -1;
    int64_t passes = 0;
    for (uint8_t end = 0; end == 0; ++passes) {
      for (int c = 0; c < kColours; ++c) {
        MLE_NOZZLE_INFO* info = nullptr;
        MLE_GetNozzleInfo(mle, 0, c, &info);
        benchmark::DoNotOptimize(info->firstNozzle);
      }
      if (MLE_Next(mle, &vpos, &end) != 0) return -1;
    }
    MLE_EndPage(mle);
    return passes;
  }
};

void BM_PassesOfAPage(benchmark::State& state) {
  Engine e;
  if (!e.ok) {
    state.SkipWithError("engine");
    return;
  }
  int64_t passes = 0;
  for (auto _ : state) {
    const int64_t n = e.Page(static_cast<uint32_t>(state.range(0)));
    if (n < 0) {
      state.SkipWithError("page");
      return;
    }
    passes += n;
  }
  state.SetItemsProcessed(passes);
  state.counters["ns_per_pass"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PassesOfAPage)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The fixed page length that the front end sets for banner printing.
void BM_FixedLengthPage(benchmark::State& state) {
  Engine e;
  if (!e.ok) {
    state.SkipWithError("engine");
    return;
  }
  int64_t passes = 0;
  for (auto _ : state) passes += e.Page(21'543'311);
  state.SetItemsProcessed(passes);
}
BENCHMARK(BM_FixedLengthPage)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
