// Band preparation of the page-image route: pixel conversions, 16-to-8-bit
// reduction, portrait rotation, mirrors and blank blocks.
#include "halftone/band/IntentXZRAS3Band.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "command/EncodeBuffer.h"
#include "pixelformat/Nch16to8.h"

namespace {

// Blank lines go out in blocks of at most this many, matching the eight white rows built by the
// page object.
constexpr int kBlockLines = 8;

// Gray of a colour pixel; black and white come out as themselves.
inline uint8_t Gray(uint32_t r, uint32_t g, uint32_t b) {
    // The weights sum to 100. Example: (200, 100, 50) gives (6000 + 5900 + 550) / 100 = 124.
    return static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
}

// A rect whose pixels lie inside rows of `stride` bytes.
bool FitsStride(const tagRECT& r, uint64_t stride, int32_t bytesPerPixel) {
    // Only columns are checked against the stride; the rows are checked by callers, or not at all.
    // Example: a right edge of 4960 at 4 bytes needs a stride of at least 19840.
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           static_cast<uint64_t>(r.right) * static_cast<uint64_t>(bytesPerPixel) <= stride;
}

// R and B are the byte positions of red and blue, and green is always byte 1.
template <int R, int B>
bool CompositBK(tagBANDBMP* bmp, const tagRECT& rect) {
    if (bmp == nullptr || bmp->Bits == nullptr || !FitsStride(rect, bmp->WidthBytes, 4)) return false;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* p = bmp->Bits + static_cast<uint64_t>(y) * bmp->WidthBytes + rect.left * 4;
        for (int32_t x = rect.left; x < rect.right; ++x, p += 4) {
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            if (black || white) continue;
            const uint8_t g = Gray(p[R], p[1], p[B]);
            p[0] = p[1] = p[2] = g;
        }
    }
    return true;
}

// Row pointer of a bitmap row and pixel.
inline uint8_t* At(const tagBANDBMP& bmp, int32_t row, int32_t pixel, int32_t bpp) {
    // Offsets are computed in 64 bits, so a large row times the stride cannot overflow int.
    return bmp.Bits + static_cast<uint64_t>(row) * bmp.WidthBytes + static_cast<uint64_t>(pixel) * bpp;
}

void SwapPixels(uint8_t* a, uint8_t* b, int32_t bpp) {
    for (int32_t i = 0; i < bpp; ++i) std::swap(a[i], b[i]);
}

}  // namespace

uint8_t* ZRAS3Scratch::Get(uint64_t size, uint8_t fill) {
    // A size of 0 is raised to 1 so a usable pointer comes back. The buffer only grows; a smaller
    // request reuses it.
    if (size == 0) size = 1;
    if (size > m_size) {
        // On failure the old buffer is already gone and the size reads 0.
        m_data.reset(new (std::nothrow) uint8_t[size]);
        m_size = m_data ? size : 0;
        if (!m_data) return nullptr;
    }
    // Only the requested size is filled, and it is filled on every call, so nothing from an
    // earlier band shows through.
    std::memset(m_data.get(), fill, size);
    return m_data.get();
}

void ZRAS3Scratch::Release() {
    m_data.reset();
    m_size = 0;
}

bool ConvertRGBXtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect) { return CompositBK<0, 2>(bitmap, rect); }

bool ConvertBGRXtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect) { return CompositBK<2, 0>(bitmap, rect); }

bool Convert8BITGRAYtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect, ZRAS3Scratch& buffer) {
    if (bitmap == nullptr || bitmap->Bits == nullptr || !FitsStride(rect, bitmap->WidthBytes, 1)) return false;
    // Example: a stride of 5000 becomes 20000, and bottom 64 needs 1280000 bytes. Rows are indexed
    // as in the input, so rows above top stay white.
    const uint64_t stride = uint64_t{bitmap->WidthBytes} * 4;
    if (stride > UINT32_MAX) return false;
    uint8_t* out = buffer.Get(stride * static_cast<uint64_t>(rect.bottom), 0xFF);
    if (out == nullptr) return false;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* src = At(*bitmap, y, rect.left, 1);
        uint8_t* dst = out + static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(rect.left) * 4;
        for (int32_t x = rect.left; x < rect.right; ++x, dst += 4) {
            const uint8_t g = *src++;
            dst[0] = dst[1] = dst[2] = g;
            dst[3] = 0;
        }
    }
    // The bitmap now points into the scratch and stays valid only until the next Get on it.
    bitmap->Bits = out;
    bitmap->WidthBytes = static_cast<uint32_t>(stride);
    return true;
}

bool ConvertRGBXto8BITGRAY(const tagBANDBMP& bitmap, const tagRECT& rect, ZRAS3Scratch& buffer,
                           tagBANDBMP* out) {
    if (out == nullptr || bitmap.Bits == nullptr || !FitsStride(rect, bitmap.WidthBytes, 4)) return false;
    // Example: a right edge of 4961 gives a stride of 4968.
    const uint64_t stride = (static_cast<uint64_t>(rect.right) + 7) & ~uint64_t{7};
    uint8_t* dst = buffer.Get(stride * static_cast<uint64_t>(rect.bottom), 0xFF);
    if (dst == nullptr) return false;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* p = At(bitmap, y, rect.left, 4);
        uint8_t* row = dst + static_cast<uint64_t>(y) * stride;
        for (int32_t x = rect.left; x < rect.right; ++x, p += 4) row[x] = Gray(p[0], p[1], p[2]);
    }
    out->Bits = dst;
    out->WidthBytes = static_cast<uint32_t>(stride);
    return true;
}

bool ReduceBand16to8(tagBANDBMP* bitmap, int32_t width, int32_t height, int32_t channels,
                     unsigned int* state, ZRAS3Scratch& scratch) {
    // The stride must be even, so that half of it is a whole number of 8-bit bytes.
    if (bitmap == nullptr || bitmap->Bits == nullptr || state == nullptr || width < 0 || height < 0 ||
        channels < 1 || channels > 4 || bitmap->WidthBytes % 2 != 0)
        return false;
    const uint64_t inStride = bitmap->WidthBytes;
    const uint64_t outStride = inStride / 2;
    // width x channels bytes must fit in the halved stride.
    if (static_cast<uint64_t>(width) * channels > outStride) return false;
    // The scratch holds one row of samples (the host's rows need not be
    // aligned for 16-bit reads), then the reduced rows.
    uint8_t* base = scratch.Get(inStride + outStride * static_cast<uint64_t>(height), 0xFF);
    if (base == nullptr) return false;
    auto* samples = reinterpret_cast<unsigned short*>(base);
    uint8_t* out = base + inStride;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(samples, bitmap->Bits + inStride * static_cast<uint64_t>(y), inStride);
        Nch16to8(samples, out + outStride * static_cast<uint64_t>(y), width, 1, channels, state);
    }
    bitmap->Bits = out;
    bitmap->WidthBytes = static_cast<uint32_t>(outStride);
    return true;
}

bool GetPortraitBand(tagBANDBMP* bitmap, tagRECT* data, tagRECT* page, int32_t bpp, ZRAS3Scratch& buffer) {
    if (bitmap == nullptr || data == nullptr || page == nullptr || bitmap->Bits == nullptr || bpp < 1) return false;
    const int64_t height = static_cast<int64_t>(page->bottom) - page->top;
    const int64_t width = static_cast<int64_t>(page->right) - page->left;
    if (height <= 0 || !FitsStride(*data, bitmap->WidthBytes, bpp) || data->bottom > height) return false;
    // The band's bitmap holds the band's whole width.
    if (width < 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) > bitmap->WidthBytes) return false;
    // Each output row holds one input column of H pixels. Example: H 64 at 4 bytes gives 256 bytes
    // a row, and width 4960 gives 1269760 bytes.
    const uint64_t stride = static_cast<uint64_t>(height) * static_cast<uint64_t>(bpp);
    if (stride > UINT32_MAX) return false;
    // One row per band column: the rotated band is as tall as the band is
    // wide, so a vertical flip that follows finds every row it swaps, also
    // when the data ends left of the band's right edge (the rows past it
    // stay blank).
    const uint64_t rows = std::max<uint64_t>(static_cast<uint64_t>(data->right), static_cast<uint64_t>(width));
    uint8_t* out = buffer.Get(stride * rows, 0xFF);
    if (out == nullptr) return false;
    for (int32_t x = data->left; x < data->right; ++x) {
        uint8_t* row = out + static_cast<uint64_t>(x) * stride;
        // Input row y lands in column H - 1 - y.
        for (int32_t y = data->top; y < data->bottom; ++y)
            std::memcpy(row + static_cast<uint64_t>(height - 1 - y) * bpp, At(*bitmap, y, x, bpp), bpp);
    }
    // Example: data rows 0 to 64 with H 64 become columns 0 to 64, and rows 10 to 50 become
    // columns 14 to 54.
    const int32_t h = static_cast<int32_t>(height);
    *page = {0, page->left, h, page->right};
    *data = {h - data->bottom, data->left, h - data->top, data->right};
    bitmap->Bits = out;
    bitmap->WidthBytes = static_cast<uint32_t>(stride);
    return true;
}

bool GetFlipHVBand(int h, int v, tagBANDBMP* bitmap, tagRECT* data, tagRECT* page, int32_t bpp,
                   uint32_t pageLength) {
    if (bitmap == nullptr || data == nullptr || page == nullptr || bitmap->Bits == nullptr || bpp < 1) return false;
    const int64_t height = static_cast<int64_t>(page->bottom) - page->top;
    if (height < 0 || !FitsStride(*data, bitmap->WidthBytes, bpp) || data->bottom > height) return false;
    if (h == 1) {
        // With an odd width the middle pixel stays in place.
        const int32_t half = (data->right - data->left) / 2;
        for (int32_t y = data->top; y < data->bottom; ++y)
            for (int32_t j = 0; j < half; ++j)
                SwapPixels(At(*bitmap, y, data->left + j, bpp), At(*bitmap, y, data->right - 1 - j, bpp), bpp);
    }
    if (v == 1) {
        // All rows of the band swap, not only the data rows, but only over the data columns.
        const auto rows = static_cast<int32_t>(height);
        const uint64_t span = static_cast<uint64_t>(data->right - data->left) * bpp;
        for (int32_t i = 0; i < rows / 2; ++i)
            for (uint64_t b = 0; b < span; ++b)
                std::swap(At(*bitmap, i, data->left, bpp)[b], At(*bitmap, rows - 1 - i, data->left, bpp)[b]);
        // Example: page length 7000 and a band from 256 to 320 give 6680 to 6744.
        const int64_t top = static_cast<int64_t>(pageLength) - page->bottom;
        page->top = static_cast<int32_t>(top);
        page->bottom = static_cast<int32_t>(top + height);
        *data = {data->left, rows - data->bottom, data->right, rows - data->top};
    }
    return true;
}

bool ExecZRAS3BlankBlocks(CEncodeBuffer* encode, uint8_t* blankRows, uint32_t lineWidth, int16_t bpp,
                          uint32_t* counter, uint32_t n, uint32_t offset) {
    if (n == 0) return true;
    if (encode == nullptr || blankRows == nullptr || counter == nullptr || bpp < 1) return false;
    const uint64_t lineBytes = (uint64_t{lineWidth} + 1) * static_cast<uint64_t>(bpp);
    // These limits keep the block size and the line width inside the 32-bit fields passed to the
    // encode buffer.
    if (lineBytes * kBlockLines > UINT32_MAX || lineWidth > INT32_MAX) return false;
    while (n > 0) {
        // Example: n of 20 writes blocks of 8, 8 and 4, and the counter advances by 20.
        const uint32_t lines = std::min<uint32_t>(n, kBlockLines);
        // The same white rows are reused for each block, with the length set by the lines in that
        // block.
        ZRAS3_tagBitmapParam band{blankRows, static_cast<uint32_t>(lineBytes * lines), 0, 0,
                                  static_cast<int32_t>(lineWidth), static_cast<int32_t>(lines)};
        const uint32_t y = *counter - offset;
        ZRAS3_tagTargetPositionForBitmap target{0, y, lineWidth, lines, y, lines};
        if (!encode->bWriteENCODEBuff(&band, static_cast<uint32_t>(lineBytes), &target, true)) return false;
        *counter += lines;
        n -= lines;
    }
    return true;
}
