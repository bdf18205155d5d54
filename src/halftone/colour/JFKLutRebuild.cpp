// LUT rebuild and point interpolation. Every ink value is interpolated on
// decoded (linear) amounts and encoded again through the LUT's double-gamma
// tables; grid index values are in 1/128 node steps.
//
// One arithmetic serves both uses: the weighted sums of a tetrahedron
// (`TetraSums`) over decoded vertex values and the encode steps after them.
// The rebuild decodes the whole source grid once and runs per ink count as a
// compile-time constant; the one-pixel query decodes just its vertices.
#include "halftone/colour/JFKLutRebuild.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

constexpr int32_t kFull = 128;
constexpr int kMaxInks = 12;

struct Axis {
  int32_t node;
  int32_t frac;  // 0..128
};

// Node and fraction of a grid index value; the last node is taken as the
// one before with a full fraction, so the cell is always inside the grid.
inline Axis AxisOf(uint32_t x, int32_t g) {
  Axis a{static_cast<int32_t>(x >> 7), static_cast<int32_t>(x & 127)};
  if (a.node >= g - 1) {
    a.node = g - 2;
    a.frac = kFull;
  }
  return a;
}

// Undivided weighted sums of n inks over the four vertices of a tetrahedron.
[[gnu::always_inline]] inline void TetraSums(const uint16_t* v0, const uint16_t* v1,
                                             const uint16_t* v2, const uint16_t* v3,
                                             const int32_t* w, int32_t n, uint32_t* s) {
  const uint32_t w0 = static_cast<uint32_t>(w[0]), w1 = static_cast<uint32_t>(w[1]);
  const uint32_t w2 = static_cast<uint32_t>(w[2]), w3 = static_cast<uint32_t>(w[3]);
  for (int32_t k = 0; k < n; ++k) s[k] = w0 * v0[k] + w1 * v1[k] + w2 * v2[k] + w3 * v3[k];
}

// The encode step of one linear amount straight through the encode table
// (the one-point queries).
struct PlainEncode {
  const uint32_t* enc;
  uint32_t operator()(uint32_t amount) const { return JFKEncodeDoubleGamma(enc, amount); }
};

// The same step read from the encoded value of every amount 0..65535, worked
// out once per rebuild: a rebuild encodes N values at each of up to a million
// nodes, and one byte read replaces two table reads and the interpolation
// between them. Larger amounts take the plain step, and so does every amount
// when an encode table gives values above 255 (a sound one never does).
class TableEncode {
 public:
  static constexpr uint32_t kAmounts = 65536;
  TableEncode(const uint32_t* enc, JFKMemMgr* mem) : enc_(enc), mem_(mem) {
    table_ = static_cast<uint8_t*>(JFKAllocMem(mem, kAmounts));
    if (table_ == nullptr) return;
    uint32_t largest = 0;
    for (uint32_t a = 0; a < kAmounts; ++a) {
      const uint32_t v = JFKEncodeDoubleGamma(enc, a);
      largest = v > largest ? v : largest;
      table_[a] = static_cast<uint8_t>(v);
    }
    limit_ = largest <= 255 ? kAmounts : 0;
  }
  ~TableEncode() {
    if (table_ != nullptr) JFKFreeMem(mem_, table_);
  }
  TableEncode(const TableEncode&) = delete;
  TableEncode& operator=(const TableEncode&) = delete;
  bool ok() const { return table_ != nullptr; }
  uint32_t operator()(uint32_t amount) const {
    return amount < limit_ ? table_[amount] : JFKEncodeDoubleGamma(enc_, amount);
  }

 private:
  const uint32_t* enc_;
  JFKMemMgr* mem_;
  uint8_t* table_ = nullptr;
  uint32_t limit_ = 0;
};

// Ink values of a three-axis point from its sums.
template <typename Encode>
[[gnu::always_inline]] inline void Finish3D(const uint32_t* s, int32_t n, const Encode& encode,
                                            uint32_t* out) {
  for (int32_t k = 0; k < n; ++k) out[k] = encode(s[k] / kFull);
}

// Ink values of a four-axis point: linear on axis 3 between the sums at
// nodes l and l + 1, then raised by the clipped distance r (r < 0: none) for
// all inks with four inks, else for inks 0, 2, 4 and 5.
template <typename Encode>
[[gnu::always_inline]] inline void Finish4D(const uint32_t* s0, const uint32_t* s1, int32_t f3,
                                            int64_t r, int32_t n, const Encode& encode,
                                            uint32_t* out) {
  for (int32_t k = 0; k < n; ++k) {
    const uint64_t mix = uint64_t{s1[k]} * f3 + uint64_t{s0[k]} * (kFull - f3);
    uint32_t v = encode(static_cast<uint32_t>(mix / 16384));
    if (r >= 0 && (n == 4 || k == 0 || k == 2 || k == 4 || k == 5)) {
      const int64_t raised = v * (255 + r) / 255;
      v = static_cast<uint32_t>(raised > 255 ? 255 : raised);
    }
    out[k] = v;
  }
}

int64_t IntSqrt(int64_t v) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// One four-component axis position: clipped to 255 for the lookup, with its
// squared overshoot.
struct ClippedAxis {
  Axis axis;
  int64_t over2;
  bool clipped;
};

ClippedAxis ClipAxis(int32_t pos, const uint32_t* index, int32_t g) {
  int32_t p = pos < 0 ? 0 : pos;
  ClippedAxis c{{0, 0}, 0, false};
  if (p > 255) {
    c.over2 = int64_t{p - 255} * (p - 255);
    c.clipped = true;
    p = 255;
  }
  c.axis = AxisOf(index[p], g);
  return c;
}

// The clipped distance of a point, -1 when no axis was clipped.
int64_t ClipDistance(const ClippedAxis* const c[4]) {
  if (!c[0]->clipped && !c[1]->clipped && !c[2]->clipped && !c[3]->clipped) return -1;
  return IntSqrt(c[0]->over2 + c[1]->over2 + c[2]->over2 + c[3]->over2);
}

// Entry offsets (in entries) of the vertex step sets 0..7 over axes 0-2.
void StepOffsets(const int64_t step[3], int64_t* byMask) {
  for (uint32_t m = 0; m < 8; ++m) {
    byMask[m] = 0;
    for (int a = 0; a < 3; ++a) {
      if (m & (1u << a)) byMask[m] += step[a];
    }
  }
}

bool RecordIsSound(const JFKLutAdjustData* r, int32_t maxGrid) {
  return r != nullptr && r->entries != nullptr && r->gridNum >= 2 && r->gridNum <= maxGrid &&
         r->inkNum >= 1 && r->inkNum <= kMaxInks;
}

int32_t ClearOrderOf(const JFKLutAdjustData& r) {
  return r.clearFlag == 1 && r.clearOrder >= 0 && r.clearOrder < r.inkNum ? r.clearOrder : -1;
}

// The source entries decoded once (N u16 per entry; decoded values are at
// most 65280), from the memory manager.
class DecodedGrid {
 public:
  DecodedGrid(const JFKLutAdjustData& r, const uint32_t* dec, JFKMemMgr* mem) : mem_(mem) {
    uint64_t count = static_cast<uint64_t>(r.inkNum);
    for (int32_t d = 0; d < r.dimension; ++d) count *= static_cast<uint64_t>(r.gridNum);
    if (count * 2 > UINT32_MAX) return;
    data_ = static_cast<uint16_t*>(JFKAllocMem(mem, static_cast<uint32_t>(count * 2)));
    if (data_ == nullptr) return;
    for (uint64_t i = 0; i < count; ++i) data_[i] = static_cast<uint16_t>(dec[r.entries[i]]);
  }
  ~DecodedGrid() {
    if (data_ != nullptr) JFKFreeMem(mem_, data_);
  }
  DecodedGrid(const DecodedGrid&) = delete;
  DecodedGrid& operator=(const DecodedGrid&) = delete;
  const uint16_t* get() const { return data_; }

 private:
  JFKMemMgr* mem_;
  uint16_t* data_ = nullptr;
};

template <int N>
void Rebuild3D(const uint16_t* d, int32_t g, const uint32_t* x, int32_t t, const TableEncode& enc,
               int32_t clear, uint32_t* grid) {
  const int64_t step[3] = {int64_t{g} * g * N, int64_t{g} * N, N};
  int64_t off[8];
  StepOffsets(step, off);
  Axis axes[64];
  for (int32_t i = 0; i < t; ++i) axes[i] = AxisOf(x[i], g);
  constexpr int32_t kWords = JFKGetLutUnitSizeU32(N);
  uint32_t* entry = grid;
  uint32_t s[N], vals[N];
  for (int32_t a = 0; a < t; ++a) {
    for (int32_t b = 0; b < t; ++b) {
      const uint16_t* row = d + axes[a].node * step[0] + axes[b].node * step[1];
      for (int32_t c = 0; c < t; ++c, entry += kWords) {
        const JFKTetra tt = JFKTetraSplit(axes[a].frac, axes[b].frac, axes[c].frac, kFull);
        const uint16_t* base = row + axes[c].node * step[2];
        TetraSums(base, base + off[tt.steps[0]], base + off[tt.steps[1]], base + off[tt.steps[2]],
                  tt.w, N, s);
        Finish3D(s, N, enc, vals);
        if (clear >= 0 && a == t - 1 && b == t - 1 && c == t - 1) vals[clear] = 0;
        JFKRearrangeLut(entry, vals, N);
      }
    }
  }
}

template <int N>
void Rebuild4D(const uint16_t* d, int32_t g, const int32_t* p, const uint32_t* index, int32_t t,
               const TableEncode& enc, int32_t clear, uint32_t* grid) {
  const int64_t step[4] = {int64_t{g} * g * g * N, int64_t{g} * g * N, int64_t{g} * N, N};
  int64_t off[8];
  StepOffsets(step, off);
  ClippedAxis axes[32];
  for (int32_t i = 0; i < t; ++i) axes[i] = ClipAxis(p[i], index, g);
  constexpr int32_t kWords = JFKGetLutUnitSizeU32(N);
  uint32_t* entry = grid;
  uint32_t s0[N], s1[N], vals[N];
  for (int32_t a = 0; a < t; ++a) {
    for (int32_t b = 0; b < t; ++b) {
      for (int32_t c = 0; c < t; ++c) {
        const uint16_t* plane = d + axes[a].axis.node * step[0] + axes[b].axis.node * step[1] +
                                axes[c].axis.node * step[2];
        const JFKTetra tt = JFKTetraSplit(axes[a].axis.frac, axes[b].axis.frac, axes[c].axis.frac, kFull);
        const int64_t o1 = off[tt.steps[0]], o2 = off[tt.steps[1]], o3 = off[tt.steps[2]];
        for (int32_t e = 0; e < t; ++e, entry += kWords) {
          const ClippedAxis* const point[4] = {&axes[a], &axes[b], &axes[c], &axes[e]};
          const int64_t r = ClipDistance(point);
          const uint16_t* base = plane + axes[e].axis.node * step[3];
          TetraSums(base, base + o1, base + o2, base + o3, tt.w, N, s0);
          const uint16_t* up = base + N;
          TetraSums(up, up + o1, up + o2, up + o3, tt.w, N, s1);
          Finish4D(s0, s1, axes[e].axis.frac, r, N, enc, vals);
          if (clear >= 0 && (a | b | c | e) == 0) vals[clear] = 0;
          JFKRearrangeLut(entry, vals, N);
        }
      }
    }
  }
}

using Rebuild3DFn = void (*)(const uint16_t*, int32_t, const uint32_t*, int32_t, const TableEncode&,
                             int32_t, uint32_t*);
using Rebuild4DFn = void (*)(const uint16_t*, int32_t, const int32_t*, const uint32_t*, int32_t,
                             const TableEncode&, int32_t, uint32_t*);

// The rebuilds of ink counts 1..12, indexed by count - 1.
template <int... I>
constexpr auto Table3D(std::integer_sequence<int, I...>) {
  return std::array<Rebuild3DFn, sizeof...(I)>{&Rebuild3D<I + 1>...};
}
template <int... I>
constexpr auto Table4D(std::integer_sequence<int, I...>) {
  return std::array<Rebuild4DFn, sizeof...(I)>{&Rebuild4D<I + 1>...};
}
constexpr auto kRebuild3D = Table3D(std::make_integer_sequence<int, kMaxInks>{});
constexpr auto kRebuild4D = Table4D(std::make_integer_sequence<int, kMaxInks>{});

// The gray axis at the target positions onto the diagonal of the grid.
void RebuildGrayAxis(const JFKLutAdjustData& lut, const JFKLutAdjustData& gray,
                     const uint32_t* dec, const uint32_t* enc, const int32_t* p, int32_t t,
                     uint32_t* grid, uint8_t* grayBuf) {
  const int32_t n = lut.inkNum;
  const int32_t words = JFKGetLutUnitSizeU32(n);
  const int32_t g = gray.gridNum;
  const int32_t* gp = gray.gridPos;
  const int32_t clear = ClearOrderOf(lut);
  for (int32_t node = 0; node < t; ++node) {
    const int32_t pt = p[node];
    uint32_t vals[kMaxInks];
    int32_t exact = -1;
    for (int32_t j = 0; j < g && exact < 0; ++j) {
      if (gp[j] == pt) exact = j;
    }
    if (exact >= 0) {
      for (int32_t k = 0; k < n; ++k) vals[k] = gray.entries[exact * n + k];
    } else {
      // The cell on the gray grid, stepping over cells of zero width.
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
        const int64_t sum = int64_t{dec[e0[k]]} * (gp[j] - pt) + int64_t{dec[e1[k]]} * (pt - gp[j - 1]);
        vals[k] = JFKEncodeDoubleGamma(enc, static_cast<uint32_t>(sum * 128 / width / 128));
      }
    }
    uint8_t* out = grayBuf + static_cast<int64_t>(node) * words * 4;
    for (int32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(vals[k]);
    if (node == t - 1 && clear >= 0) vals[clear] = 0;
    const int64_t diag = (static_cast<int64_t>(node) * t + node) * t + node;
    JFKRearrangeLut(grid + diag * words, vals, n);
  }
}

// Decoded values of the entries at the given offsets from base (in entries).
void DecodeVertices(const JFKLutView& view, const uint32_t* dec, const uint8_t* base,
                    const int64_t* offsets, int count, uint16_t (*out)[kMaxInks]) {
  for (int v = 0; v < count; ++v) {
    const uint8_t* e = base + offsets[v] * view.stride;
    for (int32_t k = 0; k < view.inkNum; ++k) out[v][k] = static_cast<uint16_t>(dec[e[view.inkPos[k]]]);
  }
}

}  // namespace

void Interpolate3D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t x[3], uint32_t* out) {
  const int32_t g = view.gridNum;
  const Axis a[3] = {AxisOf(x[0], g), AxisOf(x[1], g), AxisOf(x[2], g)};
  const int64_t step[3] = {int64_t{g} * g, g, 1};
  int64_t off[8];
  StepOffsets(step, off);
  const JFKTetra t = JFKTetraSplit(a[0].frac, a[1].frac, a[2].frac, kFull);
  const uint8_t* base =
      view.data + (a[0].node * step[0] + a[1].node * step[1] + a[2].node) * view.stride;
  const int64_t vertex[4] = {0, off[t.steps[0]], off[t.steps[1]], off[t.steps[2]]};
  uint16_t v[4][kMaxInks];
  DecodeVertices(view, dec, base, vertex, 4, v);
  uint32_t s[kMaxInks];
  TetraSums(v[0], v[1], v[2], v[3], t.w, view.inkNum, s);
  Finish3D(s, view.inkNum, PlainEncode{enc}, out);
}

void Interpolate4D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t* srcIndex, const int32_t pos[4], uint32_t* out) {
  const int32_t g = view.gridNum;
  const ClippedAxis c[4] = {ClipAxis(pos[0], srcIndex, g), ClipAxis(pos[1], srcIndex, g),
                            ClipAxis(pos[2], srcIndex, g), ClipAxis(pos[3], srcIndex, g)};
  const ClippedAxis* const point[4] = {&c[0], &c[1], &c[2], &c[3]};
  const int64_t r = ClipDistance(point);
  const Axis a[4] = {c[0].axis, c[1].axis, c[2].axis, c[3].axis};
  const int64_t step[4] = {int64_t{g} * g * g, int64_t{g} * g, g, 1};
  int64_t off[8];
  StepOffsets(step, off);
  const JFKTetra t = JFKTetraSplit(a[0].frac, a[1].frac, a[2].frac, kFull);
  const uint8_t* base = view.data + (a[0].node * step[0] + a[1].node * step[1] +
                                     a[2].node * step[2] + a[3].node) * view.stride;
  const int64_t o1 = off[t.steps[0]], o2 = off[t.steps[1]], o3 = off[t.steps[2]];
  const int64_t vertex[8] = {0, o1, o2, o3, 1, o1 + 1, o2 + 1, o3 + 1};
  uint16_t v[8][kMaxInks];
  DecodeVertices(view, dec, base, vertex, 8, v);
  uint32_t s0[kMaxInks], s1[kMaxInks];
  TetraSums(v[0], v[1], v[2], v[3], t.w, view.inkNum, s0);
  TetraSums(v[4], v[5], v[6], v[7], t.w, view.inkNum, s1);
  Finish4D(s0, s1, a[3].frac, r, view.inkNum, PlainEncode{enc}, out);
}

uint32_t Extend4DLut(const JFKLutAdjustData* lut, const uint32_t* dec, const uint32_t* enc,
                     const uint32_t* srcIndex, int32_t targetGrid, uint32_t* grid, JFKMemMgr* mem) {
  if (!RecordIsSound(lut, kJFKLutMaxGrid) || lut->dimension != 4) return 1;
  if (dec == nullptr || enc == nullptr || srcIndex == nullptr || grid == nullptr) return 1;
  int32_t p[32];
  if (targetGrid != 32 || JFKGetRebuildGridPos(p, targetGrid, 4) != 0) return 1;
  const int64_t s = lut->axisScale;
  if (s != 1024) {
    for (int32_t& v : p) v = static_cast<int32_t>((v * s + 512) / 1024);
  }
  const DecodedGrid decoded(*lut, dec, mem);
  const TableEncode encode(enc, mem);
  if (decoded.get() == nullptr || !encode.ok()) return 1;
  kRebuild4D[lut->inkNum - 1](decoded.get(), lut->gridNum, p, srcIndex, targetGrid, encode,
                              ClearOrderOf(*lut), grid);
  return 0;
}

uint32_t JFKRebuildLut(const JFKLutAdjustData* lut, const JFKLutAdjustData* gray,
                       const uint32_t* dec, const uint32_t* enc, const uint32_t* srcIndex,
                       int32_t targetGrid, uint32_t* grid, uint8_t* grayBuf, JFKMemMgr* mem) {
  if (!RecordIsSound(lut, kJFKLutMaxGrid)) return 1;
  if (lut->dimension == 4) return Extend4DLut(lut, dec, enc, srcIndex, targetGrid, grid, mem);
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
  for (int32_t i = 0; i < targetGrid; ++i) x[i] = srcIndex[p[i]];
  const DecodedGrid decoded(*lut, dec, mem);
  const TableEncode encode(enc, mem);
  if (decoded.get() == nullptr || !encode.ok()) return 1;
  kRebuild3D[lut->inkNum - 1](decoded.get(), lut->gridNum, x, targetGrid, encode, ClearOrderOf(*lut),
                              grid);
  if (gray != nullptr) RebuildGrayAxis(*lut, *gray, dec, enc, p, targetGrid, grid, grayBuf);
  return 0;
}

namespace {

JFKLutView PackedView(const uint32_t* grid, int32_t gridNum, int32_t inkNum) {
  JFKLutView v{reinterpret_cast<const uint8_t*>(grid), gridNum, inkNum,
               JFKGetLutUnitSizeU32(inkNum) * 4, {}};
  for (int32_t k = 0; k < inkNum; ++k) v.inkPos[k] = JFKSortIndexLutResToRebuildLut(k);
  return v;
}

template <int D>
void InterpolatePacked(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                       const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                       int32_t inkNum, const uint32_t* gridIndex) {
  if (out == nullptr || pixel == nullptr || dec == nullptr || enc == nullptr || grid == nullptr ||
      gridIndex == nullptr || gridNum < 2 || inkNum < 1 || inkNum > kMaxInks) {
    return;
  }
  const JFKLutView view = PackedView(grid, gridNum, inkNum);
  uint32_t vals[kMaxInks];
  if constexpr (D == 3) {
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
