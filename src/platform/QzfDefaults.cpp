/*
 * Fixed fallbacks for the pass engine's callback table: the memory calls forward to the C library,
 * while the send, resource, info, parameter, log and message-box hooks do nothing and return
 * constant answers.
 */
#include "platform/QzfDefaults.h"

#include <cstdlib>
#include <cstring>

void* QZF_malloc(unsigned size)
{
    return std::malloc(size);
}

void* QZF_realloc(void* p, unsigned size)
{
    return std::realloc(p, size);
}

void QZF_free(void* p)
{
    std::free(p);
}

void* QZF_memcpy(void* dst, const void* src, unsigned n)
{
    // The zero-length guard lets a caller pass null pointers with n of 0, which memcpy itself does
    // not allow; memmove and memset below use the same guard.
    if (n) std::memcpy(dst, src, n);
    return dst;
}

void* QZF_memmove(void* dst, const void* src, unsigned n)
{
    if (n) std::memmove(dst, src, n);
    return dst;
}

void* QZF_memset(void* dst, int value, unsigned n)
{
    // Only the low byte of value is written, so 0x1FF fills with 0xFF.
    if (n) std::memset(dst, value & 0xFF, n);
    return dst;
}

int QZF_SendData(void* /*context*/, unsigned char* /*bytes*/, unsigned /*length*/, int /*flush*/)
{
    return 1;
}

void* QZF_GetResource(void* handle, int /*id*/)
{
    return handle;
}

int QZF_SendMWInfo(unsigned code)
{
    return code <= 1 ? 1 : 0;
}

int QZF_GetMWParam(...)
{
    return 0;
}

void QZF_DebugLog(const char* /*format*/, ...) {}

void _MessageBox(const char* /*text*/, const char* /*caption*/) {}
