// Pass-mask complement: the pass watch over the complement rasters and the
// choice of distribution tables and mask values from what it saw.
#include <algorithm>
#include <array>

#include "passengine/complement/Cms.h"
#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Pmc.h"
#include "passengine/output/PmmMaskSets.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

constexpr int kStacks = kCcmnPassMax;
constexpr uint8_t kAllLost = 0xFF;

bool Taken(const CCMN_CONTEXT* store, int16_t ink, int32_t r, uint8_t cmsOn) {
  return cmsOn != 1 || CCMN_GetCMSComplateType(store, ink, r) == kCmsTypePmc;
}

// The stack number of a used nozzle n of a head: the low byte of its entry,
// or 0 where the scheduler keeps no entries (no layered halftone).
int StackOf(const CCMN_HEAD_INFO& h, int n) {
  return h.nozzleEntries != nullptr ? static_cast<int8_t>(h.nozzleEntries[n - h.used[0]] & 0xFF) : 0;
}

// Whether nozzle n of the head prints in the pass whose head table is built.
bool Prints(const CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink, int head, int n) {
  MLE_NOZZLE_INFO* b = nullptr;
  MLE_GetNozzleInfo(mle, head, store->lineTable->lineIndex[ink], &b);
  return b->states != nullptr && n >= b->firstNozzle && n < b->endNozzle && b->states[n - b->firstNozzle] != 0;
}

// A distribution table and how many values it holds.
struct Table {
  const uint16_t* values = nullptr;
  uint32_t size = 0;
};

// Table d - 1 of kind `kind` of model entry k - 1; 954 when the model has
// no such table.
uint32_t ChooseTable(const PMC_RESOURCE* res, int k, int d, int kind, Table* out) {
  if (res == nullptr || res->entries == nullptr || k < 1 || k > res->entryCount) return kPmcErrModel;
  const PMC_MODEL_ENTRY& e = res->entries[k - 1];
  const bool one = kind == 1;
  if (!one && kind != 2) return kPmcErrModel;
  const int count = one ? e.kind1Count : e.kind2Count;
  uint16_t** tables = one ? e.kind1Tables : e.kind2Tables;
  if (d < 1 || d > count || tables == nullptr || tables[d - 1] == nullptr) return kPmcErrModel;
  out->values = tables[d - 1];
  out->size = one ? uint32_t{e.kind1DimA} * e.kind1DimB : uint32_t{e.kind2DimA} * e.kind2DimB;
  out->size &= 0xFFFF;  // as the loader formed it
  return 0;
}

// What one complement raster's pass bits give per stack.
struct Tally {
  std::array<uint8_t, kStacks> sum{}, count{}, selector{}, pattern{}, used{};
  std::array<Table, kStacks> table{};
};

void TallyPasses(CCMN_CONTEXT* store, int16_t ink, int32_t r, Tally& t) {
  uint32_t covered = 0, lostPasses = 0;
  CCMN_GetLostPasses(store, ink, r, &covered, &lostPasses);
  for (int16_t q = 0; q < CCMN_GetComplatePassNumMax(store) && q < kCcmnPassMax; ++q) {
    if (((covered >> q) & 1) == 0) continue;
    const int s = CCMN_GetComplateStackNo(store, ink, r, q) % kStacks;
    const auto lost = static_cast<uint8_t>((lostPasses >> q) & 1);
    t.sum[s] = static_cast<uint8_t>(t.sum[s] + lost);
    t.count[s] = static_cast<uint8_t>(t.count[s] + 1);
    t.pattern[s] = static_cast<uint8_t>(t.pattern[s] * 2 + lost);
    CCMN_SetComplateStackPassNum(store, ink, r, static_cast<int8_t>(s), t.count[s]);
  }
}

// Selectors: 0xFF for a stack whose every pass is lost (carrying one on to
// the next stack with a unit value), else the carry plus one for a stack
// with a lost pass or a carry; a carry left at the end goes to the first
// stack not all lost. False when every stack is all lost with a carry left.
bool Selectors(const PMC_RESOURCE* res, Tally& t) {
  int carry = 0;
  const bool carries = res != nullptr && res->unitValue != 0;
  for (int s = 0; s < kStacks; ++s) {
    if (t.count[s] == 0) continue;
    if (t.sum[s] == t.count[s]) {
      t.selector[s] = kAllLost;
      if (carries) ++carry;
    } else if (t.sum[s] != 0 || carry != 0) {
      t.selector[s] = static_cast<uint8_t>(carry + 1);
      carry = 0;
    } else {
      t.selector[s] = 0;
    }
  }
  if (carry == 0) return true;
  for (int s = 0; s < kStacks; ++s)
    if (t.selector[s] != kAllLost) {
      t.selector[s] = static_cast<uint8_t>(t.selector[s] == 0 ? carry + 1 : t.selector[s] + carry);
      return true;
    }
  return false;
}

uint32_t ChooseTables(const PMC_RESOURCE* res, const CCMN_CONTEXT* store, int16_t ink, int32_t r, Tally& t) {
  for (int s = 0; s < kStacks; ++s) {
    const int k = t.count[s];
    const int d = t.selector[s];
    if (d == kAllLost) {
      if (uint32_t rc = ChooseTable(res, k, 1, 1, &t.table[s]); rc != 0) return rc;
    } else if (d != 0 && k >= d) {
      const int kind = CCMN_GetComplatePMCKind(store, ink, r, static_cast<int8_t>(s));
      if (uint32_t rc = ChooseTable(res, k, d, kind, &t.table[s]); rc != 0) return rc;
    }
  }
  return 0;
}

// For a raster seen by both heads of an overlap with neither nozzle lost:
// a head whose POL mask gives the nozzle gradation 0 counts as lost.
uint32_t HeadsMaskedOut(CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink, int16_t q, uint16_t v,
                        uint8_t* a, uint8_t* b) {
  uint8_t present = 0;
  uint32_t vpos = 0, position = 0, firstHead = 0;
  uint16_t word = 0;
  if (uint32_t rc = MLE_GetHeadPosAfterPass(mle, q, &present, &vpos, &position, &firstHead, &word); rc != 0) return rc;
  CCMN_CollectHeadInfo(mle, store);
  uint8_t split = 0;
  const CCMN_SPLIT_TABLE* splitTable = nullptr;
  const void* info = nullptr;
  const void* table = nullptr;
  CCMN_GetSplitInfo(store, &split, &splitTable);
  CCMN_GetPOLMaskInfo(store, &info, &table);
  uint8_t flag = 0;
  CCMN_REAL_NOZZLE real[2] = {};
  if (uint32_t rc = CCMN_ConvertRealNozzleInfo(store, mle, ink, v, &flag, &real[0], &real[1]); rc != 0) return rc;
  const int32_t pass = static_cast<int32_t>(mle->passIndex) + q;
  const int colours = mle->colorNum > 0 ? mle->colorNum : 1;
  uint8_t gradation = 0;
  uint8_t* out[2] = {a, b};
  for (int k = 0; k < (flag == 1 ? 2 : 1); ++k) {
    CCMN_HEAD_INFO h{};
    CCMN_GetHeadInfo(store, ink, static_cast<int16_t>(real[k].head), &h);
    uint8_t kind = 0;
    if (uint32_t rc = PMM_GetPOLMaskGrad(mle, split, 0, static_cast<const PMM_POL_STATE*>(info),
                                         static_cast<const RSC_NOZZLE_GROUP*>(table), pass,
                                         static_cast<int16_t>(real[k].head * colours + ink),
                                         static_cast<int16_t>(v - h.headOffset), 0, &kind, &gradation);
        rc != 0)
      return rc;
    *out[k] = gradation == 0 ? 1 : 0;
  }
  return 0;
}

}  // namespace

uint32_t PMC_Proc(PMC_CONTEXT* c, const PMC_RESOURCE* res, CCMN_CONTEXT* store, MLE_CONTEXT* mle, uint8_t cmsOn) {
  if (uint32_t rc = PMC_Watch(res, store, mle, cmsOn, true); rc != 0) return rc;
  return PMC_SetPMCInfo(mle, c, res, store, cmsOn);
}

uint32_t PMC_Watch(const PMC_RESOURCE* res, CCMN_CONTEXT* store, MLE_CONTEXT* mle, uint8_t cmsOn, bool complement) {
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  const uint16_t passMax = CCMN_GetComplatePassNumMax(store);
  for (int32_t p = 0;; ++p) {
    uint8_t present = 0;
    uint32_t headPosition = 0, position = 0, firstHead = 0;
    uint16_t word = 0;
    if (uint32_t rc = MLE_GetHeadPosAfterPass(mle, p, &present, &headPosition, &position, &firstHead, &word); rc != 0)
      return rc;
    if (present == 0 || CCMN_JudgeSearchLoopEnd(store, mle, position) == 1) return 0;
    CCMN_CollectHeadInfo(mle, store);
    for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i) {
      const int64_t o = static_cast<int16_t>(MLE_GetOffsetNozzle(mle, i));
      for (int32_t r = 0; r < CCMN_GetComplateRasterNum(store, i); ++r) {
        uint32_t raster = 0;
        uint16_t rasterWord = 0;
        CCMN_GetComplateRasterPos(store, i, r, &raster, &rasterWord);
        if (p == 0) CCMN_ResetLossPattern(store, i, r);
        if (o + static_cast<int32_t>(position) > static_cast<int32_t>(raster)) continue;
        // The pass fields are those of the records PMC complements, under
        // the passes of their own head-table word, and only those records'
        // failures end the watch; whether any working nozzle prints the
        // raster is seen for every record and pass.
        const bool takes = complement && Taken(store, i, r, cmsOn);
        uint8_t hit = 0;
        uint16_t v = 0;
        if (uint32_t rc = CCMN_CalcVirtualNozzleNo(store, mle, i, raster, headPosition, &hit, &v); rc != 0) {
          if (takes) return rc;
          continue;
        }
        if (hit == 0) continue;
        uint8_t twoHeads = 0;
        CCMN_HEAD_INFO first{}, second{};
        CCMN_GetIncludeHeadInfo(store, v, i, &twoHeads, &first, &second);
        const int n = static_cast<int16_t>(v - first.headOffset);
        if ((first.used[0] == 0 && first.used[1] == 0) || n < first.used[0] || n >= first.used[1]) continue;
        // A nozzle the pass leaves idle (mask kind 0) does not print the
        // raster: the pass is not one of its passes.
        if (!Prints(store, mle, i, first.headIndex, n)) continue;
        const bool watched = takes && word == rasterWord;
        uint8_t flag = 0;
        CCMN_REAL_NOZZLE real[2] = {};
        if (uint32_t rc = CCMN_ConvertRealNozzleInfo(store, mle, i, v, &flag, &real[0], &real[1]); rc != 0) {
          if (watched) return rc;
          CCMN_UpdateRasterCover(store, i, r, 0, 0, 0);  // no lost nozzle known to print it there
          continue;
        }
        const uint8_t primaryLost = CCMN_GetNozzleState(store, i, static_cast<int16_t>(real[0].head),
                                                        static_cast<int16_t>(real[0].nozzle), real[0].colorCode);
        const uint8_t secondaryLost =
            flag == 1 ? CCMN_GetNozzleState(store, i, static_cast<int16_t>(real[1].head),
                                            static_cast<int16_t>(real[1].nozzle), real[1].colorCode)
                      : 0;
        CCMN_UpdateRasterCover(store, i, r, twoHeads, primaryLost, secondaryLost);
        if (!watched) continue;
        const int s = StackOf(first, n);
        if (p >= passMax || p >= kCcmnPassMax || s < 0 || s >= kStacks) return kPmcErrPassOffset;
        if (CCMN_GetComplatePMCKind(store, i, r, static_cast<int8_t>(s)) != 2) {
          const auto endHead = static_cast<int16_t>(MLE_GetEndHeadNo(mle, i));
          const auto at = static_cast<uint16_t>(
              MLE_GetHeadOffsetSize(mle, static_cast<int16_t>(MLE_GetHeadNum(mle)) - 1 - endHead) + v);
          // An index the kind table does not reach gives kind 0.
          const uint8_t kind =
              res != nullptr && res->kindTable != nullptr && at < res->kindCount ? res->kindTable[at] : 0;
          CCMN_SetComplatePMCKind(store, i, r, static_cast<int8_t>(s), kind);
        }
        CCMN_UpdateLossPattern(store, i, r, static_cast<int16_t>(p), twoHeads, primaryLost, secondaryLost);
        CCMN_SetComplateStackNo(store, i, r, static_cast<int16_t>(p), static_cast<uint8_t>(s));
      }
    }
  }
}

uint32_t PMC_SetPMCInfo(MLE_CONTEXT* mle, PMC_CONTEXT* c, const PMC_RESOURCE* res, CCMN_CONTEXT* store,
                        uint8_t cmsOn) {
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  const int16_t passMax = static_cast<int16_t>(std::min<int>(CCMN_GetComplatePassNumMax(store), kCcmnPassMax));
  const uint16_t lines = res != nullptr ? res->maskLines : 0;
  uint16_t last = 0;  // the last secondary value chosen, carried from raster to raster
  for (int16_t i = 0; i < static_cast<int16_t>(inks); ++i) {
    for (int32_t r = 0; r < CCMN_GetComplateRasterNum(store, i); ++r) {
      if (!Taken(store, i, r, cmsOn)) continue;
      uint32_t raster = 0;
      uint16_t rasterWord = 0;
      CCMN_GetComplateRasterPos(store, i, r, &raster, &rasterWord);
      Tally t;
      TallyPasses(store, i, r, t);
      if (Selectors(res, t))
        if (uint32_t rc = ChooseTables(res, store, i, r, t); rc != 0) return rc;
      for (int16_t q = 0; q < passMax; ++q) {
        uint8_t a = 0, b = 0, covered = 0, secondaryPresent = 0;
        CCMN_GetLossPattern(store, i, r, q, &a, &b, &covered, &secondaryPresent);
        if (covered == 0) continue;
        const int s = CCMN_GetComplateStackNo(store, i, r, q) % kStacks;
        const int k = CCMN_GetComplateStackPassNum(store, i, r, static_cast<int8_t>(s));
        uint8_t hit = 0;
        uint16_t v = 0;
        if (uint32_t rc = CCMN_CalcVirtualNozzleNo(store, mle, i, raster, CCMN_GetVirtualHeadPos(store, q), &hit, &v);
            rc != 0)
          return rc;
        if (hit == 0) continue;
        const Table& table = t.table[s];
        if (table.values == nullptr) {
          if (a != 0 && b == 0) {
            PMC_SetPassComplateInfo(c, store, q, i, v, 0, kPmcNoValue);
            last = kPmcNoValue;
          } else if (b != 0 && a == 0) {
            PMC_SetPassComplateInfo(c, store, q, i, v, kPmcNoValue, 0);
            last = 0;
          }
          continue;
        }
        if (secondaryPresent != 0 && a == 0 && b == 0)
          if (uint32_t rc = HeadsMaskedOut(store, mle, i, q, v, &a, &b); rc != 0) return rc;
        const int u = t.used[s];
        if (u >= k || t.pattern[s] > static_cast<uint8_t>((1u << std::min(k, 8)) - 1)) return kPmcErrModel;
        const uint32_t at = static_cast<uint32_t>(u + k * t.pattern[s]);
        if (at >= table.size) return kPmcErrModel;
        auto value = static_cast<uint16_t>(2 * table.values[at]);
        if ((value & 0x8000) != 0) return kPmcErrModel;
        if (raster % 2 == 0) ++value;
        if (secondaryPresent == 0) {
          PMC_SetPassComplateInfo(c, store, q, i, v, value, last);
        } else if (a != 0 && b != 0) {
          PMC_SetPassComplateInfo(c, store, q, i, v, 0, 0);
          last = 0;
        } else if (b != 0) {
          PMC_SetPassComplateInfo(c, store, q, i, v, value, 0);
          last = 0;
        } else if (a != 0) {
          PMC_SetPassComplateInfo(c, store, q, i, v, 0, value);
          last = value;
        } else {
          const auto second = static_cast<uint16_t>(value + 2 * lines);
          PMC_SetPassComplateInfo(c, store, q, i, v, static_cast<uint16_t>(value + lines), second);
          last = second;
        }
        t.used[s] = static_cast<uint8_t>(u + 1);
      }
    }
  }
  return 0;
}
