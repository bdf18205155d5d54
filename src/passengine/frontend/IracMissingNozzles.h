// The missing nozzles a host names for its jobs. The host interface keeps
// its checked copy here between jobs; the job object hands it to the
// pass-engine wrapper through the init block when a job starts, and the
// wrapper keeps its own copy for the job's life.
#ifndef QZ_PASSENGINE_IRACMISSINGNOZZLES_H
#define QZ_PASSENGINE_IRACMISSINGNOZZLES_H

#include <cstddef>
#include <cstdint>

#include "qzcg.h"

// Replaces the list with a copy of `count` entries (0 clears it). Throws
// std::bad_alloc when the copy cannot be made; the old list then stays.
void IRAC_SetHostMissingNozzles(const qzcgMissingNozzle* list, size_t count);
// The list and its entry count; null and 0 without one. Valid until the
// next IRAC_SetHostMissingNozzles.
const qzcgMissingNozzle* IRAC_GetHostMissingNozzles(uint32_t* count);

#endif
