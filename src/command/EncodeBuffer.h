// Band encode buffers of the page-image route. The page front end writes
// each contone band with its page position; the buffer regroups the lines
// into strips of 8 (carrying up to 7 lines from one band to the next) and
// sends every image as `mkim`, `proc` and the compressed data in `dsnd`
// commands through the spooler. It also keeps the page's vertical
// bookkeeping: the base position of joined pages, the next raster and the
// last line written.
//
// `CEncodeBuffer` codes 12-bit extended JPEG and is what
// `CEncodeJpegPlusBuffer` is; `CEncodeJpegBuffer` codes 8-bit baseline JPEG;
// `CEncodeRhv2Buffer` (EncodeRhv2Buffer.h) codes the lossless RHV2 strips.
#ifndef QZ_COMMAND_ENCODEBUFFER_H
#define QZ_COMMAND_ENCODEBUFFER_H

#include <cstdint>
#include <optional>
#include <span>

#include "codec/jpeg/JpegAPI.h"
#include "command/CZRAS3V1.h"
#include "job_records.h"
#include "printstream/TolvaSpooler.h"

// One band as the front end hands it over: rows one line width apart (the
// width in bytes travels beside the record), and the source rectangle in
// pixels and rows, right and bottom exclusive.
struct ZRAS3_tagBitmapParam {
    uint8_t* pbBits;   // first byte of the band's rows
    uint32_t ulSize;   // bytes readable from pbBits
    int32_t lLeft;
    int32_t lTop;
    int32_t lRight;
    int32_t lBottom;
};

// Where the band lands on the page; these become the `mkim` values.
struct ZRAS3_tagTargetPositionForBitmap {
    uint32_t ulX;
    uint32_t ulY;          // first printed line of the image
    uint32_t ulWidth;
    uint32_t ulHeight;     // printed lines of the image
    uint32_t ulVPosition;  // page line of the band's first row
    uint32_t ulLineCount;  // rows of the band still to place
};

// The three codings, by the print mode's encoder kind.
enum class EncodeClass : uint8_t { JpegPlus, Jpeg, Rhv2 };

// What a row goes through before the coder sees it.
enum class EncodeRowPrep : uint8_t {
    None,      // coded in place
    PackRGBX,  // 4-byte pixels to packed R, G, B
    PackBGRX,  // 4-byte pixels, blue first, to packed R, G, B
    GrayRGBX,  // 4-byte pixels to one gray byte, (30 R + 59 G + 11 B) / 100
    GrayBGRX,
};

// One pixel layout: what bInitEncodeBuffa chooses for a class, a pixel
// format and the printer format (0: monochrome printer, 1: any other).
struct tagENCODELAYOUT {
    EncodeClass eClass;
    int iFormat;
    int8_t cPrinter;       // 0 monochrome, 1 colour, -1 either
    int16_t sBytesPerPixel;
    uint32_t ulOrderOrMode; // JPEG colour order (0 RGB, 1 BGR) or RHV2 mode
    EncodeRowPrep ePrep;
};

// Every accepted combination; any other is refused.
std::span<const tagENCODELAYOUT> EncodeLayouts();
std::optional<tagENCODELAYOUT> FindEncodeLayout(EncodeClass c, int format, int printerFormat);

class CEncodeBuffer {
public:
    static constexpr uint32_t kOutputSize = 32768;
    static constexpr int kStripRows = 8;

    CEncodeBuffer(CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight);
    virtual ~CEncodeBuffer();

    CEncodeBuffer(const CEncodeBuffer&) = delete;
    CEncodeBuffer& operator=(const CEncodeBuffer&) = delete;

    virtual uint32_t ulGetNextRaster() const { return m_ulNextRaster; }
    // Closes a roll sheet with a white object up to the page height.
    virtual bool bOutBunnerObject();
    virtual void vBaseVPositionIncriment() { m_ulBaseVPosition += m_ulPageHeight; }
    virtual void vBaseVPositionDecriment() { m_ulBaseVPosition -= m_ulPageHeight; }
    virtual uint32_t ulGetBaseVPosition() const { return m_ulBaseVPosition; }
    virtual void vResetBaseVPosition() { m_ulBaseVPosition = 0; }
    virtual uint32_t ulGetLastWritePos() const { return m_ulLastWritePos; }
    // Chooses the pixel layout; the point is not used.
    virtual bool bInitEncodeBuffa(uint32_t denominator, int pixelFormat, int printerFormat,
                                  const tagPOINT& resolution);
    // Takes one band; group on regroups its lines into strips of 8.
    virtual bool bWriteENCODEBuff(ZRAS3_tagBitmapParam* band, uint32_t lineBytes,
                                  ZRAS3_tagTargetPositionForBitmap* target, bool group);
    // Sends the lines held for the next band.
    virtual bool bFlushENCODEBuff();
    virtual void ResetPageHeight(uint32_t height) { m_ulPageHeight = height; }
    virtual bool bCanInput8bitGray() const { return false; }
    virtual uint8_t* pvPixelToAddress(uint8_t* base, int x, int y, int16_t bytesPerPixel,
                                      int lineBytes) const;
    // Compresses one image and sends it.
    virtual bool bConvertAndSend(ZRAS3_tagBitmapParam* band,
                                 ZRAS3_tagTargetPositionForBitmap* target);

    // Drops the held lines: a cancelled page leaves nothing for the next one.
    void vDiscardENCODEBuff() { m_sHeldRows = 0; }

    int16_t sGetBytesPerPixel() const { return m_sBytesPerPixel; }
    const qz::jpeg::SDataPattern& GetDataPattern() const { return m_pattern; }
    int16_t sGetHeldRows() const { return m_sHeldRows; }

protected:
    CEncodeBuffer(EncodeClass c, CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight);

    // True when the band's rectangle lies inside its line width and the
    // last row's bytes inside its size.
    bool BandFits(const ZRAS3_tagBitmapParam& band, uint32_t lineBytes) const;
    // Records the last write position and sends `mkim` and `proc`.
    void SendImageHeader(const ZRAS3_tagTargetPositionForBitmap& target);
    void SendDataCommand(uint16_t status, const uint8_t* data, uint32_t length);
    bool EnsureOutput();

    const EncodeClass m_eClass;
    // The carry store: up to 8 rows kept for the next band.
    ZRAS3_tagBitmapParam m_held{};
    ZRAS3_tagTargetPositionForBitmap m_heldTarget{};
    int16_t m_sHeldRows = 0;
    uint32_t m_ulHeldCapacity = 0;
    qz::jpeg::SDataPattern m_pattern{};
    int16_t m_sBytesPerPixel = 0;
    uint32_t m_ulLineBytes = 0;
    uint32_t m_ulDenominator = 0;
    CTolvaSpooler* m_pSpooler;
    CZRAS3V1* m_pTemplates;
    uint8_t* m_pOutput = nullptr;
    uint32_t m_ulOutputCapacity = 0;
    uint32_t m_ulOutputLength = 0;
    uint32_t m_ulBaseVPosition = 0;
    uint32_t m_ulPageHeight;
    int m_iPixelFormat = -1;
    int m_iInkSet = 0;
    uint32_t m_ulLastWritePos = 0;
    uint32_t m_ulNextRaster = 0;
    EncodeRowPrep m_ePrep = EncodeRowPrep::None;
    uint32_t m_ulOrderOrMode = 0;

private:
    // Sends the held group as it stands (k rows).
    bool SendHeld();
    // Copies band row `row` into store row `slot`, white past the band's size.
    void HoldRow(const ZRAS3_tagBitmapParam& band, int32_t row, int slot);
    bool EnsureStore(uint32_t lineBytes);
};

// 12-bit extended JPEG: the default encoder kind.
class CEncodeJpegPlusBuffer : public CEncodeBuffer {
public:
    using CEncodeBuffer::CEncodeBuffer;
};

// 8-bit baseline JPEG: differs only in its band description.
class CEncodeJpegBuffer : public CEncodeBuffer {
public:
    CEncodeJpegBuffer(CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight);
};

#endif
