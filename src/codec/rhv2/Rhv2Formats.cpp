#include "codec/rhv2/Rhv2Formats.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codec/rhv2/Rhv2.h"

namespace rhv2 {
namespace {

template <SampleOp Op>
inline uint8_t Reduce(uint8_t v, uint32_t shift)
{
    if constexpr (Op == SampleOp::kShift) return static_cast<uint8_t>(v >> shift);
    else if constexpr (Op == SampleOp::kBit0) return static_cast<uint8_t>(v & 1);
    else return v;
}

template <SampleOp Op>
inline uint8_t Expand(uint8_t v, uint32_t shift)
{
    if constexpr (Op == SampleOp::kShift) return static_cast<uint8_t>(v << shift);
    else return v;
}

template <uint32_t F>
void Unpack(const uint8_t* row, uint32_t width, uint32_t bitDepth, uint8_t* image)
{
    constexpr FormatInfo f = kFormats[F];
    constexpr uint32_t n = f.components;
    if constexpr (f.layout == Layout::kOrdered) {
        if constexpr (f.pixelOp == PixelOp::kYuv) {
            Rhv2YuvConv(row, width, image);
        } else if constexpr (f.pixelOp == PixelOp::kChromaDiff) {
            for (uint32_t i = 0; i < width; ++i) {
                const uint8_t* s = row + 4 * i;
                uint8_t* d = image + 4 * i;
                d[0] = static_cast<uint8_t>(s[0] - s[1] - 128);
                d[1] = s[1];
                d[2] = static_cast<uint8_t>(s[2] - s[1] - 128);
                d[3] = s[3];
            }
        } else {
            std::memcpy(image, row, static_cast<size_t>(n) * width);
        }
    } else {
        const uint32_t shift = 8 - bitDepth;
        [&]<size_t... C>(std::index_sequence<C...>) {
            (
                [&] {
                    uint8_t* plane = image + static_cast<size_t>(C) * width;
                    for (uint32_t i = 0; i < width; ++i)
                        plane[i] = Reduce<f.sample[C]>(row[static_cast<size_t>(i) * n + C], shift);
                }(),
                ...);
        }(std::make_index_sequence<n>{});
    }
}

template <uint32_t F>
void Pack(const uint8_t* image, uint32_t width, uint32_t bitDepth, uint8_t* row)
{
    constexpr FormatInfo f = kFormats[F];
    constexpr uint32_t n = f.components;
    if constexpr (f.layout == Layout::kOrdered) {
        if constexpr (f.pixelOp == PixelOp::kYuv) {
            Rhv2YuvDeconv(image, width, row);
        } else if constexpr (f.pixelOp == PixelOp::kChromaDiff) {
            for (uint32_t i = 0; i < width; ++i) {
                const uint8_t* s = image + 4 * i;
                uint8_t* d = row + 4 * i;
                d[0] = static_cast<uint8_t>(s[0] + s[1] + 128);
                d[1] = s[1];
                d[2] = static_cast<uint8_t>(s[2] + s[1] + 128);
                d[3] = s[3];
            }
        } else {
            std::memcpy(row, image, static_cast<size_t>(n) * width);
        }
    } else {
        const uint32_t shift = 8 - bitDepth;
        [&]<size_t... C>(std::index_sequence<C...>) {
            (
                [&] {
                    const uint8_t* plane = image + static_cast<size_t>(C) * width;
                    for (uint32_t i = 0; i < width; ++i)
                        row[static_cast<size_t>(i) * n + C] = Expand<f.sample[C]>(plane[i], shift);
                }(),
                ...);
        }(std::make_index_sequence<n>{});
    }
}

template <size_t... F>
constexpr std::array<UnpackFn, sizeof...(F)> Unpackers(std::index_sequence<F...>)
{
    return {&Unpack<F>...};
}
template <size_t... F>
constexpr std::array<PackFn, sizeof...(F)> Packers(std::index_sequence<F...>)
{
    return {&Pack<F>...};
}
constexpr auto kUnpackers = Unpackers(std::make_index_sequence<kFormatCount>{});
constexpr auto kPackers = Packers(std::make_index_sequence<kFormatCount>{});

inline int Luma(const uint8_t* s)
{
    return (s[0] + 2 * s[1] + s[2]) >> 2;
}
// Differences halved with the floor (arithmetic shift), centred on 128.
inline int ChromaU(const uint8_t* s)
{
    return ((s[0] - s[1]) >> 1) + 128;
}
inline int ChromaV(const uint8_t* s)
{
    return ((s[2] - s[1]) >> 1) + 128;
}

}  // namespace

UnpackFn UnpackerOf(uint32_t format)
{
    return format < kFormatCount ? kUnpackers[format] : nullptr;
}

PackFn PackerOf(uint32_t format)
{
    return format < kFormatCount ? kPackers[format] : nullptr;
}

}  // namespace rhv2

void Rhv2YuvConv(const uint8_t* source, uint32_t pixels, uint8_t* destination)
{
    using namespace rhv2;
    for (uint32_t i = 0; i < pixels; i += 2) {
        const uint8_t* s = source + 4 * static_cast<size_t>(i);
        // A lone last pixel is paired with itself.
        const uint8_t* t = i + 1 < pixels ? s + 4 : s;
        uint8_t* d = destination + 4 * static_cast<size_t>(i);
        const auto v = static_cast<uint8_t>((ChromaV(s) + ChromaV(t)) >> 1);
        const auto u = static_cast<uint8_t>((ChromaU(s) + ChromaU(t)) >> 1);
        d[0] = static_cast<uint8_t>(Luma(s));
        d[1] = v;
        d[2] = u;
        d[3] = s[3];
        if (i + 1 < pixels) {
            d[4] = static_cast<uint8_t>(Luma(t));
            d[5] = v;
            d[6] = u;
            d[7] = t[3];
        }
    }
}

void Rhv2YuvDeconv(const uint8_t* source, uint32_t pixels, uint8_t* destination)
{
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    for (uint32_t i = 0; i < pixels; ++i) {
        const uint8_t* s = source + 4 * static_cast<size_t>(i);
        uint8_t* d = destination + 4 * static_cast<size_t>(i);
        const int y = s[0];
        const int dv = s[1] - 128;
        const int du = s[2] - 128;
        // Every half is taken with the floor: (3 du) / 2, dv / 2, ...
        d[0] = clamp(y - (dv >> 1) + ((3 * du) >> 1));
        d[1] = clamp(y - (dv >> 1) - (du >> 1));
        d[2] = clamp(y + ((3 * dv) >> 1) - (du >> 1));
        d[3] = s[3];
    }
}
