/*
 * Replaces the engine's scheduler with a scripted one for tests. UseFakeSchedule stores a
 * FakeSchedule in a file-wide pointer and installs an operations table whose Create, Next and Info
 * read passes from it, while Next, Info and Weave record their calls into it. Create must run
 * first, since it resets the pass index to 0; Next then advances it and reports end after the last
 * pass. Interleave and HalfFeedOverlap build one-head schedules whose block is copied to every
 * colour.
 */
#include "passengine/output/IcmFakeSchedule.h"

namespace qztest {

namespace {

// Shared by every operation and dereferenced without a check, so UseFakeSchedule must install a
// schedule before the engine calls them.
FakeSchedule* g_schedule = nullptr;

uint32_t Create(MLE_CONTEXT* mle, int32_t, uint32_t* vpos) {
  if (g_schedule->passes.empty()) return kMleErrCreateHeadTable;
  mle->passIndex = 0;
  mle->vpos = *vpos = g_schedule->passes[0].vpos;
  return 0;
}

uint32_t Next(MLE_CONTEXT* mle, uint32_t* vpos, uint8_t* end) {
  ++g_schedule->nextCalls;
  // The counter is bumped first, so failNextAt is 1-based: a value of 2 fails the second call and
  // leaves passIndex where it was.
  if (g_schedule->failNextAt != 0 && g_schedule->nextCalls == g_schedule->failNextAt) return kMleErrNextHeadTable;
  const auto n = static_cast<uint32_t>(g_schedule->passes.size());
  // The index stops at passes.size(), so Next calls after the last pass keep reporting end = 1,
  // and Info then returns kMleErrMakeHeadTable.
  if (mle->passIndex < n) ++mle->passIndex;
  if (mle->passIndex < n) {
    *end = 0;
    mle->vpos = *vpos = g_schedule->passes[mle->passIndex].vpos;
  } else {
    *end = 1;
  }
  return 0;
}

uint32_t Make(MLE_CONTEXT*) { return 0; }

uint32_t Info(MLE_CONTEXT* mle, int32_t head, int32_t color, MLE_NOZZLE_INFO** out) {
  *out = &mle->info;
  g_schedule->infoCalls.push_back(mle->passIndex);
  MLE_NOZZLE_INFO& i = mle->info;
  // The info is cleared on every call so nothing from an earlier pass remains; a head or colour
  // outside the pass's blocks returns 0 with only pitch set.
  i = MLE_NOZZLE_INFO{};
  i.pitch = g_schedule->pitch;
  if (mle->passIndex >= g_schedule->passes.size()) return kMleErrMakeHeadTable;
  FakePass& p = g_schedule->passes[mle->passIndex];
  if (head < 0 || static_cast<size_t>(head) >= p.blocks.size() || color < 0 ||
      static_cast<size_t>(color) >= p.blocks[head].size())
    return 0;
  FakeBlock& b = p.blocks[head][color];
  i.head = static_cast<int16_t>(head);
  i.firstNozzle = b.first;
  i.endNozzle = b.end;
  i.headPosition = b.headPosition;
  i.subMask = b.subMask;
  i.polParity = b.polParity;
  i.states = b.states.data();
  // Empty optional arrays are handed over as null rather than as a pointer to no data.
  i.masks = b.masks.empty() ? nullptr : b.masks.data();
  i.offsets = b.offsets.empty() ? nullptr : b.offsets.data();
  i.prevOverlapFirst = b.prevFirst;
  i.prevOverlapEnd = b.prevEnd;
  i.nextOverlapFirst = b.nextFirst;
  i.nextOverlapEnd = b.nextEnd;
  i.prevOverlapMask = b.prevMasks.empty() ? nullptr : b.prevMasks.data();
  i.nextOverlapMask = b.nextMasks.empty() ? nullptr : b.nextMasks.data();
  return 0;
}

uint32_t Weave(MLE_CONTEXT* mle, int32_t kind, uint32_t, uint32_t* vpos) {
  g_schedule->weaveKinds.push_back(kind);
  *vpos = mle->vpos;
  return 0;
}

const ICM_SCHEDULER_OPS kFake = {
    Create, Next, Make, Info, Weave, [](MLE_CONTEXT*, uint32_t) -> uint32_t { return 0; },
    [](MLE_CONTEXT*, uint32_t*, uint32_t*, uint32_t, int32_t) -> uint32_t { return 0; },
    [](MLE_CONTEXT*, uint32_t* start, uint32_t* position) -> uint32_t {
      *start = 5;
      *position = 301;
      return 0;
    },
    [](MLE_CONTEXT*, uint32_t* p) -> uint32_t {
      *p = 0;
      return 0;
    },
    [](MLE_CONTEXT*, uint32_t* g) -> uint32_t {
      *g = 0;
      return 0;
    }};

}  // namespace

void UseFakeSchedule(FakeSchedule* schedule) {
  g_schedule = schedule;
  ICM_SetSchedulerForTest(schedule != nullptr ? &kFake : nullptr);
}

FakeSchedule Interleave(int nozzles, int pitch, int lines, int colors, uint8_t state) {
  FakeSchedule s;
  s.pitch = static_cast<int16_t>(pitch);
  for (int band = 0; band * nozzles * pitch < lines; ++band) {
    for (int f = 0; f < pitch; ++f) {
      FakePass p;
      p.vpos = static_cast<uint32_t>(band * nozzles * pitch + f);
      FakeBlock b;
      b.headPosition = p.vpos;
      b.first = 0;
      int end = 0;
      while (end < nozzles && static_cast<int>(p.vpos) + end * pitch < lines) ++end;
      b.end = static_cast<int16_t>(end);
      b.states.assign(static_cast<size_t>(nozzles), state);
      p.blocks.assign(1, std::vector<FakeBlock>(static_cast<size_t>(colors), b));
      s.passes.push_back(p);
    }
  }
  return s;
}

FakeSchedule HalfFeedOverlap(int nozzles, int lines, int colors) {
  FakeSchedule s;
  s.pitch = 1;
  const int feed = nozzles / 2;
  for (int k = 0; k * feed < lines; ++k) {
    FakePass p;
    p.vpos = static_cast<uint32_t>(k * feed);
    FakeBlock b;
    b.headPosition = p.vpos;
    int end = 0;
    while (end < nozzles && static_cast<int>(p.vpos) + end < lines) ++end;
    b.end = static_cast<int16_t>(end);
    for (int r = 0; r < nozzles; ++r) {
      const int line = static_cast<int>(p.vpos) + r;
      const bool earlier = r >= feed && line < lines && (k + 1) * feed < lines;  // printed again by the next pass
      const bool later = r < feed && k > 0;                                     // printed before by the last pass
      b.states.push_back(earlier ? 2 : later ? 3 : 1);
      b.masks.push_back(0);
      b.offsets.push_back(line);
    }
    p.blocks.assign(1, std::vector<FakeBlock>(static_cast<size_t>(colors), b));
    s.passes.push_back(p);
  }
  return s;
}

}  // namespace qztest
