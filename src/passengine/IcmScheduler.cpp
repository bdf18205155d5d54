// The scheduler operations of the band engine. Operations whose scheduler
// part is not in the library answer the scheduler's code for a head table
// that cannot be built, so a page fails cleanly instead of printing.
#include "passengine/IcmScheduler.h"

#include <atomic>

namespace {

uint32_t CreateMissing(MLE_CONTEXT*, int32_t, uint32_t*) { return kMleErrCreateHeadTable; }
uint32_t NextMissing(MLE_CONTEXT*, uint32_t*, uint8_t*) { return kMleErrNextHeadTable; }
uint32_t MakeMissing(MLE_CONTEXT*) { return kMleErrMakeHeadTable; }
uint32_t InfoMissing(MLE_CONTEXT* mle, int32_t, int32_t, MLE_NOZZLE_INFO** info) {
  *info = &mle->info;
  return kMleErrMakeHeadTable;
}
uint32_t WeaveMissing(MLE_CONTEXT*, int32_t, uint32_t, uint32_t*) { return kMleErrWeaveHeadTable; }
uint32_t RecreateMissing(MLE_CONTEXT*, uint32_t) { return kMleErrSpecHeadTable; }
uint32_t SpecMissing(MLE_CONTEXT*, uint32_t*, uint32_t*, uint32_t, int32_t) { return kMleErrSpecHeadTable; }
uint32_t SwitchMissing(MLE_CONTEXT*, uint32_t*, uint32_t*) { return 283; }
uint32_t LowerMissing(MLE_CONTEXT*, uint32_t*) { return 252; }
uint32_t GapMissing(MLE_CONTEXT*, uint32_t*) { return 254; }

constexpr ICM_SCHEDULER_OPS kBuiltIn = {CreateMissing, NextMissing,   MakeMissing,   InfoMissing, WeaveMissing,
                                        RecreateMissing, SpecMissing, SwitchMissing, LowerMissing, GapMissing};

std::atomic<const ICM_SCHEDULER_OPS*> g_override{nullptr};

}  // namespace

const ICM_SCHEDULER_OPS& ICM_Scheduler() {
  const ICM_SCHEDULER_OPS* ops = g_override.load();
  return ops != nullptr ? *ops : kBuiltIn;
}

void ICM_SetSchedulerForTest(const ICM_SCHEDULER_OPS* ops) { g_override.store(ops); }
