// Pass scheduler: page start (colour block, colour maps, head top
// position), stepping state and null passes.
#include <algorithm>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/Mle.h"

namespace {

// This unit flag enables folding layered colour codes through record40.
constexpr uint32_t kLayeredColors = 0x40;
// These are the null-pass layer kinds of the FTrans and footer phases, matching types 10 and 2 in
// MLE_GetMIR.
constexpr uint16_t kKindFTrans = 10;
constexpr uint16_t kKindFooter = 2;
// Only this layout of sourceValueB adds colour offsets to the head top position.
constexpr int16_t kLayoutWithColorOffsets = 7;

// Position of code in the table's colour list, or -1 (first match).
int TablePosition(const RSC_MLE_TABLE* t, uint32_t code) {
  // A missing colour list behaves like an empty one.
  for (int j = 0; j < t->colorNum && t->colorCodes != nullptr; ++j)
    if (t->colorCodes[j] == code) return j;
  return -1;
}

// The table's raw nozzle offset of a listed code, 0 when unlisted.
int16_t RawOffset(const RSC_MLE_TABLE* t, uint32_t code) {
  const int j = TablePosition(t, code);
  return j < 0 || t->colorValues == nullptr ? 0 : static_cast<int16_t>(t->colorValues[j]);
}

// Line offset j as a shift factor; 0 beyond the table's lines.
int LineOffset(const RSC_MLE_TABLE* t, int j) {
  return j < t->nozzleLineNum && t->nozzleLineOffsets != nullptr ? static_cast<int16_t>(t->nozzleLineOffsets[j]) : 0;
}

bool HasLayeredColors(const RSC_MLE_TABLE* t) {
  return (t->unitFlags & kLayeredColors) != 0 && t->record40 != nullptr;
}

// The nozzle pitch of the table's first mode record.
int16_t FirstPitch(const RSC_MLE_TABLE* t) {
  return t->modeNum > 0 && t->modes != nullptr ? static_cast<int16_t>(t->modes[0].nozzlePitch) : 0;
}

uint32_t ColorBlock(MLE_CONTEXT* c, int n, const uint8_t* codes) {
  MLE_COLOR_BLOCK* b = c->colors;
  // The previous page's arrays are released before the new ones are allocated.
  EngineFree(&c->callbacks, b->codes);
  EngineFree(&c->callbacks, b->positions);
  b->count = static_cast<uint16_t>(n);
  if (n < 1) return 0;
  b->codes = EngineAlloc<uint8_t>(&c->callbacks, static_cast<uint64_t>(n));
  b->positions = EngineAlloc<uint16_t>(&c->callbacks, static_cast<uint64_t>(n));
  if (b->codes == nullptr || b->positions == nullptr) return kMleErrAllocate;
  const RSC_MLE_TABLE* t = c->table;
  for (int i = 0; i < n; ++i) {
    b->codes[i] = codes[i];
    const int j = TablePosition(t, codes[i]);
    // Positions count from the end of the table's list. Example: with colorNum 6, table index 1
    // becomes 4. An unlisted code gets 0.
    b->positions[i] = static_cast<uint16_t>(j < 0 ? 0 : t->colorNum - 1 - j);
  }
  return 0;
}

// Unique colours (layered colours fold onto their physical code); returns
// the code of every unique colour.
int UniqueColors(MLE_CONTEXT* c, int n, const uint8_t* codes, uint8_t* uniqueCode) {
  const RSC_MLE_TABLE* t = c->table;
  int unique = 0;
  for (int i = 0; i < n; ++i) {
    uint8_t physical = codes[i];
    // A code found among record40's values maps to its physical code and takes that record's
    // nozzle shift, using the first match.
    if (HasLayeredColors(t)) {
      const RSC_RECORD40* r = t->record40;
      for (int k = 0; k < r->n; ++k)
        if (r->values[k] == codes[i]) {
          physical = r->codes[k];
          c->nozzleShift[i] = static_cast<int16_t>(r->shifts[k]);
          break;
        }
    }
    // Without layered colours every colour is its own unique colour.
    int u = unique;
    // With layered colours, colours whose physical codes are equal share one unique index.
    // Example: codes A and B both folding onto P, with shifts 0 and 2, give unique 1, uniqueOf {0,
    // 0} and nozzleShift {0, 2}.
    if (HasLayeredColors(t)) {
      u = 0;
      while (u < unique && uniqueCode[u] != physical) ++u;
    }
    if (u == unique) uniqueCode[unique++] = physical;
    c->uniqueOf[i] = static_cast<int16_t>(u);
  }
  return unique;
}

}  // namespace

int MLE_ShiftAdjustBase(const MLE_CONTEXT* context) {
  const RSC_MLE_TABLE* t = context->table;
  // This is the largest line offset over the table's colours. Offsets beyond the table's lines
  // read 0, and a result that is not positive gives 0.
  if (context->option == 0 || t->unitFlag1000 == 0) return 0;
  int m = INT16_MIN;
  for (int j = 0; j < t->colorNum; ++j) m = std::max(m, LineOffset(t, j));
  return m > 0 ? m : 0;
}

int16_t MLE_ColorOffset(const MLE_CONTEXT* context, int position) {
  const RSC_MLE_TABLE* t = context->table;
  const int r = t->colorValues != nullptr ? t->colorValues[position] : 0;
  const int m = MLE_ShiftAdjustBase(context);
  // Without a shift base the offset is simply the negated raw value.
  if (m == 0) return static_cast<int16_t>(-r);
  const int option = context->option;
  // Example: m 4, line offset 2, option 100 and resolution 1200 give a = 500 and b = 23. The cut
  // is then 28, which divides to 2, and raw 10 makes -8. The value ±5 rounds b, which is in
  // tenths, before the truncating divide.
  const int64_t a = int64_t{m - LineOffset(t, position)} * option * 10 / m;
  const int64_t b = a * t->verticalResolution / 25400;
  const auto cut = static_cast<int16_t>(option >= 1 ? b + 5 : b - 5);
  return static_cast<int16_t>(cut / 10 - r);
}

uint32_t MLE_StartPage(MLE_CONTEXT* context, uint32_t pageLength, int16_t colorNum, const uint8_t* colorCodes,
                       uint32_t, uint32_t* headTop) {
  MLE_CONTEXT* c = context;
  const RSC_MLE_TABLE* t = c->table;
  // The check runs before any state is reset, so a rejected call leaves the previous page
  // untouched.
  if (colorNum > kMleMaxColors || (colorNum > 0 && colorCodes == nullptr)) return kMleErrColor;
  c->autoBottomEnd = 0;
  c->passIndex = 0;
  c->uniqueNum = c->lowestIndex = c->upperIndex = c->smallestNegatedRaw = 0;
  c->highestTop = c->lowestTop = 0;
  for (int i = 0; i < kMleMaxColors; ++i) c->rank[i] = c->uniqueOffset[i] = c->uniqueOf[i] = c->nozzleShift[i] = 0;
  FreeSchedule(c, &c->callbacks);
  c->schedule = MLE_SCHEDULE{};
  c->schedulePageLength = pageLength;
  c->printEnd = static_cast<int32_t>(pageLength);
  c->printStart = 0;
  c->colorNum = colorNum;
  // A negative colour count is treated as no colours.
  const int n = colorNum < 0 ? 0 : colorNum;
  if (const uint32_t rc = ColorBlock(c, n, colorCodes); rc != 0) return rc;


  uint8_t uniqueCode[kMleMaxColors] = {};
  int16_t raw[kMleMaxColors] = {};
  const int unique = n < 1 ? 0 : UniqueColors(c, n, colorCodes, uniqueCode);
  c->uniqueNum = static_cast<int16_t>(unique);
  for (int u = 0; u < unique; ++u) {
    const int j = TablePosition(t, uniqueCode[u]);
    // A unique code missing from the table fails after the colour block and reset state are
    // already in place.
    if (j < 0) return kMleErrColor;
    raw[u] = static_cast<int16_t>(t->colorValues != nullptr ? t->colorValues[j] : 0);
    // The raw value is read as unsigned 16 bits here; for example, a raw of -3 counts as 65533.
    const int r = static_cast<uint16_t>(raw[u]);
    c->smallestNegatedRaw = static_cast<int16_t>(std::min<int>(c->smallestNegatedRaw, -r));
    c->uniqueOffset[u] = MLE_ColorOffset(c, j);
    // Both indexes start at unique colour 0, and ties keep the earlier colour.
    if (c->uniqueOffset[u] > c->uniqueOffset[c->upperIndex]) c->upperIndex = static_cast<int16_t>(u);
    if (c->uniqueOffset[u] < c->uniqueOffset[c->lowestIndex]) c->lowestIndex = static_cast<int16_t>(u);
  }
  // All offsets are shifted so the largest becomes 0. Example: {-2, 3, 1} becomes {-5, 0, -2}.
  const int16_t top = c->uniqueOffset[c->upperIndex];
  if (top != 0)
    for (int u = 0; u < unique; ++u) c->uniqueOffset[u] = static_cast<int16_t>(c->uniqueOffset[u] - top);

  // Highest- and lowest-top colours by nozzle shift x pitch + offset.
  const int16_t pitch0 = FirstPitch(t);
  // highestTop takes the largest value and lowestTop the smallest. Both start at colour 0, and
  // ties keep the earlier colour.
  if (n > 0) {
    auto value = [&](int i) {
      return static_cast<int16_t>(pitch0 * c->nozzleShift[i] + c->uniqueOffset[c->uniqueOf[i]]);
    };
    int16_t high = value(0), low = value(0);
    for (int i = 1; i < n; ++i) {
      const int16_t v = value(i);
      if (v > high) high = v, c->highestTop = static_cast<int16_t>(i);
      if (v < low) low = v, c->lowestTop = static_cast<int16_t>(i);
    }
  }

  // Dense ranks of the raw offsets, ascending.
  for (int u = 0; u < unique; ++u) {
    // A rank counts the distinct raw values that are smaller. Example: raws {5, 2, 5, 7} give
    // ranks {1, 0, 1, 2}.
    int rank = 0;
    for (int v = 0; v < unique; ++v) {
      bool seen = false;
      for (int w = 0; w < v; ++w) seen |= raw[w] == raw[v];
      if (!seen && raw[v] < raw[u]) ++rank;
    }
    c->rank[u] = static_cast<int16_t>(rank);
  }
  // The int16 result is sign-extended before it is stored unsigned.
  if (headTop != nullptr) *headTop = static_cast<uint32_t>(static_cast<int32_t>(CalcHeadTopPosition(c)));
  return 0;
}

int16_t CalcHeadTopPosition(const MLE_CONTEXT* context) {
  const MLE_CONTEXT* c = context;
  const RSC_MLE_TABLE* t = c->table;
  const auto base = static_cast<int16_t>(t->sourceValueA);
  if (t->sourceValueB != kLayoutWithColorOffsets) return base;
  const int16_t smallestLine = c->uniqueNum > 0 ? c->uniqueOffset[c->lowestIndex] : 0;
  const int n = c->colors != nullptr ? c->colors->count : 0;
  // Without layered colours, the largest raw offset among page colours counts; it starts at 0, so
  // negative raws never count.
  if ((t->unitFlags & kLayeredColors) == 0) {
    int16_t largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, RawOffset(t, c->colors->codes[i]));
    return static_cast<int16_t>(-largest - smallestLine + base);
  }
  const int16_t p = FirstPitch(t);
  int16_t m = 0;
  // m is the largest of shift x pitch - raw offset over the layered records, or 0 without records.
  if (const RSC_RECORD40* r = t->record40; r != nullptr && r->n > 0) {
    m = INT16_MIN;
    for (int k = 0; k < r->n; ++k)
      m = std::max(m, static_cast<int16_t>(r->shifts[k] * p - RawOffset(t, r->codes[k])));
  }
  // The lowest colour: the one whose first nozzle lies lowest on the page.
  int lowest = 0;
  // The pick is the colour with the largest shift x pitch + offset. Example: m 10, pitch 2, shift
  // 3 and offset -4 give 10 - 6 + 4 + base = 8 + base.
  int16_t best = INT16_MIN;
  for (int i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(c->nozzleShift[i] * p + c->uniqueOffset[c->uniqueOf[i]]);
    if (v > best) best = v, lowest = i;
  }
  if (n == 0) return static_cast<int16_t>(m + base);
  return static_cast<int16_t>(m - p * c->nozzleShift[lowest] - c->uniqueOffset[c->uniqueOf[lowest]] + base);
}

uint8_t MLE_IsLastPass(const MLE_CONTEXT* context) {
  int64_t total = 0;
  for (int32_t count : context->schedule.phaseCount) total += count;
  // All six phase counts are summed. An empty schedule totals 0, so any pass index counts as last.
  return int64_t{context->passIndex} >= total - 1 ? 1 : 0;
}

uint32_t MLE_GetVPos(const MLE_CONTEXT* context) { return context->vpos; }

void MLE_SetNotPrintRaster(MLE_CONTEXT* context, int32_t start, int32_t end) {
  // A negative argument keeps the bound it stands for. MLE_StartPage sets the bounds to 0 and the
  // page length.
  if (start >= 0) context->printStart = start;
  if (end >= 0) context->printEnd = end;
}

uint8_t IsInsertNullPass(const MLE_MW_MODE* mode, uint16_t layerType, uint32_t pass) {
  if (mode == nullptr || mode->nullPassNum < 1 || mode->nullPassKinds == nullptr || mode->nullPassIndexes == nullptr)
    return 0;
  // Pass is the index within the phase of layerType, not on the page.
  for (int32_t i = 0; i < mode->nullPassNum; ++i)
    if (mode->nullPassKinds[i] == layerType && mode->nullPassIndexes[i] == pass) return 1;
  return 0;
}

uint8_t MLE_IsInsertNullPass(const MLE_CONTEXT* context, uint32_t pass) {
  const RSC_MLE_TABLE* t = context->table;
  if (t->modeNum < 1 || t->modes == nullptr) return 0;
  const MLE_MW_MODE* mode = &t->modes[0];
  const int32_t* c = context->schedule.phaseCount;
  // The band engine's pass count includes the null passes, which stand only
  // in the FTrans and footer phases.
  int64_t p = pass;
  // Passes in phases 0 to 3 never hold null passes.
  for (int phase = 0; phase < 4; ++phase) {
    if (p < c[phase]) return 0;
    p -= c[phase];
  }
  // Example: counts {2, 0, 5, 0, 3, 4} with one FTrans null pass. Pass 7 is FTrans index 0, and
  // pass 11 is footer index 0.
  const int64_t ftrans = int64_t{c[4]} + mode->nullPassFTransNum;
  if (p < ftrans) return IsInsertNullPass(mode, kKindFTrans, static_cast<uint32_t>(p));
  p -= ftrans;
  if (p < int64_t{c[5]} + mode->nullPassOtherNum) return IsInsertNullPass(mode, kKindFooter, static_cast<uint32_t>(p));
  return 0;
}

uint32_t MLE_GetInsertNullPassNum(const MLE_CONTEXT* context, uint32_t first, int32_t count) {
  const RSC_MLE_TABLE* t = context->table;
  if (count < 1 || t->modeNum < 1 || t->modes == nullptr || t->modes[0].nullPassNum < 1) return 0;
  uint32_t n = 0;
  // Each pass is tested on its own, so the cost grows with count.
  for (int32_t i = 0; i < count; ++i) n += MLE_IsInsertNullPass(context, first + static_cast<uint32_t>(i));
  return n;
}
