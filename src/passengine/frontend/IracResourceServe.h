// How the front end turns the stored bytes of a pass-engine resource into a
// buffer the engine owns. The engine's get-resource callback carries no
// length, so every served buffer states its payload length in the
// container header's size field: a decoded container by construction, a
// plain copy because the field is rewritten to size - 9. The one exception
// is resource 768, whose own layout states its length.
#ifndef QZ_PASSENGINE_IRACRESOURCESERVE_H
#define QZ_PASSENGINE_IRACRESOURCESERVE_H

#include <cstdint>

#include "qzf_common.h"

// With mayBeCompressed, a container that probes as compressed and whose
// decoded size its code bits can reach is decoded into a buffer of that
// size; when the probe, the bound, the allocation or the decode fails, the
// bytes are copied unchanged instead. Null for fewer than 9 bytes or when
// the copy cannot be allocated. Allocates and frees through host slots 0
// and 2; outSize (may be null) receives the buffer's size.
void* IRAC_ServeResource(const void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed,
                         const QZF_COMMON* host);

// The direct band engine's resource (id 768) is served byte for byte: its
// bytes 4-8 are fields of its own, not a container's method and size, so it
// is never probed for compression and nothing in it is rewritten. Only a
// stored resource that holds the 12 + 2N bytes its ink count N >= 0 asks
// for is served; anything else is missing (null), as is a failed
// allocation. outSize (may be null) receives the stored size.
void* IRAC_ServeStmResource(const void* bytes, uint32_t size, uint32_t* outSize, const QZF_COMMON* host);

// Serves the stored bytes of resource `id` by its rule: id 768 through
// IRAC_ServeStmResource, every other through IRAC_ServeResource.
void* IRAC_ServeResourceOfId(int id, const void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed,
                             const QZF_COMMON* host);

// Writes the payload size field (bytes 7, 5, 8, 6 from most to least
// significant) of a 9-byte container header.
void IRAC_SetContainerPayloadSize(uint8_t* header, uint32_t payloadSize);

#endif
