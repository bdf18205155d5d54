// Three-input colour conversion: RGBX bands of a 25,920-pixel-wide page to
// ink planes through a 64 x 64 x 64 LUT, on one core.
//
// Pages: "mixed" (smooth gradients with +-12 per-pixel noise, dark lines and
// flat areas, like a printed drawing), "flat" (one colour) and "noise"
// (independent random pixels, so no block is flat). Reported: output pixels
// per second (items_per_second) and `vs_ref`, that figure over 17.5 Mpx/s,
// the reference rate of an open-source driver's 8-bit RGB to 8-ink
// conversion on this machine kind.
//
// The user-table and white-print forms run beside the plain 8-ink Normal
// kernel on the same band (same output pixel count: the expansion at scale
// 2 writes one line twice as wide); `per_px_over_plain` is their time per
// output pixel over the plain kernel's. The pattern-dither kernels run with
// the upper value 64 at LUT colour orders 0 and 2 (the mixed page's paper
// area, the light page and the light noise page trigger on ink 0): on the
// mixed page beside plain Normal and beside their plain twins (the same
// geometry and scale), and on the light pages beside plain Normal on the
// same page, where uniform runs hit the cache (light) or every flat block
// re-looks up (light noise).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ColourPages.h"
#include "SideBySide.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/engine/JfkFn.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/kernels3d/JFKColorConvert3DForms.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

namespace {

using namespace colourpages;

constexpr double kReferencePxPerSecond = 17.5e6;

// A LUT of smooth inks (each ink a different blend of the node coordinates),
// the engine's position table and double-gamma tables.
struct Lut {
  std::vector<uint32_t> grid;
  JFKColorCvtLut lut{};
  explicit Lut(int n) {
    const int words = JFKGetLutUnitSizeU32(n);
    grid.assign(static_cast<size_t>(64 * 64 * 64) * words, 0);
    for (uint32_t i = 0; i < 64 * 64 * 64; ++i) {
      const uint32_t q[3] = {i >> 12, (i >> 6) & 63, i & 63};
      uint32_t inks[12];
      for (int k = 0; k < n; ++k) inks[k] = (q[k % 3] * (3 + k) + q[(k + 1) % 3] * 2) & 255;
      JFKRearrangeLut(&grid[static_cast<size_t>(i) * words], inks, n);
    }
    lut.grid = grid.data();
    JFKGetPreTable(lut.preTable, 64, 3);
    JFKGetDbgDecTable(lut.decTable, 100, 100);
    JFKGetDbgEncTable(lut.encTable, 100, 100);
  }
};

struct Setup {
  Lut lut;
  JFKMemMgr* mgr;
  JFKIntermediateData* interm;
  std::vector<uint8_t> page;
  Setup(int n, int32_t scale, Page kind) : lut(n), page(MakePage(kind)) {
    mgr = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
    const int width = scale > 0x10000 ? (kWidth + 1) / 2 : kWidth * scale;
    interm = JFKCreateIntermediateData(n, width, 1, 0, nullptr, -1, mgr);
    if (!interm) std::abort();
  }
  ~Setup() { JFKDeleteMemMgr(mgr); }
};

// Runs a kernel over the page's bands; lines 1 = line 0 for the expansion.
void Convert(benchmark::State& state, JFKColorConvertKernel kernel, int n, int32_t scale, Page kind, bool oneLine) {
  Setup setup(n, scale, kind);
  JFKSetVExpansion(setup.interm, oneLine ? 1 : 0);
  JFKColorCvtLut* pair[2] = {&setup.lut.lut, &setup.lut.lut};
  static const uint8_t zero = 0;
  const uint8_t* intent[2] = {&zero, &zero};
  int band = 0;
  // Same-run baseline: a memcpy of the band's input pixels (two RGBX lines).
  const size_t bandBytes = static_cast<size_t>(2) * kWidth * 4;
  std::vector<uint8_t> copy(bandBytes);
  SideBySide(
      state, static_cast<int64_t>(bandBytes), 1,
      [&] {
        const uint8_t* l0 = &setup.page[static_cast<size_t>(2 * band) * kWidth * 4];
        const uint8_t* l1 = oneLine ? l0 : l0 + static_cast<size_t>(kWidth) * 4;
        const uint8_t* comps[6] = {l0, l0 + 1, l0 + 2, l1, l1 + 1, l1 + 2};
        const uint8_t* const* array = comps;
        kernel(pair, nullptr, setup.interm, 0x9E3779B9u * static_cast<uint32_t>(band), 4, 1, scale, &array, intent,
               0, 0, kWidth);
        benchmark::ClobberMemory();
        band = (band + 1) % (kLines / 2);
      },
      [&] {
        std::memcpy(copy.data(), &setup.page[static_cast<size_t>(2 * band) * kWidth * 4], bandBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      });
  // Output pixels: both lines of every written column.
  const double columns = scale > 0x10000 ? kWidth / 2.0 : static_cast<double>(kWidth) * scale;
  const double pixels = 2.0 * columns * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(pixels));
  state.counters["vs_ref"] = benchmark::Counter(pixels / kReferencePxPerSecond, benchmark::Counter::kIsRate);
}

// A form kernel on the mixed page against the plain Normal kernel on the
// same band. markPercent of the pixels carry the user mark (an intent plane
// with step 1; none for -1); block is the form block.
// The plain kernel beside it: `twin` at `twinScale` (plain Normal at 1 by
// default), on the same page. `upper`: the pattern-dither upper value of
// LUT colour orders 0 and 2 (the plain kernels do not read it).
struct Twin {
  JFKColorConvertKernel kernel = JFKColorConvert3D8CNormal;
  int32_t scale = 1;
  bool oneLine = false;
};

// Output pixels of a call: both lines of every written column, or one
// line under vertical expansion.
double OutputPixels(int32_t scale, bool oneLine) {
  const double columns = scale > 0x10000 ? kWidth / 2.0 : static_cast<double>(kWidth) * scale;
  return (oneLine ? 1.0 : 2.0) * columns;
}

void FormVsPlain(benchmark::State& state, JFKColorConvertKernel kernel, const void* block, int32_t scale,
                 bool oneLine, int markPercent, Page kind = kMixed, const Twin& twin = {}, uint32_t upper = 0) {
  constexpr int n = 8;
  Setup ours(n, scale, kind);
  Setup plain(n, twin.scale, kind);
  JFKSetVExpansion(ours.interm, oneLine ? 1 : 0);
  JFKSetVExpansion(plain.interm, twin.oneLine ? 1 : 0);
  ours.lut.lut.patternDitherUpper[0] = ours.lut.lut.patternDitherUpper[2] = upper;
  JFKColorCvtLut* pair[2] = {&ours.lut.lut, &ours.lut.lut};
  std::vector<uint8_t> intents(kWidth);
  uint32_t s = 99;
  for (uint8_t& b : intents) b = static_cast<uint8_t>(static_cast<int>(Lcg(s) % 100) < markPercent ? 4 : 0);
  const uint8_t* intent[2] = {intents.data(), intents.data()};
  static const uint8_t zero = 0;
  const uint8_t* noIntent[2] = {&zero, &zero};
  int band = 0;
  auto comps = [&](bool one, const uint8_t* (&c)[6]) {
    const uint8_t* l0 = &ours.page[static_cast<size_t>(2 * band) * kWidth * 4];
    const uint8_t* l1 = one ? l0 : l0 + static_cast<size_t>(kWidth) * 4;
    const uint8_t* v[6] = {l0, l0 + 1, l0 + 2, l1, l1 + 1, l1 + 2};
    std::memcpy(c, v, sizeof(v));
  };
  SideBySide(
      state, static_cast<int64_t>(2) * kWidth * 4, 1,
      [&] {
        const uint8_t* c[6];
        comps(oneLine, c);
        const uint8_t* const* array = c;
        kernel(pair, block, ours.interm, 0x9E3779B9u * static_cast<uint32_t>(band), 4, 1, scale, &array,
               markPercent >= 0 ? intent : noIntent, markPercent >= 0 ? 1 : 0, 0, kWidth);
        benchmark::ClobberMemory();
      },
      [&] {
        const uint8_t* c[6];
        comps(twin.oneLine, c);
        const uint8_t* const* array = c;
        twin.kernel(pair, nullptr, plain.interm, 0x9E3779B9u * static_cast<uint32_t>(band), 4, 1, twin.scale,
                    &array, noIntent, 0, 0, kWidth);
        benchmark::ClobberMemory();
        band = (band + 1) % (kLines / 2);
      });
  const double pixels = OutputPixels(scale, oneLine);
  state.SetItemsProcessed(static_cast<int64_t>(pixels * static_cast<double>(state.iterations())));
  // Time per output pixel over the plain kernel's.
  const double ratio = state.counters["speed_ratio"];
  state.counters["per_px_over_plain"] = ratio > 0 ? OutputPixels(twin.scale, twin.oneLine) / pixels / ratio : 0;
}

// A white-print block of the 8-ink model (W at 7): weights 4096, caps at
// the maximum, U 60000, L 1000, gain 1; reduction at or below 128 by falling
// curves.
struct WprintBlock {
  JFKWPrintParam p{};
  std::vector<uint32_t> curve = std::vector<uint32_t>(256);
  WprintBlock(int32_t mode, uint32_t flags) {
    JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
    p.outputMode = mode;
    p.flags = flags;
    p.wInkIndex = 7;
    for (int k = 0; k < 12; ++k) {
      p.weight[k] = k == 7 ? 0 : 4096;
      p.cap[k] = k == 7 ? 0 : 0xFF00000;
    }
    p.upper = p.upperScaled = 60000u << 12;
    p.lower = p.lowerScaled = 1000u << 12;
    p.multiplier = 1;
    p.maxValue = 128;
    for (int j = 0; j < 256; ++j) curve[j] = 4096 - 8 * j;
    p.curve[0] = p.curve[1] = curve.data();
  }
};

void BM_UserNormal8Unmarked(benchmark::State& state) {
  const std::vector<uint32_t> table(256 * 2, 0x40302010u);
  FormVsPlain(state, JFKColorConvert3D8CUserNormal, table.data(), 1, false, 0);
}
void BM_UserNormal8Marked10(benchmark::State& state) {
  const std::vector<uint32_t> table(256 * 2, 0x40302010u);
  FormVsPlain(state, JFKColorConvert3D8CUserNormal, table.data(), 1, false, 10);
}
void BM_WpNormal8Mode1Flags0(benchmark::State& state) {
  const WprintBlock block(1, 0);
  FormVsPlain(state, JFKColorConvert3D8CWpNormal, &block.p, 1, false, -1);
}
void BM_WpNormal8Mode2Flags3(benchmark::State& state) {
  const WprintBlock block(2, 3);
  FormVsPlain(state, JFKColorConvert3D8CWpNormal, &block.p, 1, false, -1);
}
void BM_WpExpand8Scale2Mode2Flags3(benchmark::State& state) {
  const WprintBlock block(2, 3);
  FormVsPlain(state, JFKColorConvert3D8CWpExpandH2NxV2, &block.p, 2, true, -1);
}

constexpr uint32_t kPdUpper = 64;
void BM_PdNormal8Mixed(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdNormal, nullptr, 1, false, -1, kMixed, {}, kPdUpper);
}
void BM_PdNormal8LightHits(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdNormal, nullptr, 1, false, -1, kLight, {}, kPdUpper);
}
void BM_PdNormal8LightNoiseMisses(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdNormal, nullptr, 1, false, -1, kLightNoise, {}, kPdUpper);
}
void BM_PdExpand8Scale2Mixed(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdExpandH2NxV2, nullptr, 2, true, -1, kMixed, {}, kPdUpper);
}
void BM_PdExpand8Scale2MixedVsTwin(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdExpandH2NxV2, nullptr, 2, true, -1, kMixed,
              {JFKColorConvert3D8CExpandH2NxV2, 2, true}, kPdUpper);
}
void BM_PdReduceH8Mixed(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdReduceH, nullptr, 0x20001, false, -1, kMixed, {}, kPdUpper);
}
void BM_PdReduceH8MixedVsTwin(benchmark::State& state) {
  FormVsPlain(state, JFKColorConvert3D8CPdReduceH, nullptr, 0x20001, false, -1, kMixed,
              {JFKColorConvert3D8CReduceH, 0x20001, false}, kPdUpper);
}
void BM_UserPdNormal8Marked10(benchmark::State& state) {
  const std::vector<uint32_t> table(256 * 2, 0x40302010u);
  FormVsPlain(state, JFKColorConvert3D8CUserPdNormal, table.data(), 1, false, 10, kMixed, {}, kPdUpper);
}

void BM_Normal8Mixed(benchmark::State& state) { Convert(state, JFKColorConvert3D8CNormal, 8, 1, kMixed, false); }
void BM_Normal8Flat(benchmark::State& state) { Convert(state, JFKColorConvert3D8CNormal, 8, 1, kFlat, false); }
void BM_Normal8Noise(benchmark::State& state) { Convert(state, JFKColorConvert3D8CNormal, 8, 1, kNoise, false); }
void BM_Expand8Scale2Mixed(benchmark::State& state) {
  Convert(state, JFKColorConvert3D8CExpandH2NxV2, 8, 2, kMixed, true);
}
void BM_ReduceH8Mixed(benchmark::State& state) {
  Convert(state, JFKColorConvert3D8CReduceH, 8, 0x20001, kMixed, false);
}
void BM_Normal4Mixed(benchmark::State& state) { Convert(state, JFKColorConvert3D4CNormal, 4, 1, kMixed, false); }
void BM_Normal12Mixed(benchmark::State& state) { Convert(state, JFKColorConvert3D12CNormal, 12, 1, kMixed, false); }

}  // namespace

BENCHMARK(BM_Normal8Mixed)->UseManualTime();
BENCHMARK(BM_Normal8Flat)->UseManualTime();
BENCHMARK(BM_Normal8Noise)->UseManualTime();
BENCHMARK(BM_Expand8Scale2Mixed)->UseManualTime();
BENCHMARK(BM_ReduceH8Mixed)->UseManualTime();
BENCHMARK(BM_Normal4Mixed)->UseManualTime();
BENCHMARK(BM_Normal12Mixed)->UseManualTime();
BENCHMARK(BM_UserNormal8Unmarked)->UseManualTime();
BENCHMARK(BM_UserNormal8Marked10)->UseManualTime();
BENCHMARK(BM_WpNormal8Mode1Flags0)->UseManualTime();
BENCHMARK(BM_WpNormal8Mode2Flags3)->UseManualTime();
BENCHMARK(BM_WpExpand8Scale2Mode2Flags3)->UseManualTime();
BENCHMARK(BM_PdNormal8Mixed)->UseManualTime();
BENCHMARK(BM_PdNormal8LightHits)->UseManualTime();
BENCHMARK(BM_PdNormal8LightNoiseMisses)->UseManualTime();
BENCHMARK(BM_PdExpand8Scale2Mixed)->UseManualTime();
BENCHMARK(BM_PdExpand8Scale2MixedVsTwin)->UseManualTime();
BENCHMARK(BM_PdReduceH8Mixed)->UseManualTime();
BENCHMARK(BM_PdReduceH8MixedVsTwin)->UseManualTime();
BENCHMARK(BM_UserPdNormal8Marked10)->UseManualTime();
