/*
 * Widens 24-bit RGB bands into 32-bit RGBX bands whose fourth byte is 0. GetSrcFormat turns
 * widening on only for format 1 and reports format 7 in its place. Convert then either passes the
 * band through or writes widened rows into a buffer the object owns and points the destination
 * band at it. End, which the destructor also runs, frees that buffer, so a widened destination
 * band stays valid only until the next reshaping CreateBuf or End.
 */
#include "job/RGBtoRGBX.h"

#include <climits>
#include <cstring>

#include "platform/Mem.h"

namespace {

constexpr int kFormatRGB = 1;
constexpr int kFormatRGBX = 7;

// One row: every pixel but the last is loaded as a 32-bit word (its own three
// bytes and the next pixel's first) and masked; the last is copied bytewise
// so nothing past the row is read.
void WidenRow(const unsigned char* in, unsigned char* out, unsigned width)
{
    // Width 0 returns here because width - 1 would wrap to a huge index.
    if (width == 0) return;
    for (unsigned i = 0; i + 1 < width; ++i) {
        uint32_t w;
        std::memcpy(&w, in + 3 * size_t{i}, 4);
        w &= 0x00FFFFFFu;  // little-endian: byte 3 becomes 0
        std::memcpy(out + 4 * size_t{i}, &w, 4);
    }
    const size_t last = width - 1;
    out[4 * last] = in[3 * last];
    out[4 * last + 1] = in[3 * last + 1];
    out[4 * last + 2] = in[3 * last + 2];
    out[4 * last + 3] = 0;
}

}  // namespace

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
    // Sizes above INT_MAX are refused because Mem_Alloc takes an int. For example, width 1000 and
    // 600000 rows need 2.4e9 bytes and return 0.
    if (rowBytes > UINT32_MAX || size > INT_MAX) return 0;
    // The same shape reuses the existing buffer, and a zero-size shape needs no buffer at all.
    if (rows == m_rows && rowBytes == m_rowBytes && (m_buffer != nullptr || size == 0)) return 1;

    if (m_buffer != nullptr) Mem_Free(m_buffer);
    m_buffer = nullptr;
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
    const bool empty = rows == 0 || width == 0;
    // Each source row must hold width*3 bytes. Rows are stepped by the source's WidthBytes, so any
    // padding between source rows is skipped.
    if (!empty && (src->Bits == nullptr || uint64_t{width} * 3 > src->WidthBytes)) return 0;
    if (!CreateBuf(rows, width)) return 0;

    const unsigned char* in = src->Bits;
    unsigned char* out = m_buffer;
    for (unsigned y = 0; y < rows && !empty; ++y) {
        WidenRow(in, out, width);
        in += src->WidthBytes;
        out += m_rowBytes;
    }
    // The destination stride is exactly width*4, with no row padding.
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
