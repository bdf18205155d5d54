// The band driver: one band of one or two lines, every halftone colour's
// ink line through its binariser into the caller's output rows, with the
// dot counts added to the dot counter; and the read-only accessors the
// engine core uses around the band.
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKCountDot.h"
#include "halftone/engine/JFKDataShift.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKHybridED.h"
#include "halftone/binarize/JFKRuntimeDither.h"
#include "halftone/binarize/JFKRuntimeSml.h"

namespace {

// One or two heads per colour and line. The row index and the SML set (heads − 1) depend on this
// limit.
constexpr uint32_t kMaxHeads = 2;

// Only kind 1 controllers have an every-colour part. Others give null, and the accessors below
// then return -1 or 0.
const JFKBnrzEvrClr* EveryColour(const JFKBnrzCtrl* ctrl) {
  return ctrl != nullptr && ctrl->kind == 1 ? ctrl->evrClr : nullptr;
}

// What one line needs of the band, fixed for the whole call.
struct Band {
  JFKBnrzEvrClr* e;
  JFKIntermediateData* interm;
  JFKRandNum* rand;
  uint8_t** rows;
  uint32_t lines;
  uint32_t colours;  // halftone colours H
  const JFKZRAS2LutGRYXData* gryxLut;
  uint32_t elementSize;
  int32_t cnvMode;
  // Collected over all lines, colours and heads of the call. It is reported only when the whole
  // band succeeds.
  bool anyDot;
};

// The line's head list {output colour code, nozzle} per LUT colour and
// head, for the BRS test; false when the data shift cannot answer.
bool HeadList(const Band& b, int32_t y, uint32_t lutColours, uint32_t* list, uint32_t* entries) {
  uint32_t n = 0;
  for (uint32_t j = 0; j < lutColours && j < static_cast<uint32_t>(kJFKBnrzMaxColors); ++j) {
    const int32_t code = JFKGetOutputColorCode(b.e->clrMgr, j);
    if (code == -1) return false;
    const uint32_t heads = JFKGetUseHeadNum(b.e->dataShift, static_cast<uint32_t>(y), static_cast<int32_t>(j));
    if (heads < 1 || heads > kMaxHeads) return false;
    for (uint32_t k = 0; k < heads; ++k) {
      list[2 * n] = static_cast<uint32_t>(code);
      list[2 * n + 1] = static_cast<uint32_t>(
          JFKGetUseNozzleNumber(b.e->dataShift, static_cast<uint32_t>(y), static_cast<int32_t>(j),
                                static_cast<int32_t>(k)));
      ++n;
    }
  }
  *entries = n;
  return true;
}

// The ink plane halftone colour i reads (-1 when the LUT has none of its
// code), or false when the colour manager has no code for i.
bool InkPlane(const JFKBnrzEvrClr* e, int32_t cnvMode, uint32_t i, int32_t* code, int32_t* plane) {
  *code = JFKGetHalftoneColorCode(e->clrMgr, i);
  if (*code == -1) return false;
  *plane = cnvMode == 4 ? 0 : JFKGetLutColorOrder(e->clrMgr, static_cast<uint32_t>(*code));
  return true;
}

// Halftone colour i of line l (raster line y); false on any failure.
bool Colour(Band& b, uint32_t l, int32_t y, uint32_t i) {
  JFKBnrzEvrClr* e = b.e;
  int32_t code = 0, plane = 0;
  if (!InkPlane(e, b.cnvMode, i, &code, &plane)) return false;
  const auto c = static_cast<uint32_t>(code);
  // No ink line (a plane the intermediate data does not hold, or one
  // switched off for the line): the wrappers leave the row untouched.
  const uint8_t* ink8 = b.elementSize == 1 ? JFKGetInkQuantityBuf(b.interm, plane, l) : nullptr;
  const uint16_t* ink16 = b.elementSize == 2 ? JFKGetInkQuantityBuf16(b.interm, plane, l) : nullptr;
  const uint8_t* intent = JFKGetIntentBuf(b.interm, l);
  uint32_t start = 0, width = 0;
  // One written span for the whole intermediate data, used for every colour and head.
  if (JFKGetWrittenArea(b.interm, &start, &width) != 0) return false;
  // Bounded by the output colour count: an output without a LUT plane has
  // no ink line and keeps its row.
  const int32_t o = JFKGetOutputColorOrder(e->clrMgr, c);
  if (o < 0 || static_cast<uint32_t>(o) >= JFKGetOutputColorNum(e->clrMgr)) return false;
  const auto out = static_cast<uint32_t>(o);
  const JFKDthSingleInfo* info = JFKGetDthDataSingleInfo(e->runtimeDither, y, out);
  const JFKDthOffSingleInfo* off = JFKGetDthOffDataSingleInfo(e->runtimeDither, y, out);
  if (info == nullptr || off == nullptr) return false;
  const uint32_t heads = JFKGetUseHeadNum(e->dataShift, static_cast<uint32_t>(y), o);
  if (heads < 1 || heads > kMaxHeads) return false;
  // Table set 0 serves one-head lines, set 1 two-head lines.
  const uint32_t set = heads - 1;
  JFKHybridEDCtrl* hybrid = e->hybrid[i];
  for (uint32_t h = 0; h < heads; ++h) {
    uint32_t counters[7] = {};
    const uint32_t rate = JFKGetUseSmlRate(e->dataShift, static_cast<uint32_t>(y), o, static_cast<int32_t>(h));
    const int32_t nozzle = JFKGetUseNozzleNumber(e->dataShift, static_cast<uint32_t>(y), o, static_cast<int32_t>(h));
    JFKSmlTable* sml[2] = {};
    // Each head gets two SML tables. Both are prepared and BRS-corrected for this nozzle before
    // lookup.
    for (int32_t t = 0; t < 2; ++t) {
      if (JFKPrepareEveryLineSml(e->runtimeSml, t, static_cast<int32_t>(set)) != 0 ||
          JFKCorrectBrs(e->runtimeSml, c, nozzle, t, set) != 0) {
        return false;
      }
      sml[t] = JFKGetRnrzSmlTable(e->runtimeSml, c, t, set, rate, b.cnvMode, b.gryxLut, e->clrMgr);
      if (sml[t] == nullptr) return false;
    }
    uint8_t* row = b.rows[h * (b.colours * b.lines) + l * b.colours + i];
    const auto x = static_cast<int32_t>(start);
    const auto w = static_cast<int32_t>(width);
    const auto line = static_cast<uint32_t>(nozzle);
    uint32_t result = 1;
    switch (e->mode[i]) {
      case kJFKBnrzModeDither:
        result = b.elementSize == 1
                     ? JFKBinarizeDither(e->dither, row, counters, ink8, intent, x, w, info, off, sml, line)
                     : JFKBinarizeDither16bit(e->dither, row, counters, ink16, intent, x, w, info, off, sml, line);
        break;
      // Hybrid error diffusion accepts only 8-bit ink. Its error buffer is switched to the head
      // count before the per-head buffer is fetched.
      case kJFKBnrzModeHybridED: {
        if (JFKSwitchHybridEDErrorBuff(hybrid, static_cast<int32_t>(heads)) != 0) return false;
        int32_t* err = JFKGetHybridEDErrorBuffer(hybrid, b.rand, y, static_cast<int32_t>(h));
        if (err == nullptr || b.elementSize != 1) return false;
        result = JFKBinarizeHybridED(hybrid, row, counters, ink8, intent, err, x, w, info, off, sml, line);
        break;
      }
      default:
        return false;
    }
    // counters[0] is not passed to the dot counter; counts 1..6 are. anyDot stops being tested
    // once it is set.
    if (result != 0 || JFKAddDotCounter(e->countDot, &counters[1], i) != 0) return false;
    for (uint32_t k = 1; k < 7 && !b.anyDot; ++k) b.anyDot = counters[k] != 0;
  }
  // The vertical position is updated once per colour, after all its heads, and only when the
  // colour has a hybrid control.
  return hybrid == nullptr || JFKSetHybridEDVPostion(hybrid, y) == 0;
}

}  // namespace

// Returns 0 or 1. On failure anyDot is left unwritten, and rows already binarised keep their
// output.
uint32_t JFKBinarizeEveryColor(JFKBnrzEvrClr* evrClr, JFKIntermediateData* interm, JFKRandNum* rand,
                               uint8_t** rows, int32_t* anyDot, uint32_t lines, int32_t y0,
                               const JFKZRAS2LutGRYXData* gryxLut) {
  if (evrClr == nullptr || rand == nullptr || interm == nullptr || rows == nullptr || (lines != 1 && lines != 2)) {
    return 1;
  }
  const uint32_t colours = JFKGetHalftoneColorNum(evrClr->clrMgr);
  const uint32_t lutColours = JFKGetLutColorNum(evrClr->clrMgr);
  if (colours == 0 || lutColours == 0) return 1;
  Band b{evrClr, interm, rand, rows, lines, colours, gryxLut, JFKGetInkElementSize(interm),
         static_cast<int32_t>(JFKGetBnrzDitheMode(evrClr->dither)), false};
  for (uint32_t l = 0; l < lines; ++l) {
    const int32_t y = y0 + static_cast<int32_t>(l);
    // Per line the order is fixed: the data-shift correction for y, then the head list and BRS
    // correction, then each halftone colour.
    if (JFKDataShiftGetCorrection(evrClr->dataShift, y) != 0) return 1;
    uint32_t list[2 * 2 * kJFKBnrzMaxColors];
    uint32_t entries = 0;
    if (!HeadList(b, y, lutColours, list, &entries)) return 1;
    if (JFKBrsGetCorrection(evrClr->runtimeSml, entries, list) != 0) return 1;
    // Colours are capped at kJFKBnrzMaxColors, matching the head-list buffer's size.
    for (uint32_t i = 0; i < colours && i < static_cast<uint32_t>(kJFKBnrzMaxColors); ++i) {
      if (!Colour(b, l, y, i)) return 1;
    }
  }
  if (anyDot != nullptr) *anyDot = b.anyDot ? 1 : 0;
  return 0;
}

// A bitmask of the ink planes the band's non-null rows would read; a row of a colour reading plane
// 3 sets bit 8. Any lookup that would fail the band returns every bit below kJFKBnrzMaxColors
// instead.
uint32_t JFKGetBinarizeInkPlanes(const JFKBnrzCtrl* ctrl, uint8_t* const* rows, uint32_t lines, int32_t y0) {
  constexpr uint32_t kEvery = (1u << kJFKBnrzMaxColors) - 1;
  const JFKBnrzEvrClr* e = EveryColour(ctrl);
  if (e == nullptr || rows == nullptr || (lines != 1 && lines != 2)) return kEvery;
  const uint32_t colours = JFKGetHalftoneColorNum(e->clrMgr);
  const auto cnvMode = static_cast<int32_t>(JFKGetBnrzDitheMode(e->dither));
  uint32_t planes = 0;
  for (uint32_t l = 0; l < lines; ++l) {
    const int32_t y = y0 + static_cast<int32_t>(l);
    // Where the band would fail, every plane is left to it as before.
    if (JFKDataShiftGetCorrection(e->dataShift, y) != 0) return kEvery;
    for (uint32_t i = 0; i < colours && i < static_cast<uint32_t>(kJFKBnrzMaxColors); ++i) {
      int32_t code = 0, plane = 0;
      if (!InkPlane(e, cnvMode, i, &code, &plane)) return kEvery;
      const int32_t o = JFKGetOutputColorOrder(e->clrMgr, static_cast<uint32_t>(code));
      if (o < 0 || static_cast<uint32_t>(o) >= JFKGetOutputColorNum(e->clrMgr)) return kEvery;
      const uint32_t heads = JFKGetUseHeadNum(e->dataShift, static_cast<uint32_t>(y), o);
      if (heads < 1 || heads > kMaxHeads) return kEvery;
      // Convert modes where the colour reads no plane skip the colour. That is the -1 case from
      // InkPlane.
      if (plane < 0 || plane >= kJFKBnrzMaxColors) continue;  // reads no plane
      for (uint32_t h = 0; h < heads; ++h)
        if (rows[h * (colours * lines) + l * colours + i] != nullptr) planes |= 1u << plane;
    }
  }
  return planes;
}

uint32_t JFKBinarize(JFKBnrzCtrl* ctrl, JFKIntermediateData* interm, JFKRandNum* rand, uint8_t** rows,
                     int32_t* anyDot, uint32_t lines, int32_t y0, const JFKZRAS2LutGRYXData* gryxLut) {
  if (ctrl == nullptr || ctrl->kind != 1) return 1;
  return JFKBinarizeEveryColor(ctrl->evrClr, interm, rand, rows, anyDot, lines, y0, gryxLut);
}

// Writes three counts per real output colour. One-dot colours get counts[0] and two zeros; 3- or
// 5-dot colours get the first three counts. Any other dot count returns 0.
uint32_t JFKGetBnrzEvrClrDotCounter(JFKBnrzEvrClr* evrClr, uint64_t* out) {
  if (out == nullptr || evrClr == nullptr) return 0;
  const uint32_t real = JFKGetRealOutputColorNum(evrClr->clrMgr);
  if (real == 0) return 0;
  for (uint32_t k = 0; k < real; ++k) {
    uint64_t counts[kJFKCountDotCodes];
    if (JFKGetDotCounter(evrClr->countDot, counts, k) != 0) return 0;
    const int32_t o = JFKGetOutputColorOrderByHalftoneIndex(evrClr->clrMgr, k);
    if (o < 0) return 0;
    const uint32_t dots = JFKGetOutputDotNum(evrClr->clrMgr, static_cast<uint32_t>(o));
    if (dots == 1) {
      out[3 * k] = counts[0];
      out[3 * k + 1] = 0;
      out[3 * k + 2] = 0;
    } else if (dots == 3 || dots == 5) {
      for (uint32_t d = 0; d < 3; ++d) out[3 * k + d] = counts[d];
    } else {
      return 0;
    }
  }
  // 3 × real is returned only when JFKClearDotCounter gives 0. Otherwise 0 is returned, even
  // though out was already filled.
  return JFKClearDotCounter(evrClr->countDot) == 0 ? 3 * real : 0;
}

uint32_t JFKGetBnrzCtrlDotCounter(JFKBnrzCtrl* ctrl, uint64_t* out) {
  if (out == nullptr || ctrl == nullptr || ctrl->kind != 1) return 0;
  return JFKGetBnrzEvrClrDotCounter(ctrl->evrClr, out);
}

uint32_t JFKGetBnrzBitPerColor(const JFKBnrzCtrl* ctrl) { return ctrl != nullptr ? ctrl->bitPerColor : 0; }

uint32_t JFKGetBnrzPixelSize(const JFKBnrzCtrl* ctrl) { return ctrl != nullptr ? ctrl->pixelsPerLine : 0; }

int32_t JFKGetBnrzEvrClrOutputColorOrder(const JFKBnrzEvrClr* evrClr, uint32_t code) {
  return evrClr != nullptr ? JFKGetOutputColorOrder(evrClr->clrMgr, code) : -1;
}

// Non-kind-1 or null controllers give -1.
int32_t JFKGetBnrzOutputColorOrder(const JFKBnrzCtrl* ctrl, uint32_t code) {
  return JFKGetBnrzEvrClrOutputColorOrder(EveryColour(ctrl), code);
}

uint32_t JFKGetBnrzEvrClrHalftoneColorNum(const JFKBnrzEvrClr* evrClr) {
  return evrClr != nullptr ? JFKGetHalftoneColorNum(evrClr->clrMgr) : 0;
}

// Non-kind-1 or null controllers give 0.
uint32_t JFKGetBnrzHalftoneColorNum(const JFKBnrzCtrl* ctrl) {
  return JFKGetBnrzEvrClrHalftoneColorNum(EveryColour(ctrl));
}
