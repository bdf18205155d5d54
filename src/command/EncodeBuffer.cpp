/*
 * Turns page bands into image commands for the JPEG encoder kinds and holds the shared band logic.
 * FindEncodeLayout picks bytes per pixel, colour order or RHV2 mode, and row preparation from a
 * fixed table. bWriteENCODEBuff checks each band and shifts its positions by the base position.
 * When grouping, it first fills the held group from the band's top rows, then keeps the band's
 * trailing rows beyond a multiple of 8 in the carry store. bConvertAndSend compresses one
 * rectangle into the fixed output buffer and sends `mkim`, `proc` and `dsnd`. bInitEncodeBuffa
 * must run before the first write, and bFlushENCODEBuff after the last band sends what is still
 * held.
 */
#include "command/EncodeBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/Mem.h"

namespace {

using qz::jpeg::SDataPattern;

// Fill byte for fresh carry stores, gap rows, rows past a band's size and the padding object of
// bOutBunnerObject.
constexpr uint8_t kWhite = 0xFF;

// Pixel format codes of the job structure that the buffers accept.
constexpr int kGray8 = 0;
constexpr int kFourByte = 4;
constexpr int kRGBX = 7;
constexpr int kBGRX = 8;

// FindEncodeLayout scans this table in order, and the first match wins; a cPrinter of -1 matches
// either printer. For example, RHV2 with kRGBX gives 4 bytes a pixel, mode 2 and PackRGBX on
// printer 1, but mode 0 and GrayRGBX on printer 0.
constexpr tagENCODELAYOUT kLayouts[] = {
    // JPEG classes read every band as 4-byte pixels, pad byte last.
    {EncodeClass::JpegPlus, kGray8, -1, 4, 0, EncodeRowPrep::None},
    {EncodeClass::JpegPlus, kRGBX, -1, 4, 0, EncodeRowPrep::None},
    {EncodeClass::JpegPlus, kBGRX, -1, 4, 1, EncodeRowPrep::None},
    {EncodeClass::Jpeg, kGray8, -1, 4, 0, EncodeRowPrep::None},
    {EncodeClass::Jpeg, kRGBX, -1, 4, 0, EncodeRowPrep::None},
    {EncodeClass::Jpeg, kBGRX, -1, 4, 1, EncodeRowPrep::None},
    // RHV2: gray, 4-byte pixels or packed RGB. On a monochrome printer the
    // front end turns RGBX and BGRX bands into composite black, still four
    // bytes a pixel; they are reduced to gray and coded in mode 0.
    {EncodeClass::Rhv2, kGray8, -1, 1, 0, EncodeRowPrep::None},
    {EncodeClass::Rhv2, kFourByte, 1, 4, 1, EncodeRowPrep::None},
    {EncodeClass::Rhv2, kFourByte, 0, 1, 0, EncodeRowPrep::None},
    {EncodeClass::Rhv2, kRGBX, 1, 4, 2, EncodeRowPrep::PackRGBX},
    {EncodeClass::Rhv2, kRGBX, 0, 4, 0, EncodeRowPrep::GrayRGBX},
    {EncodeClass::Rhv2, kBGRX, 1, 4, 2, EncodeRowPrep::PackBGRX},
    {EncodeClass::Rhv2, kBGRX, 0, 4, 0, EncodeRowPrep::GrayBGRX},
};

// JPEG-plus: pad byte after the samples, 1:1:1, T10, quality speed, tone
// table 1, 12-bit precision, float colour, AC entries scaled by 16.
constexpr SDataPattern kJpegPlusPattern{0, 2, 0, 1, 2, 1, 1, 1, 0, 16};
// Matches kJpegPlusPattern except for the seventh field, 0 instead of 1, and the last, 1 instead
// of 16.
constexpr SDataPattern kJpegPattern{0, 2, 0, 1, 2, 1, 0, 1, 0, 1};

}  // namespace

std::span<const tagENCODELAYOUT> EncodeLayouts() { return kLayouts; }

// Returns a copy of the first matching row, so callers may keep it after the table is read again.
std::optional<tagENCODELAYOUT> FindEncodeLayout(EncodeClass c, int format, int printerFormat)
{
    // Any nonzero printer format is folded to 1, so a printer format of 3 matches the rows with
    // cPrinter 1.
    const int8_t printer = printerFormat == 0 ? 0 : 1;
    for (const tagENCODELAYOUT& l : kLayouts) {
        if (l.eClass == c && l.iFormat == format && (l.cPrinter < 0 || l.cPrinter == printer))
            return l;
    }
    // No row matched: the combination is refused, and bInitEncodeBuffa returns false without
    // touching the current layout.
    return std::nullopt;
}

// ---- construction ---------------------------------------------------------------

CEncodeBuffer::CEncodeBuffer(CTolvaSpooler* spooler, CZRAS3V1* templates, uint32_t pageHeight)
    : CEncodeBuffer(EncodeClass::JpegPlus, spooler, templates, pageHeight)
{
}

// Only EncodeClass::Jpeg starts from kJpegPattern; JpegPlus and Rhv2 both start from
// kJpegPlusPattern.
CEncodeBuffer::CEncodeBuffer(EncodeClass c, CTolvaSpooler* spooler, CZRAS3V1* templates,
                             uint32_t pageHeight)
    : m_eClass(c),
      m_pattern(c == EncodeClass::Jpeg ? kJpegPattern : kJpegPlusPattern),
      m_pSpooler(spooler),
      m_pTemplates(templates),
      m_ulPageHeight(pageHeight)
{
}

CEncodeJpegBuffer::CEncodeJpegBuffer(CTolvaSpooler* spooler, CZRAS3V1* templates,
                                     uint32_t pageHeight)
    : CEncodeBuffer(EncodeClass::Jpeg, spooler, templates, pageHeight)
{
}

// Frees only the two buffers this class allocated; the spooler and templates passed in are not
// freed here.
CEncodeBuffer::~CEncodeBuffer()
{
    if (m_pOutput) Mem_Free(m_pOutput);
    if (m_held.pbBits) Mem_Free(m_held.pbBits);
}

bool CEncodeBuffer::bInitEncodeBuffa(uint32_t denominator, int pixelFormat, int printerFormat,
                                     const tagPOINT&)
{
    // Stored before the lookup, so the denominator changes even when the layout is refused.
    m_ulDenominator = denominator;
    const std::optional<tagENCODELAYOUT> l = FindEncodeLayout(m_eClass, pixelFormat, printerFormat);
    if (!l) return false;
    m_iPixelFormat = pixelFormat;
    m_iInkSet = printerFormat;
    m_sBytesPerPixel = l->sBytesPerPixel;
    m_ulOrderOrMode = l->ulOrderOrMode;
    m_ePrep = l->ePrep;
    // Only the JPEG classes copy the colour order into the coder pattern; for RHV2 the same layout
    // value is the mode, read from m_ulOrderOrMode.
    if (m_eClass != EncodeClass::Rhv2) m_pattern.colorOrder = l->ulOrderOrMode;
    return true;
}

// Offsets are computed in std::ptrdiff_t so the products cannot overflow int. For example, x 10, y
// 3, 4 bytes a pixel and 4000-byte lines give base + 12040.
uint8_t* CEncodeBuffer::pvPixelToAddress(uint8_t* base, int x, int y, int16_t bytesPerPixel,
                                         int lineBytes) const
{
    return base + static_cast<std::ptrdiff_t>(x) * bytesPerPixel +
           static_cast<std::ptrdiff_t>(y) * lineBytes;
}

// ---- checks and sending ---------------------------------------------------------

bool CEncodeBuffer::BandFits(const ZRAS3_tagBitmapParam& band, uint32_t lineBytes) const
{
    // A byte count of 0 means bInitEncodeBuffa has not accepted a layout yet, so every band is
    // refused.
    const int64_t bpp = m_sBytesPerPixel;
    if (bpp <= 0 || lineBytes == 0 || lineBytes > INT_MAX) return false;
    if (band.lLeft < 0 || band.lTop < 0 || band.lLeft > band.lRight || band.lTop > band.lBottom)
        return false;
    // The right edge in pixels must fit the line width: 4000-byte lines at 4 bytes a pixel allow
    // lRight up to 1000.
    if (band.lRight > static_cast<int64_t>(lineBytes) / bpp) return false;
    // A band with no rows fits even with a null pbBits.
    if (band.lBottom == band.lTop) return true;
    if (!band.pbBits) return false;
    // The band needs its last row's start plus the rectangle's right edge. Rows 0 to 8, lRight
    // 1000, 4 bytes a pixel and 4000-byte lines need 7 × 4000 + 4000 = 32000 bytes.
    const uint64_t last = static_cast<uint64_t>(band.lBottom - 1) * lineBytes +
                          static_cast<uint64_t>(band.lRight) * static_cast<uint64_t>(bpp);
    return last <= band.ulSize;
}

// Allocates kOutputSize bytes once and keeps them until destruction; every JPEG image reuses the
// buffer.
bool CEncodeBuffer::EnsureOutput()
{
    if (m_pOutput) return true;
    m_pOutput = static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(kOutputSize)));
    if (!m_pOutput) return false;
    m_ulOutputCapacity = kOutputSize;
    m_ulOutputLength = 0;
    return true;
}

void CEncodeBuffer::SendImageHeader(const ZRAS3_tagTargetPositionForBitmap& target)
{
    // Records the first line after the image. The template fields are set before `mkim` is sent,
    // and the denominator is cut to 16 bits.
    m_ulLastWritePos = target.ulY + target.ulHeight;
    CZRAS3V1& t = *m_pTemplates;
    t.vSetmkimObjectNumber(0);
    t.vSetmkimDenominator(static_cast<uint16_t>(m_ulDenominator));
    t.vSetmkimHorizontalPosition(target.ulX);
    t.vSetmkimVerticalPosition(target.ulY);
    t.vSetmkimVerticalJpegPosition(target.ulVPosition);
    t.vSetmkimPrintingAreaWidth(target.ulWidth);
    t.vSetmkimPrintingAreaHeight(target.ulHeight);
    m_pSpooler->SendData(static_cast<const char*>(t.pvGet_MakeImageObject()),
                         t.uiGetLength_MakeImageObject());
    m_pSpooler->SendData(static_cast<const char*>(t.pvGet_Proceed()), t.uiGetLength_Proceed());
}

// Sends the `dsnd` header, then the payload. A zero length sends the header alone, which is how
// RHV2 closes an image.
void CEncodeBuffer::SendDataCommand(uint16_t status, const uint8_t* data, uint32_t length)
{
    CZRAS3V1& t = *m_pTemplates;
    t.vSetdsndObjectNumber(0);
    t.vSetdsndStatus(status);
    t.vSetdsndDataLength(length);
    m_pSpooler->SendData(static_cast<const char*>(t.pvGet_SendData()), t.uiGetLength_SendData());
    if (length) m_pSpooler->SendData(reinterpret_cast<const char*>(data), length);
}

// ---- JPEG form --------------------------------------------------------------------

bool CEncodeBuffer::bConvertAndSend(ZRAS3_tagBitmapParam* band,
                                    ZRAS3_tagTargetPositionForBitmap* target)
{
    // Checks the band against m_ulLineBytes, the width set by the last bWriteENCODEBuff; before
    // any write that width is 0, so the band is refused.
    if (!band || !target || !BandFits(*band, m_ulLineBytes)) return false;
    const int32_t width = band->lRight - band->lLeft;
    const int32_t height = band->lBottom - band->lTop;
    // The coder refuses an image without pixels; there is nothing to send.
    if (width == 0 || height == 0) return true;
    if (!EnsureOutput()) return false;
    // A C string thrown by any call below becomes a false return.
    try {
        SendImageHeader(*target);
        qz::jpeg::CJpegAPI api;
        SDataPattern pattern = m_pattern;
        int32_t length = 0;
        // Open writes the stream header into m_pOutput and sets length; that header goes out as
        // the first status-0 `dsnd`.
        if (api.Open(m_pOutput, &length, static_cast<int32_t>(kOutputSize), width, height, &pattern,
                     m_ulLineBytes, nullptr, 0) != 0)
            return false;
        SendDataCommand(0, m_pOutput, static_cast<uint32_t>(length));
        // Each pass hands the coder McuLines rows, starting at the band's left edge of row lTop +
        // row.
        for (int32_t row = 0; row < height; row += api.McuLines()) {
            const uint8_t* strip = pvPixelToAddress(band->pbBits, band->lLeft, band->lTop + row,
                                                    m_sBytesPerPixel, static_cast<int>(m_ulLineBytes));
            if (api.SetData(strip, static_cast<int32_t>(kOutputSize)) != 0) return false;
            // Each Compress call that does not return 3 leaves a chunk in m_pOutput, which is sent
            // at once; a return of 3 ends this strip's loop.
            while (api.Compress(m_pOutput, &length) != 3)
                SendDataCommand(0, m_pOutput, static_cast<uint32_t>(length));
        }
        // Close writes the stream's tail, which is sent as the status-1 `dsnd` that ends the
        // image.
        if (api.Close(m_pOutput, &length, static_cast<int32_t>(kOutputSize)) != 0) return false;
        SendDataCommand(1, m_pOutput, static_cast<uint32_t>(length));
        m_pSpooler->Flush();
    } catch (const char*) {
        return false;
    }
    return true;
}

// ---- grouping ---------------------------------------------------------------------

bool CEncodeBuffer::EnsureStore(uint32_t lineBytes)
{
    // The store holds 8 lines of the current width. A store that is already large enough is reused
    // as it is, and a failed allocation keeps the old one.
    const uint64_t need = uint64_t{lineBytes} * kStripRows;
    if (need <= m_ulHeldCapacity && m_held.pbBits) return true;
    // Mem_Alloc takes an int, so sizes above INT_MAX are refused.
    if (need > INT_MAX) return false;
    auto* p = static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(need)));
    if (!p) return false;
    std::memset(p, kWhite, need);
    if (m_held.pbBits) Mem_Free(m_held.pbBits);
    m_held.pbBits = p;
    m_ulHeldCapacity = static_cast<uint32_t>(need);
    return true;
}

// row counts from pbBits, not from lTop. With ulSize 10000 and 4000-byte lines, row 2 starts at
// 8000: 2000 bytes are copied and 2000 are filled white.
void CEncodeBuffer::HoldRow(const ZRAS3_tagBitmapParam& band, int32_t row, int slot)
{
    uint8_t* dst = m_held.pbBits + static_cast<std::size_t>(slot) * m_ulLineBytes;
    const uint64_t start = static_cast<uint64_t>(row) * m_ulLineBytes;
    const uint64_t avail = start < band.ulSize ? band.ulSize - start : 0;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(avail, m_ulLineBytes));
    if (n) std::memcpy(dst, band.pbBits + start, n);
    if (n < m_ulLineBytes) std::memset(dst + n, kWhite, m_ulLineBytes - n);
}

bool CEncodeBuffer::SendHeld()
{
    // The held count is cleared before sending, so the rows are dropped whether or not the send
    // succeeds.
    const int16_t k = m_sHeldRows;
    m_held.lBottom = m_held.lTop + k;
    m_heldTarget.ulHeight = static_cast<uint32_t>(k);
    m_heldTarget.ulLineCount = static_cast<uint32_t>(k);
    // The store's rows run from lTop for k lines; the size covers all 8 slots.
    m_held.ulSize = m_ulLineBytes * kStripRows;
    m_sHeldRows = 0;
    return bConvertAndSend(&m_held, &m_heldTarget);
}

bool CEncodeBuffer::bWriteENCODEBuff(ZRAS3_tagBitmapParam* band, uint32_t lineBytes,
                                     ZRAS3_tagTargetPositionForBitmap* target, bool group)
{
    if (!band || !target || !BandFits(*band, lineBytes)) return false;
    // Held rows were laid out at the old width: they go first.
    if (m_sHeldRows > 0 && lineBytes != m_ulLineBytes && !SendHeld()) return false;
    m_ulLineBytes = lineBytes;
    if (!EnsureOutput() || !EnsureStore(lineBytes)) return false;

    // Shifts the caller's own target record by the base position of joined pages.
    target->ulY += m_ulBaseVPosition;
    target->ulVPosition += m_ulBaseVPosition;
    // The page line after this band; bOutBunnerObject measures the remaining page from it.
    m_ulNextRaster = target->ulVPosition + target->ulLineCount;

    // Without grouping, the band is sent whole, and any held rows stay for a later band.
    if (!group) return bConvertAndSend(band, target);

    if (m_sHeldRows > 0) {
        const uint64_t p = m_heldTarget.ulVPosition, v = target->ulVPosition;
        uint64_t k = static_cast<uint64_t>(m_sHeldRows);
        // A band that does not continue the held group ends it.
        if (v >= p + kStripRows || v < p + k) {
            if (!SendHeld()) return false;
        } else {
            // Slots between the held rows and the band's start are whitened. With k 3 and v 105,
            // slots 3 and 4 turn white and the band fills from slot 5.
            for (; k < v - p; ++k) std::memset(m_held.pbBits + k * m_ulLineBytes, kWhite, m_ulLineBytes);
            // Moves the band's top rows into the store. The band's own top, page position and line
            // count shrink with each row, and ulY and ulHeight shrink only while the image starts
            // at the band's first row.
            while (k < kStripRows && target->ulLineCount > 0 && band->lTop < band->lBottom) {
                HoldRow(*band, band->lTop, static_cast<int>(k++));
                ++band->lTop;
                if (target->ulY == target->ulVPosition) {
                    ++target->ulY;
                    if (target->ulHeight) --target->ulHeight;
                }
                ++target->ulVPosition;
                --target->ulLineCount;
            }
            m_sHeldRows = static_cast<int16_t>(k);
            // The held rectangle and target widen to cover both. Held x 10, width 100 and band x
            // 50, width 100 give x 10, width 140.
            m_held.lLeft = std::min(m_held.lLeft, band->lLeft);
            m_held.lRight = std::max(m_held.lRight, band->lRight);
            const uint64_t x0 = std::min(m_heldTarget.ulX, target->ulX);
            const uint64_t x1 = std::max(uint64_t{m_heldTarget.ulX} + m_heldTarget.ulWidth,
                                         uint64_t{target->ulX} + target->ulWidth);
            m_heldTarget.ulX = static_cast<uint32_t>(x0);
            m_heldTarget.ulWidth = static_cast<uint32_t>(x1 - x0);
            // A group that is not yet full waits for the next band.
            if (k < kStripRows) return true;
            if (!SendHeld()) return false;
        }
    }

    const uint32_t count = target->ulLineCount;
    const uint32_t rows = static_cast<uint32_t>(band->lBottom - band->lTop);
    // The remainder is held only when the target places every band row. With 21 rows, rows 16 to
    // 20 go to slots 0 to 4, and 16 rows are sent now.
    if (count % kStripRows != 0 && count == rows) {
        const int32_t r = static_cast<int32_t>(count % kStripRows);
        for (int32_t i = 0; i < r; ++i) HoldRow(*band, band->lBottom - r + i, i);
        band->lBottom -= r;
        target->ulHeight = target->ulHeight > static_cast<uint32_t>(r) ? target->ulHeight - r : 0;
        target->ulLineCount -= static_cast<uint32_t>(r);
        m_sHeldRows = static_cast<int16_t>(r);
        m_held.lTop = 0;
        m_held.lBottom = kStripRows;
        m_held.lLeft = band->lLeft;
        m_held.lRight = band->lRight;
        m_held.ulSize = m_ulLineBytes * kStripRows;
        m_heldTarget.ulX = target->ulX;
        m_heldTarget.ulWidth = target->ulWidth;
        // Placeholder values; SendHeld replaces the height and line count with the held count.
        m_heldTarget.ulHeight = kStripRows;
        m_heldTarget.ulLineCount = kStripRows;
        // The held group lands right after the rows sent from this band.
        m_heldTarget.ulVPosition = target->ulVPosition + target->ulLineCount;
        m_heldTarget.ulY = m_heldTarget.ulVPosition;
    }
    // When the whole band was held, or its image has no printed lines, nothing is sent now.
    if (target->ulHeight == 0) return true;
    return bConvertAndSend(band, target);
}

bool CEncodeBuffer::bFlushENCODEBuff()
{
    if (m_sHeldRows <= 0) return true;
    return SendHeld();
}

bool CEncodeBuffer::bOutBunnerObject()
{
    // A zero page height has no page end to pad to.
    if (m_ulPageHeight == 0) return true;
    const uint32_t r = m_ulNextRaster % m_ulPageHeight;
    if (r == 0) return true;
    const uint32_t n = std::min<uint32_t>(kStripRows, m_ulPageHeight - r);
    // At least 8 pixels a row, whatever the last band's width was.
    const uint64_t lineBytes =
        std::max<uint64_t>(m_ulLineBytes, uint64_t{kStripRows} * std::max<int16_t>(m_sBytesPerPixel, 1));
    const uint64_t size = lineBytes * kStripRows;
    if (size > INT_MAX) return false;
    // The unique_ptr frees the area with Mem_Free on every return below.
    std::unique_ptr<uint8_t, int (*)(void*)> hold(static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(size))),
                                                  Mem_Free);
    uint8_t* area = hold.get();
    if (!area) return false;
    std::memset(area, kWhite, size);
    ZRAS3_tagBitmapParam band{area, static_cast<uint32_t>(size), 0, 0, kStripRows, static_cast<int32_t>(n)};
    ZRAS3_tagTargetPositionForBitmap target{0, m_ulPageHeight - n, kStripRows, n, m_ulPageHeight - n, 0};
    // Goes through bWriteENCODEBuff, so the base shift and the next raster apply, and held rows of
    // another width are sent first; group is off, so rows that are still held are kept.
    return bWriteENCODEBuff(&band, static_cast<uint32_t>(lineBytes), &target, false);
}
