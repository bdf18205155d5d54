// STR, the direct band engine's resource: resource 768, fetched once per
// job through the engine table's get-resource slot with the second resource
// context, parsed into the handle and released at once.
//
// Resource 768, little-endian:
//   0      2  u16 version (1)
//   2      3  kept with the record, not used
//   5      4  u32 band line count (lines per band, 1 ... kStrMaxLineNum)
//   9      1  i8 RLE parameter of the encoder (0 = no compression)
//   10     2  i16 ink count N (>= 0)
//   12     N  ink codes
//   12 + N N  colour codes: the raster-header colour of the ink code at the
//             same index
// Bytes 4-8 lie where a container header has its method and size fields, so
// the front end serves this resource byte for byte (STR_ServedSize) and the
// reader relies on the served buffer holding the 12 + 2N bytes.
#ifndef QZ_PASSENGINE_DIRECT_STR_H
#define QZ_PASSENGINE_DIRECT_STR_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"

constexpr int kStrResourceId = 768;
constexpr uint32_t kStrHeaderSize = 12;

struct STR_STM_RESOURCE {
  uint16_t version;
  uint8_t reserved[3];
  uint32_t lineNum;
  int8_t rle;
  int16_t inkNum;
  uint8_t* inkCodes;    // inkNum, owned (null for 0)
  uint8_t* colorCodes;  // inkNum, owned (null for 0)
};

struct STR_HANDLE {
  IRACS_ENGINE_CALLBACKS callbacks;
  STR_STM_RESOURCE resource;
};

// The most lines a band may hold. The engine keeps, per colour, a buffer
// of band lines x (line width + a few bytes) and the encoder a block of as
// many coded rows, all resident for the job, so the band line count sizes
// the engine's memory with nothing else to bound it: a page may be hundreds
// of inches long, and a banner page has no end at all. A band is the rows
// of one raster block; the model's bands hold 32 lines, and a taller one
// only cuts the page into fewer blocks. At this limit the bands of the
// widest page stay within some tens of MB; above it the resource is
// refused rather than cut to fewer lines, which would send other blocks
// than the resource asks for.
constexpr uint32_t kStrMaxLineNum = 1024;

// Result codes.
constexpr uint32_t kStrErrAlloc = 701;     // record allocation failed
constexpr uint32_t kStrErrLineNum = 702;   // band line count 0 or above kStrMaxLineNum
constexpr uint32_t kStrErrFormat = 703;    // version not 1, or a negative ink count
constexpr uint32_t kStrErrMissing = 704;   // resource 768 not available
constexpr uint32_t kStrErrInkCode = 705;   // ink code not in the resource

// The bytes a stored resource 768 of `size` bytes must hold to be served:
// 12 + 2N with N >= 0. 0 when it cannot be served (shorter than that, or a
// negative N).
uint64_t STR_ServedSize(const uint8_t* bytes, uint32_t size);

// Fetches and parses resource 768; 0 and the handle, or 701-704 and nothing.
uint32_t STR_Constructor(STR_HANDLE** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void STR_Destructor(STR_HANDLE* handle, const IRACS_ENGINE_CALLBACKS* callbacks);

uint32_t STR_GetLineNum(const STR_HANDLE* handle);
int8_t STR_GetRle(const STR_HANDLE* handle);
// The ink table: N, the ink codes and their colour codes.
void STR_GetJFKInkInfo(const STR_HANDLE* handle, int16_t* inkNum, const uint8_t** inkCodes,
                       const uint8_t** colorCodes);
// 0 when the code is one of the ink codes, else 705 (also with no inks).
uint32_t STR_CheckJFKInkCodeExist(const STR_HANDLE* handle, uint8_t code);

#endif
