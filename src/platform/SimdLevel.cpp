/*
 * Chooses the instruction-set level once per process. The processor is probed with the compiler's
 * CPU builtins, and the result is Scalar off x86-64. A QZ_SIMD name can then only lower that
 * level.
 */
#include "platform/SimdLevel.h"

#include <cstdlib>
#include <cstring>

SimdLevel Simd_ProcessorLevel()
{
#if defined(__x86_64__)
    // Fills the CPU data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    // The avx2 test includes the operating system's support for the wide
    // registers.
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
    if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

SimdLevel Simd_LevelFor(const char* setting, SimdLevel processor)
{
    if (setting == nullptr) return processor;
    struct Name {
        const char* text;
        SimdLevel level;
    };
    static constexpr Name kNames[] = {
        {"scalar", SimdLevel::Scalar},
        {"sse2", SimdLevel::Sse2},
        {"ssse3", SimdLevel::Ssse3},
        {"avx2", SimdLevel::Avx2},
    };
    for (const Name& n : kNames) {
        // The match is exact and case-sensitive, and the lower level wins: "avx2" on an Ssse3
        // processor gives Ssse3, and "AVX2" is unknown.
        if (std::strcmp(setting, n.text) == 0) return n.level < processor ? n.level : processor;
    }
    return processor;
}

SimdLevel Simd_Level()
{
    // As a function-local static, QZ_SIMD is read on the first call only, and later changes to it
    // have no effect.
    static const SimdLevel level = Simd_LevelFor(std::getenv("QZ_SIMD"), Simd_ProcessorLevel());
    return level;
}
