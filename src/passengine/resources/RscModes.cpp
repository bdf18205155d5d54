// Section 10 of resource 256: the microweave directory and the mode records
// that the selected unit refers to.
//
// Directory: u16 M, M ids (u32 id, from 1.2 also u32 variant), M u32 sizes,
// M entries. A mode entry, read within its listed size:
//   u16 nozzle pitch, i16 top offset, u32 layers NL, i16 extents E,
//   u16 mode flags, u16 mode flags 2, i32 null passes NP,
//   NP u16 layer kinds, NP u32 pass indexes,
//   u16 normal feeds A, u16 FTrans feeds B, i16 MWSW feeds D,
//   NL layers {i16 kind, i32 start, i32 end, i16 feeds F, i16 masks Q,
//              i16 sub-masks R, i16 alternate flag, F u16 feeds,
//              F pairs u16 (first, end nozzle), Q u16, R u16,
//              [flag] F u16 alternates},
//   [flags & 0x40] u16 base feed, [(flags & 0x21) == 0x21] u16 FTrans passes,
//   E u16 extents, 4 x A u16, 4 x B u16, 3 x D u16 feed tables.
#include "passengine/resources/Rsc.h"
#include "passengine/resources/RscRead.h"

namespace {

using rsc::ReadArray;

constexpr uint16_t kLayerKindFTrans = 10;
constexpr uint64_t kLayerHeadSize = 18;

uint32_t ReadLayer(RSC_CURSOR& c, const IRACS_ENGINE_CALLBACKS* cb, MLE_MW_LAYER& l) {
  if (!c.I16(&l.layerKind) || !c.I32(&l.startRaster) || !c.I32(&l.endRaster) || !c.I16(&l.feedNum) ||
      !c.I16(&l.maskNum) || !c.I16(&l.subMaskNum) || !c.I16(&l.alternateFlag))
    return kRscErrFormat;
  RSC_TRY(ReadArray(c, cb, l.feeds, l.feedNum, kRscErrLayerArrays));
  RSC_TRY(ReadArray(c, cb, l.nozzleRanges, int64_t{l.feedNum} * 2, kRscErrLayerArrays));
  RSC_TRY(ReadArray(c, cb, l.masks, l.maskNum, kRscErrLayerArrays));
  RSC_TRY(ReadArray(c, cb, l.subMasks, l.subMaskNum, kRscErrLayerArrays));
  if (l.alternateFlag != 0) RSC_TRY(ReadArray(c, cb, l.alternates, l.feedNum, kRscErrLayerArrays));
  return 0;
}

uint32_t ReadMode(RSC_CURSOR& c, const IRACS_ENGINE_CALLBACKS* cb, MLE_MW_MODE& m) {
  uint32_t layers = 0;
  if (!c.U16(&m.nozzlePitch) || !c.I16(&m.topOffset) || !c.U32(&layers) || !c.I16(&m.extentNum) ||
      !c.U16(&m.modeFlags) || !c.U16(&m.modeFlags2) || !c.I32(&m.nullPassNum))
    return kRscErrFormat;
  if (m.nullPassNum > 0) {
    if (!c.Has(uint64_t{6} * static_cast<uint64_t>(m.nullPassNum))) return kRscErrFormat;
    RSC_TRY(ReadArray(c, cb, m.nullPassKinds, m.nullPassNum, kRscErrNullPasses));
    RSC_TRY(ReadArray(c, cb, m.nullPassIndexes, m.nullPassNum, kRscErrNullPasses));
    for (int32_t i = 0; i < m.nullPassNum; ++i)
      ++(m.nullPassKinds[i] == kLayerKindFTrans ? m.nullPassFTransNum : m.nullPassOtherNum);
  } else {
    m.nullPassNum = 0;
  }
  if (!c.U16(&m.normalFeedNum) || !c.U16(&m.ftransFeedNum) || !c.I16(&m.mwswFeedNum)) return kRscErrFormat;
  // Every layer holds at least its head.
  if (!c.Has(kLayerHeadSize * layers)) return kRscErrFormat;
  if (layers > 0) {
    m.layers = EngineAlloc<MLE_MW_LAYER>(cb, layers);
    if (m.layers == nullptr) return kRscErrLayers;
    m.layerNum = static_cast<int32_t>(layers);
    for (uint32_t i = 0; i < layers; ++i) RSC_TRY(ReadLayer(c, cb, m.layers[i]));
  }
  if ((m.modeFlags & 0x40) != 0) {
    if (!c.U16(&m.baseFeed)) return kRscErrFormat;
    if ((m.modeFlags & 0x21) == 0x21 && !c.U16(&m.ftransPassNum)) return kRscErrFormat;
  }
  RSC_TRY(ReadArray(c, cb, m.extents, m.extentNum, kRscErrModeArrays));
  m.extentNum = m.extentNum < 0 ? 0 : m.extentNum;
  uint16_t** normal[] = {&m.normalFeeds, &m.normalRemainders, &m.normalValues, &m.normalLayers};
  for (uint16_t** a : normal)
    RSC_TRY(ReadArray(c, cb, *a, m.normalFeedNum, kRscErrModeArrays));
  uint16_t** ftrans[] = {&m.ftransFeeds, &m.ftransRemainders, &m.ftransValues, &m.ftransLayers};
  for (uint16_t** a : ftrans)
    RSC_TRY(ReadArray(c, cb, *a, m.ftransFeedNum, kRscErrModeArrays));
  uint16_t** mwsw[] = {&m.mwswFeeds, &m.mwswValues, &m.mwswLayers};
  for (uint16_t** a : mwsw) RSC_TRY(ReadArray(c, cb, *a, m.mwswFeedNum, kRscErrModeArrays));
  m.mwswFeedNum = m.mwswFeedNum < 0 ? 0 : m.mwswFeedNum;
  return 0;
}

}  // namespace

uint32_t RSC_GetMWUnitResource(const IRACS_ENGINE_CALLBACKS* callbacks, RSC_MLE_TABLE* mle, const RSC_MODE_REF* refs,
                               RSC_CURSOR* cursor, int16_t major, int16_t minor) {
  const bool v12 = major >= 2 || (major == 1 && minor >= 2);
  RSC_CURSOR c = *cursor;
  uint16_t count = 0;
  if (!c.U16(&count)) return kRscErrFormat;
  const int modes = mle->modeNum < 0 ? 0 : (mle->modeNum > 4 ? 4 : mle->modeNum);
  // The directory entry each reference names: the last one that matches.
  int match[4] = {-1, -1, -1, -1};
  for (int j = 0; j < count; ++j) {
    RSC_MODE_REF id = {0, 0};
    if (!c.U32(&id.id) || (v12 && !c.U32(&id.variant))) return kRscErrFormat;
    for (int r = 0; r < modes; ++r)
      if (refs[r].id == id.id && refs[r].variant == id.variant) match[r] = j;
  }
  uint64_t offset[4] = {}, size[4] = {}, total = 0;
  for (int j = 0; j < count; ++j) {
    uint32_t s = 0;
    if (!c.U32(&s)) return kRscErrFormat;
    for (int r = 0; r < modes; ++r) {
      if (match[r] != j) continue;
      offset[r] = total;
      size[r] = s;
    }
    total += s;
  }
  for (int r = 0; r < modes; ++r)
    if (match[r] < 0) return kRscErrModeRef;
  if (!c.Has(total)) return kRscErrFormat;
  if (modes > 0) {
    mle->modes = EngineAlloc<MLE_MW_MODE>(callbacks, static_cast<uint64_t>(modes));
    if (mle->modes == nullptr) return kRscErrModes;
    for (int r = 0; r < modes; ++r) {
      RSC_CURSOR entry{};
      if (!rsc::SubCursor(c, offset[r], size[r], &entry)) return kRscErrFormat;
      RSC_TRY(ReadMode(entry, callbacks, mle->modes[r]));
    }
  }
  c.Skip(total);
  *cursor = c;
  return 0;
}
