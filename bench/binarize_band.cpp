// The band driver's cost around the dither kernels: one line of four 8-bit
// ink planes (ink set 1, 2 bits per pixel, halftone type 3) through
// JFKBinarize with its SML tables cached, timed beside the four kernel calls
// it makes, on the same data in the same run. Counters:
// overhead_ns_per_line (band minus kernels, per line), items_per_second
// (pixels per second per plane through the band) and ref_ratio (speed
// relative to 5.4 ns per pixel per plane, an ordered dither of an
// open-source driver on this machine kind). Width 8 shows the overhead
// alone, 25,920 a full line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "BenchDitherData.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKRuntimeDither.h"
#include "halftone/binarize/JFKRuntimeSml.h"
#include "halftone/binarize/SmlFixture.h"
#include "support/JfkMemory.h"

namespace {

constexpr double kRefSecondsPerPixel = 5.4e-9;

void Band(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  qztest::JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(1, 2, 0, mem.get());
  const uint32_t colours = JFKGetHalftoneColorNum(clr);
  std::vector<qztest::SmlColour> sml;
  for (uint32_t o = 0; o < JFKGetOutputColorNum(clr); ++o) {
    sml.push_back(smltest::Colour(static_cast<uint8_t>(JFKGetOutputColorCode(clr, o)), {10, 30, 70},
                                  [](uint32_t d, uint32_t t) { return static_cast<uint16_t>(t * (6 - 2 * d)); }));
  }
  smltest::Manager mgr(sml, clr, mem.get());
  BenchDitherData dd(2);
  JFKDthSingleInfo info = dd.Info();
  JFKZRAS2DthData area{};
  for (auto& i : area.info) i = &info;
  JFKDthOffSingleInfo off[12] = {};
  JFKZRAS2DthDataMgr dth{};
  dth.areaNum = 1;
  dth.data[0] = &area;
  dth.off[0] = off;
  JFKZRAS2Data data{};
  data.smlDataMgr[0] = mgr.get();
  data.dthDataMgr[0] = &dth;
  _JFK_HALFTONE_INFO ht{};
  ht.ulInkSetId = 1;
  ht.ulHalftoneType = 3;
  ht.ulOutputDotCode = 2;
  const int printMode = 0;
  JFKBnrzCtrl* ctrl = JFKCreateBinarizeController(&ht, &printMode, 1, static_cast<uint32_t>(width), 1, clr, mem.get());
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  JFKIntermediateData* interm = JFKCreateIntermediateData(static_cast<int32_t>(colours), width, 1, 0, nullptr, -1,
                                                          mem.get());
  if (ctrl == nullptr || JFKSetBinarizeData(ctrl, &data, clr, mem.get()) != 0 ||
      JFKSetHtSwitchPos(ctrl, nullptr, 0, mem.get()) != 0 || interm == nullptr ||
      JFKSetWritingArea(interm, 0, width) != 0) {
    state.SkipWithError("set-up failed");
    return;
  }
  std::mt19937 rng(3);
  for (uint32_t p = 0; p < colours; ++p) {
    uint8_t* ink = JFKGetInkQuantityBuf(interm, static_cast<int32_t>(p), 0);
    for (int32_t x = 0; x < width; ++x) ink[x] = static_cast<uint8_t>(rng() % 256);
  }
  std::vector<std::vector<uint8_t>> rows(colours, std::vector<uint8_t>(static_cast<size_t>(width) / 4 + 8));
  std::vector<uint8_t*> rowPtr;
  for (auto& r : rows) rowPtr.push_back(r.data());

  // The kernel calls the band makes, with the tables it uses.
  JFKBnrzEvrClr* e = ctrl->evrClr;
  std::vector<const uint8_t*> inks;
  std::vector<JFKSmlTable*> pairs;
  for (uint32_t i = 0; i < colours; ++i) {
    const auto code = static_cast<uint32_t>(JFKGetHalftoneColorCode(clr, i));
    inks.push_back(JFKGetInkQuantityBuf(interm, JFKGetLutColorOrder(clr, code), 0));
    for (int32_t t = 0; t < 2; ++t) pairs.push_back(JFKGetRnrzSmlTable(e->runtimeSml, code, t, 0, 255, 1, nullptr, clr));
  }
  uint32_t counters[7] = {};
  int32_t y = 0;
  const auto band = [&] {
    JFKBinarize(ctrl, interm, rand, rowPtr.data(), nullptr, 1, y, nullptr);
    benchmark::ClobberMemory();
  };
  const auto kernels = [&] {
    for (uint32_t i = 0; i < colours; ++i) {
      JFKBinarizeDither(e->dither, rowPtr[i], counters, inks[i], nullptr, 0, width, &info, off, &pairs[2 * i],
                        static_cast<uint32_t>(y));
    }
    benchmark::ClobberMemory();
  };
  using Clock = std::chrono::steady_clock;
  band();
  kernels();
  double bandSeconds = 0, kernelSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    band();
    const auto t1 = Clock::now();
    kernels();
    const auto t2 = Clock::now();
    ++y;
    const double b = std::chrono::duration<double>(t1 - t0).count();
    bandSeconds += b;
    kernelSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(b);
  }
  const auto n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width);
  state.counters["overhead_ns_per_line"] = (bandSeconds - kernelSeconds) / n * 1e9;
  state.counters["ref_ratio"] = benchmark::Counter(double(width) * colours * kRefSecondsPerPixel,
                                                   benchmark::Counter::kIsIterationInvariantRate);
  // items_per_second counts a plane's pixels while the band does all planes.
  state.counters["px_per_second_per_plane"] =
      benchmark::Counter(double(width) * colours, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Band)->Name("BandFourPlanes")->ArgName("width")->Arg(8)->Arg(25920)->UseManualTime();

}  // namespace
