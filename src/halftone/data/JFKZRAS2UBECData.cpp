// UBEC data: the per-colour tables built from the SML rates, the block
// thresholds and ranks, and the double-gamma tables.
#include "halftone/data/JFKZRAS2UBECData.h"

#include <cstring>

#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKClrMgr.h"

namespace {

constexpr uint32_t kColours = 12;
constexpr uint32_t kTones = 256;      // the step lists read tones 1..255
constexpr uint32_t kListRoom = 257;   // at most 255 steps, the closing 255 and entry 0
constexpr uint32_t kOrderBytes = 8;

// The double-gamma tables the thinning works in.
struct Dbg {
  const uint32_t* dec;
  const uint32_t* enc;
};

// A block's step list while it is built: K + 1 entries of (pre-decode tone,
// encode value); entry 0 is (first step's tone, 0).
struct StepList {
  uint32_t pre[kListRoom];
  uint32_t enc[kListRoom];
  uint32_t len;
};

// W of the encode step for n-pixel blocks; 0 for an unknown step.
uint32_t TableWidth(uint32_t encodeStep, uint32_t n) {
  switch (encodeStep) {
    case 1:
      return n == 8 ? 32 : 64;
    case 2:
      return 32;
    case 3:
      return 64;
    default:
      return 0;
  }
}

// The index cube (n + 1)^3 and the post-decode table: for a large, b medium
// and c small dots with a + b + c <= n, in that nesting order, the next
// index k gets cube[a][b][c] = k and post[k] the pattern c x 01, b x 10,
// a x 11 from the most significant end.
void FillCubeAndPatterns(uint32_t n, uint16_t* cube, uint32_t* post) {
  const uint32_t side = n + 1;
  uint32_t k = 0;
  for (uint32_t a = 0; a <= n; ++a)
    for (uint32_t b = 0; a + b <= n; ++b)
      for (uint32_t c = 0; a + b + c <= n; ++c) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < c; ++i) v = v << 2 | 1;
        for (uint32_t i = 0; i < b; ++i) v = v << 2 | 2;
        for (uint32_t i = 0; i < a; ++i) v = v << 2 | 3;
        cube[(a * side + b) * side + c] = static_cast<uint16_t>(k);
        post[k++] = v;
      }
}

// The tone halfway between two step tones in the linear domain.
uint32_t MidTone(const Dbg& g, uint32_t p, uint32_t q) {
  const uint32_t d = g.dec[p] + g.dec[q] + 1;
  const uint32_t i = d >> 9;
  const int64_t lo = g.enc[i];
  const int64_t hi = g.enc[i + 1];
  const int64_t x = lo + (((hi - lo) * ((d >> 1) & 255)) >> 8);
  return static_cast<uint32_t>((x + 16) >> 5);
}

// Thins the list to at most w entries: the first 2w - len - 1 entries stay,
// each following pair becomes one step at the pair's mid tone with the
// first one's code, and the last entry stays. A list of 2w - 1 or more
// entries has every entry but the last paired (an odd one out stays) and
// is thinned again.
void Thin(StepList& s, uint32_t w, const Dbg& g) {
  while (s.len > w) {
    const uint32_t keep = 2 * w > s.len + 1 ? 2 * w - s.len - 1 : 0;
    uint32_t out = keep;
    uint32_t i = keep;
    for (; i + 2 <= s.len - 1; i += 2, ++out) {
      s.pre[out] = MidTone(g, s.pre[i], s.pre[i + 1]);
      s.enc[out] = s.enc[i];
    }
    if (i < s.len - 1) {  // an odd one out
      s.pre[out] = s.pre[i];
      s.enc[out] = s.enc[i];
      ++out;
    }
    s.pre[out] = s.pre[s.len - 1];
    s.enc[out] = s.enc[s.len - 1];
    s.len = out + 1;
  }
}

// The step list of one block. t holds its thresholds in rank order (element
// k of a UBEC block is the slot of rank k: the pixel of rank k takes its
// threshold). With three dots, tone v reads the cumulative rates of row
// v + 1 (small dot first: all dots, medium and large, large); the leading
// run of slots below the large rate takes large dots, the run after it
// medium, the run after that small. A step begins where the dot total does
// not fall and the code rises.
void BuildSteps(const JFKSmlTable& rec, const uint32_t* t, uint32_t n, const uint16_t* cube, StepList& s) {
  const uint32_t side = n + 1;
  s.enc[0] = 0;
  uint32_t k = 0;
  uint32_t prevTotal = 0, prevCode = 0;
  for (uint32_t v = 0; v + 1 < kTones; ++v) {
    const uint32_t* row = rec.rate + uint64_t{v + 1} * rec.dotNum;
    uint32_t i = 0;
    uint32_t counts[3] = {};  // large, medium, small
    if (rec.dotNum == 3) {
      const uint32_t limits[3] = {row[2], row[1], row[0]};
      for (int part = 0; part < 3; ++part) {
        const uint32_t from = i;
        while (i < n && t[i] < limits[part]) ++i;
        counts[part] = i - from;
      }
    } else {
      while (i < n && t[i] < row[0]) ++i;
      counts[2] = i;
    }
    const uint32_t total = counts[0] + counts[1] + counts[2];
    const uint32_t code = counts[0] << 10 | counts[1] << 5 | counts[2];
    if (total >= prevTotal && code > prevCode) {
      s.pre[k] = v;
      s.enc[k + 1] = cube[(counts[0] * side + counts[1]) * side + counts[2]];
      ++k;
      prevTotal = total;
      prevCode = code;
    }
  }
  s.pre[k] = 255;
  s.len = k + 1;
}

void FreeColour(JFKZRAS2UBECColorData* d, JFKMemMgr* mem) {
  JFKFreeMem(mem, d->preDec);
  JFKFreeMem(mem, d->enc);
  JFKFreeMem(mem, d->postDec);
  JFKFreeMem(mem, d->order);
  JFKFreeMem(mem, d);
}

void* Alloc(JFKMemMgr* mem, uint64_t bytes) {
  return bytes > 0xFFFFFFFFu ? nullptr : JFKAllocMem(mem, static_cast<uint32_t>(bytes));
}

// The tables of one colour from its block info and 3- or 1-dot record;
// null when the shapes do not fit or memory runs out.
JFKZRAS2UBECColorData* BuildColour(const JFKDthUBECSingleInfo& info, const JFKSmlTable& rec, uint32_t encodeStep,
                                   const Dbg& g, JFKMemMgr* mem) {
  const uint32_t n = info.blockW * info.blockH;
  const uint32_t w = TableWidth(encodeStep, n);
  const uint64_t blocks = uint64_t{info.blocksH} * info.blocksV;
  if ((n != 8 && n != 16) || w == 0 || blocks == 0 || info.thresh == nullptr || info.rank == nullptr ||
      rec.rate == nullptr || rec.toneNum < kTones || (rec.dotNum != 3 && rec.dotNum != 1))
    return nullptr;
  const uint32_t bits = n == 8 ? 3 : 4;
  for (uint64_t e = 0; e < blocks * n; ++e)
    if (info.rank[e] >= n) return nullptr;

  auto* d = static_cast<JFKZRAS2UBECColorData*>(JFKAllocMem(mem, sizeof(JFKZRAS2UBECColorData)));
  if (d == nullptr) return nullptr;
  *d = {};
  d->blockW = info.blockW;
  d->blockH = info.blockH;
  d->blocksH = info.blocksH;
  d->blocksV = info.blocksV;
  d->shiftH = info.shiftH;
  d->shiftV = info.shiftV;
  d->postNum = n == 8 ? 256 : 1024;
  d->tableW = w;
  d->preDec = static_cast<uint8_t*>(Alloc(mem, blocks * w));
  d->enc = static_cast<uint16_t*>(Alloc(mem, blocks * w * 2));
  d->postDec = static_cast<uint32_t*>(Alloc(mem, uint64_t{d->postNum} * 4));
  d->order = static_cast<uint8_t*>(Alloc(mem, blocks * kOrderBytes));
  const uint32_t side = n + 1;
  auto* cube = static_cast<uint16_t*>(Alloc(mem, uint64_t{side} * side * side * 2));
  auto* list = static_cast<StepList*>(Alloc(mem, sizeof(StepList)));
  const bool ok = d->preDec != nullptr && d->enc != nullptr && d->postDec != nullptr && d->order != nullptr &&
                  cube != nullptr && list != nullptr;
  if (ok) {
    FillCubeAndPatterns(n, cube, d->postDec);
    for (uint64_t b = 0; b < blocks; ++b) {
      const uint32_t* ranks = info.rank + b * n;
      uint64_t packed = 0;
      for (uint32_t e = 0; e < n; ++e) packed |= uint64_t{ranks[e]} << (bits * e);
      for (uint32_t i = 0; i < kOrderBytes; ++i) d->order[b * kOrderBytes + i] = static_cast<uint8_t>(packed >> (8 * i));

      BuildSteps(rec, info.thresh + b * n, n, cube, *list);
      Thin(*list, w, g);
      for (uint32_t i = 0; i < list->len; ++i) {
        d->preDec[b * w + i] = static_cast<uint8_t>(list->pre[i]);
        d->enc[b * w + i] = static_cast<uint16_t>(list->enc[i]);
      }
    }
  }
  JFKFreeMem(mem, list);
  JFKFreeMem(mem, cube);
  if (!ok) {
    FreeColour(d, mem);
    return nullptr;
  }
  return d;
}

// The colour's SML record with 3 dots (or 1): read or corrected rates, made
// cumulative from the largest dot down and cut to the colour's part.
bool PrepareRecord(const JFKZRAS2SmlDataMgr* sml, uint32_t out, int32_t upper, uint32_t smlCalib,
                   const JFKClrMgr* clr, JFKSmlTable* rec, JFKMemMgr* mem) {
  if (upper < 0 || JFKCopySDMSmlDataEveryColor(sml, rec, out, mem) != 0) return false;
  const auto outCode = static_cast<uint32_t>(JFKGetOutputColorCode(clr, out));
  if (smlCalib == 1 && JFKGetSDMSmlTable(sml, rec->rate, outCode) != 0) return false;
  return JFKAddRateZRAS2SmlDataEveryColor(rec) == 0 &&
         JFKSplitZRAS2SmlDataEveryColor(rec, static_cast<uint32_t>(upper)) == 0;
}

}  // namespace

JFKZRAS2UBECData* JFKCreateZRAS2UBECData(const JFKZRAS2LutSlc* slc, const JFKZRAS2SmlDataMgr* sml,
                                         const JFKZRAS2DthDataMgr* dth, uint32_t area, uint32_t encodeStep,
                                         uint32_t smlCalib, uint32_t tableType, JFKZRAS2UBECDataMgr* mgr,
                                         const JFKClrMgr* clr, JFKMemMgr* mem) {
  const uint32_t colours = JFKGetHalftoneColorNum(clr);
  if (sml == nullptr || dth == nullptr || mgr == nullptr || colours < 1 || colours > kColours || area > 1 ||
      tableType != 1)
    return nullptr;
  const Dbg g{JFKGetZRAS2LutDbgDecTable(slc), JFKGetZRAS2LutDbgEncTable(slc)};
  if (g.dec == nullptr || g.enc == nullptr) {
    JFKSetErrorInfo(kJFKUBECDataErrNoDbg);
    return nullptr;
  }
  auto* data = static_cast<JFKZRAS2UBECData*>(JFKAllocMem(mem, sizeof(JFKZRAS2UBECData)));
  if (data == nullptr) return nullptr;
  JFKSmlTable recs[kColours] = {};
  const JFKDthUBECSingleInfo* infos[kColours] = {};
  int32_t built = 0;
  bool ok = true;
  for (uint32_t j = 0; j < colours && ok; ++j) {
    const int32_t out = JFKGetOutputColorOrderByHalftoneIndex(clr, j);
    const int32_t code = JFKGetHalftoneColorCode(clr, j);
    infos[j] = out < 0 ? nullptr
                       : JFKGetZRAS2DthDataMgrUBECSingleInfo(dth, static_cast<int32_t>(area), static_cast<uint32_t>(out));
    ok = infos[j] != nullptr &&
         PrepareRecord(sml, static_cast<uint32_t>(out), JFKIsV6UpperColor(clr, static_cast<uint32_t>(code)), smlCalib,
                       clr, &recs[j], mem);
    if (!ok) break;
    for (uint32_t i = 0; i < j && data->color[j] == nullptr; ++i)
      if (infos[i] == infos[j] && JFKCheckSameZRAS2SmlDataEveryColor(&recs[i], &recs[j]) == 0)
        data->color[j] = data->color[i];
    if (data->color[j] != nullptr) continue;
    data->color[j] = BuildColour(*infos[j], recs[j], encodeStep, g, mem);
    ok = data->color[j] != nullptr;
    built += ok ? 1 : 0;
  }
  for (JFKSmlTable& r : recs) JFKFreeMem(mem, r.rate);
  if (!ok) {
    JFKDeleteZRAS2UBECData(data, mem);
    return nullptr;
  }
  mgr->dataNum += built;
  return data;
}

JFKZRAS2UBECDataMgr* JFKCreateZRAS2UBECDataMgr(const JFKZRAS2LutSlc* slc, const JFKZRAS2SmlDataMgr* sml,
                                               const JFKZRAS2DthDataMgr* dth, uint32_t encodeStep,
                                               uint32_t smlCalib, uint32_t tableType, const JFKClrMgr* clr,
                                               JFKMemMgr* mem) {
  const int32_t areas = JFKGetZRAS2DthAreaNum(dth);
  if (areas > 1) {
    JFKSetErrorInfo(kJFKUBECMgrErrAreas);
    return nullptr;
  }
  if (areas != 1) return nullptr;
  auto* mgr = static_cast<JFKZRAS2UBECDataMgr*>(JFKAllocMem(mem, sizeof(JFKZRAS2UBECDataMgr)));
  if (mgr == nullptr) return nullptr;
  mgr->areaNum = 1;
  mgr->data[0] = JFKCreateZRAS2UBECData(slc, sml, dth, 0, encodeStep, smlCalib, tableType, mgr, clr, mem);
  if (mgr->data[0] == nullptr) {
    JFKFreeMem(mem, mgr);
    return nullptr;
  }
  return mgr;
}

uint32_t JFKDeleteZRAS2UBECData(JFKZRAS2UBECData* data, JFKMemMgr* mem) {
  if (data == nullptr) return kJFKUBECDataErrNull;
  for (uint32_t j = 0; j < kColours; ++j) {
    JFKZRAS2UBECColorData* d = data->color[j];
    if (d == nullptr) continue;
    for (uint32_t i = j; i < kColours; ++i)
      if (data->color[i] == d) data->color[i] = nullptr;
    FreeColour(d, mem);
  }
  return JFKFreeMem(mem, data);
}

uint32_t JFKDeleteZRAS2UBECDataMgr(JFKZRAS2UBECDataMgr* mgr, JFKMemMgr* mem) {
  if (mgr == nullptr) return kJFKUBECMgrErrNull;
  uint32_t first = 0;
  for (JFKZRAS2UBECData* d : mgr->data)
    if (d != nullptr) {
      const uint32_t r = JFKDeleteZRAS2UBECData(d, mem);
      first = first != 0 ? first : r;
    }
  const uint32_t r = JFKFreeMem(mem, mgr);
  return first != 0 ? first : r;
}

JFKZRAS2UBECData* JFKGetZRAS2UBECDataMgrUBECInfo(const JFKZRAS2UBECDataMgr* mgr, int32_t) {
  return mgr == nullptr || mgr->areaNum != 1 ? nullptr : mgr->data[0];
}

JFKZRAS2UBECColorData* JFKGetZRAS2UBECDataMgrDblDecSingleInfo(const JFKZRAS2UBECDataMgr* mgr, int32_t area,
                                                              uint32_t k) {
  return JFKGetZRAS2UBECDataDblDecSingleInfo(JFKGetZRAS2UBECDataMgrUBECInfo(mgr, area), k);
}

JFKZRAS2UBECColorData* JFKGetZRAS2UBECDataDblDecSingleInfo(const JFKZRAS2UBECData* data, uint32_t k) {
  return data == nullptr || k >= kColours ? nullptr : data->color[k];
}

uint32_t JFKGetZRAS2UBECAreaNum(const JFKZRAS2UBECDataMgr* mgr) {
  return mgr == nullptr ? 0xFFFFFFFFu : static_cast<uint32_t>(mgr->areaNum);
}
