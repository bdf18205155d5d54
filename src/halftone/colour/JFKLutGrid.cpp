// LUT geometry tables and the input-value-to-grid-position maps.
#include "halftone/colour/JFKLutGrid.h"

#include <cstdint>

const int32_t Rebuild3DGridPos32[32] = {
    0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
    143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

const int32_t Rebuild3DGridPos64[64] = {
    0,   5,   10,  15,  20,  24,  28,  32,  37,  41,  45,  49,  54,  58,  62,  66,
    71,  75,  79,  83,  88,  92,  96,  100, 105, 109, 113, 117, 122, 126, 130, 134,
    139, 143, 147, 151, 156, 160, 164, 168, 173, 177, 181, 185, 190, 194, 198, 202,
    207, 211, 215, 219, 223, 227, 231, 234, 237, 240, 243, 246, 249, 251, 253, 255};

const int32_t Rebuild4DGridPos32[32] = {
    0,   4,   9,   15,  21,  28,  36,  44,  53,  61,  70,  78,  87,  95,  104, 112,
    121, 129, 138, 146, 155, 164, 173, 182, 191, 200, 209, 218, 227, 236, 245, 255};

namespace {

// The node table of a rebuilt grid, or null.
const int32_t* RebuildTable(int32_t gridNum, int32_t dimension) {
  // Only these three pairs have tables; a 256-entry dimension-1 grid is handled as the identity in
  // JFKGetRebuildGridPos, so JFKGetPreTable rejects it.
  if (dimension == 3 && gridNum == 32) return Rebuild3DGridPos32;
  if (dimension == 3 && gridNum == 64) return Rebuild3DGridPos64;
  if (dimension == 4 && gridNum == 32) return Rebuild4DGridPos32;
  return nullptr;
}

}  // namespace

uint32_t JFKGetRebuildGridPos(int32_t* out, int32_t gridNum, int32_t dimension) {
  if (out == nullptr) return 1;
  // The 256-node gray axis is the identity 0..255, so it needs no table.
  if (dimension == 1 && gridNum == 256) {
    for (int32_t v = 0; v < 256; ++v) out[v] = v;
    return 0;
  }
  const int32_t* table = RebuildTable(gridNum, dimension);
  if (table == nullptr) return 1;
  for (int32_t i = 0; i < gridNum; ++i) out[i] = table[i];
  return 0;
}

void CalcPreTable(int32_t* out, const int32_t* gridPos, int32_t n) {
  int32_t i = 0;
  for (int32_t v = 0; v < 256; ++v) {
    while (i < n - 1 && gridPos[i] < v) ++i;
    // The i == 0 case covers v = 0, which is node 0; without it, gridPos[i - 1] would read before
    // the table.
    if (gridPos[i] == v || i == 0) {
      out[v] = i * 256;
    } else {
      // Example: nodes at 0 and 8 and v = 4 give 256 - (4 * 256) / 8 = 128, halfway through cell
      // 0.
      out[v] = i * 256 - ((gridPos[i] - v) * 256) / (gridPos[i] - gridPos[i - 1]);
    }
  }
}

uint32_t JFKGetPreTable(int32_t* out, int32_t gridNum, int32_t dimension) {
  const int32_t* table = RebuildTable(gridNum, dimension);
  if (out == nullptr || table == nullptr) return 1;
  CalcPreTable(out, table, gridNum);
  return 0;
}

uint32_t JFKGetSrcLutGridPosIndex(uint32_t* idx, const int32_t* gridPos, int32_t gridNum) {
  if (idx == nullptr || gridPos == nullptr || gridNum < 1) return 1;
  if (gridNum == 1) {
    idx[0] = 0;
    return 0;
  }
  // Checking the ends guarantees that idx[0..255] are all written.
  if (gridPos[0] != 0 || gridPos[gridNum - 1] != 255) return 1;
  for (int32_t i = 0; i + 1 < gridNum; ++i) {
    if (gridPos[i] > gridPos[i + 1]) return 1;
  }
  for (int32_t i = 0; i + 1 < gridNum; ++i) {
    const int32_t lo = gridPos[i];
    const int32_t width = gridPos[i + 1] - lo;
    // An interval of zero width writes nothing, so a repeated node is stepped over.
    for (int32_t v = lo; v < lo + width; ++v) {
      // Rounds to the nearest 1/128 step. Example: lo 0, width 8, v 3 gives (384 + 4) / 8 = 48.
      idx[v] = static_cast<uint32_t>(i * 128 + ((v - lo) * 128 + width / 2) / width);
    }
  }
  // The loops stop below each upper node, so 255 is set here to the last node exactly.
  idx[255] = static_cast<uint32_t>((gridNum - 1) * 128);
  return 0;
}
