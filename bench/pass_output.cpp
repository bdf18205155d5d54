// Pages through the band engine (IRAC_DrawData) into a send that only
// counts: 8 colours, 2 bits per dot, 36 inches at 600 dpi; dense, sparse
// and blank content, without and with pass-overlap masks. Input and output
// bytes per second are reported beside a memcpy of as many bytes timed in
// the same run ("input_vs_memcpy", "output_vs_memcpy": memcpy time / engine
// time for the same byte count). A second benchmark times the end of a
// 1,000-line page of the fixed length 21,543,311 rasters. A third times the
// run-length size estimate alone on the reference walk and on the fast
// path in the same run (QZ_SIMD=scalar runs the pages on the reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "passengine/frontend/IracEntry.h"
#include "passengine/output/QzcRunLength.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

constexpr int kColors = 8;
constexpr uint32_t kLineBytes = 36 * 600 * 2 / 8;  // per colour
constexpr int kNozzles = 180;

uint64_t g_sent = 0;

int CountingSend(void*, unsigned char*, uint32_t length, int) {
  g_sent += length;
  return 1;
}

qztest::PeResource Resource(bool masks) {
  qztest::PeResource r = qztest::SmallestPageReadyResource();
  r.modelResolution = 600;
  r.headNozzles = {kNozzles};
  qztest::PeUnit& u = r.units[0];
  u.hRes = u.vRes = 600;
  u.dotBits = 2;
  u.colors = kColors;
  u.colorCodes.clear();
  u.colorValues.assign(kColors, 0);
  for (int c = 0; c < kColors; ++c) {
    u.colorCodes.push_back(static_cast<uint8_t>(c + 1));
    r.changeFrom.push_back(static_cast<uint8_t>(c + 1));
    r.changeTo.push_back(static_cast<uint8_t>(c + 1));
  }
  qztest::PeCommand& cmd = r.commands[0];
  cmd.resolutionBase = cmd.resolutionH = cmd.resolutionV = cmd.commandResolution = 600;
  cmd.rle = 1;
  qztest::PeMode& m = r.modes[0];
  m.pitch = 1;
  const auto layer = [](int16_t kind, std::vector<uint16_t> feeds, std::pair<uint16_t, uint16_t> range,
                        std::vector<uint16_t> overlap) {
    qztest::PeLayer l;
    l.kind = kind;
    l.feeds = std::move(feeds);
    l.ranges = {range};
    l.masks = {0};
    l.subMasks = {1};
    l.alternate = !overlap.empty();
    l.alternates = std::move(overlap);
    return l;
  };
  if (masks) {
    // Every raster printed by two passes through a fixed-dispersion mask
    // and its complement.
    m.topOffset = kNozzles / 2;
    m.layers = {layer(1, {kNozzles / 2}, {0, kNozzles}, {}), layer(3, {kNozzles / 2}, {0, kNozzles / 2}, {0}),
                layer(4, {kNozzles / 2}, {kNozzles / 2, kNozzles}, {0})};
    qztest::PeNozzleGroup g;
    g.flags = 0x4;
    u.groups = {g};
    u.unitArray = {0};
    r.tableFlags |= 0x2;
    r.words[1] = {0xF0F0A5A5u, 0x0F0F5A5Au};
  } else {
    m.layers = {layer(1, {kNozzles}, {0, kNozzles}, {})};
  }
  m.normal.feeds = m.layers[0].feeds;
  m.normal.remainders = m.normal.values = m.normal.layers = {0};
  return r;
}

struct Job {
  qztest::EngineHost host;
  IRAC_INSTANCE_DEF* instance = nullptr;
  IRACS_IDENTIFIER identifier{1, 1, 0, 0, 0};
  IRACS_PRINTDATA_INFO printData{};
  IRACS_OPTION option{0, nullptr, 0x10};
  bool ok = false;

  Job(bool masks, int32_t pageLength) {
    host.SetResource(256, qztest::BuildPassEngineResource(Resource(masks)));
    host.Common().Send = &CountingSend;
    printData = {kLineBytes, pageLength, kColors};
    IRACS_VALUE value{};
    ok = IRAC_StartJob(&instance, &identifier, &printData, &option, &value, &host.Common()) == 0;
  }
  ~Job() { IRAC_EndJob(instance); }

  bool Page(const std::vector<uint8_t>& lines, int count) {
    std::vector<int8_t> inks;
    for (int c = 0; c < kColors; ++c) inks.push_back(static_cast<int8_t>(c + 1));
    if (IRAC_StartPage(instance, 0, inks.data()) != 0) return false;
    const uint32_t stride = kLineBytes * kColors;
    for (int line = 0; line < count; line += 2) {
      uint8_t* rows[2] = {const_cast<uint8_t*>(lines.data()) + (line % 64) * size_t{stride},
                          const_cast<uint8_t*>(lines.data()) + ((line + 1) % 64) * size_t{stride}};
      IRACS_RASTERDATA d{rows, kLineBytes, 2, static_cast<uint32_t>(line)};
      if (IRAC_DrawData(instance, &d) != 0) return false;
    }
    return IRAC_EndPage(instance) == 0;
  }
};

// 64 lines of content, repeated down the page.
std::vector<uint8_t> Content(int kind) {
  std::vector<uint8_t> lines(size_t{64} * kLineBytes * kColors);
  std::mt19937 rng(5);
  for (auto& b : lines) {
    if (kind == 0) b = static_cast<uint8_t>(rng());
    else if (kind == 1) b = (rng() % 64) == 0 ? static_cast<uint8_t>(rng()) : 0;
  }
  return lines;
}

void BM_PassOutput(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool masks = state.range(1) != 0;
  constexpr int kLines = 720;
  const auto content = Content(kind);
  Job job(masks, kLines);
  if (!job.ok) {
    state.SkipWithError("job start failed");
    return;
  }
  const uint64_t input = uint64_t{kLines} * kLineBytes * kColors;
  std::vector<uint8_t> from(input), to(input);
  std::memset(from.data(), 1, from.size());
  using Clock = std::chrono::steady_clock;
  double ours = 0, copyIn = 0, copyOut = 0;
  uint64_t output = 0;
  for (auto _ : state) {
    g_sent = 0;
    const auto t0 = Clock::now();
    if (!job.Page(content, kLines)) {
      state.SkipWithError("page failed");
      return;
    }
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), input);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    std::memcpy(to.data(), from.data(), std::min<uint64_t>(g_sent, input));
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    const double o = std::chrono::duration<double>(t1 - t0).count();
    ours += o;
    copyIn += std::chrono::duration<double>(t2 - t1).count();
    copyOut += std::chrono::duration<double>(t3 - t2).count();
    output += g_sent;
    state.SetIterationTime(o);
  }
  const double pages = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(input * pages));
  state.counters["output_bytes_per_second"] = ours > 0 ? static_cast<double>(output) / ours : 0;
  state.counters["input_vs_memcpy"] = ours > 0 ? copyIn / ours : 0;
  state.counters["output_vs_memcpy"] = ours > 0 ? copyOut / ours : 0;
  state.counters["output_bytes_per_page"] = static_cast<double>(output) / pages;
  state.counters["Mpx_per_second"] = ours > 0 ? kLines * 36.0 * 600 * pages / ours / 1e6 : 0;
}
BENCHMARK(BM_PassOutput)
    ->ArgNames({"content", "masks"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 1,000 lines, then the end of a page of the fixed length: the engine pads
// it with blank rasters and drains every pass.
void BM_FixedLengthPageEnd(benchmark::State& state) {
  const auto content = Content(1);
  for (auto _ : state) {
    Job job(false, 21543311);
    if (!job.ok) {
      state.SkipWithError("job start failed");
      return;
    }
    std::vector<int8_t> inks;
    for (int c = 0; c < kColors; ++c) inks.push_back(static_cast<int8_t>(c + 1));
    if (IRAC_StartPage(job.instance, 0, inks.data()) != 0) {
      state.SkipWithError("page start failed");
      return;
    }
    const uint32_t stride = kLineBytes * kColors;
    for (int line = 0; line < 1000; line += 2) {
      uint8_t* rows[2] = {const_cast<uint8_t*>(content.data()) + (line % 64) * size_t{stride},
                          const_cast<uint8_t*>(content.data()) + ((line + 1) % 64) * size_t{stride}};
      IRACS_RASTERDATA d{rows, kLineBytes, 2, static_cast<uint32_t>(line)};
      if (IRAC_DrawData(job.instance, &d) != 0) {
        state.SkipWithError("draw failed");
        return;
      }
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = IRAC_EndPage(job.instance);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (rc != 0) state.SkipWithError("page end failed");
  }
}
BENCHMARK(BM_FixedLengthPageEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The size estimate of one 5,400-byte row of each content at t = 1 and
// t = 2, on the reference walk (path 0) and the fast path (path 1).
void BM_RowEstimate(benchmark::State& state) {
  const auto content = Content(static_cast<int>(state.range(0)));
  const int t = static_cast<int>(state.range(1));
  const QzcPath path = state.range(2) != 0 ? QzcPath::Fast : QzcPath::Reference;
  uint64_t total = 0;
  size_t row = 0;
  for (auto _ : state) {
    total += QzcRunLengthSize(content.data() + row * kLineBytes, kLineBytes, t, UINT64_MAX, path);
    row = (row + 1) % (64 * kColors);
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLineBytes);
}
BENCHMARK(BM_RowEstimate)->ArgNames({"content", "t", "path"})->ArgsProduct({{0, 1}, {1, 2}, {0, 1}});

}  // namespace
