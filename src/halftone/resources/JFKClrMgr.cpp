/*
 * Builds a colour manager for one ink set and dot code from the static rows of JFKClrMgrTables.h,
 * then answers code and order queries from it. JFKCreateClrMgr looks up each row by ink-set id and
 * checks that the rows agree. It then fills fixed 12-slot arrays of dot counts, dither-offset
 * orders, real output codes and halftone codes, keeping the output and LUT rows as pointers into
 * the static tables. The getters only read these fields. For a null manager or an index out of
 * range they return -1, 0 or 0xFFFFFFFF instead of failing.
 */
#include "halftone/resources/JFKClrMgr.h"

#include "halftone/resources/JFKClrMgrTables.h"

namespace {

constexpr int32_t kNone = -1;
constexpr uint32_t kSpecialDotBits = 0xF0;

template <size_t N>
const JFKInkRow* FindRow(const JFKInkRow (&rows)[N], uint32_t id) {
  for (const JFKInkRow& r : rows) {
    // Rows end at the first id of -1; an id listed after it is never found.
    if (r.id == -1) break;
    if (static_cast<uint32_t>(r.id) == id) return &r;
  }
  return nullptr;
}

const JFKDotRow* FindDotRow(uint32_t id, uint32_t dotCode) {
  for (const JFKDotRow& r : kJFKSpecialDotSizeTable) {
    if (r.id == -1) break;
    if (static_cast<uint32_t>(r.id) == id && static_cast<uint32_t>(r.dotCode) == dotCode) return &r;
  }
  return nullptr;
}

// A list stored as {count, codes...}.
uint32_t RowCount(const int32_t* row) { return row == nullptr ? 0 : static_cast<uint32_t>(row[0]); }
int32_t RowCode(const int32_t* row, uint32_t i) {
  return row == nullptr || i >= RowCount(row) ? kNone : row[1 + i];
}
int32_t RowOrderLowByte(const int32_t* row, uint32_t code) {
  const uint32_t n = RowCount(row);
  for (uint32_t i = 0; i < n; ++i)
    if (static_cast<uint32_t>(row[1 + i]) == (code & 0xFF)) return static_cast<int32_t>(i);
  return kNone;
}

}  // namespace

namespace {
template <size_t N>
const int32_t* RowCountOf(const JFKInkRow (&rows)[N], uint32_t id) {
  const JFKInkRow* r = FindRow(rows, id);
  // Returns the row starting at its count field, the {count, codes...} form that RowCount and
  // RowCode read.
  return r == nullptr ? nullptr : &r->count;
}
}  // namespace

const int32_t* JFKGetBaseOutputTable(uint32_t id) { return RowCountOf(kJFKBaseOutputTable, id); }
const int32_t* JFKGetLutTable(uint32_t id) { return RowCountOf(kJFKLutTable, id); }
const int32_t* JFKGetSpecialOutputTable(uint32_t id) { return RowCountOf(kJFKSpecialOutputTable, id); }
const int32_t* JFKGetSpecialHalftoneTable(uint32_t id) { return RowCountOf(kJFKSpecialHalftoneTable, id); }
const int32_t* JFKGetSpecialDotTable(uint32_t id, uint32_t dotCode) {
  const JFKDotRow* r = FindDotRow(id, dotCode);
  return r == nullptr ? nullptr : &r->count;
}

JFKClrMgr* JFKCreateClrMgr(uint32_t inkSetId, uint32_t dotCode, uint32_t blackInkCode, JFKMemMgr* mem) {
  auto* m = static_cast<JFKClrMgr*>(JFKAllocMem(mem, sizeof(JFKClrMgr)));
  if (m == nullptr) return nullptr;
  const int32_t* out = JFKGetBaseOutputTable(inkSetId);
  const int32_t* lut = JFKGetLutTable(inkSetId);
  // Any bit of 0xF0 selects a per-ink-set dot row; otherwise every colour gets the same count,
  // taken from the low four bits.
  const bool special = (dotCode & kSpecialDotBits) != 0;
  const int32_t* specialOut = JFKGetSpecialOutputTable(inkSetId);
  const int32_t* dots = special ? JFKGetSpecialDotTable(inkSetId, dotCode) : nullptr;
  const uint32_t n = RowCount(out);
  // A special dot code needs a dot row with one entry per output colour. A special output row is
  // accepted only together with a special dot code.
  const bool ok = out != nullptr && lut != nullptr && (!special || (dots != nullptr && RowCount(dots) == n)) &&
                  (specialOut == nullptr || special);
  if (!ok) {
    // On refusal the manager is freed and no error code is recorded.
    JFKFreeMem(mem, m);
    return nullptr;
  }
  m->pOutputRow = out;
  m->pLutRow = lut;
  // For example, dotCode 2 gives 3 dot sizes per colour and dotCode 0 gives none.
  const uint32_t plainDots = (1u << (dotCode & 15)) - 1;
  for (uint32_t i = 0; i < 12; ++i) {
    m->dotNum[i] = i >= n ? 0 : special ? static_cast<uint32_t>(dots[1 + i]) : plainDots;
    // With more than three colours the fourth takes order 0 and the first
    // three follow it.
    int32_t order = static_cast<int32_t>(i);
    // With four colours the orders become 1, 2, 3, 0; slots from n on get -1.
    if (n > 3 && i < 4) order = i == 3 ? 0 : order + 1;
    m->dthOffOrder[i] = i < n ? order : kNone;
  }
  const int32_t* real = specialOut != nullptr ? specialOut : out;
  m->realOutputNum = real[0];
  for (uint32_t i = 0; i < 12; ++i) {
    const int32_t c = RowCode(real, i);
    // Code 0 in the real output row stands for the black ink passed in; slots past the row's count
    // hold -1.
    m->realOutputCode[i] = c == 0 ? static_cast<int32_t>(blackInkCode) : c;
  }
  const int32_t* half = JFKGetSpecialHalftoneTable(inkSetId);
  if (half == nullptr) half = out;
  m->halftoneNum = half[0];
  // Stored unsigned, so an empty slot holds 0xFFFFFFFF, the value
  // JFKGetOutputColorOrderByHalftoneIndex tests for.
  for (uint32_t i = 0; i < 12; ++i) m->halftoneCode[i] = static_cast<uint32_t>(RowCode(half, i));
  return m;
}

uint32_t JFKDeleteClrMgr(JFKClrMgr* mgr, JFKMemMgr* mem) {
  if (mgr == nullptr) return kJFKClrMgrErrNull;
  return JFKFreeMem(mem, mgr);
}

uint32_t JFKGetOutputColorNum(const JFKClrMgr* m) { return m == nullptr ? 0 : RowCount(m->pOutputRow); }
int32_t JFKGetOutputColorCode(const JFKClrMgr* m, uint32_t i) {
  return m == nullptr ? kNone : RowCode(m->pOutputRow, i);
}
int32_t JFKGetOutputColorOrder(const JFKClrMgr* m, uint32_t code) {
  return m == nullptr ? kNone : RowOrderLowByte(m->pOutputRow, code);
}
uint32_t JFKGetOutputDotNum(const JFKClrMgr* m, uint32_t i) {
  if (m == nullptr) return 0xFFFFFFFFu;
  // A null manager gives 0xFFFFFFFF. A slot past 12 gives 0, the same as a colour beyond the
  // output count.
  return i < 12 ? m->dotNum[i] : 0;
}
int32_t JFKGetOutputDthOffOrder(const JFKClrMgr* m, uint32_t i) {
  if (m == nullptr || i >= 12) return kNone;
  return m->dthOffOrder[i];
}
int32_t JFKGetOutputColorOrderByDthOff(const JFKClrMgr* m, int32_t order) {
  if (m == nullptr) return kNone;
  const uint32_t n = RowCount(m->pOutputRow);
  for (uint32_t i = 0; i < n; ++i)
    if (m->dthOffOrder[i] == order) return static_cast<int32_t>(i);
  return kNone;
}

uint32_t JFKGetLutColorNum(const JFKClrMgr* m) { return m == nullptr ? 0 : RowCount(m->pLutRow); }
int32_t JFKGetLutColorCode(const JFKClrMgr* m, uint32_t i) { return m == nullptr ? kNone : RowCode(m->pLutRow, i); }
int32_t JFKGetLutColorOrder(const JFKClrMgr* m, uint32_t code) {
  return m == nullptr ? kNone : RowOrderLowByte(m->pLutRow, code);
}

uint32_t JFKGetRealOutputColorNum(const JFKClrMgr* m) {
  return m == nullptr ? 0 : static_cast<uint32_t>(m->realOutputNum);
}
int32_t JFKGetRealOutputColorCode(const JFKClrMgr* m, uint32_t i) {
  if (m == nullptr || i >= static_cast<uint32_t>(m->realOutputNum)) return kNone;
  return m->realOutputCode[i];
}
int32_t JFKGetRealOutputColorOrder(const JFKClrMgr* m, uint32_t code) {
  if (m == nullptr) return kNone;
  for (int32_t i = 0; i < m->realOutputNum; ++i)
    if (static_cast<uint32_t>(m->realOutputCode[i]) == (code & 0xFF)) return i;
  return kNone;
}

uint32_t JFKGetHalftoneColorNum(const JFKClrMgr* m) {
  return m == nullptr ? 0 : static_cast<uint32_t>(m->halftoneNum);
}
int32_t JFKGetHalftoneColorCode(const JFKClrMgr* m, uint32_t i) {
  if (m == nullptr || i >= static_cast<uint32_t>(m->halftoneNum)) return kNone;
  return static_cast<int32_t>(m->halftoneCode[i]);
}
int32_t JFKGetHalftoneColorOrder(const JFKClrMgr* m, uint32_t code) {
  if (m == nullptr) return kNone;
  for (int32_t i = 0; i < m->halftoneNum; ++i)
    if ((m->halftoneCode[i] & 0x1FF) == (code & 0x1FF)) return i;
  return kNone;
}
int32_t JFKIsV6UpperColor(const JFKClrMgr* m, uint32_t code) {
  if (JFKGetHalftoneColorOrder(m, code) < 0) return kNone;
  return (code & 0x100) != 0 ? 1 : 0;
}
int32_t JFKGetOutputColorOrderByHalftoneIndex(const JFKClrMgr* m, uint32_t i) {
  if (m == nullptr || i >= 12) return kNone;
  if (m->halftoneCode[i] == 0xFFFFFFFFu) return kNone;
  // Maps a halftone slot to its output colour through the low byte of its code.
  return RowOrderLowByte(m->pOutputRow, m->halftoneCode[i] & 0xFF);
}
