// The data-shift table: for each raster line and colour, which of the two
// heads print it, with which nozzle and which SML rate. This system only
// uses the built-in table, in which one head prints every colour, the
// nozzle is the raster line and the rate is 255; a host-supplied pair of
// data-shift functions is refused.
#ifndef QZ_HALFTONE_JFKDATASHIFT_H
#define QZ_HALFTONE_JFKDATASHIFT_H

#include <cstdint>

struct JFKMemMgr;
struct JFKClrMgr;

constexpr uint32_t kJFKDataShiftErrLine = 10105;
constexpr uint32_t kJFKDataShiftNoNozzle = 0xFFFF;
constexpr uint32_t kJFKDataShiftEntryBytes = 6;

// The host's data-shift function and its context, either may be null.
struct JFKDataShiftFuncPair {
  void* pfnDataShift;
  void* pvContext;
};

// Entry bytes: LE16 nozzle of head 0, LE16 nozzle of head 1, rate of head 0,
// rate of head 1; nozzle 0xFFFF marks a head that does not print.
struct JFKDataShift {
  uint32_t rowIndex[12];  // per colour, entries into a line's row
  uint32_t rowStride;     // entries per line
  uint32_t lastLine;
  uint32_t entryStride;   // entries between neighbours; 0 = one shared entry
  const uint8_t* table;
  uint8_t defaultEntry[kJFKDataShiftEntryBytes];
};

// New object in the built-in state, or null on a failed allocation or a
// refused pair.
JFKDataShift* JFKCreateDataShift(const JFKDataShiftFuncPair* pair, const JFKClrMgr* clr,
                                 JFKMemMgr* mem);
// 0 after resetting to the built-in table; 1 for a null object or a pair
// with both words set (then the object is left as it was).
uint32_t JFKSetDataShiftDataShift(JFKDataShift* ds, const JFKDataShiftFuncPair* pair,
                                  const JFKClrMgr* clr);

// Queries of binarisation. A line beyond the table records 10105 and gives
// the query's failure value, as do a null object, a colour outside 0..11
// and a head other than 0 or 1.
// Heads printing the colour on the line: 0 when head 0 does not, 1 when
// head 1 does not, else 2.
uint32_t JFKGetUseHeadNum(const JFKDataShift* ds, uint32_t line, int32_t color);
// The head's SML rate, 0 when it does not print.
uint32_t JFKGetUseSmlRate(const JFKDataShift* ds, uint32_t line, int32_t color, int32_t head);
// The head's nozzle (the line itself for a table of one shared entry), -1
// when it does not print.
int32_t JFKGetUseNozzleNumber(const JFKDataShift* ds, uint32_t line, int32_t color, int32_t head);
// 1 for null, a negative line or one beyond the table; else 0.
uint32_t JFKDataShiftGetCorrection(const JFKDataShift* ds, int32_t line);
// -1 null, 0 in the built-in state, 1 otherwise.
int32_t JFKIsDataShiftCorrection(const JFKDataShift* ds);

#endif
