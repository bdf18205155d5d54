// The engine resource reader: one pass over sections 1-11 of resource 256.
//
// Selected unit entry (section 9), read within its listed size:
//   26-byte head: u16 horizontal resolution, u16 vertical resolution,
//     u16 bits per dot, u16 pass cycle, u16 overlap count, u32 schedule
//     flags, i16 nozzle groups G, i16 unit bytes B, i16 colours NC,
//     u16 paper-source mask (P sources), u16 mode-kind mask (K kinds),
//     u16 unit array width
//   G nozzle groups, B bytes, [kind 3] u32, [kind 1 or 2] u32 u32,
//   seven paper-source lists (u32, i8, u32, u32, u32, i32, u32 unit flags U),
//   colour codes (NC with U & 0x200, else NC x H), NC u16 colour values,
//   the records of U 0x800, 0x2000, 0x400, 0x200, 0x100, 0x40, the LHT, SSS
//   and RLS blocks, the complement unit blocks (U 0x80000, 0x200000),
//   [U & 0x20] u8, the unit array, three paper-source lists (i32), H bytes
//   of used heads, and P groups of K mode references (u32 id, from 1.2 also
//   u32 variant).
#include <bit>

#include "passengine/resources/Rsc.h"
#include "passengine/resources/RscRead.h"
#include "passengine/complement/ComplementResource.h"

namespace {

using rsc::Read;
using rsc::ReadArray;
using rsc::ReadSourceList;

struct Parse {
  RSC_CONTEXT* ctx;
  const IRACS_ENGINE_CALLBACKS* cb;
  int16_t major;
  int16_t minor;
  bool v12;
  bool v13;
  bool v14;
  uint16_t modelFlags;
  uint16_t tableFlags;
  int paperSources;  // P
  int rank;          // of the job's paper source
  int modeKinds;     // K
  uint16_t kindMask;
  // At most four distinct references, one per mode-kind slot; the MLE table's modeNum counts the
  // filled ones.
  RSC_MODE_REF refs[4];
};

// True from version 1.wantMinor on and for every major of 2 or more whatever its minor: with
// wantMinor 3, version 1.2 gives false, while 1.3 and 2.0 give true.
bool AtLeast(int16_t major, int16_t minor, int wantMinor) {
  return major >= 2 || (major == 1 && minor >= wantMinor);
}

// Directory of units or command sections: the count, ids, sizes. Finds the
// entry of the engine id and gives a cursor over it and the total size of
// all entries (from the first entry's start).
uint32_t SelectEntry(RSC_CURSOR& c, const Parse& p, int16_t count, uint32_t notFound, RSC_CURSOR* entry,
                     uint64_t* total) {
  // An empty or negative directory reads nothing and reports the caller's not-found code.
  if (count < 1) return notFound;
  const uint32_t engineId = p.ctx->owner->engineId;
  int match = -1;
  for (int i = 0; i < count; ++i) {
    uint32_t id = 0;
    // From 1.2 each id is a u32 compared with the whole engine id; the first match wins and later
    // duplicates are ignored, but every id is still read to reach the size list.
    if (p.v12) {
      if (!c.U32(&id)) return kRscErrFormat;
    } else {
      uint8_t b = 0;
      if (!c.U8(&b)) return kRscErrFormat;
      id = b;
      // Single-byte ids compare with the engine id's low byte.
      if (match < 0 && b == (engineId & 0xFFu)) match = i;
      continue;
    }
    if (match < 0 && id == engineId) match = i;
  }
  if (match < 0) return notFound;
  // The sizes follow the ids: offset sums the entries before the match and sum covers all of them,
  // so sizes 10, 20, 30 with a match at index 1 select bytes 10 to 29 after the first entry, with
  // a total of 60.
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t s = 0;
    if (!c.U32(&s)) return kRscErrFormat;
    if (i < match) offset += s;
    if (i == match) size = s;
    sum += s;
  }
  // The sub-cursor starts at c's current position, the first entry, and c itself is not moved past
  // the entries: the caller skips total to reach the next section.
  if (!rsc::SubCursor(c, offset, size, entry)) return kRscErrFormat;
  *total = sum;
  return 0;
}

// Reads section 1 and prepares YDS, NLM and RLS with the head and line counts before any of their
// blocks are read; model flag bits 3 and 4 go to YDS and bit 5 to NLM and RLS, all zero before
// 1.3, when no flags word is read.
uint32_t ModelBlock(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  uint16_t res = 0, heads = 0, lines = 0;
  if (!c.U16(&res) || !c.U32(&mle->autoBottomLength) || !c.U16(&heads) || !c.U16(&lines) ||
      !c.U16(&mle->headLengthA) || !c.U16(&mle->headLengthB))
    return kRscErrFormat;
  if (p.v13 && !c.U16(&p.modelFlags)) return kRscErrFormat;
  // The scheduler divides by the model resolution; counts must fit the tables.
  if (res == 0 || heads > INT16_MAX || lines > INT16_MAX) return kRscErrFormat;
  // The model resolution is shared by the MLE and ICM tables.
  mle->modelResolution = p.ctx->icm->modelResolution = res;
  mle->headNum = static_cast<int16_t>(heads);
  mle->nozzleLineNum = static_cast<int16_t>(lines);
  const int bit3 = (p.modelFlags >> 3) & 1, bit4 = (p.modelFlags >> 4) & 1, bit5 = (p.modelFlags >> 5) & 1;
  RSC_TRY(YDS_PrepareBeforeLoadingResource(lines, bit3, bit4, p.ctx->yds));
  RSC_TRY(NLM_PrepareBeforeLoadingResource(heads, lines, bit5, p.ctx->nlm));
  return RLS_PrepareBeforeLoadingModelResource(lines, static_cast<uint32_t>(bit5), p.ctx->rls);
}

// Section 3: H head nozzle counts, then the H - 1 overlaps between neighbouring heads (three heads
// have two, a single head none), then one offset per nozzle line; a zero count leaves its array
// null.
uint32_t HeadArrays(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_TRY(ReadArray(c, p.cb, mle->headNozzles, mle->headNum, kRscErrHeadNozzles));
  if (mle->headNum > 1) RSC_TRY(ReadArray(c, p.cb, mle->headOverlaps, mle->headNum - 1, kRscErrHeadOverlaps));
  return ReadArray(c, p.cb, mle->nozzleLineOffsets, mle->nozzleLineNum, kRscErrLineOffsets);
}

// Section 4, read only from 1.3. The NLM head kinds must be loaded first, because RLS copies them
// from the array NLM_GetHeadKindOfNozzleLinePointer returns along with its line count and presence
// flag.
uint32_t NozzleLineBlocks(Parse& p, RSC_CURSOR& c) {
  RSC_TRY(YDS_LoadResolutionBetweenNozzles(&c, p.ctx->yds));
  RSC_TRY(YDS_LoadHeadColumnOfNozzleLine(&c, p.ctx->yds));
  RSC_TRY(NLM_LoadHeadKindOfNozzleLine(&c, p.ctx->nlm));
  uint16_t lines = 0;
  uint8_t present = 0;
  const uint16_t* kinds = NLM_GetHeadKindOfNozzleLinePointer(&lines, &present, p.ctx->nlm);
  return RLS_CopyHeadKindOfNozzleLine(kinds, lines, present, p.ctx->rls);
}

// Each matrix has at least its two header bytes, so 2 x count bytes are checked before count
// records are allocated. modelMatrixNum is set straight after the allocation, so FreeIcmTable
// walks the entries even when a later matrix fails.
uint32_t ReadMatrices(Parse& p, RSC_CURSOR& c, int16_t count) {
  RSC_ICM_TABLE* icm = p.ctx->icm;
  if (count <= 0) return 0;
  if (!c.Has(uint64_t{2} * static_cast<uint64_t>(count))) return kRscErrFormat;
  icm->modelMatrices = EngineAlloc<RSC_MODEL_MATRIX>(p.cb, static_cast<uint64_t>(count));
  if (icm->modelMatrices == nullptr) return kRscErrModelTable;
  icm->modelMatrixNum = count;
  for (int i = 0; i < count; ++i) {
    RSC_MODEL_MATRIX& m = icm->modelMatrices[i];
    if (!c.I8(&m.rows) || !c.I8(&m.columns)) return kRscErrFormat;
    // rows x columns bytes follow; a product of 0 leaves bytes null, and a negative one, such as
    // rows 3 and columns -2, is rejected.
    const int product = m.rows * m.columns;
    if (product < 0) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, m.bytes, product, kRscErrModelTable));
  }
  return 0;
}

// Like ReadMatrices, with at least 3 bytes per pattern (i8 planes, i16 n). From 1.4 each pattern
// starts with a u32 flags word whose bit 0 adds n extra bytes after the planes x n bytes; earlier
// the flags stay 0 and no extra bytes are read.
uint32_t ReadPatterns(Parse& p, RSC_CURSOR& c, int16_t count) {
  RSC_ICM_TABLE* icm = p.ctx->icm;
  if (count <= 0) return 0;
  if (!c.Has(uint64_t{3} * static_cast<uint64_t>(count))) return kRscErrFormat;
  icm->modelPatterns = EngineAlloc<RSC_MODEL_PATTERN>(p.cb, static_cast<uint64_t>(count));
  if (icm->modelPatterns == nullptr) return kRscErrModelTable;
  icm->modelPatternNum = count;
  for (int i = 0; i < count; ++i) {
    RSC_MODEL_PATTERN& m = icm->modelPatterns[i];
    uint32_t flags = 0;
    if (p.v14 && !c.U32(&flags)) return kRscErrFormat;
    if (!c.I8(&m.planes) || !c.I16(&m.n)) return kRscErrFormat;
    const int product = m.planes * m.n;
    if (product < 0) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, m.bytes, product, kRscErrModelTable));
    if ((flags & 1) != 0) {
      if (m.n < 0) return kRscErrFormat;
      RSC_TRY(ReadArray(c, p.cb, m.extra, m.n, kRscErrModelTable));
    }
  }
  return 0;
}

// Section 5. Each set flag bit announces a count, read in slot order; the arrays then follow as
// bits 0-4, matrices (8), patterns (9), 5, 6. An unset bit keeps its count at 0, so its array
// stays null: f = 0x8019 (bits 0, 3, 4, 15) reads only the count of bit 0, since bit 15 drops bits
// 3 and 4.
uint32_t ModelTables(Parse& p, RSC_CURSOR& c) {
  RSC_ICM_TABLE* icm = p.ctx->icm;
  const uint16_t f = p.tableFlags;
  const bool bit15 = (f & 0x8000) != 0;
  // Counts in stream order; bits 3, 4 and 6 carry none under bit 15.
  struct CountSlot {
    int bit;
    int16_t* count;
  };
  const CountSlot slots[] = {{0, &icm->modelWords0Num}, {1, &icm->modelWords1Num}, {2, &icm->modelWords2Num},
                             {3, &icm->modelBytes3Num}, {4, &icm->modelBytes4Num}, {8, &icm->modelMatrixNum},
                             {9, &icm->modelPatternNum}, {5, &icm->modelBytes5Num}, {6, &icm->modelBytes6Num}};
  int16_t counts[16] = {};
  for (const CountSlot& s : slots) {
    if ((f & (1u << s.bit)) == 0) continue;
    if (bit15 && (s.bit == 3 || s.bit == 4 || s.bit == 6)) continue;
    uint16_t n = 0;
    // Counts are read unsigned and must fit the int16_t count fields.
    if (!c.U16(&n) || n > INT16_MAX) return kRscErrFormat;
    counts[s.bit] = static_cast<int16_t>(n);
  }
  RSC_TRY(ReadArray(c, p.cb, icm->modelWords0, counts[0], kRscErrModelTable));
  icm->modelWords0Num = counts[0];
  RSC_TRY(ReadArray(c, p.cb, icm->modelWords1, counts[1], kRscErrModelTable));
  icm->modelWords1Num = counts[1];
  RSC_TRY(ReadArray(c, p.cb, icm->modelWords2, counts[2], kRscErrModelTable));
  icm->modelWords2Num = counts[2];
  RSC_TRY(ReadArray(c, p.cb, icm->modelBytes3, counts[3], kRscErrModelTable));
  icm->modelBytes3Num = counts[3];
  RSC_TRY(ReadArray(c, p.cb, icm->modelBytes4, counts[4], kRscErrModelTable));
  icm->modelBytes4Num = counts[4];
  RSC_TRY(ReadMatrices(p, c, counts[8]));
  RSC_TRY(ReadPatterns(p, c, counts[9]));
  RSC_TRY(ReadArray(c, p.cb, icm->modelBytes5, counts[5], kRscErrModelTable));
  icm->modelBytes5Num = counts[5];
  RSC_TRY(ReadArray(c, p.cb, icm->modelBytes6, counts[6], kRscErrModelTable));
  icm->modelBytes6Num = counts[6];
  return 0;
}

// Each group has at least its two i16 header words, checked as 4 x count bytes before allocating.
// values follow only when none of flag bits 0x4000, 0x200, 0x8 and 0x4 (mask 0x420C) are set; then
// come the optional fixed-size parts for 0x40 (4 bytes), 0x4000 (6 bytes) and 0x200 (3 bytes), in
// that order.
uint32_t NozzleGroups(Parse& p, RSC_CURSOR& c, int16_t count) {
  RSC_ICM_TABLE* icm = p.ctx->icm;
  if (count <= 0) return 0;
  if (!c.Has(uint64_t{4} * static_cast<uint64_t>(count))) return kRscErrFormat;
  icm->nozzleGroups = EngineAlloc<RSC_NOZZLE_GROUP>(p.cb, static_cast<uint64_t>(count));
  if (icm->nozzleGroups == nullptr) return kRscErrNozzleGroups;
  // Set right after allocation so FreeIcmTable can walk the groups if a later one fails.
  icm->nozzleGroupNum = count;
  for (int i = 0; i < count; ++i) {
    RSC_NOZZLE_GROUP& g = icm->nozzleGroups[i];
    if (!c.I16(&g.groupFlags) || !c.I16(&g.valueNum)) return kRscErrFormat;
    const auto flags = static_cast<uint16_t>(g.groupFlags);
    if ((flags & 0x420C) == 0) RSC_TRY(ReadArray(c, p.cb, g.values, g.valueNum, kRscErrNozzleGroups));
    if ((flags & 0x40) != 0) {
      // The size check comes before the allocation, so the unchecked reads that fill the part
      // cannot run short.
      if (!c.Has(4)) return kRscErrFormat;
      g.part40 = EngineAlloc<RSC_GROUP_PART40>(p.cb);
      if (g.part40 == nullptr) return kRscErrNozzleGroups;
      c.U16(&g.part40->a), c.U8(&g.part40->b), c.U8(&g.part40->c);
    }
    if ((flags & 0x4000) != 0) {
      if (!c.Has(6)) return kRscErrFormat;
      g.part4000 = EngineAlloc<RSC_GROUP_PART4000>(p.cb);
      if (g.part4000 == nullptr) return kRscErrNozzleGroups;
      c.U16(&g.part4000->a), c.U16(&g.part4000->b), c.U16(&g.part4000->c);
    }
    if ((flags & 0x200) != 0) {
      if (!c.Has(3)) return kRscErrFormat;
      g.part200 = EngineAlloc<RSC_GROUP_PART200>(p.cb);
      if (g.part200 == nullptr) return kRscErrGroupPart200;
      c.U16(&g.part200->a), c.U8(&g.part200->b);
    }
  }
  return 0;
}

// Item 5 of the unit: the seven paper-source lists and the switches they set.
uint32_t SourceLists(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_ICM_TABLE* icm = p.ctx->icm;
  const int n = p.paperSources, r = p.rank;
  int8_t valueB = 0;
  uint32_t u = 0;
  if (!ReadSourceList(c, n, r, &mle->sourceValueA) || !ReadSourceList(c, n, r, &valueB) ||
      !ReadSourceList(c, n, r, &icm->ignoreRasterTop) || !ReadSourceList(c, n, r, &icm->ignoreRasterBottom) ||
      !ReadSourceList(c, n, r, &mle->minimumLength) || !ReadSourceList(c, n, r, &mle->preBufferRaster) ||
      !ReadSourceList(c, n, r, &u))
    return kRscErrFormat;
  mle->sourceValueB = valueB;
  // The unit flags are kept in the ICM and MLE tables and in the context, where ColorTables,
  // UnitRecords and UnitBlocks read them; bit 12 sets unitFlag1000, bits 16 and 17 switch LHT and
  // SSS on or off, and bit 18 tells RLS whether discharge-timing areas exist.
  icm->unitFlags = mle->unitFlags = p.ctx->unitFlags = u;
  mle->unitFlag1000 = (u >> 12) & 1;
  LHT_SetOnOff(static_cast<uint8_t>((u >> 16) & 1), p.ctx->lht);
  // LHT gets one virtual nozzle array per colour; colorNum was set by UnitEntry before this call.
  LHT_SetVirtualNozzleArrayNum(icm->colorNum, p.ctx->lht);
  SSS_SetOnOff(static_cast<uint8_t>((u >> 17) & 1), p.ctx->sss);
  RLS_SetArrayOfNozzleAreaOfDischargeTimingExistence(static_cast<int32_t>((u >> 18) & 1), p.ctx->rls);
  return 0;
}

uint32_t ColorTables(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_ICM_TABLE* icm = p.ctx->icm;
  const uint32_t u = p.ctx->unitFlags;
  const int nc = icm->colorNum;
  // With flag 0x200 there are NC codes, otherwise NC per head: NC = 4 and H = 2 give 8. The MLE
  // table copies the first min(codes, NC) bytes straight from c.p without moving the cursor; the
  // ICM table then reads all codes, which advances it.
  const int64_t codes = (u & 0x200) != 0 ? nc : int64_t{nc} * mle->headNum;
  // The scheduler's copy holds the first NC codes (fewer when there are).
  const int64_t first = codes < nc ? codes : nc;
  if (first > 0) {
    // Codes are one byte each, so this checks the whole list before the peek reads its first
    // bytes.
    if (!c.Has(static_cast<uint64_t>(codes))) return kRscErrFormat;
    mle->colorCodes = EngineAlloc<uint8_t>(p.cb, static_cast<uint64_t>(first));
    if (mle->colorCodes == nullptr) return kRscErrColorCodes;
    for (int64_t i = 0; i < first; ++i) mle->colorCodes[i] = c.p[i];
  }
  RSC_TRY(ReadArray(c, p.cb, icm->colorCodes, codes, kRscErrColorCodes));
  // From 1.3 the per-line code list goes to YDS, NLM and RLS here; a split unit (0x200) hands over
  // its split codes in UnitRecords instead.
  if (p.v13 && (u & 0x200) == 0) {
    const auto n = static_cast<uint32_t>(codes < 0 ? 0 : codes);
    RSC_TRY(YDS_SetZrasColorCodeInOrderOfNozzleLine(n, icm->colorCodes, p.ctx->yds));
    RSC_TRY(NLM_SetZrasColorCodeInOrderOfNozzleLine(n, icm->colorCodes, p.ctx->nlm));
    RSC_TRY(RLS_SetZrasColorCodeInOrderOfNozzleLine(n, icm->colorCodes, p.ctx->rls));
  }
  // One colour value per colour.
  return ReadArray(c, p.cb, mle->colorValues, nc, kRscErrColorValues);
}

// Items 8-13 of the unit: the records its flags announce.
uint32_t UnitRecords(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_ICM_TABLE* icm = p.ctx->icm;
  const uint32_t u = p.ctx->unitFlags;
  if ((u & 0x800) != 0) {
    // Flag 0x800 brings exactly eight bytes.
    RSC_TRY(ReadArray(c, p.cb, icm->unitBytes800, 8, kRscErrUnitBytes800));
    mle->unitFlag800 = 1;
  }
  if ((u & 0x2000) != 0) {
    RSC_RECORD2000* r = icm->record2000 = EngineAlloc<RSC_RECORD2000>(p.cb);
    if (r == nullptr) return kRscErrRecord2000;
    // At least one value is required; the overlap list has n x overlapNum entries, so n = 2 with 3
    // overlaps gives 6.
    if (!c.U16(&r->value) || !c.U16(&r->n) || r->n < 1) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->values, r->n, kRscErrRecord2000));
    RSC_TRY(ReadArray(c, p.cb, r->overlaps, int64_t{r->n} * icm->overlapNum, kRscErrRecord2000));
  }
  if ((u & 0x400) != 0) {
    RSC_RECORD400* r = icm->record400 = EngineAlloc<RSC_RECORD400>(p.cb);
    if (r == nullptr) return kRscErrRecord400;
    if (!c.U32(&r->value1) || !c.U32(&r->value2) || !c.U32(&r->value3) || !c.U16(&r->value4) || !c.U16(&r->n))
      return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->bytes, r->n, kRscErrRecord400));
  }
  if ((u & 0x200) != 0) {
    RSC_SPLIT_RECORD* r = icm->splitRecord = EngineAlloc<RSC_SPLIT_RECORD>(p.cb);
    if (r == nullptr) return kRscErrSplitRecord;
    if (!c.U8(&r->value) || !c.U16(&r->splitNum) || r->splitNum < 1) return kRscErrFormat;
    const int64_t colours = icm->colorNum < 0 ? 0 : icm->colorNum;
    // The split table holds H x NC x S codes: 2 heads, 4 colours and 2 splits give 16.
    const int64_t n = int64_t{mle->headNum} * colours * r->splitNum;
    // The nozzle-line order reads one head's codes (colours x splits); a
    // unit without heads has no code table to read them from.
    if (n < colours * r->splitNum) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->codes, n, kRscErrSplitRecord));
    // A split head has S times the nozzles (and overlaps) of its count.
    for (int h = 0; h < mle->headNum; ++h) {
      // The head counts are scaled in place, so NozzleNumbersFit and every later user see split
      // counts: 180 nozzles with S = 2 become 360, and a result above 65535 is rejected because
      // the arrays are u16.
      const uint32_t nozzles = uint32_t{mle->headNozzles[h]} * r->splitNum;
      if (nozzles > UINT16_MAX) return kRscErrFormat;
      mle->headNozzles[h] = static_cast<uint16_t>(nozzles);
      if (h + 1 < mle->headNum) {
        const uint32_t overlap = uint32_t{mle->headOverlaps[h]} * r->splitNum;
        if (overlap > UINT16_MAX) return kRscErrFormat;
        mle->headOverlaps[h] = static_cast<uint16_t>(overlap);
      }
    }
    if (p.v13) {
      RSC_TRY(YDS_SetZrasColorCodeInOrderOfNozzleLineForSplit(icm->colorNum, r->splitNum, r->codes, p.ctx->yds));
      RSC_TRY(NLM_SetZrasColorCodeInOrderOfNozzleLineForSplit(icm->colorNum, r->splitNum, r->codes, p.ctx->nlm));
      RSC_TRY(RLS_SetZrasColorCodeInOrderOfNozzleLineForSplit(icm->colorNum, r->splitNum, r->codes, p.ctx->rls));
    }
  }
  if ((u & 0x100) != 0) {
    RSC_RECORD100* r = icm->record100 = EngineAlloc<RSC_RECORD100>(p.cb);
    if (r == nullptr) return kRscErrRecord100;
    if (!c.U16(&r->value) || !c.U16(&r->n) || r->n < 1) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->values, r->n, kRscErrRecord100));
  }
  if ((u & 0x40) != 0) {
    // One record is shared by the ICM and MLE tables; FreeMleTable frees it and FreeIcmTable only
    // clears its pointer.
    RSC_RECORD40* r = mle->record40 = icm->record40 = EngineAlloc<RSC_RECORD40>(p.cb);
    if (r == nullptr) return kRscErrRecord40;
    if (!c.U16(&r->value) || !c.I16(&r->n)) return kRscErrFormat;
    // Four bytes per entry across the three arrays are checked before any of them is allocated.
    if (r->n > 0 && !c.Has(uint64_t{4} * static_cast<uint64_t>(r->n))) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->codes, r->n, kRscErrRecord40));
    RSC_TRY(ReadArray(c, p.cb, r->values, r->n, kRscErrRecord40));
    RSC_TRY(ReadArray(c, p.cb, r->shifts, r->n, kRscErrRecord40));
  }
  return 0;
}

// The scheduler numbers a head's nozzles, and the heads' nozzles in one
// row, as signed 16-bit values: every head (split heads counted whole) and
// the row of all heads, overlaps taken once, must fit them.
uint32_t NozzleNumbersFit(const RSC_MLE_TABLE* mle) {
  int64_t row = 0;
  for (int h = 0; h < mle->headNum; ++h) {
    if (mle->headNozzles[h] > INT16_MAX) return kRscErrFormat;
    // Each overlap is taken once by subtracting it from the following head: heads of 180 and 180
    // nozzles with an overlap of 10 give a row of 350.
    row += mle->headNozzles[h] - (h > 0 ? int64_t{mle->headOverlaps[h - 1]} : 0);
  }
  return row > INT16_MAX ? kRscErrFormat : 0;
}

// Items 14-20: attribute blocks, complement blocks, footer split, unit array.
uint32_t UnitBlocks(Parse& p, RSC_CURSOR& c) {
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_ICM_TABLE* icm = p.ctx->icm;
  const uint32_t u = p.ctx->unitFlags;
  // The attribute blocks come in fixed order, LHT, SSS, RLS, then the complement blocks for
  // 0x80000 and 0x200000, read in format 1 from 1.4 and 0 before, into the holder
  // RSC_GetResourceData allocated.
  RSC_TRY(LHT_LoadFromResource(&c, p.major, p.minor, p.ctx->lht));
  icm->stackedHTEachNozzleLine = LHT_GetStackedHTEachNozzleLineFlag(p.ctx->lht);
  RSC_TRY(SSS_LoadFromResource(&c, p.ctx->sss));
  RSC_TRY(RLS_LoadNozzleAreaOfEachDischargeTiming(&c, p.ctx->rls));
  const auto format = static_cast<int8_t>(p.v14 ? 1 : 0);
  if ((u & 0x80000) != 0)
    RSC_TRY(LNC_LoadUnitResource(kLncModulePmc, icm->complementResources, &c, format, p.cb));
  if ((u & 0x200000) != 0)
    RSC_TRY(LNC_LoadUnitResource(kLncModuleCms, icm->complementResources, &c, format, p.cb));
  // Without flag 0x20 the footer split stays off with a repeat of 2; with it the repeat is read
  // and the split enabled.
  mle->footerSplitEnable = 0;
  mle->footerSplitRepeat = 2;
  if ((u & 0x20) != 0) {
    if (!c.U8(&mle->footerSplitRepeat)) return kRscErrFormat;
    mle->footerSplitEnable = 1;
  }
  int64_t count;
  // With 0x80 the array has rows x width entries, rows being the colour count, or record40's count
  // under 0x40: 4 colours and width 3 give 12. Otherwise it has one entry per nozzle group, and
  // the width UnitEntry stored is overwritten with that count.
  if ((u & 0x80) != 0) {
    int64_t rows = icm->colorNum;
    if ((u & 0x40) != 0) {
      if (icm->record40 == nullptr) return kRscErrNoRecord40;
      rows = icm->record40->n;
    }
    count = rows < 0 ? 0 : rows * icm->unitArrayWidth;
  } else {
    count = icm->nozzleGroupNum < 0 ? 0 : icm->nozzleGroupNum;
    icm->unitArrayWidth = static_cast<uint16_t>(count);
  }
  return ReadArray(c, p.cb, icm->unitArray, count, kRscErrUnitArray);
}

// Item 23: the job's group of mode references into the four kind slots, and
// the distinct references numbered in slot order.
uint32_t ModeReferences(Parse& p, RSC_CURSOR& c) {
  // There are P groups, each with one reference per set bit among the low four of kindMask; every
  // group is read to keep the stream aligned, but only the job's group is kept. From 1.2 an id and
  // variant both all ones leave the slot empty; before 1.2 every announced kind is present.
  RSC_MLE_TABLE* mle = p.ctx->mle;
  RSC_MODE_REF slot[4] = {};
  bool present[4] = {};
  for (int g = 0; g < p.paperSources; ++g) {
    for (int k = 0; k < 4; ++k) {
      if ((p.kindMask & (1u << k)) == 0) continue;
      RSC_MODE_REF ref = {0, 0};
      if (!c.U32(&ref.id) || (p.v12 && !c.U32(&ref.variant))) return kRscErrFormat;
      if (g != p.rank) continue;
      const bool absent = p.v12 && ref.id == 0xFFFFFFFFu && ref.variant == 0xFFFFFFFFu;
      slot[k] = ref;
      present[k] = !absent;
    }
  }
  mle->modeNum = 0;
  for (int k = 0; k < 4; ++k) {
    mle->modeIndex[k] = -1;
    if (!present[k]) continue;
    int r = 0;
    while (r < mle->modeNum && (p.refs[r].id != slot[k].id || p.refs[r].variant != slot[k].variant)) ++r;
    // Distinct references are numbered in slot order: references A, B, A in slots 0, 1, 3 give
    // refs {A, B}, modeIndex {0, 1, -1, 0} and modeNum 2.
    if (r == mle->modeNum) p.refs[mle->modeNum++] = slot[k];
    mle->modeIndex[k] = static_cast<int16_t>(r);
  }
  return 0;
}

// Parses the selected unit on a cursor bounded by its listed size, in stream order, which also
// meets the data needs: SourceLists uses colorNum, ColorTables and UnitRecords use the unit flags
// SourceLists stores, and NozzleNumbersFit runs after split scaling. ModeReferences runs last and
// leaves p.refs for the microweave reader.
uint32_t UnitEntry(Parse& p, RSC_CURSOR& c) {
  RSC_ICM_TABLE* icm = p.ctx->icm;
  RSC_MLE_TABLE* mle = p.ctx->mle;
  uint16_t hRes, vRes, dotBits, mir, overlap, sourceMask, width;
  int16_t groups, bytes, colors;
  if (!c.U16(&hRes) || !c.U16(&vRes) || !c.U16(&dotBits) || !c.U16(&mir) || !c.U16(&overlap) ||
      !c.U32(&mle->scheduleFlags) || !c.I16(&groups) || !c.I16(&bytes) || !c.I16(&colors) ||
      !c.U16(&sourceMask) || !c.U16(&p.kindMask) || !c.U16(&width))
    return kRscErrFormat;
  // Later modules divide by the resolutions and size rows by the dot bits.
  if (hRes == 0 || vRes == 0 || (dotBits != 1 && dotBits != 2) || overlap > INT16_MAX) return kRscErrFormat;
  icm->horizontalResolution = p.ctx->rbm->horizontalResolution = hRes;
  icm->verticalResolution = mle->verticalResolution = vRes;
  icm->dotBits = p.ctx->rbm->dotBits = dotBits;
  p.ctx->zras->dotBits = static_cast<uint8_t>(dotBits);
  icm->mirNum = mle->mirNum = mir;
  icm->overlapNum = static_cast<int16_t>(overlap);
  p.ctx->rbm->overlapNum = overlap;
  icm->colorNum = mle->colorNum = colors;
  icm->unitArrayWidth = width;

  const uint32_t source = p.ctx->owner->paperSource;
  const uint32_t mask = sourceMask & 0x1Fu;
  // The paper source must be 0-4 with its bit set in the low five bits of the mask; P counts the
  // set bits and rank counts those below the source, so mask 0b10110 and source 2 give P = 3 and
  // rank 1, and each paper-source list keeps its second entry.
  if (source > 4 || (mask & (1u << source)) == 0) return kRscErrPaperSource;
  p.paperSources = std::popcount(mask);
  p.rank = std::popcount(mask & ((1u << source) - 1));
  p.modeKinds = std::popcount(p.kindMask & 0xFu);

  RSC_TRY(NozzleGroups(p, c, groups));
  RSC_TRY(ReadArray(c, p.cb, icm->unitBytes, bytes, kRscErrUnitBytes));
  icm->unitBytesNum = bytes < 0 ? 0 : bytes;
  // Kind bit 3 adds the auto-bottom offset; bit 1 or 2 adds the two mode-kind values.
  if ((p.kindMask & 0x8) != 0 && !c.U32(&mle->autoBottomOffset)) return kRscErrFormat;
  if ((p.kindMask & 0x6) != 0 && (!c.U32(&icm->modeKindValue1) || !c.U32(&icm->modeKindValue2)))
    return kRscErrFormat;
  RSC_TRY(SourceLists(p, c));
  RSC_TRY(ColorTables(p, c));
  RSC_TRY(UnitRecords(p, c));
  RSC_TRY(NozzleNumbersFit(mle));
  RSC_TRY(UnitBlocks(p, c));
  const int n = p.paperSources, r = p.rank;
  if (!ReadSourceList(c, n, r, &mle->htMaskSwitchStart) || !ReadSourceList(c, n, r, &mle->brsCalcMethod) ||
      !ReadSourceList(c, n, r, &mle->htMaskSwitchOffset))
    return kRscErrFormat;
  // One used-head byte per head.
  RSC_TRY(ReadArray(c, p.cb, icm->useHead, mle->headNum, kRscErrUseHead));
  icm->useHeadNum = static_cast<uint32_t>(mle->headNum);
  return ModeReferences(p, c);
}

// bufferingMargin uses the paperSources and rank UnitEntry set, so this section must be parsed
// after the unit. The M value is a u32 from 1.2 and a single byte before.
uint32_t CommandSection(Parse& p, RSC_CURSOR& c) {
  RSC_ZRAS_TABLE* z = p.ctx->zras;
  uint16_t n = 0;
  if (!ReadSourceList(c, p.paperSources, p.rank, &p.ctx->icm->bufferingMargin) || !c.U8(&z->dotSize))
    return kRscErrFormat;
  if (p.v12) {
    if (!c.U32(&z->commandMValue)) return kRscErrFormat;
  } else {
    uint8_t m = 0;
    if (!c.U8(&m)) return kRscErrFormat;
    z->commandMValue = m;
  }
  if (!c.I8(&z->rleParameter) || !c.U16(&n) || !c.U16(&z->resolutionBase) || !c.U16(&z->resolutionH) ||
      !c.U16(&z->resolutionV) || !c.U16(&p.ctx->rbm->commandResolution) || !c.U16(&z->commandFlags))
    return kRscErrFormat;
  // The n F bytes are copied into the fixed commandFBytes array, so n must fit it; zero H, V and
  // command resolutions are rejected.
  if (n > sizeof z->commandFBytes || z->resolutionH == 0 || z->resolutionV == 0 ||
      p.ctx->rbm->commandResolution == 0)
    return kRscErrFormat;
  // Flag bit 2 sets multiRowRaster; bit 0 adds a colour remap of num codes and num replacements,
  // with 2 x num bytes checked before either is allocated.
  p.ctx->icm->multiRowRaster = (z->commandFlags & 0x4) != 0 ? 1 : 0;
  z->commandFNum = static_cast<int16_t>(n);
  if (!c.Bytes(z->commandFBytes, n)) return kRscErrFormat;
  if ((z->commandFlags & 0x1) != 0) {
    RSC_COLOR_REMAP* r = z->colorRemap = EngineAlloc<RSC_COLOR_REMAP>(p.cb);
    if (r == nullptr) return kRscErrColorRemap;
    if (!c.I16(&r->num)) return kRscErrFormat;
    if (r->num > 0 && !c.Has(uint64_t{2} * static_cast<uint64_t>(r->num))) return kRscErrFormat;
    RSC_TRY(ReadArray(c, p.cb, r->codes, r->num, kRscErrColorRemap));
    RSC_TRY(ReadArray(c, p.cb, r->replacements, r->num, kRscErrColorRemap));
  }
  return 0;
}

}  // namespace

// Works on a copy of the cursor and writes it back only on success, so a failed read leaves the
// caller's position unchanged. Two arrays of n follow, so 2n bytes are checked first; a negative n
// reads nothing and records 0.
uint32_t RSC_GetChangeInkResource(const IRACS_ENGINE_CALLBACKS* callbacks, RSC_ICM_TABLE* icm, RSC_CURSOR* cursor) {
  RSC_CURSOR c = *cursor;
  int16_t n = 0;
  if (!c.I16(&n)) return kRscErrFormat;
  if (n > 0 && !c.Has(uint64_t{2} * static_cast<uint64_t>(n))) return kRscErrFormat;
  RSC_TRY(ReadArray(c, callbacks, icm->changeInkFrom, n, kRscErrChangeInk));
  RSC_TRY(ReadArray(c, callbacks, icm->changeInkTo, n, kRscErrChangeInk));
  icm->changeInkNum = n < 0 ? 0 : n;
  *cursor = c;
  return 0;
}

// Walks the sections in stream order on the caller's cursor, advancing it; the ICM table is given
// a pointer to the MLE table through headNumRef.
uint32_t RSC_GetResourceData(RSC_CONTEXT* context, RSC_CURSOR* cursor, int16_t major, int16_t minor) {
  Parse p{};
  p.ctx = context;
  p.cb = &context->callbacks;
  p.major = major;
  p.minor = minor;
  p.v12 = AtLeast(major, minor, 2);
  p.v13 = AtLeast(major, minor, 3);
  p.v14 = AtLeast(major, minor, 4);
  RSC_CURSOR& c = *cursor;
  RSC_ICM_TABLE* icm = context->icm;
  icm->headNumRef = context->mle;

  RSC_TRY(ModelBlock(p, c));
  if (!c.U16(&p.tableFlags) || !c.Skip(12)) return kRscErrFormat;
  RSC_TRY(HeadArrays(p, c));
  if (p.v13) RSC_TRY(NozzleLineBlocks(p, c));
  RSC_TRY(ModelTables(p, c));

  // The holder is allocated whether or not flag 0x400 is set, because the unit blocks under flags
  // 0x80000 and 0x200000 load into it too, and FreeIcmTable releases it.
  icm->complementResources = EngineAlloc<LNC_RESOURCE_HOLDER>(p.cb);
  if (icm->complementResources == nullptr) return kRscErrHolder;
  if ((p.tableFlags & 0x400) != 0)
    RSC_TRY(LNC_LoadModelResource(kLncModulePmc, icm->complementResources, &c, static_cast<int8_t>(p.v14 ? 1 : 0),
                                  p.cb));
  RSC_TRY(RSC_GetChangeInkResource(p.cb, icm, &c));

  int16_t units = 0;
  // Four reserved bytes precede the unit count. SelectEntry leaves c at the first entry; after
  // UnitEntry parses the chosen one on its own cursor, c skips the total size of all entries to
  // reach section 10.
  if (!c.Skip(4) || !c.I16(&units)) return kRscErrFormat;
  RSC_CURSOR unit{};
  uint64_t total = 0;
  RSC_TRY(SelectEntry(c, p, units, kRscErrUnit, &unit, &total));
  RSC_TRY(UnitEntry(p, unit));
  if (!c.Skip(total)) return kRscErrFormat;

  // mle->modeNum and p.refs were filled by ModeReferences during UnitEntry.
  RSC_TRY(RSC_GetMWUnitResource(p.cb, context->mle, p.refs, &c, major, minor));

  int16_t sections = 0;
  if (!c.I16(&sections)) return kRscErrFormat;
  RSC_CURSOR command{};
  // The command directory is the last section: only the chosen section is parsed, and nothing
  // after it is read.
  RSC_TRY(SelectEntry(c, p, sections, kRscErrCommand, &command, &total));
  return CommandSection(p, command);
}
