// The dither resources of a print mode, read in place (little-endian; bytes
// 0-3 of each are not read):
//
//   switch (type 5)   4 signature FC F9 2E B8, 8 layout (1 one area, 2 several),
//                     9 colour count (<= 12), 10 area count (layout 2, <= 6);
//                     from 16 the area's table (layout 1) or one LE32 offset
//                     per area; a table is an LE16 matrix id per dither order
//   plain matrix      4 signature CF F9 2E 47, 8 and 9 = 3, 10 LE16 offset of
//     (type 6)        the thresholds, 12 W, 14 H, 16 LE32 4080, 22/23 bytes per
//                     threshold and depth (2/0: LE16 each; 1/4: 12 bits, two
//                     elements in three bytes), 24 shift, 26 0 = shift is
//                     vertical / 1 = horizontal, 27 = 0; thresholds row by row
//   UBEC matrix       4 signature E7 CB 0D 1E, 8 version 2, 12 element data
//     (type 6)        offset (= 72 + field at 68), 16 elements per block (16
//                     or 8), 20/24 block width/height, 28 block count, 32 W,
//                     36 H, 40 4080, 52/56 shift H/V, 60 = 0; per block and
//                     element an LE16 of order << 12 | threshold
//   offset (type 7)   4 signature E7 CB 0D FF, 8 version 1, 12 table offset,
//                     16 entry count; 6 bytes per dither order: H and V
//                     {multiplier, divisor, addend}
//
// Every table the parsers will read is checked against the resource's size
// when the parser is made; the parsers keep pointers into the resource.
#ifndef QZ_HALFTONE_JFKDTHRES_H
#define QZ_HALFTONE_JFKDTHRES_H

#include <cstddef>
#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKDthErrNull = 4901;
constexpr uint32_t kJFKDthErrSignature = 4951;   // neither a plain nor a UBEC matrix
constexpr uint32_t kJFKDthErrVersion = 4952;     // plain bytes 8/9, UBEC version
constexpr uint32_t kJFKDthErrScale = 4953;
constexpr uint32_t kJFKDthErrSize = 4954;
constexpr uint32_t kJFKDthErrShiftKind = 4955;
constexpr uint32_t kJFKDthErrDepth = 4956;
constexpr uint32_t kJFKDthErrReserved = 4957;
constexpr uint32_t kJFKDthErrPlainData = 4958;   // thresholds past the end
constexpr uint32_t kJFKDthErrUBECOffset = 4980;
constexpr uint32_t kJFKDthErrUBECScale = 4981;
constexpr uint32_t kJFKDthErrUBECSize = 4982;
constexpr uint32_t kJFKDthErrUBECElements = 4983;
constexpr uint32_t kJFKDthErrUBECShape = 4984;
constexpr uint32_t kJFKDthErrUBECWidth = 4985;
constexpr uint32_t kJFKDthErrUBECHeight = 4986;
constexpr uint32_t kJFKDthErrUBECBlockCount = 4987;
constexpr uint32_t kJFKDthErrUBECBothShifts = 4988;
constexpr uint32_t kJFKDthErrUBECShiftH = 4989;
constexpr uint32_t kJFKDthErrUBECShiftV = 4990;
constexpr uint32_t kJFKDthErrUBECReserved = 4991;
constexpr uint32_t kJFKDthErrUBECOrder = 4992;   // a block's orders are no permutation
constexpr uint32_t kJFKDthErrUBECData = 4993;    // elements past the end
constexpr uint32_t kJFKDthOffErrNull = 5001;
constexpr uint32_t kJFKDthOffErrSignature = 5051;
constexpr uint32_t kJFKDthOffErrVersion = 5052;
constexpr uint32_t kJFKDthOffErrEntry = 5053;
constexpr uint32_t kJFKDthOffErrDivisor = 5054;
constexpr uint32_t kJFKDthOffErrData = 5055;
constexpr uint32_t kJFKDthSwcErrNull = 5101;
constexpr uint32_t kJFKDthSwcErrSignature = 5151;
constexpr uint32_t kJFKDthSwcErrLayout = 5152;
constexpr uint32_t kJFKDthSwcErrColor = 5153;
constexpr uint32_t kJFKDthSwcErrArea = 5154;
constexpr uint32_t kJFKDthSwcErrColorCount = 5155;
constexpr uint32_t kJFKDthSwcErrAreaCount = 5156;
constexpr uint32_t kJFKDthSwcErrData = 5157;

constexpr uint32_t kJFKDthKindPlain = 0;
constexpr uint32_t kJFKDthKindUBEC = 1;

struct JFKDthSwcResParser {
  const uint8_t* resource;
  uint32_t colorNum;
  uint32_t areaNum;
  const uint8_t* table[6];  // per area: colorNum LE16 ids
};

struct JFKDthResParser {
  const uint8_t* data;  // thresholds (plain) or element words (UBEC)
  uint32_t scale;       // 4080
  uint32_t width, height;
  uint32_t shiftH, shiftV;
  uint32_t kind;  // kJFKDthKindPlain or kJFKDthKindUBEC
  uint32_t bits;  // 12 or 16 (plain)
  uint32_t blockSize, blockW, blockH, blockNum;  // UBEC
};

struct JFKDthOffResParser {
  const uint8_t* table;
  uint32_t entryNum;
};

// Parsers over size bytes; null on failure with the cause in the engine's
// error record. The compare function tests the signatures (memcmp).
JFKDthSwcResParser* JFKCreateDthSwcResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
JFKDthResParser* JFKCreateDthResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
JFKDthOffResParser* JFKCreateDthOffResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
// 5101, 4901, 5001 for null, else the memory manager's free result.
uint32_t JFKDeleteDthSwcResParser(JFKDthSwcResParser* p, JFKMemMgr* mem);
uint32_t JFKDeleteDthResParser(JFKDthResParser* p, JFKMemMgr* mem);
uint32_t JFKDeleteDthOffResParser(JFKDthOffResParser* p, JFKMemMgr* mem);

// Matrix id of (area, dither order); ~0 for null, and with 5154 or 5153
// for an area or an order beyond the counts.
uint32_t JFKGetDthResNo(const JFKDthSwcResParser* p, uint32_t area, uint32_t color);
uint32_t JFKGetDthSwcResAreaNum(const JFKDthSwcResParser* p);  // 0 for null

// Matrix getters; ~0 for null. The threshold of (x, y) reads plain
// matrices only; the UBEC getters give ~0 for a plain matrix, and so for a
// block or element outside the matrix.
uint32_t JFKGetDthThresh(const JFKDthResParser* p, uint32_t x, uint32_t y);
uint32_t JFKGetDthSizeH(const JFKDthResParser* p);
uint32_t JFKGetDthSizeV(const JFKDthResParser* p);
uint32_t JFKGetDthShiftH(const JFKDthResParser* p);
uint32_t JFKGetDthShiftV(const JFKDthResParser* p);
uint32_t JFKGetDthResType(const JFKDthResParser* p);
uint32_t JFKGetDthUBECThresh(const JFKDthResParser* p, uint32_t block, uint32_t element);
uint32_t JFKGetDthUBECOrder(const JFKDthResParser* p, uint32_t block, uint32_t element);
uint32_t JFKGetDthUBECBlockNum(const JFKDthResParser* p);
uint32_t JFKGetDthUBECBlockNumH(const JFKDthResParser* p);
uint32_t JFKGetDthUBECBlockNumV(const JFKDthResParser* p);
uint32_t JFKGetDthUBECBlockSize(const JFKDthResParser* p);
uint32_t JFKGetDthUBECBlockSizeH(const JFKDthResParser* p);
uint32_t JFKGetDthUBECBlockSizeV(const JFKDthResParser* p);

// Offset of a dither order for a matrix of the given size: multiplier x
// size / divisor + addend. ~0 for null, with 5053 for an order beyond the
// entries and 5054 for divisor 0. The area is not read: one table serves
// every area.
uint32_t JFKGetDthOffsetH(const JFKDthOffResParser* p, uint32_t area, uint32_t order, uint32_t size);
uint32_t JFKGetDthOffsetV(const JFKDthOffResParser* p, uint32_t area, uint32_t order, uint32_t size);

#endif
