/*
 * Widens RGB bands to RGBX through a reused buffer. GetSrcFormat switches the widening on or off.
 * Convert then sizes the buffer with CreateBuf and runs one row function per row, and End or the
 * destructor frees the buffer. The row function is chosen once per process from the detected
 * instruction-set level.
 */
#include "pixelformat/RGBtoRGBX.h"

#include <climits>
#include <cstring>

#include "platform/Mem.h"

namespace {

constexpr int kFormatRGB = 1;
constexpr int kFormatRGBX = 7;

// The scalar reference: four pixels (three little-endian words in, four
// out) per step, then single pixels copied bytewise so nothing past the row
// is read.
void WidenRowScalar(const unsigned char* in, unsigned char* out, unsigned width)
{
    size_t i = 0;
    for (; i + 4 <= width; i += 4) {
        uint32_t w[3];
        // On a little-endian host w[0] holds r0 g0 b0 r1, so px[1] joins the top byte of w[0] with
        // the low two bytes of w[1]; masking to 24 bits leaves 0 in each fourth byte.
        std::memcpy(w, in + 3 * i, sizeof w);
        const uint32_t px[4] = {
            w[0] & 0x00FFFFFFu,
            (w[0] >> 24 | w[1] << 8) & 0x00FFFFFFu,
            (w[1] >> 16 | w[2] << 16) & 0x00FFFFFFu,
            w[2] >> 8,
        };
        std::memcpy(out + 4 * i, px, sizeof px);
    }
    for (; i < width; ++i) {
        out[4 * i] = in[3 * i];
        out[4 * i + 1] = in[3 * i + 1];
        out[4 * i + 2] = in[3 * i + 2];
        out[4 * i + 3] = 0;
    }
}

RGBtoRGBXRow ChosenRow()
{
    // A function-local static is initialized once, even when first calls are concurrent, so
    // Simd_Level is asked only once.
    static const RGBtoRGBXRow row = RGBtoRGBX_RowPath(Simd_Level());
    return row;
}

}  // namespace

RGBtoRGBXRow RGBtoRGBX_RowPath(SimdLevel level)
{
#if defined(__x86_64__)
    if (level >= SimdLevel::Ssse3) return RGBtoRGBX_RowSsse3;
#else
    (void)level;
#endif
    return WidenRowScalar;
}

CRGBtoRGBX::~CRGBtoRGBX() { End(); }

int CRGBtoRGBX::GetSrcFormat(int format)
{
    if (format == kFormatRGB) {
        m_active = 1;
        return kFormatRGBX;
    }
    m_active = 0;
    return format;
}

int CRGBtoRGBX::CreateBuf(unsigned rows, unsigned width)
{
    const uint64_t rowBytes = uint64_t{width} * 4;
    const uint64_t size = rowBytes * rows;
    // Mem_Alloc takes an int, so the total must fit INT_MAX; for example, width 1000 and 600000
    // rows need 2.4e9 bytes and fail.
    if (rowBytes > UINT32_MAX || size > INT_MAX) return 0;
    if (rows == m_rows && rowBytes == m_rowBytes && (m_buffer != nullptr || size == 0)) return 1;

    if (m_buffer != nullptr) Mem_Free(m_buffer);
    m_buffer = nullptr;
    // A failed allocation leaves the shape cleared, so the next call allocates again instead of
    // taking the reuse branch.
    m_rows = 0;
    m_rowBytes = 0;
    if (size != 0) {
        m_buffer = static_cast<unsigned char*>(Mem_Alloc(static_cast<int>(size)));
        if (m_buffer == nullptr) return 0;
    }
    m_rows = rows;
    m_rowBytes = static_cast<uint32_t>(rowBytes);
    return 1;
}

int CRGBtoRGBX::Convert(unsigned rows, unsigned width, const tagBANDBMP* src, tagBANDBMP* dst)
{
    if (src == nullptr || dst == nullptr) return 0;
    if (!m_active) {
        *dst = *src;
        return 1;
    }
    // An empty band skips the pointer and stride checks and the loop; dst still gets m_rowBytes
    // and the possibly null buffer.
    const bool empty = rows == 0 || width == 0;
    if (!empty && (src->Bits == nullptr || uint64_t{width} * 3 > src->WidthBytes)) return 0;
    if (!CreateBuf(rows, width)) return 0;

    const RGBtoRGBXRow widen = ChosenRow();
    const unsigned char* in = src->Bits;
    unsigned char* out = m_buffer;
    for (unsigned y = 0; y < rows && !empty; ++y) {
        widen(in, out, width);
        in += src->WidthBytes;
        out += m_rowBytes;
    }
    dst->WidthBytes = m_rowBytes;
    dst->Bits = m_buffer;
    return 1;
}

int CRGBtoRGBX::End()
{
    if (m_buffer != nullptr) Mem_Free(m_buffer);
    m_buffer = nullptr;
    m_rows = 0;
    m_rowBytes = 0;
    m_active = 0;
    return 1;
}
