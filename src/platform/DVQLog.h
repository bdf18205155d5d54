// Debug log of a job: a human-readable trace in a file under "/tmp/qzhrlog/",
// written only when that directory exists (the file cannot be made
// otherwise). Every message opens, appends and closes the file, so the file
// is whole whenever the process ends. Logging never reports an error.
#ifndef QZ_PLATFORM_DVQLOG_H
#define QZ_PLATFORM_DVQLOG_H

#include <cstdio>
#include <pthread.h>

class CDVQLog {
public:
    static constexpr int kPathSize = 260;

    // Makes the file path and writes "ROD1 Log Start" with the path as body.
    CDVQLog();
    // Writes "ROD1 Log End".
    ~CDVQLog();
    CDVQLog(const CDVQLog&) = delete;
    CDVQLog& operator=(const CDVQLog&) = delete;

    // One message to this log's file, under the log's lock. The body is cut
    // at 2047 bytes, the header line at 511.
    void _MESSAGE_X(const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The same without a log object: a new file path for every call, no lock.
    static void _STATIC_MESSAGE_X(const char* title, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // Writes "<dir>ROD1_<yyyymmdd>_<hhmmss>_NN.log" into dst (kPathSize bytes)
    // with the first NN from 00 to 99 whose file cannot be opened for reading
    // (99 when all exist); dst becomes "" when the path does not fit.
    static char* GenerateFilePath(char* dst);

    const char* GetFilePath() const { return m_szFilePath; }

    // Whether the log directory exists now (checked on every call).
    static bool IsEnabled();

    // Test hook: logs made afterwards go into dir instead of "/tmp/qzhrlog/";
    // null restores the default.
    static void SetLogDirectoryForTest(const char* dir);

private:
    pthread_mutex_t m_csLock;
    char m_szFilePath[kPathSize];
};

// Opens path for appending without following or creating links: refuses a
// symbolic link, anything but a regular file, a file with more than one
// link, and a file swapped between the checks. Returns the stream or null.
FILE* fopen_at_avoiding_link(const char* path);

#endif
