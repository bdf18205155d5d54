// Colour-conversion controller: mode choice, the LUT conversion object with
// its kernel pairs, the per-band LUT conversion and the queries.
#include "halftone/colour/JFKColorCvt.h"

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtGRYX.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/colour/JFKLutRebuild.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2Data.h"

namespace {

// Input colour types above this value carry an ink count: 100 + n means n direct planes, e.g. 106
// for six.
constexpr uint32_t kDirectTypeBase = 100;
// Colour code whose LUT position becomes the W ink of white print.
constexpr int kWInkCode = 16;

// Ink counts a direct input type may name: 1, 4 to 10, or 12.
bool DirectInkCount(uint32_t n) { return n == 1 || (n >= 4 && n <= 10) || n == 12; }

// Horizontal scales that have a kernel pair: 1, 2, 4, 8, or the half-width marker.
bool ValidScale(uint32_t s) { return s == 1 || s == 2 || s == 4 || s == 8 || s == kJFKCvtScaleHalf; }

// Levels 1..255 in any class turn it on; 0 and anything above 255 count as off.
bool PatternDitherOn(const JFKColorCvtSettings& s) {
  for (const auto& cls : s.patternDither) {
    for (uint32_t level : cls) {
      if (level >= 1 && level <= 255) return true;
    }
  }
  return false;
}

// The four-input table of the under-white / pattern-dither / user choice.
const JFKColorCvtFuncRow* Table4D(bool underWhite, bool pd, bool user) {
  // Picks one of eight tables from the three flags; the user choice selects the UserSpec family.
  if (user) {
    if (underWhite) return pd ? Color4DUserSpecUnderWhitePatternDFuncTable.data() : Color4DUserSpecUnderWhiteFuncTable.data();
    return pd ? Color4DUserSpecPatternDFuncTable.data() : Color4DUserSpecFuncTable.data();
  }
  if (underWhite) return pd ? Color4DUnderWhitePatternDFuncTable.data() : Color4DUnderWhiteFuncTable.data();
  return pd ? Color4DPatternDFuncTable.data() : Color4DFuncTable.data();
}

// Per-band conversion through a LUT object with K input components.
template <int K>
uint32_t ConvertLut(JFKColorCvt* cvt, JFKIntermediateData* interm, JFKRandNum* rand, const uint8_t* const* planes,
                    const uint8_t* const* intent, int32_t width, int32_t start, uint32_t lines, uint32_t lineNumber) {
  if (cvt == nullptr || interm == nullptr || rand == nullptr || planes == nullptr) return 1;
  // The span must lie inside one input line: start + width, computed in 64 bits, may not pass
  // pixelsPerLine.
  if (start < 0 || width < 0 || int64_t{start} + width > cvt->pixelsPerLine) return 1;
  const bool half = cvt->scale == kJFKCvtScaleHalf;
  // Half scale merges two input pixels into one output pixel, so start and width must both be
  // even.
  if (half && ((start | width) & 1) != 0) return 1;
  const uint8_t* in[2 * K];
  // Without intents the kernels still get a readable byte: both lines point at this zero.
  static const uint8_t kNoIntent = 0;
  const uint8_t* intents[2] = {&kNoIntent, &kNoIntent};
  bool repeated = false;
  if (!JFKCopyBandPointers(planes, intent, K, lines, cvt->intentStep, in, intents, &repeated)) return 1;

  // The kernels trust the LUTs and the intermediate buffer; check them once
  // per band: N 8-bit planes of both lines, wide enough for the output.
  if (cvt->lut[0] == nullptr || cvt->lut[1] == nullptr) return 1;
  const int32_t inks = JFKGetInkNum(interm);
  const int64_t end = int64_t{start} + width;
  // Output end in intermediate pixels. Example: start 10, width 20 and scale 2 give end 30 and
  // outEnd 60, which must fit JFKGet1Color1LinePixelSize; at half scale outEnd would be 15.
  const int64_t outEnd = half ? end / 2 : end * cvt->scale;
  if (inks != cvt->inkCount || JFKGetInkElementSize(interm) != 1 || outEnd > JFKGet1Color1LinePixelSize(interm)) return 1;
  for (int32_t c = 0; c < inks; ++c) {
    if (JFKGetInkQuantityBuf(interm, c, 0) == nullptr || JFKGetInkQuantityBuf(interm, c, 1) == nullptr) return 1;
  }
  // The user-table pair applies only when the image has intents and the loaded data set has a user
  // table; form then points at that table.
  const bool user = cvt->intentStep != 0 && cvt->userTable != nullptr;
  const JFKColorConvertKernel* pair = user ? cvt->userFunc : cvt->mainFunc;
  const void* form = cvt->userTable;
  // A null slot in the chosen pair falls back to the white-print pair, with the white-print
  // settings as form; if that slot is also null the band fails.
  if (pair[repeated ? 1 : 0] == nullptr) {
    pair = cvt->wprintFunc;
    form = &cvt->wprint;
  }
  // Slot 1 serves a band whose second line repeats the first, and slot 0 serves two distinct
  // lines.
  const JFKColorConvertKernel kernel = pair[repeated ? 1 : 0];
  if (kernel == nullptr) return 1;
  if (JFKSetVExpansion(interm, repeated ? 1 : 0) != 0) return 1;
  // Line numbers 2m and 2m+1 get the same seed.
  const uint32_t seed = JFKGetRandNum(rand, lineNumber / 2);
  const uint8_t* const* input = in;
  const int r = kernel(cvt->lut, form, interm, seed, static_cast<int32_t>(cvt->pixelStep),
                       static_cast<int32_t>(cvt->bytesPerSample), static_cast<int32_t>(cvt->scale), &input, intents,
                       static_cast<int32_t>(cvt->intentStep), start, static_cast<int32_t>(end));
  // Any non-zero kernel result is reported as 1, including the members of
  // JFKColorConvertUnbuiltSet, which always return 1.
  return r == 0 ? 0 : 1;
}

}  // namespace

bool JFKCopyBandPointers(const uint8_t* const* planes, const uint8_t* const* intent, int32_t comps, uint32_t lines,
                         uint32_t intentStep, const uint8_t** in, const uint8_t** intents, bool* repeated) {
  if (planes == nullptr || (lines != 1 && lines != 2)) return false;
  for (int32_t i = 0; i < 2 * comps; ++i) {
    in[i] = planes[lines == 2 ? i : i % comps];
    if (in[i] == nullptr) return false;
  }
  if (intentStep != 0) {
    if (intent == nullptr || intent[0] == nullptr || (lines == 2 && intent[1] == nullptr)) return false;
    intents[0] = intent[0];
    intents[1] = lines == 2 ? intent[1] : intent[0];
  }
  // Repeated means the second line's planes and intent are the very same pointers as the first's,
  // which always holds for one line; equal content in different buffers does not count.
  bool same = intentStep == 0 || intents[0] == intents[1];
  for (int32_t k = 0; k < comps; ++k) same = same && in[comps + k] == in[k];
  *repeated = same;
  return true;
}

// Scans rows until the ink count matches; a row with inkCount -1 ends the table and fails the
// search. Scales above 0x10000 take reduceH in both slots, odd scales take normal in both, and
// even scales take normal for distinct lines and expandH2NxV2 for repeated ones.
uint32_t GetColorCvtColorFunc(JFKColorConvertKernel pair[2], int32_t inkCount, uint32_t scale,
                              const JFKColorCvtFuncRow* table) {
  if (pair == nullptr || table == nullptr) return 1;
  const JFKColorCvtFuncRow* row = table;
  while (row->inkCount != inkCount) {
    if (row->inkCount == -1) return 1;
    ++row;
  }
  if (scale > 0x10000) {
    pair[0] = pair[1] = row->reduceH;
  } else if ((scale & 1) != 0) {
    pair[0] = pair[1] = row->normal;
  } else {
    pair[0] = row->normal;
    pair[1] = row->expandH2NxV2;
  }
  // Any non-null kernel passes here, including members of JFKColorConvertUnbuiltSet, which fail
  // only when a band is converted.
  return pair[0] != nullptr && pair[1] != nullptr ? 0 : 1;
}

JFKColorCvt* CreateColorCvt(uint32_t geometry, const _JFK_IMAGE_INFO* image, uint32_t scale,
                            JFKColorCvtSettings* settings, const JFKClrMgr* clr, JFKMemMgr* mem) {
  // Geometry is the number of input components, 3 or 4.
  if ((geometry != 3 && geometry != 4) || image == nullptr || settings == nullptr || clr == nullptr) return nullptr;
  const bool pd = PatternDitherOn(*settings);
  auto* cvt = static_cast<JFKColorCvt*>(JFKAllocMem(mem, sizeof(JFKColorCvt)));
  if (cvt == nullptr) return nullptr;
  const int32_t n = static_cast<int32_t>(JFKGetOutputColorNum(clr));
  bool ok = n != 0;
  // White print (three components, outputMode not -1) uses the white-print table in place of the
  // main one and needs the W ink at LUT position 0..11. That position is written into the caller's
  // settings, with its weight and cap zeroed, before the settings are copied below.
  if (ok && geometry == 3 && settings->wprint.outputMode != -1) {
    ok = GetColorCvtColorFunc(cvt->wprintFunc, n, scale, Color3DWprintFuncTable.data()) == 0;
    const int32_t w = JFKGetLutColorOrder(clr, kWInkCode);
    ok = ok && w >= 0 && w < 12;
    if (ok) {
      settings->wprint.wInkIndex = w;
      settings->wprint.weight[w] = 0;
      settings->wprint.cap[w] = 0;
    }
  } else if (ok && geometry == 3) {
    ok = GetColorCvtColorFunc(cvt->mainFunc, n, scale,
                              pd ? Color3DPatternDFuncTable.data() : Color3DFuncTable.data()) == 0;
  } else if (ok) {
    ok = GetColorCvtColorFunc(cvt->mainFunc, n, scale, Table4D(settings->underWhite != 0, pd, false)) == 0;
  }
  // The user-table pair must resolve for every geometry, even when no user table is ever loaded.
  if (ok) {
    const JFKColorCvtFuncRow* userTable =
        geometry == 3 ? (pd ? Color3DUserSpecPatternDFuncTable.data() : Color3DUserSpecFuncTable.data())
                      : Table4D(settings->underWhite != 0, pd, true);
    ok = GetColorCvtColorFunc(cvt->userFunc, n, scale, userTable) == 0;
  }
  // Only the object itself is allocated here, so freeing it undoes creation.
  if (!ok) {
    JFKFreeMem(mem, cvt);
    return nullptr;
  }
  cvt->pixelStep = image->ulPixelStep;
  cvt->bytesPerSample = image->ulBytesPerSample;
  cvt->intentStep = image->ulIntentStep;
  cvt->pixelsPerLine = image->ulPixelsPerLine;
  cvt->scale = scale;
  cvt->textEnhance = settings->textEnhance;
  cvt->wprint = settings->wprint;
  // ConvertLut and PixelData compare the intermediate data and callers' ink counts against
  // inkCount.
  cvt->inkCount = n;
  return cvt;
}

JFKColorCvtController* JFKCreateColorCvtController(const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                                   JFKColorCvtSettings* settings, const JFKClrMgr* clr,
                                                   JFKMemMgr* mem) {
  if (image == nullptr || halftone == nullptr || clr == nullptr || settings == nullptr) return nullptr;
  // Step, intent step and pixels per line are read as signed, so values of 2^31 and above are
  // refused; samples must be one or two bytes.
  if (static_cast<int32_t>(image->ulPixelStep) < 0 || static_cast<int32_t>(image->ulIntentStep) < 0 ||
      static_cast<int32_t>(image->ulPixelsPerLine) < 0 ||
      (image->ulBytesPerSample != 1 && image->ulBytesPerSample != 2)) {
    JFKSetErrorInfo(kJFKCvtErrImageInfo);
    return nullptr;
  }
  const uint32_t scale = halftone->ulHScale;
  if (!ValidScale(scale)) {
    JFKSetErrorInfo(kJFKCvtErrScale);
    return nullptr;
  }
  const uint32_t type = image->ulInputColorType;
  const bool direct = type > kDirectTypeBase && DirectInkCount(type - kDirectTypeBase);
  uint32_t mode = 0;
  // Doc type 7 takes the GRYX paths: type 3 becomes GRYX, direct types become DirectGRYX, and type
  // 4 is refused. Otherwise 3 and 4 select the LUT paths and direct types select Direct.
  if (halftone->ulDocType == 7) {
    mode = type == 3 ? kJFKCvtModeGRYX : direct ? kJFKCvtModeDirectGRYX : 0;
  } else {
    mode = type == 3 ? kJFKCvtMode3D : type == 4 ? kJFKCvtMode4D : direct ? kJFKCvtModeDirect : 0;
  }
  if (mode == 0) {
    JFKSetErrorInfo(kJFKCvtErrColorType);
    return nullptr;
  }
  auto* ctrl = static_cast<JFKColorCvtController*>(JFKAllocMem(mem, sizeof(JFKColorCvtController)));
  if (ctrl == nullptr) return nullptr;
  ctrl->mode = mode;
  switch (mode) {
    case kJFKCvtMode3D:
      ctrl->object = CreateColorCvt(3, image, scale, settings, clr, mem);
      break;
    case kJFKCvtMode4D:
      ctrl->object = CreateColorCvt(4, image, scale, settings, clr, mem);
      break;
    case kJFKCvtModeGRYX:
      ctrl->object = JFKCreateColorCvtGRYX(image, scale, clr, mem);
      break;
    case kJFKCvtModeDirect:
      ctrl->object = JFKCreateColorCvtDirect(image, scale, clr, mem);
      break;
    default:
      ctrl->object = JFKCreateColorCvtDirectGRYX(image, scale, clr, mem);
      break;
  }
  if (ctrl->object == nullptr) {
    JFKFreeMem(mem, ctrl);
    return nullptr;
  }
  // A direct object must report the ink count its input type names; e.g. type 106 with a four-ink
  // object fails. DirectGRYX objects are read through JFKColorCvtDirect here too.
  if (direct && static_cast<JFKColorCvtDirect*>(ctrl->object)->inkCount != type - kDirectTypeBase) {
    JFKFreeMem(mem, ctrl->object);
    JFKFreeMem(mem, ctrl);
    JFKSetErrorInfo(kJFKCvtErrDirectInks);
    return nullptr;
  }
  return ctrl;
}

namespace {

template <JFKColorCvtLut* (*Get)(const JFKZRAS2Data*, uint32_t)>
uint32_t SetLuts(JFKColorCvt* cvt, const JFKZRAS2Data* set) {
  if (cvt == nullptr) return 1;
  // The intent-0 LUT is required; a missing intent-1 LUT falls back to it, so both slots are set.
  // The user table may be null, which keeps ConvertLut on the main pair.
  JFKColorCvtLut* lut0 = Get(set, 0);
  if (lut0 == nullptr) return 1;
  JFKColorCvtLut* lut1 = Get(set, 1);
  cvt->lut[0] = lut0;
  cvt->lut[1] = lut1 != nullptr ? lut1 : lut0;
  cvt->userTable = JFKGetLutUserData(set);
  return 0;
}

}  // namespace

uint32_t JFKSetColorCvt3DData(JFKColorCvt* cvt, const JFKZRAS2Data* set) { return SetLuts<JFKGetLut3DData>(cvt, set); }
uint32_t JFKSetColorCvt4DData(JFKColorCvt* cvt, const JFKZRAS2Data* set) { return SetLuts<JFKGetLut4DData>(cvt, set); }

uint32_t JFKSetColorCvtData(JFKColorCvtController* ctrl, const JFKZRAS2Data* set) {
  if (ctrl == nullptr) return 1;
  switch (ctrl->mode) {
    case kJFKCvtMode3D:
      return JFKSetColorCvt3DData(static_cast<JFKColorCvt*>(ctrl->object), set);
    case kJFKCvtMode4D:
      return JFKSetColorCvt4DData(static_cast<JFKColorCvt*>(ctrl->object), set);
    case kJFKCvtModeGRYX:
      // The GRYX setter's result is not checked, and the direct modes take no data, so all three
      // report success.
      JFKSetColorCvtGRYXData(static_cast<JFKColorCvtGRYX*>(ctrl->object), set);
      return 0;
    case kJFKCvtModeDirect:
    case kJFKCvtModeDirectGRYX:
      return 0;
    default:
      return 1;
  }
}

uint32_t JFKColorConvert3D(JFKColorCvt* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                           const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                           uint32_t lines, uint32_t lineNumber) {
  return ConvertLut<3>(cvt, interm, rand, planes, intent, width, start, lines, lineNumber);
}

uint32_t JFKColorConvert4D(JFKColorCvt* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                           const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                           uint32_t lines, uint32_t lineNumber) {
  return ConvertLut<4>(cvt, interm, rand, planes, intent, width, start, lines, lineNumber);
}

uint32_t JFKColorConvert(JFKColorCvtController* ctrl, JFKIntermediateData* interm, JFKRandNum* rand,
                         const uint8_t* const* planes, const uint8_t* const* intent, int32_t width, int32_t start,
                         uint32_t lines, uint32_t lineNumber) {
  return JFKColorConvertInkPlanes(ctrl, interm, rand, planes, intent, width, start, lines, lineNumber,
                                  kJFKAllInkPlanes);
}

// used is read only by the direct modes; the LUT and GRYX paths convert every ink plane.
uint32_t JFKColorConvertInkPlanes(JFKColorCvtController* ctrl, JFKIntermediateData* interm, JFKRandNum* rand,
                                  const uint8_t* const* planes, const uint8_t* const* intent, int32_t width,
                                  int32_t start, uint32_t lines, uint32_t lineNumber, uint32_t used) {
  if (ctrl == nullptr) return 1;
  switch (ctrl->mode) {
    case kJFKCvtMode3D:
      return JFKColorConvert3D(static_cast<JFKColorCvt*>(ctrl->object), interm, rand, planes, intent, width, start,
                               lines, lineNumber);
    case kJFKCvtMode4D:
      return JFKColorConvert4D(static_cast<JFKColorCvt*>(ctrl->object), interm, rand, planes, intent, width, start,
                               lines, lineNumber);
    case kJFKCvtModeGRYX:
      return JFKColorConvertGRYX(static_cast<JFKColorCvtGRYX*>(ctrl->object), interm, rand, planes, intent, width,
                                 start, lines, lineNumber);
    case kJFKCvtModeDirect:
    case kJFKCvtModeDirectGRYX:
      return JFKColorConvertDirect(static_cast<JFKColorCvtDirect*>(ctrl->object), interm, planes, intent, width,
                                   start, lines, used);
    default:
      return 1;
  }
}

// Mode 0 stands for no controller; the queries below map it to 0.
uint32_t JFKGeColorCvtMode(const JFKColorCvtController* ctrl) { return ctrl == nullptr ? 0 : ctrl->mode; }

uint32_t JFKGetColorCvtLutType(const JFKColorCvtController* ctrl) {
  switch (JFKGeColorCvtMode(ctrl)) {
    case kJFKCvtMode3D:
      return 3;
    case kJFKCvtMode4D:
      return 4;
    case kJFKCvtModeGRYX:
      return 17;
    default:
      return 0;
  }
}

uint32_t JFKIfUseLut(const JFKColorCvtController* ctrl) { return JFKGetColorCvtLutType(ctrl) != 0 ? 1 : 0; }
// The grid-info type is 1 exactly when a LUT is used.
uint32_t JFKGetColorCvtLutGridInfoType(const JFKColorCvtController* ctrl) { return JFKIfUseLut(ctrl); }

uint32_t JFKGetColorCvt3DLutGridNum(const JFKColorCvt* cvt) {
  return cvt == nullptr ? 0 : JFKGetColorCvt3DLutGridNumCore();
}
uint32_t JFKGetColorCvt4DLutGridNum(const JFKColorCvt* cvt) {
  return cvt == nullptr ? 0 : JFKGetColorCvt4DLutGridNumCore();
}

uint32_t JFKGetColorCvtLutGridNum(const JFKColorCvtController* ctrl) {
  switch (JFKGeColorCvtMode(ctrl)) {
    case kJFKCvtMode3D:
      return JFKGetColorCvt3DLutGridNum(static_cast<const JFKColorCvt*>(ctrl->object));
    case kJFKCvtMode4D:
      return JFKGetColorCvt4DLutGridNum(static_cast<const JFKColorCvt*>(ctrl->object));
    case kJFKCvtModeGRYX:
      // GRYX always reports 256 nodes.
      return 256;
    default:
      return 0;
  }
}

uint32_t JFKGetInkQuantityElementSize(const JFKColorCvtController* ctrl) {
  switch (JFKGeColorCvtMode(ctrl)) {
    case kJFKCvtMode3D:
    case kJFKCvtMode4D:
    case kJFKCvtModeGRYX:
      return 1;
    case kJFKCvtModeDirect:
    case kJFKCvtModeDirectGRYX:
      // Direct modes report the direct object's bytes per sample; LUT and GRYX output is one byte.
      return static_cast<const JFKColorCvtDirect*>(ctrl->object)->bytesPerSample;
    default:
      return 0;
  }
}

uint32_t JFKGetColorCvtClrTextEnhance(const JFKColorCvt* cvt) { return cvt == nullptr ? 0 : cvt->textEnhance; }
uint32_t JFKGetColorCvtClrPixelOffset(const JFKColorCvt* cvt) { return cvt == nullptr ? 0 : cvt->pixelStep; }

namespace {
// Null for any other mode, so the text-enhance and pixel-offset queries then return 0.
const JFKColorCvt* LutObject(const JFKColorCvtController* ctrl) {
  const uint32_t mode = JFKGeColorCvtMode(ctrl);
  return mode == kJFKCvtMode3D || mode == kJFKCvtMode4D ? static_cast<const JFKColorCvt*>(ctrl->object) : nullptr;
}
const JFKColorCvtGRYX* GRYXObject(const JFKColorCvtController* ctrl) {
  return JFKGeColorCvtMode(ctrl) == kJFKCvtModeGRYX ? static_cast<const JFKColorCvtGRYX*>(ctrl->object) : nullptr;
}
}  // namespace

uint32_t JFKGetColorCvtTextEnhance(const JFKColorCvtController* ctrl) {
  return JFKGetColorCvtClrTextEnhance(LutObject(ctrl));
}
uint32_t JFKGetColorCvtPixelOffset(const JFKColorCvtController* ctrl) {
  return JFKGetColorCvtClrPixelOffset(LutObject(ctrl));
}

JFKZRAS2LutGRYXData* JFKGetGRYXLutInfo(const JFKColorCvtController* ctrl, uint32_t intentClass) {
  const JFKColorCvtGRYX* g = GRYXObject(ctrl);
  return g == nullptr ? nullptr : JFKGetColorCvtGRYXLutInfo(g, intentClass);
}
uint32_t* JFKGetGRYXLutData(const JFKColorCvtController* ctrl, uint32_t intentClass) {
  const JFKColorCvtGRYX* g = GRYXObject(ctrl);
  return g == nullptr ? nullptr : JFKGetColorCvtGRYXLUTData(g, intentClass);
}

namespace {

// One pixel through the rebuilt grid of K components (64 or 32 nodes).
template <int K>
uint32_t PixelData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel, uint32_t intentSwitch,
                   int32_t inkCount) {
  constexpr uint32_t kMode = K == 3 ? kJFKCvtMode3D : kJFKCvtMode4D;
  constexpr int32_t kGridNum = K == 3 ? 64 : 32;
  if (JFKGeColorCvtMode(ctrl) != kMode || out == nullptr || pixel == nullptr) return 1;
  const auto* cvt = static_cast<const JFKColorCvt*>(ctrl->object);
  if (cvt == nullptr || inkCount != cvt->inkCount) return 1;
  // pixel[K] is the intent byte after the K components. With intentSwitch 1, low bits equal to 1
  // select the intent-1 LUT, and every other value selects intent 0.
  const JFKColorCvtLut* lut = cvt->lut[intentSwitch == 1 && (pixel[K] & 3) == 1 ? 1 : 0];
  if (lut == nullptr || lut->grid == nullptr) return 1;
  int32_t pos[kGridNum];
  uint32_t idx[257] = {};
  // Node positions and the index table are recomputed on every call before interpolating.
  if (JFKGetRebuildGridPos(pos, kGridNum, K) != 0 || JFKGetSrcLutGridPosIndex(idx, pos, kGridNum) != 0) return 1;
  if constexpr (K == 3) {
    JFK8ZRAS2LutInterpolate3D(out, pixel, lut->decTable, lut->encTable, lut->grid, kGridNum, inkCount, idx);
  } else {
    JFK8ZRAS2LutInterpolate4D(out, pixel, lut->decTable, lut->encTable, lut->grid, kGridNum, inkCount, idx);
  }
  return 0;
}

}  // namespace

uint32_t JFKGetColorConvert3DData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                  uint32_t intentSwitch, int32_t inkCount) {
  return PixelData<3>(ctrl, out, pixel, intentSwitch, inkCount);
}

uint32_t JFKGetColorConvert4DData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                  uint32_t intentSwitch, int32_t inkCount) {
  return PixelData<4>(ctrl, out, pixel, intentSwitch, inkCount);
}

uint32_t JFKGetColorConvertColorConvertData(const JFKColorCvtController* ctrl, uint8_t* out, const uint8_t* pixel,
                                            uint32_t colourType, uint32_t mode, uint32_t intentSwitch,
                                            int32_t inkCount) {
  // Only matching pairs dispatch; for example, colour type 4 with mode 3D returns 1.
  if (colourType == 3 && mode == kJFKCvtMode3D) return JFKGetColorConvert3DData(ctrl, out, pixel, intentSwitch, inkCount);
  if (colourType == 4 && mode == kJFKCvtMode4D) return JFKGetColorConvert4DData(ctrl, out, pixel, intentSwitch, inkCount);
  return 1;
}
