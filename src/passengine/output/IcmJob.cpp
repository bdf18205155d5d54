// Band engine: job start, job end and abort.
#include <algorithm>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/output/Icm.h"
#include "passengine/scheduler/MleQueries.h"
#include "platform/WorkerCount.h"

namespace {

uint8_t Bit(uint32_t flags, uint32_t bit) { return (flags & bit) != 0 ? 1 : 0; }

// Head height of the job's modes at their largest nozzle pitch: the
// scheduler's head height is worked out at the first mode's pitch.
uint32_t LargestHeadHeight(const MLE_CONTEXT* mle) {
  const RSC_MLE_TABLE* t = mle->table;
  if (t == nullptr || t->modes == nullptr || t->modeNum < 1) return MLE_GetHeadheight(mle);
  const int64_t first = t->modes[0].nozzlePitch;
  int64_t largest = first;
  for (int i = 1; i < t->modeNum; ++i) largest = std::max<int64_t>(largest, t->modes[i].nozzlePitch);
  const int64_t span = int64_t{MLE_GetVirtualNozzleNum(mle)} - 1;
  const int64_t h = int64_t{MLE_GetHeadheight(mle)} + (span > 0 ? span * (largest - first) : 0);
  return static_cast<uint32_t>(std::clamp<int64_t>(h, 1, 0x7FFFFFFF));
}

// Roll paper (paper source 3) grows its page as lines arrive, so only the
// head bounds its ring: a head taller than this many rasters (over two
// metres at 720 rasters an inch) is refused as a ring that cannot be made.
constexpr uint64_t kRollRingLinesMax = uint64_t{1} << 16;

}  // namespace

bool ICM_RingHoldsPage(const ICM_CONTEXT* c, int64_t length) {
  return c->ringLines >= c->ringHeight || length <= int64_t{c->ringLines};
}

void ICM_DeriveFeatures(ICM_CONTEXT* c) {
  const uint32_t u = c->table->unitFlags;
  ICM_FEATURES& f = c->features;
  f.blankSkip = Bit(u, kIcmFeatureBlankSkip);
  f.colorMono = Bit(u, kIcmFeatureColorMono);
  f.autoBottom = Bit(u, kIcmFeatureAutoBottom);
  f.offsetList = Bit(u, kIcmFeatureOffsetList);
  f.arc = Bit(u, kIcmFeatureArc);
  f.similar = 0;
  f.split = Bit(u, kIcmFeatureSplit);
  f.curing = Bit(u, kIcmFeatureCuring);
  f.layered = Bit(u, kIcmFeatureLayered);
  f.tcPending = Bit(u, kIcmFeatureTc);
  // Option flag 0x2 switches auto bottom off for the whole job.
  if ((c->option.flags & kIracOptionHeadHeight) != 0 && f.autoBottom != 0) f.autoBottom = 0;
}

int ICM_StartJob(IRAC_INSTANCE_DEF** out, const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                 const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (identity->paperSource > 4 || printData->pageLength < 1 || printData->colorNum < 1 ||
      printData->colorNum > 32 || option->value < -128 || option->value > 127 ||
      static_cast<int32_t>(printData->lineWidth) < 1) {
    return kIcmErrJobArgument;
  }
  for (int i = 0; i < printData->colorNum; ++i) {
    const int s = option->pixelShift != nullptr ? option->pixelShift[i] : 0;
    if (s < -16 || s > 16) return kIcmErrPixelShift;
  }
  auto* c = EngineAlloc<ICM_CONTEXT>(callbacks);
  if (c == nullptr) return kIcmErrContext;
  c->callbacks = *callbacks;
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  c->state = kIcmStateJob;
  c->identity = *identity;
  c->option = *option;
  for (int i = 0; i < printData->colorNum; ++i) c->shifts[i] = option->pixelShift != nullptr ? option->pixelShift[i] : 0;
  c->option.pixelShift = c->shifts;
  c->printData = *printData;

  const auto fail = [c](int code) {
    ICM_EndJob(c);
    return code;
  };
  if (uint32_t rc = LNC_Allocate(&c->complement, cb); rc != 0) return fail(static_cast<int>(rc));
  if (uint32_t rc = RSC_Constructor(&c->rsc, &c->identity, cb); rc != 0) return fail(static_cast<int>(rc));
  if (uint32_t rc = RSC_GetICMResourceData(c->rsc, &c->table); rc != 0) return fail(static_cast<int>(rc));
  RSC_ICM_TABLE* t = c->table;
  // The colour/mono block is never initialised and no raster form is given
  // for it, so a unit that asks for it cannot print.
  if ((t->unitFlags & kIcmFeatureColorMono) != 0) return fail(kIcmErrUnsupported);
  ICM_DeriveFeatures(c);
  c->headLanes = WorkerCount(kIcmMaxHeadLanes);
  c->headPoolFrom = kIcmHeadPoolFrom;
  const bool headHeightFromScheduler =
      (c->option.flags & kIracOptionHeadHeight) != 0 && (t->unitFlags & kIcmFeatureAutoBottom) != 0;

  if (c->features.blankSkip != 0 && (c->blankSkip = EngineAlloc<ICM_BLANK_SKIP>(cb)) == nullptr)
    return fail(kIcmErrBlankSkipBlock);
  if (c->features.autoBottom != 0 && (c->autoBottom = EngineAlloc<ICM_AUTO_BOTTOM>(cb)) == nullptr)
    return fail(kIcmErrAutoBottomBlock);
  if (c->features.offsetList != 0 && (c->offsetList = EngineAlloc<ICM_OFFSET_LIST>(cb)) == nullptr)
    return fail(kIcmErrOffsetBlock);
  if (c->features.arc != 0 && (c->arc = EngineAlloc<ICM_ARC>(cb)) == nullptr) return fail(kIcmErrArcBlock);
  if (uint32_t rc = RSC_TransferSss(&c->sss, c->rsc); rc != 0) return fail(static_cast<int>(rc));

  c->engineColorNum = t->stackedHTEachNozzleLine != 0 ? t->changeInkNum : printData->colorNum;
  if (c->engineColorNum < 1 || (c->colorCodes = EngineAlloc<uint8_t>(cb, c->engineColorNum)) == nullptr)
    return fail(kIcmErrColorCodes);
  const RSC_MLE_TABLE* mt = t->headNumRef;
  if (c->features.layered == 0) {
    c->layerNum = 1;
    c->headNum = mt != nullptr ? mt->headNum : 0;
    c->slotNum = c->engineColorNum;
    c->gridA = EngineAlloc<uint16_t>(cb, 2ull * c->slotNum);
    c->gridB = EngineAlloc<uint16_t>(cb, 2ull * c->slotNum);
    if (c->gridA == nullptr || c->gridB == nullptr) return fail(kIcmErrSlotGrids);
    c->slotCodeNum = c->features.split != 0 ? c->slotNum : c->headNum * c->slotNum;
    if ((c->slotCodes = EngineAlloc<uint8_t>(cb, static_cast<uint64_t>(std::max(c->slotCodeNum, 0)))) == nullptr)
      return fail(kIcmErrSlotCodes);
  }
  if (uint32_t rc = MLE_Constructor(&c->mle, static_cast<uint32_t>(option->value), cb, c->rsc); rc != 0)
    return fail(static_cast<int>(rc));
  if (headHeightFromScheduler) t->bufferingMargin = MLE_GetHeadheight(c->mle);
  // A margin below the head height would emit passes before their lines
  // arrive and print stale ring slots. One beyond the page and the head
  // buffers lines the page never has: the ring follows the page, never the
  // resource word.
  const uint64_t head = LargestHeadHeight(c->mle);
  const uint64_t page = static_cast<uint64_t>(std::max<int32_t>(printData->pageLength, 0));
  const uint64_t ring = std::max<uint64_t>(std::min<uint64_t>(t->bufferingMargin, page + head), head);
  c->ringHeight = static_cast<uint32_t>(std::max<uint64_t>(ring, 1));
  // The margin holds passes back until their lines arrive, and a head taller
  // than the page keeps it above the page's length; but a page of fixed
  // length stores no more lines than it has, each in a slot of its own, so
  // the ring holds at most those (the head's nozzle and pitch words alone
  // could ask for gigabytes for a page of a few lines).
  c->ringLines = c->ringHeight;
  if (identity->paperSource != 3) {
    c->ringLines = static_cast<uint32_t>(std::min<uint64_t>(c->ringHeight, std::max<uint64_t>(page, 1)));
  } else if (head > kRollRingLinesMax) {
    return fail(static_cast<int>(kRbmErrRing));
  }

  int32_t h = 1;
  int32_t m = 1;
  if (mt != nullptr && mt->headNozzles != nullptr) {
    int32_t largest = 0;
    for (int i = 0; i < mt->headNum; ++i) largest = std::max<int32_t>(largest, mt->headNozzles[i]);
    m = std::max(largest, 1);
    if (t->multiRowRaster != 0) {
      h = largest;
      if (c->features.split != 0 && t->splitRecord != nullptr && t->splitRecord->splitNum > 0)
        h /= t->splitRecord->splitNum;
    }
  }
  h = std::max(h, 1);

  if (uint32_t rc = PMM_Alloc_POLMaskWork(&c->mask.work, t->nozzleGroupNum, t->nozzleGroups, t->overlapNum, cb);
      rc != 0)
    return fail(static_cast<int>(rc));
  if (uint32_t rc = PMM_Alloc_POLMaskPattern(&c->pol, t, c->mle, cb); rc != 0) return fail(static_cast<int>(rc));
  uint32_t subRow = 0;
  if (uint32_t rc = RBM_Constructor(&c->rbm, printData->lineWidth, static_cast<int16_t>(printData->colorNum),
                                    static_cast<int8_t>(printData->ringFlag), c->ringLines, c->rsc, &subRow, cb);
      rc != 0)
    return fail(static_cast<int>(rc));
  c->repeatNum = RBM_GetRepeatNum(c->rbm);
  // Room for an evened width and the spare zero byte behind it.
  c->lineBufferSize = subRow + 2;
  if ((c->lineBuffer = EngineAlloc<uint8_t>(cb, c->lineBufferSize)) == nullptr) return fail(kIcmErrLineBuffer);
  if ((c->zeroBuffer = EngineAlloc<uint8_t>(cb, uint64_t{std::max<uint16_t>(c->repeatNum, 1)} * c->lineBufferSize)) ==
      nullptr)
    return fail(kIcmErrMultiLineBuffer);
  if (uint32_t rc = QZC_Constructor(&c->qzc, cb, c->rsc, static_cast<int32_t>(c->lineBufferSize),
                                    static_cast<int16_t>(std::min(h, 0x7FFF)), m);
      rc != 0)
    return fail(static_cast<int>(rc));

  c->verticalUnit = c->features.arc != 0 && t->record100 != nullptr ? t->record100->value : t->verticalResolution;
  const int32_t model = mt != nullptr && mt->modelResolution != 0 ? mt->modelResolution : 1;
  if (mt != nullptr) {
    c->lengthA = static_cast<uint16_t>(static_cast<int16_t>(mt->headLengthA) * int32_t{c->verticalUnit} / model);
    c->lengthB = static_cast<uint16_t>(static_cast<int16_t>(mt->headLengthB) * int32_t{c->verticalUnit} / model);
  }
  value->value1 = c->lengthA;
  value->value2 = c->lengthB;
  *out = &c->base;
  return 0;
}

int ICM_EndJob(ICM_CONTEXT* c) {
  // The caller forgets the instance afterwards, so a job ended with its page
  // still open is released too, its schedule closed first.
  if (c->state == kIcmStatePage || c->state == kIcmStateDrawFailed) MLE_EndPage(c->mle);
  const IRACS_ENGINE_CALLBACKS cb = c->callbacks;
  QZC_Destructor(c->qzc);
  RBM_Destructor(c->rbm);
  MLE_Destructor(c->mle);
  RSC_Destructor(c->rsc);
  EngineFree(&cb, c->lineBuffer);
  EngineFree(&cb, c->zeroBuffer);
  ICM_EndHeadWork(c);
  PMM_Free_POLMaskWork(&c->mask.work, &cb);
  PMM_Free_POLMaskPattern(&c->pol, &cb);
  EngineFree(&cb, c->colorCodes);
  EngineFree(&cb, c->gridA);
  EngineFree(&cb, c->gridB);
  EngineFree(&cb, c->slotCodes);
  EngineFree(&cb, c->blankSkip);
  EngineFree(&cb, c->autoBottom);
  EngineFree(&cb, c->offsetList);
  EngineFree(&cb, c->arc);
  if (c->sss != nullptr) SSS_Free(&c->sss, &cb);
  ICM_EndComplement(c);
  EngineFree(&cb, c->lnc.maskBytes);
  EngineFree(&cb, c->lnc.maskValues);
  if (c->complement != nullptr) LNC_Free(&c->complement, &cb);
  EngineFree(&cb, c);
  return 0;
}

int ICM_AbortJob(ICM_CONTEXT* c) {
  if (c->state == kIcmStatePage) {
    MLE_EndPage(c->mle);
    c->state = kIcmStateJob;
  } else if (c->state == kIcmStateDrawFailed) {
    MLE_EndPage(c->mle);
    c->state = kIcmStatePageFailed;
  }
  return ICM_EndJob(c);
}

namespace {

ICM_CONTEXT* Icm(IRAC_INSTANCE_DEF* instance) { return reinterpret_cast<ICM_CONTEXT*>(instance); }

int EntryStartJob(IRAC_INSTANCE_DEF** out, const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                  const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* callbacks) {
  return ICM_StartJob(out, identity, printData, option, value, callbacks);
}
void EntryEndJob(IRAC_INSTANCE_DEF* instance) { ICM_EndJob(Icm(instance)); }
int EntryStartPage(IRAC_INSTANCE_DEF* instance, int left, int8_t* inks) {
  return ICM_StartPage(Icm(instance), left, inks);
}
int EntryEndPage(IRAC_INSTANCE_DEF* instance) { return ICM_EndPage(Icm(instance)); }
int EntryDraw(IRAC_INSTANCE_DEF* instance, const IRAC_DRAWDATA* data) { return ICM_DrawData(Icm(instance), data); }
void EntryAbort(IRAC_INSTANCE_DEF* instance) { ICM_AbortJob(Icm(instance)); }

}  // namespace

const IRAC_ENGINE_ENTRIES kIcmEngineEntries = {EntryStartJob, EntryEndJob, EntryStartPage,
                                               EntryEndPage,  EntryDraw,   EntryAbort};
