// LUT rebuild and point interpolation. Every ink value is interpolated on
// decoded (linear) amounts and encoded again through the LUT's double-gamma
// tables; grid index values are in 1/128 node steps.
#include "halftone/JFKLutRebuild.h"

#include <cmath>
#include <cstdint>

#include "halftone/JFKDoubleGamma.h"
#include "halftone/JFKLutAdjustData.h"
#include "halftone/JFKLutGrid.h"

namespace {

// One node step in the units of a grid index value's fraction. A fraction runs from 0 to 127
// inside a cell and is 128 only for the clamped last node, so AxisOf never yields a cell outside
// the grid.
constexpr int32_t kFull = 128;

// A grid index value split into the lower node of its cell on one axis and the position inside
// that cell.
struct Axis {
  int32_t node;
  int32_t frac;  // 0..128
};

// Node and fraction of a grid index value; the last node is taken as the
// one before with a full fraction, so the cell is always inside the grid.
Axis AxisOf(uint32_t x, int32_t g) {
  // The high bits give the node and the low 7 bits the fraction. For example, x = 300 gives node 2
  // and fraction 44. With g = 3, node 2 reaches g - 1, so the result becomes node 1 with fraction
  // 128, the far corner of the last cell. Any x past the grid clamps the same way.
  Axis a{static_cast<int32_t>(x >> 7), static_cast<int32_t>(x & 127)};
  if (a.node >= g - 1) {
    a.node = g - 2;
    a.frac = kFull;
  }
  return a;
}

// A tetrahedron's vertex offsets in bytes from its base entry.
struct Tetra {
  // Vertex 0 is the base entry itself, so only vertices 1 to 3 need byte offsets. w holds the
  // weights of all four vertices.
  int32_t w[4];
  int64_t off[3];
};

// Each vertex's axis mask from JFKTetraSplit picks the axes it moves along. Its offset is the sum,
// over the set bits, of that axis's entry step times the entry stride in bytes. Only axes 0 to 2
// are tested, so in 4D the fourth axis is left to the caller.
Tetra TetraOf(const Axis* a, const int64_t* entryStep, int32_t stride) {
  const JFKTetra t = JFKTetraSplit(a[0].frac, a[1].frac, a[2].frac, kFull);
  Tetra r{{t.w[0], t.w[1], t.w[2], t.w[3]}, {0, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      if (t.steps[k] & (1u << axis)) r.off[k] += entryStep[axis] * stride;
    }
  }
  return r;
}

// Undivided weighted sum of the decoded values of one ink (byte p).
uint32_t TetraSum(const uint8_t* base, const Tetra& t, int32_t p, const uint32_t* dec) {
  // Reads byte p of the four vertex entries, decodes each through dec and weights them. The result
  // still carries the weight scale: Interpolate3D divides by kFull, and Interpolate4D divides
  // after its blend.
  return t.w[0] * dec[base[p]] + t.w[1] * dec[base[t.off[0] + p]] +
         t.w[2] * dec[base[t.off[1] + p]] + t.w[3] * dec[base[t.off[2] + p]];
}

// Floor of the square root. The floating estimate is corrected both ways, so r*r <= v <
// (r+1)*(r+1). For example, 10 gives 3.
int64_t IntSqrt(int64_t v) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// At least 2 nodes keeps AxisOf's g - 2 a valid node. At most 12 inks fits the 12-slot value
// arrays used by every caller.
bool RecordIsSound(const JFKLutAdjustData* r, int32_t maxGrid) {
  return r != nullptr && r->entries != nullptr && r->gridNum >= 2 && r->gridNum <= maxGrid &&
         r->inkNum >= 1 && r->inkNum <= 12;
}

// A resource record stores inkNum bytes per entry, so the stride is inkNum and ink k sits at byte
// k.
JFKLutView ViewOf(const JFKLutAdjustData& r) {
  JFKLutView v{r.entries, r.gridNum, r.inkNum, r.inkNum, {}};
  for (int32_t k = 0; k < r.inkNum; ++k) v.inkPos[k] = k;
  return v;
}

// A packed grid entry is JFKGetLutUnitSizeU32(inkNum) words, so the stride is that count times 4
// bytes. Ink k is read at the byte the sort index gives for it.
JFKLutView PackedView(const uint32_t* grid, int32_t gridNum, int32_t inkNum) {
  JFKLutView v{reinterpret_cast<const uint8_t*>(grid), gridNum, inkNum,
               JFKGetLutUnitSizeU32(inkNum) * 4, {}};
  for (int32_t k = 0; k < inkNum; ++k) v.inkPos[k] = JFKSortIndexLutResToRebuildLut(k);
  return v;
}

// -1 when the flag is not 1 or the order is no valid ink; the rebuilders then skip the clear-ink
// zeroing.
int32_t ClearOrderOf(const JFKLutAdjustData& r) {
  return r.clearFlag == 1 && r.clearOrder >= 0 && r.clearOrder < r.inkNum ? r.clearOrder : -1;
}

// The gray axis at the target positions onto the diagonal of the grid.
uint32_t RebuildGrayAxis(const JFKLutAdjustData& lut, const JFKLutAdjustData& gray,
                         const uint32_t* dec, const uint32_t* enc, const int32_t* p, int32_t t,
                         uint32_t* grid, uint8_t* grayBuf) {
  const int32_t n = lut.inkNum;
  const int32_t words = JFKGetLutUnitSizeU32(n);
  const int32_t g = gray.gridNum;
  const int32_t* gp = gray.gridPos;
  const int32_t clear = ClearOrderOf(lut);
  // For each target node, the gray entry at the same position is used as is when gridPos holds
  // that position exactly. Otherwise the value is interpolated between two neighbouring gray
  // nodes.
  for (int32_t node = 0; node < t; ++node) {
    const int32_t pt = p[node];
    uint32_t vals[12];
    int32_t exact = -1;
    for (int32_t j = 0; j < g && exact < 0; ++j) {
      if (gp[j] == pt) exact = j;
    }
    if (exact >= 0) {
      for (int32_t k = 0; k < n; ++k) vals[k] = gray.entries[exact * n + k];
    } else {
      // j is the first node at or above pt whose position rises strictly from the one before it.
      // It falls back to the last node.
      int32_t j = g - 1;
      for (int32_t c = 1; c < g; ++c) {
        if (gp[c] >= pt && gp[c] > gp[c - 1]) {
          j = c;
          break;
        }
      }
      const int64_t width = gp[j] - gp[j - 1];
      const uint8_t* e0 = gray.entries + (j - 1) * n;
      const uint8_t* e1 = gray.entries + j * n;
      for (int32_t k = 0; k < n; ++k) {
        // This is a linear blend on decoded values, each node weighted by the distance to the
        // other. For example, with positions 0 and 64 and pt 16, the sum is 48*d0 + 16*d1, and
        // dividing by the width 64 gives 0.75*d0 + 0.25*d1.
        const int64_t sum = int64_t{dec[e0[k]]} * (gp[j] - pt) + int64_t{dec[e1[k]]} * (pt - gp[j - 1]);
        vals[k] = JFKEncodeDoubleGamma(enc, static_cast<uint32_t>(sum * 128 / width / 128));
      }
    }
    // grayBuf has one packed-size slot per target node, of which only the first n bytes are
    // written. It is filled before the clear-ink zeroing, so it keeps the clear value at the last
    // node.
    uint8_t* out = grayBuf + static_cast<int64_t>(node) * words * 4;
    for (int32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(vals[k]);
    if (node == t - 1 && clear >= 0) vals[clear] = 0;
    // Row-major index of entry (node, node, node). For example, t = 32 and node 1 gives (32 +
    // 1)*32 + 1 = 1057. This overwrites the value JFKRebuildLut interpolated there.
    const int64_t diag = (static_cast<int64_t>(node) * t + node) * t + node;
    JFKRearrangeLut(grid + diag * words, vals, n);
  }
  return 0;
}

}  // namespace

// Finds the cell on each axis and splits it into a tetrahedron. It then sums the decoded vertex
// values of each ink, removes the 128 scale and encodes the result again. The base entry index is
// node0*g*g + node1*g + node2.
void Interpolate3D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t x[3], uint32_t* out) {
  const int32_t g = view.gridNum;
  const Axis a[3] = {AxisOf(x[0], g), AxisOf(x[1], g), AxisOf(x[2], g)};
  const int64_t step[3] = {int64_t{g} * g, g, 1};
  const Tetra t = TetraOf(a, step, view.stride);
  const uint8_t* base =
      view.data + (a[0].node * step[0] + a[1].node * step[1] + a[2].node) * view.stride;
  for (int32_t k = 0; k < view.inkNum; ++k) {
    out[k] = JFKEncodeDoubleGamma(enc, TetraSum(base, t, view.inkPos[k], dec) / kFull);
  }
}

// pos holds 8-bit positions that srcIndex maps to grid index values. Negative positions become 0
// and count for nothing. Positions above 255 are clipped, and their squared overshoot is summed.
void Interpolate4D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t* srcIndex, const int32_t pos[4], uint32_t* out) {
  const int32_t g = view.gridNum;
  int64_t r2 = 0;
  bool clipped = false;
  Axis a[4];
  for (int i = 0; i < 4; ++i) {
    int32_t p = pos[i] < 0 ? 0 : pos[i];
    if (p > 255) {
      r2 += int64_t{p - 255} * (p - 255);
      clipped = true;
      p = 255;
    }
    a[i] = AxisOf(srcIndex[p], g);
  }
  // The tetrahedron covers axes 0 to 2. The fourth axis is blended linearly between base0 and
  // base1, which lies one entry further, since axis 3 has step 1. Because node3 is at most g - 2,
  // base1 stays inside the grid.
  const int64_t step[4] = {int64_t{g} * g * g, int64_t{g} * g, g, 1};
  const Tetra t = TetraOf(a, step, view.stride);
  const uint8_t* base0 = view.data + (a[0].node * step[0] + a[1].node * step[1] +
                                      a[2].node * step[2] + a[3].node) * view.stride;
  const uint8_t* base1 = base0 + view.stride;
  const int64_t f3 = a[3].frac;
  const int64_t r = clipped ? IntSqrt(r2) : 0;
  for (int32_t k = 0; k < view.inkNum; ++k) {
    const int32_t p = view.inkPos[k];
    const int64_t s0 = TetraSum(base0, t, p, dec);
    const int64_t s1 = TetraSum(base1, t, p, dec);
    // Each tetrahedron sum carries a factor of 128 and the blend by f3 adds another. Dividing by
    // 16384 removes both before encoding.
    uint32_t v = JFKEncodeDoubleGamma(enc, static_cast<uint32_t>((s1 * f3 + s0 * (kFull - f3)) / 16384));
    // All inks are boosted with 4 inks; with any other count, only orders 0, 2, 4 and 5 are.
    const bool boosted = view.inkNum == 4 || k == 0 || k == 2 || k == 4 || k == 5;
    if (clipped && boosted) {
      // The value is raised by (255 + r)/255, where r is the integer length of the clipped
      // overshoot, and capped at 255. For example, pos {300, 255, 0, 0} gives r = 45, and v = 200
      // becomes 200*300/255 = 235.
      const int64_t raised = v * (255 + r) / 255;
      v = static_cast<uint32_t>(raised > 255 ? 255 : raised);
    }
    out[k] = v;
  }
}

uint32_t Extend4DLut(const JFKLutAdjustData* lut, const uint32_t* dec, const uint32_t* enc,
                     const uint32_t* srcIndex, int32_t targetGrid, uint32_t* grid) {
  if (!RecordIsSound(lut, kJFKLutMaxGrid) || lut->dimension != 4) return 1;
  if (dec == nullptr || enc == nullptr || srcIndex == nullptr || grid == nullptr) return 1;
  int32_t p[32];
  // Only a 32-node target is rebuilt in 4D.
  if (targetGrid != 32 || JFKGetRebuildGridPos(p, targetGrid, 4) != 0) return 1;
  const int64_t s = lut->axisScale;
  if (s != 1024) {
    // Positions are scaled by axisScale/1024 with rounding. For example, scale 512 turns 255 into
    // (130560 + 512)/1024 = 128. Scaled positions above 255 clip and trigger the boost in
    // Interpolate4D.
    for (int32_t& v : p) v = static_cast<int32_t>((v * s + 512) / 1024);
  }
  const JFKLutView view = ViewOf(*lut);
  const int32_t n = lut->inkNum;
  const int32_t words = JFKGetLutUnitSizeU32(n);
  const int32_t clear = ClearOrderOf(*lut);
  // Entries are written one after another with d fastest, each words wide, so grid must hold 32^4
  // entries.
  uint32_t* entry = grid;
  uint32_t vals[12];
  for (int32_t a = 0; a < targetGrid; ++a) {
    for (int32_t b = 0; b < targetGrid; ++b) {
      for (int32_t c = 0; c < targetGrid; ++c) {
        for (int32_t d = 0; d < targetGrid; ++d, entry += words) {
          const int32_t pos[4] = {p[a], p[b], p[c], p[d]};
          Interpolate4D(view, dec, enc, srcIndex, pos, vals);
          // In 4D the clear ink is zeroed at the origin entry; the 3D rebuild zeroes it at the far
          // corner.
          if (clear >= 0 && (a | b | c | d) == 0) vals[clear] = 0;
          JFKRearrangeLut(entry, vals, n);
        }
      }
    }
  }
  return 0;
}

// Four-dimensional records go to Extend4DLut, which takes no gray record. A 3D rebuild needs a 32-
// or 64-node target. A gray record is optional, but when given it must pass the gray limits, match
// the ink count and come with grayBuf.
uint32_t JFKRebuildLut(const JFKLutAdjustData* lut, const JFKLutAdjustData* gray,
                       const uint32_t* dec, const uint32_t* enc, const uint32_t* srcIndex,
                       int32_t targetGrid, uint32_t* grid, uint8_t* grayBuf) {
  if (!RecordIsSound(lut, kJFKLutMaxGrid)) return 1;
  if (lut->dimension == 4) return Extend4DLut(lut, dec, enc, srcIndex, targetGrid, grid);
  if (lut->dimension != 3) return 1;
  if (dec == nullptr || enc == nullptr || srcIndex == nullptr || grid == nullptr) return 1;
  if (gray != nullptr && (!RecordIsSound(gray, kJFKGrayMaxGrid) || gray->inkNum != lut->inkNum ||
                          grayBuf == nullptr)) {
    return 1;
  }
  int32_t p[64];
  if ((targetGrid != 32 && targetGrid != 64) || JFKGetRebuildGridPos(p, targetGrid, 3) != 0) {
    return 1;
  }
  uint32_t x[64];
  // Each target position is mapped through srcIndex once here, rather than once per entry.
  for (int32_t i = 0; i < targetGrid; ++i) x[i] = srcIndex[p[i]];
  const JFKLutView view = ViewOf(*lut);
  const int32_t n = lut->inkNum;
  const int32_t words = JFKGetLutUnitSizeU32(n);
  const int32_t clear = ClearOrderOf(*lut);
  const int32_t last = targetGrid - 1;
  uint32_t* entry = grid;
  uint32_t vals[12];
  for (int32_t a = 0; a < targetGrid; ++a) {
    for (int32_t b = 0; b < targetGrid; ++b) {
      for (int32_t c = 0; c < targetGrid; ++c, entry += words) {
        const uint32_t pos[3] = {x[a], x[b], x[c]};
        Interpolate3D(view, dec, enc, pos, vals);
        // The clear ink is zeroed only at the last entry, the far corner of the cube.
        if (clear >= 0 && a == last && b == last && c == last) vals[clear] = 0;
        JFKRearrangeLut(entry, vals, n);
      }
    }
  }
  // The gray axis runs after the full grid, so its diagonal entries replace the interpolated ones.
  if (gray != nullptr) return RebuildGrayAxis(*lut, *gray, dec, enc, p, targetGrid, grid, grayBuf);
  return 0;
}

namespace {

// Interpolates one pixel from a packed grid. It returns without writing out when an argument is
// null or out of range. Byte pixels stay within 0..255, so the 4D path never clips or boosts.
template <int D>
void InterpolatePacked(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                       const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                       int32_t inkNum, const uint32_t* gridIndex) {
  if (out == nullptr || pixel == nullptr || dec == nullptr || enc == nullptr || grid == nullptr ||
      gridIndex == nullptr || gridNum < 2 || inkNum < 1 || inkNum > 12) {
    return;
  }
  const JFKLutView view = PackedView(grid, gridNum, inkNum);
  uint32_t vals[12];
  if constexpr (D == 3) {
    // In 3D the pixel bytes are mapped to grid index values here, while Interpolate4D maps its
    // positions itself.
    const uint32_t x[3] = {gridIndex[pixel[0]], gridIndex[pixel[1]], gridIndex[pixel[2]]};
    Interpolate3D(view, dec, enc, x, vals);
  } else {
    const int32_t pos[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
    Interpolate4D(view, dec, enc, gridIndex, pos, vals);
  }
  for (int32_t k = 0; k < inkNum; ++k) out[k] = static_cast<uint8_t>(vals[k]);
}

}  // namespace

void JFK8ZRAS2LutInterpolate3D(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                               const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                               int32_t inkNum, const uint32_t* gridIndex) {
  InterpolatePacked<3>(out, pixel, dec, enc, grid, gridNum, inkNum, gridIndex);
}

void JFK8ZRAS2LutInterpolate4D(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                               const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                               int32_t inkNum, const uint32_t* gridIndex) {
  InterpolatePacked<4>(out, pixel, dec, enc, grid, gridNum, inkNum, gridIndex);
}
