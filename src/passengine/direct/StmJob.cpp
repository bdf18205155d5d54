// Direct band engine: construction, destruction and abort, and the
// engine's row of entry functions.
#include <algorithm>

#include "passengine/direct/Stm.h"
#include "passengine/frontend/EngineMemory.h"

namespace {

bool PageQueries(const IRAC_OPTION_COPY& option) { return (option.flags & kIracOptionPageQueries) != 0; }

int CheckArguments(const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                   const IRAC_OPTION_COPY* option) {
  if (identity == nullptr || printData == nullptr || option == nullptr || option->pixelShift == nullptr)
    return kStmErrNullArgument;
  if (static_cast<int32_t>(printData->lineWidth) < 1 || printData->pageLength < 1 || printData->colorNum < 1 ||
      printData->colorNum > kStmMaxColors || option->value != 0)
    return kStmErrArgument;
  for (int i = 0; i < printData->colorNum; ++i)
    if (option->pixelShift[i] != 0) return kStmErrArgument;
  // The identity copy carries no kind of its own: its paper source stands
  // in for it (0 without the page queries; 1 ... 4 with them).
  const uint32_t kind = identity->paperSource;
  if (PageQueries(*option) ? kind >= 5 : kind != 0) return kStmErrArgument;
  return 0;
}

}  // namespace

int STM_Constructor(IRAC_INSTANCE_DEF** out, const IRAC_JOB_IDENTITY* identity, const IRAC_PRINTDATA* printData,
                    const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (int rc = CheckArguments(identity, printData, option); rc != 0) return rc;
  auto* c = EngineAlloc<STM_CONTEXT>(callbacks);
  if (c == nullptr) return kStmErrContext;
  c->base.mode = kIracModeDirect;
  c->state = kStmStateJob;
  c->identity = *identity;
  c->printData = *printData;
  c->option = *option;
  c->option.pixelShift = nullptr;  // all zero: not kept
  c->callbacks = *callbacks;
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  const auto fail = [c](int code) {
    STM_Destructor(c);
    return code;
  };

  if (uint32_t rc = STR_Constructor(&c->str, cb); rc != 0) return fail(static_cast<int>(rc));
  if (PageQueries(c->option)) {
    if (uint32_t rc = RSC_Constructor(&c->rsc, &c->identity, cb); rc != 0) return fail(static_cast<int>(rc));
    if (uint32_t rc = RSC_GetICMResourceData(c->rsc, &c->table); rc != 0) return fail(static_cast<int>(rc));
    if (uint32_t rc = MLE_Constructor(&c->mle, static_cast<uint32_t>(c->option.value), cb, c->rsc); rc != 0)
      return fail(static_cast<int>(rc));
  }
  if (uint32_t rc = QZC_Constructor_for_STM(&c->qzc, cb, STR_GetRle(c->str)); rc != 0)
    return fail(static_cast<int>(rc));
  value->value1 = 0;
  value->value2 = 0;
  c->multiRow = 1;

  const uint32_t colors = c->printData.colorNum;
  // A band taller than the page never fills: the page's lines go out as one
  // band at its end either way. The band buffers, the per-line arrays and
  // the encoder's block are sized by the lines a band can hold, so the
  // resource word (at most kStrMaxLineNum) counts only up to the page's
  // length.
  c->lineNum = std::min<uint32_t>(STR_GetLineNum(c->str), static_cast<uint32_t>(c->printData.pageLength));
  if ((c->colorCodes = EngineAlloc<uint8_t>(cb, colors)) == nullptr) return fail(kStmErrColorCodes);
  c->left = EngineAlloc<uint32_t>(cb, uint64_t{colors} * c->lineNum);
  c->right = EngineAlloc<uint32_t>(cb, uint64_t{colors} * c->lineNum);
  if (c->left == nullptr || c->right == nullptr) return fail(kStmErrLineArrays);
  if ((c->lineColors = EngineAlloc<uint32_t>(cb, c->lineNum)) == nullptr) return fail(kStmErrColorMap);
  *out = &c->base;
  return 0;
}

void STM_Destructor(STM_CONTEXT* c) {
  if (c == nullptr) return;
  // The caller forgets the instance afterwards, so a page still open (or
  // failed while drawing) has its schedule closed and goes with the job.
  if ((c->state == kStmStatePage || c->state == kStmStateDrawFailed) && c->mle != nullptr) MLE_EndPage(c->mle);
  const IRACS_ENGINE_CALLBACKS cb = c->callbacks;
  QZC_Destructor_for_STM(c->qzc);
  MLE_Destructor(c->mle);
  RSC_Destructor(c->rsc);
  STR_Destructor(c->str, &cb);
  for (uint8_t*& band : c->bands) EngineFree(&cb, band);
  EngineFree(&cb, c->blankLine);
  EngineFree(&cb, c->left);
  EngineFree(&cb, c->right);
  EngineFree(&cb, c->lineColors);
  EngineFree(&cb, c->colorCodes);
  EngineFree(&cb, c);
}

void STM_AbortJob(STM_CONTEXT* c) { STM_Destructor(c); }

namespace {

STM_CONTEXT* Stm(IRAC_INSTANCE_DEF* instance) { return reinterpret_cast<STM_CONTEXT*>(instance); }

void EntryEndJob(IRAC_INSTANCE_DEF* instance) { STM_Destructor(Stm(instance)); }
int EntryStartPage(IRAC_INSTANCE_DEF* instance, int left, int8_t* inks) {
  return STM_StartPage(Stm(instance), left, inks);
}
int EntryEndPage(IRAC_INSTANCE_DEF* instance) { return STM_EndPage(Stm(instance)); }
int EntryDraw(IRAC_INSTANCE_DEF* instance, const IRAC_DRAWDATA* data) {
  return STM_DrawRasterData(Stm(instance), data);
}
void EntryAbort(IRAC_INSTANCE_DEF* instance) { STM_AbortJob(Stm(instance)); }

}  // namespace

const IRAC_ENGINE_ENTRIES kStmEngineEntries = {STM_Constructor, EntryEndJob, EntryStartPage,
                                               EntryEndPage,    EntryDraw,   EntryAbort};
