// The scheduler operations the band engine steps a page with. They are
// reached through one table so that the pass output loop can be driven by
// a scripted schedule in its tests; the engine uses the scheduler's own
// operations otherwise.
#ifndef QZ_PASSENGINE_ICMSCHEDULER_H
#define QZ_PASSENGINE_ICMSCHEDULER_H

#include <cstdint>

#include "passengine/scheduler/Mle.h"

struct ICM_SCHEDULER_OPS {
  uint32_t (*CreateSchedulingTable)(MLE_CONTEXT* mle, int32_t mode, uint32_t* vpos);
  uint32_t (*Next)(MLE_CONTEXT* mle, uint32_t* vpos, uint8_t* end);
  uint32_t (*MakeHeadTable)(MLE_CONTEXT* mle);
  uint32_t (*GetNozzleInfo)(MLE_CONTEXT* mle, int32_t head, int32_t color, MLE_NOZZLE_INFO** info);
  uint32_t (*ChangeMicroWeaveLogic)(MLE_CONTEXT* mle, int32_t kind, uint32_t value, uint32_t* vpos);
  uint32_t (*ReCreateSchedulingTable)(MLE_CONTEXT* mle, uint32_t length);
  uint32_t (*ChangeSpecification)(MLE_CONTEXT* mle, uint32_t* headTop, uint32_t* vpos, uint32_t length,
                                  int32_t passesBack);
  uint32_t (*GetHTMaskSwitchingPosition)(MLE_CONTEXT* mle, uint32_t* start, uint32_t* position);
  uint32_t (*BRSCorrectLowerPosition)(MLE_CONTEXT* mle, uint32_t* position);
  uint32_t (*BRSPositioningGap)(MLE_CONTEXT* mle, uint32_t* gap);
};

// The operations in force.
const ICM_SCHEDULER_OPS& ICM_Scheduler();
// Test hook: replaces the operations; null restores the scheduler's own.
void ICM_SetSchedulerForTest(const ICM_SCHEDULER_OPS* ops);

#endif
