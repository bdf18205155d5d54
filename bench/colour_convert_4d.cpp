// Four-input colour conversion against three-input, on one core: the
// three-input benchmark's pages, as RGBX for the three-input kernel and as
// CMYK (k = the least of 255 - r, g, b; the others less k) for the
// four-input one, through LUTs of smooth inks (64^3 and 32^4 nodes). Each
// case runs a four-input kernel and a three-input kernel of the same
// geometry alternately on the same band (SideBySide). Reported: output
// pixels per second of the four-input kernel (items_per_second) and
// `time_vs_3d`, its time per pixel over the three-input kernel's (the aim
// is at most 2 on the mixed page: a detailed pixel takes two entries
// instead of one, a flat block four instead of two). The pattern-dither
// Normal kernel runs beside the plain four-input Normal kernel on the same
// CMYK band, with the upper value 64 at LUT colour orders 0 and 2 (the
// mixed page's paper area triggers, and the uniform light page throughout):
// `per_px_over_plain`, its time per pixel over the plain kernel's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ColourPages.h"
#include "SideBySide.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/engine/JfkFn.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"
#include "halftone/kernels4d/JFKColorConvert4DKernels.h"
#include "halftone/kernels4dpd/JFKColorConvert4DPdKernels.h"

namespace {

using namespace colourpages;

constexpr int kInks = 8;

// A LUT of smooth inks over `dims` components (each ink a blend of the node
// coordinates), the engine's position table and double-gamma tables.
struct Lut {
  std::vector<uint32_t> grid;
  JFKColorCvtLut lut{};
  explicit Lut(int dims) {
    const int words = JFKGetLutUnitSizeU32(kInks);
    const int bits = dims == 4 ? 5 : 6;
    const uint32_t nodes = 1u << (bits * dims);
    grid.assign(static_cast<size_t>(nodes) * words, 0);
    for (uint32_t i = 0; i < nodes; ++i) {
      uint32_t q[4] = {};
      for (int d = 0; d < dims; ++d) q[d] = (i >> (bits * (dims - 1 - d))) & ((1u << bits) - 1);
      uint32_t inks[12];
      for (int k = 0; k < kInks; ++k) inks[k] = (q[k % dims] * (3 + k) + q[(k + 1) % dims] * 2) & 255;
      JFKRearrangeLut(&grid[static_cast<size_t>(i) * words], inks, kInks);
    }
    lut.grid = grid.data();
    JFKGetPreTable(lut.preTable, dims == 4 ? 32 : 64, dims);
    JFKGetDbgDecTable(lut.decTable, 100, 100);
    JFKGetDbgEncTable(lut.encTable, 100, 100);
  }
};

struct Setup {
  Lut lut3{3}, lut4{4};
  std::vector<uint8_t> rgbx, cmyk;
  std::vector<uint32_t> userTable = std::vector<uint32_t>(256 * 2, 0x40404040u);
  JFKMemMgr* mgr;
  JFKIntermediateData* interm;
  Setup(int32_t scale, Page kind) : rgbx(MakePage(kind)), cmyk(ToCmyk(rgbx)) {
    mgr = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
    const int width = scale > 0x10000 ? (kWidth + 1) / 2 : kWidth * scale;
    // With an under-white ink at 7 (the under-white kernels clear it on blank pixels).
    interm = JFKCreateIntermediateData(kInks, width, 1, 0, nullptr, 7, mgr);
    if (!interm) std::abort();
  }
  ~Setup() { JFKDeleteMemMgr(mgr); }
};

const uint8_t* Line(const std::vector<uint8_t>& page, int band, int line) {
  return &page[(static_cast<size_t>(2 * band + line)) * kWidth * 4];
}

// Runs the four-input kernel and the three-input one over the page's bands
// in turn; line 1 = line 0 for the expansion.
void Compare(benchmark::State& state, JFKColorConvertKernel four, JFKColorConvertKernel three, int32_t scale,
             Page kind, bool oneLine, bool user = false) {
  Setup setup(scale, kind);
  JFKSetVExpansion(setup.interm, oneLine ? 1 : 0);
  JFKColorCvtLut* pair4[2] = {&setup.lut4.lut, &setup.lut4.lut};
  JFKColorCvtLut* pair3[2] = {&setup.lut3.lut, &setup.lut3.lut};
  static const uint8_t zero = 0;
  const uint8_t* intent[2] = {&zero, &zero};
  // The user form runs with an intent plane; a tenth of its pixels marked.
  std::vector<uint8_t> intentRow(kWidth, 0);
  for (int x = 0; x < kWidth; x += 10) intentRow[x] = 0x04;
  const uint8_t* userIntent[2] = {intentRow.data(), intentRow.data()};
  int band = 0;
  auto run = [&](JFKColorConvertKernel kernel, const std::vector<uint8_t>& page, JFKColorCvtLut* const* pair,
                 int comps) {
    const uint8_t* l0 = Line(page, band, 0);
    const uint8_t* l1 = oneLine ? l0 : Line(page, band, 1);
    const uint8_t* planes[8];
    for (int c = 0; c < comps; ++c) {
      planes[c] = l0 + c;
      planes[comps + c] = l1 + c;
    }
    const uint8_t* const* array = planes;
    const bool withUser = user && comps == 4;
    kernel(pair, withUser ? setup.userTable.data() : nullptr, setup.interm, 0x9E3779B9u * static_cast<uint32_t>(band),
           4, 1, scale, &array, withUser ? userIntent : intent, withUser ? 1 : 0, 0, kWidth);
    benchmark::ClobberMemory();
  };
  SideBySide(
      state, static_cast<int64_t>(2) * kWidth * 4, 1, [&] { run(four, setup.cmyk, pair4, 4); },
      [&] {
        run(three, setup.rgbx, pair3, 3);
        band = (band + 1) % (kLines / 2);
      });
  const double columns = scale > 0x10000 ? kWidth / 2.0 : static_cast<double>(kWidth) * scale;
  state.SetItemsProcessed(static_cast<int64_t>(2.0 * columns * static_cast<double>(state.iterations())));
  const double ratio = state.counters["speed_ratio"];
  state.counters["time_vs_3d"] = ratio > 0 ? 1.0 / ratio : 0;
}

// The pattern-dither Normal kernel and the plain one on the same CMYK band.
void PdVsPlain(benchmark::State& state, Page kind) {
  Setup pd(1, kind), plain(1, kind);
  pd.lut4.lut.patternDitherUpper[0] = pd.lut4.lut.patternDitherUpper[2] = 64;
  JFKColorCvtLut* pdPair[2] = {&pd.lut4.lut, &pd.lut4.lut};
  JFKColorCvtLut* plainPair[2] = {&plain.lut4.lut, &plain.lut4.lut};
  static const uint8_t zero = 0;
  const uint8_t* intent[2] = {&zero, &zero};
  int band = 0;
  auto run = [&](JFKColorConvertKernel kernel, Setup& setup, JFKColorCvtLut* const* pair) {
    const uint8_t* l0 = Line(setup.cmyk, band, 0);
    const uint8_t* l1 = Line(setup.cmyk, band, 1);
    const uint8_t* planes[8] = {l0, l0 + 1, l0 + 2, l0 + 3, l1, l1 + 1, l1 + 2, l1 + 3};
    const uint8_t* const* array = planes;
    kernel(pair, nullptr, setup.interm, 0x9E3779B9u * static_cast<uint32_t>(band), 4, 1, 1, &array, intent, 0, 0,
           kWidth);
    benchmark::ClobberMemory();
  };
  SideBySide(
      state, static_cast<int64_t>(2) * kWidth * 4, 1, [&] { run(JFKColorConvert4D8CPdNormal, pd, pdPair); },
      [&] {
        run(JFKColorConvert4D8CNormal, plain, plainPair);
        band = (band + 1) % (kLines / 2);
      });
  state.SetItemsProcessed(static_cast<int64_t>(2.0 * kWidth * static_cast<double>(state.iterations())));
  const double ratio = state.counters["speed_ratio"];
  state.counters["per_px_over_plain"] = ratio > 0 ? 1.0 / ratio : 0;
}

void BM_PdNormal8Mixed(benchmark::State& s) { PdVsPlain(s, kMixed); }
void BM_PdNormal8Light(benchmark::State& s) { PdVsPlain(s, kLight); }

void BM_Normal8Mixed(benchmark::State& s) { Compare(s, JFKColorConvert4D8CNormal, JFKColorConvert3D8CNormal, 1, kMixed, false); }
void BM_Normal8Flat(benchmark::State& s) { Compare(s, JFKColorConvert4D8CNormal, JFKColorConvert3D8CNormal, 1, kFlat, false); }
void BM_Normal8Noise(benchmark::State& s) { Compare(s, JFKColorConvert4D8CNormal, JFKColorConvert3D8CNormal, 1, kNoise, false); }
void BM_Expand8Scale2Mixed(benchmark::State& s) {
  Compare(s, JFKColorConvert4D8CExpandH2NxV2, JFKColorConvert3D8CExpandH2NxV2, 2, kMixed, true);
}
void BM_ReduceH8Mixed(benchmark::State& s) {
  Compare(s, JFKColorConvert4D8CReduceH, JFKColorConvert3D8CReduceH, 0x20001, kMixed, false);
}
void BM_UnderWhiteNormal8Mixed(benchmark::State& s) {
  Compare(s, JFKColorConvert4D8CUnderWhiteNormal, JFKColorConvert3D8CNormal, 1, kMixed, false);
}
void BM_UserNormal8Mixed(benchmark::State& s) {
  Compare(s, JFKColorConvert4D8CUserNormal, JFKColorConvert3D8CNormal, 1, kMixed, false, true);
}

}  // namespace

BENCHMARK(BM_Normal8Mixed)->UseManualTime();
BENCHMARK(BM_Normal8Flat)->UseManualTime();
BENCHMARK(BM_Normal8Noise)->UseManualTime();
BENCHMARK(BM_Expand8Scale2Mixed)->UseManualTime();
BENCHMARK(BM_ReduceH8Mixed)->UseManualTime();
BENCHMARK(BM_UnderWhiteNormal8Mixed)->UseManualTime();
BENCHMARK(BM_UserNormal8Mixed)->UseManualTime();
BENCHMARK(BM_PdNormal8Mixed)->UseManualTime();
BENCHMARK(BM_PdNormal8Light)->UseManualTime();
