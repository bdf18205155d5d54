/*
 * Picks a complement type for each complement record. CMS_Proc reads the split layout and the
 * POL-mask tables from the store and asks the POL-mask lookup for the kind and gradation at the
 * lost nozzle. CMS_TypeOf maps them to a type, which is written into the record. The context holds
 * only the work-area flag: a second init without an exit returns 930.
 */
#include "passengine/complement/Cms.h"

#include "passengine/complement/ComplementResource.h"
#include "passengine/output/PmmMaskSets.h"
#include "passengine/scheduler/Mle.h"

uint32_t CMS_InitWorkArea(CMS_CONTEXT* context) {
  if (context->workArea != 0) return kComplementErrWorkArea;
  context->workArea = 1;
  return 0;
}

void CMS_ExitWorkArea(CMS_CONTEXT* context) {
  if (context != nullptr) context->workArea = 0;
}

// Kinds 2, 3, 130 and 131 use the gradation table, 1 and 129 go to the host, and any other kind
// gets none. E.g. thresholds {0, 64, 128} with types {A, B, C}: g = 70 gives B, and g = 200 gives
// C.
uint8_t CMS_TypeOf(const CMS_UNIT_RESOURCE* unit, uint8_t kind, uint8_t g) {
  switch (kind) {
    case 2:
    case 3:
    case 130:
    case 131: {
      // Entry i covers thresholds[i] <= g < thresholds[i + 1]; a gradation
      // outside every interval (above the last threshold, or below the
      // first) takes the last type.
      const int n = unit != nullptr && unit->thresholds != nullptr && unit->types != nullptr ? unit->count : 0;
      if (n == 0) return kCmsTypeNone;
      for (int i = 0; i + 1 < n; ++i)
        if (unit->thresholds[i] <= g && g < unit->thresholds[i + 1]) return unit->types[i];
      return unit->types[n - 1];
    }
    case 1:
    case 129:
      return kCmsTypeHost;
    default:
      return kCmsTypeNone;
  }
}

uint32_t CMS_Proc(const CMS_CONTEXT*, const CMS_UNIT_RESOURCE* unit, CCMN_CONTEXT* store, MLE_CONTEXT* mle,
                  int16_t ink, int16_t index, int16_t head, int16_t nozzle, int32_t pass) {
  uint8_t split = 0;
  const CCMN_SPLIT_TABLE* splitTable = nullptr;
  const void* info = nullptr;
  const void* table = nullptr;
  CCMN_GetSplitInfo(store, &split, &splitTable);
  CCMN_GetPOLMaskInfo(store, &info, &table);
  uint8_t kind = 0, gradation = 0;
  // The lookup takes head and ink as one number, with a colour count of at least 1. E.g. head 2,
  // four colours, ink 1 gives 9.
  const auto headColor = static_cast<int16_t>(head * (mle->colorNum > 0 ? mle->colorNum : 1) + ink);
  // On a lookup failure its code goes back to the caller before the store is touched.
  if (uint32_t rc = PMM_GetPOLMaskGrad(mle, split, 0, static_cast<const PMM_POL_STATE*>(info),
                                       static_cast<const RSC_NOZZLE_GROUP*>(table), pass, headColor, nozzle, 0, &kind,
                                       &gradation);
      rc != 0)
    return rc;
  CCMN_SetCMSComplateType(store, ink, index, CMS_TypeOf(unit, kind, gradation));
  return 0;
}
