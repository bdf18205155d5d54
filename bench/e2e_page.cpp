// Whole pages end to end through the host interface, as a host print filter
// drives it (qzcgInitialize ... qzcgRelease), on the generated model resource
// file, into a print stream that only counts bytes.
//
// The host's rows come from two producer threads that generate them a few
// rows ahead (bench/RowFeed.h), as a filter's raster source runs beside the
// driver; the calling thread only drives the library. Each case runs in a
// child process of its own, so its peak resident set (getrusage) is that
// page's alone; the child first prints a short warm-up job with the same
// options (the resource file read once, as a filter's second job finds it).
// Counters:
//   Mpx_per_s      printed pixels (dots at 600 x 600) per second
//   Mpx_per_cpu_s  printed pixels per CPU-second of the library: user +
//                  system time of all threads over the timed region, less the
//                  row generator's own threads, so threads do not flatter it
//   cpu_per_wall   the library's CPU-seconds per wall second (how many cores
//                  the page keeps busy), the generator's threads not counted
//   s_per_page     seconds from qzcgInitialize to qzcgRelease
//   caller_cpu_s   the calling thread's CPU-seconds over the page (the pass
//                  engine and the stream run there): the bound on the page
//                  time however many cores the bands get; steadier than the
//                  clock on a busy machine
//   s_goal_page    the same rate over 25,920 x 34,560 pixels (36 x 48 inches
//                  at 720 dpi, the goal's page; no medium prints 720 dpi)
//   out_B_per_px   print-stream bytes per printed pixel
//   peak_rss_MB    the child's peak resident set (with the 32-row ring)
//   rss_growth_MB  that peak less the child's resident set before the jobs
//   gen_share      the generator threads' CPU-seconds as a share of the page
//                  time (they run beside the page, on cores of their own)
//   gen_wait_share the share of the page time the calling thread waited for
//                  a row (the generator holding the page back: near 0 when the
//                  figure is the library's)
//   ttfb_ms        time to the first printer byte: from qzcgInitialize to
//                  the print stream's first byte, in the warm job
//
// The big page is 36 x 48 inches of paper (36 inches is the widest
// user-defined paper; the printable area is 21,460 x 28,660 dots). The
// 4-inch page shows that memory does not grow with the page length.
// QZ_BENCH_E2E_INCHES=<h> (5 or more) prints the big cases h inches long
// instead, for profiling a shorter run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PageImages.h"
#include "RowFeed.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/ModelResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using pageimages::PhotoImage;
using pageimages::TestImage;

// ---- one page in a child process ----------------------------------------------

constexpr int kPrintDpi = 600;

struct PageCase {
    std::vector<std::pair<const char*, const char*>> options;  // besides PageSize
    int inputDpi;          // the medium's input resolution (printed at 600 x 600)
    double paperInches;    // the user-defined paper's length (36 inches wide)
    double rowsInches;     // how much of it the host sends before ending the page
    bool photo = false;    // the photo-like page instead of the test page
    std::vector<qzcgMissingNozzle> missing = {};  // the printer's missing nozzles
};

struct PageResult {
    int status = 0;  // 0, or the failing call's code
    int width = 0, rows = 0;
    long long bytes = 0;
    double seconds = 0, genCpuSeconds = 0, waitSeconds = 0, firstByteSeconds = 0;
    double cpuSeconds = 0;  // user + system time of every thread over the timed region
    double callerCpuSeconds = 0;  // the calling thread's alone
    long baseRssKb = 0, peakRssKb = 0;
};

long long g_bytes = 0;
Clock::time_point g_firstByte{};
int CountBytes(const void*, int length)
{
    if (g_bytes == 0 && length > 0) g_firstByte = Clock::now();
    g_bytes += length > 0 ? length : 0;
    return length;
}
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
void LocalTime(qzcgLocalTime* t) { *t = {2026, 1, 1, 0, 0, 0}; }

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One job of one page through qzcg*: the rows from `rowAt(y)` (null when the
// host gives up), each handed back with `done(y)` once the library has it.
template <typename RowAt, typename Done>
int PrintJob(const std::string& model, const PageCase& c, const char* pageSize, int* width, int* rows,
             int rowLimit, RowAt&& rowAt, Done&& done)
{
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, LocalTime, &marker, &marker, &marker, &marker};
    int rc = qzcgInitialize("bench", &callbacks);
    if (rc == QZCG_OK) rc = qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str());
    for (const auto& [key, value] : c.options)
        if (rc == QZCG_OK) rc = qzcgSetPrintOption(key, value);
    if (rc == QZCG_OK) rc = qzcgSetPrintOption("PageSize", pageSize);
    if (rc == QZCG_OK && !c.missing.empty())
        rc = qzcgSetMissingNozzles(c.missing.data(), static_cast<int>(c.missing.size()));
    if (rc == QZCG_OK) rc = qzcgStartJob(CountBytes, "bench");
    unsigned w = 0, h = 0;
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &w);
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_HEIGHT, &h);
    *width = static_cast<int>(w);
    *rows = std::min(static_cast<int>(h), rowLimit);
    if (rc == QZCG_OK) {
        rc = qzcgStartPage();
        for (int y = 0; y < *rows && rc == QZCG_OK; ++y) {
            const uint8_t* row = rowAt(y, *width, *rows);
            rc = row != nullptr ? qzcgRasterOut(row, *width * 3, *width) : -1;
            done(y);
        }
        const int end = qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        if (rc == QZCG_OK) rc = end;
        const int endJob = qzcgEndJob();
        if (rc == QZCG_OK) rc = endJob;
    }
    qzcgRelease();
    return rc;
}

template <typename Image>
PageResult PrintPageOf(const std::string& model, const PageCase& c)
{
    // The debug log is on wherever its directory exists; a host machine has
    // none, and a message per band would be timed with the page.
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    PageResult r;
    r.baseRssKb = PeakRssKb();
    char pageSize[64];
    // The warm-up job: 64 white rows of a 5-inch paper, same options.
    std::snprintf(pageSize, sizeof pageSize, "custom.36x5in");
    std::vector<uint8_t> white;
    int width = 0, rows = 0;
    r.status = PrintJob(
        model, c, pageSize, &width, &rows, 64,
        [&](int, int w, int) {
            white.assign(static_cast<size_t>(w) * 3, 255);
            return white.data();
        },
        [](int) {});
    if (r.status != 0) return r;
    g_bytes = 0;

    std::snprintf(pageSize, sizeof pageSize, "custom.36x%gin", c.paperInches);
    std::unique_ptr<Image> image;
    std::unique_ptr<qzbench::RowFeed<Image>> feed;
    const double cpu0 = CpuSeconds();
    const double caller0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    const int rc = PrintJob(
        model, c, pageSize, &r.width, &r.rows, static_cast<int>(c.rowsInches * c.inputDpi),
        [&](int y, int w, int h) -> const uint8_t* {
            if (!feed) {
                image = std::make_unique<Image>(w, h, c.inputDpi);
                feed = std::make_unique<qzbench::RowFeed<Image>>(*image, w, h);
                feed->Start();
            }
            return feed->Take(y);
        },
        [&](int y) { feed->Release(y); });
    if (feed) feed->Stop();
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpuSeconds = CpuSeconds() - cpu0;
    r.callerCpuSeconds = ThreadCpuSeconds() - caller0;
    r.peakRssKb = PeakRssKb();
    r.bytes = g_bytes;
    r.status = rc;
    r.firstByteSeconds = g_bytes > 0 ? std::chrono::duration<double>(g_firstByte - t0).count() : 0;
    if (feed) {
        r.genCpuSeconds = feed->ProducerCpuSeconds();
        r.waitSeconds = feed->WaitSeconds();
    }
    return r;
}

PageResult PrintPage(const std::string& model, const PageCase& c)
{
    return c.photo ? PrintPageOf<PhotoImage>(model, c) : PrintPageOf<TestImage>(model, c);
}

// Prints the page in a fresh child process and reads its result back.
PageResult PrintPageInChild(const std::string& model, const PageCase& c)
{
    PageResult r;
    if (!qzbench::RunInChild([&] { return PrintPage(model, c); }, &r)) r.status = -1;
    return r;
}

const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("model.rsc", {});
    return path;
}

double BigPageInches()
{
    const char* env = std::getenv("QZ_BENCH_E2E_INCHES");
    const double v = env ? std::atof(env) : 0;
    return v >= 5 ? v : 48;
}

// The page of the goal: 25,920 x 34,560 pixels (36 x 48 inches at 720 dpi).
constexpr double kGoalPixels = 25920.0 * 34560.0;

void Page(benchmark::State& state, PageCase c)
{
    if (c.paperInches == 0) c.paperInches = c.rowsInches = BigPageInches();
    const std::string& model = ModelFile();
    PageResult r;
    for (auto _ : state) {
        r = PrintPageInChild(model, c);
        if (r.status != 0) {
            state.SkipWithError(("a call failed: " + std::to_string(r.status)).c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
    }
    const double scale = static_cast<double>(kPrintDpi) / c.inputDpi;
    const double printed = r.width * scale * r.rows * scale;
    const double rate = printed / r.seconds;
    state.counters["Mpx_per_s"] = rate / 1e6;
    const double libraryCpu = r.cpuSeconds - r.genCpuSeconds;
    state.counters["Mpx_per_cpu_s"] = libraryCpu > 0 ? printed / libraryCpu / 1e6 : 0;
    state.counters["cpu_per_wall"] = libraryCpu / r.seconds;
    state.counters["s_per_page"] = r.seconds;
    state.counters["caller_cpu_s"] = r.callerCpuSeconds;
    state.counters["s_goal_page"] = kGoalPixels / rate;
    state.counters["out_B_per_px"] = static_cast<double>(r.bytes) / printed;
    state.counters["peak_rss_MB"] = r.peakRssKb / 1024.0;
    state.counters["rss_growth_MB"] = (r.peakRssKb - r.baseRssKb) / 1024.0;
    state.counters["gen_share"] = r.genCpuSeconds / r.seconds;
    state.counters["gen_wait_share"] = r.waitSeconds / r.seconds;
    state.counters["ttfb_ms"] = r.firstByteSeconds * 1e3;
    state.SetLabel(std::to_string(static_cast<int>(r.width * scale)) + " x " +
                   std::to_string(static_cast<int>(r.rows * scale)) + " dots");
}

// PP_CAD_Speed prints 600 x 600 from 600 dpi input (one dot a pixel);
// PP_Std_Speed the same from 300 dpi input (2 x 2 dots a pixel). Matrix
// dither unless Mode=CAD (hybrid error diffusion); four passes unless
// HighSpeed=On (one pass). The model's direct medium (HeavyCoated_CAD_Speed)
// prints like PP_CAD_Speed through the direct band engine (bands of 32
// lines, no weave).
using Options = std::vector<std::pair<const char*, const char*>>;
const Options kMatrix{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}};
const Options kMatrixOnePass{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"HighSpeed", "On"}};
const Options kMatrixStd{{"MediaType", "PP_Std_Speed"}, {"Color", "Color"}};
const Options kHybrid{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"Mode", "CAD"}};
const Options kHybridOnePass{{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"Mode", "CAD"}, {"HighSpeed", "On"}};
const Options kMatrixDirect{{"MediaType", qztest::kModelDirectMediaType}, {"Color", "Color"}};

// Paper length 0: the big page. The 4-inch page: the host ends the page
// after 4 inches of the shortest user-defined paper (5 inches).
void Register(const char* name, const Options& options, int inputDpi, double paper, double rows,
              bool photo = false, const std::vector<qzcgMissingNozzle>& missing = {})
{
    benchmark::RegisterBenchmark(name, Page, PageCase{options, inputDpi, paper, rows, photo, missing})
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

const int kRegistered = [] {
    benchmark::AddCustomContext("e2e_page",
                                "rows made by two producer threads ahead of the calling thread; Mpx_per_cpu_s and "
                                "cpu_per_wall count the library's threads only; gen_share = generator CPU / page "
                                "time; ttfb_ms = first print-stream byte after qzcgInitialize in a warm job");
    // The photo-like page first: the figure a user meets.
    Register("Photo/36x48in/MatrixDither", kMatrix, 600, 0, 0, true);
    Register("Photo/36x48in/HybridED", kHybrid, 600, 0, 0, true);
    Register("Photo/36x48in/MatrixDither/OnePass", kMatrixOnePass, 600, 0, 0, true);
    Register("Photo/36x48in/HybridED/OnePass", kHybridOnePass, 600, 0, 0, true);
    Register("Page/36x48in/MatrixDither", kMatrix, 600, 0, 0);
    Register("Page/36x48in/HybridED", kHybrid, 600, 0, 0);
    Register("Page/36x48in/MatrixDither/OnePass", kMatrixOnePass, 600, 0, 0);
    // One missing nozzle of every ink, printed by the overlapping passes.
    std::vector<qzcgMissingNozzle> missing;
    for (size_t i = 0; i < qztest::kModelInks.size(); ++i)
        missing.push_back({0, qztest::kModelInks[i], static_cast<int>(7 + 9 * i)});
    Register("Page/36x48in/MatrixDither/MissingNozzles", kMatrix, 600, 0, 0, false, missing);
    Register("Page/36x48in/MatrixDither/DirectEngine", kMatrixDirect, 600, 0, 0);
    Register("Page/36x48in/HybridED/OnePass", kHybridOnePass, 600, 0, 0);
    Register("Page/36x48in/MatrixDither/300dpiIn", kMatrixStd, 300, 0, 0);
    Register("Page/36x4in/MatrixDither", kMatrix, 600, 5, 4);
    // A short page, where the band workers' start weighs most.
    Register("Page/36x1in/MatrixDither", kMatrix, 600, 5, 1);
    Register("Page/36x4in/HybridED", kHybrid, 600, 5, 4);
    return 0;
}();

}  // namespace
