#include "platform/ResourceFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t kFileHeaderSize = 32;
constexpr uint64_t kEntryHeaderSize = 32;
constexpr size_t kPathCapacity = 256;  // 255 characters and the terminator

// The process-wide index: entries in file order and the file they came from.
struct qzsResInfo {
    std::vector<qzsResIndexEntry> entries;
    char path[kPathCapacity] = {};
};

qzsResInfo _QZS_gResInfo;
std::mutex gResLock;  // guards _QZS_gResInfo

// Owns one descriptor of the resource file.
class ResFd {
public:
    // Non-blocking, so a named pipe at the path is refused (it is not a
    // regular file) instead of waiting for a writer; regular files ignore it.
    explicit ResFd(const char* path) : fd_(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ResFd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    ResFd(const ResFd&) = delete;
    ResFd& operator=(const ResFd&) = delete;
    bool ok() const { return fd_ >= 0; }

    // Reads up to n bytes at offset; returns the number read (short only at
    // the end of the file or on an error).
    uint64_t ReadAt(void* dst, uint64_t n, uint64_t offset) const
    {
        auto* p = static_cast<unsigned char*>(dst);
        uint64_t done = 0;
        while (done < n) {
            uint64_t chunk = n - done;
            if (chunk > (1u << 30)) chunk = 1u << 30;
            ssize_t r = ::pread(fd_, p + done, chunk, static_cast<off_t>(offset + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            done += static_cast<uint64_t>(r);
        }
        return done;
    }

    // Size of a regular file; false for anything else (a device or pipe
    // could feed headers forever).
    bool RegularSize(uint64_t* size) const
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
        *size = static_cast<uint64_t>(st.st_size);
        return true;
    }

private:
    int fd_;
};

uint32_t LoadLe32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void ReleaseIndex()
{
    std::vector<qzsResIndexEntry>().swap(_QZS_gResInfo.entries);
}

// Where and why the walk of the entry headers stopped.
struct IndexEnd {
    enum Kind {
        kWhole,          // at the end of the file, or a pad past it
        kDataPastEnd,    // an entry's data would end past the end of the file
        kPartialHeader,  // fewer bytes left than an entry header
        kUnreadable,     // a header that the file says it holds could not be read
    } kind = kWhole;
    uint64_t at = kFileHeaderSize;  // offset of the header the walk stopped at
    uint32_t size = 0;              // kDataPastEnd: the data bytes that header gives
};

// Walks the entry headers of an open file into entries. An entry whose data
// would end past the end of the file ends the index there, so no lookup is
// ever asked to read more than the file holds.
IndexEnd IndexEntries(const ResFd& fd, uint64_t fileSize, std::vector<qzsResIndexEntry>& entries)
{
    uint64_t pos = kFileHeaderSize;
    while (pos < fileSize) {
        if (fileSize - pos < kEntryHeaderSize) return {IndexEnd::kPartialHeader, pos};
        unsigned char h[kEntryHeaderSize];
        if (fd.ReadAt(h, kEntryHeaderSize, pos) != kEntryHeaderSize) return {IndexEnd::kUnreadable, pos};
        const uint32_t size = LoadLe32(h);
        const uint32_t extra = LoadLe32(h + 4);
        const uint32_t typeWord = LoadLe32(h + 8);
        const uint32_t idWord = LoadLe32(h + 12);
        const uint64_t dataOffset = pos + kEntryHeaderSize;
        if (fileSize - dataOffset < size) return {IndexEnd::kDataPastEnd, pos, size};
        const uint64_t pad = (4 - (uint64_t{size} + extra) % 4) % 4;
        if ((typeWord & 0xFFFF) != 0 && (idWord & 0xFFFF) != 0) {
            entries.push_back(qzsResIndexEntry{static_cast<uint16_t>(idWord >> 16),
                                               static_cast<uint16_t>(typeWord >> 16), dataOffset, size});
        }
        pos = dataOffset + size + pad;
    }
    return {};
}

// Says why a file that opened gave no whole index: empty, too short for its
// header, cut short, or not a resource file at all. Damage at the first entry
// header may be a file of another kind as well as one cut there; further on,
// the file is shorter than the index it began. The load's result stays: the
// job finds what it lacks when it looks the entries up.
void ReportIndexEnd(const char* path, uint64_t fileSize, const IndexEnd& end, bool indexed)
{
    const auto bytes = static_cast<unsigned long long>(fileSize);
    const auto at = static_cast<unsigned long long>(end.at);
    if (fileSize == 0) {
        err_msg("RES MGR : Res File %s is empty\n", path);
        return;
    }
    if (fileSize < kFileHeaderSize) {
        err_msg("RES MGR : Res File %s is not a resource file: %llu bytes, shorter than its %llu-byte header\n", path,
                bytes, static_cast<unsigned long long>(kFileHeaderSize));
        return;
    }
    const char* fault = end.at == kFileHeaderSize ? "is not a resource file (or is cut short)" : "is shorter than its index";
    switch (end.kind) {
    case IndexEnd::kDataPastEnd:
        err_msg("RES MGR : Res File %s %s: the entry header at byte %llu gives %u data bytes, past the end of the file "
                "(%llu bytes)\n",
                path, fault, at, end.size, bytes);
        return;
    case IndexEnd::kPartialHeader:
        err_msg("RES MGR : Res File %s %s: %llu bytes at byte %llu, fewer than an entry header's %llu\n", path, fault,
                bytes - at, at, static_cast<unsigned long long>(kEntryHeaderSize));
        return;
    case IndexEnd::kUnreadable:
        err_msg("RES MGR : Res File %s could not be read at byte %llu\n", path, at);
        return;
    case IndexEnd::kWhole:
        if (!indexed) err_msg("RES MGR : Res File %s holds no resources\n", path);
        return;
    }
}

// The shared lookup of qzs_FindResource and qzs_GetResource.
void* ReadResource(int id, int type, uint32_t* sizeOut)
{
    const auto wantId = static_cast<uint16_t>(id);
    const auto wantType = static_cast<uint16_t>(type);
    qzsResIndexEntry found{};
    bool have = false;
    char path[kPathCapacity];
    {
        std::lock_guard<std::mutex> lock(gResLock);
        for (const qzsResIndexEntry& e : _QZS_gResInfo.entries) {
            if (e.id == wantId && e.type == wantType) {
                found = e;
                have = true;
                break;
            }
        }
        std::memcpy(path, _QZS_gResInfo.path, sizeof path);
    }
    if (!have) {
        err_msg("RES MGR : Failed to locate [%u, %u]\n", unsigned{wantType}, unsigned{wantId});
        return nullptr;
    }
    ResFd fd(path);
    if (!fd.ok()) {
        err_msg("RES MGR : FR - Failed to open %s\n", path);
        return nullptr;
    }
    // One byte at least, so an empty entry still yields a buffer.
    void* buf = std::calloc(1, found.size ? found.size : 1);
    if (!buf) {
        err_msg("RES MGR : Low Mem...Bailing out");
        return nullptr;
    }
    const uint64_t got = fd.ReadAt(buf, found.size, found.offset);
    if (got != found.size) {
        err_msg("RES MGR : FR - Could not read %u bytes (%llu bytes read) [%u], [%u]\n", found.size,
                static_cast<unsigned long long>(got), unsigned{wantType}, unsigned{wantId});
        std::free(buf);
        return nullptr;
    }
    if (sizeOut) *sizeOut = found.size;
    return buf;
}

}  // namespace

namespace {

// Opens the file at path and indexes it into entries, with the loader's
// messages: 0, -1 when it cannot be opened (also a null or too long path),
// -2 out of memory. Touches no process-wide state.
int ReadIndex(const char* path, std::vector<qzsResIndexEntry>& entries)
{
    if (!path) {
        err_msg("RES MGR : No Res File path given\n");
        return -1;
    }
    const size_t len = std::strlen(path);
    if (len >= kPathCapacity) {
        err_msg("RES MGR : Res File path too long (%zu characters, at most %zu)\n", len, kPathCapacity - 1);
        return -1;
    }
    ResFd fd(path);
    uint64_t fileSize = 0;
    if (!fd.ok() || !fd.RegularSize(&fileSize)) {
        err_msg("RES MGR : Failed to open Res File %s\n", path);
        return -1;
    }
    IndexEnd end;
    try {
        end = IndexEntries(fd, fileSize, entries);
    } catch (const std::bad_alloc&) {
        err_msg("RES MGR : Low Mem...Bailing out");
        return -2;
    }
    ReportIndexEnd(path, fileSize, end, !entries.empty());
    return 0;
}

// Makes entries, read from path, the process-wide index; the caller holds
// the lock.
void InstallIndex(const char* path, std::vector<qzsResIndexEntry>& entries)
{
    _QZS_gResInfo.entries.swap(entries);
    std::memcpy(_QZS_gResInfo.path, path, std::strlen(path) + 1);
}

}  // namespace

int qzs_resLoadFile(const char* path)
{
    std::lock_guard<std::mutex> lock(gResLock);
    ReleaseIndex();
    _QZS_gResInfo.path[0] = '\0';
    std::vector<qzsResIndexEntry> entries;
    const int r = ReadIndex(path, entries);
    if (r == 0) InstallIndex(path, entries);
    return r;
}

int qzs_resReplaceFile(const char* path)
{
    std::vector<qzsResIndexEntry> entries;
    const int r = ReadIndex(path, entries);
    if (r != 0) return r;
    std::lock_guard<std::mutex> lock(gResLock);
    InstallIndex(path, entries);
    return 0;
}

int qzs_resUnLoadFile()
{
    std::lock_guard<std::mutex> lock(gResLock);
    ReleaseIndex();
    return 0;
}

void* qzs_FindResource(int id, int type)
{
    return ReadResource(id, type, nullptr);
}

void* qzs_GetResource(int id, int type, uint32_t* size)
{
    return ReadResource(id, type, size);
}

int qzs_FreeResource(void* data)
{
    std::free(data);
    return 0;
}

void* qzs_LoadResource(void* /*handle*/, void* data)
{
    return data;
}

void* qzs_LockResource(void* data)
{
    return data;
}

void err_msg(const char* format, ...)
{
    if (!format) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fflush(stderr);
}

void GetLocalTime(uint16_t out[8])
{
    if (!out) return;
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    out[0] = static_cast<uint16_t>(t.tm_year + 1900);
    out[1] = static_cast<uint16_t>(t.tm_mon + 1);
    out[2] = static_cast<uint16_t>(t.tm_wday);
    out[3] = static_cast<uint16_t>(t.tm_mday);
    out[4] = static_cast<uint16_t>(t.tm_hour);
    out[5] = static_cast<uint16_t>(t.tm_min);
    out[6] = static_cast<uint16_t>(t.tm_sec);
    out[7] = 0;
}
