/*
 * Resolves a thread count from QZ_THREADS or the core count, capped at most, which is first raised
 * to at least 1.
 */
#include "platform/WorkerCount.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

int WorkerCount(int most)
{
    most = std::max(most, 1);
    if (const char* env = std::getenv("QZ_THREADS"); env != nullptr && *env != '\0') {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        // Only a whole decimal count of 1 or more is taken, so "4x" and "0" fall through to the
        // cores.
        if (end != env && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, most));
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // A core count of 0 becomes 2, so with most 8, 16 cores give 8.
    return std::min(std::max(cores, 2), most);
}
