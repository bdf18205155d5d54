// qz_streaminfo's memory on streams far larger than what they say: a
// genuine job with a flood of one fill byte or of one command without data
// in it, and a genuine job of many small pages. The tool itself runs on
// each stream file in a child process (its input read once, as a user runs
// it), and the child's peak resident set is what the kernel counts for it,
// as /usr/bin/time -v reports. The goal: at most 300 MB more than the
// stream's size, for any stream, with or without previews.
//
// The floods: a raster page of 48 x 24 pixels (PP_CAD_Speed, one pass) with
// 16 or 64 MiB of CR, LF, NUL, 0x11, CR LF, FF or CR FF (blank pages) or of each ESC
// command of a fixed length before its form feed; a 4 x 4 RHV2 page image
// with 4, 16 or 64 MiB of LF, CR or CR LF, or 2 M or 8 M `proc`, before its
// `endp`. The many pages: 10,000 pages of a 64 x 64 image in 8-bit JPEG,
// the job's pages sent twice (20,000 pages, 264 MB), read with and without
// previews.
//
// Measured on the development machine (Release, 8 cores shared with other
// builds), peak resident set less the stream's size:
//   every flood above, 16 MiB and 64 MiB              3.2-3.4 MB (0.03-1.2 s)
//     with previews (LF in the page image, FF, CR LF)  3.3 MB
//     (before: 4 MiB of LF 840 MB, 16 MiB 3.3 GB, 2 M proc 434 MB)
//   20,000 JPEG pages (264 MB), no previews           39 MB  (4.1 s)
//   the same with previews                            74 MB  (28 s)
//   (by hand, qz_testimage's 64 x 64 image: 357 MB read in 6.4 s and 30 MB
//   more, 33 s and 58 MB more with previews; before: 771 MB and 798 MB)
// Each parsed command is a record of 52 bytes that views the stream, the
// same command again and again and fill of any kinds in a row one record:
// a stream of many short commands that differ from their neighbours (e.g.
// alternating two 2-byte commands) still costs 52 bytes a command.
// Counters:
//   stream_MB       the stream's size
//   rss_MB          the tool's peak resident set (the stream read into memory included)
//   over_stream_MB  rss_MB less stream_MB: the goal is at most 300
//   read_s          the tool's run, wall clock
//   exit            its exit status
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "JobStream.h"
#include "PageImageRoute.h"
#include "PageImages.h"
#include "platform/DVQLog.h"
#include "qzcg.h"
#include "support/ModelResources.h"
#include "support/PageImageModel.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes g_stream;
int Keep(const void* data, int length)
{
    if (length > 0) g_stream.insert(g_stream.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return length;
}
int Spool(void*, const void* data, unsigned int length) { return Keep(data, static_cast<int>(length)); }
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
void LocalTime(qzcgLocalTime* t) { *t = {2026, 1, 1, 0, 0, 0}; }

const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("model.rsc", {});
    return path;
}

// One raster page of a 48 x 24 test image, one pass.
Bytes RasterJob()
{
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    g_stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, LocalTime, &marker, &marker, &marker, &marker};
    constexpr int kWidth = 48, kHeight = 24;
    int rc = qzcgInitialize("bench", &callbacks);
    if (rc == QZCG_OK) rc = qzcgSetResource(QZCG_RESOURCE_FILE, ModelFile().c_str());
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"MediaType", "PP_CAD_Speed"},
                                     {"PageSize", "A4_ASF"}, {"Color", "Color"}, {"HighSpeed", "On"}})
        if (rc == QZCG_OK) rc = qzcgSetPrintOption(key, value);
    if (rc == QZCG_OK) rc = qzcgStartJob(Keep, "bench");
    if (rc == QZCG_OK) {
        const pageimages::TestImage image(kWidth, kHeight, 600);
        std::vector<uint8_t> row(kWidth * 3);
        rc = qzcgStartPage();
        for (int y = 0; y < kHeight && rc == QZCG_OK; ++y) {
            image.Row(y, row.data());
            rc = qzcgRasterOut(row.data(), kWidth * 3, kWidth);
        }
        qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        qzcgEndJob();
    }
    qzcgRelease();
    return rc == QZCG_OK ? g_stream : Bytes();
}

// `pages` pages of a width x height test image on the page-image route.
Bytes PageImageJob(qztest::PageImageEncoder encoder, int width, int height, int pages)
{
    CDVQLog::SetLogDirectoryForTest("/nonexistent-qz-log-dir/");
    g_stream.clear();
    demo::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    const pageimages::TestImage source(width, height, 600);
    for (int y = 0; y < height; ++y) source.Row(y, &image.rgb[static_cast<size_t>(y) * width * 3]);
    const std::vector<const demo::Image*> job(static_cast<size_t>(pages), &image);
    const demo::PageImageJobStatus status =
        demo::PrintPageImageJob(ModelFile().c_str(), job, static_cast<uint8_t>(encoder), Spool, nullptr);
    return status.Ok() ? g_stream : Bytes();
}

// The parsed job's records.
std::vector<jobstream::JobItem> Items(const Bytes& job)
{
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::ParseJobStream(job.data(), job.size(), &items, &error);
    return items;
}

// Where the first record named `name` in mode `mode` starts (0: none).
size_t OffsetOf(const Bytes& job, const char* name, int mode)
{
    for (const jobstream::JobItem& it : Items(job))
        if (it.name == name && it.mode == mode) return it.offset;
    return 0;
}

// `job` with `bytes` of `flood` again and again (whole ones) before its first `before`
// (of mode `mode`), written to `path`; false when it cannot be.
bool WriteFlooded(const Bytes& job, const char* before, int mode, const Bytes& flood, size_t bytes,
                  const std::string& path)
{
    const size_t at = OffsetOf(job, before, mode);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || at == 0) return false;
    bool ok = std::fwrite(job.data(), 1, at, f) == at;
    // Whole commands, `bytes` or a few more.
    Bytes block;
    while (block.size() < (size_t{1} << 20)) block.insert(block.end(), flood.begin(), flood.end());
    for (size_t left = (bytes + flood.size() - 1) / flood.size() * flood.size(); ok && left > 0;) {
        const size_t n = std::min(left, block.size());
        ok = std::fwrite(block.data(), 1, n, f) == n;
        left -= n;
    }
    ok = ok && std::fwrite(job.data() + at, 1, job.size() - at, f) == job.size() - at;
    return std::fclose(f) == 0 && ok;
}

// The job's pages (its first `make` to its last `endp`) sent twice.
bool WritePagesTwice(const Bytes& job, const std::string& path)
{
    size_t make = 0, after = 0;
    for (const jobstream::JobItem& it : Items(job)) {
        if (it.name == "make" && make == 0) make = it.offset;
        if (it.name == "endp") after = it.End();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = make != 0 && std::fwrite(job.data(), 1, after, f) == after;
    ok = ok && std::fwrite(job.data() + make, 1, after - make, f) == after - make;
    ok = ok && std::fwrite(job.data() + after, 1, job.size() - after, f) == job.size() - after;
    return std::fclose(f) == 0 && ok;
}

struct Run {
    int exit = -1;
    long peakRssKb = 0;
    double seconds = 0;
};

// qz_streaminfo on `path` (previews at `prefix` when given), its output
// dropped: its exit status, peak resident set and time.
Run RunTool(const std::string& path, const std::string& prefix)
{
    Run run;
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (prefix.empty()) execl(QZ_STREAMINFO, "qz_streaminfo", path.c_str(), static_cast<char*>(nullptr));
        else execl(QZ_STREAMINFO, "qz_streaminfo", path.c_str(), prefix.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.exit = WEXITSTATUS(status);
        run.peakRssKb = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return run;
}

using Writer = std::function<bool(const std::string& path)>;

void ReadStream(benchmark::State& state, const Writer& write, const std::string& stem, bool previews)
{
    const std::string path = qztest::TempPath(stem + ".prn");
    const std::string prefix = previews ? qztest::TempPath(stem + "-preview") : std::string();
    if (!write(path)) {
        state.SkipWithError("the stream was not written");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = RunTool(path, prefix);
        state.SetIterationTime(run.seconds);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    long size = 0;
    if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (f != nullptr) std::fclose(f);
    std::remove(path.c_str());
    const double streamMb = static_cast<double>(size) / (1 << 20), rssMb = run.peakRssKb / 1024.0;
    state.counters["stream_MB"] = streamMb;
    state.counters["rss_MB"] = rssMb;
    state.counters["over_stream_MB"] = rssMb - streamMb;
    state.counters["read_s"] = run.seconds;
    state.counters["exit"] = run.exit;
    if (run.exit != 0) state.SkipWithError("qz_streaminfo did not read the stream clean");
}

void Register(const std::string& name, Writer write, const std::string& stem, bool previews = false)
{
    benchmark::RegisterBenchmark(name.c_str(), ReadStream, std::move(write), stem, previews)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

const int kRegistered = [] {
    const struct {
        const char* name;
        Bytes flood;
    } raster[] = {
        {"CR", {0x0D}},
        {"LF", {0x0A}},
        {"NUL", {0x00}},
        {"0x11", {0x11}},
        {"CRLF", {0x0D, 0x0A}},
        {"FF", {0x0C}},
        {"CRFF", {0x0D, 0x0C}},
        {"ESC@", {0x1B, '@'}},
        {"ESC06", {0x1B, 0x06}},
        {"ESCU", {0x1B, 'U', 0x00}},
        {"ESC19", {0x1B, 0x19, 0x01}},
        {"ESCr", {0x1B, 'r', 0x00}},
        {"ESC+", {0x1B, '+', 0x00}},
        {"ESC$", {0x1B, '$', 0x00, 0x00}},
        {"ESC\\", {0x1B, '\\', 0x00, 0x00}},
    };
    for (const size_t mb : {16, 64})
        for (const auto& f : raster) {
            const Bytes flood = f.flood;
            Register("Raster/" + std::string(f.name) + "/" + std::to_string(mb) + "MiB",
                     [flood, mb](const std::string& path) {
                         static const Bytes job = RasterJob();
                         return WriteFlooded(job, "FF", 0, flood, mb << 20, path);
                     },
                     "stream-flood-raster");
        }
    const Bytes proc = {0x1B, 'p', 0x00, 0x00, 'p', 'r', 'o', 'c'};
    const struct {
        const char* name;
        Bytes flood;
        size_t bytes;
    } image[] = {
        {"LF/4MiB", {0x0A}, size_t{4} << 20},    {"LF/16MiB", {0x0A}, size_t{16} << 20},
        {"LF/64MiB", {0x0A}, size_t{64} << 20},  {"CR/64MiB", {0x0D}, size_t{64} << 20},
        {"CRLF/64MiB", {0x0D, 0x0A}, size_t{64} << 20}, {"proc/2M", proc, size_t{16} << 20},
        {"proc/8M", proc, size_t{64} << 20},
    };
    for (const auto& f : image) {
        const Bytes flood = f.flood;
        const size_t bytes = f.bytes;
        Register(std::string("PageImage/") + f.name,
                 [flood, bytes](const std::string& path) {
                     static const Bytes job = PageImageJob(qztest::PageImageEncoder::kRhv2, 4, 4, 1);
                     return WriteFlooded(job, "endp", 2, flood, bytes, path);
                 },
                 "stream-flood-image");
    }
    for (const bool previews : {false, true})
        Register(std::string("PageImage/20000Pages64x64/jpeg8") + (previews ? "/previews" : ""),
                 [](const std::string& path) {
                     return WritePagesTwice(PageImageJob(qztest::PageImageEncoder::kJpeg8, 64, 64, 10000), path);
                 },
                 "stream-flood-pages", previews);
    return 0;
}();

}  // namespace
