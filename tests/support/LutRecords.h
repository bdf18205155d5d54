// LUT work records for the colour-side tests: a grid of given node
// positions whose entries come from a fill function, held by an engine
// memory manager.
#ifndef QZ_TESTS_SUPPORT_LUTRECORDS_H
#define QZ_TESTS_SUPPORT_LUTRECORDS_H

#include <cstdint>
#include <functional>
#include <vector>

#include "halftone/colour/JFKLutAdjustData.h"

struct JFKMemMgr;

namespace qztest {

// fill(entry index, ink) -> byte; entries in resource order (last axis
// fastest). Gamma 100, no clear ink, axis scale 1024.
JFKLutAdjustData MakeLutRecord(JFKMemMgr* mem, const std::vector<int32_t>& pos, int32_t inks,
                               int32_t dimension,
                               const std::function<uint8_t(uint64_t, int)>& fill);

// 0, 16, 32, ..., 240, 255.
std::vector<int32_t> Grid17();

}  // namespace qztest

#endif
