/*
 * Two reference decoders for the tests. JpegScanPixels checks the scan's layout (one or three
 * components, each sampled 1:1 over the image, precision 8 or 12), then walks the image in 8x8
 * blocks: it inverse-transforms each component's block with ReferenceInverseDct, converts YCbCr to
 * RGB and scales the samples to 8 bits. LibjpegDecode hands the stream to libjpeg with an error
 * manager whose error_exit jumps back to LibjpegDecode's setjmp, and whose message hook keeps the
 * first warning so that a decode that warned still fails.
 */
#include "JpegPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace pageimage {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return.
// A warning (corrupt data libjpeg decodes on past) is kept: the decode
// that saw one fails with it.
struct ErrorMgr {
    // pub must stay the first member: cinfo->err points at it, and both handlers cast that pointer
    // back to ErrorMgr.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};
void OnError(j_common_ptr cinfo) {
    ErrorMgr* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    // Lands in LibjpegDecode's setjmp branch, which reports `message`.
    longjmp(e->jump, 1);
}
void OnMessage(j_common_ptr cinfo, int level) {
    ErrorMgr* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
    // libjpeg's warnings have a negative level and its trace messages a positive one; only the
    // first warning is kept, and later ones leave it alone.
    if (level < 0 && e->warning[0] == 0) (*cinfo->err->format_message)(cinfo, e->warning);
}

}  // namespace

void ReferenceInverseDct(const int32_t* coef, const uint16_t* qt, int precision, double* out)
{
    // c[x][u] = C(u) cos((2x + 1) u pi / 16) / 2
    static const auto c = [] {
        std::array<std::array<double, 8>, 8> t{};
        const double pi = std::acos(-1.0);
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u) t[x][u] = (u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * u * pi / 16) / 2;
        return t;
    }();
    double f[64];
    for (int i = 0; i < 64; ++i) f[i] = static_cast<double>(coef[i]) * qt[i];
    // The level shift is 128 for 8 bits and 2048 for 12; top is 2^precision - 1 (255 or 4095).
    const double shift = precision == 12 ? 2048 : 128, top = precision == 12 ? 4095 : 255;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) s += c[x][u] * c[y][v] * f[v * 8 + u];
            // Left unrounded: JpegScanPixels rounds only after scaling to 8 bits.
            out[y * 8 + x] = std::clamp(s + shift, 0.0, top);
        }
}

bool JpegScanPixels(const JpegScan& scan, std::vector<uint8_t>* out, int* channels, std::string* error)
{
    const int n = static_cast<int>(scan.comps.size());
    if (n != 1 && n != 3) {
        *error = "components: " + std::to_string(n);
        return false;
    }
    for (const JpegComponent& c : scan.comps) {
        // tq indexes one of scan.qt's four tables. blocksW * 8 >= width guarantees a block for
        // every bx the loop below visits (up to ceil(w / 8) - 1), and likewise for the rows.
        if (c.h != 1 || c.v != 1 || c.tq < 0 || c.tq > 3 || c.blocksW * 8 < scan.width || c.blocksH * 8 < scan.height) {
            *error = "component " + std::to_string(c.id) + " is not sampled 1:1 over the image";
            return false;
        }
    }
    if (scan.precision != 8 && scan.precision != 12) {
        *error = "precision " + std::to_string(scan.precision);
        return false;
    }
    const int w = scan.width, h = scan.height;
    // With 12 bits, 4095 / 16 is 255.94, which rounds to 256 and is then clamped to 255.
    const double scale = scan.precision == 12 ? 16 : 1, mid = scan.precision == 12 ? 2048 : 128;
    const double top = scan.precision == 12 ? 4095 : 255;
    out->assign(static_cast<size_t>(w) * h * n, 0);
    // Block by block: every component's samples of the block, then its
    // pixels (no plane of the whole image is held).
    double block[3][64];
    for (int by = 0; by * 8 < h; ++by)
        for (int bx = 0; bx * 8 < w; ++bx) {
            for (int k = 0; k < n; ++k)
                ReferenceInverseDct(scan.comps[k].Block(bx, by), scan.qt[scan.comps[k].tq], scan.precision, block[k]);
            for (int y = 0; y < 8 && by * 8 + y < h; ++y)
                for (int x = 0; x < 8 && bx * 8 + x < w; ++x) {
                    const int i = y * 8 + x;
                    double v[3] = {block[0][i], 0, 0};
                    if (n == 3) {
                        // Chroma is centred on mid: in 8 bits, Y = 100 with Cb = Cr = 128 gives
                        // RGB (100, 100, 100).
                        const double luma = block[0][i], cb = block[1][i] - mid, cr = block[2][i] - mid;
                        v[0] = luma + 1.402 * cr;
                        v[1] = luma - 0.344136 * cb - 0.714136 * cr;
                        v[2] = luma + 1.772 * cb;
                    }
                    // The output is interleaved and row-major: pixel (px, py) starts at (py * w +
                    // px) * n.
                    uint8_t* o = &(*out)[(static_cast<size_t>(by * 8 + y) * w + bx * 8 + x) * n];
                    for (int k = 0; k < n; ++k)
                        o[k] = static_cast<uint8_t>(
                            std::clamp(std::lround(std::clamp(v[k], 0.0, top) / scale), 0L, 255L));
                }
        }
    *channels = n;
    return true;
}

bool LibjpegDecode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out, int* width, int* height,
                   int* channels, std::string* error)
{
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    // Marks that no warning has been seen yet, so OnMessage records the first one.
    err.warning[0] = 0;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    // Nonzero only after OnError's longjmp; the decompressor is destroyed before returning.
    if (setjmp(err.jump)) {
        *error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    // This selects libjpeg's accurate integer inverse DCT.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    *channels = cinfo.output_components;
    out->assign(static_cast<size_t>(*width) * *height * *channels, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is written straight to its place in `out`.
        JSAMPROW row = out->data() + static_cast<size_t>(cinfo.output_scanline) * *width * *channels;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Even a decode that ran to its end fails here if libjpeg warned of corrupt data.
    if (err.warning[0] != 0) {
        *error = err.warning;
        return false;
    }
    return true;
}

}  // namespace pageimage
