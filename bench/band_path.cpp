// Bands through the raster page object: lines per second of the serial path
// (halftone type 5) and of the hybrid-parallel path (type 6, one worker per
// ink), 8 inks, 25,920-pixel lines, 2-line bands. The engine is the test
// rig's stamp engine (it writes every output byte from the input, 8 rows of
// 6,480 bytes per line; the hybrid path converts 8 ink rows of 25,920 bytes
// first); with the do-nothing engine the figures are the path's own cost
// per band. BandPathRealEngine runs the same bands through the real engine
// (error diffusion, halftone types 5 and 6, the kit's resources) and reports
// in one run the serial and hybrid lines per second and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "halftone/IntentX.h"
#include "halftone/JFKErrorInfo.h"
#include "support/BandRig.h"
#include "support/DiffusionEngine.h"

using namespace qztest;

namespace {

constexpr uint32_t kWidth = 25920;
constexpr int kInks = 8;
constexpr int kBandsPerIteration = 64;

void BandPath(benchmark::State& state)
{
    const uint32_t type = static_cast<uint32_t>(state.range(0));
    const bool noop = state.range(1) != 0;
    const int lines = static_cast<int>(state.range(2));
    StampEngine engine;
    engine.script.log = false;
    BandParams p;
    p.width = kWidth;
    p.planes = kInks;
    p.halftoneType = type;
    p.height = 0x7fffffff;
    p.withSequencer = false;
    BandRig rig(p);
    engine.script.noop = noop;
    rig.out->record = false;
    CIntentX page(&rig.init);
    if (page.StartPage() != 0) {
        state.SkipWithError("page start failed");
        return;
    }
    TestBand band(kWidth, lines);
    for (int y = 0; y < lines; ++y) band.Ink(y);
    const tagRECT clip = {0, 0, static_cast<int>(kWidth), lines};
    int top = 0;
    // One band first: the rings are made once per page object.
    {
        tagBANDBMP bmp = band.Bmp();
        const tagRECT rect = {0, top, static_cast<int>(kWidth), top + lines};
        page.BandOut(&clip, &bmp, nullptr, &rect, nullptr);
        top += lines;
    }
    for (auto _ : state) {
        for (int i = 0; i < kBandsPerIteration; ++i, top += lines) {
            tagBANDBMP bmp = band.Bmp();
            const tagRECT rect = {0, top, static_cast<int>(kWidth), top + lines};
            if (page.BandOut(&clip, &bmp, nullptr, &rect, nullptr) != 0) {
                state.SkipWithError("band failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBandsPerIteration * lines);
    state.counters["bands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBandsPerIteration),
                           benchmark::Counter::kIsRate);
    state.SetLabel(std::string(type == 6 ? "hybrid" : "serial") + (noop ? ", engine does nothing" : ""));
}

// Lines per second of 2-line bands through a page object on the real
// engine; the page is made and started once, bands run for `seconds`.
double RealEngineLinesPerSecond(uint32_t type, int inks, double seconds, std::string* error)
{
    DiffusionEngine engine(inks);
    if (engine.Dll() == nullptr) {
        *error = "engine resources not loaded";
        return 0;
    }
    BandParams p = engine.Params(kWidth, type);
    p.height = 0x7fffffff;
    BandRig rig(p);
    engine.Bind(rig);
    rig.out->record = false;
    std::unique_ptr<CIntentX> page;
    try {
        page = std::make_unique<CIntentX>(&rig.init);
    } catch (int e) {
        *error = "page object refused: " + std::to_string(e) + ", engine code " + std::to_string(JFKGetErrorInfo(nullptr));
        return 0;
    } catch (...) {
        *error = "page object refused";
        return 0;
    }
    if (page->StartPage() != 0) {
        *error = "page start failed";
        return 0;
    }
    constexpr int kLines = 2;
    TestBand band(kWidth, kLines);
    for (int y = 0; y < kLines; ++y) band.Ink(y);
    const tagRECT clip = {0, 0, static_cast<int>(kWidth), kLines};
    int top = 0;
    auto run = [&](int bands) {
        for (int i = 0; i < bands; ++i, top += kLines) {
            TestBand copy = band;  // rows are converted in place
            tagBANDBMP bmp = copy.Bmp();
            const tagRECT rect = {0, top, static_cast<int>(kWidth), top + kLines};
            if (page->BandOut(&clip, &bmp, nullptr, &rect, nullptr) != 0) return false;
        }
        return true;
    };
    if (!run(2)) {
        *error = "band failed";
        return 0;
    }
    const uint64_t before = rig.out->lines;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!run(16)) {
            *error = "band failed";
            return 0;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return static_cast<double>(rig.out->lines - before) / elapsed;
}

// Serial (type 5) and hybrid (type 6) in the same run, so the ratio is
// measured under one machine load.
void BandPathRealEngine(benchmark::State& state)
{
    const int inks = static_cast<int>(state.range(0));
    double serial = 0, hybrid = 0;
    std::string error;
    for (auto _ : state) {
        serial = RealEngineLinesPerSecond(5, inks, 1.0, &error);
        if (error.empty()) hybrid = RealEngineLinesPerSecond(6, inks, 1.0, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["serial lines/s"] = serial;
    state.counters["hybrid lines/s"] = hybrid;
    state.counters["hybrid/serial"] = serial > 0 ? hybrid / serial : 0;
    state.SetLabel(std::to_string(inks) + " inks, real engine, 2-line bands");
}

}  // namespace

// Arguments: halftone type, engine does nothing, band lines. Items are output
// lines. The 64-line bands show the hybrid path with its thread start spread
// over more lines.
BENCHMARK(BandPath)
    ->Args({5, 0, 2})->Args({6, 0, 2})->Args({5, 1, 2})->Args({6, 1, 2})
    ->Args({5, 0, 64})->Args({6, 0, 64})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// Argument: inks. One iteration times each path for a second.
BENCHMARK(BandPathRealEngine)->Arg(8)->Arg(4)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
