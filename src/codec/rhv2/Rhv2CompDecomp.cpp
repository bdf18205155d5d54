// The strip driver of the RHV2 codec and its size functions.
#include <cstring>

#include "codec/rhv2/Rhv2.h"

namespace {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kFormatOfMode[3] = {4, 14, 15};
constexpr uint32_t kComponentsOfMode[3] = {1, 4, 3};
// Rows narrower than this are coded as rows of this width, the added pixels 0.
constexpr uint32_t kMinWidth = 3;

uint32_t Fit32(uint64_t v)
{
    return v > UINT32_MAX ? 0 : static_cast<uint32_t>(v);
}

// Bytes one coded component-row may take while it is being written.
uint64_t RowBound(uint32_t width)
{
    return width <= 2 ? 8 : (13 * uint64_t{width} + 27) / 8;
}

void PutHeader(uint8_t* p, uint32_t mode, uint32_t rows)
{
    p[0] = 0xFF;
    p[1] = 0x00;
    p[2] = static_cast<uint8_t>(kComponentsOfMode[mode]);
    p[3] = mode == 2 ? 1 : 0;
    p[4] = static_cast<uint8_t>(rows >> 24);
    p[5] = static_cast<uint8_t>(rows >> 16);
    p[6] = static_cast<uint8_t>(rows >> 8);
    p[7] = static_cast<uint8_t>(rows);
}

}  // namespace

uint32_t Rhv2GetColorSize(uint32_t mode)
{
    return mode <= 2 ? kComponentsOfMode[mode] : 0;
}

uint32_t Rhv2GetRATSize(uint32_t mode, uint32_t rows)
{
    return Fit32(uint64_t{rows} * 4 * Rhv2GetColorSize(mode));
}

uint32_t Rhv2GetRhv2BufSize(uint32_t op, uint32_t mode, uint32_t width, uint32_t rows, int stride)
{
    const uint64_t components = Rhv2GetColorSize(mode);
    if (op == RHV2_OP_COMPRESS)
        return Fit32(uint64_t{rows} * 4 * components + components * rows * RowBound(width) + kHeaderSize);
    if (op == RHV2_OP_DECOMPRESS) return stride < 0 ? 0 : Fit32(uint64_t{rows} * static_cast<uint64_t>(stride));
    return 0;
}

uint32_t Rhv2GetWorkBufSize(uint32_t mode, uint32_t width, uint32_t rows)
{
    const uint64_t components = Rhv2GetColorSize(mode);
    if (width < kMinWidth) return Fit32(kMinWidth * components * (uint64_t{rows} + 2));
    return Fit32(2 * components * width);
}

uint32_t Rhv2CompDecomp(uint32_t op, uint32_t mode, uint32_t width, uint32_t rows, int stride,
                        const uint8_t* source, uint8_t* destination, uint8_t* work, uint32_t* length)
{
    if (mode > 2 || op > RHV2_OP_DECOMPRESS || rows == 0 || width == 0 || stride <= 0 || !source || !destination ||
        !work || !length)
        return RHV2_FAIL;
    const uint32_t components = kComponentsOfMode[mode];
    const uint64_t rowBytes = uint64_t{width} * components;
    const auto step = static_cast<size_t>(stride);
    if (step < rowBytes) return RHV2_FAIL;
    // Buffers of these sizes cannot have been made when a size does not fit 32 bits.
    if (Rhv2GetRhv2BufSize(op, mode, width, rows, stride) == 0 || Rhv2GetWorkBufSize(mode, width, rows) == 0)
        return RHV2_FAIL;
    const uint32_t ratSize = Rhv2GetRATSize(mode, rows);

    tagRHV2PARAM param{};
    param.ulWidth = width;
    param.ulRows = rows;
    param.ulFormat = kFormatOfMode[mode];
    param.ulBitDepth = 0;
    param.ulInputRowMode = 2;
    param.ulOutputAlign = 0;
    param.ulStride = static_cast<uint32_t>(stride);
    param.ulRowAbove = 1;
    param.ulRawFallback = 1;
    param.ulBoundMode = 2;

    // Narrow rows are widened to 3 pixels in the work area, after the two
    // 3-pixel row images of the line coder.
    const bool narrow = width < kMinWidth;
    const size_t wideRow = size_t{kMinWidth} * components;
    uint8_t* wide = work + 2 * wideRow;
    if (narrow) {
        param.ulWidth = kMinWidth;
        param.ulStride = static_cast<uint32_t>(wideRow);
    }

    if (op == RHV2_OP_COMPRESS) {
        const uint8_t* rowsIn = source;
        if (narrow) {
            std::memset(wide, 0, wideRow * rows);
            for (uint32_t r = 0; r < rows; ++r) std::memcpy(wide + r * wideRow, source + r * step, rowBytes);
            rowsIn = wide;
        }
        uint32_t dataLength = 0;
        if (Vip2Rhv2Compress(rowsIn, destination + kHeaderSize + ratSize, destination + kHeaderSize, work, &param,
                             &dataLength) != RHV2_OK)
            return RHV2_FAIL;
        const uint32_t total = Fit32(uint64_t{dataLength} + ratSize + kHeaderSize);
        if (total == 0) return RHV2_FAIL;
        PutHeader(destination, mode, rows);
        *length = total;
        return RHV2_OK;
    }

    // Decompression: *length is the number of stream bytes given.
    const uint32_t available = *length;
    if (available < uint64_t{kHeaderSize} + ratSize) return RHV2_FAIL;
    uint8_t header[kHeaderSize];
    PutHeader(header, mode, rows);
    if (std::memcmp(header, source, kHeaderSize) != 0) return RHV2_FAIL;
    uint8_t* rowsOut = narrow ? wide : destination;
    if (Vip2Rhv2Decompress(source + kHeaderSize + ratSize, rowsOut, source + kHeaderSize, work, &param,
                           available - kHeaderSize - ratSize) != RHV2_OK)
        return RHV2_FAIL;
    if (narrow) {
        // Only the real width goes out; the rest of each stride is zero.
        for (uint32_t r = 0; r < rows; ++r) {
            std::memcpy(destination + r * step, wide + r * wideRow, rowBytes);
            std::memset(destination + r * step + rowBytes, 0, step - rowBytes);
        }
    }
    *length = rows * static_cast<uint32_t>(stride);
    return RHV2_OK;
}
