// Geometry between the host's source resolution and the printer's resolution
// for one job: horizontal and vertical conversion factors, the converted left
// margin and width, packed line sizes per ink plane, and an optional band
// buffer of a fixed number of lines.
#ifndef QZ_PRINTSTREAM_TOLVABUFFER_H
#define QZ_PRINTSTREAM_TOLVABUFFER_H

#include <cstdint>

#include "job_records.h"

class CTolvaBuffer {
public:
    // H conversion codes for the two non-integer ratios (numerator << 8 | denominator).
    static constexpr int32_t kCode8of3 = 0x803;  // 270 -> 720 dpi
    static constexpr int32_t kCode4of3 = 0x403;  // 540 -> 720 dpi

    // Throws "Illegal Parameter Exception" for planes < 1, width 0, a
    // resolution of 0 or less, or line sizes that do not fit 32 bits; throws
    // "Memory Allocation Exception" when the band buffer cannot be allocated.
    CTolvaBuffer(int planes, unsigned bits, unsigned leftMargin, unsigned width, tagPOINT srcRes,
                 tagPOINT prtRes, unsigned lines, int withBuffer);
    virtual ~CTolvaBuffer();

    CTolvaBuffer(const CTolvaBuffer&) = delete;
    CTolvaBuffer& operator=(const CTolvaBuffer&) = delete;

    void ClearBuffer();

    void SetHExpansion(int source, int printer);
    void SetHConversion(int source, int printer);
    void SetVRatio(int source, int printer);

    // Source pixels to printer dots; with upward 1 a shrinking conversion
    // gives (v + 1) / factor. Results are taken modulo 2^32.
    unsigned GetHConversionValue(unsigned v, unsigned upward) const;
    unsigned GetVRatioValue(unsigned v) const;
    unsigned GetVConversionValue(unsigned v) const;

    tagPOINT GetSrcResolution() const { return m_srcRes; }
    tagPOINT GetPrtResolution() const { return m_prtRes; }
    int GetPlanes() const { return m_planes; }
    unsigned GetBits() const { return m_bits; }
    unsigned GetLeftMargin() const { return m_leftMargin; }
    unsigned GetWidth() const { return m_width; }
    unsigned GetLines() const { return m_lines; }
    unsigned GetHExpansion() const { return m_hExpansion; }
    int GetHConversionCode() const { return m_hCode; }
    int GetVConversionCode() const { return m_vCode; }
    unsigned GetHFactor() const { return m_hFactor; }
    unsigned GetVFactor() const { return m_vFactor; }
    unsigned GetVRatio() const { return m_vRatio; }
    unsigned GetConvertedLeftMargin() const { return m_convLeft; }
    unsigned GetConvertedWidth() const { return m_convWidth; }
    unsigned GetLeadingDots() const { return m_leadingDots; }
    unsigned GetPaddedWidth() const { return m_paddedWidth; }
    unsigned GetLeadingBits() const { return m_leadingBits; }
    unsigned GetTrailingPadBits() const { return m_trailingBits; }
    unsigned GetLineBits() const { return m_lineBits; }
    unsigned GetLineBytes() const { return m_lineBytes; }
    unsigned GetBandLineBytes() const { return m_bandLineBytes; }
    unsigned GetBufferSize() const { return m_bufferSize; }
    unsigned char* GetBuffer() const { return m_buffer; }

private:
    uint64_t HConversion64(unsigned v, unsigned upward) const;

    tagPOINT m_srcRes;
    tagPOINT m_prtRes;
    int32_t m_planes;
    uint32_t m_bits;
    uint32_t m_leftMargin;
    uint32_t m_width;
    uint32_t m_lines;
    uint32_t m_hExpansion = 0;
    int32_t m_hCode = 0;
    int32_t m_vCode = 0;
    uint32_t m_hFactor = 0;
    uint32_t m_vFactor = 0;
    uint32_t m_vRatio = 0;
    uint32_t m_convLeft = 0;
    uint32_t m_convWidth = 0;
    uint32_t m_leadingDots = 0;
    uint32_t m_paddedWidth = 0;
    uint32_t m_leadingBits = 0;
    uint32_t m_trailingBits = 0;
    uint32_t m_lineBits = 0;
    uint32_t m_lineBytes = 0;
    uint32_t m_bandLineBytes = 0;
    uint32_t m_bufferSize = 0;
    unsigned char* m_buffer = nullptr;
};

#endif
