// The rate resource (type 3): per ink and dot size a straight line that
// gives a correction factor for an averaged correction id.
//
//   0 signature A9 81 55 27 40 AA 35 4A   8 LE16 version 1   16 LE16 count
//   18 u8 record count   19 u8 points per record   20 u8 = 1
//   32 records {LE16 ink code, LE16 offset per point}; a point is four
//      LE16 {x0, y0, x1, y1}
#ifndef QZ_HALFTONE_JFKRATERES_H
#define QZ_HALFTONE_JFKRATERES_H

#include <cstddef>
#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKRateErrNull = 4601;
constexpr uint32_t kJFKRateErrSignature = 4651;
constexpr uint32_t kJFKRateErrVersion = 4652;  // version 1 with byte 20 = 1
constexpr uint32_t kJFKRateErrData = 4653;     // records or points past the end
constexpr uint32_t kJFKRateErrDot = 4654;
constexpr uint32_t kJFKRateErrFlat = 4655;     // x1 = x0

struct JFKRateResParser {
  const uint8_t* resource;
  uint32_t count;  // bytes 16-17, kept
  uint32_t flag;   // 1
  uint32_t recordNum;
  uint32_t pointNum;
};

JFKRateResParser* JFKCreateRateResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
// 4601 for null, else the memory manager's free result.
uint32_t JFKDeleteRateResParser(JFKRateResParser* p, JFKMemMgr* mem);

// The point {x0, y0, x1, y1} (signed) of an ink code's dot: 0, or 1 for a
// null argument, an unknown code, or a dot at or past the points (4654).
uint32_t JFKGetRateData2Point(const JFKRateResParser* p, int32_t out[4], uint32_t code, uint32_t dot);
// 32768 + 256 x (y0 (x1 - x) + y1 (x - x0)) / (x1 - x0), a factor in
// 1/65536; ~0 when the point cannot be read or x1 = x0 (4655).
uint32_t JFKGetCorrectValue(const JFKRateResParser* p, uint32_t code, uint32_t dot, int32_t x);

#endif
