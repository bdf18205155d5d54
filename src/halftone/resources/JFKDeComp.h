// Compressed halftone-engine resources: a resource that begins with the
// 8-byte signature holds an RDM stream and is decoded into a new block of
// the engine memory manager; any other resource is used as it stands.
//
//   0  8  signature 7A CF 86 5C 7D 90 3C B9 (plain) or ... BA (planar LUT)
//   8  4  stream length L (LE32), counted from offset 12
//  12  L  RDM stream: LE32 decoded length N, then the code bits
//
// The planar variant holds a LUT whose table is stored plane by plane; it
// is rewritten so that each entry's bytes lie together.
#ifndef QZ_HALFTONE_JFKDECOMP_H
#define QZ_HALFTONE_JFKDECOMP_H

#include <cstdint>

#include "halftone/engine/JFKMemMgr.h"

// Decoder work area, made once per resource manager and reused.
struct JFKDeCompWork;

constexpr int kJFKDeCompErrDecode = -200;   // null argument or failed decode
constexpr int kJFKDeCompErrPlanar = -300;   // planar data is not a LUT that can be re-ordered
constexpr int kJFKDeCompErrAlloc = 3201;
constexpr int kJFKDeCompErrNull = 3202;
constexpr uint32_t kJFKDeCompExtraBytes = 24;  // a decoded block holds N + 24 bytes, the rest zero

// 0 with *work set; 3202 null argument; 3201 allocation failed.
int JFKDeCompNew(JFKDeCompWork** work, JFKMemMgr* mgr);
// 3202 null argument, else the memory manager's free result.
int JFKDeCompDelete(JFKDeCompWork* work, JFKMemMgr* mgr);

// Decodes the resource of size bytes when it carries the signature. 0 with
// *result = resource (no signature, nothing allocated) or *result = a new
// block of N + 24 bytes holding the decoded data, which the caller owns;
// -200 null argument or failed decode (truncated container, stream longer
// than the resource, end symbol, size that cannot be allocated); -300 planar
// data that cannot be re-ordered; 3201 an allocation failed. On failure
// nothing stays allocated and *result is not written.
int JFKDeComp(JFKDeCompWork* work, void* resource, uint32_t size, void** result, JFKMemMgr* mgr);

// Decodes an RDM stream of length L (length field included) into out, which
// holds capacity bytes. Returns N when exactly N bytes were produced, L when
// N is 0, and 0 on any failure.
uint32_t JFKDecompress(const uint8_t* stream, uint32_t length, uint8_t* out, uint32_t capacity,
                       JFKDeCompWork* work);

#endif
