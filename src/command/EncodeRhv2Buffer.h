// The RHV2 encode buffer: every image goes out as one self-contained RHV2
// stream per strip of 8 rows, each in its own `dsnd`, and a closing empty
// `dsnd`. RGBX and BGRX rows are packed to R, G, B (mode 2) or, on a
// monochrome printer, reduced to gray (mode 0) in a scratch strip; the
// caller's band is only read.
#ifndef QZ_COMMAND_ENCODERHV2BUFFER_H
#define QZ_COMMAND_ENCODERHV2BUFFER_H

#include "command/EncodeBuffer.h"

class CEncodeRhv2Buffer : public CEncodeBuffer {
public:
    CEncodeRhv2Buffer(CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight);
    ~CEncodeRhv2Buffer() override;

    bool bCanInput8bitGray() const override { return true; }
    bool bConvertAndSend(ZRAS3_tagBitmapParam* band, ZRAS3_tagTargetPositionForBitmap* target) override;
    // Frees the two codec buffers.
    void FreeRhv2();

    uint32_t ulGetRhv2Mode() const { return m_ulOrderOrMode; }

private:
    // Codes one strip and sends it; false when a buffer or the codec fails.
    bool SendStrip(const ZRAS3_tagBitmapParam& band, int32_t row, uint32_t rows);
    // The strip's rows in the coder's layout; sets the stride.
    const uint8_t* PrepareStrip(const ZRAS3_tagBitmapParam& band, int32_t row, uint32_t rows,
                                int* stride);
    static bool Grow(uint8_t*& buffer, uint32_t& capacity, uint64_t need);

    uint8_t* m_pData = nullptr;
    uint32_t m_ulDataCapacity = 0;
    uint8_t* m_pWork = nullptr;
    uint32_t m_ulWorkCapacity = 0;
    uint8_t* m_pScratch = nullptr;  // packed or gray rows of one strip
    uint32_t m_ulScratchCapacity = 0;
};

#endif
