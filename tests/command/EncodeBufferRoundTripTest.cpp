// Whole pages through each encode buffer in 2-line bands: every object's
// data equals a direct encode of its lines and decodes back (libjpeg for
// 8-bit JPEG, the test-side scan decoder for 12-bit, RHV2 exactly).
#include <gtest/gtest.h>

#include <string>

#include "EncodeBufferRig.h"
#include "JpegPixels.h"
#include "JpegScanDecoder.h"
#include "codec/rhv2/Rhv2.h"
#include "support/JpegTestUtil.h"
#include "support/Rhv2Streams.h"

using namespace enctest;

namespace {

// Only Gradient is held to a PSNR floor in CheckJpegObject; Noise and LineArt are checked by exact
// match with a direct encode and by decoding.
enum class Image { Gradient, Noise, LineArt };

// W x H RGB samples.
Bytes Samples(Image kind, int w, int h)
{
    switch (kind) {
    case Image::Gradient: return qztest::SmoothImage(w, h, 3);
    // The seed w * 31 + h gives each page size its own repeatable noise, e.g. a 7 x 9 page uses
    // seed 226.
    case Image::Noise: return qztest::NoiseImage(w, h, 3, static_cast<uint32_t>(w * 31 + h));
    case Image::LineArt:
        // The strip width is given in bytes, three per RGB pixel, so line art yields samples laid
        // out like the other two kinds.
        return qztest::MakeStrip(qztest::StripKind::kLineArt, static_cast<uint32_t>(w) * 3,
                                 static_cast<uint32_t>(h), static_cast<uint32_t>(w + h));
    }
    // Reached only for a value outside the three enumerators, giving an empty sample buffer.
    return {};
}

struct Layout {
    const char* name;
    EncodeClass cls;
    int format;   // 0 gray, 4 four bytes, 7 RGBX, 8 BGRX
    int printer;  // 0: monochrome printer (composite-black bands)
};

// FailingSpoolFunction and EmptyImages pick entries 0, 2 and 4 by position, so reordering this
// table changes what they cover.
const Layout kLayouts[] = {
    {"jpeg12 RGBX", EncodeClass::JpegPlus, 7, 1}, {"jpeg12 BGRX", EncodeClass::JpegPlus, 8, 1},
    {"jpeg8 RGBX", EncodeClass::Jpeg, 7, 1},      {"jpeg8 BGRX", EncodeClass::Jpeg, 8, 1},
    {"rhv2 RGBX", EncodeClass::Rhv2, 7, 1},       {"rhv2 BGRX", EncodeClass::Rhv2, 8, 1},
    {"rhv2 gray", EncodeClass::Rhv2, 0, 1},       {"rhv2 4-byte", EncodeClass::Rhv2, 4, 1},
    {"rhv2 mono RGBX", EncodeClass::Rhv2, 7, 0},  {"rhv2 mono BGRX", EncodeClass::Rhv2, 8, 0},
};

// Integer weights summing to 100 keep the result in 0..255, e.g. (255, 0, 0) gives 7650 / 100 =
// 76; for (g, g, g) it gives g back, so a composite-black pixel keeps its own gray.
uint8_t Gray(const uint8_t* rgb) { return static_cast<uint8_t>((30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) / 100); }

// The page as the front end hands it over: gray bytes, or 4-byte pixels
// in the layout's order with a pad byte that must never matter; on a
// monochrome printer every pixel is composite black (g, g, g).
Bytes PageOf(const Layout& l, const Bytes& rgb, int w, int h, uint32_t lineBytes)
{
    // Bytes past the last pixel of a line keep 0xA5, so line padding is neither zero nor pixel
    // data.
    Bytes page(std::size_t{lineBytes} * h, 0xA5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            uint8_t* d = &page[static_cast<std::size_t>(y) * lineBytes];
            // Gray pages take the red sample alone, not Gray(s).
            if (l.format == 0) {
                d[x] = s[0];
                continue;
            }
            d += static_cast<std::size_t>(x) * 4;
            uint8_t c[3] = {s[0], s[1], s[2]};
            // On a monochrome printer the three samples become one gray, so Rhv2Rows, which grays
            // them again, gets the same value back.
            if (l.printer == 0) c[0] = c[1] = c[2] = Gray(s);
            const bool bgr = l.format == 8;
            d[0] = bgr ? c[2] : c[0];
            d[1] = c[1];
            d[2] = bgr ? c[0] : c[2];
            // The pad byte varies per pixel (x = 2, y = 1 gives 27), so an RGBX or BGRX RHV2
            // object that let it leak in would not match rows built without it.
            d[3] = static_cast<uint8_t>(x * 13 + y);
        }
    }
    return page;
}

// The rows an RHV2 object codes, in the coder's layout, and its mode.
Bytes Rhv2Rows(const Layout& l, const Bytes& page, uint32_t lineBytes, int w, uint32_t from, uint32_t rows,
               uint32_t* mode, uint32_t* stride)
{
    Bytes out;
    for (uint32_t y = from; y < from + rows; ++y) {
        const uint8_t* row = &page[std::size_t{y} * lineBytes];
        for (int x = 0; x < w; ++x) {
            if (l.format == 0) {
                out.push_back(row[x]);
            } else if (l.format == 4) {
                // The four-byte format codes all four bytes as they stand, pad byte included.
                out.insert(out.end(), row + x * 4, row + x * 4 + 4);
            } else {
                const uint8_t* p = row + x * 4;
                // BGRX bytes are put back into R, G, B order before coding.
                const uint8_t rgb[3] = {l.format == 8 ? p[2] : p[0], p[1], l.format == 8 ? p[0] : p[2]};
                if (l.printer == 0) out.push_back(Gray(rgb));
                else out.insert(out.end(), rgb, rgb + 3);
            }
        }
    }
    *mode = l.format == 0 || l.printer == 0 ? 0 : l.format == 4 ? 1 : 2;
    *stride = static_cast<uint32_t>(w) * (*mode == 0 ? 1 : *mode == 1 ? 4 : 3);
    return out;
}

void CheckRhv2Object(const Layout& l, const jobstream::PageImageObject& o, const Bytes& page, uint32_t lineBytes,
                     int w)
{
    // One chunk per strip of up to 8 rows plus a closing chunk: h = 20 gives 3 + 1, and h = 0
    // gives the single closing chunk seen in EmptyImages.
    ASSERT_EQ(o.chunks.size(), (o.h + 7) / 8 + 1);
    EXPECT_EQ(o.statuses.back(), 1);
    EXPECT_EQ(o.lengths.back(), 0u);
    for (uint32_t s = 0; s + 1 < o.chunks.size(); ++s) {
        EXPECT_EQ(o.statuses[s], 0);
        // The last strip may be short: h = 20 and s = 2 give min(8, 4) = 4 rows.
        const uint32_t rows = std::min(8u, o.h - 8 * s);
        uint32_t mode = 0, stride = 0;
        const Bytes want = Rhv2Rows(l, page, lineBytes, w, o.j + 8 * s, rows, &mode, &stride);
        EXPECT_EQ(o.chunks[s], qztest::Rhv2Compress(mode, static_cast<uint32_t>(w), rows, stride, want));
        // RHV2 is lossless, so decompressing must return exactly the rows that were coded.
        const auto back = qztest::Rhv2Decompress(mode, static_cast<uint32_t>(w), rows, stride, o.chunks[s]);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, want);
    }
}

void CheckJpegObject(const Layout& l, const jobstream::PageImageObject& o, const Bytes& page, uint32_t lineBytes,
                     int w, const Bytes& rgb, Image kind)
{
    for (std::size_t i = 0; i + 1 < o.statuses.size(); ++i) EXPECT_EQ(o.statuses[i], 0);
    EXPECT_EQ(o.statuses.back(), 1);
    const bool twelve = l.cls == EncodeClass::JpegPlus;
    qz::jpeg::SDataPattern pattern = twelve ? qztest::Pattern12() : qztest::Pattern8();
    // colorOrder 1 tells the direct encoder the page is BGRX.
    pattern.colorOrder = l.format == 8 ? 1 : 0;
    // The copy runs to the end of the page; the height o.h passed below bounds the lines encoded.
    const Bytes rows(page.begin() + static_cast<std::ptrdiff_t>(std::size_t{o.j} * lineBytes), page.end());
    const auto direct = qztest::EncodeBand(rows, w, static_cast<int>(o.h), pattern, lineBytes);
    EXPECT_EQ(o.data, direct.stream);
    // 12-bit streams are not decoded with libjpeg here; the scan decoder checks only precision and
    // height.
    if (twelve) {
        pageimage::JpegScan scan;
        std::string err;
        ASSERT_TRUE(pageimage::DecodeJpegScan(o.data.data(), o.data.size(), &scan, &err)) << err;
        EXPECT_EQ(scan.precision, 12);
        EXPECT_EQ(scan.height, static_cast<int>(o.h));
        return;
    }
    Bytes out;
    int dw = 0, dh = 0, ch = 0;
    std::string err;
    ASSERT_TRUE(pageimage::LibjpegDecode(o.data, &out, &dw, &dh, &ch, &err)) << err;
    ASSERT_EQ(dh, static_cast<int>(o.h));
    // The decoded width may exceed w, so Psnr is given dw as the row width of the decoded image.
    ASSERT_GE(dw, w);
    // Only the smooth gradient is compared with its source RGB, rows o.j to o.j + o.h, against a
    // 45 dB floor.
    if (kind == Image::Gradient) {
        const Bytes part(rgb.begin() + static_cast<std::ptrdiff_t>(std::size_t{o.j} * w * 3),
                         rgb.begin() + static_cast<std::ptrdiff_t>(std::size_t{o.j + o.h} * w * 3));
        EXPECT_GE(qztest::Psnr(part, out, w, static_cast<int>(o.h), dw, 3), 45.0);
    }
}

}  // namespace

TEST(EncodeBufferRoundTrip, PagesInTwoLineBands)
{
    for (const Layout& l : kLayouts) {
        for (Image kind : {Image::Gradient, Image::Noise, Image::LineArt}) {
            for (int w : {1, 7, 8, 9, 333}) {
                for (int h : {1, 8, 9, 20}) {
                    SCOPED_TRACE(std::string(l.name) + " image " + std::to_string(static_cast<int>(kind)) +
                                 " " + std::to_string(w) + "x" + std::to_string(h));
                    // A fresh rig per case gives an empty sink, so the objects read back belong to
                    // this page only.
                    Rig rig(l.cls, l.format, l.printer);
                    const int bpp = rig.enc->sGetBytesPerPixel();
                    // Lines get 0 to 2 pixels of padding: w = 7 at 4 bytes per pixel gives 28 + 4
                    // = 32 bytes, while w = 9 gives 36 with none.
                    const uint32_t lineBytes = static_cast<uint32_t>(w * bpp + (w % 3) * bpp);
                    const Bytes rgb = Samples(kind, w, h);
                    const Bytes page = PageOf(l, rgb, w, h, lineBytes);
                    // Two-line bands; an odd h ends with a one-line band, e.g. h = 9 gives v = 8
                    // with one row.
                    for (int v = 0; v < h; v += 2) {
                        // CutBand's allocation ends at the band's last pixel, so the encoder must
                        // not read past w pixels of the last row.
                        Band b = CutBand(page, lineBytes, bpp, static_cast<uint32_t>(w), static_cast<uint32_t>(v),
                                         static_cast<uint32_t>(std::min(2, h - v)));
                        const Bytes before = b.mem;
                        ASSERT_TRUE(rig.enc->bWriteENCODEBuff(&b.p, lineBytes, &b.t, true));
                        ASSERT_EQ(b.mem, before);  // the band is only read
                    }
                    ASSERT_TRUE(rig.enc->bFlushENCODEBuff());
                    const auto objects = rig.Objects();
                    // Objects must tile the page in order: each starts where the previous one
                    // ended, and the last ends at h.
                    uint32_t next = 0;
                    for (const auto& o : objects) {
                        EXPECT_EQ(o.j, next);
                        EXPECT_EQ(o.y, o.j);
                        EXPECT_EQ(o.w, static_cast<uint32_t>(w));
                        next = o.j + o.h;
                        if (l.cls == EncodeClass::Rhv2) CheckRhv2Object(l, o, page, lineBytes, w);
                        else CheckJpegObject(l, o, page, lineBytes, w, rgb, kind);
                    }
                    EXPECT_EQ(next, static_cast<uint32_t>(h));
                }
            }
        }
    }
}

// A failing spool function ends the image with false, in both forms; an
// RHV2 image that fails inside its strips still tries its closing dsnd.
TEST(EncodeBufferRoundTrip, FailingSpoolFunction)
{
    // jpeg12, jpeg8 and RHV2 RGBX; failFrom 0 fails the first spool call, 1 lets the first through
    // and fails every later one.
    for (const Layout& l : {kLayouts[0], kLayouts[2], kLayouts[4]}) {
        for (int failFrom : {0, 1}) {
            SCOPED_TRACE(std::string(l.name) + " fail from call " + std::to_string(failFrom));
            Rig rig(l.cls, l.format, l.printer);
            rig.sink.failFrom = failFrom;
            const int w = 333, h = 40;
            const uint32_t lineBytes = static_cast<uint32_t>(w * 4);
            const Bytes page = PageOf(l, Samples(Image::Noise, w, h), w, h, lineBytes);
            // The whole 40-line page goes in as one band, with lines of exactly w x 4 bytes and no
            // padding.
            Band b = CutBand(page, lineBytes, 4, w, 0, h);
            EXPECT_FALSE(rig.enc->bWriteENCODEBuff(&b.p, lineBytes, &b.t, false));
        }
    }
}

// An RHV2 band of no rows: mkim, proc and the closing dsnd only; a JPEG
// image without pixels sends nothing.
TEST(EncodeBufferRoundTrip, EmptyImages)
{
    for (const Layout& l : {kLayouts[0], kLayouts[4]}) {
        SCOPED_TRACE(l.name);
        Rig rig(l.cls, l.format, l.printer);
        Bytes mem;
        // No memory, size 0, 16 pixels wide, no rows.
        ZRAS3_tagBitmapParam p{nullptr, 0, 0, 0, 16, 0};
        ZRAS3_tagTargetPositionForBitmap t{4, 10, 16, 0, 10, 0};
        // An image with no pixels still succeeds.
        EXPECT_TRUE(rig.enc->bWriteENCODEBuff(&p, 64, &t, false));
        const auto objects = rig.Objects();
        if (l.cls == EncodeClass::Rhv2) {
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(objects[0].y, 10u);
            EXPECT_EQ(objects[0].h, 0u);
            EXPECT_EQ(objects[0].statuses, std::vector<uint16_t>{1});
            EXPECT_EQ(objects[0].lengths, std::vector<uint32_t>{0});
        } else {
            EXPECT_TRUE(objects.empty());
        }
    }
}
