/*
 * Answers per-line, per-colour questions about heads, nozzles and SML rates from the data-shift
 * table, kept in its built-in form. Create and set both end in ResetToDefault, which points table
 * at the object's own defaultEntry with both strides 0, so every line and colour lands on that one
 * entry. Each query goes through Entry, which checks the colour and line range before any byte is
 * read. JFKIsDataShiftCorrection compares the object with that reset state to tell whether
 * anything else was loaded.
 */
#include "halftone/engine/JFKDataShift.h"

#include <cstring>

#include "halftone/resources/JFKByteOrder.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

constexpr uint32_t kDefaultLastLine = 0x7FFFFFFF;
constexpr uint8_t kDefaultEntry[kJFKDataShiftEntryBytes] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00};

void ResetToDefault(JFKDataShift* ds) {
  std::memset(ds->rowIndex, 0, sizeof(ds->rowIndex));
  ds->rowStride = 0;
  ds->lastLine = kDefaultLastLine;
  ds->entryStride = 0;
  std::memcpy(ds->defaultEntry, kDefaultEntry, sizeof(kDefaultEntry));
  // The table points inside the object itself, so while both strides are 0 the queries read
  // defaultEntry.
  ds->table = ds->defaultEntry;
}

// The entry of a colour on a line, or null (with 10105 for a line beyond
// the table). Offsets are worked out in 64 bits so a large line cannot wrap.
const uint8_t* Entry(const JFKDataShift* ds, uint32_t line, int32_t color) {
  if (ds == nullptr || color < 0 || color >= 12) return nullptr;
  // Lines up to and including lastLine are valid; only a line past it records the error.
  if (line > ds->lastLine) {
    JFKSetErrorInfo(kJFKDataShiftErrLine);
    return nullptr;
  }
  const uint64_t row = uint64_t{ds->entryStride} * ds->rowStride * line;
  const uint64_t entry = row + uint64_t{ds->rowIndex[color]} * ds->entryStride;
  return ds->table + entry * kJFKDataShiftEntryBytes;
}

// Head 0 reads bytes 0-1 and head 1 reads bytes 2-3, each as a little-endian 16-bit word.
uint32_t Nozzle(const uint8_t* e, int32_t head) { return LeToUint16(e + 2 * head); }

}  // namespace

JFKDataShift* JFKCreateDataShift(const JFKDataShiftFuncPair* pair, const JFKClrMgr* clr,
                                 JFKMemMgr* mem) {
  auto* ds = static_cast<JFKDataShift*>(JFKAllocMem(mem, sizeof(JFKDataShift)));
  if (ds == nullptr) return nullptr;
  // On a refused pair the block goes back to the manager, so the caller gets null and holds
  // nothing to free.
  if (JFKSetDataShiftDataShift(ds, pair, clr) != 0) {
    JFKFreeMem(mem, ds);
    return nullptr;
  }
  return ds;
}

uint32_t JFKSetDataShiftDataShift(JFKDataShift* ds, const JFKDataShiftFuncPair* pair,
                                  const JFKClrMgr* /*clr*/) {
  if (ds == nullptr) return 1;
  // Only a pair with both a function and a context is refused; a null pair or one missing either
  // word falls back to the built-in table.
  if (pair != nullptr && pair->pfnDataShift != nullptr && pair->pvContext != nullptr) return 1;
  ResetToDefault(ds);
  return 0;
}

uint32_t JFKGetUseHeadNum(const JFKDataShift* ds, uint32_t line, int32_t color) {
  const uint8_t* e = Entry(ds, line, color);
  if (e == nullptr) return 0;
  // Head 0 not printing means no head counts, whatever head 1's word holds.
  if (Nozzle(e, 0) == kJFKDataShiftNoNozzle) return 0;
  if (Nozzle(e, 1) == kJFKDataShiftNoNozzle) return 1;
  return 2;
}

uint32_t JFKGetUseSmlRate(const JFKDataShift* ds, uint32_t line, int32_t color, int32_t head) {
  if (head != 0 && head != 1) return 0;
  const uint8_t* e = Entry(ds, line, color);
  if (e == nullptr || Nozzle(e, head) == kJFKDataShiftNoNozzle) return 0;
  // The rates follow the two nozzle words: byte 4 belongs to head 0 and byte 5 to head 1.
  return e[4 + head];
}

int32_t JFKGetUseNozzleNumber(const JFKDataShift* ds, uint32_t line, int32_t color, int32_t head) {
  if (head != 0 && head != 1) return -1;
  const uint8_t* e = Entry(ds, line, color);
  if (e == nullptr) return -1;
  const uint32_t nozzle = Nozzle(e, head);
  if (nozzle == kJFKDataShiftNoNozzle) return -1;
  // With entryStride 0 every line shares one entry, so the stored nozzle says nothing per line and
  // the line number is returned instead.
  return ds->entryStride != 0 ? static_cast<int32_t>(nozzle) : static_cast<int32_t>(line);
}

uint32_t JFKDataShiftGetCorrection(const JFKDataShift* ds, int32_t line) {
  if (ds == nullptr || line < 0) return 1;
  return static_cast<uint32_t>(line) > ds->lastLine ? 1 : 0;
}

int32_t JFKIsDataShiftCorrection(const JFKDataShift* ds) {
  if (ds == nullptr) return -1;
  // Built-in means every field is as ResetToDefault left it and the table bytes equal
  // kDefaultEntry; any difference counts as a correction.
  const bool builtIn = ds->rowStride == 0 && ds->lastLine == kDefaultLastLine &&
                       ds->entryStride == 0 && ds->table != nullptr &&
                       std::memcmp(ds->table, kDefaultEntry, sizeof(kDefaultEntry)) == 0;
  return builtIn ? 0 : 1;
}
