/*
 * Creates one scratch directory per process on first use and hands out unique paths inside it. The
 * directory lives in a function-local static, so it is made by the first TempDir or TempPath call
 * and removed with everything in it when statics are destroyed at exit.
 */
#include "support/TempDir.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace qztest {
namespace {

class ScratchDir {
public:
    ScratchDir()
    {
        const char* base = std::getenv("QZ_TEST_TMPDIR");
        // An empty QZ_TEST_TMPDIR counts as unset.
        std::filesystem::path root = (base && *base) ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "qz-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
        // pattern.
        if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
        path_ = buf.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& TempDir()
{
    static ScratchDir dir;
    return dir.path();
}

std::string TempPath(const std::string& stem)
{
    // The atomic counter gives concurrent callers distinct numbers, for example "res-0", then
    // "res-1".
    static std::atomic<unsigned> counter{0};
    return TempDir() + "/" + stem + "-" + std::to_string(counter++);
}

}  // namespace qztest
