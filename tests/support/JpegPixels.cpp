/*
 * Turns a decoded baseline JPEG scan with one or three 1:1 components into 8-bit gray or RGB
 * samples. JpegScanPixels checks the layout, runs InverseDct per 8 x 8 block into one double plane
 * per component, then converts YCbCr to RGB and scales 12-bit values down by 16.
 */
#include "support/JpegPixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qztest {

namespace {

// One block back to samples, level-shifted and clamped to the precision.
void InverseDct(const int32_t* coef, const uint16_t* qt, int precision, double* out)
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
    // Dequantisation: each coefficient is multiplied by the quantiser at the same index, so both
    // must share one index order.
    for (int i = 0; i < 64; ++i) f[i] = static_cast<double>(coef[i]) * qt[i];
    const double shift = precision == 12 ? 2048 : 128, top = precision == 12 ? 4095 : 255;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) s += c[x][u] * c[y][v] * f[v * 8 + u];
            out[y * 8 + x] = std::clamp(s + shift, 0.0, top);
        }
}

}  // namespace

bool JpegScanPixels(const JpegScan& scan, std::vector<uint8_t>* out, int* channels, std::string* error)
{
    const int n = static_cast<int>(scan.comps.size());
    if (n != 1 && n != 3) {
        *error = "components: " + std::to_string(n);
        return false;
    }
    for (const JpegComponent& c : scan.comps) {
        // Each component must cover the image with whole blocks: width 20 needs blocksW of at
        // least 3.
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
    std::vector<std::vector<double>> planes(n, std::vector<double>(static_cast<size_t>(w) * h));
    double block[64];
    for (int k = 0; k < n; ++k) {
        const JpegComponent& c = scan.comps[k];
        // Edge blocks are decoded whole but only the part inside width x height is copied into the
        // plane.
        for (int by = 0; by * 8 < h; ++by)
            for (int bx = 0; bx * 8 < w; ++bx) {
                InverseDct(c.Block(bx, by), scan.qt[c.tq], scan.precision, block);
                for (int y = 0; y < 8 && by * 8 + y < h; ++y)
                    for (int x = 0; x < 8 && bx * 8 + x < w; ++x)
                        planes[k][static_cast<size_t>(by * 8 + y) * w + bx * 8 + x] = block[y * 8 + x];
            }
    }
    const double scale = scan.precision == 12 ? 16 : 1, mid = scan.precision == 12 ? 2048 : 128;
    const double top = scan.precision == 12 ? 4095 : 255;
    out->assign(static_cast<size_t>(w) * h * n, 0);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        double v[3] = {planes[0][i], 0, 0};
        if (n == 3) {
            // Cb and Cr are centred on mid, 128 or 2048 by precision, before the conversion.
            const double y = planes[0][i], cb = planes[1][i] - mid, cr = planes[2][i] - mid;
            v[0] = y + 1.402 * cr;
            v[1] = y - 0.344136 * cb - 0.714136 * cr;
            v[2] = y + 1.772 * cb;
        }
        for (int k = 0; k < n; ++k)
            (*out)[i * n + k] = static_cast<uint8_t>(std::clamp(std::lround(std::clamp(v[k], 0.0, top) / scale), 0L, 255L));
    }
    *channels = n;
    return true;
}

}  // namespace qztest
