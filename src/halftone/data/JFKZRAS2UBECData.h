// UBEC data: block-coded halftone tables. The page is cut into dither
// blocks of 8 pixels (4 x 2 or 2 x 4) or 16 pixels (4 x 4); one code per
// block says how many of its pixels carry a large, a medium and a small
// dot, and the block's rank order says which pixels those are. Per
// halftone colour the tables turn a block's tone into that code and the
// code into the block's 2-bit dot pattern:
//
//   pre-decode   u8, W per block: the tone at which each step of the
//                block's step list begins (the list closes with 255)
//   encode       u16, W per block: the post-decode index of each step
//                (entry 0 is 0, no dot)
//   post-decode  u32, P entries: 2-bit codes of (large a, medium b, small
//                c) dots, most significant first c x 01, b x 10, a x 11;
//                zero after the last (a, b, c)
//   order        8 bytes per block: the pixels' ranks, 3 bits each (8
//                pixels) or 4 bits (16), least significant first
//
// P is 256 for 8-pixel blocks and 1024 for 16; W is 32 or 64 by the encode
// step. Built once per job from the colour's SML rates, the dither data's
// block thresholds and ranks, and the LUT slice's double-gamma tables.
#ifndef QZ_HALFTONE_JFKZRAS2UBECDATA_H
#define QZ_HALFTONE_JFKZRAS2UBECDATA_H

#include <cstdint>

struct JFKClrMgr;
struct JFKMemMgr;
struct JFKZRAS2DthDataMgr;
struct JFKZRAS2LutSlc;
struct JFKZRAS2SmlDataMgr;

constexpr uint32_t kJFKUBECMgrErrNull = 7511;
constexpr uint32_t kJFKUBECMgrErrAreas = 7551;  // dither data with more than one area
constexpr uint32_t kJFKUBECDataErrNull = 7601;
constexpr uint32_t kJFKUBECDataErrNoDbg = 7651;  // LUT slice without double-gamma tables

// One colour's tables; shared by colours with the same block info and the
// same SML record.
struct JFKZRAS2UBECColorData {
  uint8_t* preDec;
  uint16_t* enc;
  uint32_t* postDec;
  uint8_t* order;
  uint32_t blockW;
  uint32_t blockH;
  uint32_t blocksH;  // blocks per row
  uint32_t blocksV;  // blocks per column
  uint32_t shiftH;
  uint32_t shiftV;
  uint32_t postNum;  // P
  uint32_t tableW;   // W
};

// The data of one area: a colour data per halftone colour index (null
// beyond the halftone colour count).
struct JFKZRAS2UBECData {
  JFKZRAS2UBECColorData* color[12];
};

struct JFKZRAS2UBECDataMgr {
  int32_t areaNum;  // 1
  int32_t dataNum;  // distinct colour data built
  JFKZRAS2UBECData* data[6];
};

// The manager of one intent from its LUT slice (double-gamma tables), SML
// data manager (set 0) and dither data manager (which must hold UBEC infos
// in one area; more areas record 7551). encodeStep 1, 2 or 3 chooses W;
// smlCalib 1 takes each colour's corrected SML rates instead of the read
// ones; tableType must be 1. Null on any failure.
JFKZRAS2UBECDataMgr* JFKCreateZRAS2UBECDataMgr(const JFKZRAS2LutSlc* slc, const JFKZRAS2SmlDataMgr* sml,
                                               const JFKZRAS2DthDataMgr* dth, uint32_t encodeStep,
                                               uint32_t smlCalib, uint32_t tableType, const JFKClrMgr* clr,
                                               JFKMemMgr* mem);
// The data of one area (counted in the manager's distinct count); null on
// failure with nothing of it left behind. A LUT slice without double-gamma
// tables records 7651.
JFKZRAS2UBECData* JFKCreateZRAS2UBECData(const JFKZRAS2LutSlc* slc, const JFKZRAS2SmlDataMgr* sml,
                                         const JFKZRAS2DthDataMgr* dth, uint32_t area, uint32_t encodeStep,
                                         uint32_t smlCalib, uint32_t tableType, JFKZRAS2UBECDataMgr* mgr,
                                         const JFKClrMgr* clr, JFKMemMgr* mem);
// 7511 for null; frees every area's data and the manager.
uint32_t JFKDeleteZRAS2UBECDataMgr(JFKZRAS2UBECDataMgr* mgr, JFKMemMgr* mem);
// 7601 for null; frees each colour data once (its four tables and itself),
// then the area.
uint32_t JFKDeleteZRAS2UBECData(JFKZRAS2UBECData* data, JFKMemMgr* mem);

// The area's data (the manager has one area, so the area is not looked at);
// null for a null manager or another area count.
JFKZRAS2UBECData* JFKGetZRAS2UBECDataMgrUBECInfo(const JFKZRAS2UBECDataMgr* mgr, int32_t area);
// The colour data of halftone colour index k (0-11); null otherwise.
JFKZRAS2UBECColorData* JFKGetZRAS2UBECDataMgrDblDecSingleInfo(const JFKZRAS2UBECDataMgr* mgr, int32_t area,
                                                              uint32_t k);
JFKZRAS2UBECColorData* JFKGetZRAS2UBECDataDblDecSingleInfo(const JFKZRAS2UBECData* data, uint32_t k);
// The area count; 0xFFFFFFFF for null.
uint32_t JFKGetZRAS2UBECAreaNum(const JFKZRAS2UBECDataMgr* mgr);

// Block count of a colour data (blocks per row x per column), in 64 bits.
inline uint64_t JFKGetZRAS2UBECBlockNum(const JFKZRAS2UBECColorData* d) {
  return uint64_t{d->blocksH} * d->blocksV;
}

#endif
