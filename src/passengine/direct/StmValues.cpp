// Direct band engine: value queries and settings, and their key dispatch.
// The page queries are the scheduler's, which exists only with option flag
// 0x10; keys 0, 1 and 7 have the band engine's records and answers.
#include <cstring>

#include "passengine/direct/Stm.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

// The states in which job-level queries and settings are taken: between pages or inside an open
// page. The ended and draw-failed states are both refused.
bool JobOrPage(const STM_CONTEXT* c) { return c->state == kStmStateJob || c->state == kStmStatePage; }

// The state and scheduler checks of a page query.
int QueryReady(const STM_CONTEXT* c, bool jobOrPage) {
  // With `jobOrPage` the query is also taken between pages, otherwise only inside an open page.
  // The state is checked before the scheduler, so a wrong state reports the state code even when
  // there is no scheduler.
  if (jobOrPage ? !JobOrPage(c) : c->state != kStmStatePage) return kStmErrQueryState;
  return c->mle == nullptr ? kStmErrNoScheduler : 0;
}

}  // namespace

int STM_GetValue_BRS_STARTJOB(STM_CONTEXT* c, ICM_BRS_STARTJOB* r) {
  if (int rc = QueryReady(c, true); rc != 0) return rc;
  if (!MLE_BRS(c->mle)) return kStmErrNoBrs;
  // The resource table's raster-top value goes to the answer only for paper source 2; every other
  // source passes 0.
  ICM_AnswerBrsStartJob(c->mle, c->identity.paperSource == 2 ? c->table->ignoreRasterTop : 0, r);
  return 0;
}

int STM_GetValue_BRS_STARTPAGE(STM_CONTEXT* c, ICM_BRS_STARTPAGE* r) {
  if (int rc = QueryReady(c, false); rc != 0) return rc;
  if (!MLE_BRS(c->mle)) return kStmErrNoBrs;
  // `unitRaster` is whatever key 0 last set (STM_SetValue_UNITRASTER).
  return ICM_AnswerBrsStartPage(c->mle, c->unitRaster, r);
}

int STM_GetValue_MINIMUM_LENGTH(STM_CONTEXT* c, uint32_t* r) {
  if (int rc = QueryReady(c, false); rc != 0) return rc;
  return static_cast<int>(MLE_GetMinLength(c->mle, r));
}

int STM_GetValue_SWITCHING_POSITION(STM_CONTEXT* c, ICM_SWITCHING* r) {
  if (int rc = QueryReady(c, false); rc != 0) return rc;
  // The switching answer also takes the context's `switchingPair` along with the unit raster.
  return ICM_AnswerSwitchingPosition(c->mle, c->unitRaster, c->switchingPair, r);
}

// This query needs no scheduler, only the resource table, which the constructor fetches only with
// the page queries; without them `table` stays null and the call reports kStmErrNoUseHead.
int STM_GetValue_USE_HEAD(STM_CONTEXT* c, void** r) {
  if (!JobOrPage(c)) return kStmErrQueryState;
  if (c->table == nullptr || c->table->useHeadNum == 0) return kStmErrNoUseHead;
  // The record lives in the context, so the pointer handed back stays valid with the instance;
  // each call refills it from the table.
  c->useHead = {c->table->useHeadNum, reinterpret_cast<int8_t*>(c->table->useHead)};
  *r = &c->useHead;
  return 0;
}

int STM_GetValue_LAYERS_INKCODE(STM_CONTEXT* c, STM_LAYERS_INKCODE* r) {
  if (!JobOrPage(c)) return kStmErrQueryState;
  // Layer counts 1 ... 4 match the four entries of kPrefix below.
  if (r->layers < 1 || r->layers > 4) return kStmErrLayers;
  // The total must be exactly layers x inks, for example 2 layers x 3 inks = 6.
  if (r->inks < 1 || r->inks > 32 || r->total < 1 || r->total > 32 ||
      static_cast<uint32_t>(r->total) != r->layers * r->inks)
    return kStmErrLayerCounts;
  if (r->inkCodes == nullptr || r->outputCodes == nullptr) return kStmErrNullInks;
  for (uint32_t k = 0; k < r->inks; ++k)
    if ((r->inkCodes[k] & 0xE0) != 0) return kStmErrInkBits;
  // Layer l prints its inks with the prefix bits of its number.
  constexpr uint8_t kPrefix[4] = {0x00, 0x80, 0x40, 0xC0};
  for (uint32_t l = 0; l < r->layers; ++l)
    for (uint32_t k = 0; k < r->inks; ++k) {
      const auto code = static_cast<uint8_t>(r->inkCodes[k] | kPrefix[l]);
      // Codes go out layer by layer. For example inks {0x01, 0x02} over 2 layers give {0x01, 0x02,
      // 0x81, 0x82}. A code missing from resource 768 stops the loop with the entries before it
      // already written.
      r->outputCodes[l * r->inks + k] = code;
      if (uint32_t rc = STR_CheckJFKInkCodeExist(c->str, code); rc != 0) return static_cast<int>(rc);
    }
  return 0;
}

int STM_SetValue_UNITRASTER(STM_CONTEXT* c, uint32_t value) {
  if (!JobOrPage(c)) return kStmErrSettingState;
  // A unit raster of 0 is refused.
  if (value == 0) return kStmErrUnitRaster;
  c->unitRaster = value;
  return 0;
}

int STM_SetValue_LENGTH(STM_CONTEXT* c, int32_t length) {
  // Accepted only inside a page while no band of it has gone out yet; `bandEmitted` is set by a
  // band's emission and by skipping whole empty bands.
  if (c->state != kStmStatePage || c->bandEmitted != 0) return kStmErrSettingState;
  // Without a scheduler the length is accepted and ignored.
  if (c->mle == nullptr) return 0;
  uint32_t minimum = 0;
  if (uint32_t rc = MLE_GetMinLength(c->mle, &minimum); rc != 0) return static_cast<int>(rc);
  // The length may not be below the scheduler's minimum: with minimum 100, 99 is refused and 100
  // accepted.
  if (length < 1 || static_cast<int64_t>(minimum) > length) return kStmErrLength;
  if (uint32_t rc = MLE_ReCreateSchedulingTable(c->mle, static_cast<uint32_t>(length)); rc != 0) {
    // A failed rebuild leaves the page draw-failed, so further draws are refused and EndPage still
    // closes the schedule.
    c->state = kStmStateDrawFailed;
    return static_cast<int>(rc);
  }
  return 0;
}

int STM_SetValue_BITLEN(STM_CONTEXT* c, uint32_t value) {
  if (c->state != kStmStateJob) return kStmErrSettingState;
  if (value != 1 && value != 2) return kStmErrBits;
  // The band buffers are laid out for the bits of the job's first page.
  if (c->blankLine != nullptr && value != c->bits) return kStmErrSettingState;
  c->bits = value;
  return 0;
}

int STM_SetValue_ESCiFORM(STM_CONTEXT* c, int8_t value) {
  if (c->state != kStmStateJob) return kStmErrSettingState;
  if (value != 0 && value != 1) return kStmErrForm;
  // 0 or 1, passed to every raster header of the job.
  c->multiRow = static_cast<uint8_t>(value);
  return 0;
}

int STM_GetValue(STM_CONTEXT* c, int key, void* record) {
  switch (key) {
    case 0:
      return STM_GetValue_BRS_STARTJOB(c, static_cast<ICM_BRS_STARTJOB*>(record));
    case 1:
      return STM_GetValue_BRS_STARTPAGE(c, static_cast<ICM_BRS_STARTPAGE*>(record));
    case 6:
      return STM_GetValue_MINIMUM_LENGTH(c, static_cast<uint32_t*>(record));
    case 7:
      return STM_GetValue_SWITCHING_POSITION(c, static_cast<ICM_SWITCHING*>(record));
    case 8:
      return STM_GetValue_USE_HEAD(c, static_cast<void**>(record));
    case 100:
      return STM_GetValue_LAYERS_INKCODE(c, static_cast<STM_LAYERS_INKCODE*>(record));
    case kIracKeyDroppedDots:
      return STM_GetValue_DROPPED_DOTS(c, static_cast<IRACS_DROPPED_DOTS*>(record));
    default:
      // Unknown keys answer 22.
      return 22;
  }
}

int STM_SetValue(STM_CONTEXT* c, int key, void* value) {
  // ESCiFORM is a signed byte; the other settings a u32.
  if (key == 100) return STM_SetValue_ESCiFORM(c, *static_cast<const int8_t*>(value));
  // Keys 0-2 are read as four bytes through memcpy, so `value` needs no alignment; any other key
  // answers 20 without reading it.
  if (key != 0 && key != 1 && key != 2) return 20;
  uint32_t v = 0;
  std::memcpy(&v, value, sizeof v);
  switch (key) {
    case 0:
      return STM_SetValue_UNITRASTER(c, v);
    case 1:
      // Read as signed, so a value above INT32_MAX becomes negative and fails the `length < 1`
      // check.
      return STM_SetValue_LENGTH(c, static_cast<int32_t>(v));
    default:
      return STM_SetValue_BITLEN(c, v);
  }
}
