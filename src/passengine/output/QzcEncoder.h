// The raster command encoder: page set-up commands, relative vertical feeds,
// horizontal positions, raster headers in three forms, raster rows (raw or
// run-length coded), carriage returns and the TC command. Every command is
// one call of the engine table's send slot; the printer values come from the
// resource module's RSC_ZRAS_TABLE.
#ifndef QZ_PASSENGINE_QZCENCODER_H
#define QZ_PASSENGINE_QZCENCODER_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/Rsc.h"

// Run-length encoder: writes the coded form of `length` source bytes to
// `destination`, never more than `limit` bytes. Returns 0 and the count in
// `written`, or kQzcErrCapacity (nothing beyond the limit written).
using QZC_RLE_FUNC = uint32_t (*)(const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source, uint8_t* destination,
                                  uint32_t length, int parameter, uint64_t limit, uint32_t* written);

// The nozzle-area record: only released, never filled.
struct QZC_NOZZLE_AREA {
  void* buffers[3];
};

struct QZC_CONTEXT {
  const IRACS_ENGINE_CALLBACKS* callbacks;
  uint32_t currentPosition;  // the head's raster; reference of every relative feed
  int32_t currentLength;     // row width given to the last header
  QZC_RLE_FUNC encoder;
  uint8_t* blockBuffer;
  uint64_t blockCapacity;    // bytes in blockBuffer
  uint32_t rowCapacity;      // room for one coded row of rowBytes
  int16_t rowsPerBlock;
  int32_t blockFill;
  uint32_t blockSize;        // data size of the last multi-row header
  uint8_t compressed;
  uint8_t* rowBuffer;        // row coded at header time (single-row form)
  int32_t rowBufferLength;
  QZC_NOZZLE_AREA nozzleArea;
  RSC_ZRAS_TABLE* table;
  int32_t pendingFeed;       // override of the next feed; 0 = none
  int32_t rowBytes;
  uint8_t privateTable;      // the direct band engine's own table
};

// Result codes.
constexpr uint32_t kQzcErrContext = 301;
constexpr uint32_t kQzcErrBuffers = 302;
constexpr uint32_t kQzcErrNegativeHPos = 317;
constexpr uint32_t kQzcErrShortHeaderSize = 318;
constexpr uint32_t kQzcErrMultiHeaderSize = 319;
constexpr uint32_t kQzcErrCapacity = 320;  // a coded row would not fit its buffer
constexpr uint32_t kQzcErrResolution = 331;
constexpr uint32_t kQzcErrMValue = 332;
constexpr uint32_t kQzcErrFHeader = 333;
constexpr uint32_t kQzcErrFBytes = 334;
constexpr uint32_t kQzcErrVPos = 335;
constexpr uint32_t kQzcErrHPos = 336;
constexpr uint32_t kQzcErrShortHeader = 337;
constexpr uint32_t kQzcErrRowData = 338;
constexpr uint32_t kQzcErrCR = 339;
constexpr uint32_t kQzcErrDirection = 340;
constexpr uint32_t kQzcErrDotSize = 341;
constexpr uint32_t kQzcErrTC = 342;
constexpr uint32_t kQzcErrColorMono = 343;
constexpr uint32_t kQzcErrMultiHeader = 344;
constexpr uint32_t kQzcErrMultiData = 345;
constexpr uint32_t kQzcErrVPosZero = 346;

// Answer of the encode operations when nothing was encoded (RLE off, no
// buffer, or no room left in the block buffer).
constexpr uint32_t kQzcNotEncoded = 0xFFFFFFFFu;
// Answer of the size estimate when compression is off.
constexpr uint32_t kQzcNoEstimate = 0x7FFFFFFFu;

// Command flag bits of RSC_ZRAS_TABLE.
constexpr uint16_t kQzcFlagRemap = 0x1;
constexpr uint16_t kQzcFlagMultiRow = 0x4;
constexpr uint16_t kQzcFlagShortM = 0x8;

// Room for one coded row of `width` bytes with RLE parameter `parameter`:
// 2w + 2 when |t| <= 2 (short runs and one-byte literals both cost two
// bytes), else w + ceil(w / 127) + 1.
uint64_t QZC_RowCapacity(uint64_t width, int parameter);

uint32_t QZC_RunLengthEncoding_Plus(const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                                    uint8_t* destination, uint32_t length, int parameter, uint64_t limit,
                                    uint32_t* written);
uint32_t QZC_RunLengthEncoding_Minus(const IRACS_ENGINE_CALLBACKS* callbacks, const uint8_t* source,
                                     uint8_t* destination, uint32_t length, int parameter, uint64_t limit,
                                     uint32_t* written);

uint32_t QZC_Constructor(QZC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks, RSC_CONTEXT* rsc,
                         int32_t rowBytes, int16_t rowsPerBlock, int32_t unused = 0);
uint32_t QZC_Constructor_for_STM(QZC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks, int8_t rleParameter);
void QZC_Destructor(QZC_CONTEXT* context);
void QZC_Destructor_for_STM(QZC_CONTEXT* context);

void QZC_StartPage(QZC_CONTEXT* context, uint32_t position);
uint32_t QZC_StartPage_for_STM(QZC_CONTEXT* context, int32_t rowBytes, uint32_t rows);

uint32_t QZC_SendInitializeCommand(QZC_CONTEXT* context, uint32_t position, uint8_t withTc);
uint32_t QZC_SendVPos(QZC_CONTEXT* context, uint32_t target, uint8_t lastPass = 0);
int32_t QZC_SetVPos(QZC_CONTEXT* context, uint32_t target);
uint32_t QZC_SendVPosZero(QZC_CONTEXT* context);
void QZC_ChangeCurrentHeadPos(QZC_CONTEXT* context, int32_t delta);
void QZC_Set_arc_vpos(QZC_CONTEXT* context, int32_t delta);
uint32_t QZC_SendTCCommand(QZC_CONTEXT* context, uint32_t position);
uint32_t QZC_SendHPos(QZC_CONTEXT* context, int32_t position);
uint32_t QZC_SendCR(QZC_CONTEXT* context);
uint32_t QZC_SendColorMonoSelection(QZC_CONTEXT* context, uint8_t n);
uint32_t QZC_SendDirection(QZC_CONTEXT* context, uint8_t n);

uint32_t QZC_SendRasterImage_head(QZC_CONTEXT* context, uint8_t colorCode, int32_t rowBytes, int32_t rows,
                                  uint8_t compress, const uint8_t* row);
uint32_t QZC_SendRasterImage_data(QZC_CONTEXT* context, const uint8_t* row, uint8_t useHeaderRow);
uint32_t QZC_SendRasterImage_head_multi(QZC_CONTEXT* context, int32_t headNumber, uint8_t colorCode,
                                        uint32_t rowBytes, uint32_t dataSize, uint32_t rows, uint8_t compress);
uint32_t QZC_SendRasterImage_head_stm(QZC_CONTEXT* context, int32_t headNumber, uint8_t colorCode, int32_t rowBytes,
                                      uint32_t dataSize, int32_t rows, uint8_t compress, uint8_t bits,
                                      uint8_t multiRow);
uint32_t QZC_SendRasterImage_data_multi(QZC_CONTEXT* context, const uint8_t* row);

uint32_t QZC_EncodeRastergraphics(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes);
// Rows of the single-row form coded ahead of their header: QZC_EncodeRow
// codes a row into the caller's buffer (the written count, or
// kQzcNotEncoded when it would pass `limit` or coding is off); once the
// header is out, QZC_SendHeldRows sends the rows held in `held` (row i at
// i x stride, sizes[i] bytes) in order, one send per row as
// QZC_SendRasterImage_data would. A size of kQzcHeldHeaderRow stands for a
// row sent as the header's coded row (the blank row). QZC_EncodeRow reads
// the context's settings only, so rows may be coded side by side.
constexpr uint32_t kQzcHeldHeaderRow = 0xFFFFFFFFu;
uint32_t QZC_EncodeRow(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes, uint8_t* destination,
                       uint64_t limit);
uint32_t QZC_SendHeldRows(QZC_CONTEXT* context, const uint8_t* held, uint64_t heldBytes, uint64_t stride,
                          const uint32_t* sizes, uint32_t count);
uint32_t QZC_EncodeNullRastergraphics(QZC_CONTEXT* context, uint32_t bytes);
uint32_t QZC_ClacRunLengthEncodingSize(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes);
// The same estimate for a caller with a budget: counting stops once the
// size passes `budget` (the answer is then above it).
uint32_t QZC_ClacRunLengthEncodingSizeWithin(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes,
                                             uint64_t budget);
// Adds the dots of a row of `bits`-bit dots (1 or 2, the first dot in the
// high bits of a byte) to counts[0 .. 2] by value 1, 2 and 3: the dots the
// row prints, by size (a one-bit dot has value 1). Other widths add nothing.
void QZC_CountRowDots(const uint8_t* row, uint32_t bytes, uint32_t bits, uint64_t* counts);
bool QZC_CheckCompress(const QZC_CONTEXT* context);
uint8_t QZC_GetDotSize(const QZC_CONTEXT* context);
uint32_t QZC_SumAllocateMemorySize(const QZC_CONTEXT* context);

uint32_t QZC_SetNozzleAreaInfo(QZC_CONTEXT* context, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
void QZC_SetNozzlePitch(QZC_CONTEXT* context, uint32_t pitch);
void QZC_SetNozzleAreaNum();
QZC_NOZZLE_AREA* QZC_GetNozzleType(QZC_CONTEXT* context);

#endif
