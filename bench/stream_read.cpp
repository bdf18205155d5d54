// qz_streaminfo's reader on the largest pages the library prints: the whole
// printable A4 page in four passes (PP_CAD_Speed, HighSpeed=Off, 2 bits a
// dot) and in one pass on the one-bit medium (Tracing_Std_Quality,
// HighSpeed=On). Each page is printed through qzcg* into a stream file
// (the print timed), then read back with the reader (streaminfo::Inspect:
// the job parsed, the page's reading found, its dots counted and held
// against the stream's own counts; the read timed). The print and the read
// each run in a child process of their own, so each peak resident set is
// that step's alone.
// The page-image routes are printed as `qz_demo --page-image` prints them
// (the job interface, 12-bit JPEG, 8-bit JPEG or RHV2) and read back with
// their previews written: the whole printable A4 page (4820 x 6876), ten
// such pages in RHV2, and 100 pages of a 300 x 200 image; beside them two
// streams made by hand whose objects declare far more than they hold: one
// pixel at the far corner of a 16384 x 16384 page (previews written), and a
// thousand such pages (no previews: a thousand 1171 x 1171 previews are
// 4 GB of PPM files).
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PageImageRoute.h"
#include "PageImages.h"
#include "StreamReader.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "support/PageImageModel.h"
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

// Reads the stream at `path` back, its previews written at `prefix` when
// one is given; status: Inspect's.
Step Read(const std::string& path, const std::string& prefix = {})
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
    streaminfo::ReadOptions options;
    options.prefix = prefix;
    s.status = streaminfo::Inspect(path, stream, options, &text, &report);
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

// Writes the stream kept in g_stream into `path`; false when it cannot.
bool WriteStream(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(g_stream.data(), 1, g_stream.size(), f) == g_stream.size();
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    return ok;
}

int Spool(void*, const void* data, unsigned int length)
{
    return Keep(data, static_cast<int>(length));
}

// Prints `pages` copies of a width x height test image on the page-image
// route with `encoder` (demo::kPageImageEncoders' order), as qz_demo does.
Step PrintPageImage(qztest::PageImageEncoder encoder, int width, int height, int pages, const std::string& path)
{
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    demo::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    const pageimages::TestImage source(width, height, 600);
    for (int y = 0; y < height; ++y) source.Row(y, &image.rgb[static_cast<size_t>(y) * width * 3]);
    const std::vector<const demo::Image*> job(static_cast<size_t>(pages), &image);
    Step s;
    s.width = width;
    s.rows = height;
    const auto t0 = Clock::now();
    const demo::PageImageJobStatus status =
        demo::PrintPageImageJob(ModelFile().c_str(), job, static_cast<uint8_t>(encoder), Spool, nullptr);
    s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s.peakRssKb = PeakRssKb();
    s.bytes = static_cast<long long>(g_stream.size());
    s.status = status.Ok() ? 0 : 1;
    if (!WriteStream(path)) s.status = -1;
    return s;
}

// Sets the 4-byte field `tag` of the command at `at` (its fields behind
// ESC, class, length and name) from `from` to `to`; false when it has no
// such field of that value.
bool SetField(std::vector<uint8_t>& stream, size_t at, char tag, uint32_t from, uint32_t to)
{
    const size_t end = std::min(stream.size(), at + 8 + (size_t{stream[at + 2]} << 8 | stream[at + 3]));
    for (size_t f = at + 8; f + 6 <= end; ++f) {
        const uint8_t* p = &stream[f];
        if (p[0] != static_cast<uint8_t>(tag) || p[1] != ':' ||
            (uint32_t{p[2]} << 24 | uint32_t{p[3]} << 16 | uint32_t{p[4]} << 8 | p[5]) != from)
            continue;
        for (int i = 0; i < 4; ++i) stream[f + 2 + i] = static_cast<uint8_t>(to >> (24 - 8 * i));
        return true;
    }
    return false;
}

// A job whose objects declare far more than they hold: a one-pixel image
// printed in RHV2, its page's print area made 16384 x 16384 and its object
// moved to the far corner, the page sent `pages` times (no print timed).
Step FarCornerPages(int pages, const std::string& path)
{
    Step s;
    s.width = s.rows = 16384;
    s.status = -1;
    const std::string printed = path + "-one";
    if (PrintPageImage(qztest::PageImageEncoder::kRhv2, 1, 1, 1, printed).status != 0) return s;
    std::remove(printed.c_str());
    const std::vector<uint8_t> one = g_stream;
    std::vector<jobstream::JobItem> items;
    std::string error;
    if (!jobstream::ParseJobStream(one, &items, &error)) return s;
    size_t make = 0, after = 0, mkim = 0;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].name == "make") make = items[i].offset;
        if (items[i].name == "mkim") mkim = items[i].offset;
        if (items[i].name == "endp") after = items[i + 1].offset;
    }
    std::vector<uint8_t> page(one.begin() + static_cast<long>(make), one.begin() + static_cast<long>(after));
    if (!SetField(page, 0, 'W', 4820, 16384) || !SetField(page, 0, 'H', 6876, 16384) ||
        !SetField(page, mkim - make, 'X', 0, 16383) || !SetField(page, mkim - make, 'Y', 0, 16383))
        return s;
    g_stream.assign(one.begin(), one.begin() + static_cast<long>(make));
    for (int p = 0; p < pages; ++p) g_stream.insert(g_stream.end(), page.begin(), page.end());
    g_stream.insert(g_stream.end(), one.begin() + static_cast<long>(after), one.end());
    s.bytes = static_cast<long long>(g_stream.size());
    s.peakRssKb = PeakRssKb();
    s.status = WriteStream(path) ? 0 : -1;
    return s;
}

using Printer = std::function<Step(const std::string& path)>;

void PrintThenRead(benchmark::State& state, const Printer& print, const char* stem, bool previews)
{
    const std::string path = qztest::TempPath(stem);
    const std::string prefix = previews ? qztest::TempPath(std::string(stem) + "-preview") : std::string();
    Step printed, read;
    for (auto _ : state) {
        if (!qzbench::RunInChild([&] { return print(path); }, &printed) || printed.status != 0) {
            state.SkipWithError("the page was not printed");
            return;
        }
        if (!qzbench::RunInChild([&] { return Read(path, prefix); }, &read) || read.status == streaminfo::kReadFailed) {
            state.SkipWithError("the stream was not read");
            return;
        }
        state.SetIterationTime(read.seconds);
    }
    std::remove(path.c_str());
    state.counters["print_s"] = printed.seconds;
    state.counters["read_s"] = read.seconds;
    state.counters["read_per_print"] = printed.seconds > 0 ? read.seconds / printed.seconds : 0.0;
    state.counters["stream_MB"] = static_cast<double>(printed.bytes) / (1 << 20);
    state.counters["print_rss_MB"] = printed.peakRssKb / 1024.0;
    state.counters["read_rss_MB"] = read.peakRssKb / 1024.0;
    state.counters["clean"] = read.status == streaminfo::kReadClean;
    state.SetLabel(std::to_string(printed.width) + " x " + std::to_string(printed.rows) + " pixels");
}

void Register(const std::string& name, Printer print, const char* stem, bool previews)
{
    benchmark::RegisterBenchmark(name.c_str(), PrintThenRead, std::move(print), stem, previews)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

void RegisterRaster(const char* name, std::vector<std::pair<const char*, const char*>> options, const char* stem)
{
    Register(name, [options](const std::string& path) { return Print(ModelFile(), options, path); }, stem, false);
}

const int kRegistered = [] {
    RegisterRaster("A4/FourPasses/2bit", {{"MediaType", "PP_CAD_Speed"}, {"Color", "Color"}, {"HighSpeed", "Off"}},
                   "stream-read-a4.prn");
    RegisterRaster("A4/OnePass/1bit", {{"MediaType", "Tracing_Std_Quality"}, {"Color", "Color"}, {"HighSpeed", "On"}},
                   "stream-read-tracing.prn");
    using qztest::PageImageEncoder;
    const struct {
        const char* name;
        PageImageEncoder encoder;
    } encoders[] = {{"rhv2", PageImageEncoder::kRhv2}, {"jpeg8", PageImageEncoder::kJpeg8},
                    {"jpeg12", PageImageEncoder::kJpeg12}};
    for (const auto& e : encoders) {
        const PageImageEncoder encoder = e.encoder;
        Register(std::string("PageImage/A4/") + e.name,
                 [encoder](const std::string& path) { return PrintPageImage(encoder, 4820, 6876, 1, path); },
                 "stream-read-pageimage-a4.prn", true);
        Register(std::string("PageImage/100Pages300x200/") + e.name,
                 [encoder](const std::string& path) { return PrintPageImage(encoder, 300, 200, 100, path); },
                 "stream-read-pageimage-small.prn", true);
    }
    Register("PageImage/A4x10/rhv2",
             [](const std::string& path) { return PrintPageImage(PageImageEncoder::kRhv2, 4820, 6876, 10, path); },
             "stream-read-pageimage-a4x10.prn", true);
    Register("PageImage/FarCorner/1Page", [](const std::string& path) { return FarCornerPages(1, path); },
             "stream-read-far-corner.prn", true);
    Register("PageImage/FarCorner/1000Pages", [](const std::string& path) { return FarCornerPages(1000, path); },
             "stream-read-far-corner-1000.prn", false);
    return 0;
}();

}  // namespace
