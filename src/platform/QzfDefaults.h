// Plain default services with the QZF_ prefix that a host without services
// of its own can put into the pass engine's callback table. The job's own
// table uses the Mem_* functions, the zero scans (core/ZeroScan.h) and the
// resource callbacks of core/RscDLL.h instead; QZF_FreeResource there also
// serves as the default, since with no context it does nothing.
#ifndef QZ_PLATFORM_QZFDEFAULTS_H
#define QZ_PLATFORM_QZFDEFAULTS_H

void* QZF_malloc(unsigned size);
void* QZF_realloc(void* p, unsigned size);
void QZF_free(void* p);
// Copy, overlapping copy and fill of n bytes; each returns dst.
void* QZF_memcpy(void* dst, const void* src, unsigned n);
void* QZF_memmove(void* dst, const void* src, unsigned n);
void* QZF_memset(void* dst, int value, unsigned n);
// Sends nothing; returns 1 (success).
int QZF_SendData(void* context, unsigned char* bytes, unsigned length, int flush);
// Returns its first argument.
void* QZF_GetResource(void* handle, int id);
// 1 for codes 0 and 1, else 0.
int QZF_SendMWInfo(unsigned code);
// Returns 0.
int QZF_GetMWParam(...);

// Debug-log hook of the pass engine's table: does nothing.
void QZF_DebugLog(const char* format, ...);
// Message box of the original platform: does nothing here.
void _MessageBox(const char* text, const char* caption);

#endif
