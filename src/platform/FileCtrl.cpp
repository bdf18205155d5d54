#include "platform/FileCtrl.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/Mem.h"

CFILECTRL::~CFILECTRL()
{
    Close();
}

int CFILECTRL::Open(const char* path)
{
    if (m_uiLoaded || !path) return 0;
    void* data = CopyToMemoryFromFile(path);
    if (!data) return 0;
    m_pData = data;
    m_uiLoaded = 1;
    return 1;
}

void* CFILECTRL::CopyToMemoryFromFile(const char* path)
{
    if (!path) return nullptr;
    // Opened without blocking, so a named pipe fails at once (it has no
    // size) instead of waiting for a writer; regular files ignore the flag.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "r");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    void* buf = nullptr;
    // A size that cannot be told (a pipe, a device) or that the buffer
    // cannot hold fails like an empty file.
    off_t size = -1;
    if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
    if (size > 0 && size <= INT_MAX && fseeko(f, 0, SEEK_SET) == 0) {
        buf = Mem_Alloc(static_cast<int>(size));
        if (buf && std::fread(buf, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
            Mem_Free(buf);
            buf = nullptr;
        }
    }
    std::fclose(f);
    if (buf) m_uiSize = static_cast<uint32_t>(size);
    return buf;
}

void CFILECTRL::Close()
{
    if (!m_uiLoaded) return;
    Mem_Free(m_pData);
    m_pData = nullptr;
    m_uiSize = 0;
    m_uiLoaded = 0;
}
