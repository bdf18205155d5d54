// The dither resource manager of one intent: the matrix parsers of up to 6
// dither areas and 12 dither orders (from the switch resource, or one area
// of one matrix when the switch id names a matrix itself), and the offset
// parser. Parsers of equal ids are one object. Colours are asked for by
// output ink code; the colour manager maps a code to its dither order.
#ifndef QZ_HALFTONE_JFKDTHRESMGR_H
#define QZ_HALFTONE_JFKDTHRESMGR_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKDthRes.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKResMgr.h"

constexpr uint32_t kJFKDthResMgrErrNull = 4801;

struct JFKDthResMgr {
  uint32_t areaNum;                 // 1..6
  JFKDthResParser* matrix[6][12];   // by dither order; null where none is named
  JFKDthOffResParser* offset;
  const JFKClrMgr* clrMgr;
};

// Null when the colour manager has no 1..12 colours, the switch, a matrix
// or the offset resource is missing or malformed, or memory runs out.
JFKDthResMgr* JFKCreateDthResMgr(uint32_t switchId, uint32_t offsetId, const JFKClrMgr* clrMgr, JFKMemcmpFunc cmp,
                                 JFKResMgr* resMgr, JFKMemMgr* mem);
// 4801 for null; else deletes each parser once and the manager, returning
// the first failing code.
uint32_t JFKDeleteDthResMgr(JFKDthResMgr* mgr, JFKMemMgr* mem);
uint32_t JFKGetDthResAreaNum(const JFKDthResMgr* mgr);  // 0 for null

// The matrix of (area, output ink code), null for a bad argument, a code
// without a dither order or an empty slot.
const JFKDthResParser* JFKGetDthResMgrMatrix(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);

// Per (area, output ink code); ~0 for a bad argument, a code without a
// dither order or an empty slot.
uint32_t JFKGetDthResMgrSizeH(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrSizeV(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrShiftH(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrShiftV(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
// The offset of the colour's dither order for its matrix's width (H) or
// height (V).
uint32_t JFKGetDthResMgrOffsetH(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrOffsetV(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
// Threshold of pixel (x, y) of the matrix; a UBEC matrix is read through its
// blocks: the pixel's element position within its block gives the element
// (by its order) whose threshold it takes.
uint32_t JFKGetDthResMgrThresh(const JFKDthResMgr* mgr, uint32_t area, uint32_t code, uint32_t x, uint32_t y);
// Threshold and rank of element e of a block of bw x bh pixels: a UBEC
// matrix must have that block shape and gives the element's own threshold
// and order; a plain matrix is cut into such blocks row by row and the rank
// is the number of the block's thresholds below the element's (the first
// position of its value in the sorted block).
uint32_t JFKGetDthResMgrUBECThresh(const JFKDthResMgr* mgr, uint32_t area, uint32_t code, uint32_t block,
                                   uint32_t element, uint32_t bw, uint32_t bh, uint32_t* rank);
uint32_t JFKGetDthResMgrUBECBlockNum(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrUBECBlockNumH(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrUBECBlockNumV(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrUBECBlockSize(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrUBECBlockSizeH(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
uint32_t JFKGetDthResMgrUBECBlockSizeV(const JFKDthResMgr* mgr, uint32_t area, uint32_t code);
// 1 when both slots hold the same matrix, 0 when they differ, ~0 when
// either is empty.
uint32_t JFKIsSameDth(const JFKDthResMgr* mgr, uint32_t area1, uint32_t code1, uint32_t area2, uint32_t code2);

#endif
