#include <gtest/gtest.h>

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

}  // namespace
