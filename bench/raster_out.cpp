// Rows through the host interface: qzcgRasterOut -> raster pipeline -> two-row
// band -> job interface -> job object (RGB widening) -> a page object that
// takes the band and does nothing, beside a memcpy of the same bytes. The
// debug log is off (no log directory); with QZ_BENCH_LOG_DIR set to an
// existing directory the job logs every band there and the cost is reported
// under its own name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "api/HostState.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/HostPrintMode.h"
#include "support/JobFakes.h"
#include "support/LinkTableBuilder.h"

namespace {

int Discard(const void*, int length)
{
    return length;
}

void LocalTime(qzcgLocalTime* t)
{
    *t = {2026, 1, 1, 0, 0, 0};
}

int g_slot;

// A running job with one open page of the given width and no row limit to speak of.
class BenchJob {
public:
    explicit BenchJob(int width)
    {
        fakes.recordCalls = false;
        qztest::AddHostPrintMode(lt);
        path = lt.WriteFile();
        qzcgCallbacks cb{};
        cb.alloc = &std::malloc;
        cb.free = &std::free;
        cb.localTime = &LocalTime;
        cb.slot4 = cb.slot5 = cb.slot6 = cb.slot7 = &g_slot;
        ok = qzcgInitialize("model", &cb) == 0 && qzcgSetResource(1, path.c_str()) == 0 &&
             qzcgSetPrintOption("MediaType", "PP_STD_SPEED") == 0 && qzcgSetPrintOption("PageSize", "a4_asf") == 0 &&
             qzcgStartJob(&Discard, "bench") == 0;
        if (ok) {
            lp_info->prtStruct.src_print_area_ex = {width, 0x7FFFFFF0};
            ok = qzcgStartPage() == 0;
        }
    }
    ~BenchJob()
    {
        qzcgEndPage(1);
        qzcgEndJob();
        qzcgRelease();
    }
    bool ok = false;

private:
    qztest::FakeJob fakes;
    qztest::LinkTableBuilder lt;
    std::string path;
};

void RasterOut(benchmark::State& state, bool withLog)
{
    const int width = static_cast<int>(state.range(0));
    const char* logDir = std::getenv("QZ_BENCH_LOG_DIR");
    if (withLog && logDir == nullptr) {
        state.SkipWithError("QZ_BENCH_LOG_DIR not set");
        return;
    }
    CDVQLog::SetLogDirectoryForTest(withLog ? logDir : "/nonexistent-qz-log-dir");
    {
        BenchJob job(width);
        if (!job.ok) {
            state.SkipWithError("job did not start");
            CDVQLog::SetLogDirectoryForTest(nullptr);
            return;
        }
        constexpr int kRows = 64;
        std::vector<unsigned char> row(size_t(width) * 3);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 7);
        std::vector<unsigned char> copy(row.size() * 2);
        int sink = 0;
        SideBySide(
            state, static_cast<int64_t>(row.size()), kRows,
            [&] { sink |= qzcgRasterOut(row.data(), static_cast<int>(row.size()), width); },
            [&] {
                std::memcpy(copy.data() + (sink & 1) * row.size(), row.data(), row.size());
                benchmark::DoNotOptimize(copy.data());
            });
        state.counters["rows_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
        // An iteration is kRows rows, kRows / 2 bands: the time per band is Time / 32.
        state.counters["bands_per_iteration"] = kRows / 2;
        if (sink != 0) state.SkipWithError("a row failed");
    }
    CDVQLog::SetLogDirectoryForTest(nullptr);
}

void BM_RasterOut(benchmark::State& state)
{
    RasterOut(state, false);
}
void BM_RasterOutWithLog(benchmark::State& state)
{
    RasterOut(state, true);
}

BENCHMARK(BM_RasterOut)->Arg(2410)->Arg(9863)->Arg(52540)->UseManualTime();
BENCHMARK(BM_RasterOutWithLog)->Arg(9863)->UseManualTime();

}  // namespace
