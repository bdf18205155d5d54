// RHV2 line codec: the lossless strip codec of the page-image route.
//
// A strip of rows becomes one self-contained stream (all multi-byte values
// big-endian):
//   0xFF 0x00 <component count> <1 for mode 2, else 0> <u32 rows>
//   RAT: one u32 per row and component (rows in order, components in order
//        within a row): the byte length of that component-row's coded data
//   the coded component-rows in the same order, each on a byte boundary.
// A coded component-row is the run/residual bit code (least significant bit
// first, zero-padded to a byte) or, when that would be longer than the row,
// 0x7F followed by the raw samples.
//
// Modes: 0 gray (1 byte per pixel, 1 component, line-coder format 4),
//        1 four bytes per pixel (4 components, format 14),
//        2 packed RGB (3 components, format 15).
#ifndef QZ_CODEC_RHV2_RHV2_H
#define QZ_CODEC_RHV2_RHV2_H

#include <cstdint>

constexpr uint32_t RHV2_OK = 0;
constexpr uint32_t RHV2_FAIL = 0xFFFFFFFFu;

constexpr uint32_t RHV2_OP_COMPRESS = 0;
constexpr uint32_t RHV2_OP_DECOMPRESS = 1;

// Parameter record of the line coder (twelve 32-bit fields).
struct tagRHV2PARAM {
    uint32_t ulWidth;         // pixels per row
    uint32_t ulRows;
    uint32_t ulFormat;        // line-coder format 0..15
    uint32_t ulBitDepth;      // sample depth 1..8 of the shifted formats (5, 7, 11, 13)
    uint32_t ulInputRowMode;  // 2: rows ulStride bytes apart; 1: each row 8-byte aligned from the start
    uint32_t ulOutputAlign;   // 1: each coded component-row zero-padded to a multiple of 8 from the data start
    uint32_t ulStride;        // bytes from one row to the next (row mode 2)
    uint32_t ulRowAbove;      // 1: predict from the row above and carry the coder state across rows
    uint32_t ulRawFallback;   // 1: a code longer than the row is sent as 0x7F and the raw samples
    uint32_t ulBoundMode;     // 2: unbounded; 0: data limited to ulLimit0 bytes; other: ulLimit1 bytes
    uint32_t ulLimit0;
    uint32_t ulLimit1;
};

// Components per mode: 1, 4, 3; 0 for a mode above 2.
uint32_t Rhv2GetColorSize(uint32_t mode);
// rows x 4 x components (0 when it does not fit 32 bits).
uint32_t Rhv2GetRATSize(uint32_t mode, uint32_t rows);
// op 0: the destination size compression needs; op 1: rows x stride for
// decompression; other ops 0. 0 also when the size does not fit 32 bits.
uint32_t Rhv2GetRhv2BufSize(uint32_t op, uint32_t mode, uint32_t width, uint32_t rows, int stride);
// Work area of Rhv2CompDecomp (0 when it does not fit 32 bits).
uint32_t Rhv2GetWorkBufSize(uint32_t mode, uint32_t width, uint32_t rows);

// op 0: codes rows (width pixels, stride bytes apart) into a whole stream at
// destination (Rhv2GetRhv2BufSize bytes) and stores its length in *length.
// op 1: *length holds the number of stream bytes at source on entry; the
// stream is decoded into rows stride bytes apart (the rest of each stride
// zeroed) and *length becomes rows x stride. The work area holds
// Rhv2GetWorkBufSize bytes. Returns RHV2_OK or RHV2_FAIL (bad argument, a
// stride shorter than a row, a stream that does not match the arguments,
// runs past its length or past a row's end).
uint32_t Rhv2CompDecomp(uint32_t op, uint32_t mode, uint32_t width, uint32_t rows, int stride,
                        const uint8_t* source, uint8_t* destination, uint8_t* work, uint32_t* length);

// Codes every row and component into data (the RAT entries, big-endian, into
// rat); stores the data length without header and RAT. The work area holds
// 2 x components x width bytes.
uint32_t Vip2Rhv2Compress(const uint8_t* rows, uint8_t* data, uint8_t* rat, uint8_t* work,
                          const tagRHV2PARAM* param, uint32_t* length);
// Inverse of Vip2Rhv2Compress: dataLength bytes of coded rows at data, the
// RAT at rat (rows x components entries, all present). Rows come out
// pixel-interleaved, laid out as the record's row mode says.
uint32_t Vip2Rhv2Decompress(const uint8_t* data, uint8_t* rows, const uint8_t* rat, uint8_t* work,
                            const tagRHV2PARAM* param, uint32_t dataLength);

// Colour transform of line-coder format 2 on 4-byte pixels taken in pairs:
// Y(s), mean V, mean U, s3, Y(t), mean V, mean U, t3.
void Rhv2YuvConv(const uint8_t* source, uint32_t pixels, uint8_t* destination);
// Per-pixel inverse of Rhv2YuvConv (values clamped to 0..255).
void Rhv2YuvDeconv(const uint8_t* source, uint32_t pixels, uint8_t* destination);

#endif
