// The colour manager of one ink set: the output colours of the colour
// conversion, the ink channels of the LUT resource, the inks the printer
// really receives and the planes that are binarised, each in its order.
// Ink codes are small integers; 0x100 on a halftone code marks the second
// (upper-dot) plane of the ink in the low byte.
#ifndef QZ_HALFTONE_JFKCLRMGR_H
#define QZ_HALFTONE_JFKCLRMGR_H

#include <cstdint>

#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKClrMgrErrNull = 3301;

struct JFKClrMgr {
  const int32_t* pOutputRow;  // the ink set's output row: count, codes
  uint32_t dotNum[12];        // dot sizes per output colour, 0 beyond the count
  int32_t dthOffOrder[12];    // dither-offset order per output colour, -1 beyond
  int32_t realOutputNum;
  int32_t realOutputCode[12];  // -1 beyond the count
  int32_t halftoneNum;
  uint32_t halftoneCode[12];  // 0xFFFFFFFF beyond the count
  const int32_t* pLutRow;     // the ink set's LUT row: count, codes
};

// Null for an unknown ink set, a special dot code (bits 4-7) without its
// dot-size row or with a row of another length, or an ink set with special
// real outputs and an ordinary dot code.
JFKClrMgr* JFKCreateClrMgr(uint32_t inkSetId, uint32_t dotCode, uint32_t blackInkCode, JFKMemMgr* mem);
// 3301 for null, else the memory manager's free result.
uint32_t JFKDeleteClrMgr(JFKClrMgr* mgr, JFKMemMgr* mem);

// Table rows: the address of the row's count (codes follow), null if none.
const int32_t* JFKGetBaseOutputTable(uint32_t id);
const int32_t* JFKGetLutTable(uint32_t id);
const int32_t* JFKGetSpecialOutputTable(uint32_t id);
const int32_t* JFKGetSpecialHalftoneTable(uint32_t id);
// The address of the row's count (dot-size counts follow).
const int32_t* JFKGetSpecialDotTable(uint32_t id, uint32_t dotCode);

// Counts are 0 for a null manager; every other getter gives -1 for a null
// manager or an index outside the list. Orders compare the code's low byte,
// except the halftone order, which compares nine bits.
uint32_t JFKGetOutputColorNum(const JFKClrMgr* mgr);
int32_t JFKGetOutputColorCode(const JFKClrMgr* mgr, uint32_t i);
int32_t JFKGetOutputColorOrder(const JFKClrMgr* mgr, uint32_t code);
uint32_t JFKGetOutputDotNum(const JFKClrMgr* mgr, uint32_t i);  // 0 outside the list
int32_t JFKGetOutputDthOffOrder(const JFKClrMgr* mgr, uint32_t i);
int32_t JFKGetOutputColorOrderByDthOff(const JFKClrMgr* mgr, int32_t order);

uint32_t JFKGetLutColorNum(const JFKClrMgr* mgr);
int32_t JFKGetLutColorCode(const JFKClrMgr* mgr, uint32_t i);
int32_t JFKGetLutColorOrder(const JFKClrMgr* mgr, uint32_t code);

uint32_t JFKGetRealOutputColorNum(const JFKClrMgr* mgr);
int32_t JFKGetRealOutputColorCode(const JFKClrMgr* mgr, uint32_t i);
int32_t JFKGetRealOutputColorOrder(const JFKClrMgr* mgr, uint32_t code);

uint32_t JFKGetHalftoneColorNum(const JFKClrMgr* mgr);
int32_t JFKGetHalftoneColorCode(const JFKClrMgr* mgr, uint32_t i);
int32_t JFKGetHalftoneColorOrder(const JFKClrMgr* mgr, uint32_t code);
// 1 when the code is a halftone plane with bit 0x100, 0 when it is one
// without it, -1 when it is none.
int32_t JFKIsV6UpperColor(const JFKClrMgr* mgr, uint32_t code);
// Output index of the ink of halftone plane i (0..11), -1 if none.
int32_t JFKGetOutputColorOrderByHalftoneIndex(const JFKClrMgr* mgr, uint32_t i);

#endif
