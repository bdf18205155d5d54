// The scheduler operations of the band engine: the scheduler's own, and
// for the BRS and switching-position queries (not in the scheduler yet) its
// code for a head table that cannot be built.
#include "passengine/IcmScheduler.h"

#include <atomic>

namespace {

uint32_t SwitchMissing(MLE_CONTEXT*, uint32_t*, uint32_t*) { return 283; }
uint32_t LowerMissing(MLE_CONTEXT*, uint32_t*) { return 252; }
uint32_t GapMissing(MLE_CONTEXT*, uint32_t*) { return 254; }

constexpr ICM_SCHEDULER_OPS kBuiltIn = {MLE_CreateSchedulingTable,   MLE_Next,          MLE_MakeHeadTable,
                                        MLE_GetNozzleInfo,           MLE_ChangeMicroWeaveLogic,
                                        MLE_ReCreateSchedulingTable, MLE_ChangeSpecification,
                                        SwitchMissing,               LowerMissing,      GapMissing};

std::atomic<const ICM_SCHEDULER_OPS*> g_override{nullptr};

}  // namespace

const ICM_SCHEDULER_OPS& ICM_Scheduler() {
  const ICM_SCHEDULER_OPS* ops = g_override.load();
  return ops != nullptr ? *ops : kBuiltIn;
}

void ICM_SetSchedulerForTest(const ICM_SCHEDULER_OPS* ops) { g_override.store(ops); }
