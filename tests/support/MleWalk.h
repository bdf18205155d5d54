// Synthetic print modes for the scheduler and a walk over whole pages that
// records, pass by pass, what every head and colour prints.
#ifndef QZ_TESTS_PASSENGINE_MLEWALK_H
#define QZ_TESTS_PASSENGINE_MLEWALK_H

#include <cstdint>
#include <vector>

#include "MleFixture.h"

namespace mletest {

using qztest::WeaveLayer;
// The same, under the name the band engine's tests use.
inline qztest::PeLayer Layer(int16_t kind, int32_t start, int32_t end, std::vector<uint16_t> feeds,
                             std::vector<std::pair<uint16_t, uint16_t>> ranges, std::vector<uint16_t> masks = {0},
                             std::vector<uint16_t> subMasks = {0}, std::vector<uint16_t> overlap = {}) {
  return WeaveLayer(kind, start, end, std::move(feeds), std::move(ranges), std::move(masks), std::move(subMasks),
                    std::move(overlap));
}

// A resource of one mode: heads, pitch, top offset, layers; the normal feed
// table is the normal layer's feeds; colours with their raw offsets.
struct ModeRecipe {
  std::vector<uint16_t> heads = {8};
  std::vector<uint16_t> overlaps;
  uint16_t pitch = 1;
  int16_t topOffset = 0;
  uint16_t flags = 0;
  uint16_t passCycle = 1;
  std::vector<qztest::PeLayer> layers;
  std::vector<uint16_t> colorOffsets = {0};
  std::vector<std::pair<uint16_t, uint32_t>> nullPasses;
  // A layered colour table: per logical code its physical code and nozzle
  // shift; the page then uses the logical codes.
  std::vector<std::pair<uint8_t, std::pair<uint8_t, uint16_t>>> layered;
  uint32_t unitFlags = 0;
  uint16_t baseFeed = 0;  // modulated feeds (flag 0x0040)
  uint8_t splitRepeat = 0;  // footer split (unit flag 0x20)
};

// The mode with a footer split of the repeat count and the pass cycle.
ModeRecipe WithSplit(ModeRecipe m, uint8_t repeat, uint16_t passCycle);

// A two-pass POL weave of 8 nozzles at pitch 1 and top offset 16 (feed 4,
// mask group 1; the lower half of each pass shares its rasters with the
// upper half of the next under mask 5) whose normal phase ends and footer
// starts `footer` rasters above the page end, with a footer split.
ModeRecipe SplitPolWeave(uint8_t repeat, int32_t footer);

// The page's colour codes: the layered table's logical codes, else 1..n.
std::vector<uint8_t> PageCodes(const ModeRecipe& m);

qztest::PeResource ModeResource(const ModeRecipe& m);

struct PassPrint {
  int colour;
  int head;
  int virtualNozzle;
  int64_t raster;
  int state;
  int mask;
  int subMask;
};

struct PassRecord {
  uint32_t vpos;
  std::vector<PassPrint> prints;  // every nozzle in state != 0
};

struct PageWalk {
  uint32_t rc = 0;
  uint32_t headTop = 0;
  int64_t phaseTotal = 0;
  int32_t phases[kMlePhaseNum] = {};
  int splitFlags = 0;  // footer passes the split flags
  std::vector<PassRecord> passes;
};

// Starts a page of `length` rasters with the colours, builds the schedule
// and steps to its end, asking for every head and colour in every pass.
PageWalk WalkPage(Scheduler& s, uint32_t length, const std::vector<uint8_t>& codes);

}  // namespace mletest

#endif
