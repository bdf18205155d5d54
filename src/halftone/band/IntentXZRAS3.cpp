// The page-image route's page object: `qlty` at construction, `make` at each
// page start, and each band normalised and written into the encode buffer.
#include "halftone/band/IntentXZRAS3.h"

#include <algorithm>

#include "command/CZRAS3V1.h"
#include "command/EncodeBuffer.h"
#include "printstream/TolvaBuffer.h"
#include "printstream/TolvaSpooler.h"

namespace {

constexpr int kPhotoPoints = 16;
constexpr int kDutyPoints = 12;
constexpr int kFormatGray = 0;
constexpr int kFormatRGBX = 7;
constexpr int kFormatBGRX = 8;

// Only an all-zero rect counts as empty; a rect such as (5, 5, 5, 5), which holds no pixels, still
// passes through BandOut.
bool IsEmpty(const tagRECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

CIntentX_ZRAS3::CIntentX_ZRAS3(tagHTINITSTRUCT* init, int portrait, unsigned short overprint)
    : CIntentX(init),
      m_pEncode(init->pEncodeBuffer),
      m_iPortrait(portrait),
      m_ulPrinterFormat(init->ulPrinterFormat)
{
    // All three objects are used below without further checks, so a missing one stops construction
    // before any command is sent.
    if (m_pZRAS3 == nullptr || m_pEncode == nullptr || m_pSpooler == nullptr) throw "HT Exception";
    m_bCanGray = m_pEncode->bCanInput8bitGray();
    uint8_t halftone = 0;
    // A false return means there is no halftone selection for this link value and halftone type;
    // otherwise the selected code comes back in `halftone`.
    if (!m_pZRAS3->bSelectHalftone(static_cast<int>(init->ulLink12000),
                                   static_cast<int>(init->pHtStruct->halftone_type), halftone))
        throw "HT Exception";

    m_pZRAS3->vSetqltyHalftone(halftone);
    // -1 means no subtype and gives 0; any other value keeps only its low byte, so 0x1234 gives
    // 0x34.
    m_pZRAS3->vSetqltyHtSubType(init->lLink11030 == -1 ? 0 : static_cast<uint8_t>(init->lLink11030 & 0xFF));
    m_pZRAS3->vSetqltyOverprint(overprint);
    m_pZRAS3->vSetqltyUpperSkip(init->ulPrintModeSwitch != 0 ? 1 : 0);
    m_pZRAS3->vSetqltyUnitNumber(init->ulModeId);
    m_pZRAS3->vSetqltyIntent(static_cast<int>(init->pHtStruct->color_correction));
    m_pZRAS3->vSetqltyCmSubType(init->lLink11014);
    // Photo points: one per ink channel (at most 16), the duty factors of
    // the first twelve, 100 % for the rest.
    const int n = std::clamp(m_pBuf->GetPlanes(), 0, kPhotoPoints);
    // Example: with 6 planes, points 0 to 5 take the duties and points 6 to 15 take 1024; with 14
    // planes, only points 0 to 11 take duties.
    int points[kPhotoPoints];
    for (int i = 0; i < kPhotoPoints; ++i)
        points[i] = i < std::min(n, kDutyPoints) ? static_cast<int>(init->ulDuty[i]) : 1024;
    const tagHTSTRUCT3_5& ht = *init->pHtStruct;
    m_pZRAS3->vSetqltyPhoto(ht.gamma, ht.brightness, ht.contrast, ht.saturation, ht.r_strength, ht.g_strength,
                            ht.b_strength, n, points);
    // The quality command is sent and flushed before the encode buffer is set up, so it reaches
    // the spooler ahead of any band data.
    m_pSpooler->SendData(static_cast<const char*>(m_pZRAS3->pvGet_SetPrintingQuality()),
                         m_pZRAS3->uiGetLength_SetPrintingQuality());
    m_pSpooler->Flush();

    // The larger of the two source resolutions is used, so 600 x 1200 gives 1200.
    const auto denominator = static_cast<uint32_t>(std::max(init->ptSrcResolution.x, init->ptSrcResolution.y));
    if (!m_pEncode->bInitEncodeBuffa(denominator, static_cast<int>(init->ulInputFormat),
                                     static_cast<int>(init->ulPrinterFormat), init->ptPrtResolution))
        throw "Illegal Parameter Exception";
    if (m_ulDeferredBlank != 0) {
        // Eight white rows for the blank blocks, in the pixel size the
        // encode buffer was set up for.
        const bool expand = init->ulInputFormat == kFormatGray && (m_ulPrinterFormat == 0 || m_ulCB != 0) &&
                            !m_bCanGray;
        m_blankBpp = expand ? 4 : m_bpp;
        // Example: width 4960 at 4 bytes gives 8 x 4961 x 4 = 158752 bytes, all set to white.
        m_blankRows.assign(8 * (size_t{m_ulWidth} + 1) * static_cast<size_t>(m_blankBpp), 0xFF);
    }
}

int CIntentX_ZRAS3::ResetPage(tagHTINITSTRUCT* init)
{
    // The rotation scratch is freed between pages, and the next portrait band grows it again. The
    // gray scratch is kept.
    m_rotation.Release();
    return CIntentX::ResetPage(init);
}

int CIntentX_ZRAS3::StartPage()
{
    // Resetting the origin lets the first band of the new page set the strip origin in SetRectPos.
    m_llOrigin = -1;
    try {
        m_pSpooler->SendData(static_cast<const char*>(m_pZRAS3->pvGet_MakePage()), m_pZRAS3->uiGetLength_MakePage());
    } catch (const char*) {
        return kHtErrMakeSend;
    }
    return CIntentX::StartPage();
}

int CIntentX_ZRAS3::BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second, const tagRECT* band,
                            tagOSDEP3* osdep)
{
    if (clip == nullptr || band == nullptr || bitmap == nullptr || bitmap->Bits == nullptr) return kHtErrBand;
    // An empty clip returns at once, so neither the image nor the dot counts are produced for this
    // band.
    if (IsEmpty(*clip)) return 0;
    // Only the low 16 bits are used (dwSize 0x00030010 gives 16). The same value serves as both
    // the horizontal and the vertical offset.
    m_iOffset = osdep != nullptr ? static_cast<int>(osdep->dwSize & 0xFFFF) : 0;
    m_hOffset = m_vOffset = m_iOffset;
    // The dot counts are taken from the band as it came.
    tagRECT dotClip = *clip, dotBand = *band;
    // The steps below repoint bmp's Bits and stride and rewrite the rects, so these copies keep
    // the band as received for the base BandOut.
    tagBANDBMP dotBmp = *bitmap;
    tagBANDBMP dotSecond = second != nullptr ? *second : tagBANDBMP{};

    tagBANDBMP bmp = *bitmap;
    tagRECT data = *clip, page = *band;
    int bpp = m_bpp;
    // bmp may point into this buffer until PortraitBandOut has written the band.
    ZRAS3Scratch reduced;  // lives for this band only
    // Width and height come from the page rect, and the channel count is the pixel size. After
    // reduction the stride is halved.
    if (m_iSourceFlag != 0 &&
        !ReduceBand16to8(&bmp, page.right - page.left, page.bottom - page.top, bpp, &m_uiNoise, reduced))
        return kHtErrNoMemory16;
    if (m_iPortrait != 0 && !GetPortraitBand(&bmp, &data, &page, bpp, m_rotation)) return kHtErrBand;
    // Composite black applies only for printer format 0 or when CB is set. Gray input stays one
    // byte per pixel when the encode buffer accepts gray, and otherwise becomes 4 bytes, which bpp
    // follows. Any other input format fails the band.
    if (m_ulPrinterFormat == 0 || m_ulCB != 0) {
        bool ok = true;
        switch (m_ulInputFormat) {
        case kFormatRGBX: ok = ConvertRGBXtoCompositBK(&bmp, data); break;
        case kFormatBGRX: ok = ConvertBGRXtoCompositBK(&bmp, data); break;
        case kFormatGray:
            if (!m_bCanGray) {
                ok = Convert8BITGRAYtoCompositBK(&bmp, data, m_gray);
                bpp = 4;
            }
            break;
        default: return kHtErrBand;
        }
        if (!ok) return kHtErrBand;
    }
    // To get here with H not equal to 1, V must be 1, so in that case v is passed as 1.
    if ((m_ulFlipH == 1 || m_ulFlipV == 1) &&
        !GetFlipHVBand(static_cast<int>(m_ulFlipH), m_ulFlipH == 1 ? static_cast<int>(m_ulFlipV) : 1, &bmp, &data,
                       &page, bpp, m_ulPageLength))
        return kHtErrBand;
    // The blank gap before the band is written into the encode buffer first, ahead of this band's
    // own lines. It is measured on the page rect after rotation and flips.
    if (const int rc = CheckEmptyBand(&page); rc != 0) return rc;
    const int saved = m_bpp;
    // SetRectPos derives the row pixels from m_bpp, so m_bpp holds the band's current pixel size
    // while the band is written. It is restored before the result is checked, so the next band
    // starts from the configured size.
    m_bpp = bpp;
    const bool written = PortraitBandOut(&bmp, &data, &page, osdep);
    m_bpp = saved;
    if (!written) return kHtErrBand;
    // The engine still counts the band's dots; its refusal is the band's.
    return CIntentX::BandOut(&dotClip, &dotBmp, second != nullptr ? &dotSecond : nullptr, &dotBand, osdep);
}

void CIntentX_ZRAS3::SetRectPos(const tagRECT* clip, const tagRECT* band)
{
    const int64_t width = m_ulWidth;
    int64_t height = int64_t{band->bottom} - band->top;
    // In deferred-blank mode the window spans the full line width and the whole band height,
    // whatever the clip.
    tagRECT r = m_ulDeferredBlank != 0 ? tagRECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}
                                       : *clip;
    int64_t left = r.left, right = r.right, top = std::max<int64_t>(r.top, 0), bottom = std::min<int64_t>(r.bottom, height);
    int64_t bandTop = band->top;
    if (m_hOffset > 0) {
        left = std::max<int64_t>(left - m_hOffset, 0);
        // Example with offset 16 and width 4960: a right edge of 4960 or more becomes 4928, while
        // a right edge of 3000 becomes 2984.
        right = right >= width ? width - 2 * int64_t{m_hOffset} : right - m_hOffset;
    }
    // Only the first band of the page is trimmed. With offset 16 and height 64, the bits skip 16
    // rows, the height becomes 48 and clip rows 0 to 64 become 0 to 48.
    if (m_vOffset > 0 && band->top == 0) {
        // The top of the first band lies above the printable page.
        const int64_t cut = std::min<int64_t>(m_vOffset, height);
        m_bmp.Bits += cut * m_bmp.WidthBytes;
        height -= cut;
        top = std::max<int64_t>(top - cut, 0);
        bottom = std::max<int64_t>(bottom - cut, top);
    } else if (bandTop + height > int64_t{m_ulPageLength}) {
        height = std::max<int64_t>(int64_t{m_ulPageLength} - bandTop, 0);
        bottom = std::min(bottom, height);
        top = std::min(top, bottom);
    }
    int64_t first = bandTop + top, last = bandTop + bottom;
    if (m_ulSPOption == 1) {
        // The strip starts at the first printed line of the page; rows of a
        // band above it are not sent.
        if (m_llOrigin < 0 || first < m_llOrigin) m_llOrigin = first;
        if (bandTop < m_llOrigin) {
            const int64_t skip = std::min(m_llOrigin - bandTop, height);
            m_bmp.Bits += skip * m_bmp.WidthBytes;
            height -= skip;
            bandTop += skip;
        }
        first -= m_llOrigin;
        last -= m_llOrigin;
        bandTop = std::max<int64_t>(bandTop - m_llOrigin, 0);
    }
    right = std::clamp<int64_t>(right, 0, width);
    // Example: a stride of 19840 bytes at 4 bytes per pixel allows at most 4960 pixels.
    const int64_t rowPixels = m_bmp.WidthBytes / static_cast<uint32_t>(std::max(m_bpp, 1));
    right = std::min(right, rowPixels);
    left = std::clamp<int64_t>(left, 0, right);
    m_window = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                static_cast<int32_t>(bottom)};
    m_bandHeight = static_cast<int>(height);
    m_llBandTop = bandTop;
    m_llFirst = first;
    // last never falls below first, so the line count sent is never negative.
    m_llLast = std::max(last, first);
}

bool CIntentX_ZRAS3::PortraitBandOut(tagBANDBMP* bitmap, const tagRECT* clip, const tagRECT* band,
                                     const tagOSDEP3* osdep)
{
    m_bmp = *bitmap;
    m_bandHeight = band->bottom - band->top;
    m_iOffset = osdep != nullptr ? static_cast<int>(osdep->dwSize & 0xFFFF) : 0;
    m_hOffset = m_vOffset = m_iOffset;
    SetRectPos(clip, band);
    // Under this conversion code the window starts on an even pixel, so a left edge of 7 becomes
    // 6.
    if (m_pBuf->GetHConversionCode() == -1) m_window.left &= ~1;
    const uint32_t stride = m_bmp.WidthBytes;
    // The size is capped at UINT32_MAX. Columns are shifted back by the offset that SetRectPos
    // took off, and the bottom row is the count of lines from the band top to the last printed
    // line.
    ZRAS3_tagBitmapParam param{m_bmp.Bits,
                               static_cast<uint32_t>(std::min<uint64_t>(uint64_t{static_cast<uint32_t>(m_bandHeight)} * stride,
                                                                        UINT32_MAX)),
                               m_window.left + m_iOffset,
                               0,
                               m_window.right + m_iOffset,
                               static_cast<int32_t>(m_llLast - m_llBandTop)};
    ZRAS3_tagTargetPositionForBitmap target{static_cast<uint32_t>(m_window.left),
                                            static_cast<uint32_t>(m_llFirst),
                                            static_cast<uint32_t>(m_window.right - m_window.left),
                                            static_cast<uint32_t>(m_llLast - m_llFirst),
                                            static_cast<uint32_t>(m_llBandTop),
                                            static_cast<uint32_t>(m_bandHeight)};
    return m_pEncode->bWriteENCODEBuff(&param, stride, &target, true);
}

int CIntentX_ZRAS3::CheckEmptyBand(const tagRECT* band)
{
    const int64_t gap = int64_t{band->top} - m_prevBottom - (m_bBandSeen ? 0 : m_vOffset);
    // Blank blocks of the gap start where the previous band ended.
    const int64_t from = m_prevBottom;
    // The bottom is updated before the early return, so every band moves it, whether or not blanks
    // are deferred.
    m_prevBottom = band->bottom;
    m_bBandSeen = true;
    if (gap <= 0 || m_ulDeferredBlank == 0) return 0;
    m_ulStripLine = static_cast<uint32_t>(std::max<int64_t>(from, 0));
    return EmptyBandOut(&m_ulStripLine, static_cast<uint32_t>(std::min<int64_t>(gap, UINT32_MAX)));
}

int CIntentX_ZRAS3::EmptyBandOut(uint32_t* counter, uint32_t lines)
{
    // Outside deferred-blank mode no blank lines are written and the result is 0.
    return m_ulDeferredBlank != 0 ? ExecEmptyBandOut(counter, lines) : 0;
}

int CIntentX_ZRAS3::ExecEmptyBandOut(uint32_t* counter, uint32_t lines)
{
    // A refused block would leave a hole in the page and shift what follows.
    return ExecZRAS3BlankBlocks(m_pEncode, m_blankRows.data(), m_ulWidth, static_cast<int16_t>(m_blankBpp), counter,
                                lines, static_cast<uint32_t>(m_iOffset))
               ? 0
               : kHtErrBand;
}

int CIntentX_ZRAS3::EmptyPageEndOut(int whole)
{
    int rc = 0;
    if (m_prevBottom < int64_t{m_ulPageLength}) {
        // Example: page length 7000, offset 16 and previous bottom 6800 give 216 lines. With no
        // band seen, the whole page length is used when whole is nonzero, and otherwise 0.
        const int64_t blank = m_bBandSeen ? int64_t{m_ulPageLength} + m_iOffset - m_prevBottom
                                          : (whole != 0 ? int64_t{m_ulPageLength} : 0);
        const auto n = static_cast<uint32_t>(std::clamp<int64_t>(blank, 0, 0x7fffffff));
        if (m_ulDeferredBlank != 0) {
            // The deferred count covers every page tail, while the after count covers only tails
            // that follow a band; EmptyPageEndFlush chooses between them.
            m_ulDeferred += n;
            if (m_bBandSeen) m_ulDeferredAfter += n;
        } else {
            rc = EmptyBandOut(&m_ulStripLine, n);
        }
        if (m_bBandSeen)
            m_ulStripLine = static_cast<uint32_t>(m_prevBottom) + m_pEncode->ulGetBaseVPosition();
    }
    m_prevBottom = 0;
    return rc;
}

int CIntentX_ZRAS3::EmptyPageEndFlush(int which)
{
    // which 0 flushes all deferred lines; any other value flushes only those that follow a band.
    const uint32_t n = which == 0 ? m_ulDeferred : m_ulDeferredAfter;
    int rc = 0;
    if (n != 0) {
        m_pEncode->vResetBaseVPosition();
        rc = EmptyBandOut(&m_ulStripLine, n);
    }
    // The counts, origin and strip line are cleared even when nothing was written, so a second
    // flush writes nothing.
    m_ulDeferred = m_ulDeferredAfter = 0;
    m_llOrigin = -1;
    m_ulStripLine = 0;
    return rc;
}
