// Host callbacks the whole-job tests hand to qzcgInitialize and qzcgStartJob:
// memory from the C heap, a fixed clock (the stream's header carries the
// time, so a fixed one keeps streams comparable), and a print stream that
// appends every write to one buffer or, when told to, refuses every write.
#ifndef QZ_TESTS_SUPPORT_HOSTCALLBACKS_H
#define QZ_TESTS_SUPPORT_HOSTCALLBACKS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qzcg.h"

namespace qztest::host {

inline std::vector<uint8_t>& Stream()
{
    static std::vector<uint8_t> stream;
    return stream;
}

// While true the print stream fails every call.
inline bool& RefuseStream()
{
    static bool refuse = false;
    return refuse;
}

inline int Capture(const void* buffer, int length)
{
    if (RefuseStream()) return -1;
    if (length > 0) Stream().insert(Stream().end(), static_cast<const uint8_t*>(buffer),
                                    static_cast<const uint8_t*>(buffer) + length);
    return length;
}

inline void* Alloc(size_t n) { return std::malloc(n); }
inline void Free(void* p) { std::free(p); }
inline void FixedTime(qzcgLocalTime* t) { *t = {2026, 1, 2, 3, 4, 5}; }

}  // namespace qztest::host

#endif
