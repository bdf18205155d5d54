// Pass scheduler: the bottom-of-page tables (footer and FTrans passes).
#include "passengine/EngineMemory.h"
#include "passengine/MleLayer.h"

uint32_t MakeBottomTables(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks) {
  MLE_SCHEDULE& s = context->schedule;
  s.footer = EngineAlloc<MLE_NOZZLE_RANGE>(callbacks, static_cast<uint64_t>(s.phaseCount[5]));
  if (s.footer == nullptr) return kMleErrScheduleAlloc;
  return 0;
}
