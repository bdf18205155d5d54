// The dither data manager of one intent: for every dither area, the
// threshold matrix of each output colour laid out for the binariser
// (JFKDthSingleInfo), optionally its per-block thresholds and ranks
// (JFKDthUBECSingleInfo), and the colour's x and y offsets. Built once per
// job from the read controller's dither resource manager; colours that use
// one matrix share one info. Slots are indexed by output colour index 0-11.
#ifndef QZ_HALFTONE_JFKZRAS2DTHDATA_H
#define QZ_HALFTONE_JFKZRAS2DTHDATA_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKDthResMgr.h"
#include "halftone/engine/JFKMemMgr.h"

struct JFKResReadController;

constexpr uint32_t kJFKDthDataErrOddSize = 6951;  // order kind 2 needs even W and H
constexpr uint32_t kJFKDthDataErrNull = 6901;
constexpr uint32_t kJFKDthOffDataErrNull = 7001;
constexpr uint32_t kJFKDthDataMgrErrNull = 7311;

// Matrix layout for the binariser. Order kind 1: rows of `stride` entries,
// each row's W thresholds followed by stride - W entries from the start of
// row (y + shift V) mod H, so a kernel may read a few entries past W without
// wrapping; the stride is W, or (update pixel + W) rounded down to even when
// the update pixel is above 1. Order kind 2: row pairs, per column the
// entries of row y and y + 1 side by side (stride = 2 W entries per pair).
// With 2 data bytes the entries are u16 (two per u32 word, the first in the
// low half), with 4 bytes u32. Every entry is the threshold plus the
// threshold addition.
struct JFKDthSingleInfo {
  uint32_t width;
  uint32_t height;
  uint32_t shiftH;
  uint32_t shiftV;
  union {
    uint16_t* thresh16;
    uint32_t* thresh32;
  };
  uint32_t stride;  // entries per stored row
};

struct JFKDthUBECSingleInfo {
  uint32_t blockW;
  uint32_t blockH;
  uint32_t blocksH;  // blocks per row
  uint32_t blocksV;  // blocks per column
  uint32_t shiftH;
  uint32_t shiftV;
  uint32_t* thresh;  // per block, per element
  uint32_t* rank;    // per block, per element
};

struct JFKDthOffSingleInfo {
  uint32_t x;
  uint32_t y;
};

struct JFKZRAS2DthData {
  JFKDthSingleInfo* info[12];
  JFKDthUBECSingleInfo* ubec[12];
};

struct JFKZRAS2DthDataMgr {
  int32_t areaNum;
  int32_t dataNum;  // distinct infos built
  JFKZRAS2DthData* data[6];
  JFKDthOffSingleInfo* off[6];  // 12 per area, 0 beyond the colour count
};

// How the matrices are laid out: order kind (1, 2), threshold addition,
// data bytes (2, 4), update pixel, UBEC block kind (1 the matrix's own
// blocks, 2 4 x 4, 3 4 x 2, 4 2 x 4), data type (1 matrix, 2 UBEC, 3 both).
struct JFKDthDataParam {
  uint32_t order;
  uint32_t addition;
  uint32_t bytes;
  uint32_t updatePixel;
  uint32_t blockKind;
  uint32_t dataType;
};

// The manager of the intent, null on a bad argument or no memory. An
// intent without a dither resource manager gets an empty one (area count
// 0); an area whose data or offsets cannot be built keeps null there.
JFKZRAS2DthDataMgr* JFKCreateZRAS2DthDataMgr(const JFKResReadController* ctrl, uint32_t intent, uint32_t order,
                                             uint32_t addition, uint32_t bytes, uint32_t updatePixel,
                                             uint32_t blockKind, uint32_t dataType, const JFKClrMgr* clrMgr,
                                             JFKMemMgr* mem);
// 7311 for null; frees every info once, the areas, the offset tables and
// the manager.
uint32_t JFKDeleteZRAS2DthDataMgr(JFKZRAS2DthDataMgr* mgr, JFKMemMgr* mem);

// The dither data of one area; slots whose matrix an earlier area or an
// earlier colour of this area already laid out share that info (the
// manager's distinct count grows by the infos built). Null on failure,
// leaving nothing built behind.
JFKZRAS2DthData* JFKCreateZRAS2DthData(const JFKDthResMgr* res, uint32_t area, const JFKDthDataParam& param,
                                       JFKZRAS2DthDataMgr* mgr, const JFKClrMgr* clrMgr, JFKMemMgr* mem);
// 6901 for null; frees each info of the area once and the area.
uint32_t JFKDeleteZRAS2DthData(JFKZRAS2DthData* data, JFKMemMgr* mem);
// The offsets of an area: 12 entries; null when an offset cannot be read.
JFKDthOffSingleInfo* JFKCreateZRAS2DthOffData(const JFKDthResMgr* res, uint32_t area, const JFKClrMgr* clrMgr,
                                              JFKMemMgr* mem);
uint32_t JFKDeleteZRAS2DthOffData(JFKDthOffSingleInfo* off, JFKMemMgr* mem);  // 7001 for null

// -1 for null.
int32_t JFKGetZRAS2DthAreaNum(const JFKZRAS2DthDataMgr* mgr);
int32_t JFKGetZRAS2DthDataNum(const JFKZRAS2DthDataMgr* mgr);
// With one area the area is ignored; otherwise a negative area or one at or
// past the count gives null, as does a colour index above 11.
JFKZRAS2DthData* JFKGetZRAS2DthDataMgrDthInfo(const JFKZRAS2DthDataMgr* mgr, int32_t area);
JFKDthOffSingleInfo* JFKGetZRAS2DthDataMgrDthOffInfo(const JFKZRAS2DthDataMgr* mgr, int32_t area);
JFKDthSingleInfo* JFKGetZRAS2DthDataMgrDthSingleInfo(const JFKZRAS2DthDataMgr* mgr, int32_t area, uint32_t k);
JFKDthUBECSingleInfo* JFKGetZRAS2DthDataMgrUBECSingleInfo(const JFKZRAS2DthDataMgr* mgr, int32_t area, uint32_t k);
JFKDthOffSingleInfo* JFKGetZRAS2DthDataMgrDthOffSingleInfo(const JFKZRAS2DthDataMgr* mgr, int32_t area, uint32_t k);
JFKDthSingleInfo* JFKGetZRAS2DthDataSingleInfo(const JFKZRAS2DthData* data, uint32_t k);
JFKDthUBECSingleInfo* JFKGetZRAS2DthDataUBECSingleInfo(const JFKZRAS2DthData* data, uint32_t k);
JFKDthOffSingleInfo* JFKGetDthOffSingle(JFKDthOffSingleInfo* off, uint32_t k);

// The distinct matrix infos of all areas in first-seen order (area by
// area, colour index 0-11) written to list (room for 72); their number.
int32_t JFKGetZRAS2DthSingleInfoDataList(const JFKZRAS2DthDataMgr* mgr, JFKDthSingleInfo** list);
// Position of the colour's info in the list; ~0 when it is absent or its
// position is not below the manager's distinct count.
uint32_t JFKSherchZRAS2DthSingleInfoData(const JFKZRAS2DthDataMgr* mgr, JFKDthSingleInfo* const* list,
                                         uint32_t listLen, int32_t area, uint32_t k);

#endif
