// The binarisation controller and its every-colour binariser: the records
// the band driver, the job-start and page steps and the parameter getters
// work on. Allocated from the engine's memory manager and never freed singly.
#ifndef QZ_HALFTONE_BINARIZE_JFKBNRZCTRL_H
#define QZ_HALFTONE_BINARIZE_JFKBNRZCTRL_H

#include <cstdint>

struct JFKBnrzDither;
struct JFKHybridEDCtrl;
struct JFKRuntimeDither;
struct JFKRuntimeSml;
struct JFKClrMgr;
struct JFKDataShift;
struct JFKCountDot;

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
};

struct JFKBnrzCtrl {
  uint32_t kind;  // 1: the every-colour binariser, the only kind created
  JFKBnrzEvrClr* evrClr;
  uint32_t bitPerColor;    // OUT_BIT AND 15: 1 or 2
  uint32_t pixelsPerLine;  // line width raised to a multiple of 8
};

#endif
