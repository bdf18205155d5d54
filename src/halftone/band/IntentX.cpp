// The page object's band path: placing the band, blank gaps, the serial line
// walk and the deferred blank lines.
#include "halftone/band/IntentX.h"

#include <algorithm>
#include <cstring>

#include "halftone/band/IntentXMatrix.h"
#include "printstream/TolvaBuffer.h"

CIntentX::CIntentX(tagHTINITSTRUCT* init) : CHalftone(init)
{
    m_bandWorkers = HtBandWorkerCount();
    m_converters = m_bandWorkers > 1 ? std::min(m_bandWorkers, kHtMaxConverters) : 0;
    m_bpp = HtInputBytesPerPixel(init->ulInputFormat);
    const uint32_t f = init->ulInputFormat;
    m_bpp2 = (f == 1 || f == 2) ? 1 : (f == 3 || f == 4 || f == 7 || f == 8) ? 4 : 0;
    m_nExtraHandles = m_pBuf->GetPlanes();
    if (m_nExtraHandles > kHtMaxExtraHandles) throw kHtErrParameter;

    const int d = static_cast<int>(init->pHtStruct->color_correction);
    int docTypes[2] = {d, -1};
    if (d == 10) {
        docTypes[0] = 0; docTypes[1] = 2; m_bTwoIntent = true;
    } else if (d == 11) {
        docTypes[0] = 5; docTypes[1] = 2; m_bTwoIntent = true;
    } else if (m_bColorLineMode && m_ulColorLineKind == 1) {
        docTypes[1] = d; m_bTwoIntent = true;
    }

    try {
        m_rowSpare.assign(size_t{m_ulWidth} + 1, 0);
        if (m_ulDeferredBlank != 0) {
            const size_t pixels = size_t{m_ulWidth} + 1;
            m_blankRow.assign(pixels * static_cast<size_t>(m_bpp) + 8, 0);
            ClearRasterBuf(m_blankRow.data(), m_rowSpare.data(), static_cast<uint32_t>(pixels),
                           m_ulInputFormat);
            m_pFormat->Convert(m_blankRow.data(), m_ulWidth,
                               m_cbSpare.empty() ? nullptr : m_rowSpare.data());
            if (m_bTwoIntent && m_bpp == 3) m_blankIntent.assign(8 * size_t{m_ulWidth} + 8, 0);
        }
    } catch (const std::bad_alloc&) {
        throw kHtErrMemory;
    }

    // The destructor does not run for a constructor that throws: the
    // instances made so far go here, whether the setup returned a failure or
    // a send of the screen table threw on a failing print stream.
    const auto deleteHandles = [this] {
        for (void*& h : m_hJFK)
            if (h != nullptr) DeleteJFKHandle(h), h = nullptr;
    };
    int rc = 0;
    try {
        rc = GetJFKHandle(m_hJFK, m_nExtraHandles, docTypes);
    } catch (...) {
        deleteHandles();
        throw;
    }
    if (rc != 0) {
        deleteHandles();
        throw rc;
    }
}

CIntentX::~CIntentX()
{
    // Queued lines go out as the band calls would have sent them; nothing
    // a send throws may leave the destructor.
    try {
        SendQueuedLines();
    } catch (...) {
    }
    StopWorkers();
    StopMatrixWorkers();
    DeleteMatrixInstances();
    DeleteConverterInstances();
    pthread_cond_destroy(&m_condConv);
    pthread_cond_destroy(&m_condMain);
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
    for (void* h : m_hJFK)
        if (h != nullptr) DeleteJFKHandle(h);
}

void* CIntentX::MakeWorkerInstance()
{
    void* h = nullptr;
    // Made as the main instance was, the worker reads the main instance's
    // colour LUTs: rebuilding them is most of an instance's making, and
    // they are not changed after it.
    if (m_pZRAS3 != nullptr || m_pJFK->CreateInstanceReadingLuts(&h, m_hJFK[0]) != 0 || h == nullptr) {
        _JFK_IMAGE_INFO image = m_image;
        _JFK_HALFTONE_INFO halftone = m_halftone;
        _JFK_OPTION_INFO option = m_option;
        h = nullptr;
        if (m_pJFK->JFK_CreateInstance(&h, &image, &halftone, &option, m_pUser, 1) != 0 || h == nullptr)
            return nullptr;
    }
    if (m_pBRS != nullptr) {
        _JFK_BRS_FUNC brs = {nullptr, m_pBRS};
        m_pJFK->JFK_SetBRSFunc(h, &brs);
    }
    return h;
}

int CIntentX::StartWorkerInstances(void* const* handles, int n)
{
    std::vector<int> start = m_startSwitchPos, now = m_switchPos;
    for (int i = 0; i < n; ++i) {
        if (handles[i] == nullptr) continue;
        uint32_t code = m_pJFK->JFK_StartPage(handles[i], start.data());
        if (code == 0 && now != m_startSwitchPos) code = m_pJFK->JFK_ResetSwitchingPos(handles[i], now.data());
        if (code != 0) return ConvertJFKError(static_cast<int>(code));
    }
    return 0;
}

int CIntentX::ResetPage(tagHTINITSTRUCT* init)
{
    if (const int rc = SendQueuedLines(); rc != 0) KeepError(rc);
    StopWorkers();
    StopMatrixWorkers();
    m_prevBottom = 0;
    return CHalftone::ResetPage(init);
}

int CIntentX::StartPage()
{
    // A page that ended without EndPage: its lines go out first.
    int sent = SendQueuedLines();
    if (sent == 0) sent = TakeKeptError();
    StopWorkers();
    StopMatrixWorkers();
    if (m_pool != nullptr) {
        m_pool->pageInstances = 0;
        m_pool->pageEnded = false;
    }
    m_convStarted = false;
    m_prevBottom = 0;
    m_bBandSeen = false;
    m_bPageProduced = false;
    m_ulDeferred = m_ulDeferredAfter = 0;
    const int rc = CHalftone::StartPage(m_hJFK, m_nExtraHandles);
    return sent != 0 ? sent : rc;
}

// The page's queued lines go out first; a failure there still ends the page
// and comes back from here.
int CIntentX::EndPage()
{
    int sent = SendQueuedLines();
    if (sent == 0) sent = TakeKeptError();
    StopWorkers();
    StopMatrixWorkers();
    if (m_pool != nullptr && !m_pool->pageEnded) {
        for (int w = 0; w < m_pool->pageInstances; ++w) m_pJFK->JFK_EndPage(m_pool->handles[w]);
        m_pool->pageEnded = true;
    }
    if (m_convStarted) {
        for (void* h : m_convHandles)
            if (h != nullptr) m_pJFK->JFK_EndPage(h);
        m_convStarted = false;
    }
    const int rc = CHalftone::EndPage(m_hJFK, m_nExtraHandles);
    return sent != 0 ? sent : rc;
}

int CIntentX::GetHalftoneColor(signed char* codes)
{
    return CHalftone::GetHalftoneColor(m_hJFK[0], codes);
}

int CIntentX::GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours)
{
    return GetPrintedDotCount(first, second, bytes, colours, nullptr);
}

int CIntentX::GetPrintedDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours,
                                 const uint64_t* dropped)
{
    if (m_nExtraHandles == -1) return 0;
    // The counts of queued lines belong in them.
    if (const int rc = SendQueuedLines(); rc != 0) return rc;
    // The band workers' instances halftoned lines of the main instance's.
    void* main[1 + kHtMaxBandWorkers + kHtMaxExtraHandles] = {m_hJFK[0]};
    int mains = 1;
    // Only those the page started: the others still hold an earlier page's.
    if (m_pool != nullptr)
        for (int w = 0; w < m_pool->pageInstances; ++w) main[mains++] = m_pool->handles[w];
    if (dropped != nullptr && m_hJFK[0] != nullptr) {
        // The dropped dots are not told apart by instance: every instance's
        // dots are added up first (the per-ink instances' too), and one sum
        // less the dropped ones is scaled.
        for (int i = 1; i <= m_nExtraHandles; ++i)
            if (m_hJFK[i] != nullptr) main[mains++] = m_hJFK[i];
        return CHalftone::GetDotCount(main, mains, first, second, bytes, colours, dropped);
    }
    for (int i = 0; i <= m_nExtraHandles; ++i) {
        if (m_hJFK[i] == nullptr) continue;
        const int rc = i == 0 ? CHalftone::GetDotCount(main, mains, first, second, bytes, colours)
                              : CHalftone::GetDotCount(m_hJFK[i], first, second, bytes, colours);
        if (rc != 0) return rc;
    }
    return 0;
}

int CIntentX::ExecBandOut()
{
    if (IsHybrid() && m_bandWorkers > 1) return ExecBandOutHybridParallel();
    return GetJFKHtType() == 3 ? ExecBandOutMatrixParallel() : ExecBandOutNormal();
}

// ---- band placement ----------------------------------------------------

int CIntentX::BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second,
                      const tagRECT* band, tagOSDEP3* osdep)
{
    if (clip == nullptr || band == nullptr || band->bottom < band->top) return kHtErrBand;
    m_bandHeight = band->bottom - band->top;
    m_hOffset = m_vOffset = 0;
    if (osdep != nullptr) {
        // Three 16-bit size words follow the command word.
        const int w0 = static_cast<int>(osdep->dwSize & 0xFFFF);
        const int w1 = static_cast<int>(osdep->dwSize >> 16);
        const int w2 = static_cast<int>(osdep->ImageFrameSize & 0xFFFF);
        if (osdep->wCMD == 64) {
            m_hOffset = w0 + w1;
            m_vOffset = w0 + w2;
        } else {
            m_hOffset = m_vOffset = w0;
        }
        if (int64_t{m_ulPageLength} < int64_t{band->top} - m_vOffset) return kHtErrBand;
    }
    if (bitmap == nullptr || bitmap->Bits == nullptr) return kHtErrBand;
    m_bmp = *bitmap;
    m_bIntent = false;
    SetRectPos(clip, band);
    int rc = 0;
    if (m_bTwoIntent) {
        if (m_bpp == 3) {
            if (second == nullptr || second->Bits == nullptr) return kHtErrBand;
            m_bmp2 = *second;
            m_bIntent = true;
        } else if (m_bpp != 4) {
            return kHtErrBand;
        }
        if (m_pBuf->GetHConversionCode() == -1) m_window.left &= ~1;
    }
    if ((rc = CheckEmptyBand(band)) != 0) return rc;
    // After the gap, so the page line is the band's first line.
    if ((rc = SkipUpperMT()) != 0) return rc;
    InitOutBuffer();
    rc = ExecBandOut();
    return rc != 0 ? rc : TakeKeptError();
}

void CIntentX::SetRectPos(const tagRECT* clip, const tagRECT* band)
{
    const int width = static_cast<int>(m_ulWidth);
    tagRECT r = m_ulDeferredBlank != 0 ? tagRECT{0, 0, width, m_bandHeight} : *clip;
    int height = m_bandHeight;
    if (m_hOffset <= 0) {
        r.right = std::min(r.right, width);
        r.bottom = std::min(r.bottom, height);
    } else {
        r.left = std::max(r.left - m_hOffset, 0);
        r.right = r.right >= width ? width - 2 * m_hOffset : r.right - m_hOffset;
        if (band->top == 0) {
            const int cut = std::min(m_vOffset, height);
            r.top = std::max(r.top - m_vOffset, 0);
            r.bottom -= m_vOffset;
            height -= cut;
            m_bmp.Bits += static_cast<ptrdiff_t>(cut) * m_bmp.WidthBytes;
            if (m_bIntent) m_bmp2.Bits += static_cast<ptrdiff_t>(cut) * m_bmp2.WidthBytes;
        } else if (int64_t{band->top} + height > int64_t{m_ulPageLength}) {
            height = static_cast<int>(std::max<int64_t>(int64_t{m_ulPageLength} - band->top, 0));
            r.bottom = std::min(r.bottom, height);
        }
    }
    r.right = std::min(r.right, width);
    // Never a window outside the band or the bitmap's row.
    const int rowPixels = static_cast<int>(m_bmp.WidthBytes / static_cast<uint32_t>(m_bpp));
    r.right = std::min(r.right, rowPixels);
    r.left = std::clamp(r.left, 0, std::max(r.right, 0));
    r.right = std::max(r.right, r.left);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, r.top, height);
    m_bandHeight = height;
    m_window = r;
}

int CIntentX::CheckEmptyBand(const tagRECT* band)
{
    if (m_pZRAS3 != nullptr) return 0;
    int64_t gap = int64_t{band->top} - m_prevBottom - (m_bBandSeen ? 0 : m_vOffset);
    m_prevBottom = band->bottom;
    m_bBandSeen = true;
    return gap > 0 ? EmptyBandOut(static_cast<uint32_t>(gap)) : 0;
}

int CIntentX::EmptyBandOut(uint32_t lines)
{
    // Blank lines go out behind the queued ones.
    if (const int rc = SendQueuedLines(); rc != 0) return rc;
    if (m_ulDeferredBlank != 0) return ExecEmptyBandOut(lines);
    if (m_ulSPOption != 0 && !m_bRasterSent) return 0;
    const uint32_t v = std::max(m_pBuf->GetVRatio(), 1u);
    for (uint32_t i = 0; i < v; ++i) {
        const int rc = EmptyRasterOut(m_hJFK[0], lines);
        if (rc != 0) return rc;
    }
    return 0;
}

int CIntentX::ExecEmptyBandOut(uint32_t lines)
{
    uint8_t* rows[2] = {m_blankRow.data(), m_blankRow.data()};
    uint8_t* intent[2] = {m_blankIntent.data(), m_blankIntent.data()};
    if (m_blankRow.empty()) return 0;
    SetHTPosition(m_window.left, static_cast<int>(m_ulWidth));
    const uint64_t v = std::max(m_pBuf->GetVRatio(), 1u);
    for (uint64_t left = uint64_t{lines} * v; left > 0;) {
        const int n = static_cast<int>(std::min<uint64_t>(left, m_ulLineGroup));
        int rc = CallJFKHalftone(m_hJFK[0], n, rows, m_blankIntent.empty() ? nullptr : intent);
        if (rc == 0) rc = RasterOut(m_hJFK[0], static_cast<uint32_t>(n));
        if (rc != 0) return rc;
        left -= static_cast<uint64_t>(n);
    }
    return 0;
}

// The page's blank end: its result (a failure of the lines queued in front
// of it first) is the caller's status for the page end or the band; a
// failure of the queued lines is also kept for the page end, which a
// worker may find only after the band returned.
int CIntentX::EmptyPageEndOut(int whole)
{
    const int sent = SendQueuedLines();
    if (sent != 0) KeepError(sent);
    int rc = 0;
    if (m_prevBottom < int64_t{m_ulPageLength}) {
        const int64_t blank = m_bBandSeen ? int64_t{m_ulPageLength} - m_prevBottom + m_vOffset
                                          : (whole != 0 ? int64_t{m_ulPageLength} : 0);
        const auto n = static_cast<uint32_t>(std::clamp<int64_t>(blank, 0, 0x7fffffff));
        if (m_ulDeferredBlank == 0) {
            if (n > 0) rc = EmptyBandOut(n);
        } else {
            m_ulDeferred += n;
            if (m_bBandSeen) m_ulDeferredAfter += n;
        }
    }
    m_prevBottom = 0;
    return sent != 0 ? sent : rc;
}

int CIntentX::EmptyPageEndFlush(int which)
{
    const uint32_t n = which == 0 ? m_ulDeferred : m_ulDeferredAfter;
    m_ulDeferred = m_ulDeferredAfter = 0;
    if (n == 0) return 0;
    const int sent = SendQueuedLines();
    if (sent != 0) KeepError(sent);
    const int rc = EmptyBandOut(n);
    return sent != 0 ? sent : rc;
}

int CIntentX::GetFlipHBand(tagBANDBMP* bitmap, tagBANDBMP* second, tagRECT* in, tagRECT* out)
{
    if (bitmap == nullptr || in == nullptr) return kHtErrBand;
    const int lines = std::max(in->bottom - in->top, 0);
    auto mirror = [&](tagBANDBMP* b, int bpp) {
        if (b == nullptr || b->Bits == nullptr || bpp <= 0) return;
        const int left = std::max(in->left, 0);
        const int right = std::min(in->right, static_cast<int>(b->WidthBytes / static_cast<uint32_t>(bpp)));
        for (int y = 0; y < lines; ++y) {
            uint8_t* row = b->Bits + static_cast<ptrdiff_t>(y) * b->WidthBytes;
            for (int j = 0; j < (right - left) / 2; ++j)
                std::swap_ranges(row + static_cast<ptrdiff_t>(left + j) * bpp,
                                 row + static_cast<ptrdiff_t>(left + j + 1) * bpp,
                                 row + static_cast<ptrdiff_t>(right - 1 - j) * bpp);
        }
    };
    mirror(bitmap, m_bpp);
    mirror(second, m_bpp2);
    if (out != nullptr) {
        const int l = out->left, r = out->right;
        out->left = in->left + in->right - r;
        out->right = in->left + in->right - l;
    }
    return 0;
}

// ---- serial line walk --------------------------------------------------

uint8_t* CIntentX::RowAt(const tagBANDBMP& bmp, int y) const
{
    const int row = m_ulFlipV != 0 ? m_bandHeight - 1 - y : y;
    return bmp.Bits + static_cast<ptrdiff_t>(row) * bmp.WidthBytes;
}

// Output lines run in source order, V per source line (k source lines
// apart); lines inside the window gather into groups of G that go to the
// engine together. A blank line or the band's end closes a shorter group.
int CIntentX::WalkBand(CHtLineSink& sink)
{
    const int k = m_iDotScale;
    const uint32_t v = std::max(m_pBuf->GetVRatio(), 1u);
    const int g = static_cast<int>(m_ulLineGroup);
    uint8_t* rows[2] = {};
    uint8_t* intent[2] = {};
    int pending = 0;
    auto flush = [&]() {
        const int n = pending;
        pending = 0;
        return sink.Group(n, rows, m_bIntent ? intent : nullptr);
    };
    for (int y = 0; y < m_bandHeight; y += k) {
        int rc = 0;
        if (y < m_window.top || y >= m_window.bottom) {
            if (pending > 0 && (rc = flush()) != 0) return rc;
            if (m_ulSPOption != 0 && !m_bRasterSent) continue;
            if ((rc = sink.Blank(v)) != 0) return rc;
            continue;
        }
        uint8_t* row = RowAt(m_bmp, y);
        m_pFormat->Convert(row, static_cast<unsigned>(m_window.right),
                           m_cbSpare.empty() ? nullptr : m_rowSpare.data());
        for (uint32_t r = 0; r < v; ++r) {
            if (!m_cbSpare.empty()) m_cbSpare[pending].assign(m_rowSpare.begin(), m_rowSpare.end());
            rows[pending] = row;
            intent[pending] = m_bIntent ? RowAt(m_bmp2, y) : nullptr;
            if (++pending == g && (rc = flush()) != 0) return rc;
        }
    }
    return pending > 0 ? flush() : 0;
}

int CIntentX::ExecBandOutNormal()
{
    // A band on this walk goes out behind the lines the workers hold.
    if (const int rc = SendQueuedLines(); rc != 0) return rc;
    SetHTPosition(m_window.left, m_window.right);
    struct Serial final : CHtLineSink {
        CIntentX* page;
        // Hybrid error diffusion: the units in front of the band's skip go
        // out blank, as the per-ink workers send them.
        uint32_t skip;
        Serial(CIntentX* p, uint32_t s) : page(p), skip(s) {}
        int Group(int lines, uint8_t** rows, uint8_t** intent) override
        {
            int rc = 0;
            if (page->m_ulCurLine < skip)
                page->ClearOutputRows(lines, page->m_outRows.data());
            else
                rc = page->CallJFKHalftone(page->m_hJFK[0], lines, rows, intent);
            return rc != 0 ? rc : page->RasterOut(page->m_hJFK[0], static_cast<uint32_t>(lines));
        }
        int Blank(uint32_t lines) override { return page->EmptyRasterOut(page->m_hJFK[0], lines); }
    } sink(this, IsHybrid() ? HybridBandSkip() : 0);
    return WalkBand(sink);
}

// The upper skip (SkipUpperMT) knows where the page's ink starts before its
// band is walked: a unit of the band whose first line lies above the skip is
// not halftoned (its line number would lie in front of the page's first
// line) and goes out blank. A band that starts before the skip has ended
// holds no ink in its window: every unit of it goes out blank, also when the
// minimum page length ends the skip inside it (a table that gives paper some
// ink would otherwise print dots there that the page does not hold).
uint32_t CIntentX::HybridBandSkip() const
{
    return m_bSkipDone ? m_ulSkip : kHtSkipNotEnded;
}

// ---- blank tests and the hybrid path's upper skip ----------------------

bool CIntentX::IsBlankRGBXRaster(const uint8_t* row, int left, int right)
{
    // Eight bytes (two pixels) at a time, the odd pixel at the end alone.
    int x = left;
    for (; x + 2 <= right; x += 2) {
        uint64_t w;
        std::memcpy(&w, row + static_cast<ptrdiff_t>(x) * 4, 8);
        if ((w & 0x00FFFFFF00FFFFFFull) != 0x00FFFFFF00FFFFFFull) return false;
    }
    for (; x < right; ++x) {
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
        if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF) return false;
    }
    return true;
}

bool CIntentX::IsBlankCMYKRaster(const uint8_t* row, int left, int right, int bytesPerPixel)
{
    const size_t begin = static_cast<size_t>(left) * static_cast<size_t>(bytesPerPixel);
    const size_t end = static_cast<size_t>(std::max(right, left)) * static_cast<size_t>(bytesPerPixel);
    size_t i = begin;
    for (; i + 8 <= end; i += 8) {
        uint64_t w;
        std::memcpy(&w, row + i, 8);
        if (w != 0) return false;
    }
    for (; i < end; ++i)
        if (row[i] != 0) return false;
    return true;
}

bool CIntentX::IsBlankRow(const uint8_t* row) const
{
    if (m_ulInputFormat == 7) return IsBlankRGBXRaster(row, m_window.left, m_window.right);
    return IsBlankCMYKRaster(row, m_window.left, m_window.right, m_bpp);
}

int CIntentX::SkipUpperMT()
{
    if (!IsHybrid() || m_bSkipDone) return 0;
    // Lines are queued only once the skip has ended; this reads the page line.
    if (const int rc = SendQueuedLines(); rc != 0) return rc;
    // The window's lines the walk takes (every k-th line of the band).
    const int k = m_iDotScale;
    const int first = (m_window.top + k - 1) / k * k;
    int ink = -1;
    for (int y = first; y < m_window.bottom; y += k) {
        if (!IsBlankRow(RowAt(m_bmp, y))) {
            ink = y;
            break;
        }
    }
    if (ink < 0) return 0;
    // The skip ends where the serial walk would end it: at the page line of
    // the first ink, counted from the band's first line (with SP the blank
    // lines above the window are not counted before anything was sent),
    // lowered to the start of its line pair. The pairs are counted from the
    // window's first line: with an odd number of lines above it, lowering
    // the ink's line to an even one would start the skip inside the pair in
    // front of it, whose first line lies above the skip, and the ink line
    // would go out blank with that pair.
    const int64_t v = std::max(m_pBuf->GetVRatio(), 1u);
    const int64_t above = m_ulSPOption != 0 ? 0 : int64_t{first} / k * v;
    const int64_t lines = int64_t{ink - first} / k * v;
    const int64_t skip = int64_t{m_ulCurLine} + above + (lines & ~int64_t{1});
    return CalcSkipVPosMT(m_hJFK[0], static_cast<uint32_t>(std::clamp<int64_t>(skip, 0, 0x7fffffff)));
}
