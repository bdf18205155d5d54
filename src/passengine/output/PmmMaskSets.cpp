// POL mask sets: one entry per kind record (nozzle group), its mask and
// complement rows made from the unit's pattern data, and the feed-transfer
// table through which a row's colour and POL index find their entry.
#include "passengine/output/PmmMaskSets.h"

#include <algorithm>
#include <vector>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleLayer.h"
#include "passengine/scheduler/MleQueries.h"
#include "passengine/output/PassMasks.h"

namespace {

constexpr uint32_t kRowBytes64 = 64;

uint64_t Pair(const uint32_t* words, int16_t num, int index) {
  if (words == nullptr || 2 * index + 1 >= num) return 0;
  return (uint64_t{words[2 * index]} << 32) | words[2 * index + 1];
}

// The rows an entry's kind asks for; 0 makes an empty set.
uint32_t RowCount(const RSC_NOZZLE_GROUP& g) {
  // Fixed dispersion and pattern tables carry no values: the whole cycle,
  // every row the table holds.
  if ((g.groupFlags & 0x20C) != 0) return 0xFFFF;
  return g.valueNum >= 1 && g.values != nullptr ? g.values[0] : 0;
}

uint16_t Value(const RSC_NOZZLE_GROUP& g, int i, uint16_t otherwise) {
  return g.valueNum > i && g.values != nullptr ? g.values[i] : otherwise;
}

// Makes the rows of one entry; rows stay null when the resource lacks the
// data the kind names.
uint32_t MakeRows(PMM_POL_ENTRY* e, const RSC_ICM_TABLE* t, const RSC_NOZZLE_GROUP& g,
                  const IRACS_ENGINE_CALLBACKS* cb) {
  const auto kind = static_cast<uint16_t>(g.groupFlags);
  uint32_t rows = RowCount(g);
  if (rows == 0) return 0;
  const auto alloc = [&](uint64_t bytes, uint32_t code) -> uint32_t {
    e->setA = EngineAlloc<uint8_t>(cb, bytes);
    e->setB = EngineAlloc<uint8_t>(cb, bytes);
    if (e->setA == nullptr || e->setB == nullptr) {
      EngineFree(cb, e->setA);
      EngineFree(cb, e->setB);
      return code;
    }
    return 0;
  };
  const uint16_t bits = t->dotBits == 2 ? 2 : 1;
  if ((kind & 0x3) != 0) {
    const int step = (kind & 0x1) != 0 ? 1 : 2;
    const uint32_t pairs = t->modelWords0 != nullptr && t->modelWords0Num > 1 ? t->modelWords0Num / 2 : 0;
    if (pairs == 0) return 0;
    const uint32_t phases = t->modelBytes5Num > 0 ? static_cast<uint32_t>(t->modelBytes5Num) : 1;
    std::vector<int16_t> offsets(phases, 0);
    for (uint32_t i = 0; i < phases && t->modelBytes5 != nullptr; ++i)
      offsets[i] = static_cast<int8_t>(t->modelBytes5[i]);
    const PMM_GRADATION_SOURCE source = {t->modelWords0, pairs,          nullptr, Value(g, 1, 1),
                                         Value(g, 2, static_cast<uint16_t>(pairs)), offsets.data(), phases};
    if (uint32_t rc = alloc(uint64_t{phases} * rows * kRowBytes64, kPmmErrGradationRows); rc != 0) return rc;
    PMM_MakeGradationDispersionRows(&source, step, rows, e->setA, e->setB);
    e->length = kRowBytes64;
    e->count = static_cast<int32_t>(rows);
    e->stride = rows * kRowBytes64;
    e->phases = phases;
    return 0;
  }
  if ((kind & 0xC) != 0) {
    const int step = (kind & 0x4) != 0 ? 1 : 2;
    const uint64_t pattern = step == 1 ? Pair(t->modelWords1, t->modelWords1Num, 0)
                                       : Pair(t->modelWords2, t->modelWords2Num, 0);
    if (pattern == 0) return 0;
    const uint32_t n = PMM_FixedDispersionRowCount(step, rows);
    if (uint32_t rc = alloc(uint64_t{n} * kRowBytes64, kPmmErrFixedRows); rc != 0) return rc;
    PMM_MakeFixedDispersionRows(pattern, step, n, e->setA, e->setB);
    e->length = kRowBytes64;
    e->count = static_cast<int32_t>(n);
    e->stride = n * kRowBytes64;
    return 0;
  }
  if ((kind & 0x40) != 0) {
    if (g.part40 == nullptr || t->modelMatrices == nullptr || g.part40->a >= t->modelMatrixNum) return 0;
    const RSC_MODEL_MATRIX& m = t->modelMatrices[g.part40->a];
    if (m.rows <= 0 || m.columns <= 0 || m.bytes == nullptr) return 0;
    const uint32_t bytes = uint32_t{static_cast<uint8_t>(m.columns)} * 8 / bits;
    const uint32_t dots = bytes * 8 / bits;
    if (bytes < 4 || dots > 0xFFFF) return 0;
    if (uint32_t rc = alloc(uint64_t{rows} * bytes, kPmmErrMatrixRows); rc != 0) return rc;
    const uint32_t first = std::max<uint16_t>(Value(g, 1, 1), 1);
    const uint32_t last = std::max<uint32_t>(Value(g, 2, 255), first);
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t threshold = rows > 1 ? first + (last - first) * r / (rows - 1) : first;
      d_mask(bits, static_cast<int16_t>(r), static_cast<uint16_t>(dots), static_cast<uint16_t>(rows), threshold,
             m.columns, m.rows, static_cast<int8_t>(std::max<uint8_t>(g.part40->b, 1)), m.bytes,
             e->setA + uint64_t{r} * bytes, e->setB + uint64_t{r} * bytes);
    }
    e->length = bytes;
    e->count = static_cast<int32_t>(rows);
    e->stride = rows * bytes;
    return 0;
  }
  if ((kind & 0x200) != 0) {
    if (g.part200 == nullptr || t->modelPatterns == nullptr || g.part200->a >= t->modelPatternNum) return 0;
    const RSC_MODEL_PATTERN& p = t->modelPatterns[g.part200->a];
    const uint32_t rowBytes = g.part200->b;
    const uint32_t length = rowBytes * bits;
    if (p.bytes == nullptr || p.planes <= 0 || p.n <= 0 || length < 4) return 0;
    const uint32_t tableBytes = static_cast<uint32_t>(p.planes) * static_cast<uint32_t>(p.n);
    rows = std::min<uint32_t>(rows, tableBytes / 2 / rowBytes);
    if (rows == 0) return 0;
    if (uint32_t rc = alloc(uint64_t{rows} * length, kPmmErrPatternAlloc); rc != 0) return rc;
    if (uint32_t rc = PMM_MakePatternTableRows(p.bytes, tableBytes, rowBytes, rows, bits, e->setA, e->setB); rc != 0)
      return rc;
    e->length = length;
    e->count = static_cast<int32_t>(rows);
    e->stride = rows * length;
    return 0;
  }
  return 0;
}

// Rows of the unit array: one per colour (or per layered-colour entry) with
// unit flag 0x80, else one row of one entry per nozzle group.
int32_t UnitArrayRows(const RSC_ICM_TABLE* t) {
  if ((t->unitFlags & 0x80) == 0) return t->unitArrayWidth > 0 ? 1 : 0;
  if ((t->unitFlags & 0x40) != 0) return t->record40 != nullptr ? std::max<int16_t>(t->record40->n, 0) : 0;
  return std::max<int16_t>(t->colorNum, 0);
}

bool SameSource(const RSC_NOZZLE_GROUP& a, const RSC_NOZZLE_GROUP& b) {
  if (a.groupFlags != b.groupFlags || RowCount(a) != RowCount(b)) return false;
  if ((a.groupFlags & 0x3) != 0 && (Value(a, 1, 1) != Value(b, 1, 1) || Value(a, 2, 0) != Value(b, 2, 0)))
    return false;
  if ((a.groupFlags & 0x40) != 0 &&
      (a.part40 == nullptr || b.part40 == nullptr || a.part40->a != b.part40->a || a.part40->b != b.part40->b ||
       Value(a, 1, 1) != Value(b, 1, 1) || Value(a, 2, 0) != Value(b, 2, 0)))
    return false;
  if ((a.groupFlags & 0x200) != 0 &&
      (a.part200 == nullptr || b.part200 == nullptr || a.part200->a != b.part200->a || a.part200->b != b.part200->b))
    return false;
  return true;
}

}  // namespace

bool PMM_CheckKindPOLMaskPatternExists(uint32_t kind) { return (kind & 0x24F) != 0; }
bool PMM_CheckKindGradationDispersionPOL(uint32_t kind) { return (kind & 0x3) != 0; }

uint32_t PMM_Alloc_CRPMTable(PMM_POL_STATE* s, MLE_CONTEXT* mle, const IRACS_ENGINE_CALLBACKS* cb) {
  const RSC_ICM_TABLE* t = s->table;
  EngineFree(cb, s->ftrans);
  s->ftransRows = 0;
  s->ftransGroups = 0;
  const int32_t width = t->unitArrayWidth;
  if (width < 1 || t->unitArray == nullptr) return 0;
  const int32_t own = UnitArrayRows(t);
  const uint32_t passes = mle != nullptr ? MLE_GetFtransCalcPassNum(mle) : 0;
  const int32_t rows = own + (passes > 1 ? static_cast<int32_t>(passes) - 1 : 0);
  if (rows < 1) return 0;
  s->ftrans = EngineAlloc<uint16_t>(cb, uint64_t{static_cast<uint32_t>(rows)} * static_cast<uint32_t>(width));
  if (s->ftrans == nullptr) return kPmmErrFtrans;
  s->ftransRows = rows;
  s->ftransGroups = width;
  std::fill(s->ftrans, s->ftrans + int64_t{rows} * width, uint16_t{0xFFFF});
  // The resource's own rows: the unit array, one row of colour groups per
  // POL index. Extra rows of later feed-transfer passes repeat the row of
  // the POL index the pass uses.
  const int64_t listed = int64_t{own} * width;
  for (int64_t i = 0; i < listed; ++i) s->ftrans[i] = t->unitArray[i] < s->groupEntries ? t->unitArray[i] : 0xFFFF;
  for (int32_t r = own; r < rows; ++r) {
    const uint16_t pol = MLE_GetFtransCalcPOL(mle, static_cast<uint32_t>(r - own + 1));
    if (pol >= own) continue;
    std::copy(s->ftrans + int64_t{pol} * width, s->ftrans + int64_t{pol + 1} * width, s->ftrans + int64_t{r} * width);
  }
  if (mle != nullptr && passes > 1) MLE_SetFtransCalcPOLIndex(mle, own);
  return 0;
}

void PMM_SetInfo_FtransPOLMask(PMM_POL_STATE* s, MLE_CONTEXT*) {
  // Equal kinds share one set: a later set with the kind word, row count
  // and data of an earlier one is replaced by it in the table.
  const RSC_ICM_TABLE* t = s->table;
  for (int64_t i = 0; i < int64_t{s->ftransRows} * s->ftransGroups; ++i) {
    const uint16_t set = s->ftrans[i];
    if (set == 0xFFFF || set >= s->groupEntries) continue;
    for (uint16_t k = 0; k < set; ++k) {
      if (s->entries[k].setA != nullptr && SameSource(t->nozzleGroups[k], t->nozzleGroups[set])) {
        s->ftrans[i] = k;
        break;
      }
    }
  }
}

uint32_t PMM_Alloc_POLMaskPattern(PMM_POL_STATE** out, const RSC_ICM_TABLE* t, MLE_CONTEXT* mle,
                                  const IRACS_ENGINE_CALLBACKS* cb) {
  auto* s = EngineAlloc<PMM_POL_STATE>(cb);
  if (s == nullptr) return kPmmErrDispersion;
  s->table = t;
  s->groupEntries = std::max<int16_t>(t->nozzleGroupNum, 0);
  uint32_t rc = 0;
  if (s->groupEntries > 0) {
    s->entries = EngineAlloc<PMM_POL_ENTRY>(cb, static_cast<uint32_t>(s->groupEntries));
    if (s->entries == nullptr) rc = kPmmErrSets;
  }
  s->entryNum = s->entries != nullptr ? s->groupEntries : 0;
  for (int32_t i = 0; rc == 0 && i < s->entryNum; ++i) {
    PMM_POL_ENTRY& e = s->entries[i];
    e.group = static_cast<int16_t>(i);
    e.kind = static_cast<uint16_t>(t->nozzleGroups[i].groupFlags);
    e.count = -1;
    e.phases = 1;
    e.index = PMM_CheckKindPOLMaskPatternExists(e.kind) ? static_cast<uint16_t>(i) : 0xFFFF;
    if (e.index != 0xFFFF) rc = MakeRows(&e, t, t->nozzleGroups[i], cb);
  }
  if (rc == 0) rc = PMM_Alloc_CRPMTable(s, mle, cb);
  if (rc == 0) PMM_SetInfo_FtransPOLMask(s, mle);
  if (rc != 0) {
    PMM_Free_POLMaskPattern(&s, cb);
    return rc;
  }
  *out = s;
  return 0;
}

uint32_t PMM_ReAlloc_POLMaskPattern(PMM_POL_STATE* s, MLE_CONTEXT* mle, const IRACS_ENGINE_CALLBACKS* cb) {
  if (s == nullptr) return kPmmErrFtrans;
  // Kinds and row counts come from the unit, so every set of the last page
  // is kept; only the feed-transfer rows follow the new schedule.
  if (uint32_t rc = PMM_Alloc_CRPMTable(s, mle, cb); rc != 0) return rc;
  PMM_SetInfo_FtransPOLMask(s, mle);
  return 0;
}

void PMM_Free_POLMaskPattern(PMM_POL_STATE** state, const IRACS_ENGINE_CALLBACKS* cb) {
  PMM_POL_STATE* s = *state;
  if (s == nullptr) return;
  for (int32_t i = 0; i < s->entryNum; ++i) {
    EngineFree(cb, s->entries[i].setA);
    EngineFree(cb, s->entries[i].setB);
  }
  EngineFree(cb, s->entries);
  EngineFree(cb, s->ftrans);
  EngineFree(cb, *state);
}

const PMM_POL_ENTRY* PMM_EntryFor(const PMM_POL_STATE* s, int32_t color, uint32_t polIndex) {
  if (s == nullptr || s->ftrans == nullptr || polIndex == 0xFFFF || color < 0) return nullptr;
  if (polIndex >= static_cast<uint32_t>(s->ftransRows)) return nullptr;
  const uint16_t set = s->ftrans[int64_t{polIndex} * s->ftransGroups + color % s->ftransGroups];
  return set < s->entryNum ? &s->entries[set] : nullptr;
}

// The mask value of one nozzle in a given pass of the schedule: the head
// table of that pass is built for the look-up and the current pass's table
// rebuilt afterwards. Rows of a head-connection range read the set of
// their overlap row at the row's place in the range (first range: mask
// rows, second: complement rows); other rows of kinds 2/130 (3/131) read
// the mask (complement) rows at the raster position.
uint32_t PMM_GetPOLMaskGrad(MLE_CONTEXT* mle, int32_t, int32_t, const PMM_POL_STATE* s, const RSC_NOZZLE_GROUP*,
                            int32_t pass, int16_t headColor, int16_t nozzle, int32_t, uint8_t* kind, uint8_t* value) {
  const bool other = pass != static_cast<int64_t>(mle->passIndex);
  if (other && MakeHeadTable(mle, pass) == 0) return kPmmErrNozzle;
  const uint32_t rc = [&]() -> uint32_t {
    const int32_t colors = std::max<int16_t>(mle->colorNum, 1);
    const int32_t color = headColor % colors;
    MLE_NOZZLE_INFO* b = nullptr;
    if (headColor < 0 || MLE_GetNozzleInfo(mle, headColor / colors, color, &b) != 0 || b == nullptr ||
        nozzle < b->firstNozzle || nozzle >= b->endNozzle)
      return kPmmErrNozzle;
    const int32_t i = nozzle - b->firstNozzle;
    *kind = b->states != nullptr ? b->states[i] : 0;
    const bool first = *kind == 2 || *kind == 130;
    if (!first && *kind != 3 && *kind != 131) return 0;
    // Where the row lies: a head-connection range or the raster position.
    bool maskRows = first;
    uint16_t polIndex = b->masks != nullptr ? b->masks[i] : 0xFFFF;
    int64_t position = b->offsets != nullptr ? b->offsets[i] : 0;
    if (b->prevOverlapMask != nullptr && nozzle >= b->prevOverlapFirst && nozzle < b->prevOverlapEnd) {
      maskRows = true;
      polIndex = b->prevOverlapMask[nozzle - b->prevOverlapFirst];
      position = nozzle - b->prevOverlapFirst;
    } else if (b->nextOverlapMask != nullptr && nozzle >= b->nextOverlapFirst && nozzle < b->nextOverlapEnd) {
      maskRows = false;
      polIndex = b->nextOverlapMask[nozzle - b->nextOverlapFirst];
      position = nozzle - b->nextOverlapFirst;
    }
    const PMM_POL_ENTRY* e = PMM_EntryFor(s, color, polIndex);
    if (e == nullptr || e->count <= 0 || e->setA == nullptr) {
      *value = 0;
      return 0;
    }
    int64_t row = position % e->count;
    if (row < 0) row += e->count;
    *value = (maskRows ? e->setA : e->setB)[static_cast<uint64_t>(row) * e->length];
    return 0;
  }();
  if (other) MLE_MakeHeadTable(mle);
  return rc;
}
