// The binarisation controller and its every-colour binariser: the records
// the band driver, the job-start and page steps and the parameter getters
// work on, and the functions the engine core calls (creation, job-start and
// page steps, the band driver, the dot-count read-out and the accessors).
// Allocated from the engine's memory manager and never freed singly.
#ifndef QZ_HALFTONE_BINARIZE_JFKBNRZCTRL_H
#define QZ_HALFTONE_BINARIZE_JFKBNRZCTRL_H

#include <cstdint>

#include "jfk_engine.h"
#include "qz_export.h"

struct JFKBnrzDither;
struct JFKHybridEDCtrl;
struct JFKRuntimeDither;
struct JFKRuntimeSml;
struct JFKClrMgr;
struct JFKDataShift;
struct JFKCountDot;
struct JFKDataShiftFuncPair;
struct JFKIntermediateData;
struct JFKMemMgr;
struct JFKRandNum;
struct JFKZRAS2Data;
struct JFKZRAS2LutGRYXData;
struct _JFK_BRS_FUNC;

constexpr int kJFKBnrzMaxColors = 12;

// Binarise mode of a halftone colour.
enum : uint32_t {
  kJFKBnrzModeNone = 0,
  kJFKBnrzModeDither = 1,
  kJFKBnrzModeHybridED = 2,
  kJFKBnrzModeUBEC = 4,  // tested by the parameter getters, never produced
};

struct JFKBnrzEvrClr {
  uint32_t mode[kJFKBnrzMaxColors];  // by halftone colour index; 0 past the colour count
  JFKBnrzDither* dither;
  JFKHybridEDCtrl* hybrid[kJFKBnrzMaxColors];
  JFKRuntimeDither* runtimeDither;
  JFKRuntimeSml* runtimeSml;
  JFKClrMgr* clrMgr;  // borrowed from the engine instance
  JFKDataShift* dataShift;
  JFKCountDot* countDot;
  uint32_t bitsPerPixel;  // OUT_BIT AND 15, for the data binding's checks
};

struct JFKBnrzCtrl {
  uint32_t kind;  // 1: the every-colour binariser, the only kind created
  JFKBnrzEvrClr* evrClr;
  uint32_t bitPerColor;    // OUT_BIT AND 15: 1 or 2
  uint32_t pixelsPerLine;  // line width raised to a multiple of 8
};

// Row of the hybrid mode table: ink-set id, colour count, binarise mode of
// each halftone colour (2 for the first colour-count colours).
struct JFKHybridEdModeRow {
  int32_t inkSet;
  int32_t colorNum;
  int32_t mode[kJFKBnrzMaxColors];
};
// 44 rows in ascending id order, ended by the row of id -1.
extern const JFKHybridEdModeRow* const hybridEdMode;

constexpr uint32_t kJFKBnrzErrOutBitGRYX = 8401;  // OUT_BIT 34 with colour-convert mode 4 or 6
constexpr uint32_t kJFKBnrzErrOutBitType = 8402;  // OUT_BIT 34 with a halftone type other than 3

// Creation at job start. printMode is only tested for presence. Null on
// failure; OUT_BIT 34 records 8401 (GRYX modes) or 8402 (type not 3).
QZ_EXPORT JFKBnrzCtrl* JFKCreateBinarizeController(const _JFK_HALFTONE_INFO* ht, const void* printMode,
                                                   uint32_t cnvMode, uint32_t pixelsPerLine, uint32_t elementSize,
                                                   JFKClrMgr* clrMgr, JFKMemMgr* mem);
QZ_EXPORT uint32_t JFKCheckHtType(uint32_t htType);  // 0 for 3, 5, 6; else 1
QZ_EXPORT uint32_t JFKGetBinarizeMode(int32_t inkSet, int32_t htType, uint32_t index);
QZ_EXPORT JFKBnrzEvrClr* JFKCreateBinarizeEveryColor(int32_t htType, int32_t inkSet, int32_t hRes, int32_t vRes,
                                                     int32_t outBit, int32_t cnvMode, uint32_t elementSize,
                                                     JFKClrMgr* clrMgr, JFKMemMgr* mem);
// The dither binariser's colour-convert mode; 0xFFFFFFFF for null.
QZ_EXPORT uint32_t JFKGetBnrzDitheMode(const JFKBnrzDither* dither);

// Job-start and page steps: each outer function gives 1 for a null
// controller or a kind other than 1, and 1 when its inner one fails; each
// inner one gives 1 for a null every-colour controller.
// Binds the dither and SML data (intent 0 and 1, set 0 and 1 with
// fall-backs) and checks once what the kernels index; 1 on failure.
QZ_EXPORT uint32_t JFKSetBinarizeData(JFKBnrzCtrl* ctrl, const JFKZRAS2Data* data, JFKClrMgr* clrMgr, JFKMemMgr* mem);
QZ_EXPORT uint32_t JFKSetBinarizeEveryColorData(JFKBnrzEvrClr* evrClr, const JFKZRAS2Data* data, JFKClrMgr* clrMgr,
                                                JFKMemMgr* mem);
// Builds the hybrid error-diffusion controllers; 1 when none was built.
QZ_EXPORT uint32_t JFKSetHybridEDBinarize(JFKBnrzCtrl* ctrl, const _JFK_HALFTONE_INFO* ht, uint32_t cnvMode,
                                          uint32_t elementSize, JFKClrMgr* clrMgr, JFKIntermediateData* interm,
                                          JFKRandNum* rand, JFKMemMgr* mem);
QZ_EXPORT uint32_t JFKSetBrsBinarize(JFKBnrzCtrl* ctrl, const _JFK_BRS_FUNC* brs);
QZ_EXPORT uint32_t JFKSetBrsBinarizeEveryColor(JFKBnrzEvrClr* evrClr, const _JFK_BRS_FUNC* brs);
QZ_EXPORT uint32_t JFKSetDataShiftBinarize(JFKBnrzCtrl* ctrl, const JFKDataShiftFuncPair* pair, JFKClrMgr* clrMgr);
QZ_EXPORT uint32_t JFKSetDataShiftBinarizeEveryColor(JFKBnrzEvrClr* evrClr, const JFKDataShiftFuncPair* pair,
                                                     JFKClrMgr* clrMgr);
// Switching positions {n, pos[n]}: mode 0 page start, 1 rewrite during the
// page; any other mode 1.
QZ_EXPORT uint32_t JFKSetHtSwitchPos(JFKBnrzCtrl* ctrl, const int32_t* positions, uint32_t mode, JFKMemMgr* mem);
QZ_EXPORT uint32_t JFKSetBnrzEvrClrSwitchPos(JFKBnrzEvrClr* evrClr, const int32_t* positions, uint32_t mode,
                                             JFKMemMgr* mem);
// Page start: re-seeds the error rows of every hybrid colour.
QZ_EXPORT uint32_t JFKResetBnrzErrorBuffer(JFKBnrzCtrl* ctrl, JFKRandNum* rand);

// One band of 1 or 2 lines from y0: every halftone colour's ink line into
// rows[head x (H x lines) + line x H + colour]; *anyDot (may be null) gets 1
// when a dot was placed. 0, or 1 at the first failure (the flag unwritten).
QZ_EXPORT uint32_t JFKBinarize(JFKBnrzCtrl* ctrl, JFKIntermediateData* interm, JFKRandNum* rand, uint8_t** rows,
                               int32_t* anyDot, uint32_t lines, int32_t y0, const JFKZRAS2LutGRYXData* gryxLut);
QZ_EXPORT uint32_t JFKBinarizeEveryColor(JFKBnrzEvrClr* evrClr, JFKIntermediateData* interm, JFKRandNum* rand,
                                         uint8_t** rows, int32_t* anyDot, uint32_t lines, int32_t y0,
                                         const JFKZRAS2LutGRYXData* gryxLut);
// The ink planes (bit p for plane p) that the colours with an output row
// in rows (laid out as for JFKBinarize) read on the band's lines: a colour
// without a row is skipped, so no other plane's ink line is ever read.
// Every plane (0xFFF) where the band could not be placed.
uint32_t JFKGetBinarizeInkPlanes(const JFKBnrzCtrl* ctrl, uint8_t* const* rows, uint32_t lines, int32_t y0);
// Dot counts, 3 per real output colour (codes 1-3; {n, 0, 0} for one dot
// size), then the counter is cleared; the number of values, 0 on failure.
QZ_EXPORT uint32_t JFKGetBnrzCtrlDotCounter(JFKBnrzCtrl* ctrl, uint64_t* out);
QZ_EXPORT uint32_t JFKGetBnrzEvrClrDotCounter(JFKBnrzEvrClr* evrClr, uint64_t* out);
QZ_EXPORT uint32_t JFKGetBnrzBitPerColor(const JFKBnrzCtrl* ctrl);  // 0 for null
QZ_EXPORT uint32_t JFKGetBnrzPixelSize(const JFKBnrzCtrl* ctrl);    // 0 for null
// Output index of an ink code, -1 when absent or for null.
QZ_EXPORT int32_t JFKGetBnrzOutputColorOrder(const JFKBnrzCtrl* ctrl, uint32_t code);
QZ_EXPORT int32_t JFKGetBnrzEvrClrOutputColorOrder(const JFKBnrzEvrClr* evrClr, uint32_t code);
QZ_EXPORT uint32_t JFKGetBnrzHalftoneColorNum(const JFKBnrzCtrl* ctrl);  // 0 for null
QZ_EXPORT uint32_t JFKGetBnrzEvrClrHalftoneColorNum(const JFKBnrzEvrClr* evrClr);

#endif
