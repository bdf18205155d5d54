// Rebuild of an adjusted resource LUT onto the kernels' fixed grid (64 nodes
// per axis for three components, 32 for four) by tetrahedral interpolation
// in the linear (decoded) domain, and the same interpolation for one pixel
// through a rebuilt grid.
#ifndef QZ_HALFTONE_JFKLUTREBUILD_H
#define QZ_HALFTONE_JFKLUTREBUILD_H

#include <cstdint>

struct JFKLutAdjustData;
struct JFKMemMgr;

// A grid of entries to interpolate in: gridNum nodes per axis, entries of
// stride bytes, ink k at byte inkPos[k] of an entry (the last axis varies
// fastest).
struct JFKLutView {
  const uint8_t* data;
  int32_t gridNum;
  int32_t inkNum;
  int32_t stride;
  int32_t inkPos[12];
};

// Rebuilds lut onto targetGrid nodes per axis of its dimension: grid receives
// targetGrid^dimension packed entries of ceil(N/4) words. srcIndex is the
// source grid index (1/128 node steps of every input value). With a gray
// record, the diagonal of a three-component grid is replaced by the gray
// axis, whose plain bytes also go to grayBuf (targetGrid entries of
// ceil(N/4) x 4 bytes). The clear ink is 0 at the paper-white corner when
// the clear flag is 1. A decoded copy of the source entries lives in the
// memory manager for the call. 0, or 1 for a target grid without node
// table, a record it cannot read or no memory.
uint32_t JFKRebuildLut(const JFKLutAdjustData* lut, const JFKLutAdjustData* gray,
                       const uint32_t* dec, const uint32_t* enc, const uint32_t* srcIndex,
                       int32_t targetGrid, uint32_t* grid, uint8_t* grayBuf, JFKMemMgr* mem);
// The four-component rebuild (axis scale applied to the target positions).
uint32_t Extend4DLut(const JFKLutAdjustData* lut, const uint32_t* dec, const uint32_t* enc,
                     const uint32_t* srcIndex, int32_t targetGrid, uint32_t* grid, JFKMemMgr* mem);

// Ink values of one point given as grid index values (1/128 node steps per
// axis): three axes tetrahedrally.
void Interpolate3D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t x[3], uint32_t* out);
// Four axes at input positions pos[4] (above 255 they are clipped for the
// lookup, and the ink values are raised by the clipped distance).
void Interpolate4D(const JFKLutView& view, const uint32_t* dec, const uint32_t* enc,
                   const uint32_t* srcIndex, const int32_t pos[4], uint32_t* out);

// One pixel through a rebuilt grid (entries of ceil(N/4) x 4 bytes, packed):
// N bytes in LUT colour order. gridIndex holds the 1/128 positions of the
// input values on that grid.
void JFK8ZRAS2LutInterpolate3D(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                               const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                               int32_t inkNum, const uint32_t* gridIndex);
void JFK8ZRAS2LutInterpolate4D(uint8_t* out, const uint8_t* pixel, const uint32_t* dec,
                               const uint32_t* enc, const uint32_t* grid, int32_t gridNum,
                               int32_t inkNum, const uint32_t* gridIndex);

#endif
