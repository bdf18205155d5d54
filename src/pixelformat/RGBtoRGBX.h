// Widens 3-byte RGB bands to 4-byte RGBX (fourth byte 0) before they enter
// the halftoning front end. Owns one output buffer that is reused while the
// band size does not change.
#ifndef QZ_PIXELFORMAT_RGBTORGBX_H
#define QZ_PIXELFORMAT_RGBTORGBX_H

#include <cstdint>

#include "job_records.h"
#include "platform/SimdLevel.h"

class CRGBtoRGBX {
public:
    CRGBtoRGBX() = default;
    virtual ~CRGBtoRGBX();

    CRGBtoRGBX(const CRGBtoRGBX&) = delete;
    CRGBtoRGBX& operator=(const CRGBtoRGBX&) = delete;

    // Format 1 (RGB) switches the widening on and gives 7 (RGBX); any other
    // format switches it off and is returned unchanged.
    int GetSrcFormat(int format);
    // Makes a buffer of rows x width x 4 bytes unless the current one has that
    // shape; 1 on success, 0 when it cannot be allocated or is too large.
    int CreateBuf(unsigned rows, unsigned width);
    // Active: widens rows x width pixels of src (row stride src->WidthBytes)
    // into the buffer and sets dst to {width x 4, buffer}. Inactive: dst = src.
    // Returns 1, or 0 on a null band, rows narrower than width x 3 bytes, or a
    // buffer that cannot be made (the job object reports this as -4).
    int Convert(unsigned rows, unsigned width, const tagBANDBMP* src, tagBANDBMP* dst);
    // Frees the buffer and switches the widening off; returns 1.
    int End();

    bool IsActive() const { return m_active != 0; }

private:
    unsigned char* m_buffer = nullptr;
    uint32_t m_rows = 0;
    uint32_t m_rowBytes = 0;
    uint32_t m_active = 0;
};

// One row of width pixels: 3 bytes in, the same 3 and a 0 out; reads exactly
// 3 x width bytes. The widening path of an instruction-set level (the highest
// at or below it); Convert uses the path of Simd_Level(). Tests hold the
// paths against each other.
using RGBtoRGBXRow = void (*)(const unsigned char* in, unsigned char* out, unsigned width);
RGBtoRGBXRow RGBtoRGBX_RowPath(SimdLevel level);

// The byte-shuffle path (RGBtoRGBXSsse3.cpp).
void RGBtoRGBX_RowSsse3(const unsigned char* in, unsigned char* out, unsigned width);

#endif
