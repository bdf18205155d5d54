/*
 * Builds and frees an intent's dither data: per area and output colour, a threshold matrix laid
 * out for the binariser, per-block UBEC thresholds and ranks, and the matrix offsets. The manager
 * builds areas in order and passes itself to each area, so a colour whose resource matrix matches
 * one already built reuses that pointer instead of building a copy; dataNum counts only newly
 * built colours. Because pointers are shared, deletion goes through FreeOnce, which frees each
 * distinct pointer once and nulls every slot holding it. The manager runs it over all areas before
 * deleting each area's record. The getters bound area and colour index and return null outside
 * them.
 */
#include "halftone/data/JFKZRAS2DthData.h"

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/data/JFKZRAS2SmlData.h"

namespace {

// The resource getters return this for a missing value, and the search below returns it for no
// match.
constexpr uint32_t kNone = 0xFFFFFFFF;
// Colour slots per area; more output colours than this are rejected.
constexpr uint32_t kSlots = 12;

void FreeInfo(JFKDthSingleInfo* info, JFKMemMgr* mem) {
  JFKFreeMem(mem, info->thresh32);
  JFKFreeMem(mem, info);
}

void FreeUBEC(JFKDthUBECSingleInfo* info, JFKMemMgr* mem) {
  JFKFreeMem(mem, info->thresh);
  JFKFreeMem(mem, info->rank);
  JFKFreeMem(mem, info);
}

// Frees every object of the slots [first, last) once, clearing each later
// slot that points to it before moving on.
template <typename T>
void FreeOnce(T** slots[], size_t count, void (*release)(T*, JFKMemMgr*), JFKMemMgr* mem) {
  // Starting j at i nulls slot i as well, so every slot ends null and a later pass over the same
  // slots frees nothing.
  for (size_t i = 0; i < count; ++i) {
    T* p = *slots[i];
    if (p == nullptr) continue;
    for (size_t j = i; j < count; ++j)
      if (*slots[j] == p) *slots[j] = nullptr;
    release(p, mem);
  }
}

// The matrix of one colour as the binariser reads it, or null.
JFKDthSingleInfo* BuildInfo(const JFKDthResMgr* res, uint32_t area, uint32_t code, const JFKDthDataParam& prm,
                            JFKMemMgr* mem) {
  const uint32_t w = JFKGetDthResMgrSizeH(res, area, code);
  const uint32_t h = JFKGetDthResMgrSizeV(res, area, code);
  // Only 2- and 4-byte threshold entries are supported; an unknown size from the resource fails
  // here.
  if (w == kNone || h == kNone || (prm.bytes != 2 && prm.bytes != 4)) return nullptr;
  const uint32_t shiftV = JFKGetDthResMgrShiftV(res, area, code);
  // Every threshold is offset by prm.addition before it is stored.
  auto t = [&](uint32_t x, uint32_t y) { return JFKGetDthResMgrThresh(res, area, code, x, y) + prm.addition; };
  uint64_t stride = 0;
  uint64_t entries = 0;
  // With w = 5 and updatePixel = 4, stride is (4 + 5) & ~1 = 8, so each row holds 8 entries; with
  // updatePixel 0 or 1 the stride is just w.
  if (prm.order == 1) {
    stride = prm.updatePixel > 1 ? (uint64_t{prm.updatePixel} + w) & ~uint64_t{1} : w;
    entries = stride * h;
  } else if (prm.order == 2) {
    // Order 2 stores rows in pairs, so both sizes must be even; an odd size is recorded as
    // kJFKDthDataErrOddSize.
    if (w % 2 != 0 || h % 2 != 0) {
      JFKSetErrorInfo(kJFKDthDataErrOddSize);
      return nullptr;
    }
    stride = 2 * uint64_t{w};
    entries = uint64_t{w} * h;
  } else {
    return nullptr;
  }
  // The stride is kept as 32 bits in the info.
  if (stride > 0xFFFFFFFFu) return nullptr;
  // 16-bit entries are stored in whole u32 words.
  void* block = JFKAllocSmlRates(mem, prm.bytes == 2 ? (entries + 1) / 2 : entries);
  auto* info = static_cast<JFKDthSingleInfo*>(JFKAllocMem(mem, sizeof(JFKDthSingleInfo)));
  // If either allocation fails, both are released.
  if (block == nullptr || info == nullptr) {
    JFKFreeMem(mem, block);
    JFKFreeMem(mem, info);
    return nullptr;
  }
  *info = {w, h, JFKGetDthResMgrShiftH(res, area, code), shiftV, {static_cast<uint16_t*>(block)},
           static_cast<uint32_t>(stride)};
  auto put = [&](uint64_t i, uint32_t v) {
    if (prm.bytes == 2) {
      info->thresh16[i] = static_cast<uint16_t>(v);
    } else {
      info->thresh32[i] = v;
    }
  };
  for (uint32_t y = 0; y < h; ++y) {
    // In the w = 5, stride 8 example, entries 5..7 of row y hold thresholds x = 0..2 of row (y +
    // shiftV) mod h, so reads past the row's end continue into the shifted row.
    if (prm.order == 1) {
      // The row's W thresholds, then the start of the row shift V below.
      for (uint64_t k = 0; k < stride; ++k)
        put(y * stride + k, k < w ? t(static_cast<uint32_t>(k), y)
                                  : t(static_cast<uint32_t>((k - w) % w), static_cast<uint32_t>((y + uint64_t{shiftV}) % h)));
    } else if (y % 2 == 0) {
      // Only even rows write. Each x puts (x, y) then (x, y + 1) side by side at offset y * w,
      // which is (y / 2) * stride; with w = 4, rows 0 and 1 fill entries 0..7 as
      // (0,0),(0,1),(1,0),(1,1) and so on.
      for (uint32_t x = 0; x < w; ++x) {
        put(uint64_t{y} * w + 2 * uint64_t{x}, t(x, y));
        put(uint64_t{y} * w + 2 * uint64_t{x} + 1, t(x, y + 1));
      }
    }
  }
  return info;
}

// The per-block thresholds and ranks of one colour, or null.
JFKDthUBECSingleInfo* BuildUBEC(const JFKDthResMgr* res, uint32_t area, uint32_t code, const JFKDthDataParam& prm,
                                JFKMemMgr* mem) {
  // Block shapes by kind: 2 is 4x4, 3 is 4x2, 4 is 2x4; kind 1 takes its shape from the resource,
  // and kind 0 is rejected.
  static constexpr uint32_t kShape[5][2] = {{0, 0}, {0, 0}, {4, 4}, {4, 2}, {2, 4}};
  if (prm.bytes != 2 || prm.blockKind < 1 || prm.blockKind > 4) return nullptr;
  uint32_t bw = kShape[prm.blockKind][0];
  uint32_t bh = kShape[prm.blockKind][1];
  if (prm.blockKind == 1) {
    bw = JFKGetDthResMgrUBECBlockSizeH(res, area, code);
    bh = JFKGetDthResMgrUBECBlockSizeV(res, area, code);
  }
  const uint32_t w = JFKGetDthResMgrSizeH(res, area, code);
  const uint32_t h = JFKGetDthResMgrSizeV(res, area, code);
  if (bw == kNone || bh == kNone || w == kNone || h == kNone || bw == 0 || bh == 0) return nullptr;
  // Partial blocks are dropped: w = 10 with bw = 4 gives 2 blocks per row.
  const uint32_t perRow = w / bw;
  const uint32_t perCol = h / bh;
  const uint64_t n = uint64_t{bw} * bh;
  const uint64_t entries = uint64_t{perRow} * perCol * n;
  auto* info = static_cast<JFKDthUBECSingleInfo*>(JFKAllocMem(mem, sizeof(JFKDthUBECSingleInfo)));
  if (info == nullptr) return nullptr;
  *info = {bw, bh, perRow, perCol, JFKGetDthResMgrShiftH(res, area, code), JFKGetDthResMgrShiftV(res, area, code),
           JFKAllocSmlRates(mem, entries), JFKAllocSmlRates(mem, entries)};
  bool ok = info->thresh != nullptr && info->rank != nullptr;
  // i / n is the block index and i % n the cell within it; each cell's rank is written next to its
  // threshold.
  for (uint64_t i = 0; i < entries && ok; ++i) {
    info->thresh[i] = JFKGetDthResMgrUBECThresh(res, area, code, static_cast<uint32_t>(i / n),
                                                static_cast<uint32_t>(i % n), bw, bh, &info->rank[i]);
    ok = info->thresh[i] != kNone;
  }
  // A single missing threshold or a failed array allocation discards the whole info.
  if (!ok) {
    FreeUBEC(info, mem);
    return nullptr;
  }
  return info;
}

// An earlier slot laid out from the same matrix: earlier areas (the last
// one with a match), then this area's earlier colours. -1 when none.
int32_t SharedSlot(const JFKDthResMgr* res, const JFKZRAS2DthDataMgr* mgr, uint32_t area, uint32_t k,
                   const JFKClrMgr* clr, uint32_t colors, uint32_t& fromArea) {
  // The search compares resource matrix pointers, not threshold values.
  const JFKDthResParser* mine = JFKGetDthResMgrMatrix(res, area, static_cast<uint32_t>(JFKGetOutputColorCode(clr, k)));
  int32_t found = -1;
  for (uint32_t a = 0; a <= area; ++a) {
    // Earlier areas count only if they were built and a manager was given; with a null manager,
    // only this area's earlier colours are searched.
    if (a < area && (mgr == nullptr || mgr->data[a] == nullptr)) continue;
    // Earlier areas are searched over all colours, this area only over colours before k.
    for (uint32_t j = 0; j < (a < area ? colors : k); ++j)
      if (JFKGetDthResMgrMatrix(res, a, static_cast<uint32_t>(JFKGetOutputColorCode(clr, j))) == mine) {
        // Later matches overwrite earlier ones, so a match in this area wins over any earlier
        // area, and the highest matching colour index wins within an area.
        found = static_cast<int32_t>(j);
        fromArea = a;
      }
  }
  return found;
}

bool ResolveArea(const JFKZRAS2DthDataMgr* m, int32_t& area) {
  if (m == nullptr) return false;
  // A single-area manager maps any area to 0, so area 3 or -1 reads area 0.
  if (m->areaNum == 1) area = 0;
  return area >= 0 && area < m->areaNum;
}

}  // namespace

JFKZRAS2DthData* JFKCreateZRAS2DthData(const JFKDthResMgr* res, uint32_t area, const JFKDthDataParam& prm,
                                       JFKZRAS2DthDataMgr* mgr, const JFKClrMgr* clr, JFKMemMgr* mem) {
  const uint32_t colors = JFKGetOutputColorNum(clr);
  // dataType must be 1..3: bit 0 builds the binariser matrix and bit 1 the UBEC data, so 3 builds
  // both.
  if (res == nullptr || area >= JFKGetDthResAreaNum(res) || colors > kSlots || prm.dataType < 1 || prm.dataType > 3)
    return nullptr;
  auto* d = static_cast<JFKZRAS2DthData*>(JFKAllocMem(mem, sizeof(JFKZRAS2DthData)));
  if (d == nullptr) return nullptr;
  bool built[kSlots] = {};
  int32_t count = 0;
  bool ok = true;
  for (uint32_t k = 0; k < colors && ok; ++k) {
    uint32_t fromArea = area;
    const int32_t j = SharedSlot(res, mgr, area, k, clr, colors, fromArea);
    if (j >= 0) {
      // The source is either this record (colour j is already filled) or an earlier area's record.
      // Shared slots are neither marked built nor counted, so failure cleanup and dataNum leave
      // them out.
      const JFKZRAS2DthData* src = fromArea == area ? d : mgr->data[fromArea];
      d->info[k] = src->info[j];
      d->ubec[k] = src->ubec[j];
      continue;
    }
    const auto code = static_cast<uint32_t>(JFKGetOutputColorCode(clr, k));
    if (prm.dataType & 1) d->info[k] = BuildInfo(res, area, code, prm, mem);
    if (prm.dataType & 2) d->ubec[k] = BuildUBEC(res, area, code, prm, mem);
    // A colour fails only when neither kind was built; the first failure stops the loop.
    ok = d->info[k] != nullptr || d->ubec[k] != nullptr;
    built[k] = ok;
    count += ok ? 1 : 0;
  }
  if (!ok) {
    // Free only what this area built; shared infos belong to earlier areas.
    for (uint32_t k = 0; k < kSlots; ++k) {
      if (!built[k]) continue;
      if (d->info[k] != nullptr) FreeInfo(d->info[k], mem);
      if (d->ubec[k] != nullptr) FreeUBEC(d->ubec[k], mem);
    }
    JFKFreeMem(mem, d);
    return nullptr;
  }
  // Only newly built colours are added, so dataNum is the number of distinct infos the manager
  // owns.
  if (mgr != nullptr) mgr->dataNum += count;
  return d;
}

uint32_t JFKDeleteZRAS2DthData(JFKZRAS2DthData* d, JFKMemMgr* mem) {
  if (d == nullptr) return kJFKDthDataErrNull;
  // FreeOnce frees pointers shared between colours of this area once; pointers shared with other
  // areas must already have been nulled by the manager's deletion.
  JFKDthSingleInfo** infos[kSlots];
  JFKDthUBECSingleInfo** ubecs[kSlots];
  for (uint32_t k = 0; k < kSlots; ++k) {
    infos[k] = &d->info[k];
    ubecs[k] = &d->ubec[k];
  }
  FreeOnce(infos, kSlots, FreeInfo, mem);
  FreeOnce(ubecs, kSlots, FreeUBEC, mem);
  return JFKFreeMem(mem, d);
}

JFKDthOffSingleInfo* JFKCreateZRAS2DthOffData(const JFKDthResMgr* res, uint32_t area, const JFKClrMgr* clr,
                                              JFKMemMgr* mem) {
  const uint32_t colors = JFKGetOutputColorNum(clr);
  if (res == nullptr || colors > kSlots) return nullptr;
  // All twelve slots are allocated, but only the first `colors` slots are filled.
  auto* off = static_cast<JFKDthOffSingleInfo*>(JFKAllocMem(mem, kSlots * sizeof(JFKDthOffSingleInfo)));
  if (off == nullptr) return nullptr;
  for (uint32_t k = 0; k < colors; ++k) {
    const auto code = static_cast<uint32_t>(JFKGetOutputColorCode(clr, k));
    off[k] = {JFKGetDthResMgrOffsetH(res, area, code), JFKGetDthResMgrOffsetV(res, area, code)};
    // One colour without an offset fails the whole area.
    if (off[k].x == kNone || off[k].y == kNone) {
      JFKFreeMem(mem, off);
      return nullptr;
    }
  }
  return off;
}

uint32_t JFKDeleteZRAS2DthOffData(JFKDthOffSingleInfo* off, JFKMemMgr* mem) {
  return off == nullptr ? kJFKDthOffDataErrNull : JFKFreeMem(mem, off);
}

// Areas are built in index order and each gets m, so SharedSlot can reuse earlier areas' infos. An
// area whose data or offsets fail leaves a null slot and m is still returned; the caller checks
// the areas it needs.
JFKZRAS2DthDataMgr* JFKCreateZRAS2DthDataMgr(const JFKResReadController* ctrl, uint32_t intent, uint32_t order,
                                             uint32_t addition, uint32_t bytes, uint32_t updatePixel,
                                             uint32_t blockKind, uint32_t dataType, const JFKClrMgr* clr,
                                             JFKMemMgr* mem) {
  auto* m = static_cast<JFKZRAS2DthDataMgr*>(JFKAllocMem(mem, sizeof(JFKZRAS2DthDataMgr)));
  if (m == nullptr) return nullptr;
  const JFKDthResMgr* res = JFKGetDthResMgr(ctrl, intent);
  const JFKDthDataParam prm = {order, addition, bytes, updatePixel, blockKind, dataType};
  m->areaNum = static_cast<int32_t>(JFKGetDthResAreaNum(res));
  for (int32_t a = 0; a < m->areaNum; ++a) {
    m->data[a] = JFKCreateZRAS2DthData(res, static_cast<uint32_t>(a), prm, m, clr, mem);
    m->off[a] = JFKCreateZRAS2DthOffData(res, static_cast<uint32_t>(a), clr, mem);
  }
  return m;
}

uint32_t JFKDeleteZRAS2DthDataMgr(JFKZRAS2DthDataMgr* m, JFKMemMgr* mem) {
  if (m == nullptr) return kJFKDthDataMgrErrNull;
  // Infos shared across areas are freed once over all slots of all areas.
  JFKDthSingleInfo** infos[6 * kSlots];
  JFKDthUBECSingleInfo** ubecs[6 * kSlots];
  size_t n = 0;
  // Covers all six data slots whatever areaNum is, skipping null ones.
  for (JFKZRAS2DthData* d : m->data) {
    if (d == nullptr) continue;
    for (uint32_t k = 0; k < kSlots; ++k, ++n) {
      infos[n] = &d->info[k];
      ubecs[n] = &d->ubec[k];
    }
  }
  FreeOnce(infos, n, FreeInfo, mem);
  FreeOnce(ubecs, n, FreeUBEC, mem);
  // With every info slot already null, deleting each area's record frees only the record itself.
  for (int a = 0; a < 6; ++a) {
    if (m->data[a] != nullptr) JFKDeleteZRAS2DthData(m->data[a], mem);
    if (m->off[a] != nullptr) JFKDeleteZRAS2DthOffData(m->off[a], mem);
  }
  return JFKFreeMem(mem, m);
}

// A null manager gives -1 from either count, which the UBEC build relies on to skip an intent.
int32_t JFKGetZRAS2DthAreaNum(const JFKZRAS2DthDataMgr* m) { return m == nullptr ? -1 : m->areaNum; }
int32_t JFKGetZRAS2DthDataNum(const JFKZRAS2DthDataMgr* m) { return m == nullptr ? -1 : m->dataNum; }

JFKZRAS2DthData* JFKGetZRAS2DthDataMgrDthInfo(const JFKZRAS2DthDataMgr* m, int32_t area) {
  return ResolveArea(m, area) ? m->data[area] : nullptr;
}
JFKDthOffSingleInfo* JFKGetZRAS2DthDataMgrDthOffInfo(const JFKZRAS2DthDataMgr* m, int32_t area) {
  return ResolveArea(m, area) ? m->off[area] : nullptr;
}
JFKDthSingleInfo* JFKGetZRAS2DthDataMgrDthSingleInfo(const JFKZRAS2DthDataMgr* m, int32_t area, uint32_t k) {
  return JFKGetZRAS2DthDataSingleInfo(JFKGetZRAS2DthDataMgrDthInfo(m, area), k);
}
JFKDthUBECSingleInfo* JFKGetZRAS2DthDataMgrUBECSingleInfo(const JFKZRAS2DthDataMgr* m, int32_t area, uint32_t k) {
  return JFKGetZRAS2DthDataUBECSingleInfo(JFKGetZRAS2DthDataMgrDthInfo(m, area), k);
}
JFKDthOffSingleInfo* JFKGetZRAS2DthDataMgrDthOffSingleInfo(const JFKZRAS2DthDataMgr* m, int32_t area, uint32_t k) {
  return JFKGetDthOffSingle(JFKGetZRAS2DthDataMgrDthOffInfo(m, area), k);
}
JFKDthSingleInfo* JFKGetZRAS2DthDataSingleInfo(const JFKZRAS2DthData* d, uint32_t k) {
  return d == nullptr || k >= kSlots ? nullptr : d->info[k];
}
JFKDthUBECSingleInfo* JFKGetZRAS2DthDataUBECSingleInfo(const JFKZRAS2DthData* d, uint32_t k) {
  return d == nullptr || k >= kSlots ? nullptr : d->ubec[k];
}
JFKDthOffSingleInfo* JFKGetDthOffSingle(JFKDthOffSingleInfo* off, uint32_t k) {
  return off == nullptr || k >= kSlots ? nullptr : &off[k];
}

// Lists each distinct matrix info once, in area then colour order; list must have room for areaNum
// × 12 pointers.
int32_t JFKGetZRAS2DthSingleInfoDataList(const JFKZRAS2DthDataMgr* m, JFKDthSingleInfo** list) {
  if (m == nullptr || list == nullptr) return 0;
  int32_t n = 0;
  for (int32_t a = 0; a < m->areaNum; ++a) {
    if (m->data[a] == nullptr) continue;
    for (JFKDthSingleInfo* info : m->data[a]->info) {
      if (info == nullptr) continue;
      bool seen = false;
      for (int32_t i = 0; i < n && !seen; ++i) seen = list[i] == info;
      if (!seen) list[n++] = info;
    }
  }
  return n;
}

// Finds the index in list of the info at (area, k); an index at or beyond dataNum counts as no
// match.
uint32_t JFKSherchZRAS2DthSingleInfoData(const JFKZRAS2DthDataMgr* m, JFKDthSingleInfo* const* list,
                                         uint32_t listLen, int32_t area, uint32_t k) {
  const JFKDthSingleInfo* info = JFKGetZRAS2DthDataMgrDthSingleInfo(m, area, k);
  if (info == nullptr || list == nullptr) return kNone;
  for (uint32_t i = 0; i < listLen; ++i)
    if (list[i] == info) return i < static_cast<uint32_t>(m->dataNum) ? i : kNone;
  return kNone;
}
