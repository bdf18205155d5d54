// The binariser's view of the page's dither data: the bound dither data
// manager and the page's switching positions (the raster lines where the
// page moves to the next dither area), answering per line and output colour
// which matrix and offsets the kernels use.
#ifndef QZ_HALFTONE_BINARIZE_JFKRUNTIMEDITHER_H
#define QZ_HALFTONE_BINARIZE_JFKRUNTIMEDITHER_H

#include <cstdint>

#include "qz_export.h"

struct JFKMemMgr;
struct JFKZRAS2DthDataMgr;
struct JFKDthSingleInfo;
struct JFKDthOffSingleInfo;

struct JFKDthSwitchInfo {
  int32_t num;         // switching positions
  int32_t* pos;        // non-negative, non-decreasing raster lines
  int32_t capacity;    // positions the block holds, reused by later pages
};

struct JFKRuntimeDither {
  JFKZRAS2DthDataMgr* dthMgr;  // null until bound
  JFKDthSwitchInfo* switchInfo;  // null until the first positions are accepted
};

constexpr uint32_t kJFKDthSwitchErrCount = 8301;     // count against the area count, or negative
constexpr uint32_t kJFKDthSwitchErrOrder = 8302;     // a negative or decreasing position
constexpr uint32_t kJFKDthSwitchErrResetNum = 8303;  // reset with another count

QZ_EXPORT JFKRuntimeDither* JFKCreateRuntimeDither(JFKMemMgr* mem);
QZ_EXPORT uint32_t JFKSetDthMgr(JFKRuntimeDither* rd, JFKZRAS2DthDataMgr* mgr);  // 1 for null
// Matrix and offsets of the area of line y for output colour k; null for a
// null runtime dither or when the manager has none.
QZ_EXPORT JFKDthSingleInfo* JFKGetDthDataSingleInfo(const JFKRuntimeDither* rd, int32_t y, uint32_t k);
QZ_EXPORT JFKDthOffSingleInfo* JFKGetDthOffDataSingleInfo(const JFKRuntimeDither* rd, int32_t y, uint32_t k);

// Switching positions {n, p[0], ..., p[n-1]}; 1 accepted, 0 refused (the
// previous positions stay). A null array is accepted and changes nothing.
// Refused: n < 0 or, with a manager of other than one area, n >= its area
// count (8301); a negative or decreasing position (8302); no memory (no
// code). p[0] is read only when n > 0.
QZ_EXPORT uint32_t JFKCreatDthSwitchInfo(JFKRuntimeDither* rd, const int32_t* positions, JFKMemMgr* mem);
// Rewrites the positions in place with the same count: a null array is
// accepted only when there are no positions; another count 8303; then the
// checks above. The whole array is checked before anything is stored.
QZ_EXPORT uint32_t JFKResetDthSwitchInfo(JFKRuntimeDither* rd, const int32_t* positions);

#endif
