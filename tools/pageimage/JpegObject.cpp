#include "JpegObject.h"

#include <algorithm>
#include <vector>

#include "JpegEntropy.h"
#include "JpegHeader.h"
#include "JpegIdct.h"

namespace pageimage {

namespace {

// Look-up tables of the colour conversion of a precision, built once: YCbCr
// to RGB as JFIF defines it, in 16-bit fixed point (the factors 1.402,
// 0.34414, 0.71414 and 1.772 rounded), each result rounded; then a sample
// clamped to the precision's range and made 8 bits (12-bit ones divided by
// 16, rounded), by a table over every value the sums reach.
template <int Precision>
struct ColourTables {
    static constexpr int kLevels = 1 << Precision, kCentre = kLevels / 2, kHalf = 1 << 15;
    int32_t crR[kLevels], cbB[kLevels], crG[kLevels], cbG[kLevels];
    uint8_t limit[3 * kLevels];  // value v at v + kLevels
    ColourTables()
    {
        for (int i = 0; i < kLevels; ++i) {
            const int x = i - kCentre;
            crR[i] = (91881 * x + kHalf) >> 16;
            cbB[i] = (116130 * x + kHalf) >> 16;
            crG[i] = -46802 * x;
            cbG[i] = -22554 * x + kHalf;
        }
        for (int v = -kLevels; v < 2 * kLevels; ++v) {
            const int c = std::clamp(v, 0, kLevels - 1);
            limit[v + kLevels] = static_cast<uint8_t>(Precision == 8 ? c : std::min((c + 8) >> 4, 255));
        }
    }
    static const ColourTables& Get()
    {
        static const ColourTables tables;
        return tables;
    }
};

template <int Precision>
void YccToRgb(const int16_t* y, const int16_t* cb, const int16_t* cr, uint32_t n, uint8_t* out)
{
    const ColourTables<Precision>& t = ColourTables<Precision>::Get();
    const uint8_t* limit = t.limit + ColourTables<Precision>::kLevels;
    for (uint32_t i = 0; i < n; ++i, out += 3) {
        const int luma = y[i], b = cb[i], r = cr[i];
        out[0] = limit[luma + t.crR[r]];
        out[1] = limit[luma + ((t.cbG[b] + t.crG[r]) >> 16)];
        out[2] = limit[luma + t.cbB[b]];
    }
}

// One MCU row (8 rows: every component sampled 1:1) of samples of each
// component, made block by block as the entropy decoder hands them on, then
// handed to the row sink row by row. Blocks wholly right of the object's
// width (the encoder's white columns) are decoded, never transformed.
template <int Precision, int Channels>
class McuRows : public JpegBlockSink {
public:
    McuRows(const JpegHeader& header, uint32_t width)
        : width_(width), stride_((size_t{width} + 7) / 8 * 8), planes_(Channels * 8 * stride_), rgb_(size_t{width} * Channels)
    {
        for (int c = 0; c < Channels; ++c) qt_[c] = header.qt[header.comps[static_cast<size_t>(c)].tq];
    }
    void Block(int c, int bx, int, const int32_t* coef) override
    {
        if (static_cast<uint32_t>(bx) * 8 >= width_) return;
        InverseDct<Precision>(coef, qt_[c], &planes_[(static_cast<size_t>(c) * 8) * stride_ + static_cast<size_t>(bx) * 8],
                              static_cast<ptrdiff_t>(stride_));
    }
    // Rows `top` up to `end` of the object, from this MCU row's samples.
    bool Emit(uint32_t top, uint32_t end, RowSink& sink, std::string* error)
    {
        for (uint32_t y = top; y < end; ++y) {
            const int16_t* s = &planes_[(y - top) * stride_];
            if constexpr (Channels == 3) {
                YccToRgb<Precision>(s, s + 8 * stride_, s + 16 * stride_, width_, rgb_.data());
            } else {
                const uint8_t* limit = ColourTables<Precision>::Get().limit + ColourTables<Precision>::kLevels;
                for (uint32_t x = 0; x < width_; ++x) rgb_[x] = limit[s[x]];
            }
            if (!sink.Row(y, rgb_.data(), Channels, error)) return false;
        }
        return true;
    }

private:
    uint32_t width_;
    size_t stride_;
    const uint16_t* qt_[Channels] = {};
    std::vector<int16_t> planes_;  // component c's row r at (c * 8 + r) * stride_
    std::vector<uint8_t> rgb_;
};

template <int Precision, int Channels>
bool DecodeRows(const JpegHeader& header, const uint8_t* data, uint32_t width, uint32_t height, RowSink& sink,
                std::string* error)
{
    McuRows<Precision, Channels> rows(header, width);
    JpegEntropyDecoder scan(header, data);
    for (int my = 0; my < header.mcusY; ++my) {
        if (!scan.DecodeMcuRow(my, rows, error)) return false;
        const uint32_t top = static_cast<uint32_t>(my) * 8;
        if (!rows.Emit(top, std::min(top + 8, height), sink, error)) return false;
    }
    return scan.Finish(error);
}

}  // namespace

uint64_t JpegPadColumns(uint64_t w, uint64_t h)
{
    const uint64_t wb = (w + 7) / 8, hb = (h + 7) / 8;
    return wb * hb < 1440 ? 1440 / hb - wb + 1 : 0;
}

bool DecodeJpegObject(const uint8_t* data, size_t size, uint32_t width, uint32_t height, RowSink& sink,
                      std::string* encoding, std::string* error)
{
    const uint64_t frameWidth = width + 8 * JpegPadColumns(width, height);
    if (frameWidth > 0xFFFF || height > 0xFFFF) {
        *error = "a JPEG object of " + std::to_string(width) + " x " + std::to_string(height) + ", larger than a frame";
        return false;
    }
    JpegHeader header;
    if (!ParseJpegHeader(data, size, &header, error, {static_cast<int>(frameWidth), static_cast<int>(height)}))
        return false;
    const size_t end = header.eoiOffset + 2;
    const bool zeros = std::all_of(data + end, data + size, [](uint8_t b) { return b == 0; });
    if (!zeros || size % 16 != 0 || size - end >= 16) {
        *error = std::to_string(size - end) + " bytes after the image's end that are not its fill";
        return false;
    }
    const size_t channels = header.comps.size();
    if (channels != 1 && channels != 3) {
        *error = "a frame of " + std::to_string(channels) + " components, which this reader does not decode";
        return false;
    }
    for (const JpegComponent& c : header.comps)
        if (channels == 3 && (c.h != 1 || c.v != 1)) {
            *error = "component " + std::to_string(c.id) + " sampled " + std::to_string(c.h) + " x " +
                     std::to_string(c.v) + ", which this reader does not decode";
            return false;
        }
    const bool twelve = header.precision == 12;
    const bool ok = twelve ? (channels == 3 ? DecodeRows<12, 3> : DecodeRows<12, 1>)(header, data, width, height, sink, error)
                           : (channels == 3 ? DecodeRows<8, 3> : DecodeRows<8, 1>)(header, data, width, height, sink, error);
    if (ok) *encoding = twelve ? "jpeg12" : "jpeg8";
    return ok;
}

}  // namespace pageimage
