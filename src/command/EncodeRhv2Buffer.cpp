/*
 * Codes images as RHV2 on top of the base buffer's grouping and layout choice. bConvertAndSend
 * sends the image header, then walks the band in strips of up to 8 rows. PrepareStrip either
 * points at the band in place or writes packed or gray rows into the scratch buffer. SendStrip
 * sizes the codec's data and work buffers from its size queries, compresses, and sends one
 * status-0 `dsnd` per strip. A closing empty status-1 `dsnd` and a flush follow. Buffers only grow
 * and are kept between images, except that a failure frees the two codec buffers.
 */
#include "command/EncodeRhv2Buffer.h"

#include <algorithm>
#include <climits>

#include "codec/rhv2/Rhv2.h"
#include "platform/Mem.h"

namespace {

// Component bytes of one pixel in the order R, G, B for each packing.
struct PixelOrder {
    // Byte offsets of R, G and B within one 4-byte pixel.
    int r, g, b;
};
constexpr PixelOrder kRGBX{0, 1, 2};
constexpr PixelOrder kBGRX{2, 1, 0};

// Reads 4 bytes and writes 3 for each pixel, dropping the pad byte.
template <PixelOrder O>
void PackRow(const uint8_t* src, uint32_t pixels, uint8_t* dst)
{
    for (uint32_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
        dst[0] = src[O.r];
        dst[1] = src[O.g];
        dst[2] = src[O.b];
    }
}

// Composite black keeps black at 0 and white at 255; the weights give that.
template <PixelOrder O>
void GrayRow(const uint8_t* src, uint32_t pixels, uint8_t* dst)
{
    // The weights sum to 100, so (200, 100, 50) gives (6000 + 5900 + 550) / 100 = 124.
    for (uint32_t i = 0; i < pixels; ++i, src += 4)
        dst[i] = static_cast<uint8_t>((30u * src[O.r] + 59u * src[O.g] + 11u * src[O.b]) / 100u);
}

}  // namespace

CEncodeRhv2Buffer::CEncodeRhv2Buffer(CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight)
    : CEncodeBuffer(EncodeClass::Rhv2, spooler, templates, pageHeight)
{
}

CEncodeRhv2Buffer::~CEncodeRhv2Buffer()
{
    FreeRhv2();
    if (m_pScratch) Mem_Free(m_pScratch);
}

void CEncodeRhv2Buffer::FreeRhv2()
{
    // Capacities return to 0 so the next Grow allocates afresh.
    if (m_pData) Mem_Free(m_pData);
    if (m_pWork) Mem_Free(m_pWork);
    m_pData = m_pWork = nullptr;
    m_ulDataCapacity = m_ulWorkCapacity = 0;
}

// Replaces the buffer without copying, so old contents are lost. A zero need is refused, and a
// failed allocation leaves a null buffer with capacity 0.
bool CEncodeRhv2Buffer::Grow(uint8_t*& buffer, uint32_t& capacity, uint64_t need)
{
    if (need <= capacity && buffer) return true;
    if (need == 0 || need > INT_MAX) return false;
    if (buffer) Mem_Free(buffer);
    buffer = static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(need)));
    capacity = buffer ? static_cast<uint32_t>(need) : 0;
    return buffer != nullptr;
}

const uint8_t* CEncodeRhv2Buffer::PrepareStrip(const ZRAS3_tagBitmapParam& band, int32_t row,
                                               uint32_t rows, int* stride)
{
    const uint8_t* first = pvPixelToAddress(band.pbBits, band.lLeft, row, m_sBytesPerPixel,
                                            static_cast<int>(m_ulLineBytes));
    // Rows that need no preparation are read in place, one line width apart.
    if (m_ePrep == EncodeRowPrep::None) {
        *stride = static_cast<int>(m_ulLineBytes);
        return first;
    }
    const uint32_t pixels = static_cast<uint32_t>(band.lRight - band.lLeft);
    const bool packed = m_ePrep == EncodeRowPrep::PackRGBX || m_ePrep == EncodeRowPrep::PackBGRX;
    // Packed rows take 3 bytes a pixel and gray rows 1. For example, 1000 pixels in 8 packed rows
    // need 24000 scratch bytes.
    const uint64_t rowBytes = uint64_t{pixels} * (packed ? 3 : 1);
    if (!Grow(m_pScratch, m_ulScratchCapacity, rowBytes * rows)) return nullptr;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* src = first + static_cast<std::size_t>(y) * m_ulLineBytes;
        uint8_t* dst = m_pScratch + y * rowBytes;
        switch (m_ePrep) {
        case EncodeRowPrep::PackRGBX: PackRow<kRGBX>(src, pixels, dst); break;
        case EncodeRowPrep::PackBGRX: PackRow<kBGRX>(src, pixels, dst); break;
        case EncodeRowPrep::GrayRGBX: GrayRow<kRGBX>(src, pixels, dst); break;
        case EncodeRowPrep::GrayBGRX: GrayRow<kBGRX>(src, pixels, dst); break;
        case EncodeRowPrep::None: break;
        }
    }
    *stride = static_cast<int>(rowBytes);
    return m_pScratch;
}

bool CEncodeRhv2Buffer::SendStrip(const ZRAS3_tagBitmapParam& band, int32_t row, uint32_t rows)
{
    const uint32_t mode = m_ulOrderOrMode;
    const uint32_t width = static_cast<uint32_t>(band.lRight - band.lLeft);
    int stride = 0;
    const uint8_t* src = PrepareStrip(band, row, rows, &stride);
    if (!src) return false;
    // Both sizes depend on the mode, width, rows and stride; the codec returning 0 refuses the
    // strip.
    const uint32_t dataSize = Rhv2GetRhv2BufSize(RHV2_OP_COMPRESS, mode, width, rows, stride);
    const uint32_t workSize = Rhv2GetWorkBufSize(mode, width, rows);
    if (dataSize == 0 || workSize == 0) return false;
    // If either buffer is too small, both are freed and grown again to this strip's sizes.
    if (dataSize > m_ulDataCapacity || workSize > m_ulWorkCapacity) {
        FreeRhv2();
        if (!Grow(m_pData, m_ulDataCapacity, dataSize) || !Grow(m_pWork, m_ulWorkCapacity, workSize))
            return false;
    }
    uint32_t length = 0;
    if (Rhv2CompDecomp(RHV2_OP_COMPRESS, mode, width, rows, stride, src, m_pData, m_pWork, &length) !=
        RHV2_OK)
        return false;
    SendDataCommand(0, m_pData, length);
    return true;
}

bool CEncodeRhv2Buffer::bConvertAndSend(ZRAS3_tagBitmapParam* band,
                                        ZRAS3_tagTargetPositionForBitmap* target)
{
    if (!band || !target || !BandFits(*band, m_ulLineBytes)) return false;
    bool ok = true;
    try {
        SendImageHeader(*target);
        // A band without pixels has no strip: only the closing dsnd.
        if (band->lRight > band->lLeft) {
            // Strips start at lTop; the last one is shorter, so 21 rows go out as 8, 8 and 5.
            for (int32_t row = band->lTop; row < band->lBottom; row += kStripRows) {
                const uint32_t rows = static_cast<uint32_t>(std::min(kStripRows, band->lBottom - row));
                if (!SendStrip(*band, row, rows)) {
                    ok = false;
                    break;
                }
            }
        }
    } catch (...) {
        ok = false;
    }
    // After a failure, the codec buffers are dropped and the next strip allocates them again.
    if (!ok) FreeRhv2();
    // The closing `dsnd` goes out even after a failure, so the image opened by the header is
    // ended.
    try {
        SendDataCommand(1, nullptr, 0);
        m_pSpooler->Flush();
    } catch (const char*) {
        ok = false;
    }
    return ok;
}
