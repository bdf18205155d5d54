#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/FileCtrl.h"
#include "support/TempDir.h"

namespace {

std::string WriteFile(const std::string& content)
{
    std::string path = qztest::TempPath("data");
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The raw reader that records a size is not reachable from outside: only
// Open (which refuses while data is loaded) calls it, so m_uiSize always
// describes m_pData.
template <typename T>
concept RawCopyReachable = requires(T& f) { f.CopyToMemoryFromFile("x"); };
static_assert(!RawCopyReachable<CFILECTRL>);

TEST(FileCtrl, LoadsTheWholeFileOnce)
{
    const std::string first = WriteFile(std::string("ab\0cd", 5)), second = WriteFile("other");
    CFILECTRL f;
    ASSERT_EQ(f.Open(first.c_str()), 1);
    EXPECT_EQ(f.m_uiLoaded, 1u);
    ASSERT_EQ(f.m_uiSize, 5u);
    EXPECT_EQ(std::memcmp(f.m_pData, "ab\0cd", 5), 0);

    EXPECT_EQ(f.Open(second.c_str()), 0);  // already loaded: keeps the first data
    EXPECT_EQ(f.m_uiSize, 5u);
    EXPECT_EQ(std::memcmp(f.m_pData, "ab\0cd", 5), 0);

    f.Close();
    EXPECT_EQ(f.m_uiLoaded, 0u);
    EXPECT_EQ(f.m_pData, nullptr);
    EXPECT_EQ(f.m_uiSize, 0u);
    ASSERT_EQ(f.Open(second.c_str()), 1);
    EXPECT_EQ(std::string(static_cast<char*>(f.m_pData), f.m_uiSize), "other");
}

TEST(FileCtrl, UnreadableFilesFail)
{
    const std::string empty = WriteFile("");
    // A pipe has no size (and must not wait for a writer); a sparse file one
    // byte past what the reader can hold is too large.
    const std::string pipe = qztest::TempPath("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = WriteFile("");
    std::filesystem::resize_file(huge, std::uintmax_t{INT_MAX} + 1);
    struct Case {
        const char* what;
        const char* path;
    } cases[] = {
        {"null path", nullptr},
        {"empty file", empty.c_str()},
        {"missing file", "/nonexistent/qz-file"},
        {"directory", qztest::TempDir().c_str()},
        {"named pipe", pipe.c_str()},
        {"larger than it can hold", huge.c_str()},
    };
    for (const Case& c : cases) {
        CFILECTRL f;
        EXPECT_EQ(f.Open(c.path), 0) << c.what;
        EXPECT_EQ(f.m_uiLoaded, 0u) << c.what;
        EXPECT_EQ(f.m_pData, nullptr) << c.what;
    }
}

}  // namespace
