// Entry functions of the pass engine.
#include "passengine/frontend/IracEntry.h"

#include <atomic>

#include "passengine/direct/Stm.h"
#include "passengine/output/Icm.h"

namespace {

// Built-in entries per mode: the band engine and the direct band engine.
constexpr const IRAC_ENGINE_ENTRIES* kBuiltIn[2] = {&kIcmEngineEntries, &kStmEngineEntries};

// Test overrides, one per mode and indexed as kBuiltIn is; a null slot lets the built-in table
// serve.
std::atomic<const IRAC_ENGINE_ENTRIES*> g_override[2] = {nullptr, nullptr};

// What a null pixel-shift list stands for: no shift for any colour.
constexpr int8_t kNoShifts[32] = {};

// Any mode value other than band maps to index 1, so an unknown mode reaches the direct engine's
// entries.
int ModeIndex(uint8_t mode) { return mode == kIracModeBand ? 0 : 1; }

bool HasFlag(uint32_t flags, uint32_t flag) { return (flags & flag) != 0; }

}  // namespace

// The override is read on every call, so a test swap takes effect at the next entry call, even in
// the middle of a job.
const IRAC_ENGINE_ENTRIES& IRAC_GetEngineEntries(uint8_t mode) {
  const int i = ModeIndex(mode);
  const IRAC_ENGINE_ENTRIES* e = g_override[i].load();
  return e != nullptr ? *e : *kBuiltIn[i];
}

// Passing null brings back the built-in entries for that mode.
void IRAC_SetEngineEntriesForTest(uint8_t mode, const IRAC_ENGINE_ENTRIES* entries) {
  g_override[ModeIndex(mode)].store(entries);
}

// The engine table is zeroed first, so any engine slot without a host counterpart stays null.
void IRAC_MakeEngineCallbacks(const QZF_COMMON& host, IRACS_ENGINE_CALLBACKS* engine) {
  *engine = IRACS_ENGINE_CALLBACKS{};
  engine->Alloc = host.Alloc;
  engine->Free = host.Free;
  engine->Copy = host.Copy;
  engine->Fill = host.Fill;
  engine->Search = host.Search;
  engine->ReverseSearch = host.ReverseSearch;
  engine->Realloc = host.Realloc;
  engine->Move = host.Move;
  engine->GetResource = host.GetResource;
  engine->FreeResource = host.FreeResource;
  engine->ResourceContext = host.ResourceContext;
  engine->ResourceContext2 = host.ResourceContext2;
  engine->Send = host.Send;
  engine->SendContext = host.SendContext;
  engine->ComplementNotify = host.ComplementNotify;
  engine->LossNozzleQuery = host.LossNozzleQuery;
  engine->DebugLog = host.DebugLog;
}

// Every argument and the host table are checked before an engine is started, so a refused call
// writes neither *instance nor *value.
int IRAC_StartJob(IRAC_INSTANCE_DEF** instance, IRACS_IDENTIFIER* identifier, IRACS_PRINTDATA_INFO* printData,
                  IRACS_OPTION* option, IRACS_VALUE* value, QZF_COMMON* common) {
  if (instance == nullptr || printData == nullptr || identifier == nullptr || value == nullptr ||
      option == nullptr || common == nullptr)
    return kIracErrArgument;

  // Kind 1 with sub-version 4 ... 6 names the engine by the second id; the
  // older forms carry it in the id's low byte.
  if (identifier->kind > 1 || (identifier->kind == 1 && identifier->subVersion > 6)) return kIracErrIdentifier;
  // Example: kind 1 with sub-version 5 takes secondId; kind 0, or kind 1 with sub-version 3, takes
  // the low byte of id.
  const bool secondId = identifier->kind == 1 && identifier->subVersion >= 4;
  const IRAC_JOB_IDENTITY identity = {secondId ? identifier->secondId : (identifier->id & 0xFFu),
                                      identifier->paperSource};
  const IRAC_PRINTDATA data = {printData->lineWidth, printData->pageLength, printData->colorNum, 1};
  // A null shift list becomes the all-zero table, so the engine always gets a shift pointer.
  int8_t* shifts = option->pixelShift != nullptr ? option->pixelShift : const_cast<int8_t*>(kNoShifts);
  const IRAC_OPTION_COPY opt = {option->value, shifts, 0, option->flags, 0};

  // A refused option flag fails the same way as a bad argument, before the host slots are looked
  // at.
  if (HasFlag(opt.flags, kIracOptionRefused)) return kIracErrArgument;
  // Mandatory host slots, in the order they are checked.
  const bool missing = common->Alloc == nullptr || common->Realloc == nullptr || common->Free == nullptr ||
                       common->Copy == nullptr || common->Move == nullptr || common->Fill == nullptr ||
                       common->Search == nullptr || common->ReverseSearch == nullptr ||
                       common->Send == nullptr || common->GetResource == nullptr ||
                       common->FreeResource == nullptr;
  if (missing) return kIracErrArgument;

  IRACS_ENGINE_CALLBACKS callbacks;
  IRAC_MakeEngineCallbacks(*common, &callbacks);

  // This flag picks both the entry table used now and the mode stamped into the instance, which
  // every later entry dispatches on.
  const uint8_t mode = HasFlag(opt.flags, kIracOptionDirectEngine) ? kIracModeDirect : kIracModeBand;
  IRAC_VALUE_BLOCK block = {0, 0};
  IRAC_INSTANCE_DEF* created = nullptr;
  const int rc = IRAC_GetEngineEntries(mode).StartJob(&created, &identity, &data, &opt, &block, &callbacks);
  // The engine's own code passes through unmapped; the wrapper maps it into the driver's codes.
  if (rc != 0) return rc;
  // A success that yields no instance is turned into an argument error, so a return of 0 always
  // comes with a non-null instance.
  if (created == nullptr) return kIracErrArgument;
  created->mode = mode;
  value->value1 = block.value1;
  value->value2 = block.value2;
  *instance = created;
  return 0;
}

// A null instance does nothing, so ending after an abort or a failed start is accepted.
void IRAC_EndJob(IRAC_INSTANCE_DEF* instance) {
  if (instance == nullptr) return;
  IRAC_GetEngineEntries(instance->mode).EndJob(instance);
}

int IRAC_StartPage(IRAC_INSTANCE_DEF* instance, int leftOffset, int8_t* inkCodes) {
  if (instance == nullptr) return kIracErrNullStartPage;
  return IRAC_GetEngineEntries(instance->mode).StartPage(instance, leftOffset, inkCodes);
}

int IRAC_EndPage(IRAC_INSTANCE_DEF* instance) {
  if (instance == nullptr) return kIracErrNullEndPage;
  return IRAC_GetEngineEntries(instance->mode).EndPage(instance);
}

// The wrapper's record is reordered into the engine's draw record; its last field stays null.
int IRAC_DrawData(IRAC_INSTANCE_DEF* instance, IRACS_RASTERDATA* data) {
  if (instance == nullptr) return kIracErrNullDrawData;
  if (data == nullptr) return kIracErrNullDrawData;
  const IRAC_DRAWDATA draw = {data->rows, data->bytesPerLine, data->firstLine, data->lineNum, nullptr};
  return IRAC_GetEngineEntries(instance->mode).DrawData(instance, &draw);
}

void IRAC_AbortJob(IRAC_INSTANCE_DEF* instance) {
  if (instance == nullptr) return;
  IRAC_GetEngineEntries(instance->mode).AbortJob(instance);
}

// The dispatch goes by the stamped mode, with any mode other than direct going to the band engine;
// 22 is the unrecognised-query code.
int IRAC_GetValue(void* instance, int key, void* record) {
  if (instance == nullptr || record == nullptr) return 22;
  if (static_cast<IRAC_INSTANCE_DEF*>(instance)->mode == kIracModeDirect)
    return STM_GetValue(static_cast<STM_CONTEXT*>(instance), key, record);
  return ICM_GetValue(static_cast<ICM_CONTEXT*>(instance), key, record);
}

// The same dispatch as for queries; 20 is the unrecognised-setting code, also answered for a null
// instance or value.
int IRAC_SetValue(void* instance, int key, void* value) {
  if (instance == nullptr || value == nullptr) return 20;
  if (static_cast<IRAC_INSTANCE_DEF*>(instance)->mode == kIracModeDirect)
    return STM_SetValue(static_cast<STM_CONTEXT*>(instance), key, value);
  return ICM_SetValue(static_cast<ICM_CONTEXT*>(instance), key, value);
}
