// The pass engine's resource container: a 9-byte header and a payload that
// is stored plain (method 0) or as RDM code bits (method 1).
//
//   0  2  major version (LE16, copied through)
//   2  2  minor version (LE16, copied through)
//   4  1  method: 1 RDM, 0 plain; a decoded container carries 0
//   5  4  decoded payload size S, bytes 7, 5, 8, 6 from most to least significant
//   9  n  payload; a decoded payload begins with AB B0 A0
//
// A decoded container has exactly the layout of a plain one, so the
// resource parsers read both alike.
#ifndef QZ_PASSENGINE_RESOURCECONTAINER_H
#define QZ_PASSENGINE_RESOURCECONTAINER_H

#include <cstdint>

#include "qz_export.h"
#include "qzf_common.h"

// Allocation and free of the decoder's work area, as the engine's host
// table provides them (allocate returns a zero-filled block or null).
struct RDM_CONTAINER_MEMORY {
  void* (*allocate)(int size);
  int (*free)(void* block);
};

constexpr uint32_t kIracContainerHeaderSize = 9;

enum : uint32_t {
  kRdmErrNull = 501,          // destination, source, callback table or memory functions null
  kRdmErrSizeTooSmall = 503,  // decoded size below 3
  kRdmErrSizeTooLarge = 504,  // decoded size + 9 larger than the destination (or than 32 bits)
  kRdmErrMethod = 505,        // method byte not 1
  kRdmErrProduced = 506,      // bytes produced differ from the decoded size
  kRdmErrSignature = 507,     // decoded payload does not begin with AB B0 A0
  kRdmErrReserved = 509,      // reserved argument not null
  kRdmErrEndSymbol = 511,     // end symbol before the decoded size was reached
  kRdmErrOverrun = 512,       // output would pass the decoded size
  kRdmErrNothing = 513,       // no byte produced
  kRdmErrWorkArea = 520,      // work area allocation failed
  kRdmErrSourceSize = 521,    // source of 9 bytes or less
  kRdmErrProbeNull = 531,     // size probe: source (or result pointer) null
  kRdmErrProbeMethod = 532,   // size probe: method byte not 1
};

// Size of the whole decoded container (payload size + 9) in *decodedSize;
// 0, or 531 / 521 / 532, or 504 when that size does not fit 32 bits. Reads
// only the header.
QZ_EXPORT uint32_t IRAC_GetResourceDataSize(const unsigned char* data, uint32_t size,
                                            uint32_t* decodedSize);

// Decodes a method-1 container into dst (dstSize bytes): the 9 header bytes
// with method 0, then exactly the decoded payload. 0 or one of the codes
// above. The work area is allocated through slot 0 of the host table and
// freed through slot 2 before the call returns.
QZ_EXPORT uint32_t IRAC_DecompressResource(const unsigned char* src, uint32_t srcSize,
                                           unsigned char* dst, uint32_t dstSize,
                                           const unsigned char* reserved, const QZF_COMMON* common);

// The same decode with the work area's allocate/free pair given directly.
uint32_t RDM_DecompressContainer(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                 uint32_t dstSize, const unsigned char* reserved,
                                 const RDM_CONTAINER_MEMORY* memory);

#endif
