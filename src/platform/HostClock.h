// The clock the printer commands take their time stamps from. The host
// interface installs the host's local-time callback here while a host state
// exists; the job and its command sequencers only see this slot, so they
// run the same with or without the host interface (then the local clock).
#ifndef QZ_PLATFORM_HOSTCLOCK_H
#define QZ_PLATFORM_HOSTCLOCK_H

#include <cstdint>

// Fills {year, month, day of week, day, hour, minute, second, 0}, the layout
// of GetLocalTime.
using HostClockFunc = void (*)(uint16_t out[8]);

// Installs the clock; null restores the local clock.
void SetHostClock(HostClockFunc clock);
// The installed clock, or GetLocalTime; never null.
HostClockFunc GetHostClock();

#endif
