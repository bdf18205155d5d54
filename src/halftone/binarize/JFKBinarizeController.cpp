// The binarisation controller: creation at job start, the binarise mode of
// each halftone colour, and the job-start and page steps, each an outer
// function on the controller forwarding to the every-colour binariser.
#include <array>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKCountDot.h"
#include "halftone/engine/JFKDataShift.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKBinarizeDither.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKHybridED.h"
#include "halftone/binarize/JFKRuntimeDither.h"
#include "halftone/binarize/JFKRuntimeSml.h"

namespace {

// Ink sets with hybrid error diffusion and their colour counts, in ascending
// id order; ids 11, 21, 22, 23, 32 and 44 have none.
constexpr std::array<std::array<int32_t, 2>, 44> kHybridInkSets = {{
    {0, 1},   {1, 4},   {2, 3},   {3, 6},   {4, 7},   {5, 4},   {6, 7},   {7, 7},   {8, 6},
    {9, 8},   {10, 8},  {12, 7},  {13, 6},  {14, 8},  {15, 8},  {16, 10}, {17, 7},  {18, 5},
    {19, 8},  {20, 9},  {24, 5},  {25, 5},  {26, 4},  {27, 8},  {28, 5},  {29, 8},  {30, 9},
    {31, 10}, {33, 8},  {34, 5},  {35, 6},  {36, 7},  {37, 8},  {38, 12}, {39, 8},  {40, 9},
    {41, 10}, {42, 10}, {43, 6},  {45, 8},  {46, 6},  {47, 7},  {48, 10}, {49, 7},
}};

// Each row: the first colour-count modes are 2, the rest 0; the end row has
// id -1 and zeros.
constexpr std::array<JFKHybridEdModeRow, 45> BuildHybridEdMode() {
  // Value-initialised, so every mode past a row's colour count stays zero and the last row starts
  // all zero. For example, ink set 1 has 4 colours, so modes 0 to 3 are hybrid error diffusion and
  // the rest stay 0.
  std::array<JFKHybridEdModeRow, 45> rows{};
  for (size_t r = 0; r < kHybridInkSets.size(); ++r) {
    rows[r].inkSet = kHybridInkSets[r][0];
    rows[r].colorNum = kHybridInkSets[r][1];
    for (int32_t i = 0; i < rows[r].colorNum; ++i) rows[r].mode[i] = kJFKBnrzModeHybridED;
  }
  // The loop fills rows 0 to 43 from the 44 table entries; row 44 keeps its zero count and gets id
  // -1, which stops the scan in JFKGetBinarizeMode.
  rows[44].inkSet = -1;
  return rows;
}

// Evaluated at compile time, so the table costs nothing at job start.
constexpr std::array<JFKHybridEdModeRow, 45> kHybridEdMode = BuildHybridEdMode();

// The every-colour binariser of a controller of kind 1, else null.
JFKBnrzEvrClr* EveryColour(JFKBnrzCtrl* ctrl) { return ctrl != nullptr && ctrl->kind == 1 ? ctrl->evrClr : nullptr; }

// Outer form: 1 for a null controller, another kind or a failing inner step.
template <class Inner>
uint32_t Forward(JFKBnrzCtrl* ctrl, Inner inner) {
  // A null controller or a kind other than 1 gives null here, so the inner step never runs.
  JFKBnrzEvrClr* evrClr = EveryColour(ctrl);
  if (evrClr == nullptr) return 1;
  // Any nonzero inner result collapses to 1, so callers only ever see 0 or 1.
  return inner(evrClr) != 0 ? 1 : 0;
}

// What the kernels index, checked once here instead of per pixel: every
// matrix of every area for each halftone colour, and each colour's SML
// records of both intents.
bool KernelDataFit(const JFKBnrzEvrClr* evrClr, const JFKZRAS2DthDataMgr* dth, const JFKClrMgr* clr) {
  const uint32_t n = JFKGetHalftoneColorNum(clr);
  const int32_t areas = JFKGetZRAS2DthAreaNum(dth);
  // Bounded by both the colour count and kJFKBnrzMaxColors, so colours past the maximum are not
  // checked.
  for (uint32_t h = 0; h < n && h < kJFKBnrzMaxColors; ++h) {
    const int32_t o = JFKGetOutputColorOrderByHalftoneIndex(clr, h);
    // A halftone colour without an output order fails the whole check.
    if (o < 0) return false;
    for (int32_t a = 0; a < areas; ++a) {
      const JFKDthSingleInfo* info = JFKGetZRAS2DthDataMgrDthSingleInfo(dth, a, static_cast<uint32_t>(o));
      // An area with no matrix for this colour is accepted; only matrices that are present must
      // fit.
      if (info != nullptr && !JFKBnrzDitherMatrixFits(info)) return false;
    }
    // Every intent row of the runtime SML table is checked at this colour, against the depth
    // stored at creation (outBit & 15).
    for (const auto& intent : evrClr->runtimeSml->table) {
      if (!JFKBnrzDitherSmlFits(&intent[h], evrClr->bitsPerPixel)) return false;
    }
  }
  return true;
}

}  // namespace

// Readers walk from this first row until they reach inkSet -1.
const JFKHybridEdModeRow* const hybridEdMode = kHybridEdMode.data();

// Only types 3, 5 and 6 pass (0); any other type gives 1.
uint32_t JFKCheckHtType(uint32_t htType) { return htType == 3 || htType == 5 || htType == 6 ? 0 : 1; }

// Type 3 gives dither for any index below the maximum, whatever the ink set. Types 5 and 6 look up
// the ink set: with ink set 1 and type 5, index 2 gives hybrid ED and index 5 gives 0 from the
// zeroed tail. Ink set 11 has no row, so the result is None.
uint32_t JFKGetBinarizeMode(int32_t inkSet, int32_t htType, uint32_t index) {
  if (index >= static_cast<uint32_t>(kJFKBnrzMaxColors)) return kJFKBnrzModeNone;
  if (htType == 3) return kJFKBnrzModeDither;
  if (htType != 5 && htType != 6) return kJFKBnrzModeNone;
  for (const JFKHybridEdModeRow* row = hybridEdMode; row->inkSet != -1; ++row) {
    if (row->inkSet == inkSet) return static_cast<uint32_t>(row->mode[index]);
  }
  return kJFKBnrzModeNone;
}

// 0xFFFFFFFF marks a missing binariser; JFKSetBinarizeEveryColorData passes it on as -1 after its
// signed cast.
uint32_t JFKGetBnrzDitheMode(const JFKBnrzDither* dither) { return dither != nullptr ? dither->cnvMode : 0xFFFFFFFFu; }

// Creates each sub-object in turn, and any null result returns null. The two unnamed parameters
// receive the resolutions and are not read.
JFKBnrzEvrClr* JFKCreateBinarizeEveryColor(int32_t htType, int32_t inkSet, int32_t, int32_t, int32_t outBit,
                                           int32_t cnvMode, uint32_t elementSize, JFKClrMgr* clrMgr,
                                           JFKMemMgr* mem) {
  if (clrMgr == nullptr) return nullptr;
  auto* e = static_cast<JFKBnrzEvrClr*>(JFKAllocMem(mem, sizeof(JFKBnrzEvrClr)));
  if (e == nullptr || JFKCheckHtType(static_cast<uint32_t>(htType)) != 0) return nullptr;
  const uint32_t n = JFKGetHalftoneColorNum(clrMgr);
  // A colour manager reporting zero halftone colours gives null.
  if (n == 0) return nullptr;
  for (uint32_t i = 0; i < static_cast<uint32_t>(kJFKBnrzMaxColors); ++i) {
    // Colours from n up to the maximum get no mode. The hybrid slots all start null.
    e->mode[i] = i < n ? JFKGetBinarizeMode(inkSet, htType, i) : kJFKBnrzModeNone;
    e->hybrid[i] = nullptr;
  }
  // Null when the table has no kernel for outBit and elementSize, so an unsupported depth fails
  // creation here.
  e->dither = JFKCreateBinarizeDither(cnvMode, elementSize, outBit, mem);
  if (e->dither == nullptr) return nullptr;
  e->runtimeDither = JFKCreateRuntimeDither(mem);
  if (e->runtimeDither == nullptr) return nullptr;
  e->runtimeSml = JFKCreateRuntimeSml(nullptr, mem);
  if (e->runtimeSml == nullptr) return nullptr;
  e->clrMgr = clrMgr;
  e->dataShift = JFKCreateDataShift(nullptr, clrMgr, mem);
  if (e->dataShift == nullptr) return nullptr;
  e->countDot = JFKCreateCountDot(mem);
  if (e->countDot == nullptr) return nullptr;
  // Only the low four bits are kept: outBit 34 gives 2, so it is checked against the same SML
  // records as outBit 2.
  e->bitsPerPixel = static_cast<uint32_t>(outBit) & 15;
  return e;
}

JFKBnrzCtrl* JFKCreateBinarizeController(const _JFK_HALFTONE_INFO* ht, const void* printMode, uint32_t cnvMode,
                                         uint32_t pixelsPerLine, uint32_t elementSize, JFKClrMgr* clrMgr,
                                         JFKMemMgr* mem) {
  if (ht == nullptr || printMode == nullptr || clrMgr == nullptr) return nullptr;
  const uint32_t outBit = ht->ulOutputDotCode;
  const uint32_t htType = ht->ulHalftoneType;
  // outBit 34 is accepted only with dither type 3 and a colour-convert mode other than 4 or 6, and
  // error info is recorded for each refusal. Other depths go through the plain type check without
  // error info.
  if (outBit == 34) {
    if (cnvMode == 4 || cnvMode == 6) {
      JFKSetErrorInfo(kJFKBnrzErrOutBitGRYX);
      return nullptr;
    }
    if (htType != 3) {
      JFKSetErrorInfo(kJFKBnrzErrOutBitType);
      return nullptr;
    }
  } else if (JFKCheckHtType(htType) != 0) {
    return nullptr;
  }
  auto* ctrl = static_cast<JFKBnrzCtrl*>(JFKAllocMem(mem, sizeof(JFKBnrzCtrl)));
  if (ctrl == nullptr) return nullptr;
  ctrl->kind = 1;
  ctrl->evrClr = JFKCreateBinarizeEveryColor(
      static_cast<int32_t>(htType), static_cast<int32_t>(ht->ulInkSetId), static_cast<int32_t>(ht->ulHRes),
      static_cast<int32_t>(ht->ulVRes), static_cast<int32_t>(outBit), static_cast<int32_t>(cnvMode), elementSize,
      clrMgr, mem);
  // Null when every-colour creation fails.
  if (ctrl->evrClr == nullptr) return nullptr;
  // Same low-four-bit depth as the every-colour binariser. In the next step, for example, 1001
  // pixels per line become 1008.
  ctrl->bitPerColor = outBit & 15;
  // Raised to a multiple of 8 in 64 bits, so the largest widths cannot wrap.
  ctrl->pixelsPerLine = static_cast<uint32_t>((uint64_t{pixelsPerLine} + 7) & ~uint64_t{7});
  return ctrl;
}

// Binds the job's data. It takes the dither manager of set 0, then the SML records for (0,0),
// (0,1), (1,0) and (1,1) in that order, each missing record falling back to an earlier one, and
// ends with the one-time kernel check. Any failure gives 1.
uint32_t JFKSetBinarizeEveryColorData(JFKBnrzEvrClr* evrClr, const JFKZRAS2Data* data, JFKClrMgr* clrMgr,
                                      JFKMemMgr* mem) {
  if (evrClr == nullptr) return 1;
  JFKZRAS2DthDataMgr* dth = JFKGetDthDataMgr(data, 0);
  if (dth == nullptr || JFKSetDthMgr(evrClr->runtimeDither, dth) != 0) return 1;
  const auto m = static_cast<int32_t>(JFKGetBnrzDitheMode(evrClr->dither));
  JFKRuntimeSml* rs = evrClr->runtimeSml;
  JFKZRAS2SmlDataMgr* s00 = JFKGetSmlDataMgr(data, 0, 0);
  if (s00 == nullptr || JFKSetSmlData(rs, s00, 0, 0, m, clrMgr, mem) != 0) return 1;
  JFKZRAS2SmlDataMgr* s01 = JFKGetSmlDataMgr(data, 0, 1);
  // A second record that is present must first pass the coordination check for set 0.
  if (s01 != nullptr && JFKCheckCoordinationSml(data, 0) != 0) return 1;
  // A missing (0,1) reuses (0,0).
  if (JFKSetSmlData(rs, s01 != nullptr ? s01 : s00, 0, 1, m, clrMgr, mem) != 0) return 1;
  JFKZRAS2SmlDataMgr* s10 = JFKGetSmlDataMgr(data, 1, 0);
  // A missing (1,0) reuses (0,0), and a missing (1,1) reuses whatever (1,0) resolved to. So a job
  // with only (0,0) fills all four slots from it.
  if (s10 == nullptr) s10 = s00;
  if (JFKSetSmlData(rs, s10, 1, 0, m, clrMgr, mem) != 0) return 1;
  JFKZRAS2SmlDataMgr* s11 = JFKGetSmlDataMgr(data, 1, 1);
  if (s11 != nullptr && JFKCheckCoordinationSml(data, 1) != 0) return 1;
  if (JFKSetSmlData(rs, s11 != nullptr ? s11 : s10, 1, 1, m, clrMgr, mem) != 0) return 1;
  // Must come after all four loads, because KernelDataFit reads the filled runtime SML table.
  return KernelDataFit(evrClr, dth, clrMgr) ? 0 : 1;
}

// Job-start step; the controller must come from JFKCreateBinarizeController, since only kind 1 is
// forwarded.
uint32_t JFKSetBinarizeData(JFKBnrzCtrl* ctrl, const JFKZRAS2Data* data, JFKClrMgr* clrMgr, JFKMemMgr* mem) {
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) { return JFKSetBinarizeEveryColorData(e, data, clrMgr, mem); });
}

uint32_t JFKSetHybridEDBinarize(JFKBnrzCtrl* ctrl, const _JFK_HALFTONE_INFO* ht, uint32_t cnvMode,
                                uint32_t elementSize, JFKClrMgr*, JFKIntermediateData* interm, JFKRandNum* rand,
                                JFKMemMgr* mem) {
  // Null halftone info fails before the controller is examined.
  if (ht == nullptr) return 1;
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) {
    // The arguments follow the callee's order, which differs from the creation call: output code
    // and halftone type come last.
    return JFKCreateBinarizeEveryColorHybridED(
        e, static_cast<int32_t>(ht->ulInkSetId), static_cast<int32_t>(ht->ulHRes), static_cast<int32_t>(ht->ulVRes),
        static_cast<int32_t>(cnvMode), elementSize, static_cast<int32_t>(ht->ulOutputDotCode),
        static_cast<int32_t>(ht->ulHalftoneType), interm, rand, mem);
  });
}

uint32_t JFKSetBrsBinarizeEveryColor(JFKBnrzEvrClr* evrClr, const _JFK_BRS_FUNC* brs) {
  return evrClr == nullptr ? 1 : JFKSetBrsRuntimeSml(evrClr->runtimeSml, brs);
}

uint32_t JFKSetBrsBinarize(JFKBnrzCtrl* ctrl, const _JFK_BRS_FUNC* brs) {
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) { return JFKSetBrsBinarizeEveryColor(e, brs); });
}

uint32_t JFKSetDataShiftBinarizeEveryColor(JFKBnrzEvrClr* evrClr, const JFKDataShiftFuncPair* pair,
                                           JFKClrMgr* clrMgr) {
  return evrClr == nullptr ? 1 : JFKSetDataShiftDataShift(evrClr->dataShift, pair, clrMgr);
}

uint32_t JFKSetDataShiftBinarize(JFKBnrzCtrl* ctrl, const JFKDataShiftFuncPair* pair, JFKClrMgr* clrMgr) {
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) { return JFKSetDataShiftBinarizeEveryColor(e, pair, clrMgr); });
}

// Mode 0 creates switch info and mode 1 resets it; any other mode fails. The callees report
// success as 1, which maps to 0 here.
uint32_t JFKSetBnrzEvrClrSwitchPos(JFKBnrzEvrClr* evrClr, const int32_t* positions, uint32_t mode, JFKMemMgr* mem) {
  if (evrClr == nullptr || evrClr->runtimeDither == nullptr) return 1;
  if (mode == 0) {
    // Positions with a host data-shift table are refused.
    if (positions != nullptr && positions[0] != 0 && JFKIsDataShiftCorrection(evrClr->dataShift) == 1) return 1;
    return JFKCreatDthSwitchInfo(evrClr->runtimeDither, positions, mem) == 1 ? 0 : 1;
  }
  // A reset allocates nothing, so mem is not passed.
  if (mode == 1) return JFKResetDthSwitchInfo(evrClr->runtimeDither, positions) == 1 ? 0 : 1;
  return 1;
}

uint32_t JFKSetHtSwitchPos(JFKBnrzCtrl* ctrl, const int32_t* positions, uint32_t mode, JFKMemMgr* mem) {
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) { return JFKSetBnrzEvrClrSwitchPos(e, positions, mode, mem); });
}

uint32_t JFKResetBnrzErrorBuffer(JFKBnrzCtrl* ctrl, JFKRandNum* rand) {
  return Forward(ctrl, [&](JFKBnrzEvrClr* e) { return JFKResetErrorBufferBinarizeEveryColor(e, rand); });
}
