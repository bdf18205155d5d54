// The raster route holds no whole page: a job's peak memory does not grow
// with the page's length. Each page is printed in a child process of its
// own, whose peak resident set (getrusage) is then that page's alone; the
// bytes the allocator has handed out and not taken back are sampled at every
// row and every print-stream write, whose peak the address sanitizer's
// quarantine (freed blocks held back, so the resident set grows with every
// allocation) does not blur.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"

#if defined(__SANITIZE_ADDRESS__)
#define QZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ASAN 1
#endif
#endif

#ifdef QZ_ASAN
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#ifdef QZ_ASAN
constexpr bool kQuarantine = true;
size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
constexpr bool kQuarantine = false;
size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
#endif

size_t g_heapPeak = 0;
void SampleHeap()
{
    const size_t now = HeapInUse();
    if (now > g_heapPeak) g_heapPeak = now;
}

int Discard(const void*, int length)
{
    SampleHeap();
    return length;
}
using qztest::host::Alloc;
using qztest::host::FixedTime;
using qztest::host::Free;

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Page {
    bool hybrid;        // hybrid error diffusion (threaded), else matrix dither
    const char* paper;  // PageSize keyword
    int rows;           // rows the host sends before ending the page
};

// Growth of the peak resident set and of the peak heap in use over a page,
// in KB; -1 when a call failed.
struct Growth {
    long rssKb = -1, heapKb = -1;
};

// Prints one page of a grey and colour ramp.
Growth PrintPageGrowth(const std::string& model, const Page& page)
{
    const long before = PeakRssKb();
    const size_t heapBefore = HeapInUse();
    g_heapPeak = heapBefore;
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, FixedTime, &marker, &marker, &marker, &marker};
    int rc = qzcgInitialize("e2e", &callbacks);
    if (rc == QZCG_OK) rc = qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str());
    if (rc == QZCG_OK) rc = qzcgSetPrintOption("MediaType", "PP_CAD_Speed");
    if (rc == QZCG_OK) rc = qzcgSetPrintOption("PageSize", page.paper);
    if (rc == QZCG_OK && page.hybrid) rc = qzcgSetPrintOption("Color", "Color");
    if (rc == QZCG_OK && page.hybrid) rc = qzcgSetPrintOption("Mode", "CAD");
    if (rc == QZCG_OK) rc = qzcgStartJob(Discard, "e2e");
    unsigned width = 0;
    if (rc == QZCG_OK) rc = qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &width);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    if (rc == QZCG_OK) {
        rc = qzcgStartPage();
        for (int y = 0; y < page.rows && rc == QZCG_OK; ++y) {
            for (size_t x = 0; x < width; ++x) {
                row[x * 3] = static_cast<uint8_t>(x);
                row[x * 3 + 1] = static_cast<uint8_t>(y);
                row[x * 3 + 2] = static_cast<uint8_t>(x + y);
            }
            rc = qzcgRasterOut(row.data(), static_cast<int>(row.size()), static_cast<int>(width));
            SampleHeap();
        }
        const int end = qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        if (rc == QZCG_OK) rc = end;
        const int endJob = qzcgEndJob();
        if (rc == QZCG_OK) rc = endJob;
    }
    qzcgRelease();
    if (rc != QZCG_OK) return {};
    return {PeakRssKb() - before, static_cast<long>((g_heapPeak - heapBefore) / 1024)};
}

// The same in a child process.
Growth PrintPageGrowthInChild(const std::string& model, const Page& page)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Growth growth = PrintPageGrowth(model, page);
        const bool sent = write(fds[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    Growth growth;
    if (pid > 0) {
        if (read(fds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = {};
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) growth = {};
    }
    close(fds[0]);
    return growth;
}

TEST(BoundedMemory, PeakMemoryDoesNotGrowWithThePageLength)
{
    const std::string model = qztest::WriteModelResourceFile("model.rsc", {});
    // The matrix band workers start as a page's work grows, each with an
    // engine instance of its own, up to the thread count: with two, both
    // pages run both.
    const char* threads = std::getenv("QZ_THREADS");
    const std::string oldThreads = threads != nullptr ? threads : "";
    setenv("QZ_THREADS", "2", 1);

    // Nearly the narrowest user-defined paper (3.6 inches, 2,022 dots printed),
    // 600 dpi in and out: a third of an inch of a 5-inch paper against 3
    // inches of a 48-inch one. The long page's RGBX input alone is 14.6 MB,
    // and its two-bit dots are 0.9 MB per ink, so a page buffer of either
    // would show.
    for (const bool hybrid : {false, true}) {
        SCOPED_TRACE(hybrid ? "hybrid error diffusion" : "matrix dither");
        const Growth shortPage = PrintPageGrowthInChild(model, {hybrid, "custom.3.6x5in", 200});
        const Growth longPage = PrintPageGrowthInChild(model, {hybrid, "custom.3.6x48in", 1800});
        ASSERT_GE(shortPage.rssKb, 0) << "the short page failed";
        ASSERT_GE(longPage.rssKb, 0) << "the long page failed";
        const std::string figures = "short page " + std::to_string(shortPage.rssKb) + " KB resident, " +
                                    std::to_string(shortPage.heapKb) + " KB heap; long page " +
                                    std::to_string(longPage.rssKb) + " KB resident, " +
                                    std::to_string(longPage.heapKb) + " KB heap";
        EXPECT_LT(longPage.heapKb - shortPage.heapKb, 1024) << figures;
        if (!kQuarantine) {
            EXPECT_LT(longPage.rssKb - shortPage.rssKb, 3 * 1024) << figures;
        }
    }
    if (threads != nullptr) setenv("QZ_THREADS", oldThreads.c_str(), 1);
    else unsetenv("QZ_THREADS");
}

}  // namespace
