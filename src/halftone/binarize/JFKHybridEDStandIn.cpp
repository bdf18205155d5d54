// Failing stand-in for the creation of every colour's hybrid controller
// until the runtime SML tables it reads the resource records from are
// built: no controller is made, so halftone types 5 and 6 fail cleanly at
// the job-start set-up.
#include "halftone/binarize/JFKHybridED.h"

uint32_t JFKCreateBinarizeEveryColorHybridED(JFKBnrzEvrClr*, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                                             int32_t, JFKIntermediateData*, JFKRandNum*, JFKMemMgr*) {
  return 1;
}
