// Pass scheduler queries that build the head table of another pass (the
// caller restores the current one with MLE_MakeHeadTable), the per-head
// getters of the missing-nozzle complement, the memory size of the
// schedules and the MIR block.
#include <algorithm>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleLayer.h"
#include "passengine/scheduler/MleQueries.h"

using namespace mle;

namespace {

// Per-phase pass counts of the current schedule. The queries below add them up to reach the first
// pass of a later phase; for example, k[0] + k[1] + k[2] is the first pass after phases 0 to 2.
const int32_t* Phases(const MLE_CONTEXT* c) { return c->schedule.phaseCount; }

// Head offsets are counted in nozzles, and callers multiply them by the nozzle pitch. Without an
// offset list every head reads 0.
int HeadOffset(const MLE_CONTEXT* c, int h) { return c->head.offsets != nullptr ? c->head.offsets[h] : 0; }

// The table's first mode record's second flag word, bit 0.
bool FirstModeBit0(const MLE_CONTEXT* c) {
  const RSC_MLE_TABLE* t = c->table;
  return t->modeNum > 0 && t->modes != nullptr && (t->modes[0].modeFlags2 & 1) != 0;
}

// The head position of head 0 for the lowest-top colour in pass `pass`.
bool LowestTopPosition(MLE_CONTEXT* c, int64_t pass, uint32_t* position) {
  // MakeHeadTable replaces the context's head table. The table is left on `pass`, so the caller
  // must rebuild the current pass afterwards.
  if (MakeHeadTable(c, pass) == 0) return false;
  // c->info, filled by this call for head 0 and the lowest-top colour, is where headPosition is
  // read from. The call's return code is not checked here.
  GetNozzleInfo(c, 0, c->lowestTop);
  *position = c->info.headPosition;
  return true;
}

// The colour block's code at a unique index.
uint8_t CodeAt(const MLE_CONTEXT* c, int index) {
  // An index outside the colour block, or a missing block, gives code 0.
  return c->colors != nullptr && c->colors->codes != nullptr && index >= 0 && index < c->colors->count
             ? c->colors->codes[index]
             : 0;
}

// By default every head of the table is used. A valid NLM narrows this to its head range for the
// colour's code, clamped so neither end passes the table's last head.
void UsedHeads(const MLE_CONTEXT* c, int unique, int* first, int* last) {
  *first = 0;
  *last = c->table->headNum - 1;
  if (c->nlm != nullptr && NLM_IsValid(c->nlm) != 0) {
    uint16_t a = 0, b = 0;
    NLM_GetUseHeadRange(CodeAt(c, unique), &a, &b, c->nlm);
    *first = std::min<int>(a, *last);
    *last = std::min<int>(b, *last);
  }
}

}  // namespace

// A page without footer passes (k[5] == 0) succeeds with present left at 0. Otherwise the head
// table of pass k[0] + k[2] is built and left in place, and its head position is reported.
uint32_t MLE_GetFooterTopPosition(MLE_CONTEXT* context, uint32_t* position, uint8_t* present) {
  const int32_t* k = Phases(context);
  *present = 0;
  if (k[5] == 0) return 0;
  if (MakeHeadTable(context, int64_t{k[0]} + k[2]) == 0) return kMleErrFooterTop;
  *position = static_cast<uint32_t>(context->head.position);
  *present = 1;
  return 0;
}

uint32_t MLE_GetHeadPosAfterPass(MLE_CONTEXT* context, int32_t ahead, uint8_t* present, uint32_t* vpos,
                                 uint32_t* position, uint32_t* firstHeadVpos, uint16_t* maskGroup) {
  MLE_CONTEXT* c = context;
  const int64_t pass = int64_t{c->passIndex} + ahead;
  *present = 0;
  // Passes at or beyond the page's total are reported as absent, which is not an error.
  if (pass >= MleTotalPasses(c)) return 0;
  if (MakeHeadTable(c, pass) == 0) return kMleErrLookAhead;
  const int pitch = c->schedule.mode.nozzlePitch;
  // Worked example: head.position 1000, base head offset 3 and pitch 2 give v = 1006. If the first
  // used head of the highest-top colour has offset 5, firstHeadVpos = 1006 + 10 = 1016.
  int64_t v = c->head.position, firstHead = 0;
  if (c->nlm != nullptr && NLM_IsValid(c->nlm) != 0) {
    const int s = NLM_GetBaseHeadVerticalShiftAmount(c->nlm);
    if (s >= 0 && s < c->table->headNum) v += int64_t{HeadOffset(c, s)} * pitch;
    uint16_t a = 0, b = 0;
    NLM_GetUseHeadRange(CodeAt(c, c->uniqueOf[c->highestTop]), &a, &b, c->nlm);
    if (a < c->table->headNum) firstHead = int64_t{HeadOffset(c, a)} * pitch;
  }
  // The vertical position is also kept in the context. MLE_GetVPos returns it, and
  // MLE_GetNozzleEndPosition adds it, so those answers follow the last look-ahead.
  c->vpos = static_cast<uint32_t>(v);
  *present = 1;
  *vpos = c->vpos;
  *position = static_cast<uint32_t>(c->head.position);
  *firstHeadVpos = static_cast<uint32_t>(v + firstHead);
  *maskGroup = c->head.entries[0].maskGroup;
  return 0;
}

uint32_t MLE_BRSPositioningGap(MLE_CONTEXT* context, uint32_t* gap) {
  MLE_CONTEXT* c = context;
  const int32_t* k = Phases(c);
  *gap = 0;
  // Each of these cases reports a zero gap with success.
  if (k[3] > 0 || FirstModeBit0(c) || MLE_BRSPositioning(c) == 0 || MLE_BRSAutoLower(c) == 1) return 0;
  int64_t feed = 0;
  const MLE_MW_MODE& m = c->schedule.mode;
  for (int32_t i = 0; i < m.layerNum && m.layers != nullptr; ++i)
    if (m.layers[i].layerKind == 1) {
      // This is the feed that the first layer of kind 1 makes after k[2] passes, counted from its
      // feed phase.
      feed = Feed(m.layers[i], m.layers[i].feedPhase + k[2]);
      break;
    }
  const int64_t pass = int64_t{k[0]} + k[2];
  if (MakeHeadTable(c, pass) == 0) return kMleErrGapHeadTable;
  const int64_t a = c->head.position;
  if (MakeHeadTable(c, pass - 1) == 0) return kMleErrGapHeadTable;
  // The gap is the layer's feed minus the head distance between pass k[0] + k[2] and the pass
  // before it. Example: feed 40 with positions 1200 and 1180 gives 40 - 20 = 20. A negative result
  // is still stored before the error is returned.
  const int64_t g = feed - (a - c->head.position);
  *gap = static_cast<uint32_t>(g);
  return g < 0 ? kMleErrGapNegative : 0;
}

uint32_t MLE_BRSCorrectLowerPosition(MLE_CONTEXT* context, uint32_t* position) {
  MLE_CONTEXT* c = context;
  const int32_t* k = Phases(c);
  const MLE_MW_MODE& m = c->schedule.mode;
  if (k[3] > 0) {
    if (m.layerNum < 2 || m.layers == nullptr || m.layers[1].feedNum < 1) return kMleErrLowerHeadTable;
    // This rounds the last pass of phase 2 down to the start of a feed cycle of layer 1. Example:
    // k[0] = 4, k[2] = 10, nF = 4 gives Mod(9, 4) = 1, so pass = 4 + 10 - 1 - 1 = 12, and 12 - 4
    // is a multiple of 4.
    const int64_t pass = int64_t{k[0]} + k[2] - 1 - Mod(int64_t{k[2]} - 1, m.layers[1].feedNum);
    return LowestTopPosition(c, pass, position) ? 0 : kMleErrLowerHeadTable;
  }
  if (k[4] > 0) return kMleErrLowerFTrans;
  if (FirstModeBit0(c) || MLE_BRSAutoLower(c) == 1 || k[5] == 0) {
    *position = 0;
    return 0;
  }
  const bool positioning = MLE_BRSPositioning(c) != 0;
  // With positioning this is the first pass after phases 0 to 2, and the result is then moved up
  // by one raster. Without positioning it is the pass before that one.
  const int64_t pass = int64_t{k[0]} + k[1] + k[2] - (positioning ? 0 : 1);
  if (!LowestTopPosition(c, pass, position)) return kMleErrLowerHeadTable;
  if (positioning) *position -= 1;
  return 0;
}

uint32_t MLE_GetHTMaskSwitchingPosition(MLE_CONTEXT* context, uint32_t* start, uint32_t* position) {
  MLE_CONTEXT* c = context;
  const RSC_MLE_TABLE* t = c->table;
  if (t->htMaskSwitchStart < 0) return kMleErrSwitchStart;
  *start = static_cast<uint32_t>(t->htMaskSwitchStart);
  if (t->brsCalcMethod == -1) {
    *position = 0x7FFFFFFF;
    return 0;
  }
  const int32_t* k = Phases(c);
  if (MakeHeadTable(c, int64_t{k[0]} + k[1] + k[2]) == 0) return kMleErrSwitchHeadTable;
  for (int h = 0; h < t->headNum; ++h) {
    // Heads are tried in order, and the first one whose range for the lowest-top colour holds
    // nozzles decides the position. An error from GetNozzleInfo is passed back at once.
    if (const uint32_t rc = GetNozzleInfo(c, h, c->lowestTop); rc != 0) return rc;
    const MLE_NOZZLE_INFO& info = c->info;
    if (info.firstNozzle < info.endNozzle) {
      *position = static_cast<uint32_t>(int64_t{info.firstNozzle} * info.pitch + static_cast<int32_t>(info.headPosition) +
                                        t->htMaskSwitchOffset);
      return 0;
    }
  }
  return kMleErrSwitchNoHead;
}

uint32_t MLE_GetNozzleEndPosition(MLE_CONTEXT* context, int32_t colour) {
  MLE_CONTEXT* c = context;
  if (colour < 0 || colour >= c->colorNum || colour >= kMleMaxColors) return 0xFFFFFFFF;
  const int u = c->uniqueOf[colour];
  int first = 0, last = 0;
  UsedHeads(c, u, &first, &last);
  bool any = false;
  int64_t end = 0;
  for (int h = first; h <= last; ++h) {
    GetNozzleInfo(c, h, colour);
    if (c->info.firstNozzle >= c->info.endNozzle) continue;
    any = true;
    // The last used head that has nozzles decides end. Its end nozzle is shifted by its offset
    // relative to the first used head, except for head 0.
    end = c->info.endNozzle + (h != 0 ? HeadOffset(c, h) - HeadOffset(c, first) : 0);
  }
  if (!any) return 0xFFFFFFFF;
  // The last used head's nozzle count, shifted the same way, caps end.
  const int64_t limit = c->table->headNozzles[last] + (last != 0 ? HeadOffset(c, last) - HeadOffset(c, first) : 0);
  const int pitch = c->schedule.mode.nozzlePitch;
  // The block's range already counts the pass shift and the colour's
  // nozzle shift; the first used head's offset is in nozzles.
  int64_t r = int64_t{c->uniqueOffset[u]} + static_cast<int32_t>(c->vpos) + (std::min(end, limit) - 1) * pitch;
  if (c->table->headNum >= 2) r += int64_t{HeadOffset(c, first)} * pitch;
  return static_cast<uint32_t>(r);
}

uint16_t MLE_GetHeadOffset(MLE_CONTEXT* context, int32_t colour, uint32_t head) {
  GetNozzleInfo(context, static_cast<int32_t>(head), colour);
  // Head 0, and any head index beyond the table, get the YDS shift alone.
  if (head == 0 || head >= static_cast<uint32_t>(context->table->headNum)) return context->info.ydsShift;
  return static_cast<uint16_t>(HeadOffset(context, static_cast<int>(head)) + context->info.ydsShift);
}

void MLE_GetHeadInfo(MLE_CONTEXT* context, int32_t colour, uint32_t head, int16_t* offset, int16_t* nozzles,
                     uint16_t range[2], uint16_t previous[2], uint16_t next[2], uint8_t** states,
                     uint16_t** halftones) {
  MLE_CONTEXT* c = context;
  GetNozzleInfo(c, static_cast<int32_t>(head), colour);
  const MLE_NOZZLE_INFO& info = c->info;
  const bool inTable = head < static_cast<uint32_t>(c->table->headNum);
  *offset = static_cast<int16_t>((head > 0 && inTable ? HeadOffset(c, static_cast<int>(head)) : 0) + info.ydsShift);
  *nozzles = static_cast<int16_t>(inTable ? c->table->headNozzles[head] : 0);
  range[0] = static_cast<uint16_t>(info.firstNozzle);
  range[1] = static_cast<uint16_t>(info.endNozzle);
  previous[0] = info.prevOverlapFirst;
  previous[1] = info.prevOverlapEnd;
  next[0] = info.nextOverlapFirst;
  next[1] = info.nextOverlapEnd;
  *states = info.states;
  *halftones = info.lhtHalftones;
}

uint32_t MLE_SumAllocateMemorySize(MLE_CONTEXT* context, uint32_t* size) {
  MLE_CONTEXT* c = context;
  const RSC_MLE_TABLE* t = c->table;
  int64_t largest = 0;
  // Only the four mode slots with a mode index are sized, and the largest need among them wins.
  for (int mode = 0; mode < 4; ++mode) {
    if (t->modeIndex[mode] < 0) continue;
    uint32_t rc = GetResouceData(c, &c->callbacks, mode);
    // allocate = 0 computes positions and phase counts without building tables, which is all the
    // size formula needs.
    if (rc == 0) rc = CreateSchedule(c, &c->callbacks, static_cast<int32_t>(c->schedulePageLength), 0);
    const MLE_SCHEDULE& s = c->schedule;
    const int64_t need = 16 * int64_t{s.phaseCount[4]} + 6 * int64_t{s.phaseCount[5]} + 9 * int64_t{s.largestNozzleEnd} +
                         88 * int64_t{s.mode.layerNum};
    // The schedule is freed before rc is checked, so a failing mode does not leave its schedule
    // behind.
    FreeSchedule(c, &c->callbacks);
    if (rc != 0) return rc;
    largest = std::max(largest, need);
  }
  int64_t total = largest + 8 * int64_t{t->headNum} + 1040;
  if (t->headNum >= 2) {
    // Multi-head example: headNum 2, one overlap of 10 and largest 5000 give 5000 + 16 + 1040 + 4
    // + 12 + 20 = 6092.
    total += 2 * int64_t{t->headNum} + 12 * int64_t{t->headNum - 1};
    for (int h = 0; h + 1 < t->headNum && t->headOverlaps != nullptr; ++h) total += 2 * int64_t{t->headOverlaps[h]};
  }
  *size = static_cast<uint32_t>(total);
  return 0;
}

void SetMIRProcess(MLE_MIR_ENTRY* entry, uint16_t layerType, int32_t count, const uint16_t* values, int32_t start,
                   uint32_t value, const MLE_MW_MODE* nullPasses) {
  entry->phaseId = value;
  // Filling starts one value before `start`: count 4 with start 1 begins at values[0].
  int64_t k = count > 0 ? Mod(int64_t{start} + count - 1, count) : 0;
  for (uint32_t i = 0; i < entry->length; ++i) {
    // A null-pass slot is written as 0 and does not advance k, so the feeds skip over null passes.
    if (IsInsertNullPass(nullPasses, layerType, i) != 0 || count < 1 || values == nullptr) {
      entry->values[i] = 0;
      continue;
    }
    entry->values[i] = values[k];
    k = (k + 1) % count;
  }
}

uint32_t MLE_GetMIR(MLE_CONTEXT* context, MLE_MIR** out) {
  MLE_CONTEXT* c = context;
  const MLE_SCHEDULE& s = c->schedule;
  const MLE_MW_MODE& m = s.mode;
  const int32_t* k = s.phaseCount;
  const bool lastFeed = (m.modeFlags & kFlagNoLastFeed) != 0;
  const uint32_t mir = c->table->mirNum;
  // Phases that have an entry, with the layer slot that fills it.
  struct Phase {
    int phase, slot;
    uint16_t type;
    bool present;
    uint32_t length;
  };
  // Phase 3 has no entry here. FTrans and footer entries are lengthened by their null-pass counts
  // when the first mode has any.
  Phase phases[] = {
      {0, kS0, 0, k[0] > 0, mir},
      {1, kS9, 9, k[1] > 0, mir},
      {2, kS1, 1, true, mir},
      {4, kS10, 10, k[4] > 0, m.nullPassFTransNum > 0 ? static_cast<uint32_t>(k[4] + m.nullPassFTransNum) : mir},
      {5, kS2, 2, k[5] > 0, m.nullPassOtherNum > 0 ? static_cast<uint32_t>(k[5] + m.nullPassOtherNum) : mir},
  };
  // With flag 0x0004 the entry before the normal one holds one value more.
  int beforeNormal = -1;
  for (int i = 0; i < 2; ++i)
    if (phases[i].present) beforeNormal = i;
  // beforeNormal is the last present entry among phases 0 and 1, that is, the entry just before
  // the normal phase.
  if (lastFeed && beforeNormal >= 0) ++phases[beforeNormal].length;
  // The block and its lengths are fixed on the first call. Later calls refill the same entries,
  // whatever the current phase counts are.
  if (c->mir == nullptr) {
    MLE_MIR* block = EngineAlloc<MLE_MIR>(&c->callbacks);
    if (block == nullptr) return kMleErrMirAlloc;
    c->mir = block;
    uint32_t n = 0;
    for (const Phase& p : phases) n += p.present;
    block->entries = EngineAlloc<MLE_MIR_ENTRY>(&c->callbacks, n);
    if (block->entries == nullptr) return kMleErrMirAlloc;
    for (const Phase& p : phases) {
      if (!p.present) continue;
      MLE_MIR_ENTRY& e = block->entries[block->entryNum++];
      e.length = p.length;
      // At least one value is allocated, so an entry of length 0 still has storage.
      e.values = EngineAlloc<uint32_t>(&c->callbacks, std::max<uint32_t>(p.length, 1));
      if (e.values == nullptr) return kMleErrMirAlloc;
    }
  }
  MLE_MIR* block = c->mir;
  const MLE_MW_MODE* first = c->table->modeNum > 0 ? &c->table->modes[0] : nullptr;
  uint32_t index = 0;
  for (const Phase& p : phases) {
    if (!p.present || index >= block->entryNum) continue;
    MLE_MIR_ENTRY& e = block->entries[index++];
    const MLE_MW_LAYER* l = s.slots[p.slot];
    const uint32_t length = e.length;
    // With flag 0x0004 the normal entry fills only k[2] - 1 values, starting one feed later.
    // Example: feedPhase 2 gives a start of 3, so the first value is feeds[2] instead of feeds[1].
    const bool normalAfterDistance = lastFeed && p.phase == 2;
    if (normalAfterDistance && k[2] >= 1) e.length = static_cast<uint32_t>(k[2] - 1);
    e.length = std::min(e.length, length);
    SetMIRProcess(&e, p.type, l != nullptr ? l->feedNum : 0, l != nullptr ? l->feeds : nullptr,
                  l != nullptr ? l->feedPhase + (normalAfterDistance ? 1 : 0) : 0, static_cast<uint32_t>(p.phase + 1),
                  first);
    // The allocated length is restored, so the shortened length only limits this fill.
    e.length = length;
  }
  if (lastFeed && beforeNormal >= 0 && block->entryNum > 0) {
    const int64_t normal = int64_t{k[0]} + k[1];
    if (MakeHeadTable(c, normal) == 0) return kMleErrMirHeadTable;
    const int64_t a = c->head.position;
    if (MakeHeadTable(c, normal - 1) == 0) return kMleErrMirHeadTable;
    // Entries are packed, so phase 1 sits at index 1 only when phase 0 also has an entry.
    MLE_MIR_ENTRY& e = block->entries[0 + (beforeNormal == 1 && k[0] > 0 ? 1 : 0)];
    // The extra last value of the before-normal entry is the head distance from the last pass
    // before the normal phase to its first pass.
    e.values[e.length - 1] = static_cast<uint32_t>(a - c->head.position);
  }
  block->flaggedPhase = 0;
  int64_t flaggedPass = -1;
  // The ids 5 and 6 match the phaseId (phase + 1) of the FTrans and footer entries. A footer under
  // flag 0x1 overrides an FTrans under 0x2.
  if ((m.modeFlags & 0x2) != 0 && k[4] > 0) block->flaggedPhase = 5, flaggedPass = int64_t{k[0]} + k[1] + k[2];
  if ((m.modeFlags & 0x1) != 0 && k[5] > 0) block->flaggedPhase = 6, flaggedPass = int64_t{k[0]} + k[1] + k[2] + k[4];
  block->passDistance = 0;
  if (flaggedPass >= 0) {
    if (MakeHeadTable(c, flaggedPass) == 0) return kMleErrMirHeadTable;
    const int64_t a = c->head.position;
    if (MakeHeadTable(c, flaggedPass - 1) == 0) return kMleErrMirHeadTable;
    block->passDistance = static_cast<uint32_t>(a - c->head.position);
  }
  *out = block;
  return 0;
}
