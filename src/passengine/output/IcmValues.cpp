// Value queries and settings of the band engine, their key dispatch and the
// within-page change of the page length.
#include <cstring>

#include "passengine/output/Icm.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

// Used by the queries and settings that are valid both before and after the page starts; page-only
// ones test kIcmStatePage directly.
bool JobOrPage(const ICM_CONTEXT* c) { return c->state == kIcmStateJob || c->state == kIcmStatePage; }

// Returns 0 only when the scheduler reports BRS and the unit lacks the blank-skip feature flag.
// The scheduler check comes first, so its error wins when both fail.
int BrsAvailable(const ICM_CONTEXT* c) {
  if (!MLE_BRS(c->mle)) return kIcmErrNoBrs;
  if ((c->table->unitFlags & kIcmFeatureBlankSkip) != 0) return kIcmErrBrsRefused;
  return 0;
}

}  // namespace

// Rounds p to the nearest multiple of unit, with halves rounding up: p=10, unit=4 gives
// (10+2)/4*4=12, and p=9 gives 8. 0x7FFFFFFF passes through unchanged. With unit 0 the value is
// kept, or raised to the next even number when evenWithoutUnit is set (7 becomes 8).
uint32_t ICM_AlignToUnitRaster(uint32_t p, uint32_t unit, bool evenWithoutUnit) {
  if (p == 0x7FFFFFFF) return p;
  if (unit > 0) return (p + unit / 2) / unit * unit;
  return evenWithoutUnit && (p & 1) != 0 ? p + 1 : p;
}

// Copies the job-level BRS limits from the scheduler. When automatic lower detection is on
// (autoLower 1), a lower of 0 is reported as 1.
void ICM_AnswerBrsStartJob(const MLE_CONTEXT* mle, uint32_t topIgnore, ICM_BRS_STARTJOB* r) {
  r->upper = MLE_BRSUpper(mle);
  r->lower = MLE_BRSLower(mle);
  r->autoLower = MLE_BRSAutoLower(mle);
  if (r->autoLower == 1 && r->lower == 0) r->lower = 1;
  r->topIgnore = topIgnore;
}

// With the BRS calculation method active, the lower position comes from the corrected lower
// position and the gap is queried. Otherwise it comes from the halftone mask switching position
// and the gap is forced to 0. The position is aligned to unitRaster and made even when unitRaster
// is 0. A nonzero scheduler code is returned as is, and r->lower is then left unset.
int ICM_AnswerBrsStartPage(MLE_CONTEXT* mle, uint32_t unitRaster, ICM_BRS_STARTPAGE* r) {
  uint32_t position = 0;
  if (MLE_IsBRSCalculationMethod(mle)) {
    if (uint32_t rc = ICM_Scheduler().BRSCorrectLowerPosition(mle, &position); rc != 0) return static_cast<int>(rc);
    if (uint32_t rc = ICM_Scheduler().BRSPositioningGap(mle, &r->gap); rc != 0) return static_cast<int>(rc);
  } else {
    uint32_t start = 0;
    if (uint32_t rc = ICM_Scheduler().GetHTMaskSwitchingPosition(mle, &start, &position); rc != 0)
      return static_cast<int>(rc);
    r->gap = 0;
  }
  r->lower = ICM_AlignToUnitRaster(position, unitRaster, true);
  return 0;
}

// Writes the aligned start and switching position into the caller's two-element pair and points r
// at it, so pair must stay valid while r is read. The position is made even without a unit raster
// only when BRS is on.
int ICM_AnswerSwitchingPosition(MLE_CONTEXT* mle, uint32_t unitRaster, uint32_t* pair, ICM_SWITCHING* r) {
  uint32_t start = 0, position = 0;
  if (uint32_t rc = ICM_Scheduler().GetHTMaskSwitchingPosition(mle, &start, &position); rc != 0)
    return static_cast<int>(rc);
  pair[0] = ICM_AlignToUnitRaster(start, unitRaster, false);
  pair[1] = ICM_AlignToUnitRaster(position, unitRaster, MLE_BRS(mle));
  r->count = 2;
  r->pair = pair;
  return 0;
}

int ICM_GetValue_BRS_STARTJOB(ICM_CONTEXT* c, ICM_BRS_STARTJOB* r) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  if (int rc = BrsAvailable(c); rc != 0) return rc;
  // The top ignore raster is reported only for paper source 2; every other source reports 0.
  ICM_AnswerBrsStartJob(c->mle, c->identity.paperSource == 2 ? c->table->ignoreRasterTop : 0, r);
  return 0;
}

int ICM_GetValue_BRS_STARTPAGE(ICM_CONTEXT* c, ICM_BRS_STARTPAGE* r) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  if (int rc = BrsAvailable(c); rc != 0) return rc;
  return ICM_AnswerBrsStartPage(c->mle, c->unitRaster, r);
}

int ICM_GetValue_MINIMUM_LENGTH(ICM_CONTEXT* c, uint32_t* r) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  return static_cast<int>(MLE_GetMinLength(c->mle, r));
}

int ICM_GetValue_SWITCHING_POSITION(ICM_CONTEXT* c, ICM_SWITCHING* r) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  // The answer points into c->switchingPair, so the next switching query overwrites what an
  // earlier caller may still hold.
  return ICM_AnswerSwitchingPosition(c->mle, c->unitRaster, c->switchingPair, r);
}

// Fills c->useHead and returns a pointer to that field, so the answer stays tied to the context. A
// table with no use-head entries is refused.
int ICM_GetValue_USE_HEAD(ICM_CONTEXT* c, void** r) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  if (c->table->useHeadNum == 0) return kIcmErrNoUseHead;
  c->useHead = {c->table->useHeadNum, reinterpret_cast<int8_t*>(c->table->useHead)};
  *r = &c->useHead;
  return 0;
}

int ICM_GetValue_PREBUFF_RASTER(ICM_CONTEXT* c, uint32_t* r) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  // The value goes through a local, so *r is left untouched when the scheduler fails.
  uint32_t v = 0;
  if (uint32_t rc = MLE_GetPreBuffringRasterPos(c->mle, &v); rc != 0) return static_cast<int>(rc);
  *r = v;
  return 0;
}

// The SSS getters ignore a null out pointer and always return 0. This lets the key 509 loop run
// without a destination array.
int ICM_GetValue_SSS_Enable(ICM_CONTEXT* c, uint8_t* out) {
  if (out != nullptr) *out = SSS_GetEnable(c->sss);
  return 0;
}
int ICM_GetValue_SSS_ShiftNum(ICM_CONTEXT* c, uint16_t* out) {
  if (out != nullptr) *out = SSS_GetShiftNum(c->sss);
  return 0;
}
int ICM_GetValue_SSS_ShiftResolution(ICM_CONTEXT* c, uint16_t* out) {
  if (out != nullptr) *out = SSS_GetShiftResolution(c->sss);
  return 0;
}
int ICM_GetValue_SSS_Shift(int32_t index, ICM_CONTEXT* c, uint16_t* out) {
  if (out != nullptr) *out = SSS_GetShift(index, c->sss);
  return 0;
}

// Page-only, and refused once any pass has been output (nonzero passCount).
int ICM_GetValue_MIR(ICM_CONTEXT* c, MLE_MIR** out) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  if (c->passCount != 0) return kIcmErrPassStarted;
  return static_cast<int>(MLE_GetMIR(c->mle, out));
}

// Only checks the state; no value is written.
int ICM_GetValue_LOSS_NOZZLE_COMPLEMENT(ICM_CONTEXT* c) { return JobOrPage(c) ? 0 : kIcmErrQueryState; }

int ICM_GetValue_DOTSIZE(ICM_CONTEXT* c, uint8_t* out) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  *out = QZC_GetDotSize(c->qzc);
  return 0;
}

int ICM_GetValue_COLORCODE(ICM_CONTEXT* c, ICM_COLORCODE* r) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  r->count = c->table->changeInkNum;
  r->from = c->table->changeInkFrom;
  r->to = c->table->changeInkTo;
  return 0;
}

int ICM_GetValue_OFFAREA(ICM_CONTEXT* c, uint16_t* pair) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  pair[0] = c->offArea[0];
  pair[1] = c->offArea[1];
  return 0;
}

int ICM_GetValue_POLMASKNUM(ICM_CONTEXT* c, uint8_t* out) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  // A negative count from the mask manager is reported as an error instead of being narrowed to
  // uint8_t.
  const auto n = static_cast<int32_t>(PMM_CountPOLMaskSetNum());
  if (n < 0) return kIcmErrMaskCount;
  *out = static_cast<uint8_t>(n);
  return 0;
}

// entries must be non-null and count must equal the current mask set count, or 22 is returned.
// firstSet is the index of the first used entry (0xFFFF marks an unused one) together with its
// bitwise complement; index 3 gives 3 and 0xFC, and both are 0xFF when no entry is used. Each used
// entry fills one record. Too many used entries fails at the first one past count; too few fails
// after the loop.
int ICM_GetValue_POLMASKSET(ICM_CONTEXT* c, ICM_POLMASKSET* r) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  if (r->entries == nullptr || static_cast<int32_t>(r->count) != static_cast<int32_t>(PMM_CountPOLMaskSetNum()))
    return 22;
  const PMM_POL_STATE* s = c->pol;
  int32_t firstSet = -1;
  for (int32_t k = 0; s != nullptr && k < s->entryNum && firstSet < 0; ++k)
    if (s->entries[k].index != 0xFFFF) firstSet = s->entries[k].index;
  r->firstSet = firstSet >= 0 ? static_cast<uint8_t>(firstSet) : 0xFF;
  r->firstSetComplement = firstSet >= 0 ? static_cast<uint8_t>(~firstSet) : 0xFF;
  int32_t written = 0;
  for (int32_t k = 0; s != nullptr && k < s->entryNum; ++k) {
    const PMM_POL_ENTRY& e = s->entries[k];
    if (e.index == 0xFFFF) continue;
    if (written >= r->count) return kIcmErrMaskCount;
    ICM_POLMASK_RECORD& out = r->entries[written++];
    out = {static_cast<uint8_t>(e.index), e.stride, e.length, static_cast<uint32_t>(e.count), e.setA, e.setB};
    // For gradation dispersion kinds, both length fields of the record are scaled by the model's
    // modelBytes5Num.
    if (PMM_CheckKindGradationDispersionPOL(e.kind)) {
      out.v3 *= static_cast<uint32_t>(c->table->modelBytes5Num);
      out.v2 *= static_cast<uint32_t>(c->table->modelBytes5Num);
    }
  }
  return written == r->count ? 0 : kIcmErrMaskFewer;
}

int ICM_GetValue_IGNORERASTER(ICM_CONTEXT* c, uint32_t* pair) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  pair[0] = c->table->ignoreRasterTop;
  pair[1] = c->table->ignoreRasterBottom;
  return 0;
}

int ICM_GetValue_CURING(ICM_CONTEXT* c, ICM_CURING* r) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  if (c->passCount != 0) return kIcmErrPassStarted;
  // vpos is reported relative to the head top position. step is the nozzle pitch times the split
  // count, using 1 when splitting is off or there is no split record: pitch 4 with 3 splits gives
  // 12. A step of 0 is reported as a state error, including a product that wraps to 0 in uint16_t.
  r->vpos = MLE_GetVPos(c->mle) - MLE_GetHeadTopPosition(c->mle);
  r->bufferingEnd = static_cast<uint32_t>(c->bufferingEnd);
  r->feature = c->features.curing != 0 ? 1 : 0;
  const RSC_SPLIT_RECORD* s = c->table->splitRecord;
  const uint32_t n = c->features.split != 0 && s != nullptr ? s->splitNum : 1;
  r->step = static_cast<uint16_t>(MLE_GetNozzlePitchIncludedNozzleInfo(c->mle) * n);
  return r->step == 0 ? kIcmErrQueryState : 0;
}

int ICM_GetValue_VERTICAL_DENOMI(ICM_CONTEXT* c, uint16_t* out) {
  if (!JobOrPage(c)) return kIcmErrQueryState;
  *out = c->verticalUnit;
  return 0;
}

int ICM_GetValue_NEXTMW_SCHEDULE(ICM_CONTEXT* c, uint32_t* pair) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  // The first value is vpos plus the largest nozzle offset, read as int16_t. The second is the
  // earlier of the last buffered line and the last page line: bufferingEnd 500 and pageLength 300
  // give 299. Both are computed in 64 bits, so subtracting 1 from 0 does not wrap before the
  // comparison.
  pair[0] = static_cast<uint32_t>(c->vpos + static_cast<int16_t>(MLE_GetOffsetNozzleMax(c->mle)));
  const int64_t a = int64_t{c->bufferingEnd} - 1;
  const int64_t b = int64_t{c->printData.pageLength} - 1;
  pair[1] = static_cast<uint32_t>(a < b ? a : b);
  return 0;
}

// Allowed only before the page starts. The 16-bit parameter reaches the loss-nozzle complement as
// a signed value.
int ICM_SetValue_PMC_PARAM(ICM_CONTEXT* c, const uint16_t* value) {
  if (c->state != kIcmStateJob) return kIcmErrQueryState;
  return static_cast<int>(LNC_SetLossNozzleMax(static_cast<int16_t>(*value), c->complement));
}

int ICM_SetOn_Rasterdata_forLayeredHT(ICM_CONTEXT* c) {
  return static_cast<int>(RBM_SetOn_Rasterdata_forLayeredHT(c->rbm));
}

bool ICM_IsStatusBeforeStartPage(const ICM_CONTEXT* c) { return c->state == kIcmStateJob; }

int ICM_SetValue_UNITRASTER(ICM_CONTEXT* c, uint32_t value) {
  if (!JobOrPage(c)) return kIcmErrSettingState;
  // A unit raster of 0 is refused here, even though the alignment helper treats 0 as "no unit".
  if (value == 0) return kIcmErrUnitRaster;
  c->unitRaster = value;
  return 0;
}

// Accepted only on a page with no pass output yet, for a length that is at least the scheduler
// minimum and that the ring can hold. Validation failures leave the state unchanged. From the
// table rebuild on, any failure moves the context to kIcmStateDrawFailed.
int ICM_SetValue_LENGTH(ICM_CONTEXT* c, int32_t length) {
  if (c->state != kIcmStatePage || c->passCount != 0) return kIcmErrSettingState;
  uint32_t minimum = 0;
  if (uint32_t rc = MLE_GetMinLength(c->mle, &minimum); rc != 0) return static_cast<int>(rc);
  if (length < 1 || static_cast<int64_t>(minimum) > length || !ICM_RingHoldsPage(c, length)) return kIcmErrLength;
  const auto fail = [c](uint32_t code) {
    c->state = kIcmStateDrawFailed;
    return static_cast<int>(code);
  };
  if (uint32_t rc = ICM_Scheduler().ReCreateSchedulingTable(c->mle, static_cast<uint32_t>(length)); rc != 0)
    return fail(rc);
  // vpos is taken from the scheduler after the rebuild, and the page length, complement, mask
  // patterns and buffering area are then updated in that order.
  c->vpos = static_cast<int32_t>(MLE_GetVPos(c->mle));
  ICM_SetPageLength(c, length);
  ICM_ResetComplement(c);
  if (uint32_t rc = PMM_ReAlloc_POLMaskPattern(c->pol, c->mle, &c->callbacks); rc != 0) return fail(rc);
  ICM_Updata_Bufferingarea(c, c->mle);
  return 0;
}

int ICM_ChangeSpecification(ICM_CONTEXT* c, uint32_t passesBack, int32_t length) {
  return ICM_ChangePageLength(c, passesBack, length);
}

// Rewinds passesBack passes and continues the page with a new length, once per page, and only when
// option.reserved8 is set. A second change, or a rewind past the passes already output, marks the
// draw failed; a length below the minimum or beyond the ring is only refused. P excludes the top
// and bottom ignore rasters: a length of 1000 with 20 and 30 ignored gives 950.
int ICM_ChangePageLength(ICM_CONTEXT* c, uint32_t passesBack, int32_t length) {
  if (c->state != kIcmStatePage) return kIcmErrSpecState;
  if (c->option.reserved8 == 0) return kIcmErrSpecDisabled;
  const auto fail = [c](int code) {
    c->state = kIcmStateDrawFailed;
    return code;
  };
  if (c->specChanged != 0) return fail(kIcmErrSpecTwice);
  if (passesBack > c->passCount) return fail(kIcmErrSpecRefused);
  uint32_t minimum = 0;
  if (MLE_GetMinLength(c->mle, &minimum) != 0 || static_cast<int64_t>(minimum) > length ||
      !ICM_RingHoldsPage(c, length))
    return kIcmErrSpecRefused;
  const RSC_ICM_TABLE* t = c->table;
  const int64_t P = int64_t{length} - t->ignoreRasterTop - t->ignoreRasterBottom;
  if (P < 1) return fail(kIcmErrSpecRefused);
  // Null passes inside the rewound range, which starts at pass passCount - passesBack + 1, are
  // subtracted. Rewinding 5 passes that include 2 null ones asks the scheduler to go back 3.
  const uint32_t nulls =
      MLE_GetInsertNullPassNum(c->mle, c->passCount - passesBack + 1, static_cast<int32_t>(passesBack));
  uint32_t headTop = 0, vpos = 0;
  if (uint32_t rc = ICM_Scheduler().ChangeSpecification(c->mle, &headTop, &vpos, static_cast<uint32_t>(P),
                                                        static_cast<int32_t>(passesBack - nulls));
      rc != 0)
    return fail(static_cast<int>(rc));
  c->vpos = static_cast<int32_t>(vpos);
  ICM_ResetComplement(c);
  if (uint32_t rc = PMM_ReAlloc_POLMaskPattern(c->pol, c->mle, &c->callbacks); rc != 0)
    return fail(static_cast<int>(rc));
  // After the scheduler has moved, the dot-size state restarts at the new vpos, the rewound passes
  // leave the count, done is cleared, and specChanged blocks any further change.
  QZC_StartPage(c->qzc, static_cast<uint32_t>(c->vpos));
  c->passCount -= passesBack;
  ICM_SetPageLength(c, static_cast<int32_t>(P));
  c->done = 0;
  c->specChanged = 1;
  ICM_Updata_Bufferingarea(c, c->mle);
  // Every line from the new vpos through the buffering end is reset to blank raster data before
  // drawing resumes.
  for (int64_t line = c->vpos; line <= c->bufferingEnd; ++line)
    RBM_SetBlankRasterdata(c->rbm, static_cast<int32_t>(line));
  // Drawing resumes at vpos, clamped to 0. The write position adds the top ignore rasters, so vpos
  // -5 with 20 ignored writes at 20, and vpos 10 writes at 30.
  c->nextLine = static_cast<uint32_t>(c->vpos > 0 ? c->vpos : 0);
  c->writePosition = c->vpos >= 0 ? c->vpos + static_cast<int32_t>(t->ignoreRasterTop)
                                   : static_cast<int32_t>(t->ignoreRasterTop);
  return 0;
}

// Casts record to the type that the key expects without any check, so the caller must pass the
// matching record. Unknown keys return 22, and key 508 returns only the shift-count result.
int ICM_GetValue(ICM_CONTEXT* c, int key, void* record) {
  switch (key) {
    case 0:
      return ICM_GetValue_BRS_STARTJOB(c, static_cast<ICM_BRS_STARTJOB*>(record));
    case 1:
      return ICM_GetValue_BRS_STARTPAGE(c, static_cast<ICM_BRS_STARTPAGE*>(record));
    case 6:
      return ICM_GetValue_MINIMUM_LENGTH(c, static_cast<uint32_t*>(record));
    case 7:
      return ICM_GetValue_SWITCHING_POSITION(c, static_cast<ICM_SWITCHING*>(record));
    case 8:
      return ICM_GetValue_USE_HEAD(c, static_cast<void**>(record));
    case 9:
      return ICM_GetValue_PREBUFF_RASTER(c, static_cast<uint32_t*>(record));
    case kIracKeyDroppedDots:
      return ICM_GetValue_DROPPED_DOTS(c, static_cast<IRACS_DROPPED_DOTS*>(record));
    case kIracKeyUnprintedRasters:
      *static_cast<uint32_t*>(record) = LNC_GetUnprintedRasters(c->complement);
      return 0;
    case 508: {
      auto* r = static_cast<ICM_SSS_ENABLE*>(record);
      ICM_GetValue_SSS_Enable(c, &r->enable);
      return ICM_GetValue_SSS_ShiftNum(c, &r->shiftNum);
    }
    case 509: {
      auto* r = static_cast<ICM_SSS_TABLE*>(record);
      ICM_GetValue_SSS_ShiftResolution(c, &r->resolution);
      ICM_GetValue_SSS_ShiftNum(c, &r->shiftNum);
      // The shift count is read as int16_t, so a count above 32767 runs no iterations.
      for (int32_t i = 0; i < static_cast<int16_t>(r->shiftNum); ++i)
        if (int rc = ICM_GetValue_SSS_Shift(i, c, r->shifts != nullptr ? r->shifts + i : nullptr); rc != 0) return rc;
      return 0;
    }
    default:
      return 22;
  }
}

// Key 10 takes its record directly. Every other key, including unknown ones, reads the first four
// bytes of value as uint32_t, so value must point to at least that many bytes. Unknown keys return
// 20, not the 22 that ICM_GetValue returns.
int ICM_SetValue(ICM_CONTEXT* c, int key, void* value) {
  uint32_t v = 0;
  if (key == 10) return ICM_SetValue_COMPLEMENT(c, static_cast<const ICM_PMC_PARAM*>(value));
  std::memcpy(&v, value, sizeof v);
  switch (key) {
    case 0:
      return ICM_SetValue_UNITRASTER(c, v);
    case 1:
      return ICM_SetValue_LENGTH(c, static_cast<int32_t>(v));
    default:
      return 20;
  }
}
