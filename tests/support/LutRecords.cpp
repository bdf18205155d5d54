/*
 * Builds a LUT work record whose node positions are given and whose entries come from a fill
 * callback, with the entry memory allocated by the engine's memory manager. Grid17 supplies an
 * even 17-node axis.
 */
#include "support/LutRecords.h"

#include "halftone/engine/JFKMemMgr.h"

namespace qztest {

JFKLutAdjustData MakeLutRecord(JFKMemMgr* mem, const std::vector<int32_t>& pos, int32_t inks,
                               int32_t dimension,
                               const std::function<uint8_t(uint64_t, int)>& fill) {
  JFKLutAdjustData r{};
  r.gridNum = static_cast<int32_t>(pos.size());
  // Any of the 64 position slots past gridNum hold -1.
  for (int i = 0; i < 64; ++i) r.gridPos[i] = i < r.gridNum ? pos[i] : -1;
  r.inkNum = inks;
  r.dimension = dimension;
  r.gamma = 100;
  r.clearOrder = -1;
  r.axisScale = 1024;
  uint64_t count = 1;
  // The entry count is the node count raised to the dimension. For example, 17 nodes over 3 axes
  // gives 4913 entries, each holding one byte per ink.
  for (int d = 0; d < dimension; ++d) count *= pos.size();
  r.entries = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(count * inks)));
  for (uint64_t e = 0; e < count; ++e) {
    for (int k = 0; k < inks; ++k) r.entries[e * inks + k] = fill(e, k);
  }
  return r;
}

std::vector<int32_t> Grid17() {
  std::vector<int32_t> g;
  // The last node is 255 rather than 256, so the axis ends at the top byte value.
  for (int i = 0; i < 16; ++i) g.push_back(i * 16);
  g.push_back(255);
  return g;
}

}  // namespace qztest
