#include "HostIo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace tools {

namespace {

struct StreamFile {
    FILE* file = nullptr;
    long long written = 0;
    std::string fault;  // the first write's failure
};

StreamFile g_stream;

// Why a write of PutText to standard output failed (0 while none did):
// the stream keeps only that one did.
int g_stdoutError = 0;

// Larger images are refused rather than allocated (64 Mpx, 192 MB).
constexpr int64_t kMaxPixels = int64_t{1} << 26;

std::string SystemReason(int error) { return std::strerror(error); }

// Asks the system to back the whole 2 MiB pages inside a large buffer with
// large pages where it offers them: a buffer filled from a pipe or device
// then costs one page fault every 2 MiB rather than every 4 KiB (the most
// of the time reading a long input takes).
void OfferLargePages(void* buffer, size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLarge = uintptr_t{1} << 21;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~(kLarge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

// "2 GiB", "64 KiB" or "1000 bytes".
std::string SizeText(size_t bytes)
{
    static const char* const kUnits[] = {"GiB", "MiB", "KiB"};
    for (int k = 0; k < 3; ++k) {
        const size_t unit = size_t{1} << (30 - 10 * k);
        if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + kUnits[k];
    }
    return std::to_string(bytes) + " bytes";
}

// The next header number of a PPM, past blanks and comments; exactly one
// blank ends it (the header's last number is followed by the pixels).
bool PpmNumber(FILE* f, int* value)
{
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(f);
        c = std::fgetc(f);
    }
    if (c < '0' || c > '9') return false;
    long v = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(f))
        if ((v = v * 10 + (c - '0')) > 1 << 16) return false;
    *value = static_cast<int>(v);
    return std::isspace(c);
}

// Why the PPM open at `f` cannot be read into `img`; empty when it was.
std::string ReadPpmFrom(FILE* f, RgbImage* img)
{
    char magic[2] = {};
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' || magic[1] != '6')
        return "not a binary PPM: it does not begin with \"P6\"";
    int maxValue = 0;
    if (!PpmNumber(f, &img->width) || !PpmNumber(f, &img->height) || !PpmNumber(f, &maxValue))
        return "not a binary PPM: its header gives no width, height and maximum of at most 65536 each";
    if (maxValue != 255)
        return "a PPM of maximum " + std::to_string(maxValue) + ": only 8-bit samples (maximum 255) are read";
    const std::string size = std::to_string(img->width) + " x " + std::to_string(img->height) + " pixels";
    if (img->width == 0 || img->height == 0) return "an empty image (" + size + ")";
    if (int64_t{img->width} * img->height > kMaxPixels)
        return size + ", more than the " + std::to_string(kMaxPixels) + " an image may have";
    img->rgb.resize(static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 3);
    const size_t got = std::fread(img->rgb.data(), 1, img->rgb.size(), f);
    if (got != img->rgb.size())
        return std::ferror(f) ? SystemReason(errno)
                              : "truncated: its header gives " + size + ", " + std::to_string(img->rgb.size()) +
                                    " bytes, and " + std::to_string(got) + " follow it";
    return {};
}

// Flushes and closes standard output; the reason a write to it failed, or
// 0 when every write succeeded.
int CloseStandardOutput()
{
    errno = 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    int error = std::fflush(stdout) != 0 ? (errno != 0 ? errno : EIO) : 0;
    if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (failedBefore) error = g_stdoutError != 0 ? g_stdoutError : error != 0 ? error : EIO;
    return error;
}

}  // namespace

int RunTool(const char* tool, int argc, char** argv, int (*main)(int, char**))
{
    HoldStandardFiles();
    CleanUpOnSignals();
    int status = 1;
    // What the run throws ends it as a failure: the groups it unwinds drop
    // their outputs, and what was written outside them goes too.
    try {
        status = main(argc, argv);
    } catch (const std::bad_alloc&) {
        RemoveTemporaryFiles();
        std::fprintf(stderr, "%s: out of memory\n", tool);
    } catch (const std::exception& e) {
        RemoveTemporaryFiles();
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
    } catch (...) {
        RemoveTemporaryFiles();
        std::fprintf(stderr, "%s: stopped by an exception of no known type\n", tool);
    }
    if (const int error = CloseStandardOutput(); error != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", tool, SystemReason(error).c_str());
        status = 1;
    }
    return status;
}

void PutText(FILE* file, const std::string& text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() && file == stdout && g_stdoutError == 0)
        g_stdoutError = errno != 0 ? errno : EIO;
}

int UsageError(const char* tool, const std::string& why, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s(%s --help explains every flag)\n", tool, why.c_str(), usage, tool);
    return 1;
}

int PrintHelp(const char* usage, const char* help)
{
    PutText(stdout, std::string(usage) + "\n" + help);
    return 0;
}

std::string InputFault(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemReason(errno);
    struct stat st {};
    std::string fault;
    char byte = 0;
    if (::fstat(fd, &st) != 0) fault = SystemReason(errno);
    else if (S_ISDIR(st.st_mode)) fault = SystemReason(EISDIR);
    else if (const ssize_t n = ::read(fd, &byte, 1); n < 0) fault = SystemReason(errno);
    else if (n == 0) fault = "empty file";
    ::close(fd);
    return fault;
}

bool ReadWholeFile(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, std::string* why)
{
    bytes->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = SystemReason(errno);
        return false;
    }
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    const size_t size = error == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    bool tooLarge = size > cap;
    // A regular file: read at once into a buffer of its size.
    if (error == 0 && !tooLarge && size > 0) {
        bytes->resize(size);
        size_t got = 0;
        while (got < size && error == 0) {
            const ssize_t n = ::read(fd, bytes->data() + got, size - got);
            if (n > 0) got += static_cast<size_t>(n);
            else if (n == 0) break;
            else if (errno != EINTR) error = errno;
        }
        bytes->resize(got);
    }
    // The rest (all of a pipe or a device, what a file gained since): read
    // into blocks, each twice the last up to 64 MiB, and joined only once
    // the input has ended within the cap. An input that does not end is
    // refused holding cap + 1 bytes, its memory touched once.
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0, used = 0;
    };
    std::vector<Block> blocks;
    size_t total = bytes->size(), next = size_t{1} << 16;
    while (error == 0 && !tooLarge) {
        if (blocks.empty() || blocks.back().used == blocks.back().size) {
            Block b;
            b.size = std::min(next, cap + 1 - total);
            b.data.reset(new uint8_t[b.size]);
            OfferLargePages(b.data.get(), b.size);
            blocks.push_back(std::move(b));
            next = std::min(2 * next, size_t{64} << 20);
        }
        Block& b = blocks.back();
        const ssize_t n = ::read(fd, b.data.get() + b.used, b.size - b.used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        b.used += static_cast<size_t>(n);
        total += static_cast<size_t>(n);
        tooLarge = total > cap;
    }
    ::close(fd);
    if (error == 0 && !tooLarge) {
        bytes->reserve(total);
        for (Block& b : blocks) {
            bytes->insert(bytes->end(), b.data.get(), b.data.get() + b.used);
            b.data.reset();
        }
        return true;
    }
    blocks.clear();
    bytes->clear();
    bytes->shrink_to_fit();
    *why = error != 0 ? "cannot read: " + SystemReason(error)
                      : "more than " + SizeText(cap) + ", larger than this reader reads";
    return false;
}

bool ReadPpm(const char* path, RgbImage* img, std::string* why)
{
    *why = InputFault(path);
    if (!why->empty()) return false;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        *why = SystemReason(errno);
        return false;
    }
    *why = ReadPpmFrom(f, img);
    std::fclose(f);
    return why->empty();
}

bool OpenStream(const char* path, std::string* why)
{
    if (g_stream.file != nullptr) {
        *why = "another stream is open";
        return false;
    }
    g_stream = StreamFile{};
    g_stream.file = OpenOutput(path, why);
    return g_stream.file != nullptr;
}

int WriteStream(const void* buffer, int length)
{
    if (length <= 0) return 0;
    if (g_stream.file == nullptr || buffer == nullptr || !PutBytes(g_stream.file, buffer, static_cast<size_t>(length))) {
        if (g_stream.fault.empty())
            g_stream.fault = g_stream.file == nullptr ? "no stream file open"
                             : buffer == nullptr      ? "the library handed over no bytes"
                                                      : SystemReason(errno);
        return -1;
    }
    g_stream.written += length;
    return length;
}

int WriteStreamTo(void*, const void* buffer, unsigned int length)
{
    if (length > static_cast<unsigned int>(INT_MAX)) {
        if (g_stream.fault.empty()) g_stream.fault = "a block of more than 2 GB";
        return -1;
    }
    return WriteStream(buffer, static_cast<int>(length));
}

long long StreamBytes() { return g_stream.written; }

std::string StreamFault() { return g_stream.fault; }

bool CloseStream(std::string* why)
{
    if (g_stream.file == nullptr) {
        *why = "no stream file open";
        return false;
    }
    std::string closing;
    if (!g_stream.fault.empty()) DropOutput(g_stream.file);
    else if (!CloseOutput(g_stream.file, &closing)) g_stream.fault = closing;
    g_stream.file = nullptr;
    *why = g_stream.fault;
    return why->empty();
}

void DiscardStream()
{
    if (g_stream.file != nullptr) DropOutput(g_stream.file);
    g_stream.file = nullptr;
}

void* HostAlloc(size_t bytes) { return std::malloc(bytes); }
void HostFree(void* block) { std::free(block); }

}  // namespace tools
