// Pass scheduler: construction and release, mode selection and the
// schedule's release.
#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/Mle.h"

namespace {

// A pass walk reads each stored u16 feed and range end as i16, so every one of them must be at
// most 0x7FFF to read the same both ways.
constexpr uint16_t kMaxWalkValue = 0x7FFF;  // stored u16, walked as i16

// The checks a mode must pass before the scheduler walks it: positive pitch
// and pass cycle; every layer with feeds, feeds and nozzle-range ends that
// read alike as u16 and i16, and a positive cycle sum; a normal layer; a
// footer layer wherever FTrans or modulated feeds need one; and the layers
// whose counts others read (the normal layer before kinds 5-8 and 14, the
// MWSW layer before kind 5) first.
bool ModeIsWalkable(const MLE_MW_MODE& m, uint16_t passCycle) {
  // When any check fails the result is false, and GetResouceData then reports kMleErrMode.
  // passCycle is the table's mirNum.
  if (m.nozzlePitch < 1 || passCycle < 1 || m.layerNum < 1 || m.layers == nullptr) return false;
  bool normal = false, footer = false, ftrans = false, mwsw = false;
  for (int32_t i = 0; i < m.layerNum; ++i) {
    const MLE_MW_LAYER& l = m.layers[i];
    if (l.feedNum < 1 || l.feeds == nullptr || l.nozzleRanges == nullptr) return false;
    int32_t sum = 0;
    for (int f = 0; f < l.feedNum; ++f) {
      // A stored value above 0x7FFF would read as negative once it is taken as i16, so the layer
      // is refused.
      if (l.feeds[f] > kMaxWalkValue || l.nozzleRanges[2 * f] > kMaxWalkValue ||
          l.nozzleRanges[2 * f + 1] > kMaxWalkValue)
        return false;
      sum += l.feeds[f];
    }
    // The feeds of one layer must add up to 1..INT16_MAX. A layer whose feeds are all zero fails
    // here.
    if (sum < 1 || sum > INT16_MAX) return false;
    const int16_t k = l.layerKind;
    // Kinds 5-8 and 14 read the normal layer's counts, so a normal layer (kind 1) must come
    // earlier in the list.
    if ((k == 5 || k == 6 || k == 7 || k == 8 || k == 14) && !normal) return false;
    // A kind-5 layer with no kind-6 layer before it fails only when a kind-6 layer comes after it.
    // Kinds 1,5,6 fail at the kind-5 layer, while 1,6,5 and 1,5 both pass.
    if (k == 5 && !mwsw && [&] {
          for (int32_t j = i + 1; j < m.layerNum; ++j)
            if (m.layers[j].layerKind == 6) return true;
          return false;
        }())
      return false;
    // The flags are set only after the layer's own checks, so a layer cannot meet an ordering rule
    // by itself.
    normal |= k == 1;
    footer |= k == 2;
    ftrans |= k == 10;
    mwsw |= k == 6;
  }
  if (!normal) return false;
  const bool modulated = (m.modeFlags & 0x0040) != 0;
  // Bit 0x0040 marks modulated feeds. Modulated feeds and FTrans layers both need a footer layer
  // somewhere in the mode.
  if ((ftrans || modulated) && !footer) return false;
  if (modulated && (m.normalFeedNum < 1 || m.normalLayers == nullptr)) return false;
  return true;
}

}  // namespace

uint32_t MLE_Constructor(MLE_CONTEXT** out, uint32_t option, const IRACS_ENGINE_CALLBACKS* callbacks,
                         RSC_CONTEXT* resource) {
  // The callbacks are copied into the context so that every later allocation, and the destructor,
  // uses the context's own copy.
  MLE_CONTEXT* c = EngineAlloc<MLE_CONTEXT>(callbacks);
  if (c == nullptr) return kMleErrAllocate;
  c->callbacks = *callbacks;
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  // Each step below runs only when every earlier step gave 0, so rc ends as the first error code
  // or as 0.
  uint32_t rc = RSC_GetMLEResourceData(resource, &c->table);
  if (rc == 0 && (c->colors = EngineAlloc<MLE_COLOR_BLOCK>(cb)) == nullptr) rc = kMleErrAllocate;
  if (rc == 0) rc = RSC_TransferLht(&c->lht, resource);
  if (rc == 0) rc = RSC_TransferYds(&c->yds, resource);
  if (rc == 0) rc = RSC_TransferNlm(&c->nlm, resource);
  if (rc == 0) rc = RSC_TransferRls(&c->rls, resource);
  const RSC_MLE_TABLE* t = c->table;
  // heads is 0 when an earlier step failed or there is no table. A negative headNum allocates zero
  // entries.
  const int heads = rc == 0 && t != nullptr ? t->headNum : 0;
  if (rc == 0 && (c->head.entries = EngineAlloc<MLE_HEAD_ENTRY>(cb, heads < 0 ? 0 : heads)) == nullptr)
    rc = kMleErrHeadEntries;
  // Overlap data describes the seam between neighbouring heads, so it exists only when there are
  // two heads or more, with one slot per seam.
  if (rc == 0 && heads > 1) {
    MLE_HEAD_TABLE& h = c->head;
    h.overlapMasks = EngineAlloc<uint16_t*>(cb, heads - 1);
    h.origins = reinterpret_cast<uint16_t(*)[2]>(EngineAlloc<uint16_t>(cb, 2 * (heads - 1)));
    h.offsets = EngineAlloc<int16_t>(cb, heads);
    if (h.overlapMasks == nullptr || h.origins == nullptr || h.offsets == nullptr) rc = kMleErrHeadOverlaps;
    for (int k = 0; rc == 0 && k < heads - 1; ++k) {
      // a is the end of head k, and head k+1 starts overlap nozzles before it. With offsets[0] at
      // 0, headNozzles {180,180} and overlap 20, a is 180, offsets[1] is 160, origins[0] is
      // {160,180} and a 20-entry mask array is allocated.
      const int a = h.offsets[k] + t->headNozzles[k];
      h.offsets[k + 1] = static_cast<int16_t>(a - t->headOverlaps[k]);
      // A seam with no overlap gets no origins and no mask array.
      if (t->headOverlaps[k] == 0) continue;
      h.origins[k][0] = static_cast<uint16_t>(h.offsets[k + 1]);
      h.origins[k][1] = static_cast<uint16_t>(a);
      h.overlapMasks[k] = EngineAlloc<uint16_t>(cb, t->headOverlaps[k]);
      if (h.overlapMasks[k] == nullptr) rc = kMleErrHeadOverlaps;
    }
  }
  // On failure the destructor releases whatever had been allocated before the failing step.
  if (rc != 0) {
    MLE_Destructor(c);
    return rc;
  }
  // option is kept as int16, so only its low 16 bits survive.
  c->option = static_cast<int16_t>(option);
  *out = c;
  return 0;
}

void MLE_Destructor(MLE_CONTEXT* context) {
  if (context == nullptr) return;
  // The callbacks are copied out of the context because the context itself is freed last, at the
  // end, by those same callbacks.
  const IRACS_ENGINE_CALLBACKS cbCopy = context->callbacks;
  const IRACS_ENGINE_CALLBACKS* cb = &cbCopy;
  FreeSchedule(context, cb);
  MLE_HEAD_TABLE& h = context->head;
  // Without a table, heads is 0 and no per-seam mask array is freed.
  const int heads = context->table != nullptr ? context->table->headNum : 0;
  EngineFree(cb, h.entries);
  EngineFree(cb, h.origins);
  EngineFree(cb, h.offsets);
  if (h.overlapMasks != nullptr)
    for (int k = 0; k < heads - 1; ++k) EngineFree(cb, h.overlapMasks[k]);
  EngineFree(cb, h.overlapMasks);
  if (context->colors != nullptr) {
    EngineFree(cb, context->colors->codes);
    EngineFree(cb, context->colors->positions);
    EngineFree(cb, context->colors);
  }
  // Each MIR entry's values are freed before the entry array, and the array before the MIR block.
  if (context->mir != nullptr && context->mir->entries != nullptr)
    for (uint32_t k = 0; k < context->mir->entryNum; ++k) EngineFree(cb, context->mir->entries[k].values);
  if (context->mir != nullptr) EngineFree(cb, context->mir->entries);
  EngineFree(cb, context->mir);
  LHT_Free(&context->lht, cb);
  YDS_Free(&context->yds, cb);
  NLM_Free(&context->nlm, cb);
  RLS_Free(&context->rls, cb);
  EngineFree(cb, context);
}

uint32_t GetResouceData(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks, int32_t modeNumber) {
  const RSC_MLE_TABLE* t = context->table;
  // Only mode numbers 0..3 exist. Each one is mapped through modeIndex, and a negative or
  // out-of-range index means there is no such mode.
  if (modeNumber < 0 || modeNumber > 3) return kMleErrNoMode;
  const int16_t index = t->modeIndex[modeNumber];
  if (index < 0 || index >= t->modeNum || t->modes == nullptr) return kMleErrNoMode;
  const MLE_MW_MODE& m = t->modes[index];
  if (!ModeIsWalkable(m, t->mirNum)) return kMleErrMode;
  MLE_SCHEDULE& s = context->schedule;
  // The previous layer copy is freed first. The struct copy on the next line also copies the
  // table's layer pointer, which is then replaced by a copy that the schedule owns.
  EngineFree(callbacks, s.mode.layers);
  s.mode = m;
  s.mode.layers = EngineAlloc<MLE_MW_LAYER>(callbacks, static_cast<uint64_t>(m.layerNum));
  // When the copy fails, layerNum is set to 0 so that no later walk reads the null layer array.
  if (s.mode.layers == nullptr) {
    s.mode.layerNum = 0;
    return kMleErrLayerCopy;
  }
  for (int32_t i = 0; i < m.layerNum; ++i) s.mode.layers[i] = m.layers[i];
  // The nozzle count reported is that of head 0 only.
  context->info.nozzleNum = t->headNozzles != nullptr ? t->headNozzles[0] : 0;
  context->info.pitch = static_cast<int16_t>(m.nozzlePitch);
  return 0;
}

void FreeSchedule(MLE_CONTEXT* context, const IRACS_ENGINE_CALLBACKS* callbacks) {
  MLE_SCHEDULE& s = context->schedule;
  // Frees the per-page schedule buffers and the per-pass head arrays. The head entries, origins,
  // offsets and overlap masks belong to the constructor and are left for MLE_Destructor.
  EngineFree(callbacks, s.ftrans);
  EngineFree(callbacks, s.footer);
  EngineFree(callbacks, s.dummyHeads);
  EngineFree(callbacks, s.dummyLayers);
  EngineFree(callbacks, s.mode.layers);
  if (s.split != nullptr) EngineFree(callbacks, s.split->passFlags);
  EngineFree(callbacks, s.split);
  EngineFree(callbacks, s.delta);
  s.deltaNum = 0;
  EngineFree(callbacks, s.footerFeeds);
  EngineFree(callbacks, s.ftransFeeds);
  EngineFree(callbacks, s.kind12Feeds);
  MLE_HEAD_TABLE& h = context->head;
  EngineFree(callbacks, h.nozzleOffsets);
  EngineFree(callbacks, h.nozzleHeads);
  EngineFree(callbacks, h.nozzleMasks);
  EngineFree(callbacks, h.nozzleStates);
  EngineFree(callbacks, h.polNumbers);
  EngineFree(callbacks, h.lhtStates);
}

// At the end of a page only the schedule is released, so the context and its resources stay in
// place for the next page.
void MLE_EndPage(MLE_CONTEXT* context) { FreeSchedule(context, &context->callbacks); }
