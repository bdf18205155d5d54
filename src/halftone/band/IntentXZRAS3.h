// The page object of the page-image route: the printer halftones the page
// itself, so each band is normalised (16-to-8-bit reduction, portrait
// rotation, mirrors, composite black) and written with its page position
// into the band encode buffer. The print-quality command goes out when the
// object is made, the page command at each page start. The inherited band
// path still runs on each band as received, for the dot counts.
#ifndef QZ_HALFTONE_INTENTXZRAS3_H
#define QZ_HALFTONE_INTENTXZRAS3_H

#include <cstdint>
#include <vector>

#include "halftone/band/IntentX.h"
#include "halftone/band/IntentXZRAS3Band.h"

class CEncodeBuffer;

constexpr int kHtErrNoMemory16 = -10;  // 16-to-8-bit reduction failed
constexpr int kHtErrMakeSend = -15;    // the page command could not be sent

class CIntentX_ZRAS3 : public CIntentX {
public:
    // Sends `qlty`. Throws the text "HT Exception" when the page-image
    // commands have no halftone selection for the job, "Illegal Parameter
    // Exception" when the encode buffer refuses its layout, and whatever the
    // raster page object throws.
    CIntentX_ZRAS3(tagHTINITSTRUCT* init, int portrait, unsigned short overprint);
    ~CIntentX_ZRAS3() override = default;

    int ResetPage(tagHTINITSTRUCT* init) override;
    int StartPage() override;
    int BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second, const tagRECT* band,
                tagOSDEP3* osdep) override;
    int EmptyPageEndOut(int whole) override;
    int EmptyPageEndFlush(int which) override;
    // Mirrors happen inside BandOut.
    int GetFlipHBand(tagBANDBMP*, tagBANDBMP*, tagRECT*, tagRECT*) override { return 0; }

    // Fixes the band's window in page lines (counted from the strip origin
    // with the SP option).
    virtual void SetRectPos(const tagRECT* clip, const tagRECT* band);
    // Writes the blank gap before the band (deferred-blank mode only).
    virtual int CheckEmptyBand(const tagRECT* band);

    using CIntentX::EmptyBandOut;
    using CIntentX::ExecEmptyBandOut;
    bool PortraitBandOut(tagBANDBMP* bitmap, const tagRECT* clip, const tagRECT* band, const tagOSDEP3* osdep);
    int ExecEmptyBandOut(uint32_t* counter, uint32_t lines);
    int EmptyBandOut(uint32_t* counter, uint32_t lines);

    int64_t StripOrigin() const { return m_llOrigin; }
    uint32_t StripLineCounter() const { return m_ulStripLine; }

private:
    CEncodeBuffer* m_pEncode;
    int m_iPortrait;
    uint32_t m_ulPrinterFormat;
    bool m_bCanGray = false;
    int64_t m_llOrigin = -1;     // the page's strip origin line, -1 before the first band
    uint32_t m_ulStripLine = 0;  // where the next blank block goes
    int m_iOffset = 0;           // the band info's first size word
    int64_t m_llFirst = 0, m_llLast = 0;  // the band's printed lines
    int64_t m_llBandTop = 0;              // the band's first row, in strip lines
    std::vector<uint8_t> m_blankRows;  // 8 white rows of (line width + 1) pixels
    int m_blankBpp = 1;
    ZRAS3Scratch m_rotation;
    ZRAS3Scratch m_gray;
    unsigned int m_uiNoise = 0;  // the 16-to-8-bit reduction's noise, band to band
};

#endif
