// The band front end's line side: halftoned lines into the output module,
// the upper skip of blank lines at the top of the page, and the engine calls
// of one line group.
#include <algorithm>
#include <cstring>

#include "calib/BRS.h"
#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/OutModule.h"
#include "printstream/TolvaBuffer.h"

uint32_t CHalftone::CalcSkipVPos(void* handle, uint32_t lines, int* rc)
{
    *rc = 0;
    if (m_bSkipDone) return lines;
    const int64_t p = m_ulPageLengthV, m = m_llMinLength;
    if (p >= m + int64_t{m_ulSkip} + lines) return lines;
    const uint32_t old = m_ulSkip;
    m_ulSkip = p >= m ? static_cast<uint32_t>(p - m) : 0;
    m_ulCurLine = m_ulSkip;
    *rc = SkipUpperProcess(handle);
    return static_cast<uint32_t>(int64_t{lines} + old - m_ulSkip);
}

// The page line stays where it is: lines of the band in front of the new
// skip position are dropped as they come, and lines skipped before it (when
// the minimum length pulls the skip back) go out as blank lines.
int CHalftone::CalcSkipVPosMT(void* handle, uint32_t skip)
{
    if (m_bSkipDone) return 0;
    const int64_t p = m_ulPageLengthV, m = m_llMinLength;
    const int64_t cap = p >= m ? p - m : 0;
    m_ulSkip = static_cast<uint32_t>(std::min<int64_t>(skip, cap));
    const int rc = SkipUpperProcess(handle);
    if (rc != 0 || m_pOut == nullptr || m_ulSkip >= m_ulCurLine) return rc;
    return m_pOut->EmptyRasterOut(m_pBuf->GetVConversionValue(m_ulCurLine - m_ulSkip),
                                  m_pBuf->GetVConversionValue(0));
}

int CHalftone::SkipUpperProcess(void* handle)
{
    if (m_bSkipDone) return 0;
    m_bSkipDone = true;
    if (m_pOut == nullptr || m_ulSkip == 0) return 0;
    if (m_pMWCmd != nullptr) {
        if (m_ulSPOption != 0)
            m_pMWCmd->PageResult().ulUpperSkip = m_ulSkip;
        else
            m_pMWCmd->SendVPosCmd(m_ulSkip);
    }
    int rc = m_pIRAC != nullptr ? m_pIRAC->SetSkipLength(m_ulSkip) : 0;
    if (rc != 0) return rc;
    if (m_pBRS != nullptr && (rc = m_pBRS->ResetPageBRS(static_cast<int>(m_ulSkip))) != 0) return rc;
    if ((rc = QuerySwitchingPositions()) != 0) return rc;
    // Every instance that halftones lines of the page gets the new positions.
    if (handle == nullptr) return kHtErrNullArray;
    const int code = static_cast<int>(m_pJFK->JFK_ResetSwitchingPos(handle, m_switchPos.data()));
    if (code != 0) return ConvertJFKError(code);
    const bool main = m_ppHandles != nullptr && handle == m_ppHandles[0];
    return main ? ResetChannelPositions() : 0;
}

int CHalftone::ResetChannelPositions()
{
    for (int i = 1; i <= m_nExtra; ++i) {
        if (m_ppHandles[i] == nullptr) continue;
        const int code = static_cast<int>(m_pJFK->JFK_ResetSwitchingPos(m_ppHandles[i], m_switchPos.data()));
        if (code != 0) return ConvertJFKError(code);
    }
    return 0;
}

// The skip bookkeeping of lines at the current line: true (with rc) when
// they end here: still skipped (and counted into the skip) or failed.
bool CHalftone::SkipLines(void* handle, uint32_t lines, int* rc)
{
    CalcSkipVPos(handle, lines, rc);
    if (*rc != 0) return true;
    if (m_bSkipDone) return false;
    m_ulSkip += lines;
    m_ulCurLine += lines;
    return true;
}

// Lines [start, start + lines) of the page; with the skip ended in this call
// the skipped lines from the new skip position up to start are blank.
int CHalftone::RasterOut(void* handle, uint32_t lines, uint8_t** lineRows)
{
    const uint32_t start = m_ulCurLine;
    const bool skipping = !m_bSkipDone;
    int rc = 0;
    if (SkipLines(handle, lines, &rc)) return rc;
    m_ulCurLine = start;
    if (m_pOut == nullptr) {
        m_ulCurLine += lines;
        return 0;
    }
    if (skipping && m_ulSkip < start) {
        rc = m_pOut->EmptyRasterOut(m_pBuf->GetVConversionValue(start - m_ulSkip),
                                    m_pBuf->GetVConversionValue(0));
        if (rc != 0) return rc;
    }
    uint32_t first = start, count = lines;
    uint8_t** rows = lineRows != nullptr ? lineRows : m_outRows.data();
    if (first < m_ulSkip) {
        const uint32_t drop = std::min(count, m_ulSkip - first);
        count -= drop;
        first += drop;
        rows += size_t{drop} * static_cast<size_t>(m_nOutColors);
    }
    if (count > 0) {
        rc = m_pOut->RasterOut(m_pBuf->GetVConversionValue(count),
                               m_pBuf->GetVConversionValue(first - m_ulSkip), rows,
                               m_pBuf->GetLineBytes());
        m_bRasterSent = true;
        if (m_llSmallest < 0 || first < m_llSmallest) m_llSmallest = first;
        m_ulLargest = std::max(m_ulLargest, first + count);
    }
    m_ulCurLine = start + lines;
    return rc;
}

int CHalftone::EmptyRasterOut(void* handle, uint32_t lines)
{
    if (lines == 0) return 0;
    const uint32_t start = m_ulCurLine;
    const bool skipping = !m_bSkipDone;
    int rc = 0;
    if (SkipLines(handle, lines, &rc)) return rc;
    // With the skip ended here the blank lines run from the skip position.
    const uint32_t end = start + lines;
    const uint32_t first = skipping ? m_ulSkip : std::max(start, m_ulSkip);
    if (m_pOut != nullptr && first < end)
        rc = m_pOut->EmptyRasterOut(m_pBuf->GetVConversionValue(end - first),
                                    m_pBuf->GetVConversionValue(first - m_ulSkip));
    m_ulCurLine = end;
    return rc;
}

// Component pointers of lines rows for the engine: pixels interleaved, the
// engine stepping by the image record's pixel step.
int CHalftone::InputComponents() const
{
    if (m_ulCB == 1 && (m_colorType == 0 || m_colorType >= 10)) return 0;
    return m_colorType == 4 ? 4 : (m_colorType >= 10 ? m_channels : 3);
}

int CHalftone::BuildInput(int lines, uint8_t** rows)
{
    const int comps = InputComponents();
    if (comps == 0) return kHtErrColorType;
    m_inPtrs.assign(static_cast<size_t>(lines) * comps, nullptr);
    const uint8_t* spare[2] = {};
    uint8_t* expand[2] = {};
    for (int i = 0; i < lines && i < 2; ++i) {
        if (!m_cbSpare.empty()) spare[i] = m_cbSpare[static_cast<size_t>(i)].data();
        if (!m_cbExpand.empty()) expand[i] = m_cbExpand[static_cast<size_t>(i)].data();
    }
    return BuildInputInto(lines, rows, spare, expand, m_right, m_inPtrs.data());
}

int CHalftone::BuildInputInto(int lines, uint8_t* const* rows, const uint8_t* const* spares,
                              uint8_t* const* expand, int right, uint8_t** ptrs) const
{
    // Byte index of each component inside a pixel, by colour type.
    static constexpr uint8_t kGray[] = {0, 0, 0};
    static constexpr uint8_t kRgb[] = {0, 1, 2};
    static constexpr uint8_t kXrgb[] = {1, 2, 3};
    static constexpr uint8_t kCmyk[] = {0, 1, 2, 3};
    const uint8_t* index = kRgb;
    const int comps = InputComponents();
    if (comps == 0) return kHtErrColorType;
    const bool cb = m_ulCB == 1;
    switch (m_colorType) {
    case 0: index = kGray; break;
    case 1: case 2: case 7: break;
    case 3: index = kXrgb; break;
    case 4: index = kCmyk; break;
    default: index = nullptr; break;
    }
    const uint32_t width = m_ulWidth;
    const uint32_t gray = std::min(static_cast<uint32_t>(std::max(right, 0)), width);
    for (int i = 0; i < lines; ++i) {
        uint8_t* base = rows[i];
        if (cb) {
            // Spread the converter's gray bytes back into the engine's pixel
            // layout, with one blank pixel behind them.
            uint8_t* e = expand[i];
            const uint8_t* spare = spares[i];
            const uint8_t* g = rows[i];
            for (uint32_t x = 0; x < gray; ++x) {
                const uint8_t v = g[x];
                switch (m_colorType) {
                case 1: case 2: e[0] = e[1] = e[2] = v; e += 3; break;
                case 3: e[0] = spare ? spare[x] : 0; e[1] = e[2] = e[3] = v; e += 4; break;
                case 4: e[0] = e[1] = e[2] = v; e[3] = 0; e += 4; break;
                default: {  // 7
                    const uint8_t w = m_ulBINA == 1 ? (v == 255 ? 255 : 0) : v;
                    e[0] = e[1] = e[2] = w;
                    e[3] = spare ? spare[x] : 0;
                    e += 4;
                    break;
                }
                }
            }
            static constexpr uint8_t kTail3[] = {0xFF, 0xFF, 0xFF};
            static constexpr uint8_t kTailX[] = {0x00, 0xFF, 0xFF, 0xFF};
            static constexpr uint8_t kTail4[] = {0, 0, 0, 0};
            static constexpr uint8_t kTail7[] = {0xFF, 0xFF, 0xFF, 0x00};
            switch (m_colorType) {
            case 1: case 2: std::memcpy(e, kTail3, 3); break;
            case 3: std::memcpy(e, kTailX, 4); break;
            case 4: std::memcpy(e, kTail4, 4); break;
            default: std::memcpy(e, kTail7, 4); break;
            }
            base = expand[i];
        } else if (m_colorType == 0 && m_ulBINA == 1) {
            for (uint32_t x = 0; x < gray; ++x)
                if (base[x] < 255) base[x] = 0;
        }
        uint8_t** p = &ptrs[static_cast<size_t>(i) * comps];
        for (int c = 0; c < comps; ++c) p[c] = base + (index != nullptr ? index[c] : c);
        // BGRX rows: the engine reads R, G, B (XRGB rows are reordered by the converter).
        if (!cb && m_ulInputFormat == 8 && m_colorType != 3) std::swap(p[0], p[2]);
    }
    return 0;
}

int CHalftone::CallJFKHalftone(void* handle, int lines, uint8_t** rows, uint8_t** intent)
{
    if (handle == nullptr) return kHtErrNullArray;
    int rc = BuildInput(lines, rows);
    if (rc != 0) return rc;
    int anyDot = 0;
    const int pixels = (m_right - m_left) / m_iDotScale;
    const int code = static_cast<int>(m_pJFK->JFK_Halftone(
        handle, m_outRows.data(), &anyDot, m_inPtrs.data(), intent, pixels, m_left, lines,
        static_cast<int>(m_ulCurLine - m_ulSkip)));
    if (code != 0) return ConvertJFKError(code);
    // The first ink of the page ends the upper skip.
    if (anyDot != 0) return SkipUpperProcess(handle);
    return 0;
}

int CHalftone::HalftoneGroup(void* handle, int lines, uint8_t** rows, uint8_t** intent, const uint8_t* const* spare,
                             uint8_t* const* expand, int left, int right, uint8_t** out, int lineNumber,
                             int* anyDot) const
{
    if (handle == nullptr) return kHtErrNullArray;
    // Two lines of at most twelve components (N-channel input).
    uint8_t* in[2 * kHtMaxExtraHandles];
    if (lines < 1 || lines > 2 || InputComponents() > kHtMaxExtraHandles) return kHtErrParameter;
    if (const int rc = BuildInputInto(lines, rows, spare, expand, right, in); rc != 0) return rc;
    const int pixels = (right - left) / m_iDotScale;
    const int code = static_cast<int>(
        m_pJFK->JFK_Halftone(handle, out, anyDot, in, intent, pixels, left, lines, lineNumber));
    return ConvertJFKError(code);
}

int CHalftone::ConvertColorGroup(void* handle, int lines, uint8_t* const* rows, uint8_t** intent, int left,
                                 int right, uint8_t** ink, int line) const
{
    if (handle == nullptr) return kHtErrNullArray;
    // Two lines of at most twelve components (N-channel input).
    uint8_t* in[2 * kHtMaxExtraHandles];
    if (lines < 1 || lines > 2 || m_ulCB == 1 || InputComponents() > kHtMaxExtraHandles) return kHtErrParameter;
    const uint8_t* spare[2] = {};
    uint8_t* expand[2] = {};
    if (const int rc = BuildInputInto(lines, rows, spare, expand, right, in); rc != 0) return rc;
    int leftOut = 0, widthOut = 0;
    const int pixels = (right - left) / m_iDotScale;
    const int code = static_cast<int>(
        m_pJFK->JFK_ConvertColor(handle, ink, &leftOut, &widthOut, in, intent, pixels, left, lines, line));
    return ConvertJFKError(code);
}

void CHalftone::ClearOutputRows(int lines, uint8_t* const* out) const
{
    const size_t rows = static_cast<size_t>(std::max(lines, 0)) * static_cast<size_t>(m_nOutColors);
    for (size_t i = 0; i < rows; ++i)
        if (out[i] != nullptr) std::memset(out[i], 0, m_pBuf->GetLineBytes());
}

int CHalftone::CallJFKHalftoneHT(void* handle, int lines, uint8_t** in, uint8_t** out, int line,
                                 uint32_t skip, int windowLeft, int windowRight) const
{
    if (handle == nullptr) return kHtErrNullArray;
    // The rows are ring rows that still hold an earlier unit's bytes, and
    // the engine writes only the window's: cleared first, as the serial
    // walk's band buffer is at each band's start (a narrower window or page
    // would otherwise send the earlier bytes beside it).
    ClearOutputRows(lines, out);
    // Not halftoned: the rows go out blank should the minimum page length
    // end the skip in front of them.
    if (line < static_cast<int64_t>(skip)) return 0;
    int pixels = (windowRight - windowLeft) / m_iDotScale;
    int left = windowLeft;
    if (!(m_ulInputFormat >= 101 && m_ulInputFormat <= 112)) {
        pixels = static_cast<int>(ScaledPixels(m_halftone.ulHScale, static_cast<uint32_t>(pixels)));
        left = static_cast<int>(ScaledPixels(m_halftone.ulHScale, static_cast<uint32_t>(left)));
    }
    int anyDot = 0;
    const int code = static_cast<int>(m_pJFK->JFK_Halftone(handle, out, &anyDot, in, nullptr, pixels,
                                                           left, lines,
                                                           line - static_cast<int>(skip)));
    return ConvertJFKError(code);
}
