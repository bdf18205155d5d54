// Bands through the raster page object: lines per second of the serial path
// (halftone type 5) and of the hybrid-parallel path (type 6, one worker per
// ink), 8 inks, 25,920-pixel lines, 2-line bands. The engine is the test
// rig's stamp engine (it writes every output byte from the input, 8 rows of
// 6,480 bytes per line; the hybrid path converts 8 ink rows of 25,920 bytes
// first); with the do-nothing engine the figures are the path's own cost
// per band. BandPathRealEngine runs the same bands through the real engine
// (error diffusion, halftone types 5 and 6, the kit's resources) and reports
// in one run the serial and hybrid lines per second and their ratio.
//
// Where the hybrid path's time goes: ThreadStartJoin is what starting and
// joining one worker per ink costs (what every band paid while the workers
// were started per band; they now live for the page), and BandPieces times
// on one thread each piece of a 2-line band on the real engine: the serial
// band (conversion and every ink), the hybrid path's colour conversion (the
// calling thread's share, never spread) and one ink's halftoning (a
// worker's share). The hybrid band takes at least conversion + one ink +
// the hand-over (BandPath with the do-nothing engine), so the best ratio is
// serial / (conversion + ink + hand-over), on idle cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "halftone/band/IntentX.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "support/BandRig.h"
#include "support/DiffusionEngine.h"

using namespace qztest;

namespace {

constexpr uint32_t kWidth = 25920;
constexpr int kInks = 8;
constexpr int kBandsPerIteration = 64;

// Processor time of the whole process (every thread), in seconds.
double ProcessSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
    const double cpuBefore = ProcessSeconds();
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
    const auto bands = static_cast<double>(state.iterations() * kBandsPerIteration);
    // Processor time of every thread per band.
    state.counters["cpu us/band"] = (ProcessSeconds() - cpuBefore) * 1e6 / bands;
    state.SetItemsProcessed(state.iterations() * kBandsPerIteration * lines);
    state.counters["bands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBandsPerIteration),
                           benchmark::Counter::kIsRate);
    state.SetLabel(std::string(type == 6 ? "hybrid" : "serial") + (noop ? ", engine does nothing" : ""));
}

// Lines per second of 2-line bands through a page object on the real
// engine; the page is made and started once, bands run for `seconds`.
// cpuPerLine: processor seconds of all threads per line sent.
double RealEngineLinesPerSecond(uint32_t type, int inks, double seconds, std::string* error,
                                double* cpuPerLine)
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
    const double cpuBefore = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!run(16)) {
            *error = "band failed";
            return 0;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto lines = static_cast<double>(rig.out->lines - before);
    *cpuPerLine = lines > 0 ? (ProcessSeconds() - cpuBefore) / lines : 0;
    return lines / elapsed;
}

// Serial (type 5) and hybrid (type 6) in the same run, so the ratio is
// measured under one machine load.
void BandPathRealEngine(benchmark::State& state)
{
    const int inks = static_cast<int>(state.range(0));
    double serial = 0, hybrid = 0, serialCpu = 0, hybridCpu = 0;
    std::string error;
    for (auto _ : state) {
        serial = RealEngineLinesPerSecond(5, inks, 1.0, &error, &serialCpu);
        if (error.empty()) hybrid = RealEngineLinesPerSecond(6, inks, 1.0, &error, &hybridCpu);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["serial lines/s"] = serial;
    state.counters["hybrid lines/s"] = hybrid;
    state.counters["hybrid/serial"] = serial > 0 ? hybrid / serial : 0;
    // Processor time of every thread per 2-line band: the hybrid path can
    // outrun the serial one only by this ratio of idle cores.
    state.counters["serial cpu ms/band"] = serialCpu * 2e3;
    state.counters["hybrid cpu ms/band"] = hybridCpu * 2e3;
    state.SetLabel(std::to_string(inks) + " inks, real engine, 2-line bands");
}

// Starting and joining kInks workers that do nothing, as a page object
// starts them.
class WorkerStarter : public CIntentX {
public:
    using CIntentX::CIntentX;
    bool StartAndJoin(int n)
    {
        CTHREAD_STRUCT_tag threads[kHtMaxExtraHandles] = {};
        int started = 0;
        for (; started < n; ++started) {
            threads[started].entry = [](void*) {};
            if (BeginWorker(&threads[started]) != 0) break;
        }
        if (started > 0) ht_wait_multi_thread(threads, started);
        return started == n;
    }
};

void ThreadStartJoin(benchmark::State& state)
{
    StampEngine engine;
    BandParams p;
    p.planes = kInks;
    p.halftoneType = 6;
    BandRig rig(p);
    WorkerStarter page(&rig.init);
    for (auto _ : state) {
        if (!page.StartAndJoin(kInks)) {
            state.SkipWithError("thread start failed");
            return;
        }
    }
    state.SetLabel(std::to_string(kInks) + " workers started and joined");
}

// The pieces of a 2-line band on the real engine, each on the calling thread.
class BandPieces : public CIntentX {
public:
    using CIntentX::CIntentX;
    void Prepare(TestBand& band)
    {
        SetHTPosition(0, static_cast<int>(m_ulWidth));
        InitOutBuffer();
        const uint32_t w = ScaledPixels(m_halftone.ulHScale, m_ulWidth);
        const uint32_t s = m_pBuf->GetLineBytes();
        const size_t t = static_cast<size_t>(std::max(m_nExtraHandles, 1));
        const size_t colours = static_cast<size_t>(m_nOutColors);
        m_ink.assign(2 * t * w, 0);
        m_out.assign(2 * colours * s, 0);
        m_inkRows.assign(2 * t, nullptr);
        m_outRows.assign(2 * colours, nullptr);
        for (size_t i = 0; i < 2; ++i) {
            m_rows[i] = band.bytes.data() + i * band.width * static_cast<size_t>(band.bpp);
            m_pFormat->Convert(m_rows[i], m_ulWidth, nullptr);
            for (size_t c = 0; c < t; ++c) m_inkRows[i * t + c] = m_ink.data() + (i * t + c) * w;
            // A worker's output rows: its own colour only, as on the hybrid path.
            m_outRows[i * colours] = m_out.data() + i * colours * s;
        }
    }
    int Serial() { return CallJFKHalftone(m_hJFK[0], 2, m_rows, nullptr); }
    int Convert(int line)
    {
        return ConvertColorGroup(m_hJFK[0], 2, m_rows, nullptr, m_left, m_right, m_inkRows.data(), line);
    }
    int Ink(int c, int line) { return CallJFKHalftoneHT(m_hJFK[c + 1], 2, m_inkRows.data(), m_outRows.data(), line, 0, m_left, m_right); }

private:
    uint8_t* m_rows[2] = {};
    std::vector<uint8_t> m_ink, m_out;
    std::vector<uint8_t*> m_inkRows, m_outRows;
};

// Argument: 0 the serial band, 1 the hybrid conversion, 2 one ink.
void BandPiece(benchmark::State& state)
{
    const int piece = static_cast<int>(state.range(0));
    DiffusionEngine engine(kInks);
    if (engine.Dll() == nullptr) {
        state.SkipWithError("engine resources not loaded");
        return;
    }
    BandParams p = engine.Params(kWidth, piece == 0 ? 5 : 6);
    p.height = 0x7fffffff;
    BandRig rig(p);
    engine.Bind(rig);
    std::unique_ptr<BandPieces> page;
    try {
        page = std::make_unique<BandPieces>(&rig.init);
    } catch (...) {
        state.SkipWithError("page object refused");
        return;
    }
    if (page->StartPage() != 0) {
        state.SkipWithError("page start failed");
        return;
    }
    TestBand band(kWidth, 2);
    band.Ink(0);
    band.Ink(1);
    page->Prepare(band);
    int line = 0;
    for (auto _ : state) {
        const int rc = piece == 0 ? page->Serial() : piece == 1 ? page->Convert(line) : page->Ink(0, line);
        if (rc != 0) {
            state.SkipWithError("engine call failed");
            return;
        }
        line += 2;
    }
    static const char* const kNames[] = {"serial band (convert + 8 inks)", "hybrid conversion (calling thread)",
                                         "one ink (one worker)"};
    state.SetLabel(kNames[piece]);
}

}  // namespace

BENCHMARK(ThreadStartJoin)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BandPiece)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Arguments: halftone type, engine does nothing, band lines. Items are output
// lines. The 64-line bands show the hybrid path with its hand-over spread
// over more lines.
BENCHMARK(BandPath)
    ->Args({5, 0, 2})->Args({6, 0, 2})->Args({5, 1, 2})->Args({6, 1, 2})
    ->Args({5, 0, 64})->Args({6, 0, 64})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// Argument: inks. One iteration times each path for a second.
BENCHMARK(BandPathRealEngine)->Arg(8)->Arg(4)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
