// A pass scheduler over a built resource (the resource module first, then
// the scheduler), and the page walk that the scheduler's tests share.
#ifndef QZ_TESTS_PASSENGINE_MLEFIXTURE_H
#define QZ_TESTS_PASSENGINE_MLEFIXTURE_H

#include <gtest/gtest.h>

#include "passengine/scheduler/Mle.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace mletest {

inline constexpr IRAC_JOB_IDENTITY kId = {1, 1};

struct Scheduler {
  qztest::EngineHost host;
  IRAC_JOB_IDENTITY id;  // the resource module keeps a pointer to it
  RSC_CONTEXT* rsc = nullptr;
  MLE_CONTEXT* mle = nullptr;
  uint32_t rc = 0;
  explicit Scheduler(const qztest::PeResource& r, uint32_t option = 0, long failAt = 0,
                     const IRAC_JOB_IDENTITY& identity = kId)
      : id(identity) {
    host.SetResource(kRscResourceId, qztest::BuildPassEngineResource(r));
    EXPECT_EQ(RSC_Constructor(&rsc, &id, &host.Engine()), 0u);
    host.FailAllocation(failAt);
    rc = MLE_Constructor(&mle, option, &host.Engine(), rsc);
  }
  ~Scheduler() {
    MLE_Destructor(mle);
    RSC_Destructor(rsc);
    EXPECT_EQ(host.Live(), 0);
  }
};

}  // namespace mletest

#endif
