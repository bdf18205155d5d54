// Loaders of the complement blocks. Counts with the high bit set and table
// sizes beyond 32,767 are refused with kRscErrFormat before anything is
// allocated for them, so a damaged block can neither ask for an unbounded
// allocation nor read past the resource.
#include "passengine/complement/ComplementResource.h"

#include "passengine/frontend/EngineMemory.h"

namespace {

constexpr uint32_t kMaxTableSize = 32767;

// T tables of a x b u16 values each.
uint32_t LoadTables(RSC_CURSOR& c, uint16_t a, uint16_t b, int8_t count, uint16_t**& tables,
                    const IRACS_ENGINE_CALLBACKS* cb) {
  // Two u16 values multiply to at most 4,294,836,225, so the product cannot wrap in 32 bits before
  // the limit test.
  const uint32_t size = uint32_t{a} * b;
  if (count < 0 || size > kMaxTableSize) return kRscErrFormat;
  if (count == 0) return 0;
  // The whole run is checked before anything is allocated: A 10, B 20 and 3 tables need 2 x 200 x
  // 3 = 1,200 bytes left.
  if (!c.Has(uint64_t{2} * size * static_cast<uint64_t>(count))) return kRscErrFormat;
  // The pointer array is stored through the reference first, so the entry owns it even when a
  // later table allocation fails.
  tables = EngineAlloc<uint16_t*>(cb, static_cast<uint64_t>(count));
  if (tables == nullptr) return kPmcErrMemory;
  if (size == 0) return 0;  // such tables occupy no bytes and stay null
  for (int t = 0; t < count; ++t) {
    tables[t] = EngineAlloc<uint16_t>(cb, size);
    if (tables[t] == nullptr) return kPmcErrMemory;
    c.U16s(tables[t], size);
  }
  return 0;
}

// count must be the count the tables were loaded with, which is why the entry's own count field is
// passed.
void FreeTables(uint16_t**& tables, int8_t count, const IRACS_ENGINE_CALLBACKS* cb) {
  if (tables == nullptr) return;
  for (int t = 0; t < count; ++t) EngineFree(cb, tables[t]);
  EngineFree(cb, tables);
}

}  // namespace

uint32_t CMS_LoadUnitResource(CMS_UNIT_RESOURCE** slot, RSC_CURSOR* cursor, const IRACS_ENGINE_CALLBACKS* callbacks) {
  CMS_UNIT_RESOURCE* r = EngineAlloc<CMS_UNIT_RESOURCE>(callbacks);
  *slot = r;
  if (r == nullptr) return kCmsErrMemory;
  // Work happens on a copy of the cursor that is written back only on success, so after any error
  // the caller's cursor still points at the block while the partly built record stays in *slot for
  // CMS_FreeResourceMemory.
  RSC_CURSOR c = *cursor;
  uint8_t flags = 0;
  if (!c.U8(&flags) || !c.Skip(3)) return kRscErrFormat;
  if ((flags & 1) != 0) {
    uint8_t n = 0;
    // Both N-byte arrays are checked for before either is allocated, so the two Bytes reads below
    // stay within what Has confirmed.
    if (!c.U8(&n) || !c.Has(uint64_t{2} * n)) return kRscErrFormat;
    r->count = n;
    if (n > 0) {
      r->thresholds = EngineAlloc<uint8_t>(callbacks, n);
      if (r->thresholds == nullptr) return kCmsErrMemory;
      r->types = EngineAlloc<uint8_t>(callbacks, n);
      if (r->types == nullptr) return kCmsErrMemory;
      c.Bytes(r->thresholds, n);
      c.Bytes(r->types, n);
    }
  }
  *cursor = c;
  return 0;
}

void CMS_FreeResourceMemory(CMS_UNIT_RESOURCE* record, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (record == nullptr) return;
  EngineFree(callbacks, record->thresholds);
  EngineFree(callbacks, record->types);
  EngineFree(callbacks, record);
}

uint32_t PMC_LoadModelResource(PMC_RESOURCE** slot, RSC_CURSOR* cursor, int8_t formatFlag,
                               const IRACS_ENGINE_CALLBACKS* callbacks) {
  PMC_RESOURCE* r = EngineAlloc<PMC_RESOURCE>(callbacks);
  *slot = r;
  if (r == nullptr) return kPmcErrMemory;
  RSC_CURSOR c = *cursor;
  uint32_t flags = 1;
  if (formatFlag == 1 && !c.U32(&flags)) return kRscErrFormat;
  int8_t m = 0;
  // A count byte of 0x80 or above reads as negative and is refused.
  if (!c.I8(&m) || m < 0) return kRscErrFormat;
  if (m > 0) {
    r->entries = EngineAlloc<PMC_MODEL_ENTRY>(callbacks, static_cast<uint64_t>(m));
    if (r->entries == nullptr) return kPmcErrMemory;
    // entryCount is set only once the array exists, so PMC_FreeResourceMemory never walks entries
    // through a null array.
    r->entryCount = m;
    for (int i = 0; i < m; ++i) {
      PMC_MODEL_ENTRY& e = r->entries[i];
      if (!c.U16(&e.kind1DimA) || !c.U16(&e.kind1DimB) || !c.I8(&e.kind1Count)) return kRscErrFormat;
      uint32_t rc = LoadTables(c, e.kind1DimA, e.kind1DimB, e.kind1Count, e.kind1Tables, callbacks);
      if (rc != 0) return rc;
      if (e.kind1Count == 0) continue;  // the kind-2 part is absent
      if (!c.U16(&e.kind2DimA) || !c.U16(&e.kind2DimB) || !c.I8(&e.kind2Count)) return kRscErrFormat;
      rc = LoadTables(c, e.kind2DimA, e.kind2DimB, e.kind2Count, e.kind2Tables, callbacks);
      if (rc != 0) return rc;
    }
  }
  if ((flags & 1) != 0) {
    int8_t k = 0;
    uint16_t lines = 0;
    uint8_t repeat = 1;
    if (!c.I8(&k) || !c.U16(&lines)) return kRscErrFormat;
    if (formatFlag == 1 && !c.U8(&repeat)) return kRscErrFormat;
    if (k < 0 || repeat > 127) return kRscErrFormat;
    // With R at most 127 and K at most 127, rows x K stays under 2^32. Example: L 100, R 2, K 16
    // gives 200 rows and 3,200 bytes; L 300, R 10, K 16 would need 48,000 and is refused.
    const uint32_t rows = uint32_t{lines} * repeat;
    const uint32_t bytes = rows * static_cast<uint32_t>(k);
    if (bytes > kMaxTableSize) return kRscErrFormat;
    r->maskWidth = k;
    r->maskLines = lines;
    r->maskRepeat = repeat;
    r->maskRows = static_cast<uint16_t>(rows);
    // A zero width or zero rows leaves maskTable unset and reads nothing.
    if (bytes > 0) {
      if (!c.Has(bytes)) return kRscErrFormat;
      r->maskTable = EngineAlloc<uint8_t>(callbacks, bytes);
      if (r->maskTable == nullptr) return kPmcErrMemory;
      c.Bytes(r->maskTable, bytes);
    }
  }
  *cursor = c;
  return 0;
}

uint32_t PMC_LoadUnitResource(PMC_RESOURCE* record, RSC_CURSOR* cursor, int8_t formatFlag,
                              const IRACS_ENGINE_CALLBACKS* callbacks) {
  RSC_CURSOR c = *cursor;
  uint8_t unit = 0;
  uint16_t j = 0;
  if (!c.U8(&unit)) return kRscErrFormat;
  if (formatFlag == 0 && !c.Skip(1)) return kRscErrFormat;
  // The limit keeps J within kindCount's int16, and the length is checked whether the bytes are
  // read or skipped.
  if (!c.U16(&j) || j > kMaxTableSize || !c.Has(j)) return kRscErrFormat;
  // Without a model record there is nothing to fill: the block is stepped over.
  if (record != nullptr) {
    if (j > 0) {
      if (record->kindTable != nullptr) return kRscErrFormat;  // loaded once per job
      record->kindTable = EngineAlloc<uint8_t>(callbacks, j);
      if (record->kindTable == nullptr) return kPmcErrMemory;
      c.Bytes(record->kindTable, j);
    }
    record->unitValue = unit;
    record->kindCount = static_cast<int16_t>(j);
  }
  // Without a record the J kind bytes are skipped here; with one they were already read into
  // kindTable.
  if (!c.Skip(record == nullptr ? j : 0)) return kRscErrFormat;
  *cursor = c;
  return 0;
}

void PMC_FreeResourceMemory(PMC_RESOURCE* record, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (record == nullptr) return;
  EngineFree(callbacks, record->maskTable);
  EngineFree(callbacks, record->kindTable);
  // Each entry's tables go before the entries array, since FreeTables reaches them through it.
  if (record->entries != nullptr) {
    for (int i = 0; i < record->entryCount; ++i) {
      FreeTables(record->entries[i].kind1Tables, record->entries[i].kind1Count, callbacks);
      FreeTables(record->entries[i].kind2Tables, record->entries[i].kind2Count, callbacks);
    }
    EngineFree(callbacks, record->entries);
  }
  EngineFree(callbacks, record);
}

uint32_t LNC_LoadModelResource(int kind, LNC_RESOURCE_HOLDER* holder, RSC_CURSOR* cursor, int8_t formatFlag,
                               const IRACS_ENGINE_CALLBACKS* callbacks) {
  // A kind without the PMC bit loads nothing and leaves the cursor where it was.
  if ((kind & kLncModulePmc) == 0) return 0;
  if (holder->pmc != nullptr) return kRscErrFormat;  // one model block per job
  return PMC_LoadModelResource(&holder->pmc, cursor, formatFlag, callbacks);
}

uint32_t LNC_LoadUnitResource(int kind, LNC_RESOURCE_HOLDER* holder, RSC_CURSOR* cursor, int8_t formatFlag,
                              const IRACS_ENGINE_CALLBACKS* callbacks) {
  // The PMC bit wins: a kind with both bits set loads only the PMC unit block, and with no model
  // record yet that block is stepped over.
  if ((kind & kLncModulePmc) != 0) return PMC_LoadUnitResource(holder->pmc, cursor, formatFlag, callbacks);
  if ((kind & kLncModuleCms) != 0) {
    if (holder->cms != nullptr) return kRscErrFormat;  // one unit block per job
    return CMS_LoadUnitResource(&holder->cms, cursor, callbacks);
  }
  return 0;
}

void LNC_FreeResourceMemory(LNC_RESOURCE_HOLDER* holder, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (holder == nullptr) return;
  PMC_FreeResourceMemory(holder->pmc, callbacks);
  CMS_FreeResourceMemory(holder->cms, callbacks);
}
