#include "platform/DVQLog.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ThreadShim.h"

namespace {

constexpr const char* kDefaultLogDir = "/tmp/qzhrlog/";
constexpr size_t kBodySize = 2048;
constexpr size_t kHeaderSize = 512;

std::mutex gDirLock;
char gLogDir[CDVQLog::kPathSize] = "";  // empty: the default directory

void CurrentLogDir(char* out)
{
    std::lock_guard<std::mutex> lock(gDirLock);
    std::strcpy(out, gLogDir[0] ? gLogDir : kDefaultLogDir);
}

struct tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return t;
}

// Formats one message and appends it to path; lock (may be null) is held
// while the file is open.
void WriteMessage(const char* path, pthread_mutex_t* lock, const char* title, const char* format, va_list ap)
{
    // Without the log directory nothing can be written: skip the formatting.
    if (!CDVQLog::IsEnabled())
        return;
    char body[kBodySize];
    body[0] = '\0';
    if (format) std::vsnprintf(body, sizeof body, format, ap);
    char header[kHeaderSize];
    const struct tm t = LocalNow();
    std::snprintf(header, sizeof header, "\n-----[%02d:%02d:%02d]-----<< %s >>--------------------\n", t.tm_hour,
                  t.tm_min, t.tm_sec, title ? title : "");

    ht_cs_enter(lock);
    if (FILE* f = fopen_at_avoiding_link(path)) {
        std::fwrite(header, 1, std::strlen(header), f);
        std::fwrite(body, 1, std::strlen(body), f);
        std::fclose(f);
    }
    ht_cs_leave(lock);
}

}  // namespace

bool CDVQLog::IsEnabled()
{
    char dir[kPathSize];
    CurrentLogDir(dir);
    struct stat st;
    return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

void CDVQLog::SetLogDirectoryForTest(const char* dir)
{
    std::lock_guard<std::mutex> lock(gDirLock);
    gLogDir[0] = '\0';
    if (!dir || !*dir) return;
    const size_t len = std::strlen(dir);
    const bool slash = dir[len - 1] == '/';
    if (len + (slash ? 0 : 1) >= sizeof gLogDir) return;
    std::memcpy(gLogDir, dir, len + 1);
    if (!slash) std::strcat(gLogDir, "/");
}

char* CDVQLog::GenerateFilePath(char* dst)
{
    if (!dst) return dst;
    char dir[kPathSize];
    CurrentLogDir(dir);
    char stamp[kPathSize];
    const struct tm t = LocalNow();
    if (std::strftime(stamp, sizeof stamp, "ROD1_%Y%m%d_%H%M%S", &t) == 0) stamp[0] = '\0';
    for (int nn = 0; nn <= 99; ++nn) {
        const int len = std::snprintf(dst, kPathSize, "%s%s_%02d%s", dir, stamp, nn, ".log");
        if (len < 0 || len >= kPathSize) {
            dst[0] = '\0';
            return dst;
        }
        // The probe opens for reading without blocking, so a named pipe
        // planted at a name counts as taken instead of stalling the job.
        const int probe = ::open(dst, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return dst;
        ::close(probe);
    }
    return dst;  // all 100 exist: the candidate with 99
}

CDVQLog::CDVQLog()
{
    ht_cs_init(&m_csLock);
    GenerateFilePath(m_szFilePath);
    _MESSAGE_X("ROD1 Log Start", "%s\n\n", m_szFilePath);
}

CDVQLog::~CDVQLog()
{
    _MESSAGE_X("ROD1 Log End", "\n\n");
    ht_cs_delete(&m_csLock);
}

void CDVQLog::_MESSAGE_X(const char* title, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    WriteMessage(m_szFilePath, &m_csLock, title, format, ap);
    va_end(ap);
}

void CDVQLog::_STATIC_MESSAGE_X(const char* title, const char* format, ...)
{
    char path[kPathSize];
    GenerateFilePath(path);
    va_list ap;
    va_start(ap, format);
    WriteMessage(path, nullptr, title, format, ap);
    va_end(ap);
}

FILE* fopen_at_avoiding_link(const char* path)
{
    if (!path || !*path) return nullptr;
    struct stat before;
    if (::lstat(path, &before) == 0 && S_ISLNK(before.st_mode)) return nullptr;

    const int fd = ::open(path, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0) return nullptr;
    // The path and the open descriptor must name the same single-linked
    // regular file: a link swapped in after the first check is refused.
    struct stat byPath, byFd;
    const bool same = ::lstat(path, &byPath) == 0 && ::fstat(fd, &byFd) == 0 && S_ISREG(byPath.st_mode) &&
                      S_ISREG(byFd.st_mode) && byPath.st_nlink < 2 && byFd.st_nlink < 2 &&
                      byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
    if (!same) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "a");
    if (!f) ::close(fd);
    return f;
}
