// Failing stand-ins for hybrid error diffusion until it is built: every
// operation returns its failure result and writes nothing, so halftone types
// 5 and 6 fail cleanly at the job-start hybrid set-up.
#include "halftone/binarize/JFKHybridED.h"

#include "halftone/binarize/JFKBnrzCtrl.h"

uint32_t JFKCreateBinarizeEveryColorHybridED(JFKBnrzEvrClr*, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                                             int32_t, JFKIntermediateData*, JFKRandNum*, JFKMemMgr*) {
  return 1;
}

JFKHybridEDCtrl* JFKCreateBinarizeHybridED(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, uint32_t,
                                           JFKSmlTable* const*, JFKIntermediateData*, JFKRandNum*, JFKMemMgr*) {
  return nullptr;
}

uint32_t JFKBinarizeHybridED(JFKHybridEDCtrl*, uint8_t*, uint32_t*, const uint8_t*, const uint8_t*, int32_t*, int32_t,
                             int32_t, const JFKDthSingleInfo*, const JFKDthOffSingleInfo*, JFKSmlTable* const*,
                             uint32_t) {
  return 1;
}

uint32_t JFKSwitchHybridEDErrorBuff(JFKHybridEDCtrl*, int32_t) { return 1; }

int32_t* JFKGetHybridEDErrorBuffer(JFKHybridEDCtrl*, JFKRandNum*, int32_t, int32_t) { return nullptr; }

uint32_t JFKSetHybridEDVPostion(JFKHybridEDCtrl*, int32_t) { return 1; }

// As built: no colour has a controller, so only a job without hybrid colours
// (halftone type 3) passes its page start.
uint32_t JFKResetErrorBufferBinarizeEveryColor(JFKBnrzEvrClr* evrClr, JFKRandNum* rand) {
  if (evrClr == nullptr || rand == nullptr) return 1;
  for (int i = 0; i < kJFKBnrzMaxColors; ++i) {
    if (evrClr->mode[i] == kJFKBnrzModeHybridED) return 1;
  }
  return 0;
}

uint32_t JFKSetHybridEDErrorBuffInitialValue(JFKHybridEDCtrl*, JFKRandNum*, int32_t) { return 1; }

uint32_t SetHybridEDErrorBuffInitialValue(JFKHybridEDErrorBuff*, JFKRandNum*, int32_t) { return 0; }

JFKHybridEDErrorBuff* SwitchHybridEDErrorBuff(JFKHybridEDCtrl*, int32_t) { return nullptr; }
