// The colour-conversion controller: decides once per engine instance which
// kernel converts the bands (three- or four-input LUT, monochrome photo,
// direct ink input) and calls it once per band of one or two lines.
#ifndef QZ_HALFTONE_JFKCOLORCVT_H
#define QZ_HALFTONE_JFKCOLORCVT_H

#include <cstddef>
#include <cstdint>

#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/colour/JFKColorCvtTables.h"
#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKColorCvtLut;
struct JFKIntermediateData;
struct JFKMemMgr;
struct JFKRandNum;
struct JFKZRAS2Data;
struct JFKZRAS2LutGRYXData;

// Controller modes.
constexpr uint32_t kJFKCvtMode3D = 1;
constexpr uint32_t kJFKCvtMode4D = 2;
constexpr uint32_t kJFKCvtModeGRYX = 4;
constexpr uint32_t kJFKCvtModeDirect = 5;
constexpr uint32_t kJFKCvtModeDirectGRYX = 6;

// Creation errors recorded in the engine's error record.
constexpr uint32_t kJFKCvtErrImageInfo = 9001;
constexpr uint32_t kJFKCvtErrColorType = 9002;
constexpr uint32_t kJFKCvtErrDirectInks = 9003;
constexpr uint32_t kJFKCvtErrScale = 9011;

constexpr uint32_t kJFKCvtScaleHalf = 0x20001;

struct JFKColorCvtController {
  uint32_t mode;
  void* object;  // JFKColorCvt (1, 2), JFKColorCvtGRYX (4), JFKColorCvtDirect (5, 6)
};
static_assert(sizeof(JFKColorCvtController) == 16);

// The LUT conversion object of modes 1 and 2.
struct JFKColorCvt {
  JFKColorConvertKernel mainFunc[2];    // slot 0 two computed lines, slot 1 line 1 repeats line 0
  JFKColorConvertKernel userFunc[2];    // with a user table and an intent plane
  JFKColorConvertKernel wprintFunc[2];  // white print on (the main pair is then null)
  JFKColorCvtLut* lut[2];               // intent classes 0 and 1
  uint32_t* userTable;
  uint32_t pixelStep;
  uint32_t bytesPerSample;
  uint32_t intentStep;
  uint32_t pixelsPerLine;
  uint32_t scale;
  uint32_t textEnhance;
  JFKWPrintParam wprint;  // as it stood at creation
  // Output colours N of the chosen rows: the kernels write N planes, so a
  // band is refused unless the intermediate data holds exactly N.
  int32_t inkCount;
};
static_assert(offsetof(JFKColorCvt, inkCount) == 280);

// The object of modes 5 and 6.
struct JFKColorCvtDirect {
  JFKColorConvertDirectKernel kernel;
  uint32_t inkCount;
  uint32_t pixelStep;
  uint32_t bytesPerSample;
  uint32_t intentStep;
  uint32_t pixelsPerLine;
  uint32_t scale;
};
static_assert(sizeof(JFKColorCvtDirect) == 32);

// Null for a null record, colour manager or settings (nothing recorded), or
// after recording 9001, 9002, 9003 or 9011; null also when memory or the
// mode's object fails. Everything comes from and goes with the memory manager.
JFKColorCvtController* JFKCreateColorCvtController(const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                                   JFKColorCvtSettings* settings, const JFKClrMgr* clr,
                                                   JFKMemMgr* mem);

// The row of inkCount in table (ended by count -1) and its two slots for the
// scale: 0, or 1 when there is no row or a slot would be null.
uint32_t GetColorCvtColorFunc(JFKColorConvertKernel pair[2], int32_t inkCount, uint32_t scale,
                              const JFKColorCvtFuncRow* table);
// The LUT object of geometry 3 or 4; writes the W-ink index into the
// settings' white-print block and zeroes that ink's weight and cap.
JFKColorCvt* CreateColorCvt(uint32_t geometry, const _JFK_IMAGE_INFO* image, uint32_t scale,
                            JFKColorCvtSettings* settings, const JFKClrMgr* clr, JFKMemMgr* mem);
JFKColorCvtDirect* JFKCreateColorCvtDirect(const _JFK_IMAGE_INFO* image, uint32_t scale, const JFKClrMgr* clr,
                                           JFKMemMgr* mem);
JFKColorCvtDirect* JFKCreateColorCvtDirectGRYX(const _JFK_IMAGE_INFO* image, uint32_t scale, const JFKClrMgr* clr,
                                               JFKMemMgr* mem);

// Hands the LUTs (and the user table) of the data set to the controller: 0,
// or 1 for a null controller, another mode, or no LUT of intent class 0.
uint32_t JFKSetColorCvtData(JFKColorCvtController* ctrl, const JFKZRAS2Data* set);
uint32_t JFKSetColorCvt3DData(JFKColorCvt* cvt, const JFKZRAS2Data* set);
uint32_t JFKSetColorCvt4DData(JFKColorCvt* cvt, const JFKZRAS2Data* set);

// Converts one band: planes holds the component (or ink plane) pointers of
// line 0, then of line 1 when lines is 2; intent the intent-line pointers.
// 0, or 1 with nothing written for a bad argument, an intermediate buffer
// that does not fit, LUTs not yet set, or a kernel that failed the band.
uint32_t JFKColorConvert(JFKColorCvtController* ctrl, JFKIntermediateData* interm, JFKRandNum* rand,
                         const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                         uint32_t lines, uint32_t lineNumber);
// Every ink plane of a plane mask (bit p for plane p).
constexpr uint32_t kJFKAllInkPlanes = 0xFFF;
// The same for a band whose ink planes outside `used` are never read: direct
// ink input copies only the used planes (the others are marked absent in the
// intermediate data); the LUT kernels compute every ink as before.
uint32_t JFKColorConvertInkPlanes(JFKColorCvtController* ctrl, JFKIntermediateData* interm, JFKRandNum* rand,
                                  const uint8_t* const* planes, const uint8_t* const* intent, int32_t width,
                                  int32_t start, uint32_t lines, uint32_t lineNumber, uint32_t used);
uint32_t JFKColorConvert3D(JFKColorCvt* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                           const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                           uint32_t lines, uint32_t lineNumber);
uint32_t JFKColorConvert4D(JFKColorCvt* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                           const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                           uint32_t lines, uint32_t lineNumber);
uint32_t JFKColorConvertDirect(JFKColorCvtDirect* cvt, JFKIntermediateData* interm, const uint8_t* const* planes,
                               const uint8_t* const* intent, int32_t width, int32_t start, uint32_t lines,
                               uint32_t used = kJFKAllInkPlanes);

// One pixel (components, then its intent byte) through the object's LUT
// for a caller that wants the ink values: inkCount bytes in LUT colour order.
// Colour type 3 needs mode 1 and 4 needs mode 2 (the argument and the
// controller alike); the LUT of intent class 1 serves when intentSwitch is 1
// and the intent byte's low bits are 01. 1 for anything else, an ink count
// other than the object's, or LUTs not yet set.
uint32_t JFKGetColorConvertColorConvertData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                            uint32_t colourType, uint32_t mode, uint32_t intentSwitch,
                                            int32_t inkCount);
uint32_t JFKGetColorConvert3DData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                  uint32_t intentSwitch, int32_t inkCount);
uint32_t JFKGetColorConvert4DData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                  uint32_t intentSwitch, int32_t inkCount);

// Copies a band's pointers for a kernel: in gets 2 x comps plane pointers
// (one line: line 1 repeats line 0), intents the two intent lines when
// intentStep is non-zero (else it keeps what the caller put there). False
// for a line count other than 1 or 2 or a missing pointer; repeated is set
// when line 1 is line 0 (plane and intent pointers alike).
bool JFKCopyBandPointers(const uint8_t* const* planes, const uint8_t* const* intent, int32_t comps, uint32_t lines,
                         uint32_t intentStep, const uint8_t** in, const uint8_t** intents, bool* repeated);

// Queries; 0 for a null controller.
uint32_t JFKGeColorCvtMode(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtLutType(const JFKColorCvtController* ctrl);  // 3, 4, 17 or 0
uint32_t JFKIfUseLut(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtLutGridInfoType(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtLutGridNum(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvt3DLutGridNum(const JFKColorCvt* cvt);
uint32_t JFKGetColorCvt4DLutGridNum(const JFKColorCvt* cvt);
uint32_t JFKGetInkQuantityElementSize(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtTextEnhance(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtPixelOffset(const JFKColorCvtController* ctrl);
uint32_t JFKGetColorCvtClrTextEnhance(const JFKColorCvt* cvt);
uint32_t JFKGetColorCvtClrPixelOffset(const JFKColorCvt* cvt);
// The GRYX LUT of an intent class (mode 4 only, else null).
JFKZRAS2LutGRYXData* JFKGetGRYXLutInfo(const JFKColorCvtController* ctrl, uint32_t intentClass);
uint32_t* JFKGetGRYXLutData(const JFKColorCvtController* ctrl, uint32_t intentClass);

#endif
