// RH data: the halftoning resources in the form a printer that halftones
// by itself needs. At the job start of an instance with job-mode bit 2 the
// engine builds its own LUT slices, SML, dither and UBEC data, writes each
// table as a block of little-endian bytes, and keeps an index record that
// points at the blocks (_JFK_RH_INDEX, include/jfk_engine.h) and a common
// record. The getters hand out records of native pointers into the blocks,
// valid until the instance is deleted; everything comes from the instance's
// memory manager and goes with it.
#ifndef QZ_HALFTONE_JFKRHDATA_H
#define QZ_HALFTONE_JFKRHDATA_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKAdditionalLut;
struct JFKClrMgr;
struct JFKHtController;
struct JFKMemMgr;
struct JFKResReadController;
struct JFKZRAS2Data;

// Codes of the build (first one recorded wins).
constexpr uint32_t kJFKRHErrColours = 7201;      // more than 8 colours, a colour off the LUT, a null argument
constexpr uint32_t kJFKRHErrInkCount = 7211;     // a colour count the printer has no LUT form for
constexpr uint32_t kJFKRHErrIntents = 7212;      // more than two intents
constexpr uint32_t kJFKRHErrGRYXColours = 7213;  // monochrome photo with other than 6 or 8 colours
constexpr uint32_t kJFKRHErrDitherNum = 7214;    // follows 7702
constexpr uint32_t kJFKRHErrDutyNotBlock = 7251;
constexpr uint32_t kJFKRHErrIntentNum = 7252;    // the mode has not 1 or 2 intents
constexpr uint32_t kJFKRHErrDutyFactor = 7253;
constexpr uint32_t kJFKRHErrDitherOffset = 7701;  // an offset the index cannot hold (y not 0, x past 16 bits)
constexpr uint32_t kJFKRHErrDitherMatrices = 7702;
constexpr uint32_t kJFKRHErrDitherWidth = 7703;
constexpr uint32_t kJFKRHErrDitherHeight = 7704;
constexpr uint32_t kJFKRHErrDitherShiftV = 7705;
constexpr uint32_t kJFKRHErrDitherShape = 7706;  // matrices of different width, height or shift H
constexpr uint32_t kJFKRHErrNoLut = 7801;
constexpr uint32_t kJFKRHErrNoGRYXLut = 7802;
constexpr uint32_t kJFKRHErrSmlNum = 7901;
constexpr uint32_t kJFKRHErrUbecNum = 8501;
constexpr uint32_t kJFKRHErrUbecBlock = 8502;
constexpr uint32_t kJFKRHErrUbecWidth = 8503;
// Codes of the getters.
constexpr uint32_t kJFKRHErrNull = 7201;
constexpr uint32_t kJFKRHErrCommonNull = 7220;
constexpr uint32_t kJFKRHErrCommonMem = 7221;
constexpr uint32_t kJFKRHErrLutNull = 7230;
constexpr uint32_t kJFKRHErrLutNoData = 7231;
constexpr uint32_t kJFKRHErrLutMem = 7233;
constexpr uint32_t kJFKRHErrLutAbsent = 7234;  // + kind (0, 1, 2)
constexpr uint32_t kJFKRHErrLutKind = 7237;
constexpr uint32_t kJFKRHErrDitherNull = 7240;
constexpr uint32_t kJFKRHErrDitherKind = 7241;
constexpr uint32_t kJFKRHErrDitherNoData = 7242;
constexpr uint32_t kJFKRHErrDitherMem = 7243;
constexpr uint32_t kJFKRHErrDitherNone = 7245;
constexpr uint32_t kJFKRHErrUbecNull = 7261;
constexpr uint32_t kJFKRHErrUbecNoData = 7262;
constexpr uint32_t kJFKRHErrUbecMem = 7263;
constexpr uint32_t kJFKRHErrUbecCount = 7264;
constexpr uint32_t kJFKRHErrUbecNone = 7265;
constexpr uint32_t kJFKRHErrUbecKind = 7266;

// The common record (80 bytes): the job's colours and tables in short.
struct JFKRHCommonRecord {
  uint32_t zero;
  uint8_t outputCode[8];  // ink codes in output order, 0xFF past the count
  uint32_t dblGamma0;     // of the first LUT: colour values, mono for ink set 0
  uint32_t dblGamma255;
  uint32_t lutDimension;  // 3, or 1 for monochrome photo
  uint32_t gridNodes;     // 64
  uint8_t lutCode[8];     // ink codes placed by LUT order, 0xFF where none
  uint32_t colorNum;
  uint32_t duty[8];       // per output colour, 1024 = 100 %
  uint8_t reserved[8];
};
static_assert(sizeof(JFKRHCommonRecord) == 80);

// The RH data of an instance. The getter records are made at their first
// call and refreshed at every call, so repeated calls take no memory.
struct JFKRHData {
  _JFK_RH_INDEX* index;
  JFKRHCommonRecord* common;
  uint32_t totalSize;  // 600 + the sizes of the blocks
  _JFK_RH_COMMON* commonCopy;
  _JFK_RH_LUT_DATA* lutRecord[3];
  _JFK_RH_DITHER* ditherRecord;
  _JFK_RH_UBEC* ubecRecord;
  JFKMemMgr* mem;
};

// The build: its own LUT slices ((17, 256, 3) for monochrome photo, DocType
// 7, else (3, 64, 3)) with the host's additional LUTs, SML and second SML
// managers (with the SML duty factors when both blocks hold them), dither
// data with matrix and UBEC infos, and UBEC data when every area holds
// UBEC infos; then the blocks and the records. The work set is freed
// again. Null on failure with the first cause recorded (blocks already
// made stay with the memory manager). ctrl may be null (no host-side
// halftoning): its tone count then defaults to 256.
JFKRHData* JFKCreateRHData(const JFKResReadController* res, const JFKHtController* ctrl,
                           const _JFK_HALFTONE_INFO* halftone, const _JFK_OPTION_INFO* option,
                           const uint32_t* const smlDuty[2], const JFKAdditionalLut* additional,
                           const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr, JFKMemMgr* mem);

// What the index builder reads.
struct JFKRHSource {
  const JFKZRAS2Data* work;
  uint32_t intents;
  bool gryx;               // DocType 7
  uint32_t halftoneType;   // 5 and 6 start the dot-size classes at 255
  const JFKClrMgr* clr;
  JFKMemMgr* mem;
};

// Fills the index and makes every block: the sum of the block sizes, or 0
// with the first cause recorded.
uint32_t CreateRHResource(_JFK_RH_INDEX* index, const JFKRHSource& src);

// Getters: 0, or the code (also recorded). The records stay the RH data's.
uint32_t JFKGetRHData(const JFKRHData* rh, _JFK_RH_INDEX** index, uint32_t* size);
uint32_t JFKGetRHCommonData(JFKRHData* rh, _JFK_RH_COMMON** record, uint32_t* size);
uint32_t JFKGetRHLutData(JFKRHData* rh, _JFK_RH_LUT_DATA** record, uint32_t* size, int32_t kind);
uint32_t JFKGetRHDitherData(JFKRHData* rh, _JFK_RH_DITHER** record, uint32_t* size, int32_t kind);
uint32_t JFKGetRHUBECData(JFKRHData* rh, _JFK_RH_UBEC** record, uint32_t* size, int32_t kind);

#endif
