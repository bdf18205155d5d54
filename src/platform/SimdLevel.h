// The instruction-set level the per-pixel paths may use, decided once per
// process: the best the processor offers, capped by the environment variable
// QZ_SIMD ("scalar", "sse2", "ssse3" or "avx2"). Tests and benchmarks set
// QZ_SIMD=scalar to run the plain C++ reference paths; every fast path gives
// the same bytes as its scalar reference.
//
// SIMD code lives in files of its own named after the code it speeds up and
// the instruction set it needs (ZeroScanAvx2.cpp beside ZeroScan.cpp); the
// build compiles a file ending in Ssse3 or Avx2 for that instruction set, and
// only calls into it when Simd_Level() allows.
#ifndef QZ_PLATFORM_SIMDLEVEL_H
#define QZ_PLATFORM_SIMDLEVEL_H

enum class SimdLevel : int {
    Scalar = 0,
    Sse2 = 1,  // always present on x86-64
    Ssse3 = 2,
    Avx2 = 3,
};

SimdLevel Simd_Level();

// What the processor offers, ignoring QZ_SIMD.
SimdLevel Simd_ProcessorLevel();

// The level a QZ_SIMD value asks for; an unknown value or null leaves the
// processor's level (the result is never above the processor's).
SimdLevel Simd_LevelFor(const char* setting, SimdLevel processor);

#endif
