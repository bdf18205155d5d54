// The demo model's inks as its print streams carry them: the ink sets (the
// codes of the page's planes in the LUT's order and the halftone engine's
// output order, in which the job's dot counts come) and the layered-colour
// weave's nozzle lines, two inks on each. The stream reader tells a job's
// inks and reads layered rows by them; the model's resource builders write
// the same tables into the model file.
#ifndef QZ_TOOLS_JOBSTREAM_MODELINKS_H
#define QZ_TOOLS_JOBSTREAM_MODELINKS_H

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace jobstream {

// The model's eight inks (ink set 9) as the halftone engine writes them, in
// the LUT's order; the page and the pass engine carry them in this order.
constexpr uint8_t kModelInkSet = 9;
constexpr std::array<uint8_t, 8> kModelInks = {1, 4, 2, 5, 3, 0, 7, 11};
// The halftone engine's output order of the same inks (its dot counts come
// in this order).
constexpr std::array<uint8_t, 8> kModelOutputOrder = {1, 2, 3, 0, 4, 5, 7, 11};
// The white-ink model: ink set 39, W (16) for 11.
constexpr uint8_t kWhiteModelInkSet = 39;
constexpr uint8_t kWhiteInk = 16;
constexpr std::array<uint8_t, 8> kWhiteModelInks = {1, 4, 2, 5, 3, 0, 7, 16};
constexpr std::array<uint8_t, 8> kWhiteModelOutputOrder = {1, 2, 3, 0, 4, 5, 7, 16};

// The coat-ink model: ink set 27, coat ink 10 last.
constexpr uint8_t kCoatModelInkSet = 27;
constexpr uint8_t kCoatInk = 10;
constexpr std::array<uint8_t, 8> kCoatModelInks = {1, 8, 2, 14, 3, 0, 9, 10};
constexpr std::array<uint8_t, 8> kCoatModelOutputOrder = {1, 2, 3, 0, 8, 14, 9, 10};

// The model's ink sets: id, inks in LUT order, output order.
struct ModelInkSet {
    uint8_t id;
    std::array<uint8_t, 8> inks, order;
};
inline constexpr std::array<ModelInkSet, 3> kModelInkSets = {{
    {kModelInkSet, kModelInks, kModelOutputOrder},
    {kWhiteModelInkSet, kWhiteModelInks, kWhiteModelOutputOrder},
    {kCoatModelInkSet, kCoatModelInks, kCoatModelOutputOrder},
}};

// The layered-colour mode's nozzle lines: each carries the first ink of a
// pair (its code names the line's raster commands) on nozzles 0 to
// kModelLayerShift - 1 and the second ink on the nozzles from there on.
inline constexpr std::array<std::array<uint8_t, 2>, 4> kModelLayeredPairs = {{{1, 4}, {2, 5}, {3, 0}, {7, 11}}};
constexpr uint32_t kModelLayerShift = 45;

// The layered mode's rows as layers of a raster command's rows: code ->
// (first row, ink) in rising row order; each line's rows from
// kModelLayerShift on hold the pair's second ink.
inline std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> ModelLayeredRows()
{
    std::map<uint8_t, std::vector<std::pair<uint32_t, uint8_t>>> layers;
    for (const auto& pair : kModelLayeredPairs) layers[pair[0]] = {{0, pair[0]}, {kModelLayerShift, pair[1]}};
    return layers;
}

}  // namespace jobstream

#endif
