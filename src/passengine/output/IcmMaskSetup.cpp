// Mask set-up of one raster row: which mask (solid repeating pattern or
// pass-overlap pattern) applies, where in it the row starts, and whether
// the one- or two-mask masker runs.
#include "passengine/output/Icm.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

constexpr int16_t kPatternBits = 0x24F;
constexpr int16_t kSolidBits = 0x10 | 0x20;

// full picks solid pattern A, and half with phase 2 picks its complement B. level goes back to the
// caller: 0 is none, 1 is solid, 2 is a pass-overlap pattern. setB picks set B of the overlap
// entry.
struct MaskChoice {
  uint8_t full;
  uint8_t half;
  uint8_t level;
  uint8_t phase;
  uint8_t setB;
};

int16_t GroupFlags(const ICM_CONTEXT* c, const PMM_POL_ENTRY* e) {
  // Gives 0 when there is no entry, its group lies outside the table or the table is absent, so no
  // group bit is set.
  if (e == nullptr || e->group < 0 || e->group >= c->table->nozzleGroupNum || c->table->nozzleGroups == nullptr)
    return 0;
  return c->table->nozzleGroups[e->group].groupFlags;
}

// The row-kind table: which mask a row of kind `kind` gets.
MaskChoice Choose(uint32_t kind, int16_t g, uint16_t ph, const MLE_NOZZLE_INFO* b) {
  // Fallback for kinds and flags with no mask. It has level 0, carries the parity as phase, and
  // picks set B for every parity but 1.
  const MaskChoice none = {0, 0, 0, static_cast<uint8_t>(ph), static_cast<uint8_t>(ph == 1 ? 0 : 1)};
  switch (kind) {
    case 2:
      if ((g & kPatternBits) != 0) return {0, 0, 2, 1, 0};
      if ((g & 0x10) != 0) return ph != 0 ? MaskChoice{0, 1, 1, 2, 1} : MaskChoice{1, 1, 1, 1, 0};
      if ((g & 0x20) != 0) return {1, 1, 1, 1, 0};
      return none;
    case 3:
      if ((g & kPatternBits) != 0) return {0, 0, 2, 2, 1};
      if ((g & 0x10) != 0) return ph != 0 ? MaskChoice{0, 1, 1, 2, 1} : MaskChoice{1, 1, 1, 1, 0};
      if ((g & 0x20) != 0) return {0, 1, 1, 2, 1};
      return none;
    case 5:
      // The next count of a block is 1.
      return b->subMask != 1 ? MaskChoice{0, 1, 1, 2, 1} : MaskChoice{1, 1, 1, 1, 0};
    case 6:
      return (g & 0x4F) != 0 ? MaskChoice{0, 0, 2, 1, 0} : MaskChoice{1, 1, 1, 1, 0};
    case 7:
      return (g & 0x4F) != 0 ? MaskChoice{0, 0, 2, 2, 1} : MaskChoice{0, 1, 1, 2, 1};
    default:
      return none;
  }
}

// The 4-byte solid pattern of a shift count: entry s1 of pattern A or its
// complement B. Null without a repeating pattern.
const uint8_t* Solid(const ICM_CONTEXT* c, bool setB, int32_t s1) {
  const PMM_MASK_WORK& w = c->mask.work;
  const uint32_t* table = setB ? w.patternComplement : w.pattern;
  // Shift counts out of range give null, which both callers treat as no solid mask. Entry s1 is
  // one 32-bit word, so s1 = 2 reads bytes 8 to 11.
  if (table == nullptr || s1 < 0 || s1 >= w.entries) return nullptr;
  return reinterpret_cast<const uint8_t*>(table + s1);
}

uint16_t ReadingPosition(const ICM_CONTEXT* c, int16_t g, bool setB) {
  const int base = setB ? 2 : 0;
  // A negative group (top bit set) reads the first slot of its pair, and bit 0x2000 reads the
  // second. Any other group starts at 0, and set B uses slots 2 and 3.
  if (g < 0) return c->mask.reading[base];
  if ((g & 0x2000) != 0) return c->mask.reading[base + 1];
  return 0;
}

// Pass-overlap pattern d of an entry, with its start phase; false when the
// entry has no rows.
bool Pattern(const ICM_CONTEXT* c, const PMM_POL_ENTRY* e, int16_t g, int64_t d, bool setB, bool readB,
             int32_t rasterTop, const uint8_t** mask, int32_t* length, int16_t* phase) {
  if (e == nullptr || e->count <= 0 || e->length == 0) return false;
  const uint8_t* set = setB ? e->setB : e->setA;
  if (set == nullptr) return false;
  const RSC_SPLIT_RECORD* r = c->table->splitRecord;
  // With split value 2 the offset counts split groups: d = 7 with splitNum 2 gives 3 before the
  // wrap.
  if (c->features.split != 0 && r != nullptr && r->value == 2 && r->splitNum > 0) d /= r->splitNum;
  int64_t index = d % e->count;
  // Negative offsets wrap into 0 .. count-1: d = -1 with 4 patterns gives pattern 3.
  if (index < 0) index += e->count;
  const uint8_t* p = set + static_cast<uint64_t>(index) * e->length;
  // Groups with bit 0x1 or 0x2 step to a gradation block of stride bytes. A gradation index past
  // the last phase is clamped to it.
  if ((g & 0x3) != 0) {
    const uint32_t phases = e->phases > 0 ? e->phases : 1;
    const uint32_t gi = c->mask.gradationIndex < phases ? c->mask.gradationIndex : phases - 1;
    p += uint64_t{gi} * e->stride;
  }
  const uint16_t reading = ReadingPosition(c, g, readB);
  // The phase counts repeat blocks from the raster top plus the reading offset, taken modulo the
  // length. rasterTop 10, repeat 2, reading 4 and length 8 give (5 + 4) % 8 = 1.
  const int32_t repeat = c->repeatNum > 0 ? c->repeatNum : 1;
  *mask = p;
  *length = static_cast<int32_t>(e->length);
  *phase = static_cast<int16_t>((int64_t{rasterTop} / repeat + reading) % e->length);
  return true;
}

}  // namespace

void ICM_SetGradDisPOLMaskInfo(uint16_t* gradationIndex, uint32_t count, const MLE_CONTEXT* mle, int32_t slot,
                               int32_t offset) {
  // With one gradation or none the index keeps its value. Otherwise the nozzle's index plus offset
  // is clamped as 16-bit values: offset 1, index 5 and count 4 give 3.
  if (count <= 1) return;
  const int32_t i = offset + MLE_GetIndexNozzle(mle, slot);
  *gradationIndex = static_cast<uint16_t>(static_cast<int16_t>(i) < static_cast<int16_t>(count) ? i : count - 1);
}

void ICM_SetReadingPositionPOLMaskInfo(ICM_MASK_INFO* work, const PMM_POL_STATE* pol, const uint8_t* table,
                                       int32_t tableNum, const MLE_CONTEXT* mle, int32_t slot, uint16_t maskIndex) {
  if (pol == nullptr || pol->offsets == nullptr || table == nullptr || tableNum < 1) return;
  uint32_t a = 0, b = 0;
  MLE_GetPOLPassNo(mle, &a, &b);
  const auto wrap = [tableNum](int64_t v) {
    const int64_t m = v % tableNum;
    return m < 0 ? m + tableNum : m;
  };
  // Readings 0 and 2 add the two pass numbers to this offset, while 1 and 3 use it alone. Each is
  // wrapped into the table and its entry scaled by 4: tableNum 5, pass 3 and offset 4 read entry
  // 2.
  const int64_t o = pol->offsets[slot + int64_t{maskIndex} * pol->offsetWidth];
  const int64_t p1 = wrap(static_cast<int32_t>(a));
  const int64_t p2 = wrap(static_cast<int32_t>(b));
  work->reading[0] = static_cast<uint16_t>(table[wrap(p1 + o)] * 4);
  work->reading[1] = static_cast<uint16_t>(table[wrap(o)] * 4);
  work->reading[2] = static_cast<uint16_t>(table[wrap(p2 + o)] * 4);
  work->reading[3] = static_cast<uint16_t>(table[wrap(o)] * 4);
}

int ICM_SetMaskInfo(int32_t rasterTop, int32_t row, int32_t color, const MLE_NOZZLE_INFO* b, ICM_CONTEXT* c,
                    uint32_t* level) {
  // The low seven bits of the row's state give its kind. Kind 1 rows get level 0 and leave the
  // mask work untouched.
  const uint32_t kind = (b->states != nullptr ? b->states[row - b->firstNozzle] : 0) & 0x7F;
  if (kind == 1) {
    *level = 0;
    return 0;
  }
  c->mask.masker = PMM_Masking_RasterData_pol;
  const uint16_t polIndex = b->masks != nullptr ? b->masks[row - b->firstNozzle] : 0xFFFF;
  const PMM_POL_ENTRY* e = PMM_EntryFor(c->pol, color, polIndex);
  const int16_t g = GroupFlags(c, e);
  const MaskChoice m = Choose(kind, g, b->polParity, b);
  const int32_t s1 = b->subMask - 1;
  PMM_MASK_WORK& w = c->mask.work;
  *level = m.level;
  if (m.full != 0 || (m.phase == 2 && m.half != 0)) {
    const uint8_t* solid = Solid(c, m.full == 0, s1);
    if (solid == nullptr) {
      *level = 0;
      return 0;
    }
    w.mask1 = solid;
    w.mask1Length = 4;
    w.position1 = 0;
    return 0;
  }
  // Only level 0 reaches this return, since every level-1 choice takes the solid branch above.
  if (m.level < 2) return 0;
  const int64_t d = b->offsets != nullptr ? b->offsets[row - b->firstNozzle] : 0;
  if (!Pattern(c, e, g, d, m.setB != 0, m.setB != 0, rasterTop, &w.mask1, &w.mask1Length, &w.position1)) *level = 0;
  return 0;
}

int ICM_SetMaskInfoToHeadConnection(int32_t rasterTop, int32_t row, int32_t color, const MLE_NOZZLE_INFO* b,
                                    ICM_CONTEXT* c, uint8_t* flag, uint32_t* level) {
  // Rows inside the previous overlap range use its list and set A. All other rows use the next
  // list and set B, and they clear flag.
  const bool first = b->prevOverlapMask != nullptr && row >= b->prevOverlapFirst && row < b->prevOverlapEnd;
  const uint16_t* list = first ? b->prevOverlapMask : b->nextOverlapMask;
  const int32_t offset = row - (first ? b->prevOverlapFirst : b->nextOverlapFirst);
  if (!first) *flag = 0;
  if (list == nullptr || offset < 0) return 0;
  const PMM_POL_ENTRY* e = PMM_EntryFor(c->pol, color, list[offset]);
  const int16_t g = GroupFlags(c, e);
  const bool pattern = (g & kPatternBits) != 0;
  const bool solid = (g & kSolidBits) != 0;
  if (!pattern && !solid) return 0;
  // A mask already chosen makes this the second mask. Levels combine as 1 plus solid giving 3, 1
  // plus pattern giving 4, 2 plus solid giving 4, and 2 plus pattern giving 5. A level of 3 or
  // more selects the two-mask masker.
  const bool second = *level != 0;
  PMM_MASK_WORK& w = c->mask.work;
  const uint8_t** mask = second ? &w.mask2 : &w.mask1;
  int32_t* length = second ? &w.mask2Length : &w.mask1Length;
  int16_t* phase = second ? &w.position2 : &w.position1;
  bool made = false;
  if (pattern) {
    made = Pattern(c, e, g, offset, !first, false, rasterTop, mask, length, phase);
  } else if (const uint8_t* s = Solid(c, !first, b->subMask - 1); s != nullptr) {
    *mask = s;
    *length = 4;
    *phase = 0;
    made = true;
  }
  if (!made) return 0;
  if (!second) {
    *level = pattern ? 2 : 1;
  } else if (*level == 1) {
    *level = pattern ? 4 : 3;
  } else if (*level == 2) {
    *level = pattern ? 5 : 4;
  }
  c->mask.masker = *level >= 3 ? PMM_Masking_RasterData_polpol : PMM_Masking_RasterData_pol;
  return 0;
}

void ICM_Masking_RasterData_similar4color1(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*) {}
void ICM_Masking_RasterData_similar4color2(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*) {}
void ICM_Masking_RasterData_similar4color3(const uint8_t*, int32_t, const PMM_MASK_WORK*, uint8_t*) {}
