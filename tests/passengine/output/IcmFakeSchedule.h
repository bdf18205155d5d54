// A scripted pass schedule for the band engine's tests: the passes, their
// head positions and per head and colour the printing nozzle block, handed
// to the engine through its scheduler operations.
#ifndef QZ_TESTS_PASSENGINE_ICMFAKESCHEDULE_H
#define QZ_TESTS_PASSENGINE_ICMFAKESCHEDULE_H

#include <cstdint>
#include <vector>

#include "passengine/output/IcmScheduler.h"

namespace qztest {

struct FakeBlock {
  int16_t first = 0;
  int16_t end = 0;
  uint32_t headPosition = 0;
  uint16_t subMask = 1;
  std::vector<uint8_t> states;    // per nozzle from `first`
  std::vector<uint16_t> masks;    // per nozzle from `first`
  std::vector<int32_t> offsets;   // per nozzle from `first`
  uint16_t polParity = 0;
  uint16_t prevFirst = 0, prevEnd = 0, nextFirst = 0, nextEnd = 0;
  std::vector<uint16_t> prevMasks, nextMasks;
};

struct FakePass {
  uint32_t vpos = 0;
  std::vector<std::vector<FakeBlock>> blocks;  // [head][engine colour]
};

struct FakeSchedule {
  std::vector<FakePass> passes;
  int16_t pitch = 1;
  uint32_t failNextAt = 0;  // 1-based MLE_Next call that fails; 0 none
  uint32_t nextCalls = 0;
  std::vector<uint32_t> infoCalls;  // pass index of every nozzle-info request
  std::vector<int32_t> weaveKinds;  // kind of every weave change asked for
};

// Installs the schedule (null restores the scheduler's own operations).
void UseFakeSchedule(FakeSchedule* schedule);

// Interleaved passes of one head: band b, phase f prints lines
// b x nozzles x pitch + f + r x pitch, clipped to the page; every colour
// gets the same block, all nozzles of state `state`.
FakeSchedule Interleave(int nozzles, int pitch, int lines, int colors, uint8_t state = 1);

// Passes of one head (pitch 1) that feed half the head: every line after
// the first half-head is printed by two passes, the earlier with rows of
// kind 2, the later with kind 3, both of POL index 0 and pattern index =
// the line; lines printed once have kind 1.
FakeSchedule HalfFeedOverlap(int nozzles, int lines, int colors);

}  // namespace qztest

#endif
