/*
 * Keeps, for each of the two intents and each halftone colour, a working SML table built from the
 * data managers bound per intent and set. A cache entry records the set and rate of the last
 * rebuild. JFKGetRnrzSmlTable returns the stored table when both match and brs[0] is zero, and
 * otherwise rebuilds it. JFKSetSmlData binds a manager, copies each colour's records and
 * invalidates the cache, so it must run before tables are fetched.
 */
#include "halftone/binarize/JFKRuntimeSml.h"

#include <cstring>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"

namespace {

bool ValidIntent(int32_t intent) { return intent == 0 || intent == 1; }

// Every value of the record's block (tone count x dot-size count) above full
// scale is set to full scale: the kernels compare against 4080-based values.
void CapAtFullScale(JFKSmlTable& t) {
  // The 64-bit product keeps tone count times dot count from overflowing.
  const uint64_t n = uint64_t{t.toneNum} * t.dotNum;
  for (uint64_t i = 0; i < n; ++i) {
    if (t.rate[i] > kJFKSmlFullScale) t.rate[i] = kJFKSmlFullScale;
  }
}

// The rebuild of record R for the manager's current ink weights; false on
// any failure (R may then be partly rewritten; the cache entry stays).
bool Rebuild(JFKRuntimeSml* rs, uint32_t code, int32_t intent, uint32_t set, uint32_t rate, int32_t cnvMode,
             const JFKZRAS2LutGRYXData* gryxLut, const JFKClrMgr* clr, int32_t o, int32_t h) {
  // r is the working table that is returned. s is the GRYX source, which is filled only in
  // conversion mode 6.
  JFKSmlTable& r = rs->table[intent][h];
  JFKSmlTable& s = rs->gryxSource[intent][h];
  JFKZRAS2SmlDataMgr* m = rs->mgr[intent][set];
  const uint32_t order = static_cast<uint32_t>(o);
  // Lays out r's dot sizes for this output order before any values are written.
  if (JFKResetZRAS2SmlMgrDot(m, &r, order) != 0) return false;
  // In mode 6 the raw values go into s and reach r only through the GRYX copy further down.
  JFKSmlTable& filled = cnvMode == 6 ? s : r;
  if (filled.rate == nullptr || JFKGetSDMSmlTable(m, filled.rate, code) != 0) return false;
  // Scales by rate/255, so 255 leaves values unchanged. For example, 4080 at rate 128 becomes 4080
  // × 128 / 255 = 2048.
  if (rate != 255) {
    const uint64_t n = uint64_t{filled.toneNum} * filled.dotNum;
    for (uint64_t i = 0; i < n; ++i) filled.rate[i] = filled.rate[i] * rate / 255;
  }
  // Modes 4 and 6 finish by copying the manager's original GRYX record at this output order into
  // r.
  if (cnvMode == 4 || cnvMode == 6) {
    const int32_t lutOrder = JFKGetLutColorOrder(clr, code);
    // Only mode 4 needs the LUT colour order; mode 6 never reads it.
    if (cnvMode == 4 && lutOrder < 0) return false;
    const uint32_t done = cnvMode == 4 ? JFKMergeLutInSml(m, &r, gryxLut, order, JFKGetLutColorNum(clr),
                                                          static_cast<uint32_t>(lutOrder))
                                       : JFKExpandGRYXDrtSml(m, &s, order);
    const JFKSmlTable* gryx = JFKGetSDMOrgGRYXSmlTable(m);
    if (done != 0 || gryx == nullptr || JFKCopyZRAS2SmlDotRate(&gryx[order], &r) != 0) return false;
  }
  // Tables with three or five dot sizes get rates added before the split.
  if ((r.dotNum == 3 || r.dotNum == 5) && JFKAddRateZRAS2SmlDataEveryColor(&r) != 0) return false;
  const int32_t upper = JFKIsV6UpperColor(clr, code);
  if (JFKSplitZRAS2SmlDataEveryColor(&r, static_cast<uint32_t>(upper)) != 0) return false;
  if (r.rate == nullptr) return false;
  // The cap runs last, after every merge and split has written r.
  CapAtFullScale(r);
  return true;
}

}  // namespace

// Only a null pointer or one whose first 8 bytes are zero is accepted. Those 8 bytes are read, so
// the pointee must hold at least that many.
uint32_t JFKSetBrsRuntimeSml(JFKRuntimeSml* rs, const _JFK_BRS_FUNC* brs) {
  if (rs == nullptr) return 1;
  if (brs != nullptr) {
    uint64_t first = 0;
    std::memcpy(&first, static_cast<const void*>(brs), sizeof(first));
    if (first != 0) return 1;
  }
  rs->brs[0] = 0;
  rs->brs[1] = 0;
  return 0;
}

JFKRuntimeSml* JFKCreateRuntimeSml(const _JFK_BRS_FUNC* brs, JFKMemMgr* mem) {
  auto* rs = static_cast<JFKRuntimeSml*>(JFKAllocMem(mem, sizeof(JFKRuntimeSml)));
  if (rs == nullptr || JFKSetBrsRuntimeSml(rs, brs) != 0) return nullptr;
  // -1 matches no valid set (0 or 1), so the first fetch for each colour rebuilds.
  for (auto& intent : rs->cache) {
    for (auto& entry : intent) entry = {-1, -1};
  }
  return rs;
}

uint32_t JFKSetSmlData(JFKRuntimeSml* rs, JFKZRAS2SmlDataMgr* mgr, int32_t intent, uint32_t set, int32_t cnvMode,
                       const JFKClrMgr* clrMgr, JFKMemMgr* mem) {
  // set and intent index the 2 × 2 manager array. The manager is stored even if a later copy
  // fails.
  if (rs == nullptr || set > 1 || !ValidIntent(intent)) return 1;
  rs->mgr[intent][set] = mgr;
  const uint32_t n = JFKGetHalftoneColorNum(clrMgr);
  if (n == 0) return 1;
  // Halftone colours at or beyond kJFKSmlColors are skipped without error.
  for (uint32_t h = 0; h < n && h < kJFKSmlColors; ++h) {
    const int32_t o = JFKGetOutputColorOrderByHalftoneIndex(clrMgr, h);
    if (o < 0) return 1;
    const uint32_t order = static_cast<uint32_t>(o);
    // Mode 6 copies the GRYX data into the working table and the plain data into gryxSource, which
    // Rebuild fills.
    if (cnvMode == 6) {
      if (JFKCopySDMSmlGRYXDataEveryColor(mgr, &rs->table[intent][h], order, mem) != 0 ||
          JFKCopySDMSmlDataEveryColor(mgr, &rs->gryxSource[intent][h], order, mem) != 0) {
        return 1;
      }
    } else if (JFKCopySDMSmlDataEveryColor(mgr, &rs->table[intent][h], order, mem) != 0) {
      return 1;
    }
    // A new copy has new values: the next line rebuilds it.
    rs->cache[intent][h] = {-1, -1};
  }
  return 0;
}

uint32_t JFKBrsGetCorrection(const JFKRuntimeSml* rs, uint32_t, const uint32_t*) {
  // Reports 1 when brs[0] is set or rs is null; the other arguments are not read.
  return rs == nullptr || rs->brs[0] != 0 ? 1 : 0;
}

uint32_t JFKPrepareEveryLineSml(JFKRuntimeSml* rs, int32_t intent, int32_t set) {
  if (rs == nullptr || set < 0 || set > 1 || !ValidIntent(intent)) return 1;
  return JFKPrepareEveryLineCorrection(rs->mgr[intent][set]) != 0 ? 1 : 0;
}

uint32_t JFKCorrectBrs(JFKRuntimeSml* rs, uint32_t code, int32_t nozzle, int32_t intent, uint32_t set) {
  if (rs == nullptr) return 1;
  if (rs->brs[0] == 0) return 0;
  if (rs->brsNum <= 0 || !ValidIntent(intent)) return 1;
  // The count is clamped to the fixed array size.
  const int32_t n = rs->brsNum < kJFKRuntimeSmlBrsEntries ? rs->brsNum : kJFKRuntimeSmlBrsEntries;
  int32_t i = 0;
  while (i < n && !(rs->brsInkCode[i] == (code & 0xFF) && rs->brsNozzle[i] == nozzle)) ++i;
  if (i == n || rs->brsTable[i] == nullptr || set > 1) return 1;
  // The 256 stored values are scaled by 16 into the work buffer before the manager applies them.
  for (int j = 0; j < 256; ++j) rs->brsWork[j] = rs->brsTable[i][j] * 16;
  return JFKExecBrs(rs->mgr[intent][set], rs->brsWork, code) != 0 ? 1 : 0;
}

JFKSmlTable* JFKGetRnrzSmlTable(JFKRuntimeSml* rs, uint32_t code, int32_t intent, uint32_t set, uint32_t rate,
                                int32_t cnvMode, const JFKZRAS2LutGRYXData* gryxLut, const JFKClrMgr* clrMgr) {
  if (rs == nullptr || set > 1 || !ValidIntent(intent)) return nullptr;
  const int32_t o = JFKGetOutputColorOrder(clrMgr, code);
  const int32_t h = JFKGetHalftoneColorOrder(clrMgr, code);
  if (o < 0 || h < 0 || h >= static_cast<int32_t>(kJFKSmlColors)) return nullptr;
  JFKRuntimeSmlCache& cache = rs->cache[intent][h];
  const auto r = static_cast<int32_t>(rate);
  // A cache hit needs brs[0] to be zero and both set and rate to match; rate is compared as
  // int32_t.
  if (rs->brs[0] == 0 && cache.set == static_cast<int32_t>(set) && cache.rate == r) return &rs->table[intent][h];
  // On failure the cache entry is left as it was, so the table may be partly rewritten and a later
  // call with the same values tries again.
  if (!Rebuild(rs, code, intent, set, rate, cnvMode, gryxLut, clrMgr, o, h)) return nullptr;
  cache = {static_cast<int32_t>(set), r};
  return &rs->table[intent][h];
}

JFKSmlTable* JFKGetRnrzOrgSmlTable(const JFKRuntimeSml* rs, uint32_t code, int32_t intent, int32_t set,
                                   const JFKClrMgr* clrMgr) {
  if (rs == nullptr || !ValidIntent(intent) || set < 0 || set > 1) return nullptr;
  const int32_t o = JFKGetOutputColorOrder(clrMgr, code);
  JFKSmlTable* records = JFKGetSDMOrgSmlTable(rs->mgr[intent][set]);
  // The original records are indexed by output colour order, unlike the working tables, which use
  // the halftone order.
  if (o < 0 || o >= static_cast<int32_t>(kJFKSmlColors) || records == nullptr) return nullptr;
  return &records[o];
}
