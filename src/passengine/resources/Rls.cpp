/*
 * Decides, for nozzle lines of head kind 2, whether a nozzle area may fire at the current
 * discharge timing. The table is filled in order: RLS_PrepareBeforeLoadingModelResource sizes the
 * line arrays once, RLS_CopyHeadKindOfNozzleLine takes the head kinds and lists the kind-2 lines,
 * and the colour-code setters fill the line codes. When
 * RLS_SetArrayOfNozzleAreaOfDischargeTimingExistence has turned it on,
 * RLS_LoadNozzleAreaOfEachDischargeTiming reads one nozzle-area list per timing from the resource.
 * RLS_SetDischargeTiming then picks the timing, and RLS_JudgedDisableNozzleArea maps a colour code
 * to its line and checks that line's kind against the timing's list.
 */
#include "passengine/resources/Rls.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/resources/NozzleLineCodes.h"

namespace {
int16_t ClampI16(int32_t v) { return static_cast<int16_t>(v < 0 ? 0 : (v > INT16_MAX ? INT16_MAX : v)); }
}  // namespace

// *out gets the object, or null on failure; later arrays are allocated through the copied
// callbacks.
uint32_t RLS_Allocate(RLS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  RLS_TABLE* t = EngineAlloc<RLS_TABLE>(callbacks);
  *out = t;
  if (t == nullptr) return kRlsErrAllocate;
  t->callbacks = *callbacks;
  return 0;
}

// Each timing's list is freed before the array of timings, with areaNum as its length.
void RLS_Free(RLS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (table == nullptr || *table == nullptr) return;
  RLS_TABLE* t = *table;
  EngineFree(callbacks, t->headKinds);
  EngineFree(callbacks, t->lineCodes);
  if (t->areas != nullptr)
    for (int i = 0; i < t->areaNum; ++i) EngineFree(callbacks, t->areas[i].areas);
  EngineFree(callbacks, t->areas);
  EngineFree(callbacks, t->kind2Lines);
  EngineFree(callbacks, *table);
}

void RLS_SetNozzleLineNum(int32_t lineNum, RLS_TABLE* table) {
  // The count changes only while no line array exists, so once the arrays are made it matches
  // their length.
  if (table->headKinds == nullptr && table->lineCodes == nullptr) table->lineNum = ClampI16(lineNum);
}

uint32_t RLS_PrepareBeforeLoadingModelResource(int32_t lineNum, uint32_t kindsPresent, RLS_TABLE* table) {
  // Once the arrays exist, later calls change nothing, not even kindsPresent or enable.
  if (table->headKinds != nullptr || table->lineCodes != nullptr) return 0;  // prepared once per job
  RLS_SetNozzleLineNum(lineNum, table);
  table->kindsPresent = kindsPresent != 0 ? 1 : 0;
  table->enable = table->kindsPresent;
  if (table->lineNum > 0) {
    table->headKinds = EngineAlloc<uint16_t>(&table->callbacks, static_cast<uint64_t>(table->lineNum));
    if (table->headKinds == nullptr) return kRlsErrHeadKinds;
    table->lineCodes = EngineAlloc<uint8_t>(&table->callbacks, static_cast<uint64_t>(table->lineNum));
    if (table->lineCodes == nullptr) return kRlsErrLineCodes;
  }
  return 0;
}

// The two counts are ignored: lineNum entries are read from kinds, which must hold that many.
uint32_t RLS_CopyHeadKindOfNozzleLine(const uint16_t* kinds, uint32_t, uint32_t, RLS_TABLE* table) {
  if (table->kindsPresent != 0 && table->headKinds != nullptr && kinds != nullptr)
    for (int k = 0; k < table->lineNum; ++k) table->headKinds[k] = kinds[k];
  // The kind-2 list is rebuilt on every call from whatever headKinds holds, also when kinds is
  // null or head kinds are absent.
  EngineFree(&table->callbacks, table->kind2Lines);
  table->kind2Num = 0;
  if (table->headKinds == nullptr) return 0;
  int n = 0;
  for (int k = 0; k < table->lineNum; ++k)
    if (table->headKinds[k] == 2) ++n;
  if (n == 0) return 0;
  table->kind2Lines = EngineAlloc<uint16_t>(&table->callbacks, static_cast<uint64_t>(n));
  if (table->kind2Lines == nullptr) return kRlsErrKind2Lines;
  // The scan is ascending, so kinds {1, 2, 1, 2} give kind2Lines {1, 3} and kind2Num 2.
  for (int k = 0; k < table->lineNum; ++k)
    if (table->headKinds[k] == 2) table->kind2Lines[table->kind2Num++] = static_cast<uint16_t>(k);
  return 0;
}

uint32_t RLS_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, RLS_TABLE* table) {
  return LineCodeStatus(SetLineCodesPlain(table->lineCodes, table->lineNum, count, codes), kRlsErrTooFewCodes);
}

uint32_t RLS_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, RLS_TABLE* table) {
  return LineCodeStatus(SetLineCodesSplit(table->lineCodes, table->lineNum, blocks, blockLength, codes), kRlsErrSplitTooFew, kRlsErrSplitNoBlocks);
}

void RLS_SetArrayOfNozzleAreaOfDischargeTimingExistence(int32_t flag, RLS_TABLE* table) {
  table->areasPresent = flag != 0 ? 1 : 0;
}

// Resource layout: a u16 timing count n, then for each timing a u16 count followed by that many
// u16 nozzle-area numbers.
uint32_t RLS_LoadNozzleAreaOfEachDischargeTiming(RSC_CURSOR* cursor, RLS_TABLE* table) {
  if (table->areasPresent == 0) return 0;
  // A second load into the same table counts as a malformed resource.
  if (table->areas != nullptr) return kRscErrFormat;  // loaded once per job
  // Reads through a copy and stores it back only on success, so a failed load leaves the caller's
  // cursor where it was.
  RSC_CURSOR c = *cursor;
  uint16_t n = 0;
  if (!c.U16(&n) || n > INT16_MAX) return kRscErrFormat;
  if (n >= 1) {
    // Every area holds at least its count.
    if (!c.Has(uint64_t{2} * n)) return kRscErrFormat;
    table->areas = EngineAlloc<RLS_AREA>(&table->callbacks, n);
    if (table->areas == nullptr) return kRlsErrAreas;
    table->areaNum = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
      uint16_t count = 0;
      // The list's bytes are checked here, so the U16s read below cannot fail.
      if (!c.U16(&count) || count > INT16_MAX || !c.Has(uint64_t{2} * count)) return kRscErrFormat;
      if (count > 0) {
        table->areas[i].areas = EngineAlloc<uint16_t>(&table->callbacks, count);
        if (table->areas[i].areas == nullptr) return kRlsErrAreaList;
        c.U16s(table->areas[i].areas, count);
      }
      table->areas[i].count = static_cast<int16_t>(count);
    }
  }
  *cursor = c;
  return 0;
}

uint32_t RLS_SetDischargeTiming(int32_t timing, RLS_TABLE* table) {
  // Any value is stored; only 1 and 2 select a list.
  table->timing = static_cast<int16_t>(timing);
  table->timingSet = 1;
  return 0;
}

uint8_t RLS_IsValid(const RLS_TABLE* table) { return table->enable != 0 && table->timingSet != 0 ? 1 : 0; }

uint8_t RLS_JudgedDisableNozzleArea(int32_t code, int32_t nozzleArea, const RLS_TABLE* table) {
  int area;
  // Timing 1 uses list 0 and timing 2 uses list 1; any other timing disables nothing.
  if (table->timing == 1)
    area = 0;
  else if (table->timing == 2)
    area = 1;
  else
    return 0;
  int line = FindLineOfCode(table->lineCodes, table->lineNum, static_cast<uint32_t>(code));
  if (line < 0) line = 0;
  bool kind2 = false;
  for (int i = 0; i < table->kind2Num && table->kind2Lines != nullptr; ++i)
    if (table->kind2Lines[i] == line) kind2 = true;
  // Lines that are not of head kind 2 always fire.
  if (!kind2) return 0;
  // A kind-2 line that has no list for this timing, or only an empty one, is disabled at every
  // nozzle area.
  if (area >= table->areaNum || table->areas == nullptr || table->areas[area].count < 1) return 1;
  const RLS_AREA& a = table->areas[area];
  // For example, at timing 2 with list {0, 3}, nozzle area 3 gives 0 and nozzle area 1 gives 1.
  for (int i = 0; i < a.count; ++i)
    if (a.areas[i] == nozzleArea) return 0;
  return 1;
}
