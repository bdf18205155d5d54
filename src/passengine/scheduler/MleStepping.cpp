// Pass scheduler: building the page's schedule, stepping from pass to pass,
// the rebuilds within a page, and the nozzle-info cut of the current head
// table for one head and colour.
#include <algorithm>
#include <cstdlib>

#include "passengine/scheduler/MleLayer.h"

using namespace mle;

namespace {

// VPos of the pass whose head table was built last.
void SetVPos(MLE_CONTEXT* c) {
  // The vertical position starts at the head table's position and, when a valid NLM, an offsets
  // table and an in-range base-head shift are all present, adds that head's offset in pitches. For
  // example, offsets[s]=8 and nozzlePitch=2 add 16 rasters. The sum is then truncated to 32 bits.
  int64_t v = c->head.position;
  if (c->nlm != nullptr && NLM_IsValid(c->nlm) != 0 && c->head.offsets != nullptr) {
    const int s = NLM_GetBaseHeadVerticalShiftAmount(c->nlm);
    if (s >= 0 && s < c->table->headNum) v += int64_t{c->head.offsets[s]} * c->schedule.mode.nozzlePitch;
  }
  c->vpos = static_cast<uint32_t>(v);
}

// Frees the current schedule before reloading resource data for the given mode. Every caller must
// still run CreateSchedule and then BuildCurrent before the context holds a usable head table.
uint32_t Rebuild(MLE_CONTEXT* c, int32_t mode) {
  FreeSchedule(c, &c->callbacks);
  return GetResouceData(c, &c->callbacks, mode);
}

// Builds the head table for the current passIndex and returns the caller's own error code when
// MakeHeadTable yields 0. Only on success does it refresh c->vpos and copy it out, and vpos may be
// null.
uint32_t BuildCurrent(MLE_CONTEXT* c, uint32_t failure, uint32_t* vpos) {
  if (MakeHeadTable(c, c->passIndex) == 0) return failure;
  SetVPos(c);
  if (vpos != nullptr) *vpos = c->vpos;
  return 0;
}

// Without an offsets table, every head is treated as starting at virtual nozzle 0.
int HeadOffset(const MLE_CONTEXT* c, int h) { return c->head.offsets != nullptr ? c->head.offsets[h] : 0; }

// Positions before the head's offset are floored to 0, so v=5 with offset=8 gives 0.
uint16_t Relative(int v, int offset) { return static_cast<uint16_t>(std::max(0, v - offset)); }

// The head's overlap windows and mask pointers from its entries.
void HeadValues(MLE_CONTEXT* c, int h) {
  MLE_NOZZLE_INFO& info = c->info;
  const MLE_HEAD_TABLE& t = c->head;
  const int heads = c->table->headNum;
  const int offset = HeadOffset(c, h);
  info.head = static_cast<int16_t>(h);
  info.nozzleNum = c->table->headNozzles[h];
  info.maskGroup = t.entries[h].maskGroup;
  info.subMask = t.entries[h].subMask;
  // Clearing these first leaves the first head without a previous window and the last head without
  // a next window, each with a null mask.
  info.prevOverlapFirst = info.prevOverlapEnd = info.nextOverlapFirst = info.nextOverlapEnd = 0;
  info.prevOverlapMask = info.nextOverlapMask = nullptr;
  // Mask row k covers virtual nozzles origins[k][0] up to, but not including, origins[k][1]. With
  // origins {10,20}, nozzle 12 gives masks+2, while nozzle 25 gives null.
  auto maskAt = [&](int k, int nozzle) -> uint16_t* {
    uint16_t* masks = t.overlapMasks != nullptr ? t.overlapMasks[k] : nullptr;
    const int i = nozzle - t.origins[k][0];
    return masks != nullptr && i >= 0 && i < t.origins[k][1] - t.origins[k][0] ? masks + i : nullptr;
  };
  // Row h-1 holds the overlap between heads h-1 and h, and row h holds the overlap between heads h
  // and h+1.
  if (h > 0) {
    info.prevOverlapFirst = Relative(t.entries[h].first, offset);
    info.prevOverlapEnd = Relative(t.entries[h].end, offset);
    info.prevOverlapMask = maskAt(h - 1, t.entries[h].first);
  }
  if (h + 1 < heads) {
    info.nextOverlapFirst = Relative(t.entries[h + 1].first, offset);
    info.nextOverlapEnd = Relative(t.entries[h + 1].end, offset);
    info.nextOverlapMask = maskAt(h, t.entries[h + 1].first);
  }
}

}  // namespace

uint32_t GetNozzleInfo(MLE_CONTEXT* context, int32_t head, int32_t colour) {
  MLE_CONTEXT* c = context;
  MLE_NOZZLE_INFO& info = c->info;
  const MLE_HEAD_TABLE& t = c->head;
  const RSC_MLE_TABLE* tab = c->table;
  const int heads = tab->headNum;
  // Outputs are cleared before validation, so every early return leaves an empty range and null
  // arrays.
  info.firstNozzle = info.endNozzle = 0;
  info.offsets = nullptr;
  info.heads = info.masks = nullptr;
  info.states = nullptr;
  info.lhtLayers = info.lhtHalftones = nullptr;
  info.ydsShift = 0;
  // An out-of-range head or colour, or a missing nozzle-state table, still returns 0 and leaves
  // info empty.
  if (head < 0 || head >= heads || colour < 0 || colour >= c->colorNum || colour >= kMleMaxColors ||
      t.nozzleStates == nullptr)
    return 0;
  // The pitch is kept at least 1 so the division in clip cannot divide by zero.
  const int pitch = std::max<int>(c->schedule.mode.nozzlePitch, 1);
  const uint8_t code = c->colors != nullptr && c->colors->codes != nullptr ? c->colors->codes[colour] : 0;
  // The colour's raster origin is the head position plus the offset of the unique group that the
  // colour belongs to.
  int64_t base = int64_t{t.position} + c->uniqueOffset[c->uniqueOf[colour]];
  int h = head;
  // A valid NLM moves the origin by the offset of head |s| mod heads times the pitch, in the sign
  // of s. It also rotates which head's table entries are used.
  if (c->nlm != nullptr && NLM_IsValid(c->nlm) != 0) {
    const int s = NLM_GetHeadTopShiftAmount(code, c->nlm);
    const int64_t move = int64_t{HeadOffset(c, std::abs(s) % heads)} * pitch;
    base += s >= 0 ? move : -move;
    h = (NLM_GetHeadVerticalShiftAmount(code, c->nlm) + h) % heads;
  }
  const int offset = HeadOffset(c, h);
  const int nozzles = tab->headNozzles[h];
  // The head's window in virtual nozzles.
  const int wFirst = h == 0 ? 0 : t.entries[h].first;
  // The first head's window opens at 0 and the last head's window closes at its own end. Any other
  // head spans from its own entry's first to the next head's entry end.
  const int wEnd = h + 1 == heads ? offset + nozzles : t.entries[h + 1].end;
  // Nozzles whose rasters lie within the printable rasters.
  auto clip = [&](int64_t raster) {
    // This is the ceiling of (raster-base)/pitch, clamped to [0, wEnd]. With raster 105, base 100
    // and pitch 2, the result is nozzle 3.
    return std::clamp<int64_t>(FloorDiv(raster - base + pitch - 1, pitch), 0, std::max(wEnd, 0));
  };
  const int64_t lo = clip(c->printStart), hi = clip(c->printEnd);
  // The table's used range is in table indices, and adding this shift turns them into virtual
  // nozzles.
  const int move = t.passShift + c->nozzleShift[colour];
  const int64_t first = std::max<int64_t>({int64_t{t.firstUsed} + move, lo, wFirst, offset});
  const int64_t end = std::min<int64_t>({int64_t{t.endUsed} + move, hi, wEnd, int64_t{offset} + nozzles});
  HeadValues(c, h);
  info.pitch = static_cast<int16_t>(c->schedule.mode.nozzlePitch);
  info.headPosition = static_cast<uint32_t>(base + int64_t{pitch} * offset);
  info.polNumber = t.polNumbers != nullptr ? t.polNumbers[h] : 0;
  const MLE_SPLIT_RECORD* split = c->schedule.split;
  info.splitPresent = split != nullptr ? 1 : 0;
  info.splitKind = split != nullptr ? split->kind : 2;
  info.splitSecondShare = split != nullptr ? split->secondShare : 0;
  // An empty range still returns the head, overlap, position and split fields, but with zero
  // nozzles and null arrays.
  if (first >= end) return 0;
  int firstNozzle = static_cast<int>(first - offset), endNozzle = static_cast<int>(end - offset);
  if (c->yds != nullptr && YDS_IsValid(c->yds) != 0) {
    int shift = static_cast<int16_t>(YDS_GetShiftAmount(code, h, c->yds));
    // The YDS shift is clamped so the range stays within the head. With first 2, end 10, 12
    // nozzles and a requested shift of 5, the shift becomes 2.
    shift = std::clamp(shift, -firstNozzle, nozzles - endNozzle);
    firstNozzle += shift;
    endNozzle += shift;
    info.ydsShift = static_cast<uint16_t>(shift);
  }
  info.firstNozzle = static_cast<int16_t>(firstNozzle);
  info.endNozzle = static_cast<int16_t>(endNozzle);
  // Table index of the first printing nozzle.
  const int64_t v0 = first - move;
  // The arrays are indexed from the first printing nozzle, converted back to a table index.
  info.offsets = t.nozzleOffsets + v0;
  info.heads = t.nozzleHeads + v0;
  info.masks = t.nozzleMasks + v0;
  info.states = t.nozzleStates + v0;
  if (c->lht != nullptr && LHT_GetEnable(c->lht) != 0 && c->colors != nullptr && c->colors->positions != nullptr) {
    const int array = c->colors->positions[colour];
    uint16_t* layers = LHT_GetLayerArrayOfVirtualNozzleArray(array, c->lht);
    uint16_t* halftones = LHT_GetHalftoneIndexArrayOfVirtualNozzleArray(array, c->lht);
    if (layers != nullptr && halftones != nullptr) {
      info.lhtLayers = layers + v0;
      info.lhtHalftones = halftones + v0;
      if (t.lhtStates != nullptr) {
        const bool rls = c->rls != nullptr && RLS_IsValid(c->rls) != 0;
        int lastLayer = -1;
        bool disabled = false;
        // RLS is queried only when the layer changes between neighbouring nozzles, and that
        // verdict is reused for the rest of the run.
        for (int64_t v = v0; v < end - move; ++v) {
          if (rls && layers[v] != lastLayer) {
            lastLayer = layers[v];
            disabled = RLS_JudgedDisableNozzleArea(code, lastLayer, c->rls) != 0;
          }
          // A negative halftone index or a disabled layer forces the state to 0; otherwise the
          // ordinary state is copied.
          t.lhtStates[v] = static_cast<int16_t>(halftones[v]) < 0 || disabled ? 0 : t.nozzleStates[v];
        }
        info.states = t.lhtStates + v0;
      }
    }
  }
  return 0;
}

uint32_t MLE_CreateSchedulingTable(MLE_CONTEXT* context, int32_t mode, uint32_t* vpos) {
  MLE_CONTEXT* c = context;
  if (const uint32_t rc = Rebuild(c, mode); rc != 0) return rc;
  if (const uint32_t rc = CreateSchedule(c, &c->callbacks, static_cast<int32_t>(c->schedulePageLength), 1); rc != 0)
    return rc;
  // Both POL pass markers are reset to -1 before the first head table of the new schedule is
  // built.
  c->head.polPassA = c->head.polPassB = -1;
  return BuildCurrent(c, kMleErrCreateHeadTable, vpos);
}

uint32_t MLE_Next(MLE_CONTEXT* context, uint32_t* vpos, uint8_t* end) {
  MLE_CONTEXT* c = context;
  // Once the index passes the last pass it stays at last+1. With 3 passes, index 2 becomes 3 and
  // end is set, while later calls leave it at 3.
  const int64_t last = MleTotalPasses(c) - 1;
  if (int64_t{c->passIndex} <= last) ++c->passIndex;
  if (int64_t{c->passIndex} > last) {
    *end = 1;
    return 0;
  }
  *end = 0;
  return BuildCurrent(c, kMleErrNextHeadTable, vpos);
}

uint32_t MLE_MakeHeadTable(MLE_CONTEXT* context) {
  MLE_CONTEXT* c = context;
  if (const uint32_t rc = BuildCurrent(c, kMleErrMakeHeadTable, nullptr); rc != 0) return rc;
  MLE_NOZZLE_INFO& info = c->info;
  // Head 0's mask fields and the POL parity are published. Overlap windows are filled only when
  // there is more than one head.
  info.maskGroup = c->head.entries[0].maskGroup;
  info.subMask = c->head.entries[0].subMask;
  info.polParity = c->head.polParity;
  if (c->table->headNum > 1) HeadValues(c, 0);
  return 0;
}

uint32_t MLE_GetNozzleInfo(MLE_CONTEXT* context, int32_t head, int32_t colour, MLE_NOZZLE_INFO** out) {
  const uint32_t rc = GetNozzleInfo(context, head, colour);
  *out = &context->info;
  return rc;
}

uint32_t MLE_ChangeMicroWeaveLogic(MLE_CONTEXT* context, int32_t kind, uint32_t value, uint32_t* vpos) {
  MLE_CONTEXT* c = context;
  // A negative kind is reloaded with mode 0.
  if (const uint32_t rc = Rebuild(c, std::max(kind, 0)); rc != 0) return rc;
  MLE_MW_MODE& m = c->schedule.mode;
  auto raiseStarts = [&](int64_t by) {
    for (int32_t i = 0; i < m.layerNum; ++i)
      if (m.layers[i].startRaster >= 0) m.layers[i].startRaster = static_cast<int32_t>(m.layers[i].startRaster + by);
  };
  if (kind == -1) {
    c->schedulePageLength = value;
  } else if (kind >= 0 && kind <= 2) {
    c->weaveShift = static_cast<int32_t>(value);
    c->passIndex = 0;
    // Only non-negative layer start rasters are raised, and the value is taken as a signed 32-bit
    // shift.
    raiseStarts(static_cast<int32_t>(value));
  } else if (kind == 3) {
    // Kind 3 reapplies a positive stored shift and takes autoBottomEnd as the page length. Other
    // kinds only rebuild the schedule.
    if (c->weaveShift > 0) raiseStarts(c->weaveShift);
    c->schedulePageLength = c->autoBottomEnd;
  }
  if (const uint32_t rc = CreateSchedule(c, &c->callbacks, static_cast<int32_t>(c->schedulePageLength), 1); rc != 0)
    return rc;
  return BuildCurrent(c, kMleErrWeaveHeadTable, vpos);
}

uint32_t MLE_ChangeSpecification(MLE_CONTEXT* context, uint32_t* headTop, uint32_t* vpos, uint32_t length,
                                 int32_t back) {
  return MLE_ChangePageLength(context, headTop, vpos, length, back);
}

uint32_t MLE_ChangePageLength(MLE_CONTEXT* context, uint32_t* headTop, uint32_t* vpos, uint32_t length,
                              int32_t back) {
  MLE_CONTEXT* c = context;
  // Stepping back further than the current pass is rejected before any state changes.
  if (int64_t{back} > int64_t{c->passIndex}) return kMleErrPassesBack;
  c->schedulePageLength = length;
  if (const uint32_t rc = Rebuild(c, 0); rc != 0) return rc;
  if (const uint32_t rc = CreateSchedule(c, &c->callbacks, static_cast<int32_t>(length), 1); rc != 0) return rc;
  const int64_t n = int64_t{c->passIndex} - back;
  // The index moves back before validation, so passIndex 5 with back 2 becomes 3. A failing check
  // leaves it there.
  c->passIndex = static_cast<uint32_t>(n);
  const int32_t* k = c->schedule.phaseCount;
  if (n >= MleTotalPasses(c) || n > int64_t{k[0]} + k[1] + k[2]) return kMleErrPassIndex;
  // The reported head top comes from the previous pass's head table, or from CalcHeadTopPosition
  // at pass 0. BuildCurrent then rebuilds the table for the new pass.
  if (n > 0) {
    if (MakeHeadTable(c, n - 1) == 0) return kMleErrSpecHeadTable;
    *headTop = static_cast<uint32_t>(c->head.position);
  } else {
    *headTop = static_cast<uint32_t>(static_cast<int32_t>(CalcHeadTopPosition(c)));
  }
  return BuildCurrent(c, kMleErrSpecHeadTable, vpos);
}

uint32_t MLE_ReCreateSchedulingTable(MLE_CONTEXT* context, uint32_t length) {
  MLE_CONTEXT* c = context;
  c->schedulePageLength = length;
  if (const uint32_t rc = Rebuild(c, 0); rc != 0) return rc;
  if (const uint32_t rc = CreateSchedule(c, &c->callbacks, static_cast<int32_t>(length), 1); rc != 0) return rc;
  // This is a page-length change without stepping back or reporting positions.
  return BuildCurrent(c, kMleErrSpecHeadTable, nullptr);
}
