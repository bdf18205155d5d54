// qz_streaminfo's reader on the largest pages the library prints: the whole
// printable A4 page in four passes (PP_CAD_Speed, HighSpeed=Off, 2 bits a
// dot) and in one pass on the one-bit medium (Tracing_Std_Quality,
// HighSpeed=On). Each page is printed through qzcg* into a stream file
// (the print timed), then read back with the reader (streaminfo::Inspect:
// the job parsed, the page's reading found, its dots counted and held
// against the stream's own counts; the read timed). The print and the read
// each run in a child process of their own, so each peak resident set is
// that step's alone.
// Counters:
//   print_s         seconds from qzcgInitialize to qzcgRelease
//   read_s          seconds of the read (the stream already in memory)
//   read_per_print  read_s / print_s: the reader's time beside the library's
//   stream_MB       the print stream's size
//   print_rss_MB    the printing child's peak resident set
//   read_rss_MB     the reading child's peak resident set (the stream included)
//   clean           1 when the read found the page clean (a reading that
//                   fits, the counts agreeing)
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PageImages.h"
#include "StreamReader.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/ModelResources.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> g_stream;
int Keep(const void* data, int length)
{
    if (length > 0) g_stream.insert(g_stream.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return length;
}
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
void LocalTime(qzcgLocalTime* t) { *t = {2026, 1, 1, 0, 0, 0}; }

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Step {
    int status = 0;  // 0, the failing call's code, or -1 for a file not written or read
    int width = 0, rows = 0;
    long long bytes = 0;
    double seconds = 0;
    long peakRssKb = 0;
};

// Prints the whole printable page of `options` (A4) into `path`.
Step Print(const std::string& model, const std::vector<std::pair<const char*, const char*>>& options,
           const std::string& path)
{
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    Step s;
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, LocalTime, &marker, &marker, &marker, &marker};
    const auto t0 = Clock::now();
    int rc = qzcgInitialize("bench", &callbacks);
    if (rc == QZCG_OK) rc = qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str());
    for (const auto& [key, value] : options)
        if (rc == QZCG_OK) rc = qzcgSetPrintOption(key, value);
    if (rc == QZCG_OK) rc = qzcgSetPrintOption("PageSize", "A4_ASF");
    if (rc == QZCG_OK) rc = qzcgStartJob(Keep, "bench");
    unsigned w = 0, h = 0;
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &w);
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_HEIGHT, &h);
    s.width = static_cast<int>(w);
    s.rows = static_cast<int>(h);
    if (rc == QZCG_OK) {
        const pageimages::TestImage image(s.width, s.rows, 600);
        std::vector<uint8_t> row(static_cast<size_t>(s.width) * 3);
        rc = qzcgStartPage();
        for (int y = 0; y < s.rows && rc == QZCG_OK; ++y) {
            image.Row(y, row.data());
            rc = qzcgRasterOut(row.data(), s.width * 3, s.width);
        }
        const int end = qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        if (rc == QZCG_OK) rc = end;
        const int endJob = qzcgEndJob();
        if (rc == QZCG_OK) rc = endJob;
    }
    qzcgRelease();
    s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s.peakRssKb = PeakRssKb();
    s.bytes = static_cast<long long>(g_stream.size());
    s.status = rc;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(g_stream.data(), 1, g_stream.size(), f) != g_stream.size()) s.status = -1;
    if (f != nullptr && std::fclose(f) != 0) s.status = -1;
    return s;
}

// Reads the stream at `path` back; status: Inspect's.
Step Read(const std::string& path)
{
    Step s;
    std::vector<uint8_t> stream;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[1 << 16];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) stream.insert(stream.end(), chunk, chunk + n);
        std::fclose(f);
    }
    if (stream.empty()) {
        s.status = -1;
        return s;
    }
    streaminfo::StreamReport report;
    std::string text;
    const auto t0 = Clock::now();
    s.status = streaminfo::Inspect(path, stream, {}, &text, &report);
    s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s.peakRssKb = PeakRssKb();
    s.bytes = static_cast<long long>(stream.size());
    return s;
}

const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("model.rsc", {});
    return path;
}

void PrintThenRead(benchmark::State& state, std::vector<std::pair<const char*, const char*>> options,
                   const char* stem)
{
    const std::string path = qztest::TempPath(stem);
    Step printed, read;
    for (auto _ : state) {
        if (!qzbench::RunInChild([&] { return Print(ModelFile(), options, path); }, &printed) || printed.status != 0) {
            state.SkipWithError("the page was not printed");
            return;
        }
        if (!qzbench::RunInChild([&] { return Read(path); }, &read) || read.status == streaminfo::kReadFailed) {
            state.SkipWithError("the stream was not read");
            return;
        }
        state.SetIterationTime(read.seconds);
    }
    std::remove(path.c_str());
    state.counters["print_s"] = printed.seconds;
    state.counters["read_s"] = read.seconds;
    state.counters["read_per_print"] = read.seconds / printed.seconds;
    state.counters["stream_MB"] = static_cast<double>(printed.bytes) / (1 << 20);
    state.counters["print_rss_MB"] = printed.peakRssKb / 1024.0;
    state.counters["read_rss_MB"] = read.peakRssKb / 1024.0;
    state.counters["clean"] = read.status == streaminfo::kReadClean;
    state.SetLabel(std::to_string(printed.width) + " x " + std::to_string(printed.rows) + " pixels");
}

void Register(const char* name, std::vector<std::pair<const char*, const char*>> options, const char* stem)
{
    benchmark::RegisterBenchmark(name, PrintThenRead, std::move(options), stem)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

const int kRegistered = [] {
    Register("A4/FourPasses/2bit", {{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"HighSpeed", "Off"}},
             "stream-read-a4.prn");
    Register("A4/OnePass/1bit", {{"MediaType", "Tracing_Std_Quality"}, {"Color", "Color"}, {"HighSpeed", "On"}},
             "stream-read-tracing.prn");
    return 0;
}();

}  // namespace
