// Loss-nozzle store: the head geometry of the pass last collected and the
// conversions between rasters, virtual nozzles, real nozzles (head, colour
// code, nozzle) and ink indexes.
#include <algorithm>

#include "passengine/complement/Ccmn.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

// Rows number areaInkNum, the count the work area was built for, not inkNum. A missing work area
// or row table counts as out of range.
bool LineInRange(const CCMN_CONTEXT* c, int16_t line) {
  return c->workArea != 0 && line >= 0 && line < c->areaInkNum && c->headInfo != nullptr;
}

// Both ends 0 means no overlap on that side; any other pair counts as set.
bool OverlapSet(const int16_t (&range)[2]) { return range[0] != 0 || range[1] != 0; }

// Stored rows leave headIndex unset; RealNozzle takes the head from this stamp.
CCMN_HEAD_INFO CopyOf(const CCMN_CONTEXT* c, int16_t line, int h) {
  CCMN_HEAD_INFO r = c->headInfo[line][h];
  r.headIndex = static_cast<uint16_t>(h);
  return r;
}

// The real nozzle of virtual nozzle v in the head of `info`, and its code.
bool RealNozzle(const CCMN_CONTEXT* c, int16_t line, uint16_t v, const CCMN_HEAD_INFO& info, CCMN_REAL_NOZZLE* out) {
  const int head = info.headIndex;
  const int d = static_cast<int16_t>(v - info.headOffset);
  out->head = info.headIndex;
  // Plain: d is the nozzle, and the code is the head's entry for the line.
  if (c->split == 0) {
    const CCMN_LINE_TABLE* l = c->lineTable;
    if (l->colorCodes == nullptr || line >= l->codesPerHead) return false;
    out->nozzle = static_cast<uint16_t>(d);
    out->colorCode = l->colorCodes[head * l->codesPerHead + line];
    return true;
  }
  const CCMN_SPLIT_TABLE* s = c->splitTable;
  const int n = s->n;
  const int position = s->positions[line];
  const int size = c->lineTable->splitHeadNum * c->positionsPerHead * n;
  // Split: sub-line d % n, nozzle d / n. E.g. n = 2, two positions per head, head 1, position 1, d
  // = 7 gives index (1 x 2 + 1) x 2 + 1 = 7 and nozzle 3.
  const int at = static_cast<uint16_t>((head * c->positionsPerHead + position) * n + d % n);
  if (s->colorCodes == nullptr || position >= c->positionsPerHead || at >= size) return false;
  out->nozzle = static_cast<uint16_t>(d / n);
  out->colorCode = s->colorCodes[at];
  return true;
}

}  // namespace

uint32_t CCMN_CalcVirtualNozzleNo(const CCMN_CONTEXT*, MLE_CONTEXT* mle, int16_t ink, uint32_t raster,
                                  uint32_t headPosition, uint8_t* hit, uint16_t* virtualNozzle) {
  const auto offset = static_cast<int16_t>(MLE_GetOffsetNozzle(mle, ink));
  const int32_t pitch = MLE_GetNozzlePitchIncludedNozzleInfo(mle);
  // Pitch 0 is refused before the division, with hit and nozzle unwritten.
  if (pitch == 0) return kCcmnErrVirtualNozzle;
  // E.g. head position 100, offset 4, pitch 3, raster 110: d = 6, so nozzle 2 with hit 1. Raster
  // 111 leaves 1 over and gives hit 0 with code 0.
  const auto d = static_cast<int32_t>(raster - (headPosition + static_cast<uint32_t>(int32_t{offset})));
  const int32_t q = d / pitch;
  if (d % pitch != 0) {
    *hit = 0;
    *virtualNozzle = 0;
    return 0;
  }
  *hit = 1;
  // The quotient is compared whole: one beyond 16 bits is no nozzle either.
  if (q < 0 || q >= static_cast<int16_t>(MLE_GetVirtualNozzleNum(mle))) return kCcmnErrVirtualNozzle;
  *virtualNozzle = static_cast<uint16_t>(q);
  return 0;
}

void CCMN_GetIncludeHeadInfo(const CCMN_CONTEXT* c, uint16_t virtualNozzle, int16_t line, uint8_t* flag,
                             CCMN_HEAD_INFO* first, CCMN_HEAD_INFO* second) {
  // The first head whose offset plus span passes the nozzle is taken.
  const int heads = c->areaHeadNum;
  int h = 0;
  if (LineInRange(c, line))
    for (; h < heads; ++h) {
      const CCMN_HEAD_INFO& r = c->headInfo[line][h];
      if (virtualNozzle < r.headOffset + r.span) break;
    }
  // No such head, an unknown line, or no heads: only first is written, zeroed.
  if (!LineInRange(c, line) || heads < 1 || h == heads) {
    *first = CCMN_HEAD_INFO{};
    return;
  }
  int k = static_cast<int16_t>(virtualNozzle - c->headInfo[line][h].headOffset);
  // A nozzle past the head's used end moves to the next head if there is one. E.g. head 0 (offset
  // 0, span 100, used end 90) and head 1 (offset 88): nozzle 95 gives k = 95, so head 1 with k =
  // 7.
  if (h + 1 < heads && k > c->headInfo[line][h].used[1]) {
    ++h;
    // Measured from the head it now lies in, as its overlap ranges are.
    k = static_cast<int16_t>(virtualNozzle - c->headInfo[line][h].headOffset);
  }
  *first = CopyOf(c, line, h);
  // The overlap with the previous head is checked first; a hit there never looks at the next head.
  if (OverlapSet(first->firstOverlap) && k >= first->firstOverlap[0] && k < first->firstOverlap[1]) {
    // A head without a previous neighbour has no overlap with it.
    *flag = h > 0 ? 1 : 0;
    if (h > 0) *second = CopyOf(c, line, h - 1);
    return;
  }
  if (!OverlapSet(first->secondOverlap) || k < first->secondOverlap[0] || k >= first->secondOverlap[1] ||
      h + 1 >= heads) {
    *flag = 0;
    return;
  }
  *flag = 1;
  *second = CopyOf(c, line, h + 1);
}

// This runs once per pass before the lookups, which read these rows. The unsigned ranges are
// stored as signed, and the kinds and entries pointers are stored as handed back.
void CCMN_CollectHeadInfo(MLE_CONTEXT* mle, CCMN_CONTEXT* c) {
  if (c->workArea == 0 || c->headInfo == nullptr) return;
  for (int16_t i = 0; i < c->areaInkNum; ++i) {
    const int16_t line = c->lineTable->lineIndex[i];
    for (int h = 0; h < c->areaHeadNum; ++h) {
      CCMN_HEAD_INFO& r = c->headInfo[line][h];
      uint16_t used[2] = {}, previous[2] = {}, next[2] = {};
      uint8_t* kinds = nullptr;
      uint16_t* entries = nullptr;
      MLE_GetHeadInfo(mle, line, static_cast<uint32_t>(h), &r.headOffset, &r.span, used, previous, next, &kinds,
                      &entries);
      for (int k = 0; k < 2; ++k) {
        r.used[k] = static_cast<int16_t>(used[k]);
        r.firstOverlap[k] = static_cast<int16_t>(previous[k]);
        r.secondOverlap[k] = static_cast<int16_t>(next[k]);
      }
      r.maskKinds = kinds;
      r.nozzleEntries = entries;
    }
  }
}

uint32_t CCMN_ConvertRealNozzleInfo(const CCMN_CONTEXT* c, MLE_CONTEXT*, int16_t line, uint16_t virtualNozzle,
                                    uint8_t* flag, CCMN_REAL_NOZZLE* first, CCMN_REAL_NOZZLE* second) {
  // The split lookup divides by n, so a split layout without a table or with n = 0 is refused
  // first.
  if (c->split != 0 && (c->splitTable == nullptr || c->splitTable->n == 0)) return kCcmnErrArgument;
  if (!LineInRange(c, line)) return kCcmnErrArgument;
  CCMN_HEAD_INFO a{}, b{};
  CCMN_GetIncludeHeadInfo(c, virtualNozzle, line, flag, &a, &b);
  if (!RealNozzle(c, line, virtualNozzle, a, first)) return kCcmnErrArgument;
  // The second real nozzle is written only when a neighbouring head shares the nozzle.
  if (*flag == 0) return 0;
  return RealNozzle(c, line, virtualNozzle, b, second) ? 0 : kCcmnErrArgument;
}

uint32_t CCMN_ConvertInputInkIndex(const CCMN_CONTEXT* c, uint8_t colorCode, int16_t* ink) {
  const CCMN_LINE_TABLE* l = c->lineTable;
  if (l == nullptr) return kCcmnErrInkIndex;
  if (c->split == 0) {
    // The codes searched may run over several heads' lists: a code's ink is
    // its place within its head's list.
    const int count = l->codeNum;
    if (count < 1 || l->colorCodes == nullptr) return kCcmnErrInkIndex;
    // E.g. four codes per head: a match at i = 6 is head 1's third code, ink 2. The first match
    // decides, even when its ink is out of range.
    const int perHead = l->codesPerHead > 0 ? l->codesPerHead : count;
    for (int i = 0; i < count; ++i)
      if (l->colorCodes[i] == colorCode) {
        if (i % perHead >= c->inkNum) return kCcmnErrInkIndex;
        *ink = static_cast<int16_t>(i % perHead);
        return 0;
      }
    return kCcmnErrInkIndex;
  }
  const CCMN_SPLIT_TABLE* s = c->splitTable;
  if (s == nullptr || s->n == 0 || s->colorCodes == nullptr) return kCcmnErrInkIndex;
  const int t = static_cast<int16_t>(c->positionsPerHead * s->n * l->splitHeadNum);
  if (t < 1 || c->positionsPerHead < 1) return kCcmnErrInkIndex;
  for (int i = 0; i < t; ++i) {
    if (s->colorCodes[i] != colorCode) continue;
    // E.g. n = 2 and three positions per head: i = 9 gives (9 / 2) % 3 = 1. If no ink has that
    // position, the search goes on to the next match.
    const int position = (i / s->n) % c->positionsPerHead;
    for (int k = 0; k < l->splitInkNum && k < c->inkNum; ++k)
      if (s->positions[k] == position) {
        *ink = static_cast<int16_t>(k);
        return 0;
      }
  }
  return kCcmnErrInkIndex;
}

uint8_t CCMN_ConvertColorCode(const CCMN_CONTEXT* c, int16_t ink) {
  if (ink < 0 || ink >= c->inkNum) return 0;
  if (c->split == 0) {
    const CCMN_LINE_TABLE* l = c->lineTable;
    // This reads head 0's list, and gives 0 when the ink or the table is out of range.
    return l->colorCodes != nullptr && ink < l->codeNum ? l->colorCodes[ink] : 0;
  }
  const CCMN_SPLIT_TABLE* s = c->splitTable;
  // The code of head 0 at the ink's position, on its first sub-line.
  const int at = static_cast<uint16_t>(s->positions[ink] * s->n);
  return s->colorCodes != nullptr && at < c->lineTable->splitHeadNum * c->positionsPerHead * s->n ? s->colorCodes[at]
                                                                                                 : 0;
}

void CCMN_ConvertVirtualNozzleOffset(const CCMN_CONTEXT* c, MLE_CONTEXT* mle, int16_t head, int16_t nozzle,
                                     uint8_t colorCode, uint16_t* offset) {
  int n = 1;
  int s = 0;
  if (c->split != 0) {
    const CCMN_SPLIT_TABLE* st = c->splitTable;
    n = st->n;
    // Never past the split codes the layout holds.
    const int size = c->lineTable->splitHeadNum * c->positionsPerHead * n;
    // s is the sub-line of the first matching split code, and 0 in the plain layout or when no
    // code matches.
    const int t = std::min<int>(static_cast<int16_t>(n * c->lineTable->splitInkNum * c->lineTable->splitHeadNum), size);
    if (t >= 1 && st->colorCodes != nullptr)
      for (int i = 0; i < t; ++i)
        if (st->colorCodes[i] == colorCode) {
          s = i % n;
          break;
        }
  }
  int16_t ink = 0;
  // An unknown code falls back to ink 0.
  if (CCMN_ConvertInputInkIndex(c, colorCode, &ink) != 0) ink = 0;
  // The head offset loads a nozzle-info block, which also sets the pitch.
  const auto headOffset = static_cast<int16_t>(MLE_GetHeadOffset(mle, ink, static_cast<uint32_t>(head)));
  // E.g. n = 2, s = 1, nozzle 5, head offset 200, pitch 3: 3 x (1 + 10 + 200) = 633 rasters.
  const int pitch = MLE_GetNozzlePitchIncludedNozzleInfo(mle);
  *offset = static_cast<uint16_t>(pitch * (s + nozzle * n + headOffset));
}
