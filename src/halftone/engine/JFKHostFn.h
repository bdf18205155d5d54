// The host's memory and string functions as the engine's modules take them
// from the callback table.
#ifndef QZ_HALFTONE_JFKHOSTFN_H
#define QZ_HALFTONE_JFKHOSTFN_H

#include <cstddef>

using JFKCopyFunc = void* (*)(void* dst, const void* src, size_t n);
using JFKMemcmpFunc = int (*)(const void* a, const void* b, size_t n);
using JFKStrcpyFunc = char* (*)(char* dst, const char* src);
using JFKStrcmpFunc = int (*)(const char* a, const char* b);
using JFKStrncmpFunc = int (*)(const char* a, const char* b, size_t n);
using JFKStrlenFunc = size_t (*)(const char* s);
using JFKAtoiFunc = int (*)(const char* s);

#endif
