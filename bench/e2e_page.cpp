// Whole pages end to end through the host interface, as a host print filter
// drives it (qzcgInitialize ... qzcgRelease), on the generated model resource
// file, into a print stream that only counts bytes.
//
// Each case runs in a child process of its own, so its peak resident set
// (getrusage) is that page's alone. Counters:
//   Mpx_per_s      printed pixels (dots at 600 x 600) per second
//   Mpx_per_cpu_s  printed pixels per CPU-second (user + system of all threads),
//                  so threads do not flatter the figure
//   cpu_per_wall   CPU-seconds per wall second (how many cores the page keeps busy)
//   s_per_page     seconds from qzcgInitialize to qzcgRelease
//   s_goal_page    the same rate over 25,920 x 34,560 pixels (36 x 48 inches
//                  at 720 dpi, the goal's page; no medium prints 720 dpi)
//   out_B_per_px   print-stream bytes per printed pixel
//   peak_rss_MB    the child's peak resident set
//   rss_growth_MB  that peak less the child's resident set before the job
//   gen_share      time the test-image generator takes for the same rows on
//                  its own, as a share of the page time (which includes it)
//
// The big page is 36 x 48 inches of paper (36 inches is the widest
// user-defined paper; the printable area is 21,460 x 28,660 dots). The
// 4-inch page shows that memory does not grow with the page length.
// QZ_BENCH_E2E_INCHES=<h> (5 or more) prints the big cases h inches long
// instead, for profiling a shorter run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/ModelResources.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- the test image ---------------------------------------------------------

// A page of the usual kinds of content, generated row by row so no page is
// ever held: blank margins all round, a grey ramp, red/green/blue ramps,
// patches of the primaries and secondaries, a smooth two-dimensional
// colour field, and fine black lines one and two pixels wide. The page is
// split into bands of these across its length, repeating every 2 inches.
class TestImage {
public:
    TestImage(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi)
    {
        margin_ = dpi / 4;
        inner_ = width - 2 * margin_;
        for (int k = 0; k < kTemplates; ++k) {
            templates_[k].assign(static_cast<size_t>(width) * 3, 255);
            for (int x = margin_; x < width - margin_; ++x) Template(k, x, &templates_[k][static_cast<size_t>(x) * 3]);
        }
    }

    // Writes row y (width x 3 bytes).
    void Row(int y, uint8_t* rgb) const
    {
        const int period = 2 * dpi_;
        const int band = (y % period) * kBands / period;
        if (y < margin_ || y >= height_ - margin_ || band == kBlankBand) {
            std::memset(rgb, 255, static_cast<size_t>(width_) * 3);
            return;
        }
        if (band != kFieldBand) {
            // The red/green/blue ramps take thirds of their band.
            int k = band < kFieldBand ? band : band - 1;
            if (band == 1) k += (y % period) * kBands * 3 / period % 3;
            else if (band > 1) k += 2;
            std::memcpy(rgb, templates_[static_cast<size_t>(k)].data(), static_cast<size_t>(width_) * 3);
            return;
        }
        // The colour field: red along x, green along y, blue on both.
        std::memset(rgb, 255, static_cast<size_t>(margin_) * 3);
        std::memset(rgb + static_cast<size_t>(width_ - margin_) * 3, 255, static_cast<size_t>(margin_) * 3);
        const int g = static_cast<int>(int64_t{y} * 255 / (height_ > 1 ? height_ - 1 : 1));
        const uint8_t* red = templates_[kRedTemplate].data();
        for (int x = margin_; x < width_ - margin_; ++x) {
            uint8_t* px = rgb + static_cast<size_t>(x) * 3;
            const int r = red[static_cast<size_t>(x) * 3];
            px[0] = static_cast<uint8_t>(r);
            px[1] = static_cast<uint8_t>(g);
            px[2] = static_cast<uint8_t>((r + g) >> 1);
        }
    }

private:
    static constexpr int kBands = 6;       // grey, RGB ramps, field, patches, lines, blank
    static constexpr int kFieldBand = 2;
    static constexpr int kBlankBand = 5;
    static constexpr int kTemplates = 6;   // grey, red, green, blue, patches, lines
    static constexpr int kRedTemplate = 1;  // red ramp; green and blue full

    void Template(int k, int x, uint8_t* px) const
    {
        static const uint8_t kPatch[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
        const int t = (x - margin_) * 255 / (inner_ > 1 ? inner_ - 1 : 1);
        if (k == 0) {
            px[0] = px[1] = px[2] = static_cast<uint8_t>(t);
        } else if (k <= 3) {
            px[k - 1] = static_cast<uint8_t>(t);
        } else if (k == 4) {
            std::memcpy(px, kPatch[(x - margin_) * 6 / inner_], 3);
        } else {
            const int period = (x - margin_) < inner_ / 2 ? 4 : 6;
            const bool line = (x - margin_) % period < (period == 4 ? 1 : 2);
            px[0] = px[1] = px[2] = line ? 0 : 255;
        }
    }

    int width_, height_, dpi_, margin_, inner_;
    std::vector<uint8_t> templates_[kTemplates];
};

// A photo-like page: what a user prints, and slower to print than the test
// page above, which has white margins, a blank sixth and repeated rows. Smooth
// two-dimensional colour gradients under low-frequency blobs, +-12 per-pixel
// noise, dark grid lines 2-3 pixels wide, white hairlines and saturated flat
// rectangles; no two rows are the same. Generated row by row.
class PhotoImage {
public:
    PhotoImage(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi)
    {
        // Blobs: a few large soft discs of colour, placed by a fixed seed.
        uint32_t s = 0x9E3779B9u;
        for (Blob& b : blobs_) {
            b.cx = static_cast<int>(Next(s) % static_cast<uint32_t>(width > 0 ? width : 1));
            b.cy = static_cast<int>(Next(s) % static_cast<uint32_t>(height > 0 ? height : 1));
            b.r = dpi * 2 + static_cast<int>(Next(s) % static_cast<uint32_t>(dpi * 4));
            for (int& c : b.rgb) c = static_cast<int>(Next(s) % 160) - 80;
        }
        column_.resize(static_cast<size_t>(width) * 3);
        for (int x = 0; x < width; ++x) {
            // Red falls and blue rises across the page.
            column_[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(230 - x * 200 / (width > 1 ? width : 2));
            column_[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(40 + x * 190 / (width > 1 ? width : 2));
        }
    }

    void Row(int y, uint8_t* rgb) const
    {
        const int green = 30 + static_cast<int>(int64_t{y} * 200 / (height_ > 1 ? height_ : 2));
        const int grid = dpi_;  // a dark grid line every inch, 2-3 pixels wide
        const bool gridRow = y % grid < 2 + (y / grid) % 2;
        const bool hairRow = y % (grid / 2 + 7) == grid / 4;
        const int rectTop = y % (3 * dpi_);
        uint32_t s = 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
        // Blob contributions along this row, as spans with a smooth profile.
        int shift[3] = {0, 0, 0};
        for (int x = 0; x < width_; ++x) {
            uint8_t* px = rgb + static_cast<size_t>(x) * 3;
            if (x % 64 == 0) BlobShift(x + 32, y, shift);
            const uint32_t n = Next(s);
            for (int c = 0; c < 3; ++c) {
                int v = (c == 1 ? green : column_[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)]) + shift[c];
                v += static_cast<int>((n >> (c * 8)) % 25) - 12;
                px[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            if (gridRow || x % grid < 2 + (x / grid) % 2) {
                px[0] = px[1] = px[2] = 24;
            } else if (hairRow || x % (grid / 2 + 11) == grid / 3) {
                px[0] = px[1] = px[2] = 255;
            } else if (rectTop >= dpi_ && rectTop < dpi_ + dpi_ / 2 && x % (4 * dpi_) >= dpi_ &&
                       x % (4 * dpi_) < 2 * dpi_) {
                static const uint8_t kSat[4][3] = {{255, 0, 0}, {0, 160, 255}, {255, 230, 0}, {0, 200, 60}};
                std::memcpy(px, kSat[(x / (4 * dpi_) + y / (3 * dpi_)) % 4], 3);
            }
        }
    }

private:
    struct Blob {
        int cx, cy, r;
        int rgb[3];
    };
    static uint32_t Next(uint32_t& s)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    void BlobShift(int x, int y, int out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        for (const Blob& b : blobs_) {
            const int64_t dx = x - b.cx, dy = y - b.cy;
            const int64_t d2 = dx * dx + dy * dy, r2 = int64_t{b.r} * b.r;
            if (d2 >= r2) continue;
            const int w = static_cast<int>(256 - d2 * 256 / r2);  // 256 at the centre, 0 at the rim
            for (int c = 0; c < 3; ++c) out[c] += b.rgb[c] * w / 256;
        }
    }

    int width_, height_, dpi_;
    Blob blobs_[24];
    std::vector<uint8_t> column_;
};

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
    double seconds = 0, genSeconds = 0;
    double cpuSeconds = 0;  // user + system time of every thread over the timed region
    long baseRssKb = 0, peakRssKb = 0;
};

long long g_bytes = 0;
int CountBytes(const void*, int length)
{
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

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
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
    std::snprintf(pageSize, sizeof pageSize, "custom.36x%gin", c.paperInches);
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, LocalTime, &marker, &marker, &marker, &marker};
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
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
    r.width = static_cast<int>(w);
    r.rows = std::min(static_cast<int>(h), static_cast<int>(c.rowsInches * c.inputDpi));
    const Image image(r.width, r.rows, c.inputDpi);
    std::vector<uint8_t> row(static_cast<size_t>(r.width) * 3);
    if (rc == QZCG_OK) {
        rc = qzcgStartPage();
        for (int y = 0; y < r.rows && rc == QZCG_OK; ++y) {
            image.Row(y, row.data());
            rc = qzcgRasterOut(row.data(), r.width * 3, r.width);
        }
        const int end = qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        if (rc == QZCG_OK) rc = end;
        const int endJob = qzcgEndJob();
        if (rc == QZCG_OK) rc = endJob;
    }
    qzcgRelease();
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpuSeconds = CpuSeconds() - cpu0;
    r.peakRssKb = PeakRssKb();
    r.bytes = g_bytes;
    r.status = rc;
    // The generator alone over the same rows.
    const auto g0 = Clock::now();
    for (int y = 0; y < r.rows; ++y) {
        image.Row(y, row.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    r.genSeconds = std::chrono::duration<double>(Clock::now() - g0).count();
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
    state.counters["Mpx_per_cpu_s"] = r.cpuSeconds > 0 ? printed / r.cpuSeconds / 1e6 : 0;
    state.counters["cpu_per_wall"] = r.cpuSeconds / r.seconds;
    state.counters["s_per_page"] = r.seconds;
    state.counters["s_goal_page"] = kGoalPixels / rate;
    state.counters["out_B_per_px"] = static_cast<double>(r.bytes) / printed;
    state.counters["peak_rss_MB"] = r.peakRssKb / 1024.0;
    state.counters["rss_growth_MB"] = (r.peakRssKb - r.baseRssKb) / 1024.0;
    state.counters["gen_share"] = r.genSeconds / r.seconds;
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
    Register("Page/36x4in/HybridED", kHybrid, 600, 5, 4);
    return 0;
}();

}  // namespace
