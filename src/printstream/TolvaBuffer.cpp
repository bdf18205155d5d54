/*
 * Converts one job's geometry from source to printer resolution and sizes its packed lines and
 * optional band buffer. The constructor sets the expansion, conversion code and factor and
 * vertical ratio before converting the margin and width, because the conversion reads that code
 * and factor. Calling a Set method later changes the code but not the stored margin, width or
 * sizes.
 */
#include "printstream/TolvaBuffer.h"

#include <climits>
#include <cstring>
#include <numeric>

#include "platform/Mem.h"

namespace {

// Every derived size must fit 32 bits; a larger value throws instead of wrapping.
uint32_t Checked32(uint64_t v)
{
    if (v > UINT32_MAX) throw "Illegal Parameter Exception";
    return static_cast<uint32_t>(v);
}

}  // namespace

CTolvaBuffer::CTolvaBuffer(int planes, unsigned bits, unsigned leftMargin, unsigned width,
                           tagPOINT srcRes, tagPOINT prtRes, unsigned lines, int withBuffer)
    : m_srcRes(srcRes),
      m_prtRes(prtRes),
      m_planes(planes),
      m_bits(bits),
      m_leftMargin(leftMargin),
      m_width(width),
      m_lines(lines)
{
    // Every conversion divides by a resolution.
    if (planes < 1 || width == 0 || srcRes.x <= 0 || srcRes.y <= 0 || prtRes.x <= 0 ||
        prtRes.y <= 0)
        throw "Illegal Parameter Exception";

    SetHExpansion(srcRes.x, prtRes.x);
    SetHConversion(srcRes.x, prtRes.x);
    SetVRatio(srcRes.y, prtRes.y);

    // Example with 360 to 720 dpi (factor 2), margin 13, width 100 and 2 bits: margin 26, width
    // 200, leading dots 26 & 7 = 2, padded width 202, 404 line bits, trailing pad (8 - 4) % 8 = 4,
    // 51 line bytes.
    m_convLeft = Checked32(HConversion64(leftMargin, 0));
    m_convWidth = Checked32(HConversion64(width, 1));
    // Leading dots are the margin's offset inside its group of 8 dots, added to the line's width.
    m_leadingDots = m_convLeft & 7;
    m_paddedWidth = Checked32(uint64_t{m_convWidth} + m_leadingDots);
    m_leadingBits = m_leadingDots * bits;
    const uint64_t lineBits = uint64_t{m_paddedWidth} * bits;
    m_lineBits = Checked32(lineBits);
    m_trailingBits = static_cast<uint32_t>((8 - lineBits % 8) % 8);
    m_lineBytes = Checked32((lineBits + 7) / 8);

    if (withBuffer) {
        m_bandLineBytes = Checked32(uint64_t{m_lineBytes} * static_cast<uint32_t>(planes));
        const uint64_t size = uint64_t{m_bandLineBytes} * lines;
        // Mem_Alloc takes an int, so the size must fit INT_MAX; zero lines leave no buffer, which
        // ClearBuffer and the destructor allow.
        if (size > INT_MAX) throw "Illegal Parameter Exception";
        m_bufferSize = static_cast<uint32_t>(size);
        if (m_bufferSize != 0) {
            m_buffer = static_cast<unsigned char*>(Mem_Alloc(static_cast<int>(m_bufferSize)));
            if (m_buffer == nullptr) throw "Memory Allocation Exception";
        }
    }
}

CTolvaBuffer::~CTolvaBuffer()
{
    if (m_buffer != nullptr) Mem_Free(m_buffer);
}

void CTolvaBuffer::ClearBuffer()
{
    if (m_buffer != nullptr) std::memset(m_buffer, 0, m_bufferSize);
}

void CTolvaBuffer::SetHExpansion(int source, int printer)
{
    if (source <= 0 || printer <= 0) throw "Illegal Parameter Exception";
    // Example: 360 to 720 gives 2; 270 to 720 has gcd 90 and packs 3 and 8 as 0x30008.
    if (printer % source == 0) {
        m_hExpansion = static_cast<uint32_t>(printer / source);
        return;
    }
    // Not a whole multiple: denominator in the high 16 bits, numerator in the low.
    const int g = std::gcd(source, printer);
    m_hExpansion = (static_cast<uint32_t>(source / g) << 16) + static_cast<uint32_t>(printer / g);
}

void CTolvaBuffer::SetHConversion(int source, int printer)
{
    if (source <= 0 || printer <= 0) throw "Illegal Parameter Exception";
    m_hFactor = 0;
    // These two ratios leave the factor at 0. Otherwise the factor is the truncated quotient: 360
    // to 720 gives factor 2, code 1; equal resolutions factor 1, code 0; 720 to 360 factor 2, code
    // -1.
    if (printer == 720 && source == 270) {
        m_hCode = kCode8of3;
        return;
    }
    if (printer == 720 && source == 540) {
        m_hCode = kCode4of3;
        return;
    }
    if (source <= printer) {
        m_hFactor = static_cast<uint32_t>(printer / source);
        m_hCode = static_cast<int32_t>(m_hFactor) - 1;
    } else {
        m_hFactor = static_cast<uint32_t>(source / printer);
        m_hCode = 1 - static_cast<int32_t>(m_hFactor);
    }
}

void CTolvaBuffer::SetVRatio(int source, int printer)
{
    if (source <= 0 || printer <= 0) throw "Illegal Parameter Exception";
    // Shrinking keeps the ratio at 1; 720 to 360 gives factor 2 and code -1.
    if (source <= printer) {
        m_vCode = 0;
        m_vFactor = m_vRatio = static_cast<uint32_t>(printer / source);
    } else {
        m_vRatio = 1;
        m_vFactor = static_cast<uint32_t>(source / printer);
        m_vCode = 1 - static_cast<int32_t>(m_vFactor);
    }
}

uint64_t CTolvaBuffer::HConversion64(unsigned v, unsigned upward) const
{
    // Codes above 255 are read as packed numerator and denominator: with 0x803, v 100 gives 800 /
    // 3 = 266.
    if (m_hCode > 255) {
        const uint64_t num = static_cast<uint32_t>(m_hCode) >> 8 & 0xFF;
        const uint64_t den = static_cast<uint32_t>(m_hCode) & 0xFF;
        return num * v / den;
    }
    if (m_hCode >= 0) return uint64_t{m_hFactor} * v;
    // v 5 with factor 2 gives 3 upward, else 2.
    return (upward == 1 ? uint64_t{v} + 1 : uint64_t{v}) / m_hFactor;
}

unsigned CTolvaBuffer::GetHConversionValue(unsigned v, unsigned upward) const
{
    return static_cast<unsigned>(HConversion64(v, upward));
}

unsigned CTolvaBuffer::GetVRatioValue(unsigned v) const { return m_vRatio * v; }

unsigned CTolvaBuffer::GetVConversionValue(unsigned v) const
{
    // Shrinking always adds one before dividing: v 5 with factor 2 gives 3.
    return m_vCode >= 0 ? v : static_cast<unsigned>((uint64_t{v} + 1) / m_vFactor);
}
