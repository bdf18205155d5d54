// The correction-config resource ("HL<c"): maps two host-supplied names and
// two keys to a block of correction offsets per colour and dot size.
//
//   0 "HL<c"   8 u16 version: 2 (1-byte offsets) or 3 (2-byte offsets)
//   16/20/24 i32 offsets of the first name list, the second name list and
//   the mode table
//   name list: u8 count, count x {u8 length L, L name bytes, u8 value}
//   mode table: u8 count, count x {u8 key 1, u8 key 2, u8 list value 1,
//               u8 list value 2 (255 = any), i32 offset of an offset block}
//   offset block: u8 rows, u8 values per row w (1..4), rows x w values
//                 (255 or 65535 = empty slot)
//
// Every list, table and offset block must lie inside the resource.
#ifndef QZ_HALFTONE_JFKCFGRES_H
#define QZ_HALFTONE_JFKCFGRES_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKCfgErrNull = 4701;
constexpr uint32_t kJFKCfgErrTag = 4751;
constexpr uint32_t kJFKCfgErrVersion = 4752;
constexpr uint32_t kJFKCfgErrName1 = 4753;
constexpr uint32_t kJFKCfgErrName2 = 4754;
constexpr uint32_t kJFKCfgErrMode = 4755;
constexpr uint32_t kJFKCfgErrWidth = 4756;
constexpr uint32_t kJFKCfgErrRow = 4757;
constexpr uint32_t kJFKCfgErrBounds = 4758;  // a list, table or block past the end

// Length of the caller's name fields.
constexpr uint32_t kJFKCfgNameField = 32;

struct JFKCfgResParser {
  const uint8_t* resource;
  const uint8_t* list1;
  const uint8_t* list2;
  const uint8_t* modes;
  uint32_t valueSize;  // 1 or 2
};

struct JFKCorrectOffset {
  uint32_t count;
  uint32_t value[4];
};

// The parser, or null with the cause recorded (4751-4755, 4758).
JFKCfgResParser* JFKCreateCfgResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
uint32_t JFKDeleteCfgResParser(JFKCfgResParser* parser, JFKMemMgr* mem);  // 4701 for null
// 1 or 2; 0xFFFFFFFF for null.
uint32_t JFKGetIdPosSize(const JFKCfgResParser* parser);
// The offset block of the first mode record with these keys whose list
// values equal those of the names or are 255; null if none. A list record
// of length L matches a name (a field of 32 bytes, NUL-terminated when
// shorter) of at least L characters that begins with it; no match gives -1.
const uint8_t* JFKSearchCorrectMode(const JFKCfgResParser* parser, uint32_t key1, uint32_t key2, const char* name1,
                                    const char* name2, JFKMemcmpFunc cmp);
// The non-empty offsets of the row of (ink code, dot index) in the block:
// rows run by dither-offset order, each colour taking as many rows as it
// has dot sizes.
void JFKGetCorrectOffset(JFKCorrectOffset* out, const uint8_t* block, uint32_t inkCode, int32_t dotIndex,
                         uint32_t valueSize, const JFKClrMgr* clrMgr);

#endif
