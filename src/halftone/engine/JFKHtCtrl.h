// The halftone controller: the engine instance's per-band pipeline. Colour
// conversion writes one band of ink quantities into the intermediate data,
// binarisation turns every ink plane into packed dots, text enhancement
// sharpens black text edges in the halving mode. Its accessors answer the
// two controllers' parameters to the data-set builders.
#ifndef QZ_HALFTONE_JFKHTCTRL_H
#define QZ_HALFTONE_JFKHTCTRL_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKBnrzCtrl;
struct JFKClrMgr;
struct JFKColorCvtController;
struct JFKColorCvtSettings;
struct JFKIntermediateData;
struct JFKMemMgr;
struct JFKRandNum;
struct JFKResReadController;
struct JFKZRAS2Data;
struct JFKZRAS2DataNeeds;

struct JFKHtController {
  JFKRandNum* rand;
  JFKIntermediateData* interm;
  JFKColorCvtController* colorCvt;
  JFKBnrzCtrl* bnrz;
  // Kept for text enhancement (black plane) and the ink-value read-back.
  JFKClrMgr* clr;
};

// Result codes of the per-page and per-band operations.
constexpr uint32_t kJFKHtErrHybrid = 8200;
constexpr uint32_t kJFKHtErrNull = 8201;
constexpr uint32_t kJFKHtErrBrs = 8202;
constexpr uint32_t kJFKHtErrShiftNull = 8211;
constexpr uint32_t kJFKHtErrShift = 8212;
constexpr uint32_t kJFKHtErrResNull = 8221;
constexpr uint32_t kJFKHtErrResColor = 8222;
constexpr uint32_t kJFKHtErrResBnrz = 8223;
constexpr uint32_t kJFKHtErrResetNull = 8231;
constexpr uint32_t kJFKHtErrReset = 8232;
constexpr uint32_t kJFKHtErrPageNull = 8241;
constexpr uint32_t kJFKHtErrPagePos = 8242;
constexpr uint32_t kJFKHtErrPageErrBuf = 8243;
constexpr uint32_t kJFKHtErrBandNull = 8251;
constexpr uint32_t kJFKHtErrBandArg = 8252;
constexpr uint32_t kJFKHtErrBandColor = 8253;
constexpr uint32_t kJFKHtErrBandBnrz = 8254;
constexpr uint32_t kJFKHtErrBandText = 8255;
constexpr uint32_t kJFKHtErrCvtNull = 8261;
constexpr uint32_t kJFKHtErrCvtArg = 8262;
constexpr uint32_t kJFKHtErrCvtLut = 8263;
constexpr uint32_t kJFKHtErrCvtColor = 8264;
constexpr uint32_t kJFKHtErrCvtOutput = 8265;

// The ink-code of the clear ink, whose LUT position the ink-flag selector
// and the intermediate data single out.
constexpr uint32_t kJFKClearInkCode = 10;

// The per-ink direct-off flags of ink-flag selector `selector` into flags[12]
// (positions by LUT colour order of clear); false when the selector asks for
// an input colour type of 3 or 4 and the image has another.
bool JFKHtCtrlInkFlags(uint32_t selector, uint32_t inputColorType, int32_t clearOrder, uint32_t flags[12]);

// Pixels of a line of `width` source pixels after the horizontal scale word
// (high 16 bits denominator, low 16 bits numerator; denominator 0 multiplies
// by the whole word). 64-bit, so callers can refuse what does not fit.
uint64_t JFKHtCtrlScaledPixels(uint32_t scale, uint32_t width);

// Null for a null record or colour manager, a refused ink-flag selector, or
// any part that cannot be made; its blocks stay with the memory manager.
// `settings` carries the duty-factor blocks, white-print parameters and the
// halving switch (its reduction method) of the instance.
JFKHtController* JFKCreateHtController(const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                       const _JFK_OPTION_INFO* option, JFKColorCvtSettings* settings,
                                       JFKClrMgr* clr, JFKMemMgr* mem);

uint32_t JFKSetHybridED(JFKHtController* ctrl, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                        const _JFK_OPTION_INFO* option, JFKClrMgr* clr, JFKMemMgr* mem);
uint32_t JFKSetBrs(JFKHtController* ctrl, const _JFK_BRS_FUNC* brs);
uint32_t JFKSetDataShift(JFKHtController* ctrl, const _JFK_DATASHIFT_FUNC* shift);
uint32_t JFKSetResourceData(JFKHtController* ctrl, const JFKZRAS2Data* set, JFKClrMgr* clr, JFKMemMgr* mem);
uint32_t JFKStartPage(JFKHtController* ctrl, const int32_t* positions, JFKMemMgr* mem);
uint32_t JFKResetSwitchingPos(JFKHtController* ctrl, const int32_t* positions, JFKMemMgr* mem);
// One band of `lines` lines: in holds three component rows per line, out the
// halftone rows line by line (H per line).
uint32_t JFKHalftone(JFKHtController* ctrl, uint8_t* const* out, int32_t* anyDot, const uint8_t* const* in,
                     const uint8_t* const* intent, int32_t pixels, int32_t left, int32_t lines, int32_t lineNumber);
// One band converted to 8-bit ink values: out holds one row per line and
// ink (line x inks + ink); left and width of the written bytes come back.
uint32_t JFKConvertColor(JFKHtController* ctrl, uint8_t* const* out, int32_t* leftOut, int32_t* widthOut,
                         const uint8_t* const* in, const uint8_t* const* intent, int32_t pixels, int32_t left,
                         int32_t lines, int32_t lineNumber);
uint32_t JFKEndPage(JFKHtController* ctrl);
// One pixel's ink values through the colour conversion (8251 for null).
uint32_t JFKGetHalftoneColorConvertData(const JFKHtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                        uint32_t colourType, uint32_t mode, uint32_t intentSwitch,
                                        int32_t inkCount);

// Text enhancement over the band's input and output rows: 0, or 1 when the
// pass refuses its arguments.
uint32_t JFKTextEnhance(const JFKHtController* ctrl, const uint8_t* const* in, uint8_t* const* out, int32_t width,
                        int32_t start, int32_t lines);

// What the controller answers for the data sets: LUT, dither and SML
// parameters, the clear-ink modes (the option record's ink-flag selector)
// and the instance's pattern-dither levels (null = none).
void JFKGetHtCtrlZRAS2DataNeeds(const JFKHtController* ctrl, const _JFK_OPTION_INFO* option,
                                const uint32_t patternDither[2][12], JFKZRAS2DataNeeds* needs);

// The host-side data set from what the controller answers (null on
// failure); with lutsFrom, reading that set's colour LUTs (see
// JFKCreateZRAS2DataFromNeeds).
JFKZRAS2Data* JFKCreateZRAS2Data(const JFKResReadController* res, const JFKHtController* ctrl,
                                 const _JFK_HALFTONE_INFO* halftone, const _JFK_OPTION_INFO* option,
                                 const uint32_t* const smlDuty[2], const uint32_t patternDither[2][12],
                                 const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr, JFKMemMgr* mem,
                                 const char* mode, const JFKZRAS2Data* lutsFrom = nullptr);

// Accessors; each answers its fallback for a null controller.
uint32_t JFKNeedLut(const JFKHtController* ctrl);
uint32_t JFKGetLutType(const JFKHtController* ctrl);
uint32_t JFKIfLutType3D4D(const JFKHtController* ctrl);
uint32_t JFKGetLutGridNum(const JFKHtController* ctrl);
uint32_t JFKGetLutGridInfoType(const JFKHtController* ctrl);
uint32_t JFKGetColorConvertMode(const JFKHtController* ctrl);  // 0xFFFFFFFF for null
uint32_t JFKGetHtCtrlTextEnhance(const JFKHtController* ctrl);
uint32_t JFKGetHtCtrlInkQtElementSize(const JFKHtController* ctrl);
uint32_t JFKGetHtCtrlPixelOffset(const JFKHtController* ctrl);
uint32_t JFKGetHtCtrlSmlGradNum(const JFKHtController* ctrl);
uint32_t JFKIfAddBiggerDotRate(const JFKHtController* ctrl);
uint32_t JFKNeedDth(const JFKHtController* ctrl);
uint32_t JFKGetDthOrder(const JFKHtController* ctrl);
uint32_t JFKGetDthThreshAddition(const JFKHtController* ctrl);
uint32_t JFKGetDthDataBytes(const JFKHtController* ctrl);
uint32_t JFKGetDthDataType(const JFKHtController* ctrl);
uint32_t JFKGetDthThreshUpdatePixel(const JFKHtController* ctrl);
uint32_t JFKNeedUBEC(const JFKHtController* ctrl);
uint32_t JFKGetUBECBlockSize(const JFKHtController* ctrl);
uint32_t JFKGetUBECEncodeStep(const JFKHtController* ctrl);
uint32_t JFKNeedUBECSmlCalib(const JFKHtController* ctrl);
uint32_t JFKGetUBECTableType(const JFKHtController* ctrl);
int32_t JFKGetHtCtrlOutputColorOrder(const JFKHtController* ctrl, uint32_t code);  // -1 for null
uint32_t JFKGetHtCtrlHalftoneColorNum(const JFKHtController* ctrl);
// Reads and clears the dot counters: 3 u64 per real output colour; the
// number of values, 0 for a null controller or buffer.
uint32_t JFKGetHtCtrlDotCounter(const JFKHtController* ctrl, uint64_t* out);
// 0, or 1 for a null controller or a failed reset.
uint32_t JFKResetHtCtrlErrorBuffer(const JFKHtController* ctrl);
// Bytes of one output row.
uint32_t JFKGetWriteOutBufSize(const JFKHtController* ctrl);
// Pixels of one colour line of the intermediate data, doubled in mode 4.
uint32_t JFKGetWriteInkBufSize(const JFKHtController* ctrl);

#endif
