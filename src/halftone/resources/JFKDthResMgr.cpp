/*
 * Builds and queries the dither matrices of one intent. JFKCreateDthResMgr reads a switch table,
 * or a single matrix id, into a grid of ids by area and dither order. It then parses each distinct
 * matrix once, so slots with equal ids hold one parser, and finally parses the offset resource.
 * Every query maps an output ink code through the colour manager to a colour order, then to a
 * dither order, and asks that slot's parser. JFKDeleteDthResMgr frees each shared parser once.
 */
#include "halftone/resources/JFKDthResMgr.h"

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKResReadCtrl.h"

namespace {

// Marks a missing id from the switch parser, and is what every getter returns for a bad argument
// or an empty slot.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Reads the matrix id of every (area, dither order) below the colour count.
// A switch table gives its areas; any other resource under the switch id is
// taken as the one matrix of one area. Returns false when a switch table
// lacks an id.
bool ReadIds(const void* data, uint32_t size, uint32_t switchId, uint32_t colors, JFKMemcmpFunc cmp,
             JFKMemMgr* mem, uint32_t ids[6][12], uint32_t& areas) {
  // A resource that is not a switch table is no error: the parse's code is
  // dropped unless an earlier error is on record.
  const uint32_t before = JFKGetErrorInfo(nullptr);
  JFKDthSwcResParser* swc = JFKCreateDthSwcResParser(data, size, cmp, mem);
  if (swc == nullptr) {
    if (before == 0) JFKSetErrorInfo(0);
    areas = 1;
    for (uint32_t o = 0; o < colors; ++o) ids[0][o] = switchId;
    return true;
  }
  areas = JFKGetDthSwcResAreaNum(swc);
  bool ok = true;
  for (uint32_t a = 0; a < areas && ok; ++a)
    for (uint32_t o = 0; o < colors && ok; ++o) {
      ids[a][o] = JFKGetDthResNo(swc, a, o);
      // A kNone id ends both loops, but the switch parser is still deleted before false is
      // returned.
      ok = ids[a][o] != kNone;
    }
  JFKDeleteDthSwcResParser(swc, mem);
  return ok;
}

// Two lookups: code to colour order, then colour order to dither order. A negative result or a
// dither order of 12 or more gives null, so callers never index past the grid.
JFKDthResParser* Slot(const JFKDthResMgr* m, uint32_t area, uint32_t code) {
  if (m == nullptr || area >= m->areaNum) return nullptr;
  const int32_t o = JFKGetOutputColorOrder(m->clrMgr, code);
  if (o < 0) return nullptr;
  const int32_t d = JFKGetOutputDthOffOrder(m->clrMgr, static_cast<uint32_t>(o));
  return d < 0 || d >= 12 ? nullptr : m->matrix[area][d];
}

// Gives -1 when the code has no colour order; otherwise returns whatever the colour manager gives
// for that order.
int32_t DitherOrder(const JFKDthResMgr* m, uint32_t code) {
  const int32_t o = JFKGetOutputColorOrder(m->clrMgr, code);
  return o < 0 ? -1 : JFKGetOutputDthOffOrder(m->clrMgr, static_cast<uint32_t>(o));
}

// A getter of the slot's matrix.
template <typename Get>
uint32_t Ask(const JFKDthResMgr* m, uint32_t area, uint32_t code, Get get) {
  const JFKDthResParser* p = Slot(m, area, code);
  return p == nullptr ? kNone : get(p);
}

// Slot has already checked that the dither order is 0..11, so the cast cannot wrap. The offset
// parser is given the matrix's width for H and its height for V.
uint32_t Offset(const JFKDthResMgr* m, uint32_t area, uint32_t code, bool h) {
  const JFKDthResParser* p = Slot(m, area, code);
  if (p == nullptr) return kNone;
  const auto order = static_cast<uint32_t>(DitherOrder(m, code));
  return h ? JFKGetDthOffsetH(m->offset, area, order, p->width) : JFKGetDthOffsetV(m->offset, area, order, p->height);
}

}  // namespace

// The switch resource is fetched first; when it is no switch table, ReadIds makes switchId itself
// the matrix id of one area.
JFKDthResMgr* JFKCreateDthResMgr(uint32_t switchId, uint32_t offsetId, const JFKClrMgr* clrMgr, JFKMemcmpFunc cmp,
                                 JFKResMgr* resMgr, JFKMemMgr* mem) {
  const uint32_t colors = JFKGetOutputColorNum(clrMgr);
  // Twelve is the column count of ids and matrix, one per dither order.
  if (colors < 1 || colors > 12 || cmp == nullptr || resMgr == nullptr) return nullptr;
  uint32_t size = 0;
  const void* sw = JFKGetResource(resMgr, switchId, kJFKResDthSwitch, &size);
  if (sw == nullptr) return nullptr;
  // Zeroed, so slots at or beyond the colour count keep id 0.
  uint32_t ids[6][12] = {};
  uint32_t areas = 0;
  if (!ReadIds(sw, size, switchId, colors, cmp, mem, ids, areas)) return nullptr;
  auto* m = static_cast<JFKDthResMgr*>(JFKAllocMem(mem, sizeof(JFKDthResMgr)));
  if (m == nullptr) return nullptr;
  m->areaNum = areas;
  m->clrMgr = clrMgr;
  bool ok = true;
  // Slots are visited in the order a*12+o. With ids {10,11} in area 0 and {10,12} in area 1, slot
  // (1,0) reuses the parser of (0,0), and only three matrix parsers are created.
  for (uint32_t a = 0; a < areas && ok; ++a)
    for (uint32_t o = 0; o < colors && ok; ++o) {
      // An id parsed for an earlier slot shares that parser.
      for (uint32_t s = 0; s < a * 12 + o && m->matrix[a][o] == nullptr; ++s)
        if (ids[s / 12][s % 12] == ids[a][o]) m->matrix[a][o] = m->matrix[s / 12][s % 12];
      if (m->matrix[a][o] != nullptr) continue;
      const void* data = JFKGetResource(resMgr, ids[a][o], kJFKResDthMatrix, &size);
      m->matrix[a][o] = data == nullptr ? nullptr : JFKCreateDthResParser(data, size, cmp, mem);
      ok = m->matrix[a][o] != nullptr;
    }
  // The offset parser is only read once every matrix parsed.
  if (ok) {
    const void* data = JFKGetResource(resMgr, offsetId, kJFKResDthOffset, &size);
    m->offset = data == nullptr ? nullptr : JFKCreateDthOffResParser(data, size, cmp, mem);
    ok = m->offset != nullptr;
  }
  // Delete frees whatever was built so far, including shared parsers, once each.
  if (!ok) {
    JFKDeleteDthResMgr(m, mem);
    return nullptr;
  }
  return m;
}

uint32_t JFKDeleteDthResMgr(JFKDthResMgr* m, JFKMemMgr* mem) {
  if (m == nullptr) return kJFKDthResMgrErrNull;
  for (uint32_t s = 0; s < 6 * 12; ++s) {
    JFKDthResParser* p = m->matrix[s / 12][s % 12];
    if (p == nullptr) continue;
    if (const uint32_t rc = JFKDeleteDthResParser(p, mem); rc != 0) return rc;
    // Clearing every later slot that holds the same pointer keeps a shared parser from being
    // deleted twice. A nonzero code from a parser delete returns at once, before the manager is
    // freed.
    for (uint32_t t = s; t < 6 * 12; ++t)
      if (m->matrix[t / 12][t % 12] == p) m->matrix[t / 12][t % 12] = nullptr;
  }
  if (m->offset != nullptr) {
    if (const uint32_t rc = JFKDeleteDthOffResParser(m->offset, mem); rc != 0) return rc;
    m->offset = nullptr;
  }
  return JFKFreeMem(mem, m);
}

uint32_t JFKGetDthResAreaNum(const JFKDthResMgr* m) { return m == nullptr ? 0 : m->areaNum; }

const JFKDthResParser* JFKGetDthResMgrMatrix(const JFKDthResMgr* m, uint32_t area, uint32_t code) {
  return Slot(m, area, code);
}

// Each Ask getter yields kNone for an empty slot, and otherwise returns the value its parser
// reports.
uint32_t JFKGetDthResMgrSizeH(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Ask(m, a, c, JFKGetDthSizeH); }
uint32_t JFKGetDthResMgrSizeV(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Ask(m, a, c, JFKGetDthSizeV); }
uint32_t JFKGetDthResMgrShiftH(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Ask(m, a, c, JFKGetDthShiftH); }
uint32_t JFKGetDthResMgrShiftV(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Ask(m, a, c, JFKGetDthShiftV); }
uint32_t JFKGetDthResMgrOffsetH(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Offset(m, a, c, true); }
uint32_t JFKGetDthResMgrOffsetV(const JFKDthResMgr* m, uint32_t a, uint32_t c) { return Offset(m, a, c, false); }
uint32_t JFKGetDthResMgrUBECBlockNum(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockNum);
}
uint32_t JFKGetDthResMgrUBECBlockNumH(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockNumH);
}
uint32_t JFKGetDthResMgrUBECBlockNumV(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockNumV);
}
uint32_t JFKGetDthResMgrUBECBlockSize(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockSize);
}
uint32_t JFKGetDthResMgrUBECBlockSizeH(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockSizeH);
}
uint32_t JFKGetDthResMgrUBECBlockSizeV(const JFKDthResMgr* m, uint32_t a, uint32_t c) {
  return Ask(m, a, c, JFKGetDthUBECBlockSizeV);
}

uint32_t JFKGetDthResMgrThresh(const JFKDthResMgr* m, uint32_t area, uint32_t code, uint32_t x, uint32_t y) {
  const JFKDthResParser* p = Slot(m, area, code);
  if (p == nullptr || x >= p->width || y >= p->height) return kNone;
  if (p->kind == kJFKDthKindPlain) return JFKGetDthThresh(p, x, y);
  // Example with width 8, blockW 4, blockH 2 and pixel (5,3): the block is (3/2)*(8/4)+5/4 = 3 and
  // the element is 4*(3%2)+5%4 = 5. The threshold is the one of the element at order 5 within
  // block 3.
  const uint32_t block = (y / p->blockH) * (p->width / p->blockW) + x / p->blockW;
  const uint32_t e = p->blockW * (y % p->blockH) + x % p->blockW;
  return JFKGetDthUBECThresh(p, block, JFKGetDthUBECOrder(p, block, e));
}

uint32_t JFKGetDthResMgrUBECThresh(const JFKDthResMgr* m, uint32_t area, uint32_t code, uint32_t block,
                                   uint32_t element, uint32_t bw, uint32_t bh, uint32_t* rank) {
  const JFKDthResParser* p = Slot(m, area, code);
  if (p == nullptr || rank == nullptr) return kNone;
  if (p->kind == kJFKDthKindUBEC) {
    // A UBEC matrix is only read with its own block shape; any other bw or bh gives kNone.
    if (bw != p->blockW || bh != p->blockH) return kNone;
    const uint32_t t = JFKGetDthUBECThresh(p, block, element);
    if (t == kNone) return kNone;
    *rank = JFKGetDthUBECOrder(p, block, element);
    return t;
  }
  // Example with an 8x4 plain matrix and 4x2 blocks: perRow is 2 and there are 4 blocks. Block 3
  // starts at (4,2), and element 5 is pixel (5,3).
  if (bw < 1 || bh < 1 || bw > p->width || bh > p->height) return kNone;
  const uint32_t perRow = p->width / bw;
  if (block >= perRow * (p->height / bh) || element >= bw * bh) return kNone;
  const uint32_t x0 = (block % perRow) * bw;
  const uint32_t y0 = (block / perRow) * bh;
  auto at = [&](uint32_t e) { return JFKGetDthThresh(p, x0 + e % bw, y0 + e / bw); };
  const uint32_t t = at(element);
  uint32_t below = 0;
  // Counts strictly smaller values, so equal thresholds share one rank. Each call reads all bw*bh
  // thresholds.
  for (uint32_t e = 0; e < bw * bh; ++e) below += at(e) < t ? 1 : 0;
  *rank = below;
  return t;
}

// Compares pointers, so two slots whose ids were equal at creation give 1.
uint32_t JFKIsSameDth(const JFKDthResMgr* m, uint32_t area1, uint32_t code1, uint32_t area2, uint32_t code2) {
  const JFKDthResParser* a = Slot(m, area1, code1);
  const JFKDthResParser* b = Slot(m, area2, code2);
  if (a == nullptr || b == nullptr) return kNone;
  return a == b ? 1 : 0;
}
