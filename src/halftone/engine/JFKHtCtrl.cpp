/*
 * Builds and drives a halftone controller that joins a random-number source, an intermediate
 * ink-quantity buffer, a colour converter and a binarizer over one colour manager.
 * JFKCreateHtController makes the converter first, because its mode and ink-quantity element size
 * size the binarizer and the intermediate buffer. Resource data, hybrid error diffusion, BRS and
 * data-shift functions are then handed to the parts, and JFKStartPage sets switching positions and
 * resets the binarizer's error buffers. Each band goes through JFKHalftone (convert, binarize,
 * enhance text) or JFKConvertColor, which copies converted ink quantities out instead of dots. The
 * accessors at the end forward to the converter or binarizer.
 */
#include "halftone/engine/JFKHtCtrl.h"

#include <cstring>
#include <limits>

#include "halftone/binarize/JFKBinarizeParam.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/engine/JFKDataShift.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/engine/JFKTextEnhance.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"

// Fills one flag per output position and reports whether the selector fits the input. Selector 2
// flags only the clear-ink position and selector 4 every other one: clearOrder 3 gives
// 0,0,0,1,0,... for 2 and 1,1,1,0,1,... for 4. Selectors 1, 3 and 5 leave all flags 0 and need
// input colour type 3 or 4; other selectors leave all 0 and pass. A clearOrder outside 0-11 flags
// nothing for 2 and everything for 4.
bool JFKHtCtrlInkFlags(uint32_t selector, uint32_t inputColorType, int32_t clearOrder, uint32_t flags[12]) {
  for (int i = 0; i < 12; ++i) flags[i] = 0;
  switch (selector) {
    case 2:
    case 4:
      for (int i = 0; i < 12; ++i) flags[i] = ((i == clearOrder) == (selector == 2)) ? 1 : 0;
      return true;
    case 1:
    case 3:
    case 5:
      return inputColorType == 3 || inputColorType == 4;
    default:
      return true;
  }
}

// The scale holds a divisor d in its high 16 bits and a multiplier n in its low 16; the result is
// n x width / d rounded up, e.g. 0x20001 with 9 pixels gives (2 + 9 - 1) / 2 = 5. With d = 0 the
// whole word multiplies the width, and 64-bit arithmetic keeps n x width from overflowing.
uint64_t JFKHtCtrlScaledPixels(uint32_t scale, uint32_t width) {
  const uint64_t d = scale >> 16;
  const uint64_t n = scale & 0xFFFF;
  if (d == 0) return uint64_t{scale} * width;
  return (d + n * width - 1) / d;
}

JFKHtController* JFKCreateHtController(const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                       const _JFK_OPTION_INFO* option, JFKColorCvtSettings* settings,
                                       JFKClrMgr* clr, JFKMemMgr* mem) {
  if (image == nullptr || halftone == nullptr || clr == nullptr || option == nullptr) return nullptr;
  uint32_t flags[12];
  // The clear-ink output position feeds both the ink flags and the intermediate buffer.
  const int32_t clearOrder = JFKGetLutColorOrder(clr, kJFKClearInkCode);
  if (!JFKHtCtrlInkFlags(option->ulInkFlagSelector, image->ulInputColorType, clearOrder, flags)) return nullptr;

  JFKColorCvtController* cvt = JFKCreateColorCvtController(image, halftone, settings, clr, mem);
  if (cvt == nullptr) return nullptr;
  // Mode and element size come from the converter, so it must exist before the binarizer and the
  // intermediate data are made; element size 0 refuses the controller.
  const uint32_t mode = JFKGeColorCvtMode(cvt);
  const uint32_t elementSize = JFKGetInkQuantityElementSize(cvt);
  if (elementSize == 0) return nullptr;

  const uint64_t pixels = JFKHtCtrlScaledPixels(halftone->ulHScale, image->ulPixelsPerLine);
  // The scaled width is later cast to int32_t, so 0 or anything above INT32_MAX refuses the
  // controller.
  if (pixels == 0 || pixels > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return nullptr;

  JFKBnrzCtrl* bnrz = JFKCreateBinarizeController(halftone, option, mode, static_cast<uint32_t>(pixels), elementSize,
                                                  clr, mem);
  if (bnrz == nullptr) return nullptr;

  const uint32_t outputs = JFKGetOutputColorNum(clr);
  if (outputs == 0) return nullptr;
  JFKIntermediateData* interm =
      JFKCreateIntermediateData(static_cast<int32_t>(outputs), static_cast<int32_t>(pixels), elementSize,
                                image->ulIntentStep >= 1 ? 1 : 0, flags, clearOrder, mem);
  if (interm == nullptr) return nullptr;
  // The halving switch is -1 until a value sets it; the mean stays plain then.
  if (settings != nullptr && settings->reductionMethod <= 1) JFKSetReductionMethod(interm, settings->reductionMethod);

  JFKRandNum* rand = JFKCreateRandNum(mem);
  if (rand == nullptr) return nullptr;
  // The controller is allocated last, from the same memory manager, and holds the five parts by
  // pointer.
  auto* ctrl = static_cast<JFKHtController*>(JFKAllocMem(mem, sizeof(JFKHtController)));
  if (ctrl == nullptr) return nullptr;
  *ctrl = {rand, interm, cvt, bnrz, clr};
  return ctrl;
}

// A null controller gives kJFKHtErrNull, a missing info pointer plain 1, and element size 0 or a
// binarizer failure kJFKHtErrHybrid. The binarizer is given the controller's own intermediate data
// and random source, the same ones JFKHalftone uses.
uint32_t JFKSetHybridED(JFKHtController* ctrl, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                        const _JFK_OPTION_INFO* option, JFKClrMgr* clr, JFKMemMgr* mem) {
  if (ctrl == nullptr) return kJFKHtErrNull;
  if (image == nullptr || halftone == nullptr || option == nullptr) return 1;
  const uint32_t elementSize = JFKGetHtCtrlInkQtElementSize(ctrl);
  if (elementSize == 0) return kJFKHtErrHybrid;
  if (JFKSetHybridEDBinarize(ctrl->bnrz, halftone, JFKGetColorConvertMode(ctrl), elementSize, clr, ctrl->interm,
                             ctrl->rand, mem) != 0)
    return kJFKHtErrHybrid;
  return 0;
}

uint32_t JFKSetBrs(JFKHtController* ctrl, const _JFK_BRS_FUNC* brs) {
  if (ctrl == nullptr) return kJFKHtErrNull;
  return JFKSetBrsBinarize(ctrl->bnrz, brs) != 0 ? kJFKHtErrBrs : 0;
}

// A null shift passes null to the binarizer; otherwise the function and context are copied into a
// local pair, and the static_assert requires the public struct and the internal pair to have the
// same size.
uint32_t JFKSetDataShift(JFKHtController* ctrl, const _JFK_DATASHIFT_FUNC* shift) {
  if (ctrl == nullptr) return kJFKHtErrShiftNull;
  static_assert(sizeof(_JFK_DATASHIFT_FUNC) == sizeof(JFKDataShiftFuncPair));
  JFKDataShiftFuncPair pair{};
  if (shift != nullptr) pair = {shift->pfDataShift, shift->pvContext};
  return JFKSetDataShiftBinarize(ctrl->bnrz, shift != nullptr ? &pair : nullptr, ctrl->clr) != 0 ? kJFKHtErrShift
                                                                                                 : 0;
}

// Colour data is loaded before binarize data, so a converter failure stops before the binarizer
// sees the set; the binarizer gets the clr argument, not the controller's own.
uint32_t JFKSetResourceData(JFKHtController* ctrl, const JFKZRAS2Data* set, JFKClrMgr* clr, JFKMemMgr* mem) {
  if (ctrl == nullptr || set == nullptr) return kJFKHtErrResNull;
  if (JFKSetColorCvtData(ctrl->colorCvt, set) != 0) return kJFKHtErrResColor;
  if (JFKSetBinarizeData(ctrl->bnrz, set, clr, mem) != 0) return kJFKHtErrResBnrz;
  return 0;
}

// Switching positions are set with mode 0 here and 1 in JFKResetSwitchingPos; the error buffers
// are reset only after the positions were accepted.
uint32_t JFKStartPage(JFKHtController* ctrl, const int32_t* positions, JFKMemMgr* mem) {
  if (ctrl == nullptr) return kJFKHtErrPageNull;
  if (JFKSetHtSwitchPos(ctrl->bnrz, positions, 0, mem) != 0) return kJFKHtErrPagePos;
  if (JFKResetBnrzErrorBuffer(ctrl->bnrz, ctrl->rand) != 0) return kJFKHtErrPageErrBuf;
  return 0;
}

uint32_t JFKResetSwitchingPos(JFKHtController* ctrl, const int32_t* positions, JFKMemMgr* mem) {
  if (ctrl == nullptr) return kJFKHtErrResetNull;
  return JFKSetHtSwitchPos(ctrl->bnrz, positions, 1, mem) != 0 ? kJFKHtErrReset : 0;
}

uint32_t JFKHalftone(JFKHtController* ctrl, uint8_t* const* out, int32_t* anyDot, const uint8_t* const* in,
                     const uint8_t* const* intent, int32_t pixels, int32_t left, int32_t lines, int32_t lineNumber) {
  if (ctrl == nullptr) return kJFKHtErrBandNull;
  // Negative band arguments are refused before the casts to unsigned below, so lines = -1 can
  // never become 4294967295.
  if (left < 0 || pixels < 0 || lineNumber < 0 || lines < 0) return kJFKHtErrBandArg;
  // Only the planes of the colours given an output row are converted (one
  // per-ink instance halftones one colour of a direct-input band).
  const uint32_t used = JFKGetBinarizeInkPlanes(ctrl->bnrz, out, static_cast<uint32_t>(lines), lineNumber);
  // Conversion fills the intermediate data that JFKBinarize reads next, so these two steps must
  // stay in this order.
  if (JFKColorConvertInkPlanes(ctrl->colorCvt, ctrl->interm, ctrl->rand, in, intent, pixels, left,
                               static_cast<uint32_t>(lines), static_cast<uint32_t>(lineNumber), used) != 0)
    return kJFKHtErrBandColor;
  // The GRYX table info reaches the binarizer only in GRYX mode; every other mode passes null.
  const JFKZRAS2LutGRYXData* gryx =
      JFKGetColorConvertMode(ctrl) == kJFKCvtModeGRYX ? JFKGetGRYXLutInfo(ctrl->colorCvt, 0) : nullptr;
  if (JFKBinarize(ctrl->bnrz, ctrl->interm, ctrl->rand, const_cast<uint8_t**>(out), anyDot,
                  static_cast<uint32_t>(lines), lineNumber, gryx) != 0)
    return kJFKHtErrBandBnrz;
  // Text enhancement runs last, over the dot rows just written to out.
  if (JFKTextEnhance(ctrl, in, out, pixels, left, lines) != 0) return kJFKHtErrBandText;
  return 0;
}

namespace {

// Mode 4: each gray quantity becomes one 16-bit little-endian value per ink
// of the monochrome-photo table, from byte 2 x start of the ink's row.
bool ExpandGRYX(const JFKHtController* ctrl, uint8_t* const* out, uint32_t lines, uint32_t start, uint32_t width) {
  const uint32_t* table = JFKGetGRYXLutData(ctrl->colorCvt, 0);
  const JFKZRAS2LutGRYXData* info = JFKGetGRYXLutInfo(ctrl->colorCvt, 0);
  // The table holds gridNum entries of the LUT's colours, ink i of entry e at
  // e x inks + i.
  const uint32_t inks = JFKGetLutColorNum(ctrl->clr);
  // At least 256 entries are needed because each gray byte (0-255) indexes an entry directly; e.g.
  // gray 10 with 4 inks reads ink 2 at table[10 x 4 + 2] = table[42].
  if (table == nullptr || info == nullptr || inks == 0 || info->gridNum < 256) return false;
  for (uint32_t l = 0; l < lines; ++l) {
    const uint8_t* gray = JFKGetInkQuantityBuf(ctrl->interm, 0, l);
    if (gray == nullptr) return false;
    for (uint32_t ink = 0; ink < inks; ++ink) {
      uint8_t* row = out[l * inks + ink];
      if (row == nullptr) return false;
      for (uint32_t x = start; x < start + width; ++x) {
        const uint32_t v = table[gray[x] * inks + ink];
        // Low byte first: v = 0x0102 writes 0x02 then 0x01.
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
  return true;
}

}  // namespace

uint32_t JFKConvertColor(JFKHtController* ctrl, uint8_t* const* out, int32_t* leftOut, int32_t* widthOut,
                         const uint8_t* const* in, const uint8_t* const* intent, int32_t pixels, int32_t left,
                         int32_t lines, int32_t lineNumber) {
  if (ctrl == nullptr) return kJFKHtErrCvtNull;
  if (left < 0 || pixels < 0 || lineNumber < 0 || lines < 0) return kJFKHtErrCvtArg;
  // Copying out is possible only with LUT conversion and one-byte ink quantities.
  if (JFKNeedLut(ctrl) == 0 || JFKGetHtCtrlInkQtElementSize(ctrl) != 1) return kJFKHtErrCvtLut;
  if (JFKColorConvert(ctrl->colorCvt, ctrl->interm, ctrl->rand, in, intent, pixels, left, static_cast<uint32_t>(lines),
                      static_cast<uint32_t>(lineNumber)) != 0)
    return kJFKHtErrCvtColor;
  uint32_t start = 0;
  uint32_t width = 0;
  const uint32_t inks = static_cast<uint32_t>(JFKGetInkNum(ctrl->interm));
  if (out == nullptr || leftOut == nullptr || widthOut == nullptr || inks == 0 ||
      JFKGetWrittenArea(ctrl->interm, &start, &width) != 0)
    return kJFKHtErrCvtOutput;
  const uint32_t n = static_cast<uint32_t>(lines);
  if (JFKGetColorConvertMode(ctrl) == kJFKCvtModeGRYX) {
    if (!ExpandGRYX(ctrl, out, n, start, width)) return kJFKHtErrCvtOutput;
    // GRYX rows hold two bytes per pixel, so the reported range is in bytes: pixels 10-19 become
    // bytes 20-39.
    start *= 2;
    width *= 2;
  } else {
    for (uint32_t l = 0; l < n; ++l) {
      for (uint32_t ink = 0; ink < inks; ++ink) {
        const uint8_t* src = JFKGetInkQuantityBuf(ctrl->interm, static_cast<int32_t>(ink), l);
        uint8_t* dst = out[l * inks + ink];
        if (dst == nullptr) return kJFKHtErrCvtOutput;
        // A missing source row or zero width leaves the destination row as it was, while a null
        // destination fails the whole call.
        if (src != nullptr && width != 0) std::memcpy(dst + start, src + start, width);
      }
    }
  }
  *leftOut = static_cast<int32_t>(start);
  *widthOut = static_cast<int32_t>(width);
  return 0;
}

// No page-end work; always 0.
uint32_t JFKEndPage(JFKHtController*) { return 0; }

// Forwards a single conversion request to the colour converter; only the controller pointer is
// checked here.
uint32_t JFKGetHalftoneColorConvertData(const JFKHtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                        uint32_t colourType, uint32_t mode, uint32_t intentSwitch,
                                        int32_t inkCount) {
  if (ctrl == nullptr) return kJFKHtErrBandNull;
  return JFKGetColorConvertColorConvertData(ctrl->colorCvt, out, pixel, colourType, mode, intentSwitch, inkCount);
}

uint32_t JFKTextEnhance(const JFKHtController* ctrl, const uint8_t* const* in, uint8_t* const* out, int32_t width,
                        int32_t start, int32_t lines) {
  if (ctrl == nullptr) return 1;
  // Gathers the converter's mode, text-enhance setting, element size and pixel step, the colour
  // manager's black plane and the binarizer's halftone colour count into one block, so
  // JFKTextEnhanceByValues works from plain values.
  JFKTextEnhanceParam p{};
  p.colorCvtMode = JFKGetColorConvertMode(ctrl);
  p.textEnhanceMode = JFKGetHtCtrlTextEnhance(ctrl);
  p.inkElementSize = JFKGetHtCtrlInkQtElementSize(ctrl);
  p.pixelStep = JFKGetHtCtrlPixelOffset(ctrl);
  // Only the three-component LUT object enhances text; it knows the sample width.
  p.bytesPerSample = p.colorCvtMode == kJFKCvtMode3D ? static_cast<const JFKColorCvt*>(ctrl->colorCvt->object)->bytesPerSample : 1;
  p.blackPlane = JFKGetTextEnhanceBlackPlane(ctrl->clr);
  p.halftoneNum = JFKGetHtCtrlHalftoneColorNum(ctrl);
  return JFKTextEnhanceByValues(&p, in, out, width, start, lines);
}

void JFKGetHtCtrlZRAS2DataNeeds(const JFKHtController* ctrl, const _JFK_OPTION_INFO* option,
                                const uint32_t patternDither[2][12], JFKZRAS2DataNeeds* n) {
  *n = {};
  // Collects what the resource reader must load: LUT fields from the converter, dither and UBEC
  // fields from the binarizer; fields not set here keep the zero of the reset above.
  n->needLut = JFKNeedLut(ctrl);
  n->lutType = JFKGetLutType(ctrl);
  n->lutGridNum = static_cast<int32_t>(JFKGetLutGridNum(ctrl));
  n->lutGridInfoType = JFKGetLutGridInfoType(ctrl);
  n->colorCvtMode = JFKGetColorConvertMode(ctrl);
  // The ink-flag selector is also the clear-ink mode of both intents' LUTs.
  n->clearMode[0] = n->clearMode[1] = option == nullptr ? -1 : static_cast<int32_t>(option->ulInkFlagSelector);
  n->needDth = JFKNeedDth(ctrl);
  n->dthOrder = JFKGetDthOrder(ctrl);
  n->dthThreshAddition = JFKGetDthThreshAddition(ctrl);
  n->dthDataBytes = JFKGetDthDataBytes(ctrl);
  n->dthUpdatePixel = JFKGetDthThreshUpdatePixel(ctrl);
  n->ubecBlockKind = JFKGetUBECBlockSize(ctrl);
  n->dthDataType = JFKGetDthDataType(ctrl);
  n->needUbec = JFKNeedUBEC(ctrl);
  n->ubecEncodeStep = JFKGetUBECEncodeStep(ctrl);
  n->ubecSmlCalib = JFKNeedUBECSmlCalib(ctrl);
  n->ubecTableType = JFKGetUBECTableType(ctrl);
  n->smlGradNum = JFKGetHtCtrlSmlGradNum(ctrl);
  // Both sets of 12 pattern-dither levels are copied; with null they stay 0.
  if (patternDither != nullptr) std::memcpy(n->patternDitherLevel, patternDither, sizeof(n->patternDitherLevel));
}

JFKZRAS2Data* JFKCreateZRAS2Data(const JFKResReadController* res, const JFKHtController* ctrl,
                                 const _JFK_HALFTONE_INFO* halftone, const _JFK_OPTION_INFO* option,
                                 const uint32_t* const smlDuty[2], const uint32_t patternDither[2][12],
                                 const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr, JFKMemMgr* mem,
                                 const char* mode, const JFKZRAS2Data* lutsFrom) {
  // Only ctrl and option are checked here; halftone and the rest pass straight on to
  // JFKCreateZRAS2DataFromNeeds after the needs are gathered.
  if (ctrl == nullptr || option == nullptr) return nullptr;
  JFKZRAS2DataNeeds n;
  JFKGetHtCtrlZRAS2DataNeeds(ctrl, option, patternDither, &n);
  return JFKCreateZRAS2DataFromNeeds(res, &n, halftone, option, smlDuty, callbacks, clr, mem, mode, lutsFrom);
}

// ---- Accessors ------------------------------------------------------------

namespace {
// Null-tolerant getters of the two parts the accessors below query.
const JFKColorCvtController* Cvt(const JFKHtController* c) { return c == nullptr ? nullptr : c->colorCvt; }
const JFKBnrzCtrl* Bnrz(const JFKHtController* c) { return c == nullptr ? nullptr : c->bnrz; }
}  // namespace

// Each accessor returns a fixed value for a null controller: 0 for most, all ones from
// JFKGetColorConvertMode, -1 from JFKGetHtCtrlOutputColorOrder and 1 from
// JFKResetHtCtrlErrorBuffer.
uint32_t JFKNeedLut(const JFKHtController* c) { return c == nullptr ? 0 : JFKIfUseLut(Cvt(c)); }
uint32_t JFKGetLutType(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetColorCvtLutType(Cvt(c)); }
uint32_t JFKIfLutType3D4D(const JFKHtController* c) {
  // LUT types 3 and 4 both count; a null controller reads type 0 and so gives 0.
  const uint32_t t = JFKGetLutType(c);
  return t == 3 || t == 4 ? 1 : 0;
}
uint32_t JFKGetLutGridNum(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetColorCvtLutGridNum(Cvt(c)); }
uint32_t JFKGetLutGridInfoType(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetColorCvtLutGridInfoType(Cvt(c));
}
uint32_t JFKGetColorConvertMode(const JFKHtController* c) {
  return c == nullptr ? 0xFFFFFFFF : JFKGeColorCvtMode(Cvt(c));
}
uint32_t JFKGetHtCtrlTextEnhance(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetColorCvtTextEnhance(Cvt(c));
}
uint32_t JFKGetHtCtrlInkQtElementSize(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetInkQuantityElementSize(Cvt(c));
}
uint32_t JFKGetHtCtrlPixelOffset(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetColorCvtPixelOffset(Cvt(c));
}
uint32_t JFKGetHtCtrlSmlGradNum(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzSmlGradNum(Bnrz(c)); }
// The answer does not depend on this controller's binarizer; the controller is used only for the
// null check, as in JFKNeedUBECSmlCalib.
uint32_t JFKIfAddBiggerDotRate(const JFKHtController* c) { return c == nullptr ? 0 : JFKBnrzIfAddBiggerDotRate(); }
uint32_t JFKNeedDth(const JFKHtController* c) { return c == nullptr ? 0 : JFKIfUseDth(Bnrz(c)); }
uint32_t JFKGetDthOrder(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzDthOrder(Bnrz(c)); }
uint32_t JFKGetDthThreshAddition(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetBnrzDthThreshAddition(Bnrz(c));
}
uint32_t JFKGetDthDataBytes(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzDthDataBytes(Bnrz(c)); }
uint32_t JFKGetDthDataType(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzDthDataType(Bnrz(c)); }
uint32_t JFKGetDthThreshUpdatePixel(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetBnrzDthThreshUpdatePixel(Bnrz(c));
}
uint32_t JFKNeedUBEC(const JFKHtController* c) { return c == nullptr ? 0 : JFKIfUseUBEC(Bnrz(c)); }
uint32_t JFKGetUBECBlockSize(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzUBECBlockSize(Bnrz(c)); }
uint32_t JFKGetUBECEncodeStep(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetBnrzUBECEncodeStep(Bnrz(c));
}
uint32_t JFKNeedUBECSmlCalib(const JFKHtController* c) { return c == nullptr ? 0 : JFKIfExecUBECSmlCalib(); }
uint32_t JFKGetUBECTableType(const JFKHtController* c) { return c == nullptr ? 0 : JFKGetBnrzUBECTableType(Bnrz(c)); }
int32_t JFKGetHtCtrlOutputColorOrder(const JFKHtController* c, uint32_t code) {
  return c == nullptr ? -1 : JFKGetBnrzOutputColorOrder(Bnrz(c), code);
}
uint32_t JFKGetHtCtrlHalftoneColorNum(const JFKHtController* c) {
  return c == nullptr ? 0 : JFKGetBnrzHalftoneColorNum(Bnrz(c));
}
uint32_t JFKGetHtCtrlDotCounter(const JFKHtController* c, uint64_t* out) {
  return c == nullptr || out == nullptr ? 0 : JFKGetBnrzCtrlDotCounter(c->bnrz, out);
}
uint32_t JFKResetHtCtrlErrorBuffer(const JFKHtController* c) {
  if (c == nullptr) return 1;
  // Only a binarizer result of 1 is passed on as failure; any other value reads as success.
  return JFKResetBnrzErrorBuffer(c->bnrz, c->rand) == 1 ? 1 : 0;
}
uint32_t JFKGetWriteOutBufSize(const JFKHtController* c) {
  if (c == nullptr) return 0;
  const uint32_t pixels = JFKGetBnrzPixelSize(Bnrz(c));
  const uint32_t bits = JFKGetBnrzBitPerColor(Bnrz(c));
  // Bits per colour must be 1-8, so 8 / bits is at least 1; e.g. 2 bits pack 4 pixels a byte, and
  // 10 pixels need (10 + 3) / 4 = 3 bytes.
  if (pixels == 0 || bits == 0 || bits > 8) return 0;
  const uint32_t perByte = 8 / bits;
  return static_cast<uint32_t>((uint64_t{pixels} + perByte - 1) / perByte);
}
uint32_t JFKGetWriteInkBufSize(const JFKHtController* c) {
  if (c == nullptr) return 0;
  const uint32_t pixels = static_cast<uint32_t>(JFKGet1Color1LinePixelSize(c->interm));
  // GRYX output carries two bytes per pixel, matching the doubled range in JFKConvertColor.
  return JFKGetColorConvertMode(c) == kJFKCvtModeGRYX ? 2 * pixels : pixels;
}
