// Job start-up through the host interface on the generated model resource
// file: from qzcgInitialize to the first printed rows, stage by stage, for
// matrix dither (one halftone engine instance) and hybrid error diffusion
// (one instance per ink besides the main one). Counters, in milliseconds:
//   ms_init        qzcgInitialize, the resource file and the print options
//   ms_start_job   qzcgStartJob (the job header and the pass engine's start)
//   ms_start_page  qzcgStartPage (the page object and its halftone engine
//                  instances, made anew for every page)
//   ms_first_rows  the first 16 rows of a 21,460-pixel page
//   ms_end         qzcgEndPage, qzcgEndJob and qzcgRelease
//   cpu_ms_start_page  the calling thread's processor time in qzcgStartPage,
//                  which a loaded machine disturbs far less than the clock
// The iteration time is the sum of the five. Warm: jobs one after another in
// this process; cold: each job in a fresh child process.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/ModelResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using Options = std::vector<std::pair<const char*, const char*>>;

int CountBytes(const void*, int length) { return length; }
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
void LocalTime(qzcgLocalTime* t) { *t = {2026, 1, 1, 0, 0, 0}; }

const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("model.rsc", {});
    return path;
}

constexpr int kStages = 5;
constexpr const char* kStageNames[kStages] = {"ms_init", "ms_start_job", "ms_start_page", "ms_first_rows",
                                              "ms_end"};
constexpr int kFirstRows = 16;

struct Stages {
    int status = 0;
    double seconds[kStages] = {};
    double startPageCpu = 0;
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

Stages RunJob(const std::string& model, const Options& options)
{
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, LocalTime, &marker, &marker, &marker, &marker};
    Stages r;
    Clock::time_point t[kStages + 1];
    t[0] = Clock::now();
    int rc = qzcgInitialize("bench", &callbacks);
    if (rc == QZCG_OK) rc = qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str());
    for (const auto& [key, value] : options)
        if (rc == QZCG_OK) rc = qzcgSetPrintOption(key, value);
    if (rc == QZCG_OK) rc = qzcgSetPrintOption("PageSize", "custom.36x5in");
    t[1] = Clock::now();
    if (rc == QZCG_OK) rc = qzcgStartJob(CountBytes, "bench");
    t[2] = Clock::now();
    unsigned w = 0;
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &w);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<uint8_t>(x * 7 / 3);
    const double cpu0 = ThreadCpuSeconds();
    if (rc == QZCG_OK) rc = qzcgStartPage();
    r.startPageCpu = ThreadCpuSeconds() - cpu0;
    t[3] = Clock::now();
    for (int y = 0; y < kFirstRows && rc == QZCG_OK; ++y)
        rc = qzcgRasterOut(row.data(), static_cast<int>(w) * 3, static_cast<int>(w));
    t[4] = Clock::now();
    const int end = qzcgEndPage(rc == QZCG_OK ? 0 : 1);
    const int endJob = qzcgEndJob();
    qzcgRelease();
    t[5] = Clock::now();
    if (rc == QZCG_OK) rc = end != QZCG_OK ? end : endJob;
    r.status = rc;
    for (int s = 0; s < kStages; ++s) r.seconds[s] = std::chrono::duration<double>(t[s + 1] - t[s]).count();
    return r;
}

void Startup(benchmark::State& state, Options options, bool cold)
{
    const std::string& model = ModelFile();
    double total[kStages] = {};
    double startPageCpu = 0;
    for (auto _ : state) {
        Stages r;
        if (!cold) r = RunJob(model, options);
        else if (!qzbench::RunInChild([&] { return RunJob(model, options); }, &r)) r.status = -1;
        if (r.status != 0) {
            state.SkipWithError(("a call failed: " + std::to_string(r.status)).c_str());
            return;
        }
        startPageCpu += r.startPageCpu;
        double sum = 0;
        for (int s = 0; s < kStages; ++s) {
            total[s] += r.seconds[s];
            sum += r.seconds[s];
        }
        state.SetIterationTime(sum);
    }
    for (int s = 0; s < kStages; ++s)
        state.counters[kStageNames[s]] = 1e3 * total[s] / static_cast<double>(state.iterations());
    state.counters["cpu_ms_start_page"] = 1e3 * startPageCpu / static_cast<double>(state.iterations());
}

const Options kMatrix{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}};
const Options kHybrid{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"Mode", "CAD"}};

const int kRegistered = [] {
    struct Case {
        const char* name;
        const Options* options;
        bool cold;
    };
    for (const Case& c : {Case{"JobStartup/MatrixDither/Warm", &kMatrix, false},
                          Case{"JobStartup/HybridED/Warm", &kHybrid, false},
                          Case{"JobStartup/MatrixDither/Cold", &kMatrix, true},
                          Case{"JobStartup/HybridED/Cold", &kHybrid, true}}) {
        benchmark::RegisterBenchmark(c.name, Startup, *c.options, c.cold)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    return 0;
}();

}  // namespace
