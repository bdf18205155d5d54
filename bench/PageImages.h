// The pages the end-to-end benchmark prints, generated row by row as a
// host's raster source would hand them over, so no page is ever held.
#ifndef QZ_BENCH_PAGEIMAGES_H
#define QZ_BENCH_PAGEIMAGES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pageimages {

// A page of the usual kinds of content, generated row by row so no page is
// ever held: blank margins all round, a grey ramp, red/green/blue ramps,
// patches of the primaries and secondaries, a smooth two-dimensional
// colour field, and fine black lines one and two pixels wide. The page is
// split into bands of these across its length, repeating every 2 inches.
class TestImage {
public:
    TestImage(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi)
    {
        margin_ = dpi / 4;
        inner_ = width - 2 * margin_;
        for (int k = 0; k < kTemplates; ++k) {
            templates_[k].assign(static_cast<size_t>(width) * 3, 255);
            for (int x = margin_; x < width - margin_; ++x) Template(k, x, &templates_[k][static_cast<size_t>(x) * 3]);
        }
    }

    // Writes row y (width x 3 bytes).
    void Row(int y, uint8_t* rgb) const
    {
        const int period = 2 * dpi_;
        const int band = (y % period) * kBands / period;
        if (y < margin_ || y >= height_ - margin_ || band == kBlankBand) {
            std::memset(rgb, 255, static_cast<size_t>(width_) * 3);
            return;
        }
        if (band != kFieldBand) {
            // The red/green/blue ramps take thirds of their band.
            int k = band < kFieldBand ? band : band - 1;
            if (band == 1) k += (y % period) * kBands * 3 / period % 3;
            else if (band > 1) k += 2;
            std::memcpy(rgb, templates_[static_cast<size_t>(k)].data(), static_cast<size_t>(width_) * 3);
            return;
        }
        // The colour field: red along x, green along y, blue on both.
        std::memset(rgb, 255, static_cast<size_t>(margin_) * 3);
        std::memset(rgb + static_cast<size_t>(width_ - margin_) * 3, 255, static_cast<size_t>(margin_) * 3);
        const int g = static_cast<int>(int64_t{y} * 255 / (height_ > 1 ? height_ - 1 : 1));
        const uint8_t* red = templates_[kRedTemplate].data();
        for (int x = margin_; x < width_ - margin_; ++x) {
            uint8_t* px = rgb + static_cast<size_t>(x) * 3;
            const int r = red[static_cast<size_t>(x) * 3];
            px[0] = static_cast<uint8_t>(r);
            px[1] = static_cast<uint8_t>(g);
            px[2] = static_cast<uint8_t>((r + g) >> 1);
        }
    }

private:
    static constexpr int kBands = 6;       // grey, RGB ramps, field, patches, lines, blank
    static constexpr int kFieldBand = 2;
    static constexpr int kBlankBand = 5;
    static constexpr int kTemplates = 6;   // grey, red, green, blue, patches, lines
    static constexpr int kRedTemplate = 1;  // red ramp; green and blue full

    void Template(int k, int x, uint8_t* px) const
    {
        static const uint8_t kPatch[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
        const int t = (x - margin_) * 255 / (inner_ > 1 ? inner_ - 1 : 1);
        if (k == 0) {
            px[0] = px[1] = px[2] = static_cast<uint8_t>(t);
        } else if (k <= 3) {
            px[k - 1] = static_cast<uint8_t>(t);
        } else if (k == 4) {
            std::memcpy(px, kPatch[(x - margin_) * 6 / inner_], 3);
        } else {
            const int period = (x - margin_) < inner_ / 2 ? 4 : 6;
            const bool line = (x - margin_) % period < (period == 4 ? 1 : 2);
            px[0] = px[1] = px[2] = line ? 0 : 255;
        }
    }

    int width_, height_, dpi_, margin_, inner_;
    std::vector<uint8_t> templates_[kTemplates];
};

// A photo-like page: what a user prints, and slower to print than the test
// page above, which has white margins, a blank sixth and repeated rows. Smooth
// two-dimensional colour gradients under low-frequency blobs, +-12 per-pixel
// noise, dark grid lines 2-3 pixels wide, white hairlines and saturated flat
// rectangles; no two rows are the same. Generated row by row; what each
// column is (grid line, hairline, rectangle) is worked out once, so a row
// costs its noise and blending only.
class PhotoImage {
public:
    PhotoImage(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi)
    {
        // Blobs: a few large soft discs of colour, placed by a fixed seed.
        uint32_t s = 0x9E3779B9u;
        for (Blob& b : blobs_) {
            b.cx = static_cast<int>(Next(s) % static_cast<uint32_t>(width > 0 ? width : 1));
            b.cy = static_cast<int>(Next(s) % static_cast<uint32_t>(height > 0 ? height : 1));
            b.r = dpi * 2 + static_cast<int>(Next(s) % static_cast<uint32_t>(dpi * 4));
            for (int& c : b.rgb) c = static_cast<int>(Next(s) % 160) - 80;
        }
        column_.resize(static_cast<size_t>(width) * 3);
        kind_.resize(static_cast<size_t>(width));
        const int grid = dpi;  // a dark grid line every inch, 2-3 pixels wide
        for (int x = 0; x < width; ++x) {
            // Red falls and blue rises across the page.
            column_[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(230 - x * 200 / (width > 1 ? width : 2));
            column_[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(40 + x * 190 / (width > 1 ? width : 2));
            uint8_t& k = kind_[static_cast<size_t>(x)];
            if (x % grid < 2 + (x / grid) % 2)
                k = kGrid;
            else if (x % (grid / 2 + 11) == grid / 3)
                k = kHair;
            else if (x % (4 * dpi) >= dpi && x % (4 * dpi) < 2 * dpi)
                k = static_cast<uint8_t>(kRect + (x / (4 * dpi)) % 4);
            else
                k = kPlain;
        }
    }

    void Row(int y, uint8_t* rgb) const
    {
        const int green = 30 + static_cast<int>(int64_t{y} * 200 / (height_ > 1 ? height_ : 2));
        const int grid = dpi_;
        const bool gridRow = y % grid < 2 + (y / grid) % 2;
        const bool hairRow = y % (grid / 2 + 7) == grid / 4;
        const int rectTop = y % (3 * dpi_);
        const bool rectRow = rectTop >= dpi_ && rectTop < dpi_ + dpi_ / 2;
        const int rectShift = y / (3 * dpi_);
        uint32_t s = 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
        // Blob contributions along this row, as spans with a smooth profile.
        int shift[3] = {0, 0, 0};
        for (int x = 0; x < width_; ++x) {
            uint8_t* px = rgb + static_cast<size_t>(x) * 3;
            if (x % 64 == 0) BlobShift(x + 32, y, shift);
            const uint32_t n = Next(s);
            for (int c = 0; c < 3; ++c) {
                int v = (c == 1 ? green : column_[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)]) + shift[c];
                v += static_cast<int>((n >> (c * 8)) % 25) - 12;
                px[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            const uint8_t k = kind_[static_cast<size_t>(x)];
            if (gridRow || k == kGrid) {
                px[0] = px[1] = px[2] = 24;
            } else if (hairRow || k == kHair) {
                px[0] = px[1] = px[2] = 255;
            } else if (rectRow && k >= kRect) {
                static const uint8_t kSat[4][3] = {{255, 0, 0}, {0, 160, 255}, {255, 230, 0}, {0, 200, 60}};
                std::memcpy(px, kSat[(k - kRect + rectShift) % 4], 3);
            }
        }
    }

private:
    struct Blob {
        int cx, cy, r;
        int rgb[3];
    };
    // What a column is: plain, on a grid line, on a hairline, or inside a
    // rectangle column (kRect + its colour, before the row's turn).
    static constexpr uint8_t kPlain = 0, kGrid = 1, kHair = 2, kRect = 3;
    static uint32_t Next(uint32_t& s)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    void BlobShift(int x, int y, int out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        for (const Blob& b : blobs_) {
            const int64_t dx = x - b.cx, dy = y - b.cy;
            const int64_t d2 = dx * dx + dy * dy, r2 = int64_t{b.r} * b.r;
            if (d2 >= r2) continue;
            const int w = static_cast<int>(256 - d2 * 256 / r2);  // 256 at the centre, 0 at the rim
            for (int c = 0; c < 3; ++c) out[c] += b.rgb[c] * w / 256;
        }
    }

    int width_, height_, dpi_;
    Blob blobs_[24];
    std::vector<uint8_t> column_;
    std::vector<uint8_t> kind_;
};

}  // namespace pageimages

#endif
