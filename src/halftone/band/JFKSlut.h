// The screen table ("SLUT") of the page-image route: the printer halftones
// the page itself, so at engine job start the engine gathers its colour
// table, grid, dot-size (SML) data, dither matrices and dither offsets into
// one little-endian blob of typed records, which the band front end sends
// after its `slut` command.
//
//   record  LE32 type, LE32 size, then size bytes of body (zero-filled to a
//           multiple of 4, the filling counted in the size)
//   order   LUT per intent, grid, SML per output colour, dither header,
//           matrix records, three area-index records per output colour,
//           dither offset per output colour, end {0, 0}
//
// Every writer runs twice: a sizing pass on a cursor without a buffer, then
// the write pass into a buffer of exactly that size.
#ifndef QZ_HALFTONE_JFKSLUT_H
#define QZ_HALFTONE_JFKSLUT_H

#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKMemMgr;
struct JFKResReadController;
struct JFKSmlTable;

constexpr uint32_t kJFKSlutErrNull = 7101;
constexpr uint32_t kJFKZRAS3ErrDutyNotBlock = 7151;
constexpr uint32_t kJFKZRAS3ErrDutyFactor = 7152;

// Record types of the fixed records.
constexpr uint32_t kJFKSlutLut3D = 0x30;
constexpr uint32_t kJFKSlutLut4D = 0x10;  // intent 1: 0x11
constexpr uint32_t kJFKSlutLutGRYX = 0x20;
constexpr uint32_t kJFKSlutGrid = 0x20001;
constexpr uint32_t kJFKSlutDitherHead = 0x40000;
constexpr uint32_t kJFKSlutDitherMatrix = 0x40010;  // + matrix index
constexpr uint32_t kJFKSlutEnd = 0;

// The blob of one engine instance, from its memory manager.
struct JFKZRAS3Data {
  uint8_t* data;
  uint32_t size;
};

// A write cursor: `at` is null in the sizing pass. Bytes that would pass
// `end` are not written and mark the cursor overrun, so a write pass that
// disagrees with its sizing pass fails instead of writing past the blob.
struct JFKSlutCursor {
  uint8_t* at;
  uint8_t* end;
  bool overrun;
};

// Cursor writers: write when the cursor has a buffer, advance, and return
// the byte count (4, 2, 1, n) in both passes.
uint32_t JFKWriteLe4Byte(JFKSlutCursor* cur, uint32_t v);
uint32_t JFKWriteLe2Byte(JFKSlutCursor* cur, uint32_t v);
uint32_t JFKWrite1Byte(JFKSlutCursor* cur, uint32_t v);
uint32_t JFKWrite0(JFKSlutCursor* cur, uint32_t n);
// An LE16 (low 16 bits of v) at an address.
void JFKWriteLe2ByteCore(uint8_t* at, uint32_t v);
// The 8-byte record header at an address (nothing when null); returns 8.
uint32_t JFKWriteSlutHeader(uint8_t* at, uint32_t type, uint32_t size);
// Filling after n body bytes: (-n) mod 4, and n mod 2.
constexpr uint32_t JFKGetBurySizeAlign4(uint64_t n) { return static_cast<uint32_t>((4 - n % 4) % 4); }
constexpr uint32_t JFKGetBurySizeAlign2(uint64_t n) { return static_cast<uint32_t>(n % 2); }

// Record types of an output colour by its ink code: SML, area index of
// area 0..2, dither offset; 0 for an ink code without records.
uint32_t SmlResIdTable(int32_t inkCode);
uint32_t DthIndexResIdTable(int32_t inkCode, uint32_t area);
uint32_t DthOffResIdTable(int32_t inkCode);

// What the writers take from the job: the mode's ink-set id, OUT_BIT (the
// dot code), LUT type (3, 4 or 17) and grid count, and the names the
// correction config is searched by.
struct JFKSlutSource {
  const JFKZRAS2Data* set;          // the eight data sets (user LUT and UBEC unused)
  const JFKResReadController* ctrl;
  const JFKClrMgr* clr;
  uint32_t gridNum;
  uint32_t inkSetId;
  uint32_t outBit;
  uint32_t lutType;
  JFKMemMgr* mem;  // holds the LUT tables, so their sizes can be checked
};

// Record writers: the bytes added (header included), 0 on failure.
uint32_t JFKGetSlutLut(JFKSlutCursor* cur, const JFKSlutSource& src, uint32_t intent);
uint32_t JFKGetSlutGrid(JFKSlutCursor* cur, const JFKSlutSource& src);
uint32_t JFKGetSlutSmlFmt2(JFKSlutCursor* cur, const JFKSlutSource& src);
uint32_t JFKGetSlutDither(JFKSlutCursor* cur, const JFKSlutSource& src);
uint32_t JFKGetSlutDitherOffset(JFKSlutCursor* cur, const JFKSlutSource& src);

// One colour's SML record body and header.
struct JFKSlutSmlColour {
  uint32_t type;
  const JFKSmlTable* table;
  uint32_t offsetCount[6];    // correction offsets per dot size
  uint32_t offset[6][4];
  uint32_t idPosSize;         // 1 or 2; 0 = no rate blocks
  int32_t ratePoint[6][4];    // x0, y0, x1, y1 per dot size
  const uint32_t* indexTable; // 256 entries, null = identity (block left out)
};
uint32_t WriteSmlFmt2(JFKSlutCursor* cur, const JFKSlutSmlColour& c);

// The whole blob into buf (size bytes), or only its size when buf is null:
// the total byte count, 0 on failure.
uint32_t CreateSlutResource(uint8_t* buf, uint32_t size, const JFKSlutSource& src);

// Builds the data sets the page-image route needs, writes the blob and
// frees the data sets again. needs says what the print mode needs (LUT
// type, grid count, clear-ink modes, SML tone count); the dither layout is
// the route's own. smlDuty are the two per-intent multi-duty-factor blocks
// (null = none). Null on failure; 7151 / 7152 recorded when neither the
// multi duty factors nor the option record's duty-factor block are valid.
JFKZRAS3Data* JFKCreateZRAS3Data(const JFKResReadController* ctrl, const JFKZRAS2DataNeeds* needs,
                                 const _JFK_HALFTONE_INFO* ht, const uint32_t* const smlDuty[2],
                                 const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr,
                                 JFKMemMgr* mem, const _JFK_OPTION_INFO* option);
// Frees the blob and its record; 7101 for null.
uint32_t JFKDeleteZRAS3Data(JFKZRAS3Data* blob, JFKMemMgr* mem);
// 0, or 7101 when an argument is null.
uint32_t JFKGetSlut(const JFKZRAS3Data* blob, uint8_t** data, uint32_t* size);

#endif
