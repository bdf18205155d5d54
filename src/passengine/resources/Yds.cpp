/*
 * Builds a table of vertical shifts for each nozzle line. YDS_PrepareBeforeLoadingResource runs
 * first: it sets the presence flags and sizes the head-column and line-code arrays to the line
 * count. The loaders then read the resolution and the head columns. The code setters fill the line
 * codes, and the split setter also scales the effective resolution. YDS_SetCorrectionArray copies
 * the ratio columns and computes shift[line][entry] = numerator x effectiveResolution /
 * denominator, using the line's head column. YDS_GetShiftAmount finds a line by its code and
 * returns one of these shifts.
 */
#include "passengine/resources/Yds.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/resources/NozzleLineCodes.h"

namespace {

// Negative values become 0 and values above INT16_MAX saturate, so 40000 gives 32767.
int16_t ClampI16(int32_t v) { return static_cast<int16_t>(v < 0 ? 0 : (v > INT16_MAX ? INT16_MAX : v)); }

// The count must be the column count the array was built with, because each column is freed before
// the pointer array.
void FreeColumns(const IRACS_ENGINE_CALLBACKS* cb, int16_t**& columns, int count) {
  if (columns == nullptr) return;
  for (int i = 0; i < count; ++i) EngineFree(cb, columns[i]);
  EngineFree(cb, columns);
}

// count columns of n entries copied from source.
uint32_t CopyColumns(const IRACS_ENGINE_CALLBACKS* cb, int16_t**& columns, int count, int n,
                     const int16_t* const* source, uint32_t pointerCode, uint32_t columnCode) {
  // On failure this returns the caller's code for the failing step and leaves what was allocated
  // in columns.
  columns = EngineAlloc<int16_t*>(cb, static_cast<uint64_t>(count));
  if (columns == nullptr) return pointerCode;
  for (int i = 0; i < count; ++i) {
    columns[i] = EngineAlloc<int16_t>(cb, static_cast<uint64_t>(n));
    if (columns[i] == nullptr) return columnCode;
    for (int k = 0; k < n; ++k) columns[i][k] = source[i][k];
  }
  return 0;
}

}  // namespace

uint32_t YDS_Allocate(YDS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  YDS_TABLE* t = EngineAlloc<YDS_TABLE>(callbacks);
  *out = t;
  if (t == nullptr) return kYdsErrAllocate;
  t->callbacks = *callbacks;
  return 0;
}

void YDS_FreeArrayOfInputCorrection(YDS_TABLE* table) {
  FreeColumns(&table->callbacks, table->numerators, table->columnNum);
  FreeColumns(&table->callbacks, table->denominators, table->columnNum);
}

void YDS_Free(YDS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (table == nullptr || *table == nullptr) return;
  YDS_TABLE* t = *table;
  FreeColumns(callbacks, t->numerators, t->columnNum);
  FreeColumns(callbacks, t->denominators, t->columnNum);
  EngineFree(callbacks, t->headColumns);
  EngineFree(callbacks, t->lineCodes);
  EngineFree(callbacks, t->shifts);
  EngineFree(callbacks, *table);
}

uint32_t YDS_PrepareBeforeLoadingResource(int32_t lineNum, int32_t resolutionPresent, int32_t columnsPresent,
                                          YDS_TABLE* table) {
  table->resolutionPresent = resolutionPresent != 0 ? 1 : 0;
  table->columnsPresent = columnsPresent != 0 ? 1 : 0;
  // Enable needs both sections and is recomputed on every call, even when the arrays already
  // exist.
  table->enable = table->resolutionPresent != 0 && table->columnsPresent != 0 ? 1 : 0;
  if (table->headColumns != nullptr || table->lineCodes != nullptr) return 0;  // prepared once per job
  // A negative line count clamps to 0, and then no arrays are allocated.
  table->lineNum = ClampI16(lineNum);
  if (table->lineNum > 0) {
    table->headColumns = EngineAlloc<uint16_t>(&table->callbacks, static_cast<uint64_t>(table->lineNum));
    if (table->headColumns == nullptr) return kYdsErrHeadColumns;
    table->lineCodes = EngineAlloc<uint8_t>(&table->callbacks, static_cast<uint64_t>(table->lineNum));
    if (table->lineCodes == nullptr) return kYdsErrLineCodes;
  }
  return 0;
}

uint32_t YDS_LoadResolutionBetweenNozzles(RSC_CURSOR* cursor, YDS_TABLE* table) {
  if (table->resolutionPresent == 0) return 0;
  if (!cursor->U16(&table->resolution)) return kRscErrFormat;
  // Split codes scale this copy later, so the resolution has to be loaded before
  // YDS_SetZrasColorCodeInOrderOfNozzleLineForSplit.
  table->effectiveResolution = table->resolution;
  return 0;
}

uint32_t YDS_LoadHeadColumnOfNozzleLine(RSC_CURSOR* cursor, YDS_TABLE* table) {
  // An absent section or an unprepared table reads nothing and leaves the cursor where it was.
  if (table->columnsPresent == 0 || table->lineNum < 1 || table->headColumns == nullptr) return 0;
  return cursor->U16s(table->headColumns, static_cast<uint64_t>(table->lineNum)) ? 0 : kRscErrFormat;
}

uint32_t YDS_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, YDS_TABLE* table) {
  return LineCodeStatus(SetLineCodesPlain(table->lineCodes, table->lineNum, count, codes), kYdsErrTooFewCodes);
}

uint32_t YDS_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, YDS_TABLE* table) {
  const LineCodeResult r = SetLineCodesSplit(table->lineCodes, table->lineNum, blocks, blockLength, codes);
  // One nozzle of a split head spans blockLength rasters.
  if (r == LineCodeResult::Ok)
    table->effectiveResolution = static_cast<uint16_t>(table->effectiveResolution * blockLength);
  return LineCodeStatus(r, kYdsErrSplitTooFew, kYdsErrSplitNoBlocks);
}

uint32_t YDS_SetCorrectionArray(uint32_t columns, uint32_t entries, const int16_t* const* numerators,
                                const int16_t* const* denominators, YDS_TABLE* table) {
  const IRACS_ENGINE_CALLBACKS* cb = &table->callbacks;
  // The limits are checked before anything is freed, so an oversized request keeps the earlier
  // arrays.
  if (columns > INT16_MAX) return kYdsErrNumeratorPointers;
  if (entries > INT16_MAX) return kYdsErrNumerators;
  // Earlier arrays are replaced as a whole.
  YDS_FreeArrayOfInputCorrection(table);
  // The shifts are derived from the ratios, so they are dropped with them.
  EngineFree(cb, table->shifts);
  table->columnNum = static_cast<int16_t>(columns);
  table->entryNum = static_cast<int16_t>(entries);
  table->entriesPerLine = static_cast<int16_t>(entries);
  const int c = table->columnNum;
  const int e = table->entryNum;
  if (c >= 1 && e >= 1) {
    uint32_t rc = CopyColumns(cb, table->numerators, c, e, numerators, kYdsErrNumeratorPointers, kYdsErrNumerators);
    if (rc == 0)
      rc = CopyColumns(cb, table->denominators, c, e, denominators, kYdsErrDenominatorPointers,
                       kYdsErrDenominators);
    if (rc != 0) return rc;
  }
  // For example, 4 lines and 3 entries give 12 shifts, stored line by line.
  const int64_t cells = int64_t{table->lineNum} * e;
  if (cells > 0) {
    table->shifts = EngineAlloc<uint16_t>(cb, static_cast<uint64_t>(cells));
    if (table->shifts == nullptr) return kYdsErrShifts;
    for (int j = 0; j < table->lineNum; ++j) {
      // Without head columns, every line uses ratio column 0.
      const int h = table->headColumns != nullptr ? table->headColumns[j] : 0;
      for (int k = 0; k < e; ++k) {
        // A column without ratios or a zero denominator gives no shift.
        int32_t shift = 0;
        if (h < c && table->numerators != nullptr && table->denominators[h][k] != 0)
          shift = int32_t{table->numerators[h][k]} * table->effectiveResolution / table->denominators[h][k];
        table->shifts[j * e + k] = static_cast<uint16_t>(shift);
      }
    }
  }
  // Set even when there are no columns or entries, in which case every shift reads as 0.
  table->correctionSet = 1;
  return 0;
}

// Needs both presence flags from preparation and at least one YDS_SetCorrectionArray call.
uint8_t YDS_IsValid(const YDS_TABLE* table) { return table->enable != 0 && table->correctionSet != 0 ? 1 : 0; }

uint16_t YDS_GetShiftAmount(uint32_t code, int32_t entry, const YDS_TABLE* table) {
  if (table->lineNum < 1 || table->shifts == nullptr) return 0;
  int line = FindLineOfCode(table->lineCodes, table->lineNum, code);
  if (line < 0) line = 0;
  const auto index = static_cast<int16_t>(entry + line * table->entriesPerLine);
  if (index < 0 || index >= int32_t{table->lineNum} * table->entriesPerLine) return 0;
  return table->shifts[index];
}
