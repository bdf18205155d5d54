// The raster command encoder: its lifecycle, the set-up, position and raster
// commands, and the encode operations over the run-length procedure
// (QzcRunLength.cpp). Every command is sent whole by one send call; a
// refused send gives the command's own code.
#include "passengine/output/QzcEncoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/output/QzcRunLength.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

// True only when the host's send callback returns nonzero. The const_cast is there because the
// callback takes a non-const pointer. The flush argument is passed through unchanged; in this file
// only the TC command and the carriage return send with flush 1.
bool SendBytes(const QZC_CONTEXT* c, const uint8_t* bytes, uint32_t n, int flush) {
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  return cb->Send(cb->SendContext, const_cast<unsigned char*>(bytes), n, flush) != 0;
}

// Little-endian, low byte first: 0x1234 is written as 0x34, 0x12. Only the low 16 bits of v are
// kept.
void Put16(uint8_t* d, uint32_t v) {
  d[0] = static_cast<uint8_t>(v);
  d[1] = static_cast<uint8_t>(v >> 8);
}

// Two Put16 calls, low half first: 0x00010002 becomes 02 00 01 00. Negative feeds and positions
// cast to uint32_t come out as two's-complement bytes.
void Put32(uint8_t* d, uint32_t v) {
  Put16(d, v);
  Put16(d + 2, v >> 16);
}

// The run-length parameter of the resource. Zero means rows are sent uncompressed: every encode
// entry point below refuses, and QZC_CheckCompress reports false.
int Parameter(const QZC_CONTEXT* c) { return c->table->rleParameter; }

// Colour and bits bytes of the short and multi-row headers: every remap
// entry is compared with the given code, so the last match wins.
void RemapColor(const QZC_CONTEXT* c, uint8_t code, uint8_t* color, uint8_t* bits) {
  *color = code;
  *bits = c->table->dotBits;
  // A matching entry also forces the bits byte to 3. Without the remap flag or a remap table, the
  // code and the table's dotBits go out as they are.
  const RSC_COLOR_REMAP* remap = c->table->colorRemap;
  if ((c->table->commandFlags & kQzcFlagRemap) == 0 || remap == nullptr) return;
  for (int i = 0; i < remap->num; ++i) {
    if (remap->codes[i] == code) {
      *color = remap->replacements[i];
      *bits = 3;
    }
  }
}

// Codes `length` bytes of the row into `destination` (room `limit`).
uint32_t EncodeRow(const QZC_CONTEXT* c, const uint8_t* row, uint32_t length, uint8_t* destination, uint64_t limit,
                   uint32_t* written) {
  *written = 0;
  // A null row with length 0 still reaches the encoder. A null row with bytes to code is refused
  // before the encoder runs.
  if (row == nullptr && length > 0) return kQzcErrCapacity;
  return c->encoder(c->callbacks, row, destination, length, Parameter(c), limit, written);
}

// Frees the block buffer, the row buffer and every nozzle-area buffer. Zeroing blockCapacity makes
// QZC_SumAllocateMemorySize stop counting the block.
void ReleaseBuffers(QZC_CONTEXT* c) {
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  EngineFree(cb, c->blockBuffer);
  EngineFree(cb, c->rowBuffer);
  for (void*& b : c->nozzleArea.buffers) EngineFree(cb, b);
  c->blockCapacity = 0;
}

// Row capacity, row buffer (unless skipped) and block buffer for rows of
// `rowBytes`; false when a size does not fit or an allocation fails.
bool AllocateBuffers(QZC_CONTEXT* c, int32_t rowBytes, uint64_t rows, bool withRowBuffer) {
  // A negative rowBytes is sized as 0. The capacity is the worst-case coded length of one row for
  // this parameter.
  const uint64_t capacity = QZC_RowCapacity(static_cast<uint64_t>(std::max(rowBytes, 0)), Parameter(c));
  // Capacities and written counts are 32-bit throughout, so a capacity that does not fit fails the
  // allocation here rather than being truncated.
  if (capacity > UINT32_MAX) return false;
  c->rowCapacity = static_cast<uint32_t>(capacity);
  if (withRowBuffer) {
    c->rowBuffer = EngineAlloc<uint8_t>(c->callbacks, capacity);
    if (c->rowBuffer == nullptr) return false;
  }
  // Guards rows x capacity against 64-bit overflow before the block buffer is requested. The block
  // holds `rows` worst-case coded rows back to back.
  if (rows != 0 && capacity > UINT64_MAX / rows) return false;
  c->blockBuffer = EngineAlloc<uint8_t>(c->callbacks, rows * capacity);
  if (c->blockBuffer == nullptr) return false;
  c->blockCapacity = rows * capacity;
  return true;
}

// The next feed: the pending feed (consumed) or target - current position.
int32_t TakeFeed(QZC_CONTEXT* c, uint32_t target) {
  // A pending feed set by QZC_Set_arc_vpos takes precedence and is cleared. Otherwise the
  // difference is taken in unsigned arithmetic and cast, so a target behind the head gives a
  // negative feed: current 100, target 80 gives -20.
  const int32_t pending = c->pendingFeed;
  c->pendingFeed = 0;
  return pending != 0 ? pending : static_cast<int32_t>(target - c->currentPosition);
}

void InstallEncoder(QZC_CONTEXT* c) {
  // A positive parameter selects the Plus procedure; zero or negative selects Minus.
  c->encoder = Parameter(c) > 0 ? QZC_RunLengthEncoding_Plus : QZC_RunLengthEncoding_Minus;
}

}  // namespace

// rowsPerBlock is clamped to at least 1. The table comes from the resource and is not freed by the
// destructor. Buffers are allocated only when rowBytes is at least 1, and the row buffer is
// skipped when the multi-row flag is set.
uint32_t QZC_Constructor(QZC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks, RSC_CONTEXT* rsc,
                         int32_t rowBytes, int16_t rowsPerBlock, int32_t /*unused*/) {
  *out = nullptr;
  auto* c = EngineAlloc<QZC_CONTEXT>(callbacks);
  if (c == nullptr) return kQzcErrContext;
  c->callbacks = callbacks;
  c->rowBytes = rowBytes;
  c->rowsPerBlock = std::max<int16_t>(rowsPerBlock, 1);
  RSC_ZRAS_TABLE* table = nullptr;
  const uint32_t status = RSC_GetESCResourceData(rsc, &table);
  // A failing status from the resource is returned as it is; a null table with status 0 reports
  // kQzcErrContext.
  if (status != 0 || table == nullptr) {
    QZC_Destructor(c);
    return status != 0 ? status : kQzcErrContext;
  }
  c->table = table;
  if (rowBytes >= 1 &&
      !AllocateBuffers(c, rowBytes, static_cast<uint64_t>(c->rowsPerBlock), (table->commandFlags & kQzcFlagMultiRow) == 0)) {
    QZC_Destructor(c);
    return kQzcErrBuffers;
  }
  InstallEncoder(c);
  *out = c;
  return 0;
}

// The context owns its own zero-configured table, with only the run-length parameter set.
// privateTable marks it for QZC_Destructor_for_STM. Buffers come later, from
// QZC_StartPage_for_STM.
uint32_t QZC_Constructor_for_STM(QZC_CONTEXT** out, const IRACS_ENGINE_CALLBACKS* callbacks, int8_t rleParameter) {
  *out = nullptr;
  auto* c = EngineAlloc<QZC_CONTEXT>(callbacks);
  if (c == nullptr) return kQzcErrContext;
  c->callbacks = callbacks;
  c->table = EngineAlloc<RSC_ZRAS_TABLE>(callbacks);
  if (c->table == nullptr) {
    EngineFree(callbacks, c);
    return kQzcErrContext;
  }
  c->privateTable = 1;
  c->table->rleParameter = rleParameter;
  InstallEncoder(c);
  *out = c;
  return 0;
}

// The table is not freed here. The STM destructor frees its private table first and then calls
// this.
void QZC_Destructor(QZC_CONTEXT* context) {
  if (context == nullptr) return;
  const IRACS_ENGINE_CALLBACKS* cb = context->callbacks;
  ReleaseBuffers(context);
  EngineFree(cb, context);
}

void QZC_Destructor_for_STM(QZC_CONTEXT* context) {
  if (context == nullptr) return;
  if (context->privateTable != 0) EngineFree(context->callbacks, context->table);
  QZC_Destructor(context);
}

// Only the position is reset; the buffers from construction are kept for every page.
void QZC_StartPage(QZC_CONTEXT* context, uint32_t position) { context->currentPosition = position; }

uint32_t QZC_StartPage_for_STM(QZC_CONTEXT* context, int32_t rowBytes, uint32_t rows) {
  context->currentPosition = 0;
  // Buffers are made once per context. When a block buffer already exists, a later page keeps the
  // first page's buffers and rowBytes, whatever rowBytes it passes.
  if (context->blockBuffer != nullptr) return 0;
  context->rowBytes = rowBytes;
  // On failure, whatever part was allocated is freed and the page start fails.
  if (!AllocateBuffers(context, rowBytes, rows, true)) {
    ReleaseBuffers(context);
    return kQzcErrContext;
  }
  return 0;
}

// Sends the resolution, the M value, the optional F bytes and the dot size, in that order, then
// the TC command when withTc is nonzero. The first refused send stops the sequence with that
// command's code.
uint32_t QZC_SendInitializeCommand(QZC_CONTEXT* context, uint32_t position, uint8_t withTc) {
  const RSC_ZRAS_TABLE* t = context->table;
  // The resolution bytes are quotients of the base; a zero divisor cannot
  // be sent.
  if (t->resolutionV == 0 || t->resolutionH == 0) return kQzcErrResolution;
  // In each command here, bytes 3 and 4 hold the little-endian count of the bytes that follow: 4
  // in this case, which are the base and two quotients.
  uint8_t d[9] = {kEsc, 0x28, 0x44, 0x04, 0x00};
  Put16(d + 5, t->resolutionBase);
  // The quotients are truncated to one byte: base 1440 with V 720 gives 2, and with H 360 gives 4.
  d[7] = static_cast<uint8_t>(t->resolutionBase / t->resolutionV);
  d[8] = static_cast<uint8_t>(t->resolutionBase / t->resolutionH);
  if (!SendBytes(context, d, 9, 0)) return kQzcErrResolution;

  uint8_t m[9] = {kEsc, 0x28, 0x6D};
  // The short form carries the M value in one byte (count 1). The long form carries all 32 bits
  // (count 4).
  if ((t->commandFlags & kQzcFlagShortM) != 0) {
    m[3] = 0x01;
    m[4] = 0x00;
    m[5] = static_cast<uint8_t>(t->commandMValue);
    if (!SendBytes(context, m, 6, 0)) return kQzcErrMValue;
  } else {
    m[3] = 0x04;
    m[4] = 0x00;
    Put32(m + 5, t->commandMValue);
    if (!SendBytes(context, m, 9, 0)) return kQzcErrMValue;
  }

  const int n = t->commandFNum;
  if (n > 0) {
    // A count larger than the commandFBytes array is refused, so the send never reads past it.
    if (n > static_cast<int>(sizeof t->commandFBytes)) return kQzcErrFHeader;
    uint8_t f[6] = {kEsc, 0x28, 0x66};
    // The count n + 1 covers the 0x01 byte plus the n F bytes. The header and the bytes go out as
    // two separate sends.
    Put16(f + 3, static_cast<uint32_t>(n + 1));
    f[5] = 0x01;
    if (!SendBytes(context, f, 6, 0)) return kQzcErrFHeader;
    if (!SendBytes(context, t->commandFBytes, static_cast<uint32_t>(n), 0)) return kQzcErrFBytes;
  }

  const uint8_t dot[7] = {kEsc, 0x28, 0x65, 0x02, 0x00, 0x00, t->dotSize};
  if (!SendBytes(context, dot, 7, 0)) return kQzcErrDotSize;
  // The TC command goes last; it first moves the head to `position`.
  if (withTc != 0) return QZC_SendTCCommand(context, position);
  return 0;
}

uint32_t QZC_SendVPos(QZC_CONTEXT* context, uint32_t target, uint8_t /*lastPass*/) {
  // When the feed is zero nothing is sent and the position is left as it is. The pending feed is
  // consumed even if the send is refused, and currentPosition changes only after a successful
  // send.
  const bool pending = context->pendingFeed != 0;
  const int32_t feed = TakeFeed(context, target);
  if (feed == 0 && !pending) return 0;
  uint8_t d[9] = {kEsc, 0x28, 0x76, 0x04, 0x00};
  Put32(d + 5, static_cast<uint32_t>(feed));
  if (!SendBytes(context, d, 9, 0)) return kQzcErrVPos;
  context->currentPosition = target;
  return 0;
}

// Does the same bookkeeping as QZC_SendVPos without sending. The caller gets the feed to place in
// its own command.
int32_t QZC_SetVPos(QZC_CONTEXT* context, uint32_t target) {
  const int32_t feed = TakeFeed(context, target);
  context->currentPosition = target;
  return feed;
}

// Sends a zero feed command unconditionally and leaves currentPosition untouched.
uint32_t QZC_SendVPosZero(QZC_CONTEXT* context) {
  const uint8_t d[9] = {kEsc, 0x28, 0x76, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
  return SendBytes(context, d, 9, 0) ? 0 : kQzcErrVPosZero;
}

void QZC_ChangeCurrentHeadPos(QZC_CONTEXT* context, int32_t delta) {
  // Unsigned addition wraps modulo 2^32, so a negative delta moves the position back without
  // signed overflow.
  context->currentPosition += static_cast<uint32_t>(delta);
}

void QZC_Set_arc_vpos(QZC_CONTEXT* context, int32_t delta) {
  // Feeds accumulate until TakeFeed consumes them: +5 then -2 leaves 3 pending. The sum is done in
  // unsigned arithmetic to avoid signed overflow.
  context->pendingFeed = static_cast<int32_t>(static_cast<uint32_t>(context->pendingFeed) + static_cast<uint32_t>(delta));
}

uint32_t QZC_SendTCCommand(QZC_CONTEXT* context, uint32_t position) {
  const uint32_t status = QZC_SendVPos(context, position);
  if (status != 0) return status;
  const uint8_t d[6] = {kEsc, 0x28, 0x64, 0x01, 0x00, 0x00};
  // The TC command is sent with flush 1, after the vertical move.
  return SendBytes(context, d, 6, 1) ? 0 : kQzcErrTC;
}

uint32_t QZC_SendHPos(QZC_CONTEXT* context, int32_t position) {
  // A negative position is an error; position 0 sends nothing.
  if (position < 0) return kQzcErrNegativeHPos;
  if (position == 0) return 0;
  uint8_t d[9] = {kEsc, 0x28, 0x24, 0x04, 0x00};
  Put32(d + 5, static_cast<uint32_t>(position));
  return SendBytes(context, d, 9, 0) ? 0 : kQzcErrHPos;
}

uint32_t QZC_SendCR(QZC_CONTEXT* context) {
  const uint8_t d[1] = {0x0D};
  // The carriage return is sent alone, with flush 1.
  return SendBytes(context, d, 1, 1) ? 0 : kQzcErrCR;
}

uint32_t QZC_SendColorMonoSelection(QZC_CONTEXT* context, uint8_t n) {
  const uint8_t d[7] = {kEsc, 0x28, 0x4B, 0x02, 0x00, 0x00, n};
  return SendBytes(context, d, 7, 0) ? 0 : kQzcErrColorMono;
}

uint32_t QZC_SendDirection(QZC_CONTEXT* context, uint8_t n) {
  const uint8_t d[3] = {kEsc, 0x55, n};
  return SendBytes(context, d, 3, 0) ? 0 : kQzcErrDirection;
}

uint32_t QZC_SendRasterImage_head(QZC_CONTEXT* context, uint8_t colorCode, int32_t rowBytes, int32_t rows,
                                  uint8_t compress, const uint8_t* row) {
  // The short header has 16-bit size fields limited to 32767. The 9 bytes are ESC, code, colour,
  // compress flag, bits, then the row bytes and the row count, little-endian.
  if (rows < 0 || rows > 32767 || rowBytes < 0 || rowBytes > 32767) return kQzcErrShortHeaderSize;
  uint8_t d[9] = {kEsc, 0x69};
  RemapColor(context, colorCode, &d[2], &d[4]);
  d[3] = 0;
  if (compress != 0 && Parameter(context) != 0) {
    // The row given with the header (the engine's blank row) is coded now,
    // so that every such row of the raster is re-sent from the row buffer.
    uint32_t written = 0;
    // The row is coded into the row buffer. A context built with the multi-row flag has no row
    // buffer, so it fails here with kQzcErrCapacity.
    const uint32_t status =
        EncodeRow(context, row, static_cast<uint32_t>(rowBytes), context->rowBuffer, context->rowCapacity, &written);
    if (status != 0 || context->rowBuffer == nullptr) return kQzcErrCapacity;
    d[3] = 1;
    context->compressed = compress;
    context->rowBufferLength = static_cast<int32_t>(written);
  } else {
    context->compressed = 0;
  }
  // currentLength tells the later data calls how many raw bytes to send, or how many bytes to
  // code, for each row.
  context->currentLength = rowBytes;
  Put16(d + 5, static_cast<uint32_t>(rowBytes));
  Put16(d + 7, static_cast<uint32_t>(rows));
  return SendBytes(context, d, 9, 0) ? 0 : kQzcErrShortHeader;
}

uint32_t QZC_SendRasterImage_data(QZC_CONTEXT* context, const uint8_t* row, uint8_t useHeaderRow) {
  // With a coded header, useHeaderRow re-sends the coded blank row from the row buffer without
  // coding it again.
  if (context->compressed != 0 && useHeaderRow != 0) {
    return SendBytes(context, context->rowBuffer, static_cast<uint32_t>(context->rowBufferLength), 0) ? 0
                                                                                                        : kQzcErrRowData;
  }
  if (context->compressed != 0) {
    // Each row is coded from the start of the block buffer, ignoring blockFill, and is sent at
    // once.
    uint32_t written = 0;
    const uint32_t status = EncodeRow(context, row, static_cast<uint32_t>(context->currentLength), context->blockBuffer,
                                      context->blockCapacity, &written);
    if (status != 0) return status;
    return SendBytes(context, context->blockBuffer, written, 0) ? 0 : kQzcErrRowData;
  }
  return SendBytes(context, row, static_cast<uint32_t>(context->currentLength), 0) ? 0 : kQzcErrRowData;
}

uint32_t QZC_SendRasterImage_head_multi(QZC_CONTEXT* context, int32_t headNumber, uint8_t colorCode,
                                        uint32_t rowBytes, uint32_t dataSize, uint32_t rows, uint8_t compress) {
  // The multi-row header is 14 bytes: the short fields, then a head-number byte and the 32-bit
  // data size. Compression (d[3] 5 instead of 4) is dropped when the parameter is zero.
  if (rows > 65535 || rowBytes > 65535) return kQzcErrMultiHeaderSize;
  uint8_t d[14] = {kEsc, 0x69};
  RemapColor(context, colorCode, &d[2], &d[4]);
  d[3] = 0x04;
  if (compress != 0) {
    if (Parameter(context) != 0) {
      d[3] = 0x05;
    } else {
      compress = 0;
    }
  }
  Put16(d + 5, rowBytes);
  Put16(d + 7, rows);
  d[9] = static_cast<uint8_t>(headNumber);
  Put32(d + 10, dataSize);
  context->currentLength = static_cast<int32_t>(rowBytes);
  context->compressed = compress;
  // The announced data size becomes the number of block bytes that QZC_SendRasterImage_data_multi
  // sends.
  context->blockSize = dataSize;
  return SendBytes(context, d, 14, 0) ? 0 : kQzcErrMultiHeader;
}

uint32_t QZC_SendRasterImage_head_stm(QZC_CONTEXT* context, int32_t headNumber, uint8_t colorCode, int32_t rowBytes,
                                      uint32_t dataSize, int32_t rows, uint8_t compress, uint8_t bits,
                                      uint8_t multiRow) {
  if (rows < 0 || rows > 32767 || rowBytes < 0 || rowBytes > 32767) return kQzcErrMultiHeaderSize;
  // The colour code and bits byte are taken as given, with no remap. With multiRow, 4 is added to
  // d[3] and 14 bytes are sent (a compressed multi-row header gives 5); without it, the 9-byte
  // short form is sent.
  uint8_t d[14] = {kEsc, 0x69, colorCode, 0, bits};
  if (compress != 0 && Parameter(context) != 0) {
    d[3] = 1;
  } else {
    compress = 0;
  }
  if (multiRow != 0) d[3] = static_cast<uint8_t>(d[3] + 4);
  Put16(d + 5, static_cast<uint32_t>(rowBytes));
  Put16(d + 7, static_cast<uint32_t>(rows));
  d[9] = static_cast<uint8_t>(headNumber);
  Put32(d + 10, dataSize);
  context->compressed = compress;
  context->currentLength = rowBytes;
  context->blockSize = dataSize;
  return SendBytes(context, d, multiRow != 0 ? 14 : 9, 0) ? 0 : kQzcErrMultiHeader;
}

uint32_t QZC_SendRasterImage_data_multi(QZC_CONTEXT* context, const uint8_t* row) {
  // blockFill is reset so that the next block's rows are coded from the start of the buffer.
  context->blockFill = 0;
  if (context->compressed != 0) {
    // The announced size is the caller's; never send beyond the buffer.
    if (context->blockBuffer == nullptr || context->blockSize > context->blockCapacity) return kQzcErrCapacity;
    // The block was filled by QZC_EncodeRastergraphics or QZC_EncodeNullRastergraphics calls since
    // the last reset.
    return SendBytes(context, context->blockBuffer, context->blockSize, 0) ? 0 : kQzcErrMultiData;
  }
  return SendBytes(context, row, static_cast<uint32_t>(context->currentLength), 0) ? 0 : kQzcErrMultiData;
}

uint32_t QZC_EncodeRastergraphics(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes) {
  // Appends the coded row at blockFill, within the room left in the block. It returns the coded
  // length, or kQzcNotEncoded, which callers must tell apart from a size.
  if (Parameter(context) == 0 || context->blockBuffer == nullptr) return kQzcNotEncoded;
  const auto fill = static_cast<uint64_t>(context->blockFill);
  uint32_t written = 0;
  if (EncodeRow(context, row, bytes, context->blockBuffer + fill, context->blockCapacity - fill, &written) != 0) {
    return kQzcNotEncoded;
  }
  context->blockFill += static_cast<int32_t>(written);
  return written;
}

uint32_t QZC_EncodeRow(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes, uint8_t* destination,
                       uint64_t limit) {
  // Codes into the caller's buffer; the context's state is not changed.
  if (Parameter(context) == 0 || destination == nullptr) return kQzcNotEncoded;
  uint32_t written = 0;
  if (EncodeRow(context, row, bytes, destination, limit, &written) != 0) return kQzcNotEncoded;
  return written;
}

uint32_t QZC_SendHeldRows(QZC_CONTEXT* context, const uint8_t* held, uint64_t heldBytes, uint64_t stride,
                          const uint32_t* sizes, uint32_t count) {
  // Held row i sits at i x stride. Its size is either a byte count or kQzcHeldHeaderRow, the
  // marker for the coded blank row. For example, with stride 64, row 3 starts at 192 and its size
  // must be at most 64 and at most heldBytes - 192.
  for (uint32_t i = 0; i < count; ++i) {
    if (sizes[i] == kQzcHeldHeaderRow) {
      // Only a coded header has a coded blank row to send.
      if (context->compressed == 0 || context->rowBuffer == nullptr) return kQzcErrCapacity;
      if (uint32_t status = QZC_SendRasterImage_data(context, nullptr, 1); status != 0) return status;
      continue;
    }
    // Never send beyond a row's slot or what was held.
    const uint64_t at = uint64_t{i} * stride;
    if (held == nullptr || sizes[i] > stride || at > heldBytes || sizes[i] > heldBytes - at) return kQzcErrCapacity;
    if (!SendBytes(context, held + at, sizes[i], 0)) return kQzcErrRowData;
  }
  return 0;
}

uint32_t QZC_EncodeNullRastergraphics(QZC_CONTEXT* context, uint32_t bytes) {
  // Codes a blank row of `bytes` bytes directly into the block at blockFill, without a source row.
  if (Parameter(context) == 0 || context->blockBuffer == nullptr) return kQzcNotEncoded;
  const auto fill = static_cast<uint64_t>(context->blockFill);
  uint32_t written = 0;
  if (QzcEncodeNullRow(context->callbacks, context->blockBuffer + fill, bytes, Parameter(context),
                       context->blockCapacity - fill, &written) != 0) {
    return kQzcNotEncoded;
  }
  context->blockFill += static_cast<int32_t>(written);
  return written;
}

uint32_t QZC_ClacRunLengthEncodingSize(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes) {
  // Has no budget, so the full coded size is measured.
  return QZC_ClacRunLengthEncodingSizeWithin(context, row, bytes, UINT64_MAX);
}

uint32_t QZC_ClacRunLengthEncodingSizeWithin(QZC_CONTEXT* context, const uint8_t* row, uint32_t bytes,
                                             uint64_t budget) {
  // Without compression there is no estimate. A null row measures 0 only when it has no bytes.
  if (Parameter(context) == 0) return kQzcNoEstimate;
  if (row == nullptr) return bytes == 0 ? 0 : kQzcNoEstimate;
  // The budget is passed to QzcRunLengthSize. Any size at or above kQzcNoEstimate is returned as
  // kQzcNoEstimate.
  return static_cast<uint32_t>(
      std::min<uint64_t>(QzcRunLengthSize(row, bytes, Parameter(context), budget), kQzcNoEstimate));
}

void QZC_CountRowDots(const uint8_t* row, uint32_t bytes, uint32_t bits, uint64_t* counts) {
  // Counts are added to counts[0..2], not reset. One-bit rows add every set bit to counts[0], and
  // other bit depths are ignored. A last partial word is zero-padded, so it adds nothing for the
  // bytes past the end.
  if (row == nullptr || (bits != 1 && bits != 2)) return;
  // Eight bytes at a time: a two-bit dot's high bit moved onto its low bit
  // tells the three values apart (3 both, 2 high only, 1 low only).
  constexpr uint64_t kLow = 0x5555555555555555ull;
  uint64_t ones = 0, twos = 0, threes = 0;
  for (uint32_t at = 0; at < bytes; at += 8) {
    uint64_t w = 0;
    std::memcpy(&w, row + at, std::min<uint32_t>(8, bytes - at));
    if (bits == 1) {
      ones += static_cast<uint64_t>(std::popcount(w));
      continue;
    }
    // The byte 0xE4 holds the dots 3, 2, 1, 0. low = 0x44 and high = 0x50, which give one dot each
    // of value 1 (0x04), value 2 (0x10) and value 3 (0x40).
    const uint64_t high = (w >> 1) & kLow, low = w & kLow;
    ones += static_cast<uint64_t>(std::popcount(low & ~high));
    twos += static_cast<uint64_t>(std::popcount(high & ~low));
    threes += static_cast<uint64_t>(std::popcount(high & low));
  }
  counts[0] += ones;
  counts[1] += twos;
  counts[2] += threes;
}

bool QZC_CheckCompress(const QZC_CONTEXT* context) { return context->table->rleParameter != 0; }

uint8_t QZC_GetDotSize(const QZC_CONTEXT* context) { return context->table->dotSize; }

uint32_t QZC_SumAllocateMemorySize(const QZC_CONTEXT* context) {
  // Adds the context, the block and the row buffer when present. Nozzle-area buffers are not
  // counted, and the total is capped at UINT32_MAX.
  uint64_t total = sizeof(QZC_CONTEXT) + context->blockCapacity;
  if (context->rowBuffer != nullptr) total += context->rowCapacity;
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

uint32_t QZC_SetNozzleAreaInfo(QZC_CONTEXT*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
void QZC_SetNozzlePitch(QZC_CONTEXT*, uint32_t) {}
void QZC_SetNozzleAreaNum() {}
// Returns the context's embedded nozzle area; ReleaseBuffers frees its buffers.
QZC_NOZZLE_AREA* QZC_GetNozzleType(QZC_CONTEXT* context) { return &context->nozzleArea; }
