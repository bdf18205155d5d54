// The raster ring: the page's most recent halftoned lines, one ring per
// colour and plane group, each line split at once into the sub-rows the head
// prints (every K-th dot at 1/q of the line's density), shifted by the page's
// sub-byte left offset and measured (blank bit, first and trailing zero
// bytes), so reading a raster back is an address computation.
#ifndef QZ_PASSENGINE_RASTERRING_H
#define QZ_PASSENGINE_RASTERRING_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/Rsc.h"

struct RBM_CONTEXT;

// Expands one source line into the K sub-rows of a ring slot.
using RBM_EXPAND_FUNC = void (*)(const RBM_CONTEXT* context, const uint8_t* source, uint8_t* destination);

struct RBM_CONTEXT {
  const IRACS_ENGINE_CALLBACKS* callbacks;
  uint32_t lineBytes;     // W
  int16_t colorNum;       // CC
  int8_t planeGroups;     // G
  uint8_t layered;
  int32_t** leftExtents;  // [group x CC + colour][sub-row x H + slot]
  int32_t** rightExtents;
  uint32_t ringHeight;    // H
  uint32_t blankStride;   // M = ceil(CC / 8) x G
  uint8_t* blankMap;      // H x M
  uint32_t subRowLength;  // S, bytes of one sub-row
  uint32_t slotStride;    // S + 1: every slot keeps a spare zero byte
  uint8_t** rings;        // K x D bytes each
  uint32_t subRowDistance;  // D = slotStride x H
  uint32_t leftOffsetBase;
  uint32_t startColumn;
  uint32_t groupPhase;
  uint32_t subByte;
  uint32_t unit;          // U = b x b x q
  uint16_t repeat;        // q
  uint16_t subRows;       // K
  uint16_t bits;          // b
  uint16_t* tables;       // q x K tables of 256 entries, [(j x q + t) x 256 + v]
  RSC_RBM_TABLE* table;
  RBM_EXPAND_FUNC expand;
  // A note of two words per stored sub-row (ring x sub-row x slot), made on
  // first use: the pass engine keeps what it worked out from the row there
  // (its coded size). Storing a line, a blank line or a new page forgets it.
  uint64_t* notes;
};

constexpr uint32_t kRbmErrContext = 401;
constexpr uint32_t kRbmErrRing = 402;
constexpr uint32_t kRbmErrBlankMap = 403;
constexpr uint32_t kRbmErrExtents = 404;
constexpr uint32_t kRbmErrTables = 405;
constexpr uint32_t kRbmErrKind = 406;  // (q, K), bits per dot or ring height not supported

// The routine for (q, K), or null when the pair is not supported.
RBM_EXPAND_FUNC RBM_ExpansionFor(uint32_t q, uint32_t k);

// The nine expansion routines, one per supported (q, K).
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1;       // (1, 1)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1_ol2;   // (1, 2)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1_ol4;   // (1, 4)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2;       // (2, 2)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2_ol4;   // (2, 4)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2_ol8;   // (2, 8)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat4;       // (4, 4)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat8;       // (8, 8)
extern const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat16;      // (16, 16)

// Dots by which sub-row j of K moves its assembled bytes right when the page's
// left offset leaves r dots within a byte (q input bytes per group): the
// sub-row prints from the head position + j and takes every K-th dot, so its
// first dot lies ceil((r - j) / K) of its own dots in, each worth K / q dots
// of the sub-row's byte. With K = q this is ceil((r - j) / q).
inline uint32_t RBM_SubRowShiftDots(uint32_t r, uint32_t j, uint32_t q, uint32_t k) {
  return r >= j ? (r - j + k - 1) / k * k / q : 0;
}

uint32_t RBM_Constructor(RBM_CONTEXT** out, uint32_t lineBytes, int16_t colorNum, int8_t planeGroups,
                         uint32_t ringHeight, RSC_CONTEXT* rsc, uint32_t* subRowLength,
                         const IRACS_ENGINE_CALLBACKS* callbacks);
void RBM_Destructor(RBM_CONTEXT* context);
uint16_t RBM_GetRepeatNum(const RBM_CONTEXT* context);
uint32_t RBM_GetLeftOffset(const RBM_CONTEXT* context);
uint32_t RBM_StartPage(RBM_CONTEXT* context, uint32_t leftOffset, uint8_t, uint8_t, uint8_t, uint32_t,
                       uint32_t* remainder);
uint32_t RBM_SetRasterdata(RBM_CONTEXT* context, int32_t line, int32_t colorStride, uint8_t* const* rows, int32_t index,
                           int32_t unused, uint8_t* nonBlank);
void RBM_SetBlankRasterdata(RBM_CONTEXT* context, int32_t line);
uint32_t RBM_SetOn_Rasterdata_forLayeredHT(RBM_CONTEXT* context);
int RBM_GetRasterdata(const RBM_CONTEXT* context, int32_t line, int16_t color, int16_t group, int16_t subRow,
                      uint8_t** out);
// The note of a stored sub-row (two words, zero until written), or null when
// the line holds no data of the colour or the notes cannot be had.
uint64_t* RBM_GetRowNote(RBM_CONTEXT* context, int32_t line, int16_t color, int16_t group, int16_t subRow);
int RBM_GetSpacesize(const RBM_CONTEXT* context, int32_t line, int16_t color, int16_t group, int16_t subRow,
                     int32_t* left, uint32_t* right);
uint32_t RBM_CalcRasterTop(const RBM_CONTEXT* context, uint32_t x);
uint32_t RBM_CalcRasterGraphicsWidth(const RBM_CONTEXT* context, int32_t top, uint32_t rightBlank, uint32_t* first,
                                     uint32_t* count);
int32_t RBM_SearchNextRaster(RBM_CONTEXT* context, int32_t start, int32_t count);
int32_t RBM_SearchNextColorRaster(RBM_CONTEXT* context);
int32_t RBM_SearchNextMonoRaster(RBM_CONTEXT* context, int32_t start);
uint32_t RBM_CountBlankRaster(RBM_CONTEXT* context);
uint32_t RBM_GetRasterbufferSize(RBM_CONTEXT* context);
uint32_t RBM_SumAllocateMemorySize(RBM_CONTEXT* context);

#endif
