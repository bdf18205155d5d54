// Host services handed to the halftone engine and to the calibration-data
// generator in their callback tables: allocation, the engine's resources
// from the job's resource file, and the memory and string functions.
#ifndef QZ_HALFTONE_JFKFN_H
#define QZ_HALFTONE_JFKFN_H

#include <cstddef>
#include <cstdint>

// Null when count or size is 0 (or the product overflows), else calloc.
void* JfkFn_calloc(size_t count, size_t size);
void JfkFn_free(void* p);
// Engine resource id as key (id + 100 taken as a signed 16-bit value, type
// 2000); the type argument is not used. A fresh copy released with
// JfkFn_FreeResource, or null.
void* JfkFn_GetResource(void* context, uint32_t* size, int id, int type);
void JfkFn_FreeResource(void* context, void* p);
void* JfkFn_memcpy(void* dst, const void* src, size_t n);
void* JfkFn_memset(void* dst, int value, size_t n);
int JfkFn_memcmp(const void* a, const void* b, size_t n);
char* JfkFn_strcpy(char* dst, const char* src);
int JfkFn_strcmp(const char* a, const char* b);
int JfkFn_strncmp(const char* a, const char* b, size_t n);
size_t JfkFn_strlen(const char* s);
// Decimal value of s; out-of-range values saturate instead of being undefined.
int JfkFn_atoi(const char* s);

#endif
