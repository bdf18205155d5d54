/*
 * Keeps the installed clock in one atomic slot; readers get GetLocalTime while the slot is null.
 */
#include "platform/HostClock.h"

#include <atomic>

#include "platform/ResourceFile.h"

namespace {

std::atomic<HostClockFunc> g_clock{nullptr};

}  // namespace

void SetHostClock(HostClockFunc clock)
{
    g_clock.store(clock);
}

HostClockFunc GetHostClock()
{
    const HostClockFunc clock = g_clock.load();
    return clock != nullptr ? clock : &GetLocalTime;
}
