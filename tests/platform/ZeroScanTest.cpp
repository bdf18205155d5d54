#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/ZeroScan.h"

namespace {

using Bytes = std::vector<unsigned char>;

int PlainSearch(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i]) return i;
    return n > 0 ? n : 0;
}

int PlainRSearch(const unsigned char* p, int n)
{
    for (int i = n; i > 0; --i)
        if (p[i - 1]) return n - i;
    return n > 0 ? n : 0;
}

TEST(ZeroScan, Examples)
{
    struct Case {
        Bytes bytes;
        int search, rsearch;
    } cases[] = {
        {Bytes(10, 0), 10, 10},
        {{0, 0, 5}, 2, 0},
        {{9, 0, 0}, 0, 2},
        {{0, 7, 0, 0}, 1, 2},
        {Bytes(4, 0), 4, 4},
        {{1}, 0, 0},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.bytes.size());
        EXPECT_EQ(QZF_memsearch(c.bytes.data(), n), c.search);
        EXPECT_EQ(QZF_memrsearch(c.bytes.data(), n), c.rsearch);
    }
    const unsigned char one = 1;
    EXPECT_EQ(QZF_memsearch(&one, 0), 0);
    EXPECT_EQ(QZF_memrsearch(&one, 0), 0);
    EXPECT_EQ(QZF_memsearch(&one, -3), 0);
    EXPECT_EQ(QZF_memrsearch(&one, -3), 0);
}

// Random buffers at every start alignment, fenced by non-zero bytes on both
// sides: a scan that looked outside its n bytes would see a fence byte and
// disagree with the plain loop.
TEST(ZeroScan, AgreesWithAPlainLoop)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 4000; ++round) {
        const int n = static_cast<int>(rng() % 200);
        const size_t start = 1 + rng() % 16;
        Bytes buf(start + static_cast<size_t>(n) + 16, 0xA5);
        unsigned char* p = buf.data() + start;
        std::fill(p, p + n, 0);
        // Mostly zero, with a few non-zero bytes, sometimes none at all.
        const int marks = static_cast<int>(rng() % 4);
        for (int m = 0; m < marks && n > 0; ++m) p[rng() % n] = static_cast<unsigned char>(1 + rng() % 255);
        ASSERT_EQ(QZF_memsearch(p, n), PlainSearch(p, n)) << "n " << n << " start " << start;
        ASSERT_EQ(QZF_memrsearch(p, n), PlainRSearch(p, n)) << "n " << n << " start " << start;
    }
}

// Exactly sized heap buffers: the sanitizer build catches any read past the end.
TEST(ZeroScan, ReadsNothingPastTheEnd)
{
    for (int n = 1; n < 40; ++n) {
        auto buf = std::make_unique<unsigned char[]>(static_cast<size_t>(n));
        EXPECT_EQ(QZF_memsearch(buf.get(), n), n);
        EXPECT_EQ(QZF_memrsearch(buf.get(), n), n);
        buf[n - 1] = 3;
        EXPECT_EQ(QZF_memsearch(buf.get(), n), n - 1);
        EXPECT_EQ(QZF_memrsearch(buf.get(), n), 0);
    }
}

// Every path the processor can run, scalar first.
std::vector<ZeroScanPaths> AllPaths()
{
    std::vector<ZeroScanPaths> paths;
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2}) {
        if (level <= Simd_ProcessorLevel()) paths.push_back(ZeroScan_Paths(level));
    }
    return paths;
}

// Three pages, the outer two unreadable: a run placed against either guard
// page faults on any read outside it.
class GuardedPages {
public:
    GuardedPages()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* m = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = m == MAP_FAILED ? nullptr : static_cast<unsigned char*>(m);
        if (base_ != nullptr) {
            mprotect(base_, page_, PROT_NONE);
            mprotect(base_ + 2 * page_, page_, PROT_NONE);
        }
    }
    ~GuardedPages()
    {
        if (base_ != nullptr) munmap(base_, 3 * page_);
    }
    bool Ok() const { return base_ != nullptr; }
    unsigned char* First() const { return base_ + page_; }
    unsigned char* EndingAtGuard(size_t n) const { return base_ + 2 * page_ - n; }

private:
    size_t page_ = 0;
    unsigned char* base_ = nullptr;
};

// Each path against the byte loop: every length 0-300, the only non-zero byte
// (forward: the first; backward: the last) at every position, the run touching
// the guard page below and the one above.
TEST(ZeroScan, PathsAgreeAtEveryHitPositionBetweenGuardPages)
{
    GuardedPages pages;
    ASSERT_TRUE(pages.Ok());
    std::mt19937 rng(99);
    for (const ZeroScanPaths& path : AllPaths()) {
        for (int n = 0; n <= 300; ++n) {
            const size_t len = static_cast<size_t>(n);
            for (unsigned char* p : {pages.First(), pages.EndingAtGuard(len)}) {
                for (int hit = 0; hit <= n; ++hit) {  // hit == n: all zero
                    // Forward: zeros before the hit, anything after it.
                    for (size_t i = 0; i < len; ++i)
                        p[i] = i < static_cast<size_t>(hit) ? 0 : static_cast<unsigned char>(rng());
                    if (hit < n) p[hit] = static_cast<unsigned char>(0x80 | rng());
                    ASSERT_EQ(path.search(p, n), PlainSearch(p, n)) << "n " << n << " hit " << hit;
                    ASSERT_EQ(path.search(p, n), hit);
                    // Backward: the mirror image.
                    for (size_t i = 0; i < len; ++i)
                        p[i] = n - 1 - static_cast<int>(i) < hit ? 0 : static_cast<unsigned char>(rng());
                    if (hit < n) p[n - 1 - hit] = static_cast<unsigned char>(1 + rng() % 255);
                    ASSERT_EQ(path.rsearch(p, n), PlainRSearch(p, n)) << "n " << n << " hit " << hit;
                    ASSERT_EQ(path.rsearch(p, n), hit);
                }
            }
        }
    }
}

// Each path at every start alignment within 64 bytes, on sparse random runs.
TEST(ZeroScan, PathsAgreeAtEveryAlignment)
{
    std::mt19937 rng(7);
    Bytes buf(64 + 300 + 64);
    for (const ZeroScanPaths& path : AllPaths()) {
        for (size_t start = 0; start < 64; ++start) {
            for (int n = 0; n <= 300; ++n) {
                std::fill(buf.begin(), buf.end(), 0xA5);  // fences on both sides
                unsigned char* p = buf.data() + start;
                std::fill(p, p + n, 0);
                for (int m = static_cast<int>(rng() % 3); m > 0 && n > 0; --m)
                    p[rng() % static_cast<unsigned>(n)] = static_cast<unsigned char>(1 + rng() % 255);
                ASSERT_EQ(path.search(p, n), PlainSearch(p, n)) << "n " << n << " start " << start;
                ASSERT_EQ(path.rsearch(p, n), PlainRSearch(p, n)) << "n " << n << " start " << start;
            }
        }
    }
}

TEST(ZeroScan, PathsRefuseNullAndNonPositiveLengths)
{
    const unsigned char one = 1;
    for (const ZeroScanPaths& path : AllPaths()) {
        EXPECT_EQ(path.search(nullptr, 5), 0);
        EXPECT_EQ(path.rsearch(nullptr, 5), 0);
        EXPECT_EQ(path.search(&one, -1), 0);
        EXPECT_EQ(path.rsearch(&one, 0), 0);
    }
}

// The level names of QZ_SIMD never raise the level above the processor's.
TEST(SimdLevel, SettingOnlyLowersTheLevel)
{
    EXPECT_EQ(Simd_LevelFor("scalar", SimdLevel::Avx2), SimdLevel::Scalar);
    EXPECT_EQ(Simd_LevelFor("sse2", SimdLevel::Avx2), SimdLevel::Sse2);
    EXPECT_EQ(Simd_LevelFor("avx2", SimdLevel::Ssse3), SimdLevel::Ssse3);
    EXPECT_EQ(Simd_LevelFor("fast", SimdLevel::Sse2), SimdLevel::Sse2);
    EXPECT_EQ(Simd_LevelFor(nullptr, SimdLevel::Avx2), SimdLevel::Avx2);
    EXPECT_LE(Simd_Level(), Simd_ProcessorLevel());
}

}  // namespace
