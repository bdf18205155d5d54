// Bands through the raster page object: lines per second of the serial path
// (halftone type 5) and of the hybrid-parallel path (type 6, one worker per
// ink), 8 inks, 25,920-pixel lines, 2-line bands. The engine is the test
// rig's stamp engine (it writes every output byte from the input, 8 rows of
// 6,480 bytes per line; the hybrid path converts 8 ink rows of 25,920 bytes
// first); with the do-nothing engine the figures are the path's own cost
// per band.
#include <benchmark/benchmark.h>

#include "halftone/IntentX.h"
#include "support/BandRig.h"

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

}  // namespace

// Arguments: halftone type, engine does nothing, band lines. Items are output
// lines. The 64-line bands show the hybrid path with its thread start spread
// over more lines.
BENCHMARK(BandPath)
    ->Args({5, 0, 2})->Args({6, 0, 2})->Args({5, 1, 2})->Args({6, 1, 2})
    ->Args({5, 0, 64})->Args({6, 0, 64})
    ->UseRealTime()->Unit(benchmark::kMillisecond);
