/*
 * Maps a raster line and an output colour to the dither matrix and offsets the kernels use. The
 * runtime dither binds a dither data manager and keeps a sorted list of switching positions. Each
 * getter turns the line into an area index by counting the positions at or before it, then asks
 * the manager for that area's data. Create and reset check the caller's array against the
 * manager's area count before copying anything, so JFKSetDthMgr should come before the positions
 * are set.
 */
#include "halftone/binarize/JFKRuntimeDither.h"

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKZRAS2DthData.h"

namespace {

// The area of line y: the number of leading positions at or before it.
int32_t AreaOf(const JFKDthSwitchInfo* info, int32_t y) {
  if (info == nullptr || info->num <= 0 || y < info->pos[0]) return 0;
  int32_t area = 1;
  while (area != info->num && y >= info->pos[area]) ++area;
  return area;
}

// The checks shared by create and reset, on the caller's array; 0 or the
// error code.
uint32_t CheckPositions(const JFKRuntimeDither* rd, const int32_t* positions) {
  const int32_t n = positions[0];
  const int32_t areas = JFKGetZRAS2DthAreaNum(rd->dthMgr);
  // A manager with exactly one area accepts any non-negative count; otherwise the count must stay
  // below the area count, so three areas allow at most two positions.
  if (n < 0 || (areas != 1 && areas <= n)) return kJFKDthSwitchErrCount;
  for (int32_t i = 0; i < n; ++i) {
    // positions[i] is the previous position, so equal neighbours pass and only a strict decrease
    // is refused.
    if (positions[1 + i] < 0 || (i > 0 && positions[1 + i] < positions[i])) return kJFKDthSwitchErrOrder;
  }
  return 0;
}

}  // namespace

JFKRuntimeDither* JFKCreateRuntimeDither(JFKMemMgr* mem) {
  return static_cast<JFKRuntimeDither*>(JFKAllocMem(mem, sizeof(JFKRuntimeDither)));
}

uint32_t JFKSetDthMgr(JFKRuntimeDither* rd, JFKZRAS2DthDataMgr* mgr) {
  if (rd == nullptr) return 1;
  rd->dthMgr = mgr;
  return 0;
}

JFKDthSingleInfo* JFKGetDthDataSingleInfo(const JFKRuntimeDither* rd, int32_t y, uint32_t k) {
  if (rd == nullptr) return nullptr;
  return JFKGetZRAS2DthDataMgrDthSingleInfo(rd->dthMgr, AreaOf(rd->switchInfo, y), k);
}

JFKDthOffSingleInfo* JFKGetDthOffDataSingleInfo(const JFKRuntimeDither* rd, int32_t y, uint32_t k) {
  if (rd == nullptr) return nullptr;
  return JFKGetZRAS2DthDataMgrDthOffSingleInfo(rd->dthMgr, AreaOf(rd->switchInfo, y), k);
}

uint32_t JFKCreatDthSwitchInfo(JFKRuntimeDither* rd, const int32_t* positions, JFKMemMgr* mem) {
  // A null runtime dither is refused, while a null array is accepted and changes nothing.
  if (rd == nullptr) return 0;
  if (positions == nullptr) return 1;
  if (const uint32_t code = CheckPositions(rd, positions); code != 0) {
    JFKSetErrorInfo(code);
    return 0;
  }
  const int32_t n = positions[0];
  JFKDthSwitchInfo* info = rd->switchInfo;
  // An existing block is reused when its capacity covers n; for example, capacity 4 with n = 2
  // rewrites it in place.
  if (info == nullptr || info->capacity < n) {
    // A new block; the one it replaces goes with the memory manager.
    info = static_cast<JFKDthSwitchInfo*>(JFKAllocMem(mem, sizeof(JFKDthSwitchInfo)));
    if (info == nullptr) return 0;
    if (n > 0) {
      // Four bytes for each int32_t position.
      info->pos = static_cast<int32_t*>(JFKAllocMem(mem, static_cast<uint32_t>(n) * 4u));
      if (info->pos == nullptr) return 0;
    }
    info->capacity = n;
  }
  // Copied only after every check has passed, so a refusal leaves the old positions intact.
  for (int32_t i = 0; i < n; ++i) info->pos[i] = positions[1 + i];
  info->num = n;
  rd->switchInfo = info;
  return 1;
}

uint32_t JFKResetDthSwitchInfo(JFKRuntimeDither* rd, const int32_t* positions) {
  if (rd == nullptr) return 0;
  JFKDthSwitchInfo* info = rd->switchInfo;
  // A null array is accepted only when there are no positions yet; any other null combination is
  // refused.
  if (positions == nullptr || info == nullptr) return positions == nullptr && info == nullptr ? 1 : 0;
  // The count must match because the positions are rewritten in place, within the capacity of the
  // existing block.
  if (positions[0] != info->num) {
    JFKSetErrorInfo(kJFKDthSwitchErrResetNum);
    return 0;
  }
  if (const uint32_t code = CheckPositions(rd, positions); code != 0) {
    JFKSetErrorInfo(code);
    return 0;
  }
  for (int32_t i = 0; i < info->num; ++i) info->pos[i] = positions[1 + i];
  return 1;
}
