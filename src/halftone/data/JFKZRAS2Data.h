// The host-side halftoning data set: per intent the LUT slice, the SML,
// dither and UBEC data managers, and the user colour table. Built once per
// job; colour conversion and binarisation read it through the getters.
#ifndef QZ_HALFTONE_JFKZRAS2DATA_H
#define QZ_HALFTONE_JFKZRAS2DATA_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKMemMgr;
struct JFKResReadController;
struct JFKZRAS2LutSlc;
struct JFKZRAS2SmlDataMgr;
struct JFKZRAS2DthDataMgr;
struct JFKZRAS2UBECDataMgr;
struct JFKColorCvtLut;
struct JFKZRAS2LutGRYXData;

// Eleven pointers in this order; the slots of an absent intent are null.
struct JFKZRAS2Data {
  JFKZRAS2LutSlc* lutSlc[2];
  JFKZRAS2SmlDataMgr* smlDataMgr[2];   // set 0 of intent 0 and 1
  JFKZRAS2SmlDataMgr* smlDataMgr2[2];  // set 1 (lines printed by two heads)
  JFKZRAS2DthDataMgr* dthDataMgr[2];
  JFKZRAS2UBECDataMgr* ubecDataMgr[2];
  uint32_t* userLut;                   // 256 packed entries, or null
};
static_assert(sizeof(JFKZRAS2Data) == 11 * sizeof(void*));

// The LUT of the intent's slice when the slice has that type; null for a null
// set, an intent other than 0 or 1, no slice or another type.
JFKColorCvtLut* JFKGetLut3DData(const JFKZRAS2Data* set, uint32_t intent);
JFKColorCvtLut* JFKGetLut4DData(const JFKZRAS2Data* set, uint32_t intent);
JFKZRAS2LutGRYXData* JFKGetLutGRYXData(const JFKZRAS2Data* set, uint32_t intent);
// The user colour table, null for a null set or none.
uint32_t* JFKGetLutUserData(const JFKZRAS2Data* set);

// The intent's SML data manager of set 0 or 1, dither data manager and UBEC
// data manager; null for a null set, an intent or set other than 0 or 1, or
// an empty slot.
JFKZRAS2SmlDataMgr* JFKGetSmlDataMgr(const JFKZRAS2Data* set, uint32_t intent, uint32_t smlSet);
JFKZRAS2DthDataMgr* JFKGetDthDataMgr(const JFKZRAS2Data* set, uint32_t intent);
JFKZRAS2UBECDataMgr* JFKGetUBECDataMgr(const JFKZRAS2Data* set, uint32_t intent);

constexpr uint32_t kJFKZRAS2DataErrDutyNotBlock = 6151;
constexpr uint32_t kJFKZRAS2DataErrDutyFactor = 6152;
// SML factors are in 1/1024; a word above this is no SML factor.
constexpr uint32_t kJFKZRAS2SmlDutyMax = 4096;

// Which duty factor the set applies. The two 12-word blocks (one per
// intent, null = none) are per-colour SML factors when every word is at
// most 4096: then *applySml is set and 0 returned. Otherwise they carry a
// duty-factor block for the LUT instead, so the option record's LUT block
// must check valid under the mode text: 6151 when it is not a block, 6152
// when its factor is out of range (both recorded); 0 with *applySml clear
// when it is valid.
uint32_t JFKChooseZRAS2DutyFactor(const uint32_t* const smlDuty[2], const _JFK_OPTION_INFO* option,
                                  const char* mode, bool* applySml);

// The multi-duty-factor choice of the printer-side data (screen table, RH
// data): the two SML blocks apply when both exist, the output colour count
// is 1..12 and no factor exceeds 4096 (*apply set, 0 returned). Otherwise
// the option record's LUT duty-factor block must check valid: notBlock
// when it is no block, badFactor when its factor is out of range (both
// recorded and returned); 0 with *apply clear when it is valid.
uint32_t JFKCheckZRAS2MultiDuty(const uint32_t* const smlDuty[2], const _JFK_OPTION_INFO* option,
                                const JFKClrMgr* clr, uint32_t notBlock, uint32_t badFactor, bool* apply);

// What the halftone controller says the set needs, and the instance's
// pattern-dither levels; the controller's wrapper fills it.
struct JFKZRAS2DataNeeds {
  uint32_t needLut;
  uint32_t lutType;          // 3 (3D), 4 (4D) or 17 (monochrome photo)
  int32_t lutGridNum;
  uint32_t lutGridInfoType;
  uint32_t colorCvtMode;
  int32_t clearMode[2];      // clear-ink mode the LUT slice of each intent reads with
  uint32_t needDth;
  uint32_t dthOrder;
  uint32_t dthThreshAddition;
  uint32_t dthDataBytes;
  uint32_t dthUpdatePixel;
  uint32_t ubecBlockKind;
  uint32_t dthDataType;
  uint32_t needUbec;
  uint32_t ubecEncodeStep;   // 1, 2 or 3: the width of the UBEC step lists
  uint32_t ubecSmlCalib;     // 1: UBEC reads the corrected SML rates
  uint32_t ubecTableType;
  uint32_t smlGradNum;
  uint32_t patternDitherLevel[2][12];  // per intent and halftone colour index
};

// Builds the set from the read controller's parsers; null on any failure
// (the sub-builders record their codes; 6151 / 6152 for the duty factor).
// A set that needs UBEC builds each intent's UBEC data manager from the
// intent's LUT slice, SML manager (set 0) and dither data manager; intent
// 0's must exist with data for every area. Everything the set holds is its
// own copy: it stays valid after the read controller is deleted, except
// with lutsFrom: a set built from the same inputs before, whose colour LUTs
// this one reads instead of building them again (they are the costly part:
// the rebuild onto the target grid). lutsFrom must then outlive the set.
JFKZRAS2Data* JFKCreateZRAS2DataFromNeeds(const JFKResReadController* ctrl,
                                          const JFKZRAS2DataNeeds* needs,
                                          const _JFK_HALFTONE_INFO* ht,
                                          const _JFK_OPTION_INFO* option,
                                          const uint32_t* const smlDuty[2],
                                          const _JFK_CALLBACK_FUNC* callbacks,
                                          const JFKClrMgr* clr, JFKMemMgr* mem, const char* mode,
                                          const JFKZRAS2Data* lutsFrom = nullptr);

// Frees every data set of the set and the set: 0, 1 for null, or the first
// failing deletion's code (the rest are still freed).
uint32_t JFKDeleteZRAS2Data(JFKZRAS2Data* set, JFKMemMgr* mem);

// 1 when the intent's second SML manager exists and its SML data differ
// from the first's in a colour's tone count, dot count or dot weights; 0
// when there is none or they agree; 1 for a bad argument.
uint32_t JFKCheckCoordinationSml(const JFKZRAS2Data* set, uint32_t intent);

#endif
