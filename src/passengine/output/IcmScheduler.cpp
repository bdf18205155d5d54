// The scheduler operations of the band engine: the scheduler's own.
#include "passengine/output/IcmScheduler.h"

#include "passengine/scheduler/MleQueries.h"

#include <atomic>

namespace {

// Default operations, listed in the member order of ICM_SCHEDULER_OPS. The initializer is
// positional, so reordering either side hands the engine the wrong function without any error.
constexpr ICM_SCHEDULER_OPS kBuiltIn = {MLE_CreateSchedulingTable,   MLE_Next,          MLE_MakeHeadTable,
                                        MLE_GetNozzleInfo,           MLE_ChangeMicroWeaveLogic,
                                        MLE_ReCreateSchedulingTable, MLE_ChangeSpecification,
                                        MLE_GetHTMaskSwitchingPosition, MLE_BRSCorrectLowerPosition, MLE_BRSPositioningGap};

// Atomic, so a test can swap the table while the engine reads it. A table installed here must
// outlive every reference that ICM_Scheduler returned while it was in force.
std::atomic<const ICM_SCHEDULER_OPS*> g_override{nullptr};

}  // namespace

const ICM_SCHEDULER_OPS& ICM_Scheduler() {
  const ICM_SCHEDULER_OPS* ops = g_override.load();
  return ops != nullptr ? *ops : kBuiltIn;
}

void ICM_SetSchedulerForTest(const ICM_SCHEDULER_OPS* ops) { g_override.store(ops); }
